#pragma once
// Makes a finished write of a per-user file last. On a desktop the write itself reached the disk
// (DataSync.cpp); in a page the data folder lives in memory, and each write is kept by the page before
// the write returns (DataSync_web.cpp), so it survives a reload and a closed tab.
class DataSync {
public:
    static void AfterWrite();
};
