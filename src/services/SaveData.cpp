#include "services/SaveData.h"

#include <algorithm>
#include <cstdint>

#include "platform/app/Application.h"
#include "platform/app/Debug.h"
#include "platform/io/Files.h"
#include "platform/io/Trace.h"
#include "services/Crypt.h"

namespace {
constexpr uint8_t kHeaderRecord = 0x00;
constexpr uint8_t kStringRecord = 0x06;
constexpr uint8_t kEndRecord = 0x0B;
constexpr int32_t kRootId = 1;
constexpr int32_t kNoHeaders = -1;
constexpr int32_t kMajorVersion = 1;
constexpr int32_t kMinorVersion = 0;
// A string's length prefix has at most five 7-bit groups and may not exceed the largest 32-bit signed value.
constexpr int kMaxLengthBytes = 5;

void PutInt32(std::string& out, int32_t v) {
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out += static_cast<char>(u >> (8 * i) & 0xFF);
}

// A cursor over untrusted bytes: every read checks what is left.
class Reader {
public:
    explicit Reader(std::string_view data) : _data(data) {}
    bool Byte(uint8_t& v) {
        if (_pos >= _data.size()) return false;
        v = static_cast<uint8_t>(_data[_pos++]);
        return true;
    }
    bool Int32(int32_t& v) {
        if (_data.size() - _pos < 4) return false;
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u |= static_cast<uint32_t>(static_cast<uint8_t>(_data[_pos + i])) << (8 * i);
        _pos += 4;
        v = static_cast<int32_t>(u);
        return true;
    }
    bool Expect(uint8_t want) {
        uint8_t b = 0;
        return Byte(b) && b == want;
    }
    bool Expect(int32_t want) {
        int32_t v = 0;
        return Int32(v) && v == want;
    }
    bool Length(std::size_t& n) {
        uint64_t value = 0;
        for (int i = 0; i < kMaxLengthBytes; ++i) {
            uint8_t b = 0;
            if (!Byte(b)) return false;
            value |= static_cast<uint64_t>(b & 0x7F) << (7 * i);
            if ((b & 0x80) == 0) {
                if (value > static_cast<uint64_t>(INT32_MAX) || value > _data.size() - _pos) return false;
                n = static_cast<std::size_t>(value);
                return true;
            }
        }
        return false;
    }
    bool Bytes(std::size_t n, std::string_view& out) {
        if (_data.size() - _pos < n) return false;
        out = _data.substr(_pos, n);
        _pos += n;
        return true;
    }

private:
    std::string_view _data;
    std::size_t _pos = 0;
};

void TraceRecord(const char* event, const char* result, const SaveDataObject& r) {
    if (!Trace::enabled()) return;
    Trace::Write(event, {{"result", result},
                         {"bgmVolume", r.bgmVolume},
                         {"seVolume", r.seVolume},
                         {"highScore", r.highScore}});
}
}  // namespace

SaveData& SaveData::Instance() {
    static SaveData instance;
    return instance;
}

void SaveData::SetBgmVolume(int volume) { _data.bgmVolume = std::clamp(volume, 0, 100); }
void SaveData::SetSeVolume(int volume) { _data.seVolume = std::clamp(volume, 0, 100); }

std::string SaveData::Path() {
    std::string dir = Application::persistentDataPath();
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir + FilePath;
}

std::string SaveData::WriteStringStream(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 28);
    out += static_cast<char>(kHeaderRecord);
    PutInt32(out, kRootId);
    PutInt32(out, kNoHeaders);
    PutInt32(out, kMajorVersion);
    PutInt32(out, kMinorVersion);
    out += static_cast<char>(kStringRecord);
    PutInt32(out, kRootId);
    for (auto n = static_cast<uint64_t>(text.size());;) {
        uint8_t group = n & 0x7F;
        n >>= 7;
        if (n == 0) {
            out += static_cast<char>(group);
            break;
        }
        out += static_cast<char>(group | 0x80);
    }
    out += text;
    out += static_cast<char>(kEndRecord);
    return out;
}

std::optional<std::string> SaveData::ReadStringStream(std::string_view stream) {
    Reader in(stream);
    int32_t rootId = 0;
    if (!in.Expect(kHeaderRecord) || !in.Int32(rootId) || !in.Expect(kNoHeaders) ||
        !in.Expect(kMajorVersion) || !in.Expect(kMinorVersion))
        return std::nullopt;
    // The root must be the string itself: a stream whose root is some other object holds no record.
    std::size_t length = 0;
    std::string_view text;
    if (!in.Expect(kStringRecord) || !in.Expect(rootId) || !in.Length(length) || !in.Bytes(length, text) ||
        !in.Expect(kEndRecord))
        return std::nullopt;
    return std::string(text);
}

std::optional<std::string> SaveData::Encode(const SaveDataObject& record) {
    std::string text = record.ToJson();
    if (EncodingMode) {
        auto crypt = Crypt::Encrypt(text);
        if (!crypt) return std::nullopt;
        text = std::move(*crypt);
    }
    return WriteStringStream(text);
}

std::optional<SaveDataObject> SaveData::Decode(std::string_view file) {
    auto text = ReadStringStream(file);
    if (!text) return std::nullopt;
    if (EncodingMode) {
        text = Crypt::Decrypt(*text);
        if (!text) return std::nullopt;
    }
    return SaveDataObject::FromJson(*text);
}

bool SaveData::Save() {
    auto file = Encode(_data);
    bool ok = file && Files::WriteAtomic(Path(), *file);
    if (!ok) Debug::LogWarning("SaveData: the save file was not written; the previous one is kept");
    TraceRecord("save", ok ? "ok" : "failed", _data);
    return ok;
}

bool SaveData::Load() {
    std::string file;
    switch (Files::ReadAll(Path(), MaxFileSize, file)) {
        case Files::ReadResult::Missing:
            TraceRecord("load", "missing", _data);
            return false;
        case Files::ReadResult::Failed:
            Debug::LogWarning("SaveData: the save file could not be read");
            TraceRecord("load", "rejected", _data);
            return false;
        case Files::ReadResult::Ok:
            break;
    }
    auto record = Decode(file);
    if (!record) {
        Debug::LogWarning("SaveData: the save file is not a save record; keeping the current values");
        TraceRecord("load", "rejected", _data);
        return false;
    }
    _data = *record;
    TraceRecord("load", "ok", _data);
    return true;
}
