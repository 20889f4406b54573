// Files and folders on POSIX: status queries, folder searches, folder creation and removal,
// temporary files and folders (always mkstemp/mkdtemp, never a guessed name), standard I/O
// handles with 64-bit offsets, and the process's well-known folders.
// Paths are UTF-8; "\" is read as a separator like "/" and becomes "/" before the system sees
// the path. Removal never follows symbolic links.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace Platform {

struct FileStatus {
    int64_t size = 0;
    int64_t accessTime = 0;       // seconds since 1970
    int64_t modificationTime = 0; // seconds since 1970
    int64_t changeTime = 0;       // seconds since 1970 (status change)
    uint32_t mode = 0;            // permission bits only (0777)
    bool isFolder = false;
    bool isFile = false;          // a regular file
    bool isLink = false;          // only with followLinks false
    bool isWritable = false;      // the owner's write bit is set
};

// False when nothing exists at the path (or the path is null/empty).
bool GetFileStatus(const char* path, FileStatus& status, bool followLinks = true);
bool IsFolder(const char* path);
bool PathExists(const char* path);
// True when both paths name the same existing file system object.
bool IsSameFile(const char* a, const char* b);

// Sets access and modification time (seconds since 1970).
bool SetFileTimes(const char* path, int64_t accessTime, int64_t modificationTime);
bool RemoveFile(const char* path);
bool RenameFile(const char* from, const char* to);
// Sets the permission bits (0777 part) of a file.
bool SetFileMode(const char* path, uint32_t mode);
// The permission bits a newly created file gets: 0666 without the process's umask.
uint32_t GetDefaultFileMode();

// Creates one folder; true when it was created or a folder is already there.
bool CreateFolder(const char* path);
// Removes one empty folder.
bool RemoveFolder(const char* path);
// Removes a folder with everything below it without following symbolic links: a link is removed
// as a link and its target is left alone; a path that is itself a link is unlinked. True when the
// folder (or link) itself is gone at the end; entries that could not be removed make that fail.
bool RemoveFolderTree(const char* path);

// Creates a new empty file "<folder>/<prefix>XXXXXX" with mkstemp (mode 0600) and returns its path.
bool CreateTemporaryFile(const char* folder, const char* prefix, std::string& path);
// The same, kept open: the file is created and opened in one step (O_CREAT | O_EXCL, which neither
// follows nor replaces a link or anything else at the name) and handed over as a standard I/O
// handle of the mode ("wb", "w+b" ...), so that nothing can take the name between the creation and
// the writes. Null (path empty) on failure.
std::FILE* CreateOpenTemporaryFile(const char* folder, const char* prefix, const char* mode, std::string& path);
// Creates a new folder "<parent>/<prefix>XXXXXX" with mkdtemp (mode 0700) and returns its path.
bool CreateTemporaryFolder(const char* parent, const char* prefix, std::string& path);

bool GetCurrentFolder(std::string& path);
bool SetCurrentFolder(const char* path);
// Full path of the running program.
bool GetExecutablePath(std::string& path);
// The absolute path of an existing object with every symbolic link resolved.
bool GetRealPath(const char* path, std::string& real);
// The same for the object an open descriptor refers to, as the system names it now (whatever name
// was opened, a link swapped in between included); false when it has none (a pipe, a deleted file).
bool GetDescriptorRealPath(int descriptor, std::string& real);
// $TMPDIR when set and not empty, else "/tmp"; always ending in "/".
std::string GetTemporaryFolder();

// Standard I/O handles. Opened close-on-exec; offsets are 64-bit throughout.
std::FILE* OpenFile(const char* path, const char* mode);
// Opens a path that a file names (a material library, a texture, a cache, a reference, a medium)
// for reading, such that nothing the path turns out to be can block or flood the reader: the path
// is opened without blocking and kept only when it is a regular file of at most maxBytes (a FIFO,
// a terminal, a device such as /dev/zero, a folder, or a link to any of these is refused, as is a
// larger file); then reads block again as usual. Null, as for a missing file, otherwise; *size
// (optional) gets the size the file had when opened.
std::FILE* OpenRegularFile(const char* path, bool binary, int64_t maxBytes, int64_t* size = nullptr);
// origin: 0 start, 1 current, 2 end; any other origin fails. False on failure (the position is
// then unchanged).
bool SeekFile(std::FILE* file, int64_t offset, int origin);
int64_t TellFile(std::FILE* file);
// Flushes pending output, then sets the size.
bool TruncateFile(std::FILE* file, int64_t size);
bool FlushFile(std::FILE* file);
// The size on disk (output still held by the handle is not counted); -1 on failure.
int64_t GetOpenFileSize(std::FILE* file);
// Reads up to count bytes at the offset straight from the file (pread), leaving the handle's
// position and buffer alone; the bytes read, or -1 on failure.
int64_t ReadFileAt(std::FILE* file, int64_t offset, void* buffer, size_t count);

// Holds the handle's lock across a run of GetCharUnlocked calls.
void LockFile(std::FILE* file);
void UnlockFile(std::FILE* file);
int GetCharUnlocked(std::FILE* file);

// One search over the entries of one folder, "." and ".." included, in the system's order.
class FolderSearch {
public:
    FolderSearch() = default;
    ~FolderSearch() { Close(); }
    FolderSearch(const FolderSearch&) = delete;
    FolderSearch& operator=(const FolderSearch&) = delete;

    // Opens the folder and moves to its first entry; false when it cannot be read or is empty.
    bool Open(const char* folder);
    // Moves to the next entry; false at the end or on error.
    bool Next();
    void Close();
    bool IsOpen() const { return dir_ != nullptr; }

    // The current entry; valid until Next or Close.
    const char* GetName() const { return name_; }
    // True for a real folder; a symbolic link is never a folder here.
    bool IsFolder() const { return isFolder_; }

private:
    bool Load();

    void* dir_ = nullptr;
    const char* name_ = nullptr;
    bool isFolder_ = false;
};

} // namespace Platform
