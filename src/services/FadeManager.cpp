/*
 * Runs the screen cover as a small state machine. Out and In only set the direction and restart
 * the clock; ManagedUpdate advances the opacity each frame and Draw copies it to the image. After
 * a fade-out the state rests at Wait with the cover opaque until In is called.
 */
#include "services/FadeManager.h"

#include "platform/io/Trace.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

void FadeManager::Awake() {
    if (!AwakePersistent()) return;
    // A cover that is already set is kept, and none is built.
    if (_surfaceImage) return;
    SceneManager::BeginBatch();
    GameObject* canvasObj = GameObject::Create("FadeCanvas", transform());
    canvasObj->AddComponent<RectTransform>();
    canvasObj->AddComponent<Canvas>()->drawOrder = CoverDrawOrder;
    GameObject* surface = GameObject::Create("FadeSurface", canvasObj->transform());
    surface->AddComponent<RectTransform>()->Stretch();
    auto* image = surface->AddComponent<Image>();
    image->color = Color{0.0f, 0.0f, 0.0f, 0.0f};
    image->raycastTarget = true;
    _surfaceImage = image;
    surface->SetActive(false);
    SceneManager::EndBatch();
}

void FadeManager::Out(float time, Color color) {
    // A repeated call during a fade-out is ignored, so the first colour and duration stand.
    if (_status == Status::Start) return;
    // The floor keeps the division in ManagedUpdate away from zero; such a fade lasts about one
    // frame.
    _time = time <= 0.0f ? 0.01f : time;
    _timeProgress = 0.0f;
    _color = color;
    _status = Status::Start;
    _visible = true;
    _operate = true;
    if (Trace::enabled()) Trace::Write("fade", {{"dir", "out"}, {"time", _time}});
    if (Image* img = _surfaceImage.Get()) img->gameObject()->SetActive(true);
    Draw();
}

void FadeManager::In(float time) {
    if (_status == Status::Finish) return;
    _time = time <= 0.0f ? 0.01f : time;
    _timeProgress = 0.0f;
    _status = Status::Finish;
    // Releases the lock at the start of the reveal, not at its end.
    _operate = false;
    if (Trace::enabled()) Trace::Write("fade", {{"dir", "in"}, {"time", _time}});
}

void FadeManager::ManagedUpdate() {
    float dt = Time::deltaTime();
    switch (_status) {
        case Status::Wait:
            return;
        case Status::Start:
            _timeProgress += dt;
            // With a time of 0.5, 0.125 elapsed gives opacity 0.25 here and 0.75 in the fade-in
            // below.
            _ratio = _timeProgress / _time;
            if (_ratio >= 1.0f) {
                _ratio = 1.0f;
                _status = Status::Wait;
            }
            break;
        case Status::Finish:
            _timeProgress += dt;
            _ratio = 1.0f - _timeProgress / _time;
            if (_ratio <= 0.0f) {
                _ratio = 0.0f;
                _status = Status::Wait;
                _visible = false;
                // The invisible cover is switched off, and Out switches it on again.
                if (Image* img = _surfaceImage.Get()) img->gameObject()->SetActive(false);
            }
            break;
    }
    Draw();
}

void FadeManager::Draw() {
    Image* img = _surfaceImage.Get();
    if (!img) return;
    img->color = Color{_color.r, _color.g, _color.b, _ratio};
    // The cover holds the pointer back only under the operation lock; once revealing, the new scene's
    // controls answer, as the lock says.
    img->raycastTarget = _operate;
}
