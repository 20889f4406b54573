// flash.utils.ByteArray: a growable byte buffer with a read/write cursor, both byte orders, UTF-8
// and UTF-16 texts, zlib compression and byte access by index. Scripts hand it 32-bit positions
// and lengths: every end is computed in 64 bits, and no write, length or inflation goes past the
// length limit (MaxLength unless native code lowers it), so a script can neither wrap a position
// around nor ask the heap for gigabytes. Reads past the end raise flash.errors.EOFError and leave
// the cursor where it was.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/Object.h"

#include <cstddef>
#include <cstdint>

namespace Vantorium::Wqo {

class ScriptVM;

namespace instance {

class ByteArray : public Object {
public:
    enum : uint32_t { Encoding_Mask = 0x07, Order_Mask = 0x18, Order_Little = 0x08 };
    // The largest length a byte array takes: writes, length sets and inflation beyond it raise
    // MemoryError 1000.
    static constexpr uint32_t MaxLength = 0x40000000u;

    ByteArray(ScriptCycleCollector* collector, ScriptTraits* traits);
    // A script class the movie links to a DefineBinaryData starts with its bytes.
    void InitInstance(unsigned argc, const ScriptValue* argv) override;

    // Index access: a name that is a property index addresses a byte.
    bool GetProperty(const Multiname& name, ScriptValue& out) override;
    bool SetProperty(const Multiname& name, const ScriptValue& value) override;
    bool HasProperty(const Multiname& name, bool checkPrototypes) override;
    // The byte at an index as a signed int; ArgumentError 1508 past the end.
    void GetDynamicValueAt(uint64_t position, ScriptValue& out) override;

    // Copies count bytes to the cursor, growing (zero-filled) as needed, and moves the cursor past
    // them. False, with MemoryError raised and nothing written, when the end would pass the limit
    // or the heap has no memory.
    bool WriteBytesAtPosition(const void* bytes, uint64_t count);
    // Grows (zero-filled) or cuts; the cursor is pulled back to the new length. False, with
    // MemoryError raised and nothing changed, beyond the limit or without memory.
    bool SetLength(uint64_t length);
    // Raises the end-of-data error: a new flash.errors.EOFError constructed by name.
    void ThrowEOF();
    // True when size bytes remain after the cursor; otherwise raises the end-of-data error.
    bool CanRead(uint64_t size);
    void Clear();

    bool IsLittleEndian() const { return (Flags & Order_Mask) != 0; }
    uint32_t GetLength() const { return uint32_t(Data.GetSize()); }
    uint32_t GetPosition() const { return Position; }
    void SetPosition(uint32_t position) { Position = position; }
    uint32_t GetAvailable() const { return Position < GetLength() ? GetLength() - Position : 0; }
    const uint8_t* GetBytes() const { return Data.GetData(); }
    uint8_t* GetBytes() { return Data.GetData(); }
    uint32_t GetLengthLimit() const { return LengthLimit; }
    // Native owners that take bytes from outside may hold an array to less.
    void SetLengthLimit(uint32_t limit) { LengthLimit = limit < MaxLength ? limit : MaxLength; }

    // zlib: the whole array replaced by its compressed form (cursor at the end), or by the bytes
    // it inflates to (cursor at 0). uncompress raises Error 1509 for a stream that does not end
    // within the limit; the bytes inflated before that stay.
    void Compress();
    void Uncompress();

    uint32_t Flags = 0;

private:
    ScriptVM& GetVM() const;
    bool RaiseMemoryError();

    uint32_t Position = 0;
    uint32_t LengthLimit = MaxLength;
    ArrayData<uint8_t> Data;
};

} // namespace instance

// The class object: the object encoding new instances start with.
class ByteArrayClassObject : public ScriptClass {
public:
    ByteArrayClassObject(ScriptCycleCollector* collector, ScriptClassTraits* traits) : ScriptClass(collector, traits) {}
    static ScriptClass* Make(ScriptCycleCollector* collector, ScriptClassTraits* traits);
    uint32_t DefaultObjectEncoding = 3;
};

struct ByteArrayClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    static const ClassTypeDesc* const Interfaces[3];
};

} // namespace Vantorium::Wqo
