// The ULV toolkit's error stack: a failing toolkit operation pushes a code here and returns its
// failure value; callers test the pending flag after each call. The stack keeps 19 errors in push
// order, then one overflow entry that holds the first lost error until a second one turns it into
// N_ERRORS. Only ClearErrorsulv lowers the pending flag.
// The toolkit's state (this stack, the open-file table, the key-framer node list) is process-wide;
// every reader and writer operation holds UlvToolkitLock() for its whole run, so two ULV imports,
// or an import and an export, never interleave.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>

enum : int32_t {
    kUlvNoErrors = 0,
    kUlvErrNoMem = 1,
    kUlvErrInvalidArg = 2,
    kUlvErrInvalidData = 3,
    kUlvErrInvalidChunk = 4,
    kUlvErrInvalidDatabase = 5,
    kUlvErrWrongDatabase = 6,
    kUlvErrUnfoundChunk = 7,
    kUlvErrWrongObject = 8,
    kUlvErrNoSuchFile = 9,
    kUlvErrInitFailed = 10,
    kUlvErrOpeningFile = 11,
    kUlvErrClosingFile = 12,
    kUlvErrReadingFile = 13,
    kUlvErrCreatingDatabase = 14,
    kUlvErrReadingDatabase = 15,
    kUlvErrWritingDatabase = 16,
    kUlvErrWritingFile = 17,
    kUlvErrStringTooLong = 18,
    kUlvErrTooManyFiles = 19,
    kUlvErrPutFailed = 21, // reported as an unknown code, as the table has no text for it
    kUlvNErrors = 22,
};

struct ErrorEntryulv {
    int32_t code;
    const char* message;
};

inline constexpr int kUlvErrorStackSize = 20;

void PushErrorulv(int32_t code);
const char* GetErrorMessageulv(int32_t code);
// Newest first, one "%s\n" line per recorded entry; the overflow entry is not printed.
void PrintErrorsulv(std::FILE* stream);
void ClearErrorsulv();
// The first entry; the recorded errors run up to the first entry whose code is 0.
const ErrorEntryulv* GetErrorListulv();
// The overflow entry behind the 20 stack entries.
const ErrorEntryulv* GetErrorOverflowulv();
bool IsErrorPendingulv();

std::recursive_mutex& UlvToolkitLock();
