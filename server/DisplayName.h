#pragma once
// A player's display name: valid UTF-8, normalised to NFC, 1 to 16 characters (code points), with no
// control, format (direction overrides, zero-width marks), private-use or unassigned characters, and not
// on the small deny list.
#include <optional>
#include <string>
#include <string_view>

namespace lbserver {

class DisplayName {
public:
    // The name to store, or nothing with the reason in `reason`.
    static std::optional<std::string> Check(std::string_view text, std::string* reason);
    static constexpr int MaxLength = 16;
};

}  // namespace lbserver
