#include "ui/script/classes/__AS3__/vec/VectorStorageBase.h"

#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/ScriptValue.h"
#include "ui/script/ScriptWorkMeter.h"
#include "ui/script/classes/Array.h"
#include "ui/script/classes/__AS3__/vec/VectorObject.h"

namespace Vantorium::Wqo {

void VectorStorageBase::ThrowOutOfMemory() const
{
    if (pVM) pVM->ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, *pVM), ScriptVM::ErrorClass::MemoryError);
}

void VectorStorageBase::ThrowRange(int32_t number) const
{
    if (pVM) pVM->ThrowRangeError(ScriptError(number, *pVM));
}

bool VectorStorageBase::CheckFits(uint64_t length) const
{
    // A script may ask for 2^32 - 1 elements; refuse before touching memory.
    if (length <= UINT32_MAX && length * GetElementSize() <= MaxElementBytes) return true;
    ThrowOutOfMemory();
    return false;
}

bool VectorStorageBase::FillFrom(const ScriptValue& value)
{
    if (Fixed) {
        ThrowRange(ScriptError::FixedVectorLength);
        return false;
    }
    if (!pVM || !value.IsObjectKind() || !value.GetObject()) return false;
    const ScriptValue source = value; // held while conversions run script
    auto* object = static_cast<ScriptObject*>(source.GetObject());
    // Conversions may run script that shortens the source: reads past its current end give
    // undefined (Array) or end the copy (vector), never stale memory.
    const auto append = [&](const ScriptValue& element) {
        ScriptValue coerced;
        return CoerceElement(element, coerced) && CheckFits(uint64_t(GetLength()) + 1) && AppendValue(coerced);
    };
    const ScriptTraits* traits = object->GetTraits();
    if (traits && !traits->IsClassTraits() && traits->GetTypeNumber() == ScriptTraits::Type_Array) {
        const auto* array = static_cast<instance::Array*>(object);
        const uint64_t length = array->GetStorage().GetLength();
        // A huge sparse Array would fill past the limit anyway: refuse before converting.
        if (!CheckFits(uint64_t(GetLength()) + length)) return false;
        for (uint64_t i = 0; i < length; ++i) {
            const ScriptValue element = array->At(i);
            if (!append(element)) return false;
        }
        return !pVM->IsExceptionPending();
    }
    if (instance::VectorObject* vector = instance::VectorObject::FromValue(source)) {
        const VectorStorageBase& from = vector->GetStorage();
        const uint32_t length = from.GetLength();
        if (!CheckFits(uint64_t(GetLength()) + length)) return false;
        for (uint32_t i = 0; i < length && i < from.GetLength(); ++i) {
            ScriptValue element;
            from.InitValue(i, element);
            if (!append(element)) return false;
        }
        return !pVM->IsExceptionPending();
    }
    return false;
}

bool VectorStorageBase::SetLength(uint32_t length)
{
    if (Fixed) {
        ThrowRange(ScriptError::FixedVectorLength);
        return false;
    }
    if (!CheckFits(length)) return false;
    if (!ResizeElements(length)) {
        ThrowOutOfMemory();
        return false;
    }
    return true;
}

bool VectorStorageBase::CoerceElement(const ScriptValue& value, ScriptValue& out) const
{
    ScriptClassTraits* type = GetElementType();
    if (type && type->Coerce(value, out)) return true;
    if (pVM && !pVM->IsExceptionPending()) pVM->ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, *pVM));
    return false;
}

bool VectorStorageBase::InsertValues(uint32_t pos, uint32_t count, const ScriptValue* values)
{
    if (count == 0) return true;
    if (!CheckFits(uint64_t(GetLength()) + count)) return false;
    if (pos > GetLength()) pos = GetLength();
    if (InsertRaw(pos, count, values)) return true;
    ThrowOutOfMemory();
    return false;
}

bool VectorStorageBase::AppendRange(const VectorStorageBase& source, uint32_t start, uint32_t count,
                                    ScriptWorkMeter* meter)
{
    const uint32_t available = source.GetLength();
    if (start >= available) return true;
    if (count > available - start) count = available - start;
    if (count == 0) return true;
    if (!CheckFits(uint64_t(GetLength()) + count)) return false;
    if (AppendRaw(source, start, count, meter)) return true;
    if (!(meter && meter->HasStopped())) ThrowOutOfMemory();
    return false;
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
    ScriptValue coerced;
    if (!CoerceElement(value, coerced)) return false;
    // The conversion may have run script that shortened the vector: the slot is gone then.
    if (index < GetLength()) StoreValue(index, coerced);
    return true;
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
    return PushValues(count, values);
}

bool VectorStorageBase::PushValues(unsigned count, const ScriptValue* values)
{
    for (unsigned i = 0; i < count; ++i) {
        ScriptValue coerced;
        if (!CoerceElement(values[i], coerced)) return false;
        if (!CheckFits(uint64_t(GetLength()) + 1)) return false;
        if (!AppendValue(coerced)) return false;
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
