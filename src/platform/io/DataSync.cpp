#include "platform/io/DataSync.h"

// Files::WriteAtomic has already synced the file and its folder to the disk.
void DataSync::AfterWrite() {}
