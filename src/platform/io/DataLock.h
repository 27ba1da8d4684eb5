#pragma once
// Holds the data folder's lock file ("data.lock") while one read-merge-write of the data files runs, so
// that games sharing the folder take turns and each write starts from what the other left. Taken again
// inside one that is held (same folder) it is already ours. A lock that cannot be had within a few
// seconds (a game stopped while holding it) is given up on with a warning: the write goes ahead unlocked
// rather than freezing the game.
#include <string>

class DataLock {
public:
    static constexpr const char* FileName = "data.lock";
    explicit DataLock(const std::string& folder);
    ~DataLock();
    DataLock(const DataLock&) = delete;
    DataLock& operator=(const DataLock&) = delete;
    // Whether this process holds the folder's lock now.
    bool held() const { return _held; }

private:
    int _fd = -1;
    bool _nested = false;
    bool _held = false;
    bool _outermost = false;  // the one the nested ones count on
};
