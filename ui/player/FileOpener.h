// FileOpener: the file opener state (type 9) through which the loader opens every movie, import
// and image. The default opens files of the file system; hosts (and tests) override OpenFile.
#pragma once

#include "ui/kernel/File.h"
#include "ui/kernel/String.h"
#include "ui/player/StateBag.h"

#include <cstdint>

namespace Vantorium {
class Log;
}

namespace Vantorium::Wqo {

class FileOpener : public State {
public:
    FileOpener() : State(StateBag::State_FileOpener) {}

    // A new file (one reference for the caller) or null. The file system's opener opens regular
    // files only: a folder, pipe or device named by a movie is never read.
    virtual File* OpenFile(const char* url, int32_t flags = File::Open_Read | File::Open_Buffered, int32_t mode = 0666);
    // Seconds since 1970, 0 when unknown.
    virtual int64_t GetFileModifyTime(const char* url);
    // OpenFile, with "Loader failed to open '%s'" in the log when it gives nothing usable.
    File* OpenFileEx(const char* url, Log* log, int32_t flags = File::Open_Read | File::Open_Buffered,
                     int32_t mode = 0666);
    // OpenFileEx for reading a path a movie named (URLBuilder::JoinInside made it): the file
    // opened must lie in the folder (URLBuilder::OpenedInside), else it is closed unread, null is
    // returned and "Loader: '%s' lies outside its movie's folder once opened; not read" logged.
    File* OpenFileInside(const char* url, const String& folder, Log* log);
};

} // namespace Vantorium::Wqo
