#include "ui/kernel/String.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/kernel/StringBuffer.h"
#include "ui/kernel/UTF8Util.h"
#include "ui/kernel/UnicodeCase.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Vantorium {
namespace {

// The static empty block: size 0 with the all-ASCII flag, a count that never returns to 0.
String::DataDesc sEmptyDesc{String::AsciiFlag, {1}, {0}};

unsigned char FoldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

} // namespace

String::DataDesc* String::EmptyDesc() { return &sEmptyDesc; }

void String::AddRefDesc(DataDesc* desc) { desc->RefCount.fetch_add(1, std::memory_order_relaxed); }

void String::ReleaseDesc(DataDesc* desc)
{
    if (desc->RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1 && desc != &sEmptyDesc) {
        desc->~DataDesc();
        if (GlobalHeap) GlobalHeap->Free(desc);
    }
}

String::DataDesc* String::NewBlock(MemoryHeap* heap, size_t size)
{
    if (!heap) heap = GlobalHeap;
    if (!heap || size > (size_t(1) << 62)) return nullptr;
    void* block = heap->Alloc(size + 16, nullptr);
    if (!block) return nullptr;
    auto* desc = new (block) DataDesc{uint64_t(size), {1}, {0}};
    desc->Data[size] = 0;
    return desc;
}

String::DataDesc* String::Concat(MemoryHeap* heap, const char* a, size_t na, const char* b, size_t nb, bool* failed)
{
    *failed = false;
    if (na + nb == 0) {
        AddRefDesc(&sEmptyDesc);
        return &sEmptyDesc;
    }
    DataDesc* desc = NewBlock(heap, na + nb);
    if (!desc) {
        *failed = true;
        return nullptr;
    }
    if (na) std::memcpy(desc->Data, a, na);
    if (nb) std::memcpy(desc->Data + na, b, nb);
    return desc;
}

void String::SetDesc(DataDesc* desc)
{
    DataDesc* old = Desc();
    pData = reinterpret_cast<uintptr_t>(desc) | Tag();
    ReleaseDesc(old);
}

void String::SetEmptyWithTag(uintptr_t tag)
{
    AddRefDesc(&sEmptyDesc);
    pData = reinterpret_cast<uintptr_t>(&sEmptyDesc) | tag;
}

MemoryHeap* String::GetHeap() const
{
    switch (Tag()) {
    case TagLocal:
        if (GlobalHeap)
            if (MemoryHeap* owner = GlobalHeap->GetOwnerHeap(this)) return owner;
        return GlobalHeap;
    case TagExplicit:
        return pHeap ? pHeap : GlobalHeap;
    default:
        return GlobalHeap;
    }
}

String::String() { SetEmptyWithTag(TagGlobal); }

String::String(const char* text) : String(text, text ? std::strlen(text) : 0) {}

String::String(const char* bytes, size_t size)
{
    SetEmptyWithTag(TagGlobal);
    if (bytes && size) AssignString(bytes, size);
}

String::String(const char* a, const char* b, const char* c)
{
    SetEmptyWithTag(TagGlobal);
    const size_t na = a ? std::strlen(a) : 0, nb = b ? std::strlen(b) : 0, nc = c ? std::strlen(c) : 0;
    if (na + nb + nc == 0) return;
    DataDesc* desc = NewBlock(GlobalHeap, na + nb + nc);
    if (!desc) return;
    if (na) std::memcpy(desc->Data, a, na);
    if (nb) std::memcpy(desc->Data + na, b, nb);
    if (nc) std::memcpy(desc->Data + na + nb, c, nc);
    SetDesc(desc);
}

String::String(const StringBuffer& buffer) : String(buffer.ToCStr(), buffer.GetSize()) {}

String::String(const String& other)
{
    SetEmptyWithTag(TagGlobal);
    CopyFrom(other, GlobalHeap);
}

String::~String() { ReleaseDesc(Desc()); }

// Takes a block whose reference the caller holds: adopted when it lives on heap (or is the empty
// block), else its bytes and flag are copied onto heap. On failure this string is unchanged.
void String::AdoptOrCopy(DataDesc* source, MemoryHeap* sourceHeap, MemoryHeap* heap)
{
    if (source == &sEmptyDesc || sourceHeap == heap) {
        SetDesc(source);
        return;
    }
    DataDesc* desc = NewBlock(heap, source->GetSize());
    if (desc) {
        std::memcpy(desc->Data, source->Data, source->GetSize());
        desc->Size |= source->Size & AsciiFlag;
        SetDesc(desc);
    }
    ReleaseDesc(source);
}

void String::CopyFrom(const String& other, MemoryHeap* heap)
{
    DataDesc* source = other.Desc();
    AddRefDesc(source);
    AdoptOrCopy(source, other.GetHeap(), heap);
}

void String::InitEmptyLocalHeap()
{
    ReleaseDesc(Desc());
    SetEmptyWithTag(TagLocal);
}

void String::InitEmptyOnHeap(MemoryHeap* heap)
{
    ReleaseDesc(Desc());
    SetEmptyWithTag(TagExplicit);
    pHeap = heap;
}

void String::InitLocalHeap(const char* text)
{
    InitEmptyLocalHeap();
    if (text) AssignString(text, std::strlen(text));
}

// other may be this string: its block and heap are taken before the tag changes.
void String::InitCopyOnHeap(const String& other, MemoryHeap* heap)
{
    DataDesc* source = other.Desc();
    MemoryHeap* sourceHeap = other.GetHeap();
    AddRefDesc(source);
    InitEmptyOnHeap(heap ? heap : sourceHeap);
    AdoptOrCopy(source, sourceHeap, GetHeap());
}

void String::InitCopyLocalHeap(const String& other)
{
    DataDesc* source = other.Desc();
    MemoryHeap* sourceHeap = other.GetHeap();
    AddRefDesc(source);
    InitEmptyLocalHeap();
    AdoptOrCopy(source, sourceHeap, GetHeap());
}

String& String::operator=(const String& other)
{
    if (this != &other) CopyFrom(other, GetHeap());
    return *this;
}

String& String::operator=(const char* text)
{
    AssignString(text, text ? std::strlen(text) : 0);
    return *this;
}

void String::AssignString(const char* bytes, size_t size)
{
    bool failed;
    DataDesc* desc = Concat(GetHeap(), bytes, bytes ? size : 0, nullptr, 0, &failed);
    if (!failed) SetDesc(desc);
}

void String::AssignString(const InitStruct& init, size_t size)
{
    if (size == 0) {
        AddRefDesc(&sEmptyDesc);
        SetDesc(&sEmptyDesc);
        return;
    }
    DataDesc* desc = NewBlock(GetHeap(), size);
    if (!desc) return;
    init.InitString(desc->Data, size);
    SetDesc(desc);
}

void String::AppendString(const char* bytes, intptr_t size)
{
    if (!bytes) return;
    const size_t n = size < 0 ? std::strlen(bytes) : size_t(size);
    if (n == 0) return;
    bool failed;
    DataDesc* desc = Concat(GetHeap(), ToCStr(), GetSize(), bytes, n, &failed);
    if (!failed) SetDesc(desc);
}

void String::AppendString(const char16_t* units, intptr_t count)
{
    if (!units) return;
    const intptr_t extra = UTF8Util::GetEncodeStringSize(units, count);
    if (extra == 0) return;
    const size_t old = GetSize();
    DataDesc* desc = NewBlock(GetHeap(), old + size_t(extra));
    if (!desc) return;
    std::memcpy(desc->Data, ToCStr(), old);
    UTF8Util::EncodeString(desc->Data + old, units, count);
    SetDesc(desc);
}

void String::AppendString(const String& other)
{
    const bool ascii = Desc()->IsAscii() && other.Desc()->IsAscii();
    if (other.IsEmpty()) return;
    bool failed;
    DataDesc* desc = Concat(GetHeap(), ToCStr(), GetSize(), other.ToCStr(), other.GetSize(), &failed);
    if (failed) return;
    if (ascii) desc->Size |= AsciiFlag;
    SetDesc(desc);
}

void String::AppendChar(uint32_t ch)
{
    char buffer[8];
    intptr_t n = 0;
    UTF8Util::EncodeChar(buffer, &n, ch);
    AppendString(buffer, n);
}

String String::operator+(const String& other) const
{
    String result(*this);
    result.AppendString(other);
    return result;
}

String String::operator+(const char* text) const
{
    String result(*this);
    result.AppendString(text);
    return result;
}

void String::Clear()
{
    AddRefDesc(&sEmptyDesc);
    SetDesc(&sEmptyDesc);
}

size_t String::GetLength() const
{
    DataDesc* desc = Desc();
    if (desc->IsAscii()) return desc->GetSize();
    const size_t length = size_t(UTF8Util::GetLength(desc->Data, intptr_t(desc->GetSize())));
    // Every reader that counts sets the same bit.
    if (length == desc->GetSize()) __atomic_fetch_or(&desc->Size, AsciiFlag, __ATOMIC_RELAXED);
    return length;
}

uint32_t String::GetCharAt(size_t index) const
{
    const DataDesc* desc = Desc();
    if (desc->IsAscii()) return index < desc->GetSize() ? static_cast<unsigned char>(desc->Data[index]) : 0;
    return UTF8Util::GetCharAt(intptr_t(index), desc->Data, intptr_t(desc->GetSize()));
}

String String::Substring(size_t start, size_t end) const
{
    const size_t length = GetLength();
    if (end > length) end = length;
    if (start >= length || start >= end) return String();
    const DataDesc* desc = Desc();
    if (desc->IsAscii()) return String(desc->Data + start, end - start);
    const intptr_t size = intptr_t(desc->GetSize());
    const intptr_t from = UTF8Util::GetByteIndex(intptr_t(start), desc->Data, size);
    const intptr_t bytes = UTF8Util::GetByteIndex(intptr_t(end - start), desc->Data + from, size - from);
    return String(desc->Data + from, size_t(bytes));
}

String String::MapCase(uint16_t (*map)(uint16_t)) const
{
    const DataDesc* desc = Desc();
    const char* p = desc->Data;
    const char* const end = p + desc->GetSize();
    String result;
    if (p == end) return result;
    // One block of the text's size, which most mappings keep; a mapped character that needs more
    // grows it by half, so a long text is copied a few times at most (growing by a chunk at a
    // time copied it over and over). The block is trimmed to the result at the end.
    size_t capacity = desc->GetSize();
    DataDesc* block = NewBlock(result.GetHeap(), capacity);
    if (!block) return result;
    intptr_t used = 0;
    while (p < end) {
        uint32_t ch = UTF8Util::DecodeNextChar(&p, end);
        if (ch <= 0xFFFF) ch = map(uint16_t(ch));
        const size_t need = size_t(used) + size_t(UTF8Util::GetEncodeCharSize(ch));
        if (need > capacity) {
            capacity = std::max(need, capacity + capacity / 2);
            DataDesc* larger = NewBlock(result.GetHeap(), capacity);
            if (larger) std::memcpy(larger->Data, block->Data, size_t(used));
            ReleaseDesc(block);
            if (!larger) return result;
            block = larger;
        }
        UTF8Util::EncodeChar(block->Data, &used, ch);
    }
    if (used == 0) {
        ReleaseDesc(block);
        return result;
    }
    if (size_t(used) < capacity)
        if (void* trimmed = GlobalHeap->Realloc(block, uint64_t(used) + 16)) block = static_cast<DataDesc*>(trimmed);
    block->Size = uint64_t(used);
    block->Data[used] = 0;
    result.SetDesc(block);
    return result;
}

String String::ToLower() const { return MapCase(&ToLowerChar); }

String String::ToUpper() const { return MapCase(&ToUpperChar); }

uint64_t String::Hash(const void* bytes, size_t size, uint64_t seed)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    uint64_t h = seed;
    while (size) h = (h * 33) ^ p[--size];
    return h;
}

uint64_t String::HashNoCase(const void* bytes, size_t size, uint64_t seed)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    uint64_t h = seed;
    while (size) h = (h * 33) ^ FoldAscii(p[--size]);
    return h;
}

int String::CompareNoCase(const char* bytes, size_t size, const char* text)
{
    const auto* a = reinterpret_cast<const unsigned char*>(bytes);
    const auto* b = reinterpret_cast<const unsigned char*>(text ? text : "");
    size_t i = 0;
    for (; i < size; ++i) {
        const int d = int(FoldAscii(a[i])) - int(FoldAscii(b[i]));
        if (d) return d;
        if (b[i] == 0) return int(size - i); // a NUL in the bytes met the text's end
    }
    return -int(std::strlen(reinterpret_cast<const char*>(b + i)));
}

// The byte offset of the extension's '.', or -1: the last '.' after the last separator.
static intptr_t FindExtensionStart(const char* path)
{
    intptr_t start = -1;
    if (!path) return start;
    for (const char* p = path;;) {
        const char* at = p;
        const uint32_t ch = UTF8Util::DecodeNextChar(&p);
        if (ch == 0) break;
        if (ch == '.') start = at - path;
        else if (ch == '/' || ch == '\\') start = -1;
    }
    return start;
}

String String::ExtensionOf(const String& path)
{
    const intptr_t start = FindExtensionStart(path.ToCStr());
    if (start < 0) return String();
    return String(path.ToCStr() + start);
}

bool String::HasExtension(const char* path) { return FindExtensionStart(path) >= 0; }

String& String::RemoveExtension()
{
    const intptr_t start = FindExtensionStart(ToCStr());
    // The new block is filled before the old one is released.
    if (start >= 0) AssignString(ToCStr(), size_t(start));
    return *this;
}

} // namespace Vantorium
