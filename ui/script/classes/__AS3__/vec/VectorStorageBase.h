// VectorStorageBase: the element store of every vector: a fixed flag, the VM that errors go to,
// and a dense run of elements of one type. The five virtual operations read and append elements in
// the store's own form without index checks; the rest are the checked element and length rules
// scripts see (reads and writes past the end, growth by one, the fixed flag).
#pragma once

#include <cstdint>

namespace Vantorium::Wqo {

class ScriptClassTraits;
class ScriptValue;
class ScriptVM;
class ScriptWorkMeter;

class VectorStorageBase {
public:
    explicit VectorStorageBase(ScriptVM* vm) : pVM(vm) {}
    virtual ~VectorStorageBase() = default;
    VectorStorageBase(const VectorStorageBase&) = delete;
    VectorStorageBase& operator=(const VectorStorageBase&) = delete;

    virtual uint32_t GetLength() const = 0;
    // Element index into out, releasing out's old content first; index must be below the length.
    virtual void GetValue(uint32_t index, ScriptValue& out) const = 0;
    // The same for an out that holds nothing counted.
    virtual void InitValue(uint32_t index, ScriptValue& out) const = 0;
    // Appends a value already of the element type, unconverted; false when memory ran out.
    virtual bool AppendValue(const ScriptValue& value) = 0;

    bool IsFixed() const { return Fixed; }
    // Always allowed, also turning the flag off again.
    void SetFixed(bool fixed) { Fixed = fixed; }

    // The length setter: a fixed vector raises RangeError 1126; new slots get the default element.
    // A length whose elements would not fit the size limit raises a MemoryError, as does running
    // out of memory; the length is then unchanged.
    bool SetLength(uint32_t length);
    // Element read: an index at or past the length raises RangeError 1125.
    bool ReadElement(uint32_t index, ScriptValue& out) const;
    // Element write: past the length (at it, for a fixed vector) raises RangeError 1125; at the
    // length grows by one first; a value that does not coerce raises TypeError 1034.
    bool WriteElement(uint32_t index, const ScriptValue& value);
    // Removes element index and moves the later ones down (also when fixed); false past the end.
    bool DeleteElement(uint32_t index);
    // push: appends each value coerced, in order; a fixed vector raises RangeError 1126 and a
    // value that does not coerce raises TypeError 1034 (the ones before it stay).
    bool Push(unsigned count, const ScriptValue* values);
    // pop and shift: remove the last or first element into out; a fixed vector raises RangeError
    // 1126; fixed or empty vectors give the default result (0, NaN, "", undefined).
    void Pop(ScriptValue& out);
    void Shift(ScriptValue& out);
    // indexOf (last false) and lastIndexOf (last true): the index of the first match of search,
    // converted to the element form, from index from on; a negative from counts from the end except
    // in object vectors, where it finds nothing. -1 when nothing matches or the conversion raised.
    virtual int32_t IndexOf(const ScriptValue& search, int32_t from, bool last) const = 0;
    // Reverses the elements in place (allowed when fixed: the length does not change).
    virtual void Reverse() = 0;

    // Whether index names an element.
    bool HasElement(uint32_t index) const { return index < GetLength(); }

    // The class traits stores coerce to.
    virtual ScriptClassTraits* GetElementType() const = 0;
    // The value converted to the element type into out; false with TypeError 1034 pending (or the
    // conversion's own error). The conversion may run script that changes this vector.
    bool CoerceElement(const ScriptValue& value, ScriptValue& out) const;
    // Stores a value already of the element type at index (below the length), releasing the old
    // element.
    virtual void StoreValue(uint32_t index, const ScriptValue& value) = 0;
    // Opens count slots at pos (at most the length) and stores the values, already of the element
    // type; MemoryError 1000 and nothing inserted when the result would not fit.
    bool InsertValues(uint32_t pos, uint32_t count, const ScriptValue* values);
    // Removes count elements from pos on (clipped to the length); the later ones move down.
    virtual void RemoveRange(uint32_t pos, uint32_t count) = 0;
    // Appends elements start .. start + count - 1 of a store of the same element form (clipped to
    // its length); MemoryError 1000 and nothing appended when the result would not fit. With a
    // meter, a long copy steps it a piece at a time and ends (false) where it stops.
    bool AppendRange(const VectorStorageBase& source, uint32_t start, uint32_t count,
                     ScriptWorkMeter* meter = nullptr);
    // The conversion Vector.<T>(value) fills a new vector: every element of an Array (holes read
    // undefined) or of a vector, converted to the element type and appended. False without an
    // error for any other value; false with TypeError 1034 pending for an element that does not
    // convert (the ones before it stay), with RangeError 1126 when this vector is fixed.
    bool FillFrom(const ScriptValue& value);
    // Whether length elements fit the size limit; MemoryError 1000 when not.
    bool CheckFits(uint64_t length) const;

    // The most bytes the elements of one vector may take.
    static constexpr uint64_t MaxElementBytes = uint64_t(1) << 30;

protected:
    // Resizes to length, default elements in the new slots; false when memory ran out.
    virtual bool ResizeElements(uint32_t length) = 0;
    // Bytes one element takes.
    virtual uint64_t GetElementSize() const = 0;
    // The element loop of Push once the fixed flag was checked; the unboxed forms convert numbers
    // in place of the element class's coercion (which does the same conversion).
    virtual bool PushValues(unsigned count, const ScriptValue* values);
    // Unchecked forms of InsertValues and AppendRange (memory may still run out; AppendRaw also
    // stops, keeping what it copied, when its meter stops).
    virtual bool InsertRaw(uint32_t pos, uint32_t count, const ScriptValue* values) = 0;
    virtual bool AppendRaw(const VectorStorageBase& source, uint32_t start, uint32_t count,
                           ScriptWorkMeter* meter) = 0;
    void RemoveElement(uint32_t index) { RemoveRange(index, 1); }
    // What pop and shift answer when they remove nothing.
    virtual void GetDefaultResult(ScriptValue& out) const = 0;

    void ThrowOutOfMemory() const;
    void ThrowRange(int32_t number) const;

    bool Fixed = false;
    ScriptVM* pVM;
};

} // namespace Vantorium::Wqo
