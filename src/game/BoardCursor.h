#pragma once
// The keyboard's cursor cell on the board: a bright rounded frame on the cell KeyFeeder points at, riding
// with the line while it is held (then in the warm colour of a grab). Hidden until a key has played the
// board. Lives under the board's object, in front of the blocks.
#include "platform/objects/Component.h"

class SpriteRenderer;
class Transform;

class BoardCursor : public Component {
public:
    // Builds the cursor under `board` (the board's own object).
    static BoardCursor* Create(Transform* board);

    SpriteRenderer* GetFrame() const { return _frame; }

protected:
    void LateUpdate() override;

private:
    SpriteRenderer* _frame = nullptr;
};
