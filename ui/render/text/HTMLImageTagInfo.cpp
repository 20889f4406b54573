#include "ui/render/text/HTMLImageTagInfo.h"

#include <new>

namespace Vantorium::Render::Text {

namespace {

HTMLImageTagInfo* NewRecord()
{
    const AllocLabel label(74);
    void* block = GlobalHeap->Alloc(sizeof(HTMLImageTagInfo), &label);
    return block ? new (block) HTMLImageTagInfo() : nullptr;
}

void DeleteRecord(HTMLImageTagInfo* r)
{
    if (!r) return;
    r->~HTMLImageTagInfo();
    GlobalHeap->Free(r);
}

} // namespace

bool HTMLImageTagInfoArray::Resize(size_t count)
{
    const size_t old = Records.GetSize();
    for (size_t i = count; i < old; ++i) DeleteRecord(Records[i]);
    if (!Records.Resize(count)) return false;
    for (size_t i = old; i < count; ++i) {
        Records[i] = NewRecord();
        if (!Records[i]) {
            Records.Resize(i);
            return false;
        }
    }
    return true;
}

void HTMLImageTagInfoArray::Free(size_t index, size_t count)
{
    if (index >= Records.GetSize()) return;
    if (count > Records.GetSize() - index) count = Records.GetSize() - index;
    for (size_t i = index; i < index + count; ++i) DeleteRecord(Records[i]);
    Records.RemoveMultipleAt(index, count);
}

HTMLImageTagInfo* HTMLImageTagInfoArray::Add()
{
    HTMLImageTagInfo* r = NewRecord();
    if (!r) return nullptr;
    if (!Records.PushBack(r)) {
        DeleteRecord(r);
        return nullptr;
    }
    return r;
}

} // namespace Vantorium::Render::Text
