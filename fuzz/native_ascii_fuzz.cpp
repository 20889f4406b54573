// Reads arbitrary text as the body of an ASCII native file (after a fixed first line that makes it
// one): fields, quotes, escapes, braces nested without end or never closed, "*N" arrays whose
// counts lie; in every block animation curve records and "Channel" trees are read as well. Nothing
// may crash, hang or read out of bounds; a file that does not open says why.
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
    const size_t prefix = sizeof kFirstLine - 1;
    if (size > (1 << 20)) return 0;
    void* block = QelMalloc(prefix + size);
    FuzzCheck(block != nullptr);
    std::memcpy(block, kFirstLine, prefix);
    if (size) std::memcpy(static_cast<char*>(block) + prefix, data, size);
    ZFCurve::InitializePools();
    FuzzNative::OpenAndWalk(block, prefix + size, 0, FuzzReadAnimation);
    ZFCurve::ReleasePools();
    QelFree(block);
    return 0;
}
