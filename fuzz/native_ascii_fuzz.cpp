// Reads arbitrary text as the body of an ASCII native file (after a fixed first line that makes it
// one): fields, quotes, escapes, braces nested without end or never closed, "*N" arrays whose
// counts lie; in every block animation curve records and "Channel" trees are read as well. Nothing
// may crash, hang or read out of bounds; a file that does not open says why. An input that starts
// with "@pad\n" is read after 40 KB of comment lines, so its blocks lie past the first window the
// block readers share and each refill of it is reached with inputs of a few hundred bytes.
#include "sdk/animation/ZFCurve.h"
#include "sdk/core/QelMemory.h"

#include "fuzz/FuzzAnimation.h"
#include "fuzz/FuzzNativeWalk.h"
#include "fuzz/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char kFirstLine[] = "; QEL 7.4.0 project file\n";
    static const char kPadMark[] = "@pad\n";
    constexpr size_t kPad = 40 * 1024;
    const size_t first = sizeof kFirstLine - 1;
    if (size > (1 << 20)) return 0;
    const bool padded = size >= sizeof kPadMark - 1 && std::memcmp(data, kPadMark, sizeof kPadMark - 1) == 0;
    if (padded) {
        data += sizeof kPadMark - 1;
        size -= sizeof kPadMark - 1;
    }
    const size_t prefix = first + (padded ? kPad : 0);
    void* block = QelMalloc(prefix + size);
    FuzzCheck(block != nullptr);
    char* text = static_cast<char*>(block);
    std::memcpy(text, kFirstLine, first);
    // Comment lines of 64 bytes each.
    for (size_t at = first; at < prefix; at += 64) {
        std::memset(text + at, 'c', 64);
        text[at] = ';';
        text[at + 63] = '\n';
    }
    if (size) std::memcpy(text + prefix, data, size);
    ZFCurve::InitializePools();
    FuzzNative::OpenAndWalk(block, prefix + size, 0, FuzzReadAnimation);
    ZFCurve::ReleasePools();
    QelFree(block);
    return 0;
}
