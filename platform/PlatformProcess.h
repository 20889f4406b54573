// Child processes, pipes and open descriptors for the stream library. A command line is split at blanks
// into an argument vector (no quoting, expansion or redirection: no shell ever sees it) and started
// with posix_spawnp, which searches PATH for the program. Its standard input and output are either
// the caller's descriptors or this process's own; standard error is always this process's own.
// Pipes are made close-on-exec, so a child inherits only the ends handed to it as its standard
// input or output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Platform {

// The words of a command line, split at spaces and tabs.
std::vector<std::string> SplitCommandLine(const char* text);

// Starts the command; inputFd and outputFd of -1 keep this process's standard input or output.
// The process id, or -1 when the line is empty or the program cannot be started.
int64_t StartProcess(const char* commandLine, int inputFd, int outputFd);
// Waits for the process to end (retrying interrupted waits). False when it cannot be waited for;
// *exitCode (optional) gets its exit status, or 128 + the signal that ended it.
bool WaitProcess(int64_t pid, int* exitCode = nullptr);

// A pipe whose ends are both close-on-exec: fds[0] reads, fds[1] writes.
bool CreatePipe(int fds[2]);
// Reads up to count bytes (retrying interruptions); the bytes read, 0 at the end, -1 on error.
int64_t ReadDescriptor(int fd, void* buffer, size_t count);
// Writes all count bytes (retrying interruptions and short writes); false on error.
bool WriteDescriptor(int fd, const void* buffer, size_t count);
void CloseDescriptor(int fd);

// A C stream over an open descriptor (which it then owns); null on failure.
std::FILE* OpenDescriptor(int fd, const char* mode);
int DescriptorOf(std::FILE* file);
// Moves the descriptor's own offset (not a C stream's buffered position) to the byte.
bool SeekDescriptor(int fd, int64_t offset);
// A close-on-exec copy of the descriptor, or -1.
int DuplicateDescriptor(int fd);
enum class DescriptorKind { Missing, Regular, Directory, Fifo, CharacterDevice, Other };
// What the descriptor refers to; *size (optional) gets its length.
DescriptorKind GetDescriptorKind(int fd, int64_t* size = nullptr);
bool IsTerminal(int fd);
// Commits written data of the descriptor to the disk.
bool SyncDescriptor(int fd);
// A read-only private mapping of the first size bytes of the descriptor's file; null on failure
// or for size 0.
void* MapDescriptor(int fd, size_t size);
void UnmapDescriptor(void* address, size_t size);
// The environment variable's value; false when it is not set.
bool GetEnvironment(const char* name, std::string& value);
bool SetEnvironment(const char* name, const char* value);
// Removes the variable; true when it is not set afterwards.
bool UnsetEnvironment(const char* name);
// Whether the path can be read (and written); the system error tells why not.
bool CanAccess(const char* path, bool write);
// A new file "<folder>/<prefix>XXXXXX" made by mkstemp (mode 0600), opened for reading and writing
// and already removed from the folder: it goes with its descriptor. -1 on failure.
int OpenAnonymousTemporary(const char* folder, const char* prefix);
// A new empty file "<folder>/<prefix>XXXXXX" (mkstemp, mode 0600): its name, or empty.
std::string CreateTemporaryName(const char* folder, const char* prefix);
int ProcessId();
// The names of the file's owner and group (getpwuid_r, getgrgid_r); false when the file cannot be
// asked. A number without a name comes back as the number.
bool GetOwnerAndGroup(const char* path, std::string& owner, std::string& group);
// The system's text for an error number (strerror_r).
std::string SystemErrorText(int code);
// The calling thread's last system error number, and setting it.
int LastSystemError();
void SetSystemError(int code);

} // namespace Platform
