// The stream library's error variable and its codes. It is kept per thread, so an import thread and
// the viewer opening caches at once never see each other's errors; operations return a code, 0
// bytes, null or -1 and leave the cause here.
#pragma once

enum kvibErrorCode : int {
    kKvibErrorNoInput = 7,         // a temporary copy received no data
    kKvibErrorUnsupported = 10,    // an operation the library does not support
    kKvibErrorNotRegular = 11,     // the named file is not a regular file
    kKvibErrorBeyond = 13,         // a read, write or seek beyond the input
    kKvibErrorBadLength = 16,      // a negative length or size, or fewer bytes than asked
    kKvibErrorBackwards = 20,      // a backward seek on an unseekable stream
    kKvibErrorBadName = 24,        // a bad name or mode, or an operation the stream cannot do
    kKvibErrorUnknownEnd = 28,     // a seek from the end while the end is unknown
    kKvibErrorNoMemory = 33,
    kKvibErrorSystem = 40,         // a system call failed or a command was refused
};

int kvibGetError();
void kvibSetError(int code);
