// Allocator: interns text and paragraph formats (equal formats are stored once and shared), owns
// the heap of every format, paragraph and text buffer of the styled texts made with it, hands out
// paragraph ids and holds their first default text format. Entries only the sets still hold are
// purged once a set reaches its limit. One thread at a time; plain counts.
#pragma once

#include "ui/kernel/HashSet.h"
#include "ui/kernel/RefCount.h"
#include "ui/render/text/ParagraphFormat.h"
#include "ui/render/text/TextFormat.h"

#include <cstdint>

namespace Vantorium::Render::Text {

struct Paragraph;

class Allocator : public RefCountBaseNTS<Allocator, 74> {
public:
    enum : uint32_t { DropFontHandles = 0x1 };

    // Set entries compare by the formats' own equality.
    template <typename F> struct Entry {
        F* Format;
        bool operator==(const Entry& o) const { return Format == o.Format || Format->Equals(*o.Format); }
        bool operator==(const F* f) const { return Format == f || Format->Equals(*f); }
    };
    struct EntryHash {
        template <typename F> uint64_t operator()(const Entry<F>& e) const { return e.Format->Hash(); }
        template <typename F> uint64_t operator()(const F* f) const { return f->Hash(); }
    };
    using TextFormatSet = HashSet<Entry<TextFormat>, EntryHash>;
    using ParagraphFormatSet = HashSet<Entry<ParagraphFormat>, EntryHash>;

    // A predicate of RemoveTextFormatsUnless: false drops the format from the set.
    class TextFormatFilter {
    public:
        virtual ~TextFormatFilter() = default;
        virtual bool Keep(const TextFormat* format) = 0;
    };

    Allocator(MemoryHeap* heap, uint32_t flags);
    ~Allocator() override;

    MemoryHeap* GetHeap() const { return pHeap; }
    const TextFormat& GetDefaultTextFormat() const { return DefaultTextFormat; }

    // An interned record with one count for the caller. Formats that carry an image are copied but
    // never shared.
    TextFormat* InternTextFormat(const TextFormat& format);
    ParagraphFormat* InternParagraphFormat(const ParagraphFormat& format);
    bool PurgeTextFormats(bool keepCapacity);
    bool PurgeParagraphFormats(bool keepCapacity);
    void RemoveTextFormatsUnless(TextFormatFilter& keep);
    // An empty paragraph on the heap with the next id.
    Paragraph* CreateParagraph();

    size_t GetTextFormatCount() const { return TextFormats ? TextFormats->GetSize() : 0; }
    size_t GetParagraphFormatCount() const { return ParagraphFormats ? ParagraphFormats->GetSize() : 0; }
    size_t GetTextFormatCapacity() const { return TextFormats ? TextFormats->GetCapacity() : 0; }
    uint32_t TextFormatLimit = 100;
    uint32_t ParagraphFormatLimit = 100;

private:
    template <typename F> bool Purge(HashSet<Entry<F>, EntryHash>* set, uint32_t& limit, bool keepCapacity);

    TextFormatSet* TextFormats = nullptr;
    ParagraphFormatSet* ParagraphFormats = nullptr;
    int32_t NextParagraphId = 1;
    // What lives in the heap (the default format, the paragraphs of the texts made with this)
    // may outlast the heap's owner: the heap stays while the allocator does.
    Ptr<MemoryHeap> pHeapHold;
    MemoryHeap* pHeap;
    TextFormat DefaultTextFormat;
    uint32_t Flags;
};

} // namespace Vantorium::Render::Text
