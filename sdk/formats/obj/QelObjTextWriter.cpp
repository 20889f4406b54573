#include "sdk/formats/obj/QelObjTextWriter.h"

#include "sdk/core/QelFile.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// The longest decimal: sign, 309 digits, point, six decimals.
constexpr size_t kDecimalRoom = 330;

} // namespace

void QelObjTextWriter::Reserve(size_t bytes)
{
    if (mUsed + bytes > kBlock) Flush();
}

bool QelObjTextWriter::Flush()
{
    if (mUsed > 0 && mFile.Write(mBuffer, mUsed) != mUsed) mFailed = true;
    mUsed = 0;
    return !mFailed;
}

QelObjTextWriter& QelObjTextWriter::Text(std::string_view text)
{
    while (!text.empty()) {
        Reserve(1);
        const size_t n = text.size() < kBlock - mUsed ? text.size() : kBlock - mUsed;
        std::memcpy(mBuffer + mUsed, text.data(), n);
        mUsed += n;
        text.remove_prefix(n);
    }
    return *this;
}

QelObjTextWriter& QelObjTextWriter::Name(const char* name)
{
    for (const char* c = name ? name : ""; *c; ++c) {
        Reserve(1);
        mBuffer[mUsed++] = (*c == '\n' || *c == '\r') ? '_' : *c;
    }
    return *this;
}

QelObjTextWriter& QelObjTextWriter::Decimal(double value)
{
    Reserve(kDecimalRoom);
    char* first = mBuffer + mUsed;
    if (std::isnan(value)) {
        // As printf writes them.
        const char* text = std::signbit(value) ? "-nan" : "nan";
        return Text(text);
    }
    if (std::isinf(value)) return Text(value < 0 ? "-inf" : "inf");
    const std::to_chars_result result = std::to_chars(first, mBuffer + kBlock, value, std::chars_format::fixed, 6);
    mUsed += size_t(result.ptr - first);
    return *this;
}

QelObjTextWriter& QelObjTextWriter::Integer(long long value)
{
    Reserve(24);
    char* first = mBuffer + mUsed;
    const std::to_chars_result result = std::to_chars(first, mBuffer + kBlock, value);
    mUsed += size_t(result.ptr - first);
    return *this;
}

QelObjTextWriter& QelObjTextWriter::Line(const char* keyword, const double* values, int count)
{
    Text(keyword);
    for (int i = 0; i < count; ++i) Text(" ").Decimal(values[i]);
    return Text("\n");
}
