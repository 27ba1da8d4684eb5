// The text field's editing: whole UTF-8 characters up to its length, no control characters, and an erase
// that takes back one character however many bytes it has.
#include <gtest/gtest.h>

#include "platform/input/TextInput.h"

namespace {
TEST(TextInputTest, KeepsWholeCharactersUpToItsLengthAndErasesOneAtATime) {
    struct Case {
        const char* typed;
        std::size_t max;
        const char* kept;
    } cases[] = {
        {"Kumi", 16, "Kumi"},
        {"12345678901234567890", 16, "1234567890123456"},
        {"くみこ", 2, "くみ"},       // three bytes a character, two characters kept
        {"a\tb\nc\x7f", 16, "abc"},  // control characters never enter
        {"ok\xe3\x81", 16, "ok"},    // a cut sequence at the end is dropped
        {"ok\xff"
         "more",
         16, "ok"},  // not UTF-8: the rest is dropped
        {"😀x", 16, "😀x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TextInput::Begin("", c.max, {0, 0, 10, 10});
        TextInput::Insert(c.typed);
        EXPECT_EQ(TextInput::text(), c.kept);
        TextInput::End();
    }
    TextInput::Begin("がa", 16, {0, 0, 10, 10});
    TextInput::Erase();
    EXPECT_EQ(TextInput::text(), "が");
    TextInput::Erase();
    EXPECT_EQ(TextInput::text(), "");
    TextInput::Erase();  // nothing left: nothing happens
    EXPECT_EQ(TextInput::text(), "");
    EXPECT_FALSE(TextInput::TakeSubmitted());
    TextInput::Submit();
    EXPECT_TRUE(TextInput::TakeSubmitted());
    EXPECT_FALSE(TextInput::TakeSubmitted());  // once
    TextInput::End();
    // Closed, it takes nothing.
    TextInput::Insert("x");
    TextInput::Submit();
    EXPECT_FALSE(TextInput::active());
    EXPECT_FALSE(TextInput::TakeSubmitted());
}
}  // namespace
