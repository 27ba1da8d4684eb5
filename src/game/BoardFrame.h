#pragma once
// The frame of the game scene's play field: an opaque band from the top of the screen down to the board's
// top edge, behind the HUD, and one from the board's bottom edge down to the bottom of the screen. New
// pieces drop in from above and the pieces fly out below at the finish; the bands keep both out of sight
// until they are on the board, so nothing of the board shows above its top edge or below its bottom.
#include "platform/math/Math.h"
#include "platform/render/ScreenDrawable.h"

class BoardFrame : public ScreenDrawable {
public:
    static constexpr int DrawOrder = 90;  // over the world, under the HUD's canvas
    static constexpr Color Fill = Color::Hex(0x1b2042);
    static constexpr Color Edge = Color::Hex(0x3d4680);

    // The board's top and bottom edges on screen, in pixels from the bottom.
    void SetEdges(float boardTop, float boardBottom) {
        _top = boardTop;
        _bottom = boardBottom;
    }
    float GetTop() const { return _top; }
    float GetBottom() const { return _bottom; }
    void DrawScreen() override;
    // The two bands: nothing of the world shows through them.
    int OpaqueCover(Rect* rects) const override;

protected:
    void Awake() override { drawOrder = DrawOrder; }

private:
    struct Bands {
        Rect above, below;  // the screen from the board's top edge up, from its bottom edge down
    };
    static bool Shown(const Rect& band) { return band.height > 0.0f; }  // each drawn when it is not empty
    Bands GetBands() const;
    float _top = 0.0f, _bottom = 0.0f;
};
