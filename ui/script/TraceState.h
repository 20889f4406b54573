// TraceState: what the tracer knows at one place of a method body: a type value per register, per
// operand-stack entry and per scope-stack entry (bottom first), and which registers were written
// on the way there. A type value is a ScriptValue: a constant the pass knows, or kind 8/9 with the
// traits as payload and the nullability in flag bits 5-6 (0 not null, 1 null, 2 may be null).
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/script/ScriptValue.h"

#include <cstddef>
#include <cstdint>

namespace Vantorium::Wqo {

// A stack of type values that keeps its storage when it shrinks: the pass pushes and pops at
// every instruction, and giving memory back each time would cost more than the model.
class TraceValues {
public:
    size_t GetSize() const { return Size; }
    ScriptValue& operator[](size_t i) { return Data[i]; }
    const ScriptValue& operator[](size_t i) const { return Data[i]; }
    bool Reserve(size_t n) { return n <= Data.GetSize() || Data.Resize(n); }
    bool PushBack(const ScriptValue& value)
    {
        if (Size == Data.GetSize() && !Data.Resize(Size * 2 + 4)) return false;
        Data[Size++] = value;
        return true;
    }
    // Values past n become undefined (nothing stays referenced); growing adds undefined values.
    bool Resize(size_t n)
    {
        if (!Reserve(n)) return false;
        while (Size > n) Data[--Size].SetUndefined();
        Size = n;
        return true;
    }
    void Clear() { Resize(0); }

private:
    ArrayData<ScriptValue> Data{nullptr, 338};
    size_t Size = 0;
};

class TraceState {
public:
    enum : uint32_t {
        NotNull = 0,
        IsNullValue = 1,
        MayBeNull = 2,
        NullShift = 5,
        NullMask = 0x60,
        WithScope = 0x100,
        ClassInPlace = 0x400,
    };

    // False when memory ran out.
    bool CopyFrom(const TraceState& other)
    {
        return Copy(Registers, other.Registers) && Copy(Operands, other.Operands) && Copy(Scopes, other.Scopes) &&
               CopyBits(other);
    }
    bool IsWritten(size_t reg) const { return Written[reg] != 0; }

    TraceValues Registers;
    TraceValues Operands;
    TraceValues Scopes;
    ArrayData<uint8_t> Written{nullptr, 338};

private:
    static bool Copy(TraceValues& to, const TraceValues& from)
    {
        if (!to.Resize(from.GetSize())) return false;
        for (size_t i = 0; i < from.GetSize(); ++i) to[i] = from[i];
        return true;
    }
    bool CopyBits(const TraceState& other)
    {
        if (!Written.Resize(other.Written.GetSize())) return false;
        for (size_t i = 0; i < Written.GetSize(); ++i) Written[i] = other.Written[i];
        return true;
    }
};

} // namespace Vantorium::Wqo
