// AbcReader: reads one ABC block (version 46.16) into an AbcFile and answers whether it is valid.
// It resolves no name and makes no script object. Blocks come from movies and files, so every
// read stops at the block's end, every count is held against the bytes left before anything is
// reserved for it, and every index into a pool or table of the block must name one of its
// entries: indexes are checked as they are read (a typed name's base must be an earlier entry),
// and the type parameters of typed names, which may name later entries, once the pool is read.
// Beyond the format's own rules a block is refused for a multiname of the set forms naming set 0,
// more optional parameters than parameters, and a default value of an unknown constant kind.
//
// The primitive readers below serve the tracer and the VM as well: each answers false, leaving
// the position where it was, when the bytes end before the value does.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/script/AbcSlice.h"

#include <cstddef>
#include <cstdint>

namespace Vantorium::Wqo {

class AbcFile;
struct AbcTrait;

// The variable-length form of counts and indexes: up to five bytes, seven bits each, least
// significant first; the fifth byte ends it whatever its high bit, and bits past the 32nd are lost.
bool ReadU30(const uint8_t*& pos, const uint8_t* end, uint32_t& value);
bool ReadU30At(const uint8_t* code, size_t length, size_t& position, uint32_t& value);
// Three little-endian bytes, sign-extended (branch offsets).
bool ReadS24At(const uint8_t* code, size_t length, size_t& position, int32_t& value);
bool ReadU16(const uint8_t*& pos, const uint8_t* end, uint16_t& value);
bool ReadDouble(const uint8_t*& pos, const uint8_t* end, double& value);
// A string: its u30 byte length, then the bytes.
bool MakeSlice(const uint8_t*& pos, const uint8_t* end, AbcSlice& slice);

class AbcReader {
public:
    // The bytes stay the caller's; a file read from them points into them.
    AbcReader(const uint8_t* bytes, size_t size);

    bool ReadFile(AbcFile& file);
    // The default-value kinds a slot, constant or optional parameter may name.
    static bool IsValidConstantKind(uint32_t kind);

private:
    bool ReadConstPool();
    bool ReadIntPool();
    bool ReadUIntPool();
    bool ReadDoublePool();
    bool ReadStringPool();
    bool ReadNamespacePool();
    bool ReadNamespace(uint32_t index);
    bool ReadNamespaceSetPool();
    bool ReadMultinamePool();
    bool ReadMultiname(uint32_t index);
    bool ReadMethods();
    bool ReadMethod();
    bool ReadMetadata();
    bool ReadMetadataEntry();
    bool ReadClasses();
    bool ReadInstance();
    bool ReadClass(size_t index);
    bool ReadScripts();
    bool ReadScript();
    bool ReadMethodBodies();
    bool ReadMethodBody();
    bool ReadTraits(ArrayData<int32_t>& holder);
    bool ReadTrait(AbcTrait& trait);

    bool U30(uint32_t& value) { return ReadU30(pPos, pEnd, value); }
    bool U8(uint8_t& value);
    // Whether count entries of at least minBytes each can still follow.
    bool Fits(uint64_t count, uint64_t minBytes) const;
    // An index of a pool or table of size entries.
    static bool InRange(uint32_t index, size_t size) { return index < size; }
    // A default value's index against the pool its kind names.
    bool ConstantInRange(uint32_t kind, uint32_t index) const;

    const uint8_t* pStart;
    const uint8_t* pEnd;
    const uint8_t* pPos;
    uint32_t Size;
    bool TooLarge;
    AbcFile* pFile = nullptr;
    // The class count the block announced, for class traits read before the classes are.
    uint32_t ClassCount = 0;
};

} // namespace Vantorium::Wqo
