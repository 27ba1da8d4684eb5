// The game's words: the texts we were given keep their exact words in their own language, every text has
// both languages and glyphs to draw them, arguments land in both, and the language follows the system's.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/app/Application.h"
#include "platform/render/Fonts.h"
#include "services/TextTable.h"

namespace {
using Language = TextTable::Language;

// One fixed text in one language. An id may have a row for each language, and a language without a
// row is not checked for exact wording.
struct Given {
    TextId id;
    Language language;
    const char* text;
};

// Words that come to us fixed, each in the language it was given in.
const Given GivenTexts[] = {
    {TextId::ResultHighScore, Language::English, "(High Score {0})"},
    {TextId::AboutVersion, Language::English, "ver {0}"},
    {TextId::HudBombs, Language::English, "{0} bomb"},
    {TextId::HudBonusTime, Language::English, "+{0}"},
    {TextId::HudTimeScale, Language::English, "x {0}"},
    {TextId::RateTitle, Language::Japanese, "遊んでくれてありがとう！"},
    {TextId::RateMessage, Language::Japanese, "よろしければアプリの評価にご協力ください。"},
    {TextId::RateNow, Language::Japanese, "評価する"},
    {TextId::RateLater, Language::Japanese, "あとで"},
    {TextId::RateRefuse, Language::Japanese, "評価しない"},
    {TextId::RateTitle, Language::English, "Rate my App"},
    {TextId::RateMessage, Language::English,
     "If you like my app, please take a moment to rate it. Thanks for your support!"},
    {TextId::RateNow, Language::English, "Rate it now"},
    {TextId::RateLater, Language::English, "Remind me later"},
    {TextId::RateRefuse, Language::English, "No, Thanks"},
    {TextId::QuitTitle, Language::Japanese, "確認"},
    {TextId::QuitMessage, Language::Japanese, "アプリケーションを終了しますか？"},
    {TextId::QuitYes, Language::Japanese, "はい"},
    {TextId::QuitNo, Language::Japanese, "いいえ"},
};

// Turns UTF-8 into code points, because fonts are asked about characters, not bytes. It expects
// well-formed input and does not validate it. "は" is E3 81 AF: the lead byte gives length 3 and
// the bits 3, then the two following bytes add 6 bits each, which makes U+306F.
std::u32string Decode(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // The mask drops the length marker of the lead byte: for 3 bytes 0x7F >> 3 is 0x0F, which
        // leaves the low 4 bits.
        uint32_t cp = len == 1 ? c : c & (0x7Fu >> len);
        // The second condition stops a sequence cut off at the end of the string from reading past
        // it.
        for (int k = 1; k < len && i + k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

TextId Id(int i) { return static_cast<TextId>(i); }
// The loops below visit ids 0 to Count - 1, so TextId must stay numbered from 0 without gaps, with
// Count last. A new text is then covered without touching these tests.
constexpr int Count = static_cast<int>(TextId::Count);
}  // namespace

TEST(TextTable, GivenTextsKeepTheirExactWords) {
    // The expected text is wrapped in std::string so that characters are compared, not the
    // addresses of two C strings.
    for (const Given& g : GivenTexts)
        EXPECT_EQ(TextTable::Get(g.id, g.language), std::string(g.text)) << static_cast<int>(g.id);
}

TEST(TextTable, EveryTextHasBothLanguagesAndTheSameArgument) {
    for (int i = 0; i < Count; ++i) {
        const std::string en = TextTable::Get(Id(i), Language::English);
        const std::string ja = TextTable::Get(Id(i), Language::Japanese);
        EXPECT_FALSE(en.empty()) << i;
        EXPECT_FALSE(ja.empty()) << i;
        // Only the presence of {0} is compared, since word order may put it at a different place
        // in each language.
        EXPECT_EQ(en.find("{0}") != std::string::npos, ja.find("{0}") != std::string::npos)
            << "text " << i << " takes an argument in one language only";
    }
    EXPECT_EQ(TextTable::Format(TextId::ResultHighScore, "12345", Language::English), "(High Score 12345)");
    EXPECT_EQ(TextTable::Format(TextId::HudBombs, "2", Language::Japanese), "2 ボム");
    EXPECT_EQ(TextTable::Format(TextId::QuitYes, "x", Language::Japanese), "はい") << "no {0}: unchanged";
    // Count is one past the last text, the nearest id that has none.
    EXPECT_STREQ(TextTable::Get(TextId::Count, Language::English), "") << "out of range: no text, no crash";
}

TEST(TextTable, EveryCharacterOfBothLanguagesHasAGlyph) {
    for (int i = 0; i < Count; ++i) {
        for (Language language : {Language::English, Language::Japanese}) {
            const std::string text = TextTable::Get(Id(i), language);
            // The weight is part of the choice of face, so a character found in the regular face
            // still has to be looked up for bold.
            for (bool bold : {false, true}) {
                for (char32_t cp : Decode(text)) {
                    // Line breaks and spaces leave no ink, so a font need not supply a glyph for
                    // them.
                    if (cp == U'\n' || cp == U' ') continue;
                    TTF_Font* font = Fonts::Get(Fonts::FaceFor(bold, cp, 32), 32);
                    // Fatal, because the next call would use the null font.
                    ASSERT_NE(font, nullptr);
                    EXPECT_TRUE(TTF_GlyphIsProvided32(font, cp))
                        << "no glyph for U+" << std::hex << static_cast<uint32_t>(cp) << " in " << text;
                }
            }
        }
    }
}

// A system language that is neither of the two falls back to English.
TEST(TextTable, TheLanguageFollowsTheSystem) {
    const struct {
        SystemLanguage system;
        Language texts;
    } cases[] = {{SystemLanguage::Japanese, Language::Japanese},
                 {SystemLanguage::English, Language::English},
                 {SystemLanguage::Other, Language::English}};
    for (const auto& c : cases) {
        Application::SetSystemLanguage(c.system);
        EXPECT_EQ(TextTable::Current(), c.texts);
        // Get without a language has to give the same text as Get with the current one.
        EXPECT_STREQ(TextTable::Get(TextId::QuitYes), TextTable::Get(TextId::QuitYes, c.texts));
    }
    // The system language is shared by the whole process and this test has no fixture to restore
    // it, so it is reset here for the tests that run later.
    Application::Reset();
}
