// AbcDataBuffer: the bytes of one DoABC block as the loader read them, with the block's name
// (generated for unnamed blocks after the first), the low byte of the tag's flags and the URL of
// the movie file they came from. The bytes follow the header in the same allocation.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/kernel/String.h"

#include <cstdint>

namespace Vantorium::Wqo {

class AbcDataBuffer : public RefCountBase<AbcDataBuffer, 2> {
public:
    // Count 1 for the caller; null when the memory cannot be had.
    static AbcDataBuffer* Create(const String& name, uint32_t length, uint8_t flags, const String& sourceUrl);

    const String& GetName() const { return Name; }
    const String& GetSourceUrl() const { return SourceUrl; }
    uint32_t GetLength() const { return Length; }
    uint8_t GetFlags() const { return Flags; }
    uint8_t* GetData() { return reinterpret_cast<uint8_t*>(this + 1); }
    const uint8_t* GetData() const { return reinterpret_cast<const uint8_t*>(this + 1); }

private:
    AbcDataBuffer(const String& name, uint32_t length, uint8_t flags, const String& sourceUrl)
        : Name(name), SourceUrl(sourceUrl), Length(length), Flags(flags)
    {
    }

    String Name;
    String SourceUrl;
    uint32_t Length;
    uint8_t Flags;
};

} // namespace Vantorium::Wqo
