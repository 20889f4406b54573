#include "platform/PlatformProcess.h"

#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <cstring>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Platform {

std::vector<std::string> SplitCommandLine(const char* text)
{
    std::vector<std::string> words;
    if (!text) return words;
    std::string word;
    for (const char* p = text;; ++p) {
        if (*p == ' ' || *p == '\t' || *p == '\0') {
            if (!word.empty()) words.push_back(word);
            word.clear();
            if (*p == '\0') break;
        } else {
            word += *p;
        }
    }
    return words;
}

int64_t StartProcess(const char* commandLine, int inputFd, int outputFd)
{
    std::vector<std::string> words = SplitCommandLine(commandLine);
    if (words.empty()) return -1;
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    // The copies made on 0 and 1 lose close-on-exec; the originals keep it and stay here.
    bool ok = true;
    if (inputFd >= 0) ok = posix_spawn_file_actions_adddup2(&actions, inputFd, STDIN_FILENO) == 0;
    if (ok && outputFd >= 0) ok = posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO) == 0;
    pid_t pid = -1;
    if (ok && posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return ok ? int64_t(pid) : -1;
}

bool WaitProcess(int64_t pid, int* exitCode)
{
    if (pid <= 0) return false;
    int status = 0;
    pid_t ended;
    do {
        ended = waitpid(pid_t(pid), &status, 0);
    } while (ended < 0 && errno == EINTR);
    if (ended != pid_t(pid)) return false;
    if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

bool CreatePipe(int fds[2]) { return pipe2(fds, O_CLOEXEC) == 0; }

int64_t ReadDescriptor(int fd, void* buffer, size_t count)
{
    ssize_t got;
    do {
        got = read(fd, buffer, count);
    } while (got < 0 && errno == EINTR);
    return int64_t(got);
}

bool WriteDescriptor(int fd, const void* buffer, size_t count)
{
    // A reader that went away must end in a failed write, not a signal that ends the program.
    static const bool ignored = [] { return std::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
    (void)ignored;
    const char* bytes = static_cast<const char*>(buffer);
    while (count > 0) {
        const ssize_t put = write(fd, bytes, count);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        count -= size_t(put);
    }
    return true;
}

void CloseDescriptor(int fd)
{
    if (fd >= 0) close(fd);
}

std::FILE* OpenDescriptor(int fd, const char* mode) { return fd < 0 || !mode ? nullptr : fdopen(fd, mode); }

int DescriptorOf(std::FILE* file) { return file ? fileno(file) : -1; }

bool SeekDescriptor(int fd, int64_t offset) { return fd >= 0 && lseek(fd, off_t(offset), SEEK_SET) == off_t(offset); }

int DuplicateDescriptor(int fd) { return fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 0); }

DescriptorKind GetDescriptorKind(int fd, int64_t* size)
{
    struct stat status = {};
    if (fd < 0 || fstat(fd, &status) != 0) return DescriptorKind::Missing;
    if (size) *size = int64_t(status.st_size);
    if (S_ISREG(status.st_mode)) return DescriptorKind::Regular;
    if (S_ISDIR(status.st_mode)) return DescriptorKind::Directory;
    if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) return DescriptorKind::Fifo;
    if (S_ISCHR(status.st_mode)) return DescriptorKind::CharacterDevice;
    return DescriptorKind::Other;
}

bool IsTerminal(int fd) { return fd >= 0 && isatty(fd) == 1; }

bool SyncDescriptor(int fd) { return fd >= 0 && fsync(fd) == 0; }

void* MapDescriptor(int fd, size_t size)
{
    if (fd < 0 || size == 0) return nullptr;
    void* address = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    return address == MAP_FAILED ? nullptr : address;
}

void UnmapDescriptor(void* address, size_t size)
{
    if (address && size) munmap(address, size);
}

bool GetEnvironment(const char* name, std::string& value)
{
    const char* text = name ? std::getenv(name) : nullptr;
    if (!text) return false;
    value = text;
    return true;
}

bool SetEnvironment(const char* name, const char* value)
{
    return name && value && setenv(name, value, 1) == 0;
}

bool UnsetEnvironment(const char* name) { return name && unsetenv(name) == 0; }

bool CanAccess(const char* path, bool write) { return path && access(path, write ? R_OK | W_OK : R_OK) == 0; }

namespace {

std::string TemporaryTemplate(const char* folder, const char* prefix)
{
    std::string text = folder && *folder ? folder : "/tmp";
    if (text.back() != '/') text += '/';
    return text + (prefix ? prefix : "") + "XXXXXX";
}

} // namespace

int OpenAnonymousTemporary(const char* folder, const char* prefix)
{
    std::string text = TemporaryTemplate(folder, prefix);
    const int fd = mkostemp(text.data(), O_CLOEXEC);
    if (fd >= 0) unlink(text.c_str());
    return fd;
}

std::string CreateTemporaryName(const char* folder, const char* prefix)
{
    std::string text = TemporaryTemplate(folder, prefix);
    const int fd = mkostemp(text.data(), O_CLOEXEC);
    if (fd < 0) return std::string();
    close(fd);
    return text;
}

int ProcessId() { return int(getpid()); }

bool GetOwnerAndGroup(const char* path, std::string& owner, std::string& group)
{
    struct stat status = {};
    if (!path || lstat(path, &status) != 0) return false;
    std::vector<char> buffer(16384);
    struct passwd user = {}, *userFound = nullptr;
    owner = getpwuid_r(status.st_uid, &user, buffer.data(), buffer.size(), &userFound) == 0 && userFound
                ? std::string(user.pw_name)
                : std::to_string(status.st_uid);
    struct group team = {}, *teamFound = nullptr;
    group = getgrgid_r(status.st_gid, &team, buffer.data(), buffer.size(), &teamFound) == 0 && teamFound
                ? std::string(team.gr_name)
                : std::to_string(status.st_gid);
    return true;
}

std::string SystemErrorText(int code)
{
    char buffer[256] = {};
    // The GNU form may hand back its own static text instead of filling the buffer.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    return text ? std::string(text) : std::string();
}

int LastSystemError() { return errno; }

void SetSystemError(int code) { errno = code; }

} // namespace Platform
