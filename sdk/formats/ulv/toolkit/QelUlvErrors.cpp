#include "sdk/formats/ulv/toolkit/QelUlvErrors.h"

namespace {

constexpr const char* kMessages[] = {
    "NO_FTK_ERRORS: No errors are pending",
    "ERR_NO_MEM: Not enough memory to complete operation",
    "ERR_INVALID_ARG: The argument passed to the function is invalid.  Usually caused by a NULL pointer or an out of "
    "range numeric argument.",
    "ERR_INVALID_DATA: The structure passed as an argument to the function has invalid or out of range data in its "
    "fields.",
    "ERR_INVALID_CHUNK: An invalid chunk structure was encountered while reading the database. Usually caused by a "
    "corrupt database or file",
    "ERR_INVALID_DATABASE: The database passed as an argument has not be created yet.",
    "ERR_WRONG_DATABASE: The database passed as an argument is the wrong kind of database for this function.",
    "ERR_UNFOUND_CHUNK: The database is missing important file chunks needed to fill out the requested structure.  "
    "Usually caused by a corrupt database or file",
    "ERR_WRONG_OBJECT: The name passed to the functions exists, but is not the type of object asked for.  For "
    "example, asking for a mesh object with the GetCameraByNameulv function.",
    "ERR_NO_SUCH_FILE: The filename passed as an argument for reading does not exist",
    "ERR_INIT_FAILED: Failed to initialize structure passed as an argument",
    "ERR_OPENING_FILE: Could not open requested file",
    "ERR_CLOSING_FILE: Could not close requested file",
    "ERR_READING_FILE: Error occurred while reading file",
    "ERR_CREATING_DATABASE: Error occurred while creating database",
    "ERR_READING_DATABASE: Error occurred while reading database",
    "ERR_WRITING_DATABASE: Error occurred while writing database",
    "ERR_WRITING_FILE: Error occurred while writing file",
    "ERR_STRING_TOO_LONG: String encountered in file, structure, or as an argument was longer than expected.  "
    "Possibly caused by an uninitialized pointer, corrupt file or database",
    "ERR_TOO_MANY_FILES: The toolkit has reached its maximum open file limit of 252 files.",
};
constexpr const char* kOverflowMessage = "N_ERRORS: More errors were reported then could be recorded.";
constexpr const char* kUnknownMessage = "Unknown error code was encountered";

// 20 stack entries and the overflow entry behind them.
ErrorEntryulv gStack[kUlvErrorStackSize + 1];
bool gPending = false;

} // namespace

const char* GetErrorMessageulv(int32_t code)
{
    if (code >= 0 && code < int32_t(sizeof(kMessages) / sizeof(kMessages[0]))) return kMessages[code];
    if (code == kUlvNErrors) return kOverflowMessage;
    return kUnknownMessage;
}

void PushErrorulv(int32_t code)
{
    if (code == 0) return;
    gPending = true;
    for (int i = 0; i < kUlvErrorStackSize - 1; ++i) {
        if (gStack[i].code != 0) continue;
        gStack[i] = {code, GetErrorMessageulv(code)};
        gStack[i + 1].code = 0;
        return;
    }
    ErrorEntryulv& overflow = gStack[kUlvErrorStackSize];
    if (overflow.code == 0)
        overflow = {code, GetErrorMessageulv(code)};
    else
        overflow = {kUlvNErrors, kOverflowMessage};
}

void PrintErrorsulv(std::FILE* stream)
{
    if (!stream) return;
    for (int i = kUlvErrorStackSize - 1; i >= 0; --i)
        if (gStack[i].code != 0) std::fprintf(stream, "%s\n", gStack[i].message ? gStack[i].message : "");
}

void ClearErrorsulv()
{
    gPending = false;
    for (int i = 0; i < kUlvErrorStackSize; ++i) gStack[i].code = 0;
}

const ErrorEntryulv* GetErrorListulv() { return &gStack[0]; }
const ErrorEntryulv* GetErrorOverflowulv() { return &gStack[kUlvErrorStackSize]; }
bool IsErrorPendingulv() { return gPending; }

std::recursive_mutex& UlvToolkitLock()
{
    static std::recursive_mutex lock;
    return lock;
}
