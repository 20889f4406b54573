// QelFileUtils: file-level functions on UTF-8 paths: status, times, delete, rename, copy, and the
// line reader behind QelFile::ReadString. Sizes and times are 64-bit (times in seconds since 1970).
#pragma once

#include <cstdint>
#include <cstdio>

class QelString;

struct QelFileStatus {
    int64_t size = 0;
    int64_t accessTime = 0;
    int64_t modificationTime = 0;
    int64_t changeTime = 0;
    uint32_t mode = 0; // permission bits
    bool isFolder = false;
};

struct QelFileTimes {
    int64_t accessTime = 0;
    int64_t modificationTime = 0;
};

// Size bounds of files named inside other files, by kind.
namespace QelNamedFileLimit {
inline constexpr int64_t kText = int64_t(1) << 30;              // material libraries, descriptions
inline constexpr int64_t kImage = (int64_t(1) << 32) - 1;      // textures
inline constexpr int64_t kMedia = (int64_t(1) << 32) - 1;      // embedded media (32-bit sizes in files)
inline constexpr int64_t kReference = int64_t(1) << 36;        // referenced scenes and their copies
} // namespace QelNamedFileLimit

namespace QelFileUtils {

// A file or a folder exists at the path.
bool Exists(const char* path);
// 0 when the status query fails.
int64_t GetFileSize(const char* path);
// The owner's write permission is clear.
bool IsReadOnly(const char* path);
// 0 when the status query fails.
int64_t GetModificationTime(const char* path);
// Sets access and modification time to the value, after making the path absolute.
bool SetModificationTime(const char* path, int64_t time);
// Fills the record; false (record zeroed) when the status query fails.
bool Stat(QelFileStatus& status, const char* path);
bool SetTimes(const char* path, const QelFileTimes& times);
bool SetTimes(const char16_t* path, const QelFileTimes& times);
// Removes a file (not a folder).
bool Delete(const char* path);
bool Rename(const char* from, const char* to);
// The check every writer makes before it writes a file over a target, and again before the finished
// file takes the target's place: false for an empty path, a folder or a read-only file.
bool MayReplace(const char* target);
// The temporary file a writer fills before it takes the target's place: beside the target (in
// its folder, which must exist), named "." + the target's file name + "." + six random characters,
// created and opened in one step (see Platform::CreateOpenTemporaryFile) with the standard I/O
// mode given. Null (temporary empty) when MayReplace refuses the target or the file cannot be made.
std::FILE* CreateTemporaryBeside(const char* target, const char* mode, QelString& temporary);
// Puts a finished temporary file (made beside the target) in the target's place: it takes the
// target's permissions, or those of a new file, and is renamed over it in one step. A target that
// MayReplace refuses (made read-only meanwhile) is left alone. On failure the temporary file is
// removed and the target left as it was.
bool CommitTemporary(const char* temporary, const char* target);
// Copies in 1 MiB blocks. The source must be a regular file of at most maxBytes (it is opened
// without blocking, so a FIFO or device named as a source fails at once); the bytes it held when
// opened are copied. False when the source is missing, not a regular file, too large, the
// destination itself, or cannot be read whole, or the destination cannot be created or written
// whole. A failure after the destination was created may leave a partial file.
bool Copy(const char* destination, const char* source, int64_t maxBytes = QelNamedFileLimit::kReference);
// A standard I/O handle with the mode text ("rb", "w+" ...); null on failure.
std::FILE* OpenFile(const char* path, const char* mode);
// Reads one line of at most size - 1 bytes with the handle locked: an LF ends it (kept); a CR
// takes the LF after it when there is room, else ends the line alone. Null at end of file
// before any byte, and for a size of 0 or less.
char* GetLine(char* buffer, int size, std::FILE* file);

} // namespace QelFileUtils
