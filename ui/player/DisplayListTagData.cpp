#include "ui/player/DisplayListTagData.h"

#include "ui/player/PlaceObjectTag.h"
#include "ui/player/Stream.h"

#include <cstring>
#include <new>

namespace Vantorium::Wqo {

DisplayListTagData* DisplayListTagData::Make(MovieDataDef::LoadTaskData* data, uint32_t tagCode, uint32_t length)
{
    if (!data) return nullptr;
    const uint64_t size = (uint64_t(sizeof(DisplayListTagData)) + length + 7) & ~uint64_t(7);
    if (size > UINT32_MAX) return nullptr;
    void* block = data->AllocTagMemory(uint32_t(size));
    if (!block) return nullptr;
    auto* tag = new (block) DisplayListTagData(tagCode, length);
    std::memset(tag->GetData(), 0, size - sizeof(DisplayListTagData));
    return tag;
}

bool DisplayListTagData::Read(PlaceObjectTag* out) const
{
    Stream in(GetData(), DataLength, String());
    if (!in.EnterTag(0, DataLength)) return false;
    const bool ok = out->Read(in, TagCode);
    in.CloseTag();
    return ok;
}

} // namespace Vantorium::Wqo
