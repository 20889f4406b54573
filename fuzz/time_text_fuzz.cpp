// Reads arbitrary text as a time in every mode and protocol; whatever parses must format again
// within the buffer it is given.
#include "sdk/core/QelString.h"
#include "sdk/core/QelTime.h"
#include "sdk/core/QelTimeMode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 256) return 0;
    // First byte picks mode and protocol, the rest is the text (NUL-terminated copy).
    const int mode = 1 + data[0] % (kQelTimeModeCount - 1);
    const auto protocol = (data[0] & 0x80) ? QelTimeProtocol::FrameCount : QelTimeProtocol::SMPTE;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    QelTime t(12345);
    if (!t.SetTimeString(text.c_str(), QelTimeMode(mode), protocol)) {
        if (t.Get() != 12345) std::abort(); // a failed parse leaves the time unchanged
        return 0;
    }
    char buffer[32];
    for (int info = 1; info <= 6; ++info) {
        uint16_t room = sizeof buffer;
        t.GetTimeString(buffer, room, info, QelTimeMode(mode), protocol);
        if (std::memchr(buffer, 0, sizeof buffer) == nullptr) std::abort();
    }
    QelString s = t.GetTimeString(0, 5, QelTimeMode(mode), protocol);
    (void)s;
    return 0;
}
