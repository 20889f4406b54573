// Commands of the stream library: a command line started as a child process without a shell, its
// standard input and output wired to descriptors the caller holds. Lines a command interpreter
// would have to read (redirections "<" and ">", pipelines "|", the interpreter's own "more" and
// "dir") are refused rather than handed to one. The library's error variable is kept per thread,
// so an import thread and the viewer opening caches at once never see each other's errors.
#pragma once

#include <cstdint>

// Error codes of the stream library; 40 is a system call that failed or a command refused.
inline constexpr int kKvibErrorSystem = 40;
// The longest command line, terminator included.
inline constexpr int kKvibCommandLimit = 512;

int kvibGetError();
void kvibSetError(int code);

// Whether the line needs a command interpreter (which is never started).
bool kvibNeedsInterpreter(const char* command);
// Starts the command with the descriptors as its standard input and output (-1: this process's
// own). The process id, or -1 with kvibError 40.
int64_t kvibRunCommand(const char* command, int inputFd, int outputFd);
// Runs the command on this process's own standard input and output and waits for it: 0 when the
// wait succeeded, -1 when it could not start or be waited for.
int kvibRunCommandAndWait(const char* command);
