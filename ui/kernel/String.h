// String: the kernel's immutable shared UTF-8 string. Copies share one reference-counted data
// block, and a block never changes after it was filled: every modifying operation builds a new
// block and releases the old one. Results with zero bytes use one static empty block instead of
// allocating. The low two bits of the block pointer say where this string allocates its blocks:
// 0 the global heap, 1 the heap that holds the String object itself, 2 the heap kept in the
// second word. (The second word is always present, so any String may be bound to a heap.)
// When a block cannot be allocated the string is left as it was (a new string is empty).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Vantorium {

class MemoryHeap;
class StringBuffer;

class String {
public:
    // The data block: byte count (top bit: all characters are ASCII), atomic count, bytes, NUL.
    struct DataDesc {
        uint64_t Size;
        std::atomic<int32_t> RefCount;
        // The bytes run on past the struct (one element declared, the form the bounds checks
        // know as a flexible array); the block keeps its 16-byte head.
        char Data[1];

        size_t GetSize() const { return size_t(Size & ~AsciiFlag); }
        bool IsAscii() const { return (Size & AsciiFlag) != 0; }
    };
    static constexpr uint64_t AsciiFlag = uint64_t(1) << 63;

    // Fills a new block in place: InitString writes exactly size bytes.
    class InitStruct {
    public:
        virtual ~InitStruct() = default;
        virtual void InitString(char* buffer, size_t size) const = 0;
    };

    String();
    String(const char* text);
    String(const char* bytes, size_t size);
    String(const char* a, const char* b, const char* c);
    explicit String(const StringBuffer& buffer);
    String(const String& other);
    ~String();

    void InitEmptyLocalHeap();
    void InitEmptyOnHeap(MemoryHeap* heap);
    void InitLocalHeap(const char* text);
    void InitCopyOnHeap(const String& other, MemoryHeap* heap);
    void InitCopyLocalHeap(const String& other);

    String& operator=(const String& other);
    String& operator=(const char* text);
    void AssignString(const char* bytes, size_t size);
    void AssignString(const InitStruct& init, size_t size);

    // size -1: up to the NUL.
    void AppendString(const char* bytes, intptr_t size = -1);
    // 16-bit units, each written as 1, 2 or 3 bytes; count -1: up to the 0 unit.
    void AppendString(const char16_t* units, intptr_t count = -1);
    void AppendString(const String& other);
    void AppendChar(uint32_t ch);

    String operator+(const String& other) const;
    String operator+(const char* text) const;

    void Clear();

    const char* ToCStr() const { return Desc()->Data; }
    size_t GetSize() const { return Desc()->GetSize(); }
    bool IsEmpty() const { return GetSize() == 0; }
    // Number of code points.
    size_t GetLength() const;
    // The code point at a character index (0 past the end).
    uint32_t GetCharAt(size_t index) const;
    // Characters start up to end (not included); empty unless start < length and start < end.
    String Substring(size_t start, size_t end) const;
    String ToLower() const;
    String ToUpper() const;
    // The heap new blocks of this string come from.
    MemoryHeap* GetHeap() const;

    // h = (h * 33) xor byte over the bytes from the last to the first; callers seed 5381.
    static uint64_t Hash(const void* bytes, size_t size, uint64_t seed);
    // The same with 'A'-'Z' folded to 'a'-'z'.
    static uint64_t HashNoCase(const void* bytes, size_t size, uint64_t seed);
    // ASCII-folded comparison of size bytes with a NUL-terminated text: the difference of the
    // first differing folded bytes, else size minus the text's length.
    static int CompareNoCase(const char* bytes, size_t size, const char* text);

    // Path extensions: the last '.' after the last '/' or '\'.
    static String ExtensionOf(const String& path);
    static bool HasExtension(const char* path);
    String& RemoveExtension();

    // The block of this string, for callers that read its fields.
    const DataDesc* GetDataDesc() const { return Desc(); }

private:
    enum : uintptr_t { TagGlobal = 0, TagLocal = 1, TagExplicit = 2, TagMask = 3 };

    DataDesc* Desc() const { return reinterpret_cast<DataDesc*>(pData & ~uintptr_t(TagMask)); }
    uintptr_t Tag() const { return pData & TagMask; }
    // Points at a new block (whose reference is adopted), keeping the tag, and releases the old one.
    void SetDesc(DataDesc* desc);
    void SetEmptyWithTag(uintptr_t tag);
    static DataDesc* EmptyDesc();
    static DataDesc* NewBlock(MemoryHeap* heap, size_t size);
    static void AddRefDesc(DataDesc* desc);
    static void ReleaseDesc(DataDesc* desc);
    // A new block of a + b on heap; null when it cannot be had or both are empty (the empty block).
    static DataDesc* Concat(MemoryHeap* heap, const char* a, size_t na, const char* b, size_t nb, bool* failed);
    String MapCase(uint16_t (*map)(uint16_t)) const;
    void CopyFrom(const String& other, MemoryHeap* heap);
    void AdoptOrCopy(DataDesc* source, MemoryHeap* sourceHeap, MemoryHeap* heap);

    uintptr_t pData;
    MemoryHeap* pHeap = nullptr;
};

} // namespace Vantorium
