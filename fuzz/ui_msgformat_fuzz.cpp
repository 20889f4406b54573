// Message patterns from movie data: any pattern, with arguments of every kind, renders into each
// sink without crashing, and a character buffer always ends in a NUL within its capacity.
#include "UiKernelFuzz.h"

#include "ui/kernel/MsgFormat.h"
#include "ui/kernel/StringBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using Vantorium::MsgFormat;

namespace {

void Supply(MsgFormat& f, uint8_t selector)
{
    f.AddArgument(int32_t(-123456));
    f.AddArgument(uint32_t(4000000000u));
    f.AddArgument(int64_t(int64_t(selector) * 1000000007));
    f.AddArgument(3.25 * (selector - 128));
    f.AddArgument(selector % 2 == 0);
    f.AddArgument("text");
    f.AddArgument(1e300);
    f.AddArgument(-0.0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 2048) return 0;
    StartUiKernelOnce();
    const std::string pattern(reinterpret_cast<const char*>(data + 1), size - 1);

    Vantorium::String out;
    {
        MsgFormat f(out);
        f.Parse(pattern.c_str());
        Supply(f, data[0]);
        if (f.Finish() != out.GetSize()) std::abort();
    }
    char small[17];
    {
        MsgFormat f(small, 1 + data[0] % 16);
        f.Parse(pattern.c_str());
        Supply(f, data[0]);
        f.Finish();
        if (!std::memchr(small, 0, 1 + data[0] % 16)) std::abort();
    }
    Vantorium::StringBuffer buffer;
    MsgFormat f(buffer);
    f.Parse(pattern.c_str());
    Supply(f, data[0]);
    f.Finish();
    return 0;
}
