#include "sdk/geometry/QelConversionTraits.h"

#include <cstddef>
#include <cstring>

namespace {

void CopyInt(void* destination, const void* source)
{
    if (destination) std::memcpy(destination, source, 4);
}

void CopyInts(void* destination, const void* source, int32_t n)
{
    if (destination && n > 0) std::memcpy(destination, source, size_t(4) * size_t(n));
}

int32_t IntDistance(const void* end, const void* begin)
{
    return int32_t((static_cast<const unsigned char*>(end) - static_cast<const unsigned char*>(begin)) / 4);
}

void CopyPoint(void* destination, const void* source)
{
    if (destination) std::memcpy(destination, source, 16);
}

void CopyPoints(void* destination, const void* source, int32_t n)
{
    auto* to = static_cast<unsigned char*>(destination);
    const auto* from = static_cast<const unsigned char*>(source);
    for (int32_t i = 0; i < n; ++i) CopyPoint(to ? to + size_t(i) * 16 : nullptr, from + size_t(i) * 16);
}

void DestroyPoint(void*) {}
void DestroyPoints(void*, int32_t) {}

int32_t PointDistance(const void* end, const void* begin)
{
    return int32_t((static_cast<const unsigned char*>(end) - static_cast<const unsigned char*>(begin)) / 16);
}

} // namespace

const QelElementTraits QelIntTraits = {&CopyInt, &CopyInts, nullptr, nullptr, &IntDistance, 4};
const QelElementTraits QelPoint2dTraits = {&CopyPoint, &CopyPoints, &DestroyPoint, &DestroyPoints, &PointDistance, 16};
