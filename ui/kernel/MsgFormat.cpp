#include "ui/kernel/MsgFormat.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/kernel/StringBuffer.h"
#include "ui/kernel/UTF8Util.h"

#include <cstring>
#include <new>

namespace Vantorium {
namespace {

constexpr size_t MaxPieceLength = 255;

bool IsPatternSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// White space of the requirement walks, decoded as UTF-8.
bool IsWalkSpace(uint32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0x1680 || c == 0x180E ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x205F || c == 0x3000;
}

bool IsBlankText(const StringDataPtr& text)
{
    const char* p = text.pStr;
    const char* end = p + text.Size;
    while (p && p < end)
        if (!IsWalkSpace(UTF8Util::DecodeNextChar(&p, end))) return false;
    return true;
}

} // namespace

MsgFormat::MsgFormat(String& sink) : SinkKindValue(Sink_String), pSink(&sink) {}

MsgFormat::MsgFormat(StringBuffer& sink) : SinkKindValue(Sink_StringBuffer), pSink(&sink) {}

MsgFormat::MsgFormat(char* buffer, size_t capacity) : SinkKindValue(Sink_CharBuffer), pSink(buffer), SinkCapacity(capacity) {}

MsgFormat::~MsgFormat()
{
    for (size_t i = 0; i < SlotCount; ++i) {
        Slot& slot = SlotAt(i);
        if ((slot.Kind != Slot_Formatter && slot.Kind != Slot_Retired) || !(slot.Data & 1)) continue;
        auto* f = static_cast<Formatter*>(const_cast<void*>(slot.Pointer));
        const auto* at = reinterpret_cast<const unsigned char*>(f);
        const bool inInline = at >= InlineArea && at < InlineArea + InlineAreaSize;
        f->~Formatter();
        if (!inInline && GlobalHeap) GlobalHeap->Free(f);
    }
    if (ExtraSlots && GlobalHeap) GlobalHeap->Free(ExtraSlots);
}

bool MsgFormat::AddSlot(const Slot& slot)
{
    if (SlotCount >= InlineSlots) {
        const size_t extra = SlotCount - InlineSlots;
        if (extra == ExtraCapacity) {
            // Grows to n + n/4 entries, a multiple of 4 (4, 8, 12, 16, 24, ...).
            const size_t n = extra + 1;
            const size_t capacity = (n + n / 4 + 3) & ~size_t(3);
            if (!GlobalHeap || capacity > (size_t(1) << 32)) return false;
            const AllocLabel label(2);
            void* block = ExtraSlots ? GlobalHeap->Realloc(ExtraSlots, capacity * sizeof(Slot))
                                     : GlobalHeap->Alloc(capacity * sizeof(Slot), &label);
            if (!block) return false;
            ExtraSlots = static_cast<Slot*>(block);
            ExtraCapacity = capacity;
        }
    }
    SlotAt(SlotCount++) = slot;
    return true;
}

void MsgFormat::AddLiteral(const char* text, size_t length)
{
    // A slot's length has 8 bits: longer literal text takes several slots.
    while (length > 0) {
        const size_t piece = length < MaxPieceLength ? length : MaxPieceLength;
        if (!AddSlot(Slot{Slot_Literal, text, piece})) return;
        text += piece;
        length -= piece;
    }
}

void MsgFormat::AddArgumentSlot(const char* text, size_t length)
{
    while (length > 0 && IsPatternSpace(*text)) {
        ++text;
        --length;
    }
    if (length == 0) return;
    uint32_t argument = 255;
    const char* options = text;
    size_t optionLength = length;
    if (*text >= '0' && *text <= '9') {
        argument = 0;
        size_t i = 0;
        for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) argument = (argument * 10 + uint32_t(text[i] - '0')) & 0xFF;
        const char* colon = static_cast<const char*>(std::memchr(text, ':', length));
        options = colon ? colon + 1 : text + length;
        optionLength = colon ? size_t(text + length - options) : 0;
    } else {
        ++UnnamedCount;
    }
    if (optionLength > MaxPieceLength) optionLength = MaxPieceLength;
    if (!AddSlot(Slot{Slot_Argument, options, uint64_t(optionLength) | (uint64_t(argument) << 8)})) return;
    if (FirstArgSlot < 0) FirstArgSlot = int16_t(SlotCount - 1 > 0x7FFF ? 0x7FFF : SlotCount - 1);
}

void MsgFormat::Parse(const char* pattern)
{
    if (!pattern) return;
    const char* start = pattern;
    const char* slotStart = nullptr;
    const char* p = pattern;
    while (*p) {
        if (slotStart) {
            if (*p == '}') {
                AddArgumentSlot(slotStart, size_t(p - slotStart));
                slotStart = nullptr;
                start = p + 1;
            }
            ++p;
        } else if (*p == '{') {
            AddLiteral(start, size_t(p - start));
            slotStart = ++p;
        } else if (*p == EscapeChar && p[1]) {
            // The next character starts the next literal piece, with no meaning of its own.
            AddLiteral(start, size_t(p - start));
            start = p + 1;
            p += 2;
        } else {
            ++p;
        }
    }
    // An unterminated slot drops everything after its '{'.
    if (!slotStart) AddLiteral(start, size_t(p - start));
}

bool MsgFormat::NextFormatter()
{
    CurSlot = -1;
    if (FirstArgSlot < 0) return false;
    bool resolvedSoFar = true;
    for (size_t i = size_t(FirstArgSlot); i < SlotCount; ++i) {
        const Slot& slot = SlotAt(i);
        const bool match = slot.Kind == Slot_Argument && ((slot.Data >> 8) & 0xFF) == CurrentArg;
        if (resolvedSoFar && (match || slot.Kind != Slot_Argument) && i + 1 <= 0x7FFF) FirstArgSlot = int16_t(i + 1);
        if (match) {
            CurSlot = int64_t(i);
            return true;
        }
        if (slot.Kind == Slot_Argument) resolvedSoFar = false;
    }
    return false;
}

void MsgFormat::ReplaceFormatter(Formatter* formatter, bool owned)
{
    if (CurSlot < 0 || !formatter) return;
    Slot& slot = SlotAt(size_t(CurSlot));
    const StringDataPtr options(static_cast<const char*>(slot.Pointer), size_t(slot.Data & 0xFF));
    const bool hadOptions = slot.Kind == Slot_Argument && options.Size > 0;
    slot = Slot{Slot_Formatter, formatter, owned ? 1u : 0u};
    if (hadOptions) formatter->Parse(options);
}

void MsgFormat::ReplaceSlotFormatter(Formatter* current, Formatter* replacement)
{
    if (CurSlot < 0) return;
    Slot& slot = SlotAt(size_t(CurSlot));
    if (slot.Kind != Slot_Formatter || slot.Pointer != current) return;
    const uint64_t owned = slot.Data & 1;
    // The slot reference may move when the slot list grows: the retired one is added first.
    if (owned && !AddSlot(Slot{Slot_Retired, current, 1})) {
        replacement->~Formatter();
        return;
    }
    SlotAt(size_t(CurSlot)) = Slot{Slot_Formatter, replacement, 1};
}

void* MsgFormat::AllocFormatter(size_t size, bool* inInline)
{
    const size_t rounded = (size + 15) & ~size_t(15);
    if (InlineFree >= int64_t(rounded)) {
        void* at = pInlineNext;
        pInlineNext += rounded;
        InlineFree -= int64_t(rounded);
        *inInline = true;
        return at;
    }
    *inInline = false;
    MemoryHeap* heap = pHeap ? pHeap : GlobalHeap;
    const AllocLabel label(2);
    return heap ? heap->Alloc(size, &label) : nullptr;
}

template <typename F, typename... Args> void MsgFormat::Supply(Args... args)
{
    while (NextFormatter()) {
        bool inInline = false;
        void* block = AllocFormatter(sizeof(F), &inInline);
        if (!block) break; // the slot renders as nothing
        ReplaceFormatter(new (block) F(this, args...), true);
    }
    ++CurrentArg;
}

void MsgFormat::AddArgument(const char* text) { Supply<StrFormatter>(text); }
void MsgFormat::AddArgument(const String& text) { Supply<StrFormatter>(StringDataPtr(text.ToCStr(), text.GetSize())); }
void MsgFormat::AddArgument(const StringDataPtr& text) { Supply<StrFormatter>(text); }
void MsgFormat::AddArgument(bool value) { Supply<BoolFormatter>(value); }
void MsgFormat::AddArgument(int32_t value) { Supply<LongFormatter>(value); }
void MsgFormat::AddArgument(uint32_t value) { Supply<LongFormatter>(value); }
void MsgFormat::AddArgument(int64_t value) { Supply<LongFormatter>(value); }
void MsgFormat::AddArgument(double value) { Supply<DoubleFormatter>(value); }

size_t MsgFormat::Finish()
{
    // Named slots get resource formatters; without a locale provider they render nothing.
    if (UnnamedCount) {
        CurrentArg = 255;
        Supply<ResourceFormatter>();
    }
    Output();
    return ResultSize;
}

StringDataPtr MsgFormat::ResultOf(size_t index) const
{
    const Slot& slot = SlotAt(index);
    if (slot.Kind == Slot_Literal) return StringDataPtr(static_cast<const char*>(slot.Pointer), size_t(slot.Data & 0xFF));
    if (slot.Kind == Slot_Formatter) return static_cast<const Formatter*>(slot.Pointer)->GetResult();
    return StringDataPtr();
}

// The nearest text before (direction -1) or after (+1) a slot that is neither empty nor white
// space; a formatter that needs this slot's text itself yields "stub" with substitutes.
StringDataPtr MsgFormat::NeighbourText(size_t index, int direction, bool substitute, int depth)
{
    for (size_t i = index; direction < 0 ? i > 0 : i + 1 < SlotCount;) {
        i = direction < 0 ? i - 1 : i + 1;
        Slot& slot = SlotAt(i);
        if (slot.Kind == Slot_Formatter) {
            auto* f = static_cast<Formatter*>(const_cast<void*>(slot.Pointer));
            if (substitute && ((f->GetRequirements() & Formatter::Req_NextStr) ||
                               ((f->GetRequirements() & Formatter::Req_Parent) && f->GetParentRef() == Formatter::Parent_After)))
                return StringDataPtr("stub", 4);
            Evaluate(i, depth + 1);
        }
        const StringDataPtr text = ResultOf(i);
        if (text.Size && !IsBlankText(text)) return text;
    }
    return StringDataPtr("", 0);
}

void MsgFormat::Evaluate(size_t index, int depth)
{
    Slot& slot = SlotAt(index);
    if (slot.Kind != Slot_Formatter) return;
    auto* f = static_cast<Formatter*>(const_cast<void*>(slot.Pointer));
    // Walks between neighbours that need each other end here.
    if (f->IsConverted() || depth > 2) {
        if (!f->IsConverted()) f->Convert();
        return;
    }
    const unsigned needs = f->GetRequirements();
    if (needs & (Formatter::Req_PrevStr | Formatter::Req_PrevStrSubst))
        f->SetPrevStr(NeighbourText(index, -1, (needs & Formatter::Req_PrevStrSubst) != 0, depth));
    if (needs & Formatter::Req_NextStr) f->SetNextStr(NeighbourText(index, +1, false, depth));
    if (needs & Formatter::Req_Parent) {
        size_t parent = SlotCount;
        const int ref = f->GetParentRef();
        if (ref == Formatter::Parent_Before || ref == Formatter::Parent_After) {
            for (size_t i = index; ref == Formatter::Parent_Before ? i > 0 : i + 1 < SlotCount;) {
                i = ref == Formatter::Parent_Before ? i - 1 : i + 1;
                if (SlotAt(i).Kind == Slot_Formatter) {
                    parent = i;
                    break;
                }
            }
        } else if (ref == Formatter::Parent_Nth) {
            size_t seen = 0;
            for (size_t i = 0; i < SlotCount && parent == SlotCount; ++i)
                if (SlotAt(i).Kind == Slot_Formatter && seen++ == f->GetParentPos()) parent = i;
        }
        if (parent < SlotCount && parent != index) {
            Evaluate(parent, depth + 1);
            f->SetParent(*static_cast<Formatter*>(const_cast<void*>(SlotAt(parent).Pointer)));
        }
    }
    f->Convert();
}

void MsgFormat::Output()
{
    ResultSize = 0;
    for (size_t i = 0; i < SlotCount; ++i) {
        Evaluate(i, 0);
        ResultSize += ResultOf(i).Size;
    }
    switch (SinkKindValue) {
    case Sink_String:
        static_cast<String*>(pSink)->AssignString(*this, ResultSize);
        break;
    case Sink_StringBuffer: {
        auto* buffer = static_cast<StringBuffer*>(pSink);
        buffer->Reserve(buffer->GetSize() + ResultSize);
        for (size_t i = 0; i < SlotCount; ++i) {
            const StringDataPtr piece = ResultOf(i);
            buffer->AppendString(piece.pStr, intptr_t(piece.Size));
        }
        break;
    }
    case Sink_CharBuffer: {
        if (!pSink || SinkCapacity == 0) break;
        auto* out = static_cast<char*>(pSink);
        InitString(out, SinkCapacity);
        out[ResultSize < SinkCapacity - 1 ? ResultSize : SinkCapacity - 1] = 0;
        break;
    }
    default:
        break;
    }
}

void MsgFormat::InitString(char* buffer, size_t size) const
{
    size_t at = 0;
    for (size_t i = 0; i < SlotCount && at < size; ++i) {
        const StringDataPtr piece = ResultOf(i);
        const size_t n = piece.Size < size - at ? piece.Size : size - at;
        if (n) std::memcpy(buffer + at, piece.pStr, n);
        at += n;
    }
}

} // namespace Vantorium
