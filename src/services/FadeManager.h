#pragma once
// Covers the whole screen with one colour whose opacity runs from 0 to 1 (Out) or from 1 to 0 (In).
// Scene changes are wrapped in it; while a fade-out has been started and no fade-in has followed it
// reports the operation lock (IsOperate) that scenes use to ignore input. The cover is a full-screen
// image on a canvas drawn above everything (CoverDrawOrder); under the lock it also swallows the pointer,
// so no button can be pressed through a fade-out or a complete cover, while during a fade-in the controls
// beneath answer again.
//
// A persistent singleton; the application object calls ManagedUpdate once per frame (scaled time, so a
// fade stands still at time scale 0).
#include <cstdint>

#include "platform/math/Math.h"
#include "platform/objects/Component.h"
#include "platform/ui/Image.h"
#include "services/SingletonComponent.h"

class FadeManager : public SingletonComponent<FadeManager> {
public:
    enum class Status : int32_t { Wait = 0, Finish = 1, Start = 2 };
    static constexpr int CoverDrawOrder = 30000;

    void Out(float time, Color color);
    void In(float time);
    bool IsProgress() const { return _status != Status::Wait; }
    bool IsVisible() const { return _visible; }
    bool IsOperate() const { return _operate; }
    void ManagedUpdate();

    // The cover; a scene set-up may give its own, else one is built under this object when it wakes.
    Image* GetSurfaceImage() const { return _surfaceImage.Get(); }
    Status GetStatus() const { return _status; }
    float GetRatio() const { return _ratio; }

protected:
    void Awake() override;

private:
    void Draw();
    WeakRef<Image> _surfaceImage;
    Status _status = Status::Wait;
    float _time = 0.0f;
    float _timeProgress = 0.0f;
    float _ratio = 0.0f;
    Color _color{0.0f, 0.0f, 0.0f, 0.0f};
    bool _visible = false;
    bool _operate = false;
};
