#include "platform/PlatformFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Platform {

namespace {

void FillStatus(const struct stat& st, FileStatus& status)
{
    status.size = int64_t(st.st_size);
    status.accessTime = int64_t(st.st_atim.tv_sec);
    status.modificationTime = int64_t(st.st_mtim.tv_sec);
    status.changeTime = int64_t(st.st_ctim.tv_sec);
    status.mode = uint32_t(st.st_mode & 07777);
    status.isFolder = S_ISDIR(st.st_mode);
    status.isFile = S_ISREG(st.st_mode);
    status.isLink = S_ISLNK(st.st_mode);
    status.isWritable = (st.st_mode & S_IWUSR) != 0;
}

bool IsEmptyText(const char* text) { return !text || !*text; }

// Paths from Windows-made files carry "\" separators; the system only knows "/".
class SysPath {
public:
    explicit SysPath(const char* path) : mText(path)
    {
        if (path && std::strchr(path, '\\')) {
            mCopy = path;
            for (char& c : mCopy)
                if (c == '\\') c = '/';
            mText = mCopy.c_str();
        }
    }
    operator const char*() const { return mText; }

private:
    const char* mText;
    std::string mCopy;
};

// Empties the folder open at fd (which this takes over) without following links.
void RemoveFolderContents(int fd)
{
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return;
    }
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (!std::strcmp(name, ".") || !std::strcmp(name, "..")) continue;
        bool folder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st{};
            folder = fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        if (folder) {
            // O_NOFOLLOW: if the entry was swapped for a link since we looked, nothing is followed.
            const int child = openat(dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0) RemoveFolderContents(child);
            unlinkat(dirfd(dir), name, AT_REMOVEDIR);
        } else {
            unlinkat(dirfd(dir), name, 0);
        }
    }
    closedir(dir);
}

// mkstemp/mkdtemp template "<folder>/<prefix>XXXXXX".
std::string TemplateIn(const char* folder, const char* prefix)
{
    std::string text = IsEmptyText(folder) ? GetTemporaryFolder() : std::string(SysPath(folder));
    if (text.back() != '/') text += '/';
    if (prefix) text += prefix;
    text += "XXXXXX";
    return text;
}

} // namespace

bool GetFileStatus(const char* path, FileStatus& status, bool followLinks)
{
    status = FileStatus{};
    if (IsEmptyText(path)) return false;
    struct stat st{};
    const SysPath sys(path);
    if ((followLinks ? stat(sys, &st) : lstat(sys, &st)) != 0) return false;
    FillStatus(st, status);
    return true;
}

bool IsFolder(const char* path)
{
    FileStatus status;
    return GetFileStatus(path, status) && status.isFolder;
}

bool PathExists(const char* path)
{
    FileStatus status;
    return GetFileStatus(path, status);
}

bool IsSameFile(const char* a, const char* b)
{
    if (IsEmptyText(a) || IsEmptyText(b)) return false;
    struct stat sa{}, sb{};
    if (stat(SysPath(a), &sa) != 0 || stat(SysPath(b), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool SetFileTimes(const char* path, int64_t accessTime, int64_t modificationTime)
{
    if (IsEmptyText(path)) return false;
    timespec times[2]{};
    times[0].tv_sec = time_t(accessTime);
    times[1].tv_sec = time_t(modificationTime);
    return utimensat(AT_FDCWD, SysPath(path), times, 0) == 0;
}

bool RemoveFile(const char* path) { return !IsEmptyText(path) && unlink(SysPath(path)) == 0; }

bool RenameFile(const char* from, const char* to)
{
    return !IsEmptyText(from) && !IsEmptyText(to) && rename(SysPath(from), SysPath(to)) == 0;
}

bool SetFileMode(const char* path, uint32_t mode)
{
    return !IsEmptyText(path) && chmod(SysPath(path), mode_t(mode & 07777)) == 0;
}

uint32_t GetDefaultFileMode()
{
    // umask can only be read by setting it; it is put back at once.
    const mode_t mask = umask(022);
    umask(mask);
    return uint32_t(0666 & ~mask);
}

bool CreateFolder(const char* path)
{
    if (IsEmptyText(path)) return false;
    if (mkdir(SysPath(path), 0777) == 0) return true;
    return errno == EEXIST && IsFolder(path);
}

bool RemoveFolder(const char* path) { return !IsEmptyText(path) && rmdir(SysPath(path)) == 0; }

bool RemoveFolderTree(const char* path)
{
    if (IsEmptyText(path)) return false;
    const SysPath sys(path);
    struct stat st{};
    if (lstat(sys, &st) != 0) return false;
    if (S_ISLNK(st.st_mode)) return unlink(sys) == 0;
    if (!S_ISDIR(st.st_mode)) return false;
    const int fd = open(sys, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) RemoveFolderContents(fd);
    return rmdir(sys) == 0;
}

bool CreateTemporaryFile(const char* folder, const char* prefix, std::string& path)
{
    std::string text = TemplateIn(folder, prefix);
    const int fd = mkstemp(text.data());
    if (fd < 0) {
        path.clear();
        return false;
    }
    close(fd);
    path = std::move(text);
    return true;
}

std::FILE* CreateOpenTemporaryFile(const char* folder, const char* prefix, const char* mode, std::string& path)
{
    path.clear();
    if (!mode) return nullptr;
    std::string text = TemplateIn(folder, prefix);
    const int fd = mkostemp(text.data(), O_CLOEXEC);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, mode);
    if (!file) {
        close(fd);
        unlink(text.c_str());
        return nullptr;
    }
    path = std::move(text);
    return file;
}

bool CreateTemporaryFolder(const char* parent, const char* prefix, std::string& path)
{
    std::string text = TemplateIn(parent, prefix);
    if (!mkdtemp(text.data())) {
        path.clear();
        return false;
    }
    path = std::move(text);
    return true;
}

bool GetCurrentFolder(std::string& path)
{
    path.clear();
    // getcwd with a null buffer allocates exactly what the path needs.
    char* cwd = getcwd(nullptr, 0);
    if (!cwd) return false;
    path = cwd;
    std::free(cwd);
    return true;
}

bool SetCurrentFolder(const char* path) { return !IsEmptyText(path) && chdir(SysPath(path)) == 0; }

bool GetExecutablePath(std::string& path)
{
    path.clear();
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return false;
        if (size_t(n) < buffer.size()) {
            buffer.resize(size_t(n));
            path = std::move(buffer);
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool GetRealPath(const char* path, std::string& real)
{
    real.clear();
    if (IsEmptyText(path)) return false;
    char* resolved = realpath(SysPath(path), nullptr);
    if (!resolved) return false;
    real = resolved;
    std::free(resolved);
    return true;
}

bool GetDescriptorRealPath(int descriptor, std::string& real)
{
    real.clear();
    if (descriptor < 0) return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    std::string target(4096, '\0');
    const ssize_t n = readlink(link, target.data(), target.size());
    if (n <= 0 || size_t(n) >= target.size() || target[0] != '/') return false;
    target.resize(size_t(n));
    // An unlinked file reads back as "<path> (deleted)": it lies nowhere.
    static constexpr char kDeleted[] = " (deleted)";
    if (target.size() >= sizeof kDeleted - 1 && target.compare(target.size() - (sizeof kDeleted - 1), std::string::npos, kDeleted) == 0) {
        struct stat status;
        if (fstat(descriptor, &status) != 0 || status.st_nlink == 0) return false;
    }
    real = std::move(target);
    return true;
}

std::string GetTemporaryFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string text = IsEmptyText(tmp) ? std::string("/tmp") : std::string(tmp);
    if (text.back() != '/') text += '/';
    return text;
}

std::FILE* OpenFile(const char* path, const char* mode)
{
    if (IsEmptyText(path) || IsEmptyText(mode)) return nullptr;
    // "e" adds O_CLOEXEC so plug-ins that spawn processes do not inherit our files.
    std::string flags(mode);
    flags += 'e';
    return fopen(SysPath(path), flags.c_str());
}

std::FILE* OpenRegularFile(const char* path, bool binary, int64_t maxBytes, int64_t* size)
{
    if (size) *size = 0;
    if (IsEmptyText(path) || maxBytes < 0) return nullptr;
    const SysPath sys(path);
    // Devices are not even opened when the path already shows what they are (opening some has
    // effects of its own); the descriptor is checked again below, as the path may change between.
    struct stat st{};
    if (stat(sys, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    // O_NONBLOCK: a FIFO swapped in meanwhile opens at once instead of waiting for a writer.
    const int fd = open(sys, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || int64_t(st.st_size) > maxBytes || flags < 0 ||
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, binary ? "rb" : "r");
    if (!file) {
        close(fd);
        return nullptr;
    }
    if (size) *size = int64_t(st.st_size);
    return file;
}

bool SeekFile(std::FILE* file, int64_t offset, int origin)
{
    if (!file) return false;
    if (origin < 0 || origin > 2) return false;
    const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    return fseeko(file, off_t(offset), whence) == 0;
}

int64_t TellFile(std::FILE* file) { return file ? int64_t(ftello(file)) : -1; }

bool TruncateFile(std::FILE* file, int64_t size)
{
    if (!file || size < 0 || fflush(file) != 0) return false;
    return ftruncate(fileno(file), off_t(size)) == 0;
}

bool FlushFile(std::FILE* file) { return file && fflush(file) == 0; }

int64_t GetOpenFileSize(std::FILE* file)
{
    if (!file) return -1;
    struct stat st{};
    if (fstat(fileno(file), &st) != 0) return -1;
    return int64_t(st.st_size);
}

int64_t ReadFileAt(std::FILE* file, int64_t offset, void* buffer, size_t count)
{
    if (!file || offset < 0 || (!buffer && count)) return -1;
    size_t done = 0;
    while (done < count) {
        const ssize_t n = pread(fileno(file), static_cast<char*>(buffer) + done, count - done, off_t(offset + int64_t(done)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += size_t(n);
    }
    return int64_t(done);
}

void LockFile(std::FILE* file) { flockfile(file); }
void UnlockFile(std::FILE* file) { funlockfile(file); }
int GetCharUnlocked(std::FILE* file) { return getc_unlocked(file); }

bool FolderSearch::Open(const char* folder)
{
    Close();
    if (IsEmptyText(folder)) return false;
    DIR* dir = opendir(SysPath(folder));
    if (!dir) return false;
    dir_ = dir;
    if (Load()) return true;
    Close();
    return false;
}

bool FolderSearch::Next() { return dir_ && Load(); }

void FolderSearch::Close()
{
    if (dir_) closedir(static_cast<DIR*>(dir_));
    dir_ = nullptr;
    name_ = nullptr;
    isFolder_ = false;
}

bool FolderSearch::Load()
{
    DIR* dir = static_cast<DIR*>(dir_);
    dirent* entry = readdir(dir);
    if (!entry) {
        name_ = nullptr;
        isFolder_ = false;
        return false;
    }
    name_ = entry->d_name;
    isFolder_ = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN) {
        struct stat st{};
        isFolder_ = fstatat(dirfd(dir), name_, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    }
    return true;
}

} // namespace Platform
