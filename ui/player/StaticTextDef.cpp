#include "ui/player/StaticTextDef.h"

#include <new>

namespace Vantorium::Wqo {

StaticTextDef::~StaticTextDef()
{
    for (size_t i = 0; i < TextRecords.GetSize(); ++i) delete TextRecords[i];
}

bool StaticTextDef::DefPointTestLocal(float x, float y, bool, const void*) const
{
    return x >= TextRect.x1 && x <= TextRect.x2 && y >= TextRect.y1 && y <= TextRect.y2;
}

StaticTextDef::TextRecord* StaticTextDef::AddRecord()
{
    TextRecord* record = new (std::nothrow) TextRecord();
    if (!record) return nullptr;
    if (!TextRecords.PushBack(record)) {
        delete record;
        return nullptr;
    }
    return record;
}

} // namespace Vantorium::Wqo
