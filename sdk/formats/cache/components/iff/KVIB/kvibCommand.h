// Commands of the stream library: a command line started as a child process without a shell, its
// standard input and output wired to descriptors the caller holds. Lines a command interpreter
// would have to read (redirections "<" and ">", pipelines "|", the interpreter's own "more" and
// "dir") are refused with error 40 rather than handed to one.
#pragma once

#include "sdk/formats/cache/components/iff/KVIB/kvibError.h"

#include <cstdint>

// The longest command line, terminator included.
inline constexpr int kKvibCommandLimit = 512;

// Whether the line needs a command interpreter (which is never started).
bool kvibNeedsInterpreter(const char* command);
// Starts the command with the descriptors as its standard input and output (-1: this process's
// own). The process id, or -1 with kvibError 40.
int64_t kvibRunCommand(const char* command, int inputFd, int outputFd);
// Runs the command on this process's own standard input and output and waits for it: 0 when the
// wait succeeded, -1 when it could not start or be waited for.
int kvibRunCommandAndWait(const char* command);
