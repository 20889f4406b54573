// VectorStorage: the element store of one element form. Element is int32_t, uint32_t, double
// (unboxed, 4 or 8 bytes each) or ScriptValue (object vectors: each element holds a reference
// when counted). Stores coerce through the element type's class traits; the elements live in a
// kernel array on the VM's heap whose front drops and opens without moving the rest.
#pragma once

#include "ui/kernel/ShiftableArrayData.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptPtr.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/ScriptValue.h"
#include "ui/script/ScriptWorkMeter.h"
#include "ui/script/classes/__AS3__/vec/VectorStorageBase.h"

#include "ui/player/ASString.h"
#include "ui/player/ASStringManager.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

namespace Vantorium::Wqo {

template <typename Element> class VectorStorage : public VectorStorageBase {
    static_assert(std::is_same_v<Element, int32_t> || std::is_same_v<Element, uint32_t> ||
                  std::is_same_v<Element, double> || std::is_same_v<Element, ScriptValue>);

public:
    // elementType: the class traits stores coerce to (held with a reference); for the unboxed forms
    // the VM's int, uint or Number class traits.
    VectorStorage(ScriptVM* vm, ScriptClassTraits* elementType)
        : VectorStorageBase(vm), ElementType(elementType), Elements(vm ? vm->GetHeap() : nullptr)
    {
        if constexpr (std::is_same_v<Element, ScriptValue>) Default.SetNull();
    }

    // What growth writes into object-form slots: null unless set (String vectors use the text
    // "null").
    void SetDefault(const ScriptValue& value)
        requires std::is_same_v<Element, ScriptValue>
    {
        Default.Assign(value);
    }

    ScriptClassTraits* GetElementType() const override { return ElementType.Get(); }
    const Element* GetData() const { return Elements.GetData(); }
    // The counted element type, for the collector's visit.
    ScriptPtr<ScriptClassTraits>& GetElementTypeRef() { return ElementType; }

    void StoreValue(uint32_t index, const ScriptValue& value) override
    {
        if constexpr (std::is_same_v<Element, ScriptValue>) Elements[index].Assign(value);
        else Elements[index] = Payload(value);
    }

    void RemoveRange(uint32_t pos, uint32_t count) override { Elements.RemoveMultipleAt(pos, count); }

    uint32_t GetLength() const override { return uint32_t(Elements.GetSize()); }

    void GetValue(uint32_t index, ScriptValue& out) const override { Read(Elements[index], out); }
    void InitValue(uint32_t index, ScriptValue& out) const override { Read(Elements[index], out); }

    bool AppendValue(const ScriptValue& value) override
    {
        if (Elements.PushBack(Payload(value))) return true;
        ThrowOutOfMemory();
        return false;
    }

    int32_t IndexOf(const ScriptValue& search, int32_t from, bool last) const override
    {
        Element wanted{};
        if constexpr (std::is_same_v<Element, int32_t>) {
            if (!search.ToInt32(wanted)) return -1;
        } else if constexpr (std::is_same_v<Element, uint32_t>) {
            if (!search.ToUInt32(wanted)) return -1;
        } else if constexpr (std::is_same_v<Element, double>) {
            if (!search.ToNumber(wanted)) return -1;
        } else if (IsStringForm() && !search.IsNull() && search.GetKind() != ScriptValue::Kind_String) {
            ASString text(pVM->GetStringManager());
            if (!search.ToString(text)) return -1;
            wanted = ScriptValue(text);
        } else {
            wanted = search;
        }
        const int64_t length = int64_t(Elements.GetSize());
        // A negative start counts from the end, and from 0 when it reaches before the start.
        int64_t f = from;
        if (f < 0) f = std::max<int64_t>(f + length, 0);
        const Element* data = Elements.GetData();
        const auto matches = [&](int64_t i) {
            if constexpr (std::is_same_v<Element, ScriptValue>) return ScriptValue::StrictEqual(data[i], wanted);
            else return data[i] == wanted; // NaN equals nothing, -0 equals +0
        };
        if (last) {
            for (int64_t i = std::min(f, length - 1); i >= 0; --i)
                if (matches(i)) return int32_t(i);
        } else {
            for (int64_t i = f; i < length; ++i)
                if (matches(i)) return int32_t(i);
        }
        return -1;
    }

    void Reverse() override
    {
        Element* data = Elements.GetData();
        for (size_t i = 0, j = Elements.GetSize(); i + 1 < j; ++i, --j) {
            if constexpr (std::is_same_v<Element, ScriptValue>) {
                // Counted values swap as plain bytes: no reference changes hands.
                alignas(ScriptValue) unsigned char t[sizeof(ScriptValue)];
                std::memcpy(t, static_cast<void*>(&data[i]), sizeof(ScriptValue));
                std::memcpy(static_cast<void*>(&data[i]), &data[j - 1], sizeof(ScriptValue));
                std::memcpy(static_cast<void*>(&data[j - 1]), t, sizeof(ScriptValue));
            } else {
                std::swap(data[i], data[j - 1]);
            }
        }
    }

protected:
    bool IsStringForm() const
    {
        return std::is_same_v<Element, ScriptValue> && ElementType && pVM &&
               ElementType.Get() == pVM->GetBuiltinClassTraits(ScriptVM::Builtin::String);
    }

    void GetDefaultResult(ScriptValue& out) const override
    {
        if constexpr (std::is_same_v<Element, int32_t>) out.SetInt32(0);
        else if constexpr (std::is_same_v<Element, uint32_t>) out.SetUInt32(0);
        else if constexpr (std::is_same_v<Element, double>) out.SetNumber(std::numeric_limits<double>::quiet_NaN());
        else if (IsStringForm())
            out.Assign(ScriptValue(pVM->GetStringManager().GetEmptyStringNode()));
        else out.SetUndefined();
    }

    bool ResizeElements(uint32_t length) override
    {
        const size_t old = Elements.GetSize();
        if (!Elements.Resize(length)) return false;
        // Kernel arrays value-initialise; object-form slots start at the default element.
        if constexpr (std::is_same_v<Element, ScriptValue>)
            for (size_t i = old; i < length; ++i) Elements[i].Assign(Default);
        return true;
    }

    uint64_t GetElementSize() const override { return sizeof(Element); }

    bool PushValues(unsigned count, const ScriptValue* values) override
    {
        if constexpr (std::is_same_v<Element, ScriptValue>) {
            return VectorStorageBase::PushValues(count, values);
        } else {
            for (unsigned i = 0; i < count; ++i) {
                const ScriptValue& value = values[i];
                const ScriptValue::Kind kind = value.GetKind();
                if (kind != ScriptValue::Kind_Int && kind != ScriptValue::Kind_UInt && kind != ScriptValue::Kind_Number) {
                    // Other kinds may run script to convert: the general path.
                    if (!VectorStorageBase::PushValues(1, &value)) return false;
                    continue;
                }
                // A number converts without running script, as the element class's coercion does.
                Element element{};
                if constexpr (std::is_same_v<Element, int32_t>) {
                    if (kind == ScriptValue::Kind_Int) element = value.GetInt32();
                    else value.ToInt32(element);
                } else if constexpr (std::is_same_v<Element, uint32_t>) {
                    if (kind == ScriptValue::Kind_UInt) element = value.GetUInt32();
                    else value.ToUInt32(element);
                } else {
                    value.ToNumber(element);
                }
                if (Elements.GetSize() >= MaxElementBytes / sizeof(Element) && !CheckFits(Elements.GetSize() + 1))
                    return false;
                if (!Elements.PushBack(element)) {
                    ThrowOutOfMemory();
                    return false;
                }
            }
            return true;
        }
    }

    bool InsertRaw(uint32_t pos, uint32_t count, const ScriptValue* values) override
    {
        if (!Elements.OpenAt(pos, count)) return false;
        Element* data = Elements.GetData();
        for (uint32_t i = 0; i < count; ++i) data[pos + i] = Payload(values[i]);
        return true;
    }

    bool AppendRaw(const VectorStorageBase& source, uint32_t start, uint32_t count, ScriptWorkMeter* meter) override
    {
        // Callers pair stores of one class, so the source has this element form.
        const auto& same = static_cast<const VectorStorage&>(source);
        const size_t old = Elements.GetSize();
        // The pointers are taken after the resize, so source and this may be one store.
        if (!Elements.Resize(old + count)) return false;
        const Element* from = same.Elements.GetData() + start;
        Element* to = Elements.GetData() + old;
        // In pieces, the meter asked after each: a long copy ends at the time limit.
        const uint32_t piece = meter ? ScriptVM::NativeWorkStride : count;
        for (uint32_t done = 0; done < count;) {
            const uint32_t end = done + std::min(piece, count - done);
            for (uint32_t i = done; i < end; ++i) {
                if constexpr (std::is_same_v<Element, ScriptValue>) to[i].Assign(from[i]);
                else to[i] = from[i];
            }
            if (meter && meter->Step(end - done)) {
                Elements.Resize(old + end); // only what was copied: shrinking needs no memory
                return false;
            }
            done = end;
        }
        return true;
    }

public:
    // Object-form elements for the collector's visit.
    Element* GetMutableData() { return Elements.GetData(); }

private:
    static void Read(const Element& element, ScriptValue& out)
    {
        if constexpr (std::is_same_v<Element, int32_t>) out.SetInt32(element);
        else if constexpr (std::is_same_v<Element, uint32_t>) out.SetUInt32(element);
        else if constexpr (std::is_same_v<Element, double>) out.SetNumber(element);
        else out.Assign(element);
    }

    // The element form of a value already of the element type; a coerced number may come in any
    // numeric kind.
    static Element Payload(const ScriptValue& value)
    {
        if constexpr (std::is_same_v<Element, ScriptValue>) {
            return value;
        } else {
            // Coercion already gave the element's own kind: take it as it stands.
            if constexpr (std::is_same_v<Element, int32_t>) {
                if (value.GetKind() == ScriptValue::Kind_Int) return value.GetInt32();
            } else if constexpr (std::is_same_v<Element, uint32_t>) {
                if (value.GetKind() == ScriptValue::Kind_UInt) return value.GetUInt32();
            }
            double number = 0;
            switch (value.GetKind()) {
            case ScriptValue::Kind_Int: number = value.GetInt32(); break;
            case ScriptValue::Kind_UInt: number = value.GetUInt32(); break;
            case ScriptValue::Kind_Number: number = value.GetNumber(); break;
            default: break;
            }
            if constexpr (std::is_same_v<Element, double>) return number;
            else {
                Element out{};
                ScriptValue n;
                n.SetNumber(number);
                if constexpr (std::is_same_v<Element, int32_t>) n.ToInt32(out);
                else n.ToUInt32(out);
                return out;
            }
        }
    }

    ScriptPtr<ScriptClassTraits> ElementType;
    // Shifts and unshifts work at the front without moving the rest each time: a vector used as a
    // queue from either end stays linear.
    ShiftableArrayData<Element> Elements;
    struct NoDefault {};
    [[no_unique_address]] std::conditional_t<std::is_same_v<Element, ScriptValue>, ScriptValue, NoDefault> Default;
};

} // namespace Vantorium::Wqo
