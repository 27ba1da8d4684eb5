#pragma once
// The "Board" scene loaded in-process and headless, with a bot as pointer 0, stepped frame by frame.
// Boards are pictures: one letter per cell, a..f for patterns 0..5, rows top to bottom, spaces ignored.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "board/Puzzle.h"
#include "game/AutoPlayer.h"
#include "pieces/PuzzlePiece.h"
#include "platform/app/Application.h"
#include "platform/input/Input.h"
#include "platform/io/Trace.h"
#include "platform/math/Random.h"
#include "platform/objects/Engine.h"
#include "platform/objects/FindObject.h"
#include "platform/objects/SceneManager.h"
#include "platform/time/Tween.h"
#include "rules/PuzzleConst.h"
#include "scenes/BoardScene.h"
#include "support/TraceLines.h"

inline std::vector<int32_t> Patterns(const std::string& picture) {
    std::vector<int32_t> out;
    for (char c : picture)
        if (!std::isspace(static_cast<unsigned char>(c)))
            out.push_back(c == '.' ? -1 : std::tolower(c) - 'a');
    return out;
}

class BoardSceneTest : public ::testing::Test {
protected:
    static constexpr float Dt = 1.0f / 60.0f;

    void SetUp() override {
        Engine::Reset();
        Application::SetHeadless(true);
        Random::InitState(11);
        Trace::SetCapture(true);
        bot = std::make_unique<AutoPlayer>(3u);
        Input::AddSource(bot.get());
        SceneManager::Register(BoardScene::Name, BoardScene::Setup);
        SceneManager::LoadScene(BoardScene::Name);
        Step();  // the round opens in the first frame
    }
    void TearDown() override {
        Engine::Reset();
        SceneManager::Reset(true);
        bot.reset();
        Trace::SetCapture(false);
    }

    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) Engine::Frame(Dt);
    }
    // Steps until `done` holds after a frame; false after `seconds`.
    static bool StepUntil(const std::function<bool()>& done, float seconds = 5.0f) {
        for (float t = 0.0f; t < seconds; t += Dt) {
            Step();
            if (done()) return true;
        }
        return false;
    }

    static Puzzle* Board() { return FindFirstActive<Puzzle>(); }

    // Lays out a picture on the live board, every piece at rest on its cell, and stops the fly-in.
    static void SetBoard(const std::string& picture) {
        const std::vector<int32_t> p = Patterns(picture);
        ASSERT_EQ(p.size(), static_cast<size_t>(PuzzleConst::CellNum));
        ::Board value;
        for (int32_t i = 0; i < PuzzleConst::CellNum; ++i)
            value.Set(i, ::Board::Cell{p[static_cast<size_t>(i)], false});
        Board()->ShowBoard(value);
        Tweens::KillAll(false);
    }
    static std::string Picture() {
        std::string s;
        Puzzle* board = Board();
        for (int32_t i = 0; i < PuzzleConst::CellNum; ++i) {
            if (i > 0 && i % PuzzleConst::CellX == 0) s += ' ';
            const PuzzlePiece* piece = board->PeekCell(i)->Piece();
            s += piece->IsActive() ? static_cast<char>('a' + piece->GetPattern()) : '.';
        }
        return s;
    }

    std::unique_ptr<AutoPlayer> bot;
};

// Boards for the bot. No rotation of any line breaks anything on Stuck; Row1 has one best slide (row 1
// two places right lines up four a's in column 0); Column2's best is column 2 one place up (six cells).
inline constexpr const char* Stuck = "abcdef cdefab efabcd abcdef cdefab efabcd abcdef";
inline constexpr const char* Row1 = "abcdef cdefab afabcd abcdef cdefab efabcd abcdef";
inline constexpr const char* Column2 = "abcdef cdeaab efabcd abcdef cdefab efabcd accdef";
