#include "sdk/core/QelFileUtils.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/core/QelString.h"
#include "sdk/core/QelTextConversion.h"
#include "platform/PlatformFileSystem.h"

namespace {

constexpr size_t kCopyBlockSize = 1048576;

} // namespace

namespace QelFileUtils {

bool Exists(const char* path) { return Platform::PathExists(path); }

int64_t GetFileSize(const char* path)
{
    Platform::FileStatus status;
    return Platform::GetFileStatus(path, status) ? status.size : 0;
}

bool IsReadOnly(const char* path)
{
    Platform::FileStatus status;
    return Platform::GetFileStatus(path, status) && !status.isWritable;
}

int64_t GetModificationTime(const char* path)
{
    Platform::FileStatus status;
    return Platform::GetFileStatus(path, status) ? status.modificationTime : 0;
}

bool SetModificationTime(const char* path, int64_t time)
{
    const QelString full = QelPathUtils::GetFullPath(path);
    return !full.IsEmpty() && Platform::SetFileTimes(full, time, time);
}

bool Stat(QelFileStatus& status, const char* path)
{
    status = QelFileStatus{};
    Platform::FileStatus found;
    if (!Platform::GetFileStatus(path, found)) return false;
    status.size = found.size;
    status.accessTime = found.accessTime;
    status.modificationTime = found.modificationTime;
    status.changeTime = found.changeTime;
    status.mode = found.mode;
    status.isFolder = found.isFolder;
    return true;
}

bool SetTimes(const char* path, const QelFileTimes& times)
{
    return Platform::SetFileTimes(path, times.accessTime, times.modificationTime);
}

bool SetTimes(const char16_t* path, const QelFileTimes& times)
{
    char* utf8 = nullptr;
    QelWideCharToUTF8(path, &utf8);
    const bool ok = utf8 && SetTimes(utf8, times);
    QelFree(utf8);
    return ok;
}

bool Delete(const char* path) { return Platform::RemoveFile(path); }

bool Rename(const char* from, const char* to) { return Platform::RenameFile(from, to); }

bool MayReplace(const char* target)
{
    if (!target || !*target) return false;
    if (Platform::IsFolder(target)) return false;
    return !IsReadOnly(target);
}

std::FILE* CreateTemporaryBeside(const char* target, const char* mode, QelString& temporary)
{
    temporary.Clear();
    if (!MayReplace(target)) return nullptr;
    QelString folder = QelPathUtils::GetFolderName(target);
    if (folder.IsEmpty()) folder = QelPathUtils::GetCurrentFolder();
    // Beside the target, so that the rename stays on its file system.
    const QelString prefix = QelString(".") + QelPathUtils::GetFileName(target, true) + ".";
    std::string made;
    std::FILE* file = Platform::CreateOpenTemporaryFile(folder, prefix, mode, made);
    if (file) temporary = made.c_str();
    return file;
}

bool CommitTemporary(const char* temporary, const char* target)
{
    if (!temporary || !*temporary) return false;
    bool ok = MayReplace(target);
    if (ok) {
        Platform::FileStatus existing;
        const uint32_t mode = Platform::GetFileStatus(target, existing) ? existing.mode : Platform::GetDefaultFileMode();
        Platform::SetFileMode(temporary, mode);
        ok = Platform::RenameFile(temporary, target);
    }
    if (!ok) Platform::RemoveFile(temporary);
    return ok;
}

bool Copy(const char* destination, const char* source, int64_t maxBytes)
{
    if (!destination || !source) return false;
    // Opening the destination for writing would empty the source first.
    if (Platform::IsSameFile(destination, source)) return false;
    // Sources are named by scenes: only a regular file is copied, and no more of it than it held
    // when opened, so a FIFO, a device or a file that keeps growing cannot stall or flood the copy.
    int64_t size = 0;
    std::FILE* in = Platform::OpenRegularFile(source, true, maxBytes, &size);
    if (!in) return false;
    void* block = QelMalloc(kCopyBlockSize);
    if (!block) {
        std::fclose(in);
        return false;
    }
    std::FILE* out = Platform::OpenFile(destination, "wb");
    if (!out) {
        QelFree(block);
        std::fclose(in);
        return false;
    }
    bool ok = true;
    int64_t left = size;
    while (left > 0) {
        const size_t want = uint64_t(left) < kCopyBlockSize ? size_t(left) : kCopyBlockSize;
        const size_t n = std::fread(block, 1, want, in);
        if (n == 0) break;
        if (std::fwrite(block, 1, n, out) != n) {
            ok = false;
            break;
        }
        left -= int64_t(n);
    }
    // A read error, or a file that shrank, must not pass for a complete copy.
    if (std::ferror(in) || left != 0) ok = false;
    if (std::fclose(out) != 0) ok = false;
    std::fclose(in);
    QelFree(block);
    return ok;
}

std::FILE* OpenFile(const char* path, const char* mode) { return Platform::OpenFile(path, mode); }

char* GetLine(char* buffer, int size, std::FILE* file)
{
    if (!buffer || !file || size <= 0) return nullptr;
    Platform::LockFile(file);
    int stored = 0;
    char* result = buffer;
    while (stored < size - 1) {
        const int c = Platform::GetCharUnlocked(file);
        if (c == EOF) {
            if (stored == 0) result = nullptr;
            break;
        }
        buffer[stored++] = char(c);
        if (c == '\n') break;
        if (c == '\r') {
            const int next = Platform::GetCharUnlocked(file);
            if (next == '\n' && stored < size - 1)
                buffer[stored++] = '\n';
            else if (next != EOF)
                std::ungetc(next, file);
            break;
        }
    }
    if (result) buffer[stored] = 0;
    Platform::UnlockFile(file);
    return result;
}

} // namespace QelFileUtils
