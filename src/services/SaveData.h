#pragma once
// The values that outlive a run (volumes and best score), kept in one record and stored as a whole file.
// Setters change memory only; nothing reaches the file until Save.
//
// File layout ("savedata.json" in the persistent data folder), all integers little-endian: the binary
// serialisation of a stream whose only object is one string --
//   00 | root id 1 (4) | header id -1 (4) | major 1 (4) | minor 0 (4)     header record
//   06 | object id 1 (4) | length (base-128, 1..5 bytes) | UTF-8 bytes     string record
//   0B                                                                     end record
// The string is the Base64 of the enciphered JSON record (EncodingMode), or the JSON itself.
#include <optional>
#include <string>
#include <string_view>

#include "platform/io/Files.h"
#include "services/SaveDataObject.h"

class SaveData {
public:
    static SaveData& Instance();

    static constexpr const char* FilePath = "savedata.json";
    static constexpr bool EncodingMode = true;
    // The record is about a hundred bytes; a file far larger is not ours and is not read.
    static constexpr std::size_t MaxFileSize = 64 * 1024;

    // Replaces the file with the current record, atomically: on any failure the old file stays as it was.
    // Under the data folder's lock the file is read first: a higher best saved there by another game
    // sharing the folder is kept (and becomes the current one). Returns whether the new file is in place.
    bool Save();
    // Reads the file into the current record. Returns true when it did; a missing or malformed file
    // leaves the record as it was and returns false. A file that is there but rejected (unreadable, not
    // a save record, a key of the wrong type, a link to nothing) is first renamed
    // "savedata.json.rejected-N", so no later Save overwrites it; the newest MaxRejectedKept of those are
    // kept. Should the rename fail, Save refuses to write over it.
    bool Load();
    static constexpr const char* RejectedSuffix = Files::RejectedSuffix;
    static constexpr std::size_t MaxRejectedKept = 5;
    void Dump() {}

    void SetBgmVolume(int volume);
    int GetBgmVolume() const { return _data.bgmVolume; }
    void SetSeVolume(int volume);
    int GetSeVolume() const { return _data.seVolume; }
    void SetHighScore(int score) { _data.highScore = score; }
    int GetHighScore() const { return _data.highScore; }
    // Strictly greater than the best so far: an equal score is not new.
    bool IsNewHighScore(int score) const { return _data.highScore < score; }

    const SaveDataObject& Data() const { return _data; }
    // Back to a new record (tests; the run itself never forgets its record).
    void Reset() { _data = SaveDataObject{}; }

    // Full path of the save file.
    static std::string Path();
    // The whole file for a record; nullopt when the cipher cannot be used (no key setting).
    static std::optional<std::string> Encode(const SaveDataObject& record);
    // The record held by a whole file; nullopt for anything that is not such a file.
    static std::optional<SaveDataObject> Decode(std::string_view file);

    // The stream records around one string, and back. ReadStringStream takes no length on trust: it
    // must fit in what is left of the input.
    static std::string WriteStringStream(std::string_view text);
    static std::optional<std::string> ReadStringStream(std::string_view stream);

private:
    SaveData() = default;
    enum class FileState { Missing, Ok, Rejected, RejectedInPlace };
    // Reads the file into `record`; a file that is there and rejected is moved aside (or, when it cannot
    // be, left in place) with a warning and a trace line.
    FileState Read(SaveDataObject& record);
    // Before a write: takes the higher best of the file; false when a rejected file sits in the way.
    bool TakeFromFile();
    SaveDataObject _data;
};
