#pragma once
// Rows of a board read from the server, best first, and the cursor that continues after the last one
// ("" at the end of the board).
#include <string>
#include <vector>

#include "online/BoardRow.h"

struct BoardPage {
    std::vector<BoardRow> rows;
    std::string next;
};
