#include "ui/script/AbcReader.h"

#include "ui/script/AbcFile.h"

#include <cstring>

namespace Vantorium::Wqo {

namespace {

// Entry 0 of the string pool: a zero length field.
constexpr uint8_t EmptyStringEntry[1] = {0};

// Stored namespace kind byte -> internal kind (that of NamespaceKind); other bytes refuse the block.
struct NamespaceForm {
    uint8_t Stored;
    int32_t Kind;
};
constexpr NamespaceForm NamespaceForms[] = {
    {0x08, 0}, // Namespace
    {0x16, 0}, // PackageNamespace
    {0x18, 1}, // ProtectedNamespace
    {0x1A, 2}, // StaticProtectedNs
    {0x05, 3}, // PrivateNs
    {0x19, 4}, // ExplicitNamespace
    {0x17, 5}, // PackageInternalNs
};

// Stored multiname kind byte -> internal kind and the fields that follow, read in the order
// namespace, name, set. TypeName (0x1D) is read on its own; other bytes refuse the block.
struct MultinameForm {
    uint8_t Stored;
    uint8_t Kind;
    bool HasNamespace;
    bool HasName;
    bool HasSet;
};
constexpr MultinameForm MultinameForms[] = {
    {0x07, 0, true, true, false},   // QName
    {0x0D, 8, true, true, false},   // QNameA
    {0x0F, 1, false, true, false},  // RTQName
    {0x10, 9, false, true, false},  // RTQNameA
    {0x11, 5, false, false, false}, // RTQNameL
    {0x12, 13, false, false, false}, // RTQNameLA
    {0x09, 2, false, true, true},   // Multiname
    {0x0E, 10, false, true, true},  // MultinameA
    {0x1B, 6, false, false, true},  // MultinameL
    {0x1C, 14, false, false, true}, // MultinameLA
};
constexpr uint8_t StoredTypeName = 0x1D;

// Smallest encodings, used to hold counts against the bytes left.
constexpr uint64_t MinMethodBytes = 4;     // parameter count, return type, name, flags
constexpr uint64_t MinMetadataBytes = 2;   // name, item count
constexpr uint64_t MinClassBytes = 8;      // instance: name, super, flags, interfaces, init, traits; class: init, traits
constexpr uint64_t MinScriptBytes = 2;     // init, traits
constexpr uint64_t MinBodyBytes = 8;       // method, four limits, code length, exceptions, traits
constexpr uint64_t MinExceptionBytes = 5;
constexpr uint64_t MinTraitBytes = 4;      // name, kind, two fields
constexpr uint64_t MinNamespaceBytes = 2;  // kind, name

bool IsNamespaceConstant(uint32_t kind)
{
    return kind == 0x05 || kind == 0x08 || (kind >= 0x16 && kind <= 0x1A);
}

} // namespace

bool ReadU30(const uint8_t*& pos, const uint8_t* end, uint32_t& value)
{
    const uint8_t* p = pos;
    uint32_t result = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        if (p >= end) return false;
        const uint8_t byte = *p++;
        result |= uint32_t(byte & 0x7F) << shift;
        if (!(byte & 0x80)) break;
    }
    pos = p;
    value = result;
    return true;
}

bool ReadU30At(const uint8_t* code, size_t length, size_t& position, uint32_t& value)
{
    if (position > length) return false;
    const uint8_t* pos = code + position;
    if (!ReadU30(pos, code + length, value)) return false;
    position = size_t(pos - code);
    return true;
}

bool ReadS24At(const uint8_t* code, size_t length, size_t& position, int32_t& value)
{
    if (position > length || length - position < 3) return false;
    const uint8_t* p = code + position;
    uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    if (bits & 0x800000) bits |= 0xFF000000u;
    value = int32_t(bits);
    position += 3;
    return true;
}

bool ReadU16(const uint8_t*& pos, const uint8_t* end, uint16_t& value)
{
    if (end - pos < 2) return false;
    value = uint16_t(pos[0] | pos[1] << 8);
    pos += 2;
    return true;
}

bool ReadDouble(const uint8_t*& pos, const uint8_t* end, double& value)
{
    if (end - pos < 8) return false;
    std::memcpy(&value, pos, sizeof value);
    pos += 8;
    return true;
}

bool MakeSlice(const uint8_t*& pos, const uint8_t* end, AbcSlice& slice)
{
    const uint8_t* p = pos;
    uint32_t length;
    if (!ReadU30(p, end, length) || uint64_t(end - p) < length) return false;
    slice.pData = reinterpret_cast<const char*>(p);
    slice.Length = length;
    pos = p + length;
    return true;
}

AbcReader::AbcReader(const uint8_t* bytes, size_t size)
    : pStart(bytes), pEnd(bytes), pPos(bytes), Size(0), TooLarge(size > 0xFFFFFFFFu)
{
    // The block size is a 32-bit quantity; a larger range is refused by ReadFile.
    if (!TooLarge && bytes) {
        Size = uint32_t(size);
        pEnd = bytes + size;
    }
}

bool AbcReader::U8(uint8_t& value)
{
    if (pPos >= pEnd) return false;
    value = *pPos++;
    return true;
}

bool AbcReader::Fits(uint64_t count, uint64_t minBytes) const
{
    return count <= uint64_t(pEnd - pPos) / minBytes;
}

bool AbcReader::IsValidConstantKind(uint32_t kind)
{
    switch (kind) {
    case 0x00: case 0x01: case 0x03: case 0x04: case 0x05: case 0x06: case 0x08:
    case 0x0A: case 0x0B: case 0x0C:
    case 0x16: case 0x17: case 0x18: case 0x19: case 0x1A:
        return true;
    default:
        return false;
    }
}

bool AbcReader::ConstantInRange(uint32_t kind, uint32_t index) const
{
    const AbcConstPool& pool = pFile->ConstPool;
    switch (kind) {
    case 0x01: return InRange(index, pool.Strings.GetSize());
    case 0x03: return InRange(index, pool.Ints.GetSize());
    case 0x04: return InRange(index, pool.UInts.GetSize());
    case 0x06: return InRange(index, pool.DoubleCount);
    default: return !IsNamespaceConstant(kind) || InRange(index, pool.Namespaces.GetSize());
    }
}

bool AbcReader::ReadFile(AbcFile& file)
{
    file.Clear();
    pFile = &file;
    pPos = pStart;
    ClassCount = 0;
    if (TooLarge || !pStart) return false;
    file.BlockSize = Size;
    if (!ReadU16(pPos, pEnd, file.MinorVersion) || !ReadU16(pPos, pEnd, file.MajorVersion)) return false;
    if (file.MajorVersion != 46 || file.MinorVersion != 16) return false;
    return ReadConstPool() && ReadMethods() && ReadMetadata() && ReadClasses() && ReadScripts() &&
           ReadMethodBodies();
}

// ---- constant pool ----

bool AbcReader::ReadConstPool()
{
    return ReadIntPool() && ReadUIntPool() && ReadDoublePool() && ReadStringPool() && ReadNamespacePool() &&
           ReadNamespaceSetPool() && ReadMultinamePool();
}

bool AbcReader::ReadIntPool()
{
    uint32_t count;
    if (!U30(count)) return false;
    const uint32_t entries = count ? count : 1;
    auto& ints = pFile->ConstPool.Ints;
    if (!Fits(entries - 1, 1) || !ints.Reserve(entries) || !ints.PushBack(0)) return false;
    for (uint32_t i = 1; i < entries; ++i) {
        uint32_t value;
        // Only a five-byte form reaches the sign bit: short forms are never sign-extended.
        if (!U30(value) || !ints.PushBack(int32_t(value))) return false;
    }
    return true;
}

bool AbcReader::ReadUIntPool()
{
    uint32_t count;
    if (!U30(count)) return false;
    const uint32_t entries = count ? count : 1;
    auto& uints = pFile->ConstPool.UInts;
    if (!Fits(entries - 1, 1) || !uints.Reserve(entries) || !uints.PushBack(0)) return false;
    for (uint32_t i = 1; i < entries; ++i) {
        uint32_t value;
        if (!U30(value) || !uints.PushBack(value)) return false;
    }
    return true;
}

bool AbcReader::ReadDoublePool()
{
    uint32_t count;
    if (!U30(count)) return false;
    const uint32_t entries = count ? count : 1;
    if (!Fits(entries - 1, 8)) return false;
    AbcConstPool& pool = pFile->ConstPool;
    pool.DoubleCount = entries;
    pool.pDoubles = pPos;
    pPos += 8 * size_t(entries - 1);
    return true;
}

bool AbcReader::ReadStringPool()
{
    uint32_t count;
    if (!U30(count)) return false;
    const uint32_t entries = count ? count : 1;
    auto& strings = pFile->ConstPool.Strings;
    if (!Fits(entries - 1, 1) || !strings.Reserve(entries) || !strings.PushBack(EmptyStringEntry)) return false;
    for (uint32_t i = 1; i < entries; ++i) {
        const uint8_t* entry = pPos;
        AbcSlice slice;
        if (!MakeSlice(pPos, pEnd, slice) || !strings.PushBack(entry)) return false;
    }
    return true;
}

bool AbcReader::ReadNamespacePool()
{
    uint32_t count;
    if (!U30(count)) return false;
    const uint32_t entries = count ? count : 1;
    auto& namespaces = pFile->ConstPool.Namespaces;
    if (!Fits(entries - 1, MinNamespaceBytes) || !namespaces.Reserve(entries) || !namespaces.PushBack({}))
        return false;
    bool valid = true;
    for (uint32_t i = 1; i < entries; ++i) {
        if (!namespaces.PushBack({})) return false;
        // After a fault the rest stay default and unread.
        if (valid) valid = ReadNamespace(i);
    }
    return valid;
}

bool AbcReader::ReadNamespace(uint32_t index)
{
    AbcConstPool& pool = pFile->ConstPool;
    uint8_t stored;
    uint32_t name;
    if (!U8(stored) || !U30(name)) return false;
    AbcNamespace& ns = pool.Namespaces[index];
    if (name != 0) {
        if (!InRange(name, pool.Strings.GetSize())) return false;
        ns.Name = AbcConstPool::GetString(pool.Strings[name]);
    }
    for (const NamespaceForm& form : NamespaceForms) {
        if (form.Stored == stored) {
            ns.Kind = form.Kind;
            return true;
        }
    }
    ns = {};
    return false;
}

bool AbcReader::ReadNamespaceSetPool()
{
    uint32_t count;
    if (!U30(count)) return false;
    const uint32_t entries = count ? count : 1;
    AbcConstPool& pool = pFile->ConstPool;
    auto& sets = pool.NamespaceSets;
    if (!Fits(entries - 1, 1) || !sets.Reserve(entries) || !sets.PushBack(nullptr)) return false;
    for (uint32_t i = 1; i < entries; ++i) {
        const uint8_t* entry = pPos;
        uint32_t members;
        if (!U30(members) || !Fits(members, 1)) return false;
        for (uint32_t k = 0; k < members; ++k) {
            uint32_t ns;
            if (!U30(ns) || ns == 0 || !InRange(ns, pool.Namespaces.GetSize())) return false;
        }
        if (!sets.PushBack(entry)) return false;
    }
    return true;
}

bool AbcReader::ReadMultinamePool()
{
    uint32_t count;
    if (!U30(count)) return false;
    const uint32_t entries = count ? count : 1;
    auto& multinames = pFile->ConstPool.Multinames;
    if (!Fits(entries - 1, 1) || !multinames.Reserve(entries) || !multinames.PushBack({})) return false;
    bool valid = true;
    for (uint32_t i = 1; i < entries; ++i) {
        if (!multinames.PushBack({})) return false;
        if (valid) valid = ReadMultiname(i);
    }
    if (!valid) return false;
    // Type parameters may name later entries, so they are checked once all are read.
    for (uint32_t i = 1; i < entries; ++i) {
        const int32_t parameter = multinames[i].TypeParameter;
        if (parameter != -1 && !InRange(uint32_t(parameter), entries)) return false;
    }
    return true;
}

bool AbcReader::ReadMultiname(uint32_t index)
{
    const AbcConstPool& pool = pFile->ConstPool;
    auto& multinames = pFile->ConstPool.Multinames;
    AbcMultiname entry;
    uint8_t stored;
    if (!U8(stored)) return false;
    if (stored == StoredTypeName) {
        uint32_t base, parameters, parameter;
        if (!U30(base) || !U30(parameters) || !U30(parameter)) return false;
        // The base must be an earlier entry; one parameter only.
        if (base == 0 || base >= index || parameters != 1 || parameter > 0x7FFFFFFFu) return false;
        entry = multinames[base];
        entry.TypeParameter = int32_t(parameter);
        multinames[index] = entry;
        return true;
    }
    const MultinameForm* form = nullptr;
    for (const MultinameForm& f : MultinameForms)
        if (f.Stored == stored) form = &f;
    if (!form) return false;
    entry.Kind = form->Kind;
    const bool hasNamespace = form->HasNamespace, hasName = form->HasName, hasSet = form->HasSet;
    uint32_t ns = 0, name = 0, set = 0;
    if (hasNamespace && !U30(ns)) return false;
    if (hasName && !U30(name)) return false;
    if (hasSet && !U30(set)) return false;
    if (!InRange(name, pool.Strings.GetSize())) return false;
    if (hasNamespace && !InRange(ns, pool.Namespaces.GetSize())) return false;
    // Set 0 is no set: a name of a set form must name a real one.
    if (hasSet && (set == 0 || !InRange(set, pool.NamespaceSets.GetSize()))) return false;
    entry.NamespaceIndex = int32_t(hasSet ? set : ns);
    entry.NameIndex = int32_t(name);
    multinames[index] = entry;
    return true;
}

// ---- methods and metadata ----

bool AbcReader::ReadMethods()
{
    uint32_t count;
    if (!U30(count) || !Fits(count, MinMethodBytes) || !pFile->Methods.Reserve(count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        if (!pFile->Methods.Append()) return false;
        if (!ReadMethod()) {
            pFile->Methods.RemoveLast();
            return false;
        }
    }
    return true;
}

bool AbcReader::ReadMethod()
{
    AbcMethodInfo& method = *pFile->Methods[pFile->Methods.GetSize() - 1];
    const size_t multinames = pFile->ConstPool.Multinames.GetSize();
    uint32_t params, returnType, name;
    if (!U30(params) || !U30(returnType) || !InRange(returnType, multinames)) return false;
    method.ReturnType = int32_t(returnType);
    if (!Fits(params, 1) || !method.ParamTypes.Reserve(params)) return false;
    for (uint32_t i = 0; i < params; ++i) {
        uint32_t type;
        if (!U30(type) || !InRange(type, multinames) || !method.ParamTypes.PushBack(int32_t(type))) return false;
    }
    // The name is not kept, but it must still name a string.
    if (!U30(name) || !InRange(name, pFile->ConstPool.Strings.GetSize()) || !U8(method.Flags)) return false;
    if (method.Flags & AbcMethodInfo::Flag_HasOptional) {
        uint32_t options;
        if (!U30(options) || options > params || !Fits(options, 2) || !method.Optionals.Reserve(options))
            return false;
        for (uint32_t i = 0; i < options; ++i) {
            uint32_t index;
            uint8_t kind;
            if (!U30(index) || index > 0x7FFFFFFFu || !U8(kind)) return false;
            if (!IsValidConstantKind(kind) || !ConstantInRange(kind, index)) return false;
            if (!method.Optionals.PushBack({int32_t(index), kind})) return false;
        }
    }
    if (method.Flags & AbcMethodInfo::Flag_HasParamNames) {
        if (!Fits(params, 1) || !method.ParamNames.Reserve(params)) return false;
        for (uint32_t i = 0; i < params; ++i) {
            uint32_t paramName;
            if (!U30(paramName) || !InRange(paramName, pFile->ConstPool.Strings.GetSize()) ||
                !method.ParamNames.PushBack(int32_t(paramName)))
                return false;
        }
    }
    return true;
}

bool AbcReader::ReadMetadata()
{
    uint32_t count;
    if (!U30(count) || !Fits(count, MinMetadataBytes) || !pFile->Metadata.Reserve(count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        if (!pFile->Metadata.Append()) return false;
        if (!ReadMetadataEntry()) {
            pFile->Metadata.RemoveLast();
            return false;
        }
    }
    return true;
}

bool AbcReader::ReadMetadataEntry()
{
    AbcMetadata& entry = *pFile->Metadata[pFile->Metadata.GetSize() - 1];
    const auto& strings = pFile->ConstPool.Strings;
    uint32_t name, items;
    if (!U30(name) || !InRange(name, strings.GetSize())) return false;
    if (name != 0) entry.Name = AbcConstPool::GetString(strings[name]);
    if (!U30(items) || !Fits(items, 2) || !entry.Items.Resize(items)) return false;
    // All keys come before all values.
    for (uint32_t i = 0; i < items; ++i) {
        uint32_t key;
        if (!U30(key) || !InRange(key, strings.GetSize())) return false;
        entry.Items[i].Key = int32_t(key);
    }
    for (uint32_t i = 0; i < items; ++i) {
        uint32_t value;
        if (!U30(value) || !InRange(value, strings.GetSize())) return false;
        entry.Items[i].Value = int32_t(value);
    }
    return true;
}

// ---- classes and scripts ----

bool AbcReader::ReadClasses()
{
    uint32_t count;
    if (!U30(count) || !Fits(count, MinClassBytes) || !pFile->Instances.Reserve(count)) return false;
    ClassCount = count;
    for (uint32_t i = 0; i < count; ++i) {
        if (!pFile->Instances.Append()) return false;
        if (!ReadInstance()) {
            pFile->Instances.RemoveLast();
            return false;
        }
    }
    for (uint32_t i = 0; i < count; ++i)
        if (!ReadClass(i)) return false;
    return true;
}

bool AbcReader::ReadInstance()
{
    AbcInstanceInfo& info = *pFile->Instances[pFile->Instances.GetSize() - 1];
    const AbcConstPool& pool = pFile->ConstPool;
    const size_t multinames = pool.Multinames.GetSize();
    uint32_t name, superName, interfaces, init;
    if (!U30(name) || !U30(superName) || !InRange(name, multinames) || !InRange(superName, multinames))
        return false;
    info.Name = int32_t(name);
    info.SuperName = int32_t(superName);
    if (!U8(info.Flags)) return false;
    if (info.Flags & AbcInstanceInfo::Flag_ProtectedNs) {
        uint32_t ns;
        if (!U30(ns) || !InRange(ns, pool.Namespaces.GetSize())) return false;
        info.ProtectedNamespace = int32_t(ns);
    }
    if (!U30(interfaces) || !Fits(interfaces, 1) || !info.Interfaces.Reserve(interfaces)) return false;
    for (uint32_t i = 0; i < interfaces; ++i) {
        uint32_t type;
        if (!U30(type) || !InRange(type, multinames) || !info.Interfaces.PushBack(int32_t(type))) return false;
    }
    if (!U30(init) || !InRange(init, pFile->Methods.GetSize())) return false;
    info.InstanceInit = int32_t(init);
    return ReadTraits(info.InstanceTraits);
}

bool AbcReader::ReadClass(size_t index)
{
    AbcInstanceInfo& info = *pFile->Instances[index];
    uint32_t init;
    if (!U30(init) || !InRange(init, pFile->Methods.GetSize())) return false;
    info.ClassInit = int32_t(init);
    return ReadTraits(info.ClassTraits);
}

bool AbcReader::ReadScripts()
{
    uint32_t count;
    if (!U30(count) || !Fits(count, MinScriptBytes) || !pFile->Scripts.Reserve(count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        if (!pFile->Scripts.Append()) return false;
        if (!ReadScript()) {
            pFile->Scripts.RemoveLast();
            return false;
        }
    }
    return true;
}

bool AbcReader::ReadScript()
{
    AbcScriptInfo& script = *pFile->Scripts[pFile->Scripts.GetSize() - 1];
    uint32_t init;
    if (!U30(init) || !InRange(init, pFile->Methods.GetSize())) return false;
    script.Init = int32_t(init);
    return ReadTraits(script.Traits);
}

// ---- method bodies ----

bool AbcReader::ReadMethodBodies()
{
    uint32_t count;
    if (!U30(count) || !Fits(count, MinBodyBytes) || !pFile->MethodBodies.Reserve(count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        if (!pFile->MethodBodies.Append()) return false;
        if (!ReadMethodBody()) {
            pFile->MethodBodies.RemoveLast();
            return false;
        }
        // A method named by two bodies keeps the later one.
        const AbcMethodBody& body = *pFile->MethodBodies[i];
        pFile->Methods[size_t(body.Method)]->BodyIndex = int32_t(i);
    }
    return true;
}

bool AbcReader::ReadMethodBody()
{
    AbcMethodBody& body = *pFile->MethodBodies[pFile->MethodBodies.GetSize() - 1];
    uint32_t method, maxStack, locals, initScope, maxScope, codeLength, exceptions;
    if (!U30(method) || !InRange(method, pFile->Methods.GetSize())) return false;
    body.Method = int32_t(method);
    if (!U30(maxStack) || !U30(locals) || !U30(initScope) || !U30(maxScope)) return false;
    body.MaxStack = int32_t(maxStack);
    body.LocalCount = int32_t(locals);
    body.InitScopeDepth = int32_t(initScope);
    body.MaxScopeDepth = int32_t(maxScope);
    body.CodePosition = pPos;
    if (!U30(codeLength) || !Fits(codeLength, 1)) return false;
    body.pCode = pPos;
    body.CodeLength = codeLength;
    pPos += codeLength;
    if (!U30(exceptions) || !Fits(exceptions, MinExceptionBytes) || !body.Exceptions.Reserve(exceptions))
        return false;
    const size_t multinames = pFile->ConstPool.Multinames.GetSize();
    for (uint32_t i = 0; i < exceptions; ++i) {
        uint32_t from, to, target, type, name;
        if (!U30(from) || !U30(to) || !U30(target) || !U30(type) || !U30(name)) return false;
        // Code positions are the tracer's to check; the names must be pool entries.
        if (!InRange(type, multinames) || !InRange(name, multinames)) return false;
        const AbcExceptionInfo record{int32_t(from), int32_t(to), int32_t(target), int32_t(type), int32_t(name)};
        if (!body.Exceptions.PushBack(record)) return false;
    }
    return ReadTraits(body.Traits);
}

// ---- traits ----

bool AbcReader::ReadTraits(ArrayData<int32_t>& holder)
{
    uint32_t count;
    if (!U30(count) || !Fits(count, MinTraitBytes) || !holder.Reserve(count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t index = pFile->Traits.GetSize();
        if (!holder.PushBack(int32_t(index))) return false;
        AbcTrait* trait = pFile->Traits.Append();
        if (!trait || !ReadTrait(*trait)) {
            if (trait) pFile->Traits.RemoveLast();
            holder.RemoveAt(holder.GetSize() - 1);
            return false;
        }
    }
    return true;
}

bool AbcReader::ReadTrait(AbcTrait& trait)
{
    const AbcConstPool& pool = pFile->ConstPool;
    const size_t multinames = pool.Multinames.GetSize();
    uint32_t name;
    if (!U30(name) || !InRange(name, multinames) || !U8(trait.KindByte)) return false;
    trait.Name = int32_t(name);
    switch (trait.GetKind()) {
    case AbcTrait::Slot:
    case AbcTrait::Const: {
        uint32_t id, type, value;
        if (!U30(id) || !U30(type) || !U30(value) || !InRange(type, multinames)) return false;
        trait.Id = int32_t(id);
        trait.Index = int32_t(type);
        if (value != 0) {
            uint8_t kind;
            if (!U8(kind) || !IsValidConstantKind(kind) || !ConstantInRange(kind, value)) return false;
            trait.ValueIndex = int32_t(value);
            trait.ValueKind = kind;
        }
        break;
    }
    case AbcTrait::Method:
    case AbcTrait::Getter:
    case AbcTrait::Setter:
    case AbcTrait::Class:
    case AbcTrait::Function: {
        uint32_t id, index;
        if (!U30(id) || !U30(index) || id > 0x7FFFFFFFu) return false;
        const size_t table = trait.GetKind() == AbcTrait::Class ? ClassCount : pFile->Methods.GetSize();
        if (!InRange(index, table)) return false;
        trait.Id = int32_t(id);
        trait.Index = int32_t(index);
        break;
    }
    default: return false;
    }
    if (trait.KindByte & AbcTrait::Attr_Metadata) {
        uint32_t count;
        if (!U30(count) || !Fits(count, 1) || !trait.MetadataIndexes.Reserve(count)) return false;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t index;
            if (!U30(index) || !InRange(index, pFile->Metadata.GetSize()) ||
                !trait.MetadataIndexes.PushBack(int32_t(index)))
                return false;
        }
    }
    return true;
}

} // namespace Vantorium::Wqo
