// ASStringNode: one interned script string of an ASStringManager. The node and its bytes (with a
// NUL after them) live in one block of the manager's heap, except for constant nodes, whose bytes
// stay with the caller. The count is plain: script strings belong to the movie's thread. Equal
// texts of one manager are one node, so string equality is pointer equality. A node being built
// by appends (Flag_Pending) is the exception: it is held by one ASString only, is in no table and
// has no hash yet, and its handle interns it before anything else can see it.
//
// A long text made by joining two values reads its bytes from a growable buffer it shares with the
// texts it was built from (ASStringManager::CreateJoinedNode): the next join extends the buffer in
// place when the text ends where the buffer's used bytes end, and the shorter texts keep their own
// size. Only the text at the used end has its NUL: CStr gives a shorter one a copy of its own, and
// seals the buffer at the end of the one at the used end.
//
// Character positions of a text that is not all ASCII are found through a table of the byte
// offset of every IndexStride-th character, made on the first position asked for and kept with the
// node, so a walk over a long text costs a short decode per step instead of a walk from its start;
// the manager also remembers the last position asked for, from which the next step goes on.
#pragma once

#include <cstdint>

namespace Vantorium::Wqo {

class ASStringManager;
struct ASStringBuffer;

class ASStringNode {
public:
    enum : uint32_t {
        HashMask = 0x00FFFFFF,
        Flag_ConstText = 0x01000000, // the bytes belong to the caller
        Flag_Builtin = 0x02000000,   // the manager's empty and null nodes, never freed by a release
        Flag_Ascii = 0x08000000,     // every character is below 128 (set once the length was counted)
        Flag_LengthKnown = 0x10000000,
        Flag_Joined = 0x20000000,  // made by appending: a join onto it keeps room for more
        Flag_Pending = 0x40000000, // being appended to: not interned, Length holds the byte capacity
    };

    const char* pData;
    ASStringManager* pManager;
    ASStringNode* pLower; // lower-case twin (counted unless it is the node itself)
    int32_t RefCount;
    uint32_t Flags; // low 24 bits: the hash
    uint32_t Size;  // bytes
    uint32_t Length; // characters, valid with Flag_LengthKnown; the capacity of a pending node
    uint32_t* pCharIndex; // byte offset of characters 0, IndexStride, 2 x IndexStride...; null until asked
    ASStringBuffer* pBuffer; // the shared buffer pData points into; null when the bytes follow the node

    // Characters between two entries of the table; shorter texts keep none.
    static constexpr uint32_t IndexStride = 32;

    void AddRef() { ++RefCount; }
    void Release()
    {
        if (--RefCount == 0) ReleaseNode();
    }
    // The count reached 0: the node leaves its manager and its memory is freed.
    void ReleaseNode();

    uint32_t GetHash() const { return Flags & HashMask; }
    // The bytes with a NUL after them. A text that a longer one has overtaken in their shared
    // buffer moves to a copy of its own first (and keeps reading the buffer should the heap be out
    // of memory: the size is right, the NUL then comes later).
    const char* CStr() { return pBuffer ? SharedCStr() : pData; }
    bool IsAscii() const { return (Flags & Flag_Ascii) != 0; }
    // Characters; the first call counts them and records the all-ASCII flag.
    uint32_t GetLength();
    // The byte offset of a character; the byte size for an index at or past the length.
    uint32_t GetByteOffset(uint32_t index);
    // The number of characters that start before a byte offset.
    uint32_t GetCharIndex(uint32_t offset);

private:
    const char* SharedCStr();
    // The offset table, made when the text is long enough and the heap has room; else null.
    const uint32_t* CharIndex();
};

} // namespace Vantorium::Wqo
