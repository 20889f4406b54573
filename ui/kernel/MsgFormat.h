// MsgFormat: builds text from a pattern with numbered argument slots such as "{0}", "{1:02}",
// "{0:x}" or "{2:sw:1:one:other}", into a String, a StringBuffer or a fixed character buffer.
// Patterns may come from movie data: a malformed pattern, a missing argument or an unknown option
// renders as nothing, never as a failure. '%' makes the next pattern character literal; an
// unterminated '{' drops the rest of the pattern.
//
// Use: construct over a sink, Parse the pattern (which must stay alive until Finish), add the
// arguments in order 0, 1, 2, ... with AddArgument, then Finish. Up to 16 slots and 512 bytes of
// formatter objects need no heap memory.
#pragma once

#include "ui/kernel/Formatter.h"

#include <cstddef>
#include <cstdint>

namespace Vantorium {

class MemoryHeap;
class StringBuffer;

class MsgFormat : public String::InitStruct {
public:
    enum SinkKind : uint32_t { Sink_String = 0, Sink_StringBuffer = 1, Sink_CharBuffer = 2 };

    explicit MsgFormat(String& sink);
    explicit MsgFormat(StringBuffer& sink);
    MsgFormat(char* buffer, size_t capacity);
    ~MsgFormat() override;
    MsgFormat(const MsgFormat&) = delete;
    MsgFormat& operator=(const MsgFormat&) = delete;

    void Parse(const char* pattern);
    // Finds the next slot of the current argument; false when there is none.
    bool NextFormatter();
    // Puts a formatter into the slot NextFormatter found and parses the slot's options with it.
    void ReplaceFormatter(Formatter* formatter, bool owned);
    // Supplies the current argument to every slot that names it, then moves to the next argument.
    void AddArgument(const char* text);
    void AddArgument(const String& text);
    void AddArgument(const StringDataPtr& text);
    void AddArgument(bool value);
    void AddArgument(int32_t value);
    void AddArgument(uint32_t value);
    void AddArgument(int64_t value);
    void AddArgument(double value);
    // Writes the result into the sink; returns its full size in bytes (a character buffer
    // receives at most capacity - 1 of them and a NUL).
    size_t Finish();

    // Copies the literal pieces and formatter results in slot order, at most size bytes.
    void InitString(char* buffer, size_t size) const override;

    // A formatter that hands its slot over to another (a switch over its value): the slot takes
    // the replacement, owned; the one replaced is kept until the MsgFormat goes.
    void ReplaceSlotFormatter(Formatter* current, Formatter* replacement);
    // Memory for a formatter: the inline area while it lasts, then the heap (null on failure).
    void* AllocFormatter(size_t size, bool* inInline);
    void SetHeap(MemoryHeap* heap) { pHeap = heap; }

    size_t GetSlotCount() const { return SlotCount; }
    size_t GetExtraSlotCapacity() const { return ExtraCapacity; }

    struct Slot {
        uint32_t Kind; // 0 literal, 1 argument reference, 2 formatter, 3 retired formatter
        const void* Pointer;
        uint64_t Data;
    };

private:
    enum : uint32_t { Slot_Literal = 0, Slot_Argument = 1, Slot_Formatter = 2, Slot_Retired = 3 };
    static constexpr size_t InlineSlots = 16;
    static constexpr size_t InlineAreaSize = 512;

    Slot& SlotAt(size_t index) { return index < InlineSlots ? Slots[index] : ExtraSlots[index - InlineSlots]; }
    const Slot& SlotAt(size_t index) const
    {
        return index < InlineSlots ? Slots[index] : ExtraSlots[index - InlineSlots];
    }
    bool AddSlot(const Slot& slot);
    void AddLiteral(const char* text, size_t length);
    void AddArgumentSlot(const char* text, size_t length);
    template <typename F, typename... Args> void Supply(Args... args);
    void Evaluate(size_t index, int depth);
    StringDataPtr ResultOf(size_t index) const;
    StringDataPtr NeighbourText(size_t index, int direction, bool substitute, int depth);
    void Output();

    char EscapeChar = '%';
    uint8_t CurrentArg = 0;
    uint16_t UnnamedCount = 0;
    int16_t FirstArgSlot = -1;
    size_t ResultSize = 0;
    int64_t CurSlot = -1;
    uint32_t SinkKindValue;
    void* pSink;
    size_t SinkCapacity = 0;
    size_t SlotCount = 0;
    Slot* ExtraSlots = nullptr;
    size_t ExtraCapacity = 0;
    Slot Slots[InlineSlots];
    MemoryHeap* pHeap = nullptr;
    alignas(16) unsigned char InlineArea[InlineAreaSize];
    unsigned char* pInlineNext = InlineArea;
    int64_t InlineFree = InlineAreaSize;
};

} // namespace Vantorium
