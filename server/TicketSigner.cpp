#include "server/TicketSigner.h"

#include <charconv>
#include <vector>

#include "server/Crypto.h"

namespace lbserver {

namespace {

constexpr std::string_view kPrefix = "t1.";

std::vector<std::string_view> Split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    for (;;) {
        auto at = s.find(sep);
        parts.push_back(s.substr(0, at));
        if (at == std::string_view::npos) return parts;
        s.remove_prefix(at + 1);
    }
}

template <typename T>
bool Number(std::string_view s, T& out) {
    if (s.empty() || s.size() > 20) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

// One secret, separate keys for separate uses.
TicketSigner::TicketSigner(std::string secret)
    : _ticketKey(Crypto::HmacSha256(secret, "ticket")),
      _seedKey(Crypto::HmacSha256(secret, "daily seed")),
      _addressKey(Crypto::HmacSha256(secret, "address")) {}

std::string TicketSigner::Sign(const Ticket& t) const {
    std::string body = t.id + "|" + t.player + "|" + t.board + "|" + std::to_string(t.seed) + "|" +
                       std::to_string(t.issued) + "|" + std::to_string(t.expires);
    std::string payload = Crypto::Base64Url(body);
    return std::string(kPrefix) + payload + "." + Crypto::Base64Url(Crypto::HmacSha256(_ticketKey, payload));
}

std::optional<TicketSigner::Ticket> TicketSigner::Open(std::string_view text) const {
    if (text.size() > 512 || text.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
    text.remove_prefix(kPrefix.size());
    auto dot = text.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    std::string_view payload = text.substr(0, dot);
    auto mac = Crypto::FromBase64Url(text.substr(dot + 1));
    if (!mac || !Crypto::SameBytes(*mac, Crypto::HmacSha256(_ticketKey, payload))) return std::nullopt;
    auto body = Crypto::FromBase64Url(payload);
    if (!body) return std::nullopt;
    auto parts = Split(*body, '|');
    if (parts.size() != 6) return std::nullopt;
    Ticket t;
    t.id = std::string(parts[0]);
    t.player = std::string(parts[1]);
    t.board = std::string(parts[2]);
    if (t.id.empty() || !Number(parts[3], t.seed) || !Number(parts[4], t.issued) ||
        !Number(parts[5], t.expires))
        return std::nullopt;
    return t;
}

uint32_t TicketSigner::DailySeed(std::string_view board) const {
    std::string mac = Crypto::HmacSha256(_seedKey, board);
    return (uint32_t(uint8_t(mac[0])) << 24) | (uint32_t(uint8_t(mac[1])) << 16) |
           (uint32_t(uint8_t(mac[2])) << 8) | uint32_t(uint8_t(mac[3]));
}

std::string TicketSigner::KeyedHash(std::string_view what) const {
    return Crypto::HmacSha256(_addressKey, what).substr(0, 16);
}

}  // namespace lbserver
