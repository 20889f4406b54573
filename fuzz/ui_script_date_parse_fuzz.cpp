// Date texts from movies: any bytes parse to a valid result or a refusal without reading past the
// text; a valid result recomposes to NaN or a time value within the range; and the formatter,
// given any double and offset from the same bytes, writes a NUL-terminated text inside its buffer
// that, when it names its zone, reads back as the second it came from.
#include "ui/script/classes/toplevel/DateMath.h"
#include "ui/script/classes/toplevel/DateText.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace Vantorium::Wqo;

namespace {

void Require(bool condition)
{
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const DateParseResult parsed = ParseDateString(text.c_str());
    const double t = parsed.ToTimeValue(0);
    Require(std::isnan(t) || std::fabs(t) <= DateMath::TimeClipLimit);
    Require(!parsed.valid || (parsed.yearSeen && parsed.monthSeen && parsed.dateSeen));

    if (size >= 12) {
        double value = 0;
        int32_t offset = 0;
        std::memcpy(&value, data, sizeof value);
        std::memcpy(&offset, data + 8, sizeof offset);
        const bool flags[3] = {(data[8] & 1) != 0, (data[8] & 2) != 0, (data[8] & 4) != 0};
        char buffer[DateTextBufferSize + 1];
        buffer[DateTextBufferSize] = 0x5A;
        const size_t length =
            FormatDateText(buffer, DateTextBufferSize, value, offset, flags[0], flags[1], flags[2]);
        Require(length < DateTextBufferSize && buffer[length] == '\0' && buffer[DateTextBufferSize] == 0x5A);
        // Offsets within a day and clipped values: the full local form reads back.
        const double clipped = DateMath::TimeClip(value);
        const int32_t zone = offset % (24 * 3600000) / 60000 * 60000;
        if (!std::isnan(clipped) && std::fabs(clipped) < DateMath::TimeClipLimit - 2 * DateMath::msPerDay) {
            FormatDateText(buffer, DateTextBufferSize, clipped, zone, true, true, false);
            Require(ParseDateString(buffer).ToTimeValue(0) == std::floor(clipped / 1000) * 1000);
        }
    }
    return 0;
}
