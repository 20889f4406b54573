#include "ui/script/classes/flash/utils/ByteArray.h"

#include "ui/kernel/UTF8Util.h"
#include "ui/player/DataResource.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptWorkMeter.h"
#include "ui/script/classes/ErrorClass.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/display/DisplayObject.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/utils/UtilsClasses.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace Vantorium::Wqo {

namespace {

enum : int32_t {
    OutOfMemory = 1000,
    NotImplemented = 1001,
    BadObjectEncoding = 1058,
    NullText = 1507,
    BadEnumValue = 1508,
    BadZlibStream = 1509,
    OutOfRange = 2006,
};

// The input deflate takes at a time: between pieces the script time limit is asked.
constexpr size_t ZlibPiece = size_t(1) << 16;
constexpr const char* BigEndianText = "bigEndian";
constexpr const char* LittleEndianText = "littleEndian";

// The character set groups of readMultiByte and writeMultiByte, compared byte for byte.
enum class Charset { Unknown, SingleByte, Utf8, Utf16 };

Charset CharsetOf(std::string_view name)
{
    static constexpr std::string_view SingleByte[] = {"us-ascii",  "ANSI_X3.4-1968", "ANSI_X3.4-1986",   "ascii",
                                                      "cp367",     "csASCII",        "IBM367",           "ISO_646.irv:1991",
                                                      "ISO646-US", "iso-ir-6us"};
    static constexpr std::string_view Utf8[] = {"utf-8", "unicode-1-1-utf-8", "unicode-2-0-utf-8", "x-unicode-2-0-utf-8"};
    static constexpr std::string_view Utf16[] = {"unicode", "utf-16"};
    for (std::string_view n : SingleByte)
        if (n == name) return Charset::SingleByte;
    for (std::string_view n : Utf8)
        if (n == name) return Charset::Utf8;
    for (std::string_view n : Utf16)
        if (n == name) return Charset::Utf16;
    return Charset::Unknown;
}

void SetText(ScriptVM& vm, ScriptValue& result, const char* bytes, size_t size)
{
    ASString text(vm.GetStringManager());
    text.AssignNode(vm.GetStringManager().CreateStringNode(bytes, size));
    result.AssignString(text);
}

// UTF-16 code units from bytes (little- or big-endian) as text; a trailing odd byte is ignored.
void SetUtf16Text(ScriptVM& vm, ScriptValue& result, const uint8_t* bytes, size_t byteCount, bool little)
{
    std::vector<char16_t> units(byteCount / 2);
    for (size_t i = 0; i < units.size(); ++i) {
        const uint8_t a = bytes[2 * i], b = bytes[2 * i + 1];
        units[i] = little ? char16_t(a | (b << 8)) : char16_t((a << 8) | b);
    }
    ASString text(vm.GetStringManager());
    text.AssignNode(vm.GetStringManager().CreateStringNode(units.data(), units.size()));
    result.AssignString(text);
}

// A String argument: null reads as empty text. False when the conversion raised.
bool TextArgument(unsigned argc, const ScriptValue* argv, unsigned i, ASString& out)
{
    if (i >= argc || argv[i].IsNull()) return true;
    return argv[i].ToString(out);
}

bool HasBom(const uint8_t* bytes, uint64_t count)
{
    return count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
}

} // namespace

namespace instance {

// The bytes live on the movie's heap, so the movie's memory budget bounds them.
ByteArray::ByteArray(ScriptCycleCollector* collector, ScriptTraits* traits)
    : Object(collector, traits), Data(collector ? collector->GetHeap() : nullptr)
{
    // The encoding the class object holds at construction time (a script subclass's class has
    // none of its own: its parent's is used).
    for (ScriptTraits* t = traits; t; t = t->GetParent())
        if (t->IsClassTraits() == false)
            if (auto* c = dynamic_cast<ByteArrayClassObject*>(t->GetClass())) {
                Flags = c->DefaultObjectEncoding & Encoding_Mask;
                break;
            }
}

void ByteArray::InitInstance(unsigned, const ScriptValue*)
{
    const ScriptTraits* traits = GetTraits();
    if (!traits || !(traits->GetFlags() & ScriptTraits::Flag_ScriptDefined) || GetLength() != 0) return;
    ClassResource bound;
    if (!FindClassResource(*GetCollector()->GetVM(), traits, false, bound) ||
        bound.pResource->GetResourceTypeCode() != DataResource::RT_BinaryData)
        return;
    const std::vector<uint8_t>& bytes = static_cast<DataResource*>(bound.pResource.Get())->GetBytes();
    if (!bytes.empty() && WriteBytesAtPosition(bytes.data(), bytes.size())) Position = 0;
}

ScriptVM& ByteArray::GetVM() const { return *GetCollector()->GetVM(); }

bool ByteArray::RaiseMemoryError()
{
    ScriptVM& vm = GetVM();
    vm.ThrowErrorInternal(ScriptError(OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
    return false;
}

bool ByteArray::WriteBytesAtPosition(const void* bytes, uint64_t count)
{
    const uint64_t end = uint64_t(Position) + count;
    if (end > LengthLimit) return RaiseMemoryError();
    if (end > Data.GetSize() && !Data.Resize(size_t(end))) return RaiseMemoryError();
    if (count) std::memmove(Data.GetData() + Position, bytes, size_t(count));
    Position = uint32_t(end);
    return true;
}

bool ByteArray::SetLength(uint64_t length)
{
    if (length > LengthLimit) return RaiseMemoryError();
    if (!Data.Resize(size_t(length))) return RaiseMemoryError();
    if (Position > length) Position = uint32_t(length);
    return true;
}

void ByteArray::Clear()
{
    Data.Clear();
    Position = 0;
}

void ByteArray::ThrowEOF()
{
    // An EOFError carrying its number, as authors read errorID (2030) and print the error.
    constexpr int32_t EndOfFile = 2030;
    ScriptVM& vm = GetVM();
    vm.ThrowErrorInternal(ScriptError(EndOfFile, vm), *ErrorClass::Registrations[ErrorClass::EOFError].TypeDesc);
}

bool ByteArray::CanRead(uint64_t size)
{
    if (uint64_t(Position) + size <= Data.GetSize()) return true;
    ThrowEOF();
    return false;
}

void ByteArray::Compress()
{
    if (Data.GetSize() == 0) return;
    uLongf size = compressBound(uLong(Data.GetSize()));
    std::unique_ptr<Bytef[]> out(new (std::nothrow) Bytef[size]);
    if (!out) return void(RaiseMemoryError());
    // Fed a piece at a time (the stream is the same as in one call), so the time limit can end it.
    z_stream stream{};
    if (deflateInit_(&stream, 9, ZLIB_VERSION, int(sizeof(z_stream))) != Z_OK) return void(RaiseMemoryError());
    const Bytef* in = Data.GetData();
    size_t left = Data.GetSize();
    ScriptWorkMeter meter(GetVM());
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = out.get() + stream.total_out;
        stream.avail_out = uInt(std::min<uLong>(size - stream.total_out, 0xFFFFFFFFu));
        const size_t piece = std::min<size_t>(left, ZlibPiece);
        stream.next_in = const_cast<Bytef*>(in);
        stream.avail_in = uInt(piece);
        status = deflate(&stream, piece == left ? Z_FINISH : Z_NO_FLUSH);
        in += piece - stream.avail_in;
        left -= piece - stream.avail_in;
        if (status == Z_OK && meter.Step(uint32_t(piece))) break;
    }
    deflateEnd(&stream);
    if (meter.HasStopped()) return;
    if (status != Z_STREAM_END) return void(RaiseMemoryError());
    size = stream.total_out;
    Clear();
    WriteBytesAtPosition(out.get(), size);
}

void ByteArray::Uncompress()
{
    if (Data.GetSize() == 0) return;
    std::vector<uint8_t> input(Data.GetData(), Data.GetData() + Data.GetSize());
    Clear();
    z_stream stream{};
    stream.next_in = input.data();
    stream.avail_in = uInt(input.size());
    if (inflateInit_(&stream, ZLIB_VERSION, int(sizeof(z_stream))) != Z_OK) return void(RaiseMemoryError());
    int status = Z_OK;
    bool failed = false;
    Bytef buffer[8192];
    ScriptWorkMeter meter(GetVM());
    do {
        // Ended by the time limit: the bytes are put back as they were.
        if (meter.Step(uint32_t(sizeof(buffer)))) {
            inflateEnd(&stream);
            Clear();
            WriteBytesAtPosition(input.data(), input.size());
            Position = 0;
            return;
        }
        stream.next_out = buffer;
        stream.avail_out = sizeof(buffer);
        status = inflate(&stream, Z_NO_FLUSH);
        const size_t produced = sizeof(buffer) - stream.avail_out;
        // A stream that inflates past the limit ends as a bad stream, what fitted kept.
        if (uint64_t(Position) + produced > LengthLimit) {
            WriteBytesAtPosition(buffer, LengthLimit - Position);
            status = Z_DATA_ERROR;
            break;
        }
        if (produced && !WriteBytesAtPosition(buffer, produced)) failed = true;
    } while (status == Z_OK && !failed);
    inflateEnd(&stream);
    Position = 0;
    if (!failed && status != Z_STREAM_END) {
        ScriptVM& vm = GetVM();
        vm.ThrowError(ScriptError(BadZlibStream, vm));
    }
}

bool ByteArray::GetProperty(const Multiname& name, ScriptValue& out)
{
    uint32_t index;
    if (!name.GetIndex(index)) return Object::GetProperty(name, out);
    // Past the end an index reads undefined, not a missing property.
    if (index >= GetLength()) {
        out.SetUndefined();
        return true;
    }
    out.SetUInt32(Data.GetData()[index]);
    return true;
}

bool ByteArray::SetProperty(const Multiname& name, const ScriptValue& value)
{
    uint32_t index;
    if (!name.GetIndex(index)) return Object::SetProperty(name, value);
    uint32_t word = 0;
    if (!value.ToUInt32(word)) return false;
    if (index >= GetLength() && !SetLength(uint64_t(index) + 1)) return false;
    Data.GetData()[index] = uint8_t(word);
    return true;
}

bool ByteArray::HasProperty(const Multiname& name, bool checkPrototypes)
{
    uint32_t index;
    if (!name.GetIndex(index)) return Object::HasProperty(name, checkPrototypes);
    return index < GetLength();
}

void ByteArray::GetDynamicValueAt(uint64_t position, ScriptValue& out)
{
    if (position < GetLength()) return out.SetInt32(int8_t(Data.GetData()[position]));
    ScriptVM& vm = GetVM();
    vm.ThrowArgumentError(ScriptError(BadEnumValue, vm));
    out.SetInt32(0);
}

} // namespace instance

ScriptClass* ByteArrayClassObject::Make(ScriptCycleCollector* collector, ScriptClassTraits* traits)
{
    void* block = ScriptCollectable::AllocObject(collector, sizeof(ByteArrayClassObject));
    return block ? new (block) ByteArrayClassObject(collector, traits) : nullptr;
}

namespace ByteArrayMembers {

using instance::ByteArray;

ByteArray* This(ScriptVM& vm, const ScriptValue& thisValue) { return NativeThis<ByteArray>(vm, thisValue); }

// The value in the array's byte order as bytes.
template <class T> void Store(const ByteArray& a, T value, uint8_t (&out)[sizeof(T)])
{
    std::memcpy(out, &value, sizeof(T));
    if (a.IsLittleEndian() != (std::endian::native == std::endian::little))
        for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(out[i], out[sizeof(T) - 1 - i]);
}

template <class T> bool Write(ByteArray& a, T value)
{
    uint8_t bytes[sizeof(T)];
    Store(a, value, bytes);
    return a.WriteBytesAtPosition(bytes, sizeof(T));
}

// Reads a T at the cursor in the array's byte order; false (EOFError raised) when short.
template <class T> bool Read(ByteArray& a, T& value)
{
    if (!a.CanRead(sizeof(T))) return false;
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, a.GetBytes() + a.GetPosition(), sizeof(T));
    if (a.IsLittleEndian() != (std::endian::native == std::endian::little))
        for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
    std::memcpy(&value, bytes, sizeof(T));
    a.SetPosition(a.GetPosition() + uint32_t(sizeof(T)));
    return true;
}

// n bytes at the cursor as UTF-8 text, a leading byte order mark skipped.
void ReadUtf8(ScriptVM& vm, ByteArray& a, uint32_t n, ScriptValue& result)
{
    if (!a.CanRead(n)) return;
    const uint8_t* p = a.GetBytes() + a.GetPosition();
    uint32_t size = n;
    if (n > 2 && HasBom(p, n)) {
        p += 3;
        size -= 3;
    }
    SetText(vm, result, reinterpret_cast<const char*>(p), size);
    a.SetPosition(a.GetPosition() + n);
}

#define ORV_BA_ARGS ORV_EVENT_THUNK_ARGS

void LengthGet(ORV_BA_ARGS)
{
    if (ByteArray* a = This(vm, thisValue)) result.SetUInt32(a->GetLength());
}
void LengthSet(ORV_BA_ARGS)
{
    uint32_t value = 0;
    if (argc > 0 && !argv[0].ToUInt32(value)) return;
    if (ByteArray* a = This(vm, thisValue)) a->SetLength(value);
}
void PositionGet(ORV_BA_ARGS)
{
    if (ByteArray* a = This(vm, thisValue)) result.SetUInt32(a->GetPosition());
}
void PositionSet(ORV_BA_ARGS)
{
    uint32_t value = 0;
    if (argc > 0 && !argv[0].ToUInt32(value)) return;
    if (ByteArray* a = This(vm, thisValue)) a->SetPosition(value);
}
void BytesAvailableGet(ORV_BA_ARGS)
{
    if (ByteArray* a = This(vm, thisValue)) result.SetUInt32(a->GetAvailable());
}
void EndianGet(ORV_BA_ARGS)
{
    if (ByteArray* a = This(vm, thisValue)) {
        const char* text = a->IsLittleEndian() ? LittleEndianText : BigEndianText;
        SetText(vm, result, text, std::strlen(text));
    }
}
void EndianSet(ORV_BA_ARGS)
{
    ASString text(vm.GetStringManager());
    const bool isNull = argc == 0 || argv[0].IsNull();
    if (!isNull && !argv[0].ToString(text)) return;
    ByteArray* a = This(vm, thisValue);
    if (!a) return;
    const std::string_view name(text.ToCStr(), text.GetSize());
    if (!isNull && name == BigEndianText) a->Flags &= ~uint32_t(ByteArray::Order_Mask);
    else if (!isNull && name == LittleEndianText)
        a->Flags = (a->Flags & ~uint32_t(ByteArray::Order_Mask)) | ByteArray::Order_Little;
    else vm.ThrowArgumentError(ScriptError(BadEnumValue, vm));
}
void ObjectEncodingGet(ORV_BA_ARGS)
{
    if (ByteArray* a = This(vm, thisValue)) result.SetUInt32(a->Flags & ByteArray::Encoding_Mask);
}
void ObjectEncodingSet(ORV_BA_ARGS)
{
    uint32_t value = 0;
    if (argc > 0 && !argv[0].ToUInt32(value)) return;
    ByteArray* a = This(vm, thisValue);
    if (!a) return;
    if (value != 0 && value != 3) return vm.ThrowRangeError(ScriptError(BadObjectEncoding, vm));
    a->Flags = (a->Flags & ~uint32_t(ByteArray::Encoding_Mask)) | value;
}
ByteArrayClassObject* ClassThis(ScriptVM& vm, const ScriptValue& thisValue)
{
    return NativeThis<ByteArrayClassObject>(vm, thisValue);
}
void DefaultObjectEncodingGet(ORV_BA_ARGS)
{
    if (ByteArrayClassObject* c = ClassThis(vm, thisValue)) result.SetUInt32(c->DefaultObjectEncoding);
}
void DefaultObjectEncodingSet(ORV_BA_ARGS)
{
    uint32_t value = 0;
    if (argc > 0 && !argv[0].ToUInt32(value)) return;
    ByteArrayClassObject* c = ClassThis(vm, thisValue);
    if (!c) return;
    if (value != 0 && value != 3) return vm.ThrowRangeError(ScriptError(BadObjectEncoding, vm));
    c->DefaultObjectEncoding = value;
}
void Clear(ORV_BA_ARGS)
{
    if (ByteArray* a = This(vm, thisValue)) a->Clear();
}
void Compress(ORV_BA_ARGS)
{
    if (ByteArray* a = This(vm, thisValue)) a->Compress();
}
void Uncompress(ORV_BA_ARGS)
{
    if (ByteArray* a = This(vm, thisValue)) a->Uncompress();
}

template <class T, class R> void ReadFixed(ORV_BA_ARGS)
{
    T value{};
    if (ByteArray* a = This(vm, thisValue); a && Read(*a, value)) {
        if constexpr (std::is_same_v<R, bool>) result.SetBool(value != 0);
        else if constexpr (std::is_same_v<R, int32_t>) result.SetInt32(int32_t(value));
        else if constexpr (std::is_same_v<R, uint32_t>) result.SetUInt32(uint32_t(value));
        else result.SetNumber(double(value));
    }
}

void WriteBoolean(ORV_BA_ARGS)
{
    const bool value = argc > 0 && argv[0].ToBoolean();
    if (ByteArray* a = This(vm, thisValue)) Write(*a, uint8_t(value ? 1 : 0));
}
template <class T> void WriteInt(ORV_BA_ARGS)
{
    int32_t value = 0;
    if (argc > 0 && !argv[0].ToInt32(value)) return;
    if (ByteArray* a = This(vm, thisValue)) Write(*a, T(value));
}
void WriteUnsignedInt(ORV_BA_ARGS)
{
    uint32_t value = 0;
    if (argc > 0 && !argv[0].ToUInt32(value)) return;
    if (ByteArray* a = This(vm, thisValue)) Write(*a, value);
}
template <class T> void WriteReal(ORV_BA_ARGS)
{
    double value = 0;
    if (argc > 0 && !argv[0].ToNumber(value)) return;
    if (ByteArray* a = This(vm, thisValue)) Write(*a, T(value));
}

void ReadUTF(ORV_BA_ARGS)
{
    ByteArray* a = This(vm, thisValue);
    uint16_t n = 0;
    if (!a || !a->CanRead(2)) return;
    const uint32_t start = a->GetPosition();
    Read(*a, n);
    ReadUtf8(vm, *a, n, result);
    if (vm.IsExceptionPending()) a->SetPosition(start);
}
void ReadUTFBytes(ORV_BA_ARGS)
{
    uint32_t n = 0;
    if (argc > 0 && !argv[0].ToUInt32(n)) return;
    if (ByteArray* a = This(vm, thisValue)) ReadUtf8(vm, *a, n, result);
}
void WriteUTF(ORV_BA_ARGS)
{
    ASString text(vm.GetStringManager());
    if (!TextArgument(argc, argv, 0, text)) return;
    ByteArray* a = This(vm, thisValue);
    if (!a) return;
    if (text.GetSize() >= 65536) return vm.ThrowRangeError(ScriptError(NotImplemented, vm));
    // The prefix and the text go in as one write, so a refused end writes neither.
    std::vector<uint8_t> bytes(2 + text.GetSize());
    uint8_t prefix[2];
    Store(*a, uint16_t(text.GetSize()), prefix);
    std::memcpy(bytes.data(), prefix, 2);
    std::memcpy(bytes.data() + 2, text.ToCStr(), text.GetSize());
    a->WriteBytesAtPosition(bytes.data(), bytes.size());
}
void WriteUTFBytes(ORV_BA_ARGS)
{
    if (argc == 0 || argv[0].IsUndefined() || argv[0].IsNull()) return vm.ThrowTypeError(ScriptError(NullText, vm));
    ASString text(vm.GetStringManager());
    if (!argv[0].ToString(text)) return;
    if (ByteArray* a = This(vm, thisValue)) a->WriteBytesAtPosition(text.ToCStr(), text.GetSize());
}
void ReadMultiByte(ORV_BA_ARGS)
{
    uint32_t n = 0;
    ASString name(vm.GetStringManager());
    if (argc > 0 && !argv[0].ToUInt32(n)) return;
    if (!TextArgument(argc, argv, 1, name)) return;
    ByteArray* a = This(vm, thisValue);
    if (!a) return;
    const uint32_t count = n < a->GetAvailable() ? n : a->GetAvailable();
    const uint8_t* p = a->GetBytes() + (count ? a->GetPosition() : 0);
    switch (CharsetOf(std::string_view(name.ToCStr(), name.GetSize()))) {
    case Charset::SingleByte:
        SetText(vm, result, reinterpret_cast<const char*>(p), count);
        a->SetPosition(a->GetPosition() + count);
        return;
    case Charset::Utf8: return ReadUtf8(vm, *a, n, result);
    case Charset::Utf16:
        SetUtf16Text(vm, result, p, count, true);
        a->SetPosition(a->GetPosition() + count);
        return;
    case Charset::Unknown: return vm.ThrowTypeError(ScriptError(BadEnumValue, vm));
    }
}
void WriteMultiByte(ORV_BA_ARGS)
{
    ASString text(vm.GetStringManager()), name(vm.GetStringManager());
    if (!TextArgument(argc, argv, 0, text) || !TextArgument(argc, argv, 1, name)) return;
    ByteArray* a = This(vm, thisValue);
    if (!a) return;
    switch (CharsetOf(std::string_view(name.ToCStr(), name.GetSize()))) {
    case Charset::Utf8: a->WriteBytesAtPosition(text.ToCStr(), text.GetSize()); return;
    case Charset::Utf16: {
        std::vector<char16_t> units(text.GetSize() + 1);
        const intptr_t count = UTF8Util::DecodeString(units.data(), text.ToCStr(), intptr_t(text.GetSize()));
        std::vector<uint8_t> bytes(size_t(count) * 2);
        for (intptr_t i = 0; i < count; ++i) {
            bytes[size_t(2 * i)] = uint8_t(units[size_t(i)] & 0xFF);
            bytes[size_t(2 * i + 1)] = uint8_t(units[size_t(i)] >> 8);
        }
        a->WriteBytesAtPosition(bytes.data(), bytes.size());
        return;
    }
    default: vm.ThrowTypeError(ScriptError(BadEnumValue, vm));
    }
}

ByteArray* ByteArrayArgument(ScriptVM& vm, unsigned argc, const ScriptValue* argv, bool& ok)
{
    ok = true;
    if (argc == 0) return nullptr;
    ScriptValue coerced;
    vm.CoerceToType(ByteArrayClass::TypeDesc, coerced, argv[0]);
    if (vm.IsExceptionPending()) {
        ok = false;
        return nullptr;
    }
    if (coerced.IsObjectKind() && coerced.GetObject())
        if (auto* a = dynamic_cast<ByteArray*>(static_cast<ScriptObject*>(coerced.GetObject()))) return a;
    if (!coerced.IsNull() && !coerced.IsUndefined()) {
        vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
        ok = false;
    }
    return nullptr;
}

void ReadBytes(ORV_BA_ARGS)
{
    bool ok;
    ByteArray* target = ByteArrayArgument(vm, argc, argv, ok);
    uint32_t offset = 0, length = 0;
    if (!ok || (argc > 1 && !argv[1].ToUInt32(offset)) || (argc > 2 && !argv[2].ToUInt32(length))) return;
    ByteArray* a = This(vm, thisValue);
    if (!a) return;
    const uint32_t available = a->GetAvailable();
    if (length == 0) length = available;
    if (length > available) return a->ThrowEOF();
    // A null target is refused as a null object, as the geometry classes refuse theirs.
    if (!target) return vm.ThrowTypeError(ScriptError(ScriptError::NullObjectReference, vm));
    if (length == 0) return;
    // Room first, then the copy, read after the growth: the target may be this array, whose
    // storage a growth moves, and a copy taken aside would be memory outside the movie's budget.
    const uint64_t end = uint64_t(offset) + length;
    if (end > target->GetLength() && !target->SetLength(end)) return;
    std::memmove(target->GetBytes() + offset, a->GetBytes() + a->GetPosition(), length);
    a->SetPosition(a->GetPosition() + length);
}

void WriteBytes(ORV_BA_ARGS)
{
    bool ok;
    ByteArray* source = ByteArrayArgument(vm, argc, argv, ok);
    uint32_t offset = 0, length = 0;
    if (!ok || (argc > 1 && !argv[1].ToUInt32(offset)) || (argc > 2 && !argv[2].ToUInt32(length))) return;
    ByteArray* a = This(vm, thisValue);
    if (!a || !source) return;
    if (offset > source->GetLength()) offset = source->GetLength();
    const uint32_t rest = source->GetLength() - offset;
    if (length == 0) length = rest;
    if (length > rest) return vm.ThrowRangeError(ScriptError(OutOfRange, vm));
    if (length == 0) return;
    // Room first, then the copy, as in readBytes: the source may be this array.
    const uint64_t end = uint64_t(a->GetPosition()) + length;
    if (end > a->GetLength() && !a->SetLength(end)) return;
    std::memmove(a->GetBytes() + a->GetPosition(), source->GetBytes() + offset, length);
    a->SetPosition(uint32_t(end));
}

void Raise1001(ORV_BA_ARGS)
{
    if (This(vm, thisValue)) vm.ThrowError(ScriptError(NotImplemented, vm));
}

void ToString(ORV_BA_ARGS)
{
    ByteArray* a = This(vm, thisValue);
    if (!a) return;
    const uint8_t* p = a->GetBytes();
    const uint32_t n = a->GetLength();
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) return SetUtf16Text(vm, result, p + 2, n - 2, true);
    if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) return SetUtf16Text(vm, result, p + 2, n - 2, false);
    if (HasBom(p, n)) return SetText(vm, result, reinterpret_cast<const char*>(p + 3), n - 3);
    SetText(vm, result, reinterpret_cast<const char*>(p), n);
}

constexpr MethodThunkEntry ClassMethods[] = {
    {DefaultObjectEncodingGet, nullptr, "defaultObjectEncoding", nullptr, RowGetter},
    {DefaultObjectEncodingSet, nullptr, "defaultObjectEncoding", nullptr, RowSetter},
};

constexpr MethodThunkEntry Methods[] = {
    {BytesAvailableGet, nullptr, "bytesAvailable", nullptr, RowGetter},
    {Clear, nullptr, "clear", nullptr, RowMethod(0, 0)},
    {Compress, nullptr, "compress", nullptr, RowMethod(0, 1)},
    {InterfaceMethodNotImplemented, nullptr, "deflate", nullptr, RowMethod(0, 0)},
    {EndianGet, nullptr, "endian", nullptr, RowGetter},
    {EndianSet, nullptr, "endian", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "inflate", nullptr, RowMethod(0, 0)},
    {LengthGet, nullptr, "length", nullptr, RowGetter},
    {LengthSet, nullptr, "length", nullptr, RowSetter},
    {ObjectEncodingGet, nullptr, "objectEncoding", nullptr, RowGetter},
    {ObjectEncodingSet, nullptr, "objectEncoding", nullptr, RowSetter},
    {PositionGet, nullptr, "position", nullptr, RowGetter},
    {PositionSet, nullptr, "position", nullptr, RowSetter},
    {ReadFixed<uint8_t, bool>, nullptr, "readBoolean", nullptr, RowMethod(0, 0)},
    {ReadFixed<int8_t, int32_t>, nullptr, "readByte", nullptr, RowMethod(0, 0)},
    {ReadBytes, nullptr, "readBytes", nullptr, RowMethod(1, 3)},
    {ReadFixed<double, double>, nullptr, "readDouble", nullptr, RowMethod(0, 0)},
    {ReadFixed<float, double>, nullptr, "readFloat", nullptr, RowMethod(0, 0)},
    {ReadFixed<int32_t, int32_t>, nullptr, "readInt", nullptr, RowMethod(0, 0)},
    {ReadMultiByte, nullptr, "readMultiByte", nullptr, RowMethod(2, 2)},
    {Raise1001, nullptr, "readObject", nullptr, RowMethod(0, 0)},
    {ReadFixed<int16_t, int32_t>, nullptr, "readShort", nullptr, RowMethod(0, 0)},
    {ReadFixed<uint8_t, uint32_t>, nullptr, "readUnsignedByte", nullptr, RowMethod(0, 0)},
    {ReadFixed<uint32_t, uint32_t>, nullptr, "readUnsignedInt", nullptr, RowMethod(0, 0)},
    {ReadFixed<uint16_t, uint32_t>, nullptr, "readUnsignedShort", nullptr, RowMethod(0, 0)},
    {ReadUTF, nullptr, "readUTF", nullptr, RowMethod(0, 0)},
    {ReadUTFBytes, nullptr, "readUTFBytes", nullptr, RowMethod(1, 1)},
    {ToString, nullptr, "toString", nullptr, RowMethod(0, 0)},
    {Uncompress, nullptr, "uncompress", nullptr, RowMethod(0, 1)},
    {WriteBoolean, nullptr, "writeBoolean", nullptr, RowMethod(1, 1)},
    {WriteInt<uint8_t>, nullptr, "writeByte", nullptr, RowMethod(1, 1)},
    {WriteBytes, nullptr, "writeBytes", nullptr, RowMethod(1, 3)},
    {WriteReal<double>, nullptr, "writeDouble", nullptr, RowMethod(1, 1)},
    {WriteReal<float>, nullptr, "writeFloat", nullptr, RowMethod(1, 1)},
    {WriteInt<uint32_t>, nullptr, "writeInt", nullptr, RowMethod(1, 1)},
    {WriteMultiByte, nullptr, "writeMultiByte", nullptr, RowMethod(2, 2)},
    {Raise1001, nullptr, "writeObject", nullptr, RowMethod(1, 1)},
    {WriteInt<uint16_t>, nullptr, "writeShort", nullptr, RowMethod(1, 1)},
    {WriteUTF, nullptr, "writeUTF", nullptr, RowMethod(1, 1)},
    {WriteUTFBytes, nullptr, "writeUTFBytes", nullptr, RowMethod(1, 1)},
    {WriteUnsignedInt, nullptr, "writeUnsignedInt", nullptr, RowMethod(1, 1)},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, ByteArrayClass::Registration, vm.GetObjectTraits(), ByteArrayClassObject::Make,
                                         nullptr, 0, NativeInstanceTraits<ByteArray>::Make,
                                         sizeof(NativeInstanceTraits<ByteArray>));
}

} // namespace ByteArrayMembers

const ClassTypeDesc* const ByteArrayClass::Interfaces[3] = {&IDataInputClass::TypeDesc, &IDataOutputClass::TypeDesc,
                                                            nullptr};
const ClassTypeDesc ByteArrayClass::TypeDesc{SealedClass, "ByteArray", "flash.utils", &ObjectClass::TypeDesc,
                                             ByteArrayClass::Interfaces};
const ClassRegistration ByteArrayClass::Registration{&TypeDesc,
                                                     ByteArrayMembers::Factory,
                                                     uint8_t(std::size(ByteArrayMembers::ClassMethods)),
                                                     0,
                                                     uint8_t(std::size(ByteArrayMembers::Methods)),
                                                     0,
                                                     ByteArrayMembers::ClassMethods,
                                                     nullptr,
                                                     ByteArrayMembers::Methods,
                                                     nullptr};

} // namespace Vantorium::Wqo
