#include "services/SaveData.h"

#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/io/DataLock.h"
#include "platform/io/Files.h"
#include "platform/io/Trace.h"
#include "services/Crypt.h"

namespace {
// The types of these constants matter: Reader::Expect is overloaded, so a uint8_t consumes one
// byte and an int32_t consumes four.
constexpr uint8_t kHeaderRecord = 0x00;
constexpr uint8_t kStringRecord = 0x06;
constexpr uint8_t kEndRecord = 0x0B;
constexpr int32_t kRootId = 1;
constexpr int32_t kNoHeaders = -1;
constexpr int32_t kMajorVersion = 1;
constexpr int32_t kMinorVersion = 0;
// A string's length prefix has at most five 7-bit groups and may not exceed the largest 32-bit signed value.
constexpr int kMaxLengthBytes = 5;

// Works on the unsigned value, lowest byte first, so a negative number keeps its bit pattern: 1
// gives 01 00 00 00 and -1 gives FF FF FF FF.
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
    // The byte is consumed even when it does not match, so this cannot be used to peek; callers
    // give up at the first false.
    bool Expect(uint8_t want) {
        uint8_t b = 0;
        return Byte(b) && b == want;
    }
    bool Expect(int32_t want) {
        int32_t v = 0;
        return Int32(v) && v == want;
    }
    // Each byte carries seven bits, lowest group first, and its top bit says that another follows.
    // AC 02 reads as 0x2C + (2 << 7) = 44 + 256 = 300.
    bool Length(std::size_t& n) {
        uint64_t value = 0;
        for (int i = 0; i < kMaxLengthBytes; ++i) {
            uint8_t b = 0;
            if (!Byte(b)) return false;
            // Five groups can carry 35 bits, so the sum is built in 64 bits and compared with the
            // 32-bit limit afterwards.
            value |= static_cast<uint64_t>(b & 0x7F) << (7 * i);
            if ((b & 0x80) == 0) {
                if (value > static_cast<uint64_t>(INT32_MAX) || value > _data.size() - _pos) return false;
                n = static_cast<std::size_t>(value);
                return true;
            }
        }
        // The fifth byte still announced another one, so the prefix is too long.
        return false;
    }
    // The result is a view into the input, not a copy, and is valid only as long as the input is.
    bool Bytes(std::size_t n, std::string_view& out) {
        if (_data.size() - _pos < n) return false;
        out = _data.substr(_pos, n);
        _pos += n;
        return true;
    }

private:
    std::string_view _data;
    // Stays at or below _data.size(), because each read checks before it advances. The unsigned
    // subtractions above depend on this; otherwise they would wrap to a huge remainder.
    std::size_t _pos = 0;
};

void TraceRecord(const char* event, const char* result, const SaveDataObject& r,
                 const std::string& extraKey = "", const std::string& extra = "") {
    // Leaves before the JSON fields are built, so a run without tracing does not pay for them.
    if (!Trace::enabled()) return;
    nlohmann::ordered_json fields{
        {"result", result}, {"bgmVolume", r.bgmVolume}, {"seVolume", r.seVolume}, {"highScore", r.highScore}};
    if (!extraKey.empty()) fields[extraKey] = extra;
    Trace::Write(event, fields);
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
    // An empty folder would turn into "/savedata.json", which is why Save and Load test the folder
    // before they use this path.
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir + FilePath;
}

std::string SaveData::WriteStringStream(std::string_view text) {
    std::string out;
    // The 28 is the most the framing can add: 17 for the header record, 5 for the string record's
    // tag and id, up to 5 for the length and 1 for the end record.
    out.reserve(text.size() + 28);
    out += static_cast<char>(kHeaderRecord);
    PutInt32(out, kRootId);
    PutInt32(out, kNoHeaders);
    PutInt32(out, kMajorVersion);
    PutInt32(out, kMinorVersion);
    out += static_cast<char>(kStringRecord);
    PutInt32(out, kRootId);
    // The exit test sits after the group is taken, so an empty text still writes one zero byte as
    // its length. A length of 300 writes AC, then 02.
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
    // The tests run left to right and each consumes its bytes, so their order is the file's
    // layout. The root id is read rather than fixed, and the string record must then carry the
    // same id.
    if (!in.Expect(kHeaderRecord) || !in.Int32(rootId) || !in.Expect(kNoHeaders) ||
        !in.Expect(kMajorVersion) || !in.Expect(kMinorVersion))
        return std::nullopt;
    // The root must be the string itself: a stream whose root is some other object holds no record.
    std::size_t length = 0;
    std::string_view text;
    if (!in.Expect(kStringRecord) || !in.Expect(rootId) || !in.Length(length) || !in.Bytes(length, text) ||
        !in.Expect(kEndRecord))
        return std::nullopt;
    // Copied out, since the view points into the caller's buffer.
    return std::string(text);
}

std::optional<std::string> SaveData::Encode(const SaveDataObject& record) {
    // The file's format is version 1, whatever number an older file brought in.
    SaveDataObject written = record;
    written.version = 1;
    std::string text = written.ToJson();
    if (EncodingMode) {
        auto crypt = Crypt::Encrypt(text);
        if (!crypt) return std::nullopt;
        text = std::move(*crypt);
    }
    return WriteStringStream(text);
}

// Undoes Encode's steps in reverse order. It touches no member state, so a failure at any stage
// leaves the current record alone.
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
    std::string why;
    bool ok = false;
    if (Application::persistentDataPath().empty()) {
        why = Application::persistentDataPathError();
    } else {
        // Another game may share the folder: what it saved since is read first, under the folder's lock,
        // so the best never falls (the volumes are this game's, just set).
        DataLock lock(Application::persistentDataPath());
        if (!Encode(_data)) {
            why = "no usable cipher key in the settings";  // and no file can be read either: it stays
        } else if (!TakeFromFile()) {
            why = "the rejected save file " + Path() + " could not be moved aside, so it is not overwritten";
        } else if (auto file = Encode(_data)) {
            ok = Files::WriteAtomic(Path(), *file, &why);
        }
    }
    if (!ok) Log::Warning("the game was not saved (" + why + "); the previous save file is kept");
    TraceRecord("save", ok ? "ok" : "failed", _data, ok ? "" : "reason", why);
    return ok;
}

SaveData::FileState SaveData::Read(SaveDataObject& record) {
    std::string file, why;
    const std::string path = Path();
    switch (Files::ReadAll(path, MaxFileSize, file, &why)) {
        case Files::ReadResult::Missing:
            // A link to nothing is something: it is moved aside like any file that cannot be read.
            if (!Files::Exists(path)) return FileState::Missing;
            why = "a link to nothing";
            break;
        case Files::ReadResult::Failed:
            break;
        case Files::ReadResult::Ok:
            if (auto decoded = Decode(file)) {
                record = *decoded;
                return FileState::Ok;
            }
            why = "not a save record";
            break;
    }
    // Kept, never overwritten: the player's best may be in there, and the file says what went wrong.
    std::string moveWhy;
    const std::string aside = Files::MoveAside(path, MaxRejectedKept, &moveWhy);
    if (aside.empty())
        Log::Warning("the save file " + path + " was rejected (" + why + ") and cannot be moved aside (" +
                     moveWhy + "); it is left as it is and the game will not save");
    else
        Log::Warning("the save file " + path + " was rejected (" + why + "); it is kept as " + aside);
    TraceRecord("load", "rejected", _data, "kept", aside.empty() ? path : aside);
    return aside.empty() ? FileState::RejectedInPlace : FileState::Rejected;
}

bool SaveData::TakeFromFile() {
    SaveDataObject onDisk;
    switch (Read(onDisk)) {
        case FileState::Ok:
            _data.highScore = std::max(_data.highScore, onDisk.highScore);
            return true;
        case FileState::RejectedInPlace:
            return false;
        default:
            return true;
    }
}

bool SaveData::Load() {
    if (Application::persistentDataPath().empty()) return false;  // nowhere to look; the run says why
    DataLock lock(Application::persistentDataPath());
    SaveDataObject record;
    switch (Read(record)) {
        case FileState::Missing:
            TraceRecord("load", "missing", _data);
            return false;
        case FileState::Ok:
            _data = record;
            TraceRecord("load", "ok", _data);
            return true;
        default:
            return false;
    }
}
