#include "ui/script/classes/__AS3__/vec/VectorStorageBase.h"

#include "ui/script/ScriptError.h"
#include "ui/script/ScriptVM.h"

namespace Vantorium::Wqo {

void VectorStorageBase::ThrowOutOfMemory() const
{
    if (pVM) pVM->ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, *pVM), ScriptVM::ErrorClass::MemoryError);
}

void VectorStorageBase::ThrowRange(int32_t number) const
{
    if (pVM) pVM->ThrowRangeError(ScriptError(number, *pVM));
}

bool VectorStorageBase::SetLength(uint32_t length)
{
    if (Fixed) {
        ThrowRange(ScriptError::FixedVectorLength);
        return false;
    }
    // A script may ask for 2^32 - 1 elements; refuse before touching memory.
    if (uint64_t(length) * GetElementSize() > MaxElementBytes || !ResizeElements(length)) {
        ThrowOutOfMemory();
        return false;
    }
    return true;
}

bool VectorStorageBase::ReadElement(uint32_t index, ScriptValue& out) const
{
    if (index >= GetLength()) {
        ThrowRange(ScriptError::IndexOutOfRange);
        return false;
    }
    GetValue(index, out);
    return true;
}

bool VectorStorageBase::WriteElement(uint32_t index, const ScriptValue& value)
{
    const uint32_t length = GetLength();
    if (index > length || (Fixed && index == length)) {
        ThrowRange(ScriptError::IndexOutOfRange);
        return false;
    }
    // Growth stays when the coercion then fails: the slot keeps the default element.
    if (index == length && !SetLength(length + 1)) return false;
    return CoerceAndStore(index, value);
}

bool VectorStorageBase::DeleteElement(uint32_t index)
{
    if (index >= GetLength()) return false;
    RemoveElement(index);
    return true;
}

bool VectorStorageBase::Push(unsigned count, const ScriptValue* values)
{
    if (Fixed) {
        ThrowRange(ScriptError::FixedVectorLength);
        return false;
    }
    for (unsigned i = 0; i < count; ++i) {
        const uint32_t length = GetLength();
        if (!SetLength(length + 1)) return false;
        if (!CoerceAndStore(length, values[i])) {
            RemoveElement(length);
            return false;
        }
    }
    return true;
}

void VectorStorageBase::Pop(ScriptValue& out)
{
    if (Fixed) ThrowRange(ScriptError::FixedVectorLength);
    const uint32_t length = GetLength();
    if (Fixed || length == 0) return GetDefaultResult(out);
    GetValue(length - 1, out);
    RemoveElement(length - 1);
}

void VectorStorageBase::Shift(ScriptValue& out)
{
    if (Fixed) ThrowRange(ScriptError::FixedVectorLength);
    if (Fixed || GetLength() == 0) return GetDefaultResult(out);
    GetValue(0, out);
    RemoveElement(0);
}

} // namespace Vantorium::Wqo
