#include "server/DisplayName.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <array>
#include <vector>

namespace lbserver {

namespace {

// Names that pretend to speak for the game, and a few insults; matched after case folding, anywhere.
constexpr std::array<std::u16string_view, 9> kDenied = {
    u"admin", u"moderator", u"loopburst", u"official", u"system", u"fuck", u"shit", u"nigger", u"cunt"};

bool Fail(std::string* reason, const char* why) {
    if (reason) *reason = why;
    return false;
}

}  // namespace

std::optional<std::string> DisplayName::Check(std::string_view text, std::string* reason) {
    if (text.empty()) return Fail(reason, "name is empty"), std::nullopt;
    if (text.size() > 256) return Fail(reason, "name is longer than 16 characters"), std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    std::vector<UChar> utf16(text.size() + 1);
    int32_t length16 = 0;
    u_strFromUTF8(utf16.data(), int32_t(utf16.size()), &length16, text.data(), int32_t(text.size()), &status);
    if (U_FAILURE(status)) return Fail(reason, "name is not valid UTF-8"), std::nullopt;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    std::vector<UChar> normal(std::size_t(length16) * 3 + 8);
    int32_t normalLength =
        unorm2_normalize(nfc, utf16.data(), length16, normal.data(), int32_t(normal.size()), &status);
    if (U_FAILURE(status)) return Fail(reason, "name cannot be normalised"), std::nullopt;
    int32_t count = 0;
    for (int32_t i = 0; i < normalLength;) {
        UChar32 c;
        U16_NEXT(normal.data(), i, normalLength, c);
        ++count;
        int8_t type = u_charType(c);
        if (type == U_CONTROL_CHAR || type == U_FORMAT_CHAR || type == U_PRIVATE_USE_CHAR ||
            type == U_SURROGATE || type == U_UNASSIGNED || type == U_LINE_SEPARATOR ||
            type == U_PARAGRAPH_SEPARATOR)
            return Fail(reason, "name has a control or formatting character"), std::nullopt;
    }
    if (count > MaxLength) return Fail(reason, "name is longer than 16 characters"), std::nullopt;
    // Only spaces, or spaces at either end, make names that look alike.
    if (u_isUWhiteSpace(normal[0]) || u_isUWhiteSpace(normal[std::size_t(normalLength) - 1]))
        return Fail(reason, "name starts or ends with a space"), std::nullopt;
    std::vector<UChar> folded(std::size_t(normalLength) * 3 + 8);
    int32_t foldedLength = u_strFoldCase(folded.data(), int32_t(folded.size()), normal.data(), normalLength,
                                         U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status)) return Fail(reason, "name cannot be case-folded"), std::nullopt;
    std::u16string_view foldedView(reinterpret_cast<const char16_t*>(folded.data()),
                                   std::size_t(foldedLength));
    for (auto word : kDenied)
        if (foldedView.find(word) != std::u16string_view::npos)
            return Fail(reason, "name is not allowed"), std::nullopt;
    std::string out(std::size_t(normalLength) * 4 + 1, '\0');
    int32_t outLength = 0;
    u_strToUTF8(out.data(), int32_t(out.size()), &outLength, normal.data(), normalLength, &status);
    if (U_FAILURE(status)) return Fail(reason, "name cannot be encoded"), std::nullopt;
    out.resize(std::size_t(outLength));
    return out;
}

}  // namespace lbserver
