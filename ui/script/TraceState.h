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

    ArrayData<ScriptValue> Registers{nullptr, 338};
    ArrayData<ScriptValue> Operands{nullptr, 338};
    ArrayData<ScriptValue> Scopes{nullptr, 338};
    ArrayData<uint8_t> Written{nullptr, 338};

private:
    static bool Copy(ArrayData<ScriptValue>& to, const ArrayData<ScriptValue>& from)
    {
        to.Clear();
        if (!to.Reserve(from.GetSize())) return false;
        for (size_t i = 0; i < from.GetSize(); ++i) to.PushBack(from[i]);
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
