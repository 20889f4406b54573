// The Ogawa layout underneath an Alembic archive: a 16-byte header ("Ogawa", a frozen byte of 0xff,
// the version 0 1 and the 64-bit offset of the root group), then groups and data blocks anywhere
// in the file. A group is a 64-bit child count followed by that many 64-bit child words; a word
// with its top bit set names a data block (a 64-bit size and the bytes), otherwise a group, and
// offset 0 is the empty group or empty data. All numbers are little-endian.
// Every offset, count and size is checked in 64 bits against the file before anything is read or
// allocated; a failure is false, never a read past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Alembic::Ogawa {

// Where the bytes come from: a file opened by name, or a block of memory (copied).
class Source {
public:
    virtual ~Source() = default;
    virtual uint64_t Size() const = 0;
    // False unless all size bytes at offset were read.
    virtual bool Read(uint64_t offset, void* out, uint64_t size) = 0;

    // Null when the path is not a readable regular file.
    static std::shared_ptr<Source> OpenFile(const char* path);
    static std::shared_ptr<Source> FromMemory(const void* bytes, size_t size);
};

constexpr uint64_t kDataBit = uint64_t(1) << 63;
constexpr uint64_t kEmptyGroup = 0;
constexpr uint64_t kEmptyData = kDataBit;

inline bool IsData(uint64_t word) { return (word & kDataBit) != 0; }
inline uint64_t OffsetOf(uint64_t word) { return word & ~kDataBit; }

class File {
public:
    // False for a file that is not a finished Ogawa file of version 1.
    bool Open(std::shared_ptr<Source> source);
    bool IsOpen() const { return mSource != nullptr; }
    uint64_t Size() const { return mSize; }
    // The root group's word.
    uint64_t Root() const { return mRoot; }

    // The child words of a group word (a data word or a group that does not fit: false).
    bool ReadGroup(uint64_t word, std::vector<uint64_t>& children) const;
    // The size of a data word's block (the empty data is 0 bytes).
    bool DataSize(uint64_t word, uint64_t& size) const;
    // size bytes from skip into the block; false unless they lie inside it.
    bool ReadData(uint64_t word, uint64_t skip, void* out, uint64_t size) const;
    // The whole block, refused above limit bytes.
    bool ReadAll(uint64_t word, std::vector<uint8_t>& out, uint64_t limit = UINT64_MAX) const;

private:
    std::shared_ptr<Source> mSource;
    uint64_t mSize = 0;
    uint64_t mRoot = 0;
};

} // namespace Alembic::Ogawa
