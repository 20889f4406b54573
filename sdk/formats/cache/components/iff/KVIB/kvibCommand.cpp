#include "sdk/formats/cache/components/iff/KVIB/kvibCommand.h"

#include "platform/PlatformProcess.h"

#include <cctype>
#include <cstring>

namespace {

thread_local int tKvibError = 0;

// Whether the text begins with the word, letters compared without case.
bool BeginsWithWord(const char* text, const char* word)
{
    for (; *word; ++text, ++word)
        if (std::tolower(static_cast<unsigned char>(*text)) != *word) return false;
    return true;
}

} // namespace

int kvibGetError() { return tKvibError; }

void kvibSetError(int code) { tKvibError = code; }

bool kvibNeedsInterpreter(const char* command)
{
    if (!command) return false;
    return std::strpbrk(command, "<>|") != nullptr || BeginsWithWord(command, "more") ||
           BeginsWithWord(command, "dir");
}

int64_t kvibRunCommand(const char* command, int inputFd, int outputFd)
{
    // Room is kept for the prefix an interpreter line would take, so the limit stays what callers
    // were given.
    if (!command || kvibNeedsInterpreter(command) || std::strlen(command) + 4 > size_t(kKvibCommandLimit)) {
        kvibSetError(kKvibErrorSystem);
        return -1;
    }
    const int64_t pid = Platform::StartProcess(command, inputFd, outputFd);
    if (pid < 0) kvibSetError(kKvibErrorSystem);
    return pid;
}

int kvibRunCommandAndWait(const char* command)
{
    const int64_t pid = kvibRunCommand(command, -1, -1);
    if (pid < 0) return -1;
    return Platform::WaitProcess(pid) ? 0 : -1;
}
