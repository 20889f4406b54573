#include "ui/render/text/Allocator.h"

#include "ui/kernel/ArrayData.h"

#include "ui/render/text/FontHandle.h"
#include "ui/render/text/Paragraph.h"

#include <new>

namespace Vantorium::Render::Text {

Allocator::Allocator(MemoryHeap* heap, uint32_t flags)
    : pHeapHold(heap ? heap : GlobalHeap), pHeap(pHeapHold.Get()), DefaultTextFormat(pHeap), Flags(flags)
{
}

Allocator::~Allocator()
{
    if (TextFormats) {
        TextFormats->ForEach([](const Entry<TextFormat>& e) { e.Format->Release(); });
        TextFormats->~TextFormatSet();
        GlobalHeap->Free(TextFormats);
    }
    if (ParagraphFormats) {
        ParagraphFormats->ForEach([](const Entry<ParagraphFormat>& e) { e.Format->Release(); });
        ParagraphFormats->~ParagraphFormatSet();
        GlobalHeap->Free(ParagraphFormats);
    }
}

namespace {

template <typename Set> Set* MakeSet(MemoryHeap* heap)
{
    const AllocLabel label(74);
    void* block = heap->Alloc(sizeof(Set), &label);
    return block ? new (block) Set(heap, 74) : nullptr;
}

// Adds the copy to the set; an equal entry already there is replaced and released.
template <typename Set, typename F> void Enter(Set* set, F* copy)
{
    if (!set) return;
    if (auto* found = set->Find(Allocator::Entry<F>{copy})) {
        F* old = found->Format;
        copy->AddRef();
        found->Format = copy;
        old->Release();
        return;
    }
    copy->AddRef();
    if (!set->Add(Allocator::Entry<F>{copy})) copy->Release();
}

} // namespace

TextFormat* Allocator::InternTextFormat(const TextFormat& f)
{
    const bool image = f.IsSet(ImageDescSet);
    if (!image) {
        if (TextFormats)
            if (auto* found = TextFormats->Find(Entry<TextFormat>{const_cast<TextFormat*>(&f)})) {
                found->Format->AddRef();
                return found->Format;
            }
        if (TextFormats && TextFormats->GetSize() >= TextFormatLimit) PurgeTextFormats(false);
    }
    TextFormat* copy = TextFormat::CreateCopy(f, pHeap);
    if (!copy) return nullptr;
    if ((Flags & DropFontHandles) && copy->IsSet(FontHandleSet)) {
        if (copy->pFontHandle) copy->pFontHandle->Release();
        copy->pFontHandle = nullptr;
        copy->PresentMask &= uint16_t(~FontHandleSet);
    }
    if (!image) {
        if (!TextFormats) TextFormats = MakeSet<TextFormatSet>(pHeap);
        Enter(TextFormats, copy);
    }
    return copy;
}

ParagraphFormat* Allocator::InternParagraphFormat(const ParagraphFormat& f)
{
    if (ParagraphFormats)
        if (auto* found = ParagraphFormats->Find(Entry<ParagraphFormat>{const_cast<ParagraphFormat*>(&f)})) {
            found->Format->AddRef();
            return found->Format;
        }
    if (ParagraphFormats && ParagraphFormats->GetSize() >= ParagraphFormatLimit) PurgeParagraphFormats(false);
    ParagraphFormat* copy = ParagraphFormat::CreateCopy(f, pHeap);
    if (!copy) return nullptr;
    if (!ParagraphFormats) ParagraphFormats = MakeSet<ParagraphFormatSet>(pHeap);
    Enter(ParagraphFormats, copy);
    return copy;
}

template <typename F> bool Allocator::Purge(HashSet<Entry<F>, EntryHash>* set, uint32_t& limit, bool keepCapacity)
{
    const size_t before = set ? set->GetSize() : 0;
    size_t c = before;
    if (set) {
        // Collect first: removing while the set is walked would move entries under the walk.
        ArrayData<Entry<F>> unused(pHeap, 74);
        set->ForEach([&](const auto& e) {
            if (e.Format->RefCount == 1) unused.PushBack(e);
        });
        for (size_t i = 0; i < unused.GetSize(); ++i) {
            set->Remove(unused[i]);
            unused[i].Format->Release();
        }
        c = set->GetSize();
        if (!keepCapacity && c * 5 / 4 > c) set->SetCapacity(c * 5 / 4);
    }
    if (c >= limit) limit = uint32_t(c + 10);
    else if (!set || c <= 100) limit = 100;
    return c != before;
}

bool Allocator::PurgeTextFormats(bool keepCapacity) { return Purge(TextFormats, TextFormatLimit, keepCapacity); }

bool Allocator::PurgeParagraphFormats(bool keepCapacity)
{
    return Purge(ParagraphFormats, ParagraphFormatLimit, keepCapacity);
}

void Allocator::RemoveTextFormatsUnless(TextFormatFilter& keep)
{
    if (!TextFormats) return;
    ArrayData<Entry<TextFormat>> dropped(pHeap, 74);
    TextFormats->ForEach([&](const Entry<TextFormat>& e) {
        if (!e.Format || !keep.Keep(e.Format)) dropped.PushBack(e);
    });
    for (size_t i = 0; i < dropped.GetSize(); ++i) {
        TextFormats->Remove(dropped[i]);
        if (dropped[i].Format) dropped[i].Format->Release();
    }
}

Paragraph* Allocator::CreateParagraph()
{
    const AllocLabel label(74);
    void* block = pHeap->Alloc(sizeof(Paragraph), &label);
    if (!block) return nullptr;
    auto* p = new (block) Paragraph(pHeap);
    p->Id = NextParagraphId++;
    return p;
}

} // namespace Vantorium::Render::Text
