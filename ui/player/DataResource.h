// Wqo::DataResource: a character that is only data: the bytes of a DefineBinaryData tag, or a
// DefineSound (kept for its id alone: the player plays no sound). A script class may be linked to
// either by the movie's SymbolClass table.
#pragma once

#include "ui/player/Resource.h"

#include <cstdint>
#include <vector>

namespace Vantorium::Wqo {

class DataResource : public Resource {
public:
    enum : uint32_t { RT_BinaryData = 0x400, RT_Sound = 0x401 };

    DataResource(uint32_t type, std::vector<uint8_t> bytes) : Type(type), Bytes(std::move(bytes)) {}

    uint32_t GetResourceTypeCode() const override { return Type; }
    const std::vector<uint8_t>& GetBytes() const { return Bytes; }

private:
    uint32_t Type;
    std::vector<uint8_t> Bytes;
};

} // namespace Vantorium::Wqo
