// qzString and qzWString: the cache library's own string classes. qzString holds narrow text;
// qzWString holds wide text (UTF-16 code units in char16_t) and hands out narrow forms of it,
// cached until the text changes. Narrow text is UTF-8 in both encodings (1 "UTF-8" and 0 "the
// locale"): nothing here depends on the process locale. Positions, lengths and counts are unsigned
// 32-bit, npos (0xFFFFFFFF) meaning "not found" or "to the end". Every buffer comes from the SDK
// allocator. A position beyond the length makes an edit do nothing (and a part empty) instead of
// throwing: no exception leaves the library.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

#include "sdk/core/QelMemory.h"

// Standard containers of the library allocate through QelMalloc/QelFree.
template <typename T> struct qzAllocator {
    using value_type = T;
    qzAllocator() = default;
    template <typename U> qzAllocator(const qzAllocator<U>&) {}
    T* allocate(size_t n)
    {
        void* block = QelMalloc(n * sizeof(T));
        if (!block) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) { QelFree(block); }
    template <typename U> bool operator==(const qzAllocator<U>&) const { return true; }
};

using qzNarrowText = std::basic_string<char, std::char_traits<char>, qzAllocator<char>>;
using qzWideText = std::basic_string<char16_t, std::char_traits<char16_t>, qzAllocator<char16_t>>;

inline constexpr uint32_t qzNpos = 0xFFFFFFFFu;

class qzStringBase {
public:
    static constexpr uint32_t npos = qzNpos;

    virtual ~qzStringBase() = default;
    virtual bool IsEmpty() const { return Length() == 0; }
    virtual bool IsNull() const { return IsEmpty(); }
    virtual uint32_t Length() const = 0;
    virtual uint32_t FirstIndex() const { return 0; }
    virtual uint32_t LastIndex() const { return Length() == 0 ? 0 : Length() - 1; }
    virtual uint32_t Capacity() const = 0;
    // Grows the buffer to n units keeping the text; nothing when n is below Length or equals
    // Capacity. Returns Capacity.
    virtual uint32_t Reserve(uint32_t n) = 0;
    virtual uint32_t LengthLimit() const = 0;

    bool IsValidIndex(uint32_t i) const { return i < Length(); }
    bool IsValidRange(uint32_t pos, uint32_t count) const
    {
        return pos < Length() && (count == npos || count <= Length());
    }
};

// The operations both classes share, over their code unit.
template <typename Derived, typename Unit> class qzStringOps : public qzStringBase {
public:
    using Text = std::basic_string<Unit, std::char_traits<Unit>, qzAllocator<Unit>>;
    using Predicate = bool (*)(uint32_t unit);

    uint32_t Length() const override { return uint32_t(Get().size()); }
    uint32_t Capacity() const override { return uint32_t(Get().capacity()); }
    uint32_t Reserve(uint32_t n) override;
    uint32_t LengthLimit() const override { return 0xFFFFFFFEu; }

    const Unit* CStr() const { return Get().c_str(); }
    uint32_t At(uint32_t i) const { return uint32_t(std::make_unsigned_t<Unit>(Get()[i])); }
    const Unit* PtrAt(uint32_t i) const { return Get().c_str() + i; }
    uint32_t ByteSize() const { return (Length() + 1) * uint32_t(sizeof(Unit)); }
    // A QelMalloc copy with its terminating zero; the caller frees it.
    Unit* NewCopy() const;
    bool IsAscii() const;

    Derived& Assign(const Derived& other);
    Derived& operator=(const Derived& other) { return Assign(other); }
    Derived& Append(const Unit* text);
    Derived& Append(Unit unit);
    Derived& operator+=(const Derived& other) { return static_cast<Derived*>(this)->Append(other); }
    Derived& operator+=(const Unit* text) { return Append(text); }
    Derived& operator+=(Unit unit) { return Append(unit); }
    Derived& Prepend(const Derived& other) { return Insert(0, other); }
    Derived& Prepend(const Unit* text) { return Insert(0, text); }
    Derived& Prepend(Unit unit) { return Insert(0, unit); }
    Derived& Insert(uint32_t pos, const Derived& other);
    Derived& Insert(uint32_t pos, const Unit* text);
    Derived& Insert(uint32_t pos, Unit unit);
    Derived& Replace(uint32_t pos, uint32_t count, const Derived& other);
    Derived& Replace(uint32_t pos, uint32_t count, const Unit* text);
    Derived& Replace(uint32_t pos, uint32_t count, Unit unit);
    Derived& Erase(uint32_t pos = 0, uint32_t count = npos);
    void Swap(Derived& other);

    Derived& TrimLeading(Unit unit);
    Derived& TrimTrailing(Unit unit);
    Derived& TrimLeadingSpace();
    Derived& TrimTrailingSpace();
    Derived& ToUpper();
    Derived& ToLower();

    Derived Substring(uint32_t pos, uint32_t count = npos) const;

    uint32_t Find(const Derived& what, uint32_t from = 0) const { return Find(what.CStr(), from); }
    uint32_t Find(const Unit* what, uint32_t from = 0) const;
    uint32_t Find(Unit unit, uint32_t from = 0) const;
    uint32_t FindIf(Predicate predicate, uint32_t from = 0) const;
    uint32_t ReverseFind(const Derived& what, uint32_t from = npos) const { return ReverseFind(what.CStr(), from); }
    uint32_t ReverseFind(const Unit* what, uint32_t from = npos) const;
    uint32_t ReverseFind(Unit unit, uint32_t from = npos) const;
    uint32_t ReverseFindIf(Predicate predicate, uint32_t from = npos) const;

    // Ordinal by code unit (unsigned), then by length.
    int Compare(const Derived& other) const;
    int CompareNoCase(const Derived& other) const;
    // Collation by character (Unicode code point), the same in every process locale.
    int CompareCollate(const Derived& other) const;
    int CompareCollateNoCase(const Derived& other) const;
    // Hidden friends taking the derived type on both sides: a member here would need the derived
    // object converted to this base, and C++20's reversed candidate would then tie with it.
    friend bool operator==(const Derived& a, const Derived& b) { return a.Compare(b) == 0; }
    friend bool operator!=(const Derived& a, const Derived& b) { return a.Compare(b) != 0; }
    bool operator<(const Derived& o) const { return Compare(o) < 0; }
    bool operator<=(const Derived& o) const { return Compare(o) <= 0; }
    bool operator>(const Derived& o) const { return Compare(o) > 0; }
    bool operator>=(const Derived& o) const { return Compare(o) >= 0; }
    friend Derived operator+(const Derived& a, const Derived& b)
    {
        Derived result(a);
        result.Append(b);
        return result;
    }

protected:
    const Text& Get() const { return static_cast<const Derived*>(this)->TextRef(); }
    Text& Edit() { return static_cast<Derived*>(this)->EditText(); }
    Derived& Self() { return *static_cast<Derived*>(this); }
};

class qzString : public qzStringOps<qzString, char> {
public:
    qzString();
    qzString(const char* text);
    qzString(const char* text, uint32_t length);
    explicit qzString(char unit);
    qzString(uint32_t count, char unit);
    qzString(const qzString& other);
    ~qzString() override;

    virtual qzString& Append(const qzString& other);
    using qzStringOps::Append;
    qzString& Assign(const char* text);
    using qzStringOps::Assign;
    qzString& operator=(const qzString& other) { return qzStringOps::Assign(other); }
    qzString& operator=(const char* text) { return Assign(text); }

    // On success the text is replaced and its length returned; npos (text unchanged) otherwise,
    // an empty result included.
    uint32_t Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    uint32_t Format(uint32_t initialSize, const char* format, ...) __attribute__((format(printf, 3, 4)));
    uint32_t VFormat(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
    uint32_t VFormat(uint32_t initialSize, const char* format, va_list args) __attribute__((format(printf, 3, 0)));

private:
    friend class qzStringOps<qzString, char>;
    const qzNarrowText& TextRef() const { return *mText; }
    qzNarrowText& EditText() { return *mText; }
    qzNarrowText* mText;
};

class qzWString : public qzStringOps<qzWString, char16_t> {
public:
    qzWString();
    qzWString(const char* text, int encoding);
    qzWString(const char16_t* text);
    qzWString(const char16_t* text, uint32_t length);
    qzWString(const qzString& text, int encoding);
    qzWString(char unit, int encoding);
    explicit qzWString(char16_t unit);
    qzWString(uint32_t count, char unit, int encoding);
    qzWString(uint32_t count, char16_t unit);
    qzWString(const qzWString& other);
    ~qzWString() override;

    virtual qzWString& Append(const qzWString& other);
    using qzStringOps::Append;
    using qzStringOps::Assign;
    qzWString& Assign(const char16_t* text);
    qzWString& Assign(const char* text, int encoding);
    qzWString& Assign(const qzString& text, int encoding);
    qzWString& operator=(const qzWString& other) { return qzStringOps::Assign(other); }
    qzWString& operator=(const char16_t* text) { return Assign(text); }

    // Narrow forms, cached until the text changes or another encoding is asked for.
    const char* Narrow(int encoding) const;
    const char* Utf8() const { return Narrow(1); }
    const char* LocaleText() const { return Narrow(0); }
    uint32_t NarrowByteSize(int encoding) const;
    uint32_t Utf8ByteSize() const { return NarrowByteSize(1); }
    char* NewNarrowCopy(int encoding) const;
    qzString ToString() const { return qzString(Utf8()); }

    // Replacements never overlap and inserted text is not searched again.
    qzWString& ReplaceAll(const qzWString& from, const qzWString& to);

    // Conversions s and c take narrow arguments, S and C wide ones (the library's wide formats).
    uint32_t Format(const char16_t* format, ...);
    uint32_t Format(uint32_t initialSize, const char16_t* format, ...);
    uint32_t Format(const char* format, ...);
    uint32_t VFormat(const char16_t* format, va_list args);
    uint32_t VFormat(uint32_t initialSize, const char16_t* format, va_list args);

    // Whether the cached narrow form is out of date (for tests of the cache).
    bool IsNarrowStale() const;

private:
    friend class qzStringOps<qzWString, char16_t>;
    struct Record;
    const qzWideText& TextRef() const;
    qzWideText& EditText(); // marks the narrow form stale
    Record* mRecord;
};

// Free functions.
qzString* qzNewString(const char* text);
template <typename T> void qzDeleteObject(T* object) { QelDelete(object); }
void qzSwap(qzWString& a, qzWString& b);

// Character functions. Narrow forms test the low byte with ASCII rules (a byte of 0x80 or more is
// in no class); wide forms use Unicode's classes.
bool qzIsAscii(int c);
bool qzIsUpper(int c);
bool qzIsLower(int c);
bool qzIsDigit(int c);
bool qzIsHexDigit(int c);
bool qzIsSpace(int c);
bool qzIsControl(int c);
bool qzIsAlnum(int c);
bool qzIsAlpha(int c);
bool qzIsPunct(int c);
bool qzIsPrint(int c);
bool qzIsGraph(int c);
bool qzIsLineBreak(int c);
bool qzIsTab(int c);
int qzToLower(int c);
int qzToUpper(int c);
bool qzIsAscii(char16_t c);
bool qzIsUpper(char16_t c);
bool qzIsLower(char16_t c);
bool qzIsDigit(char16_t c);
bool qzIsHexDigit(char16_t c);
bool qzIsSpace(char16_t c);
bool qzIsControl(char16_t c);
bool qzIsAlnum(char16_t c);
bool qzIsAlpha(char16_t c);
bool qzIsPunct(char16_t c);
bool qzIsPrint(char16_t c);
bool qzIsGraph(char16_t c);
bool qzIsLineBreak(char16_t c);
bool qzIsTab(char16_t c);
bool qzIsExtraLetter(char16_t c);
char16_t qzToLower(char16_t c);
char16_t qzToUpper(char16_t c);

char qzNarrowReplacementChar();
char16_t qzWideReplacementChar();

// Conversions. Narrow text of either encoding is UTF-8. Lengths of -1 mean zero-terminated (the
// terminator is then counted, as in the UTF-8 converters of the original interface).
int qzLocaleToWide(const char* src, int srcLength, char16_t* dst, int dstCount);
int qzWideToLocale(const char16_t* src, char* dst, int dstSize, bool* lossless);
int qzUtf8ToWide(const char* src, int srcLength, char16_t* dst, int dstCount, bool keepBom);
int qzWideToUtf8(const char16_t* src, int srcCount, char* dst, int dstSize);
int qzUtf8BomLength(const char* text, int length);

// A result n counts only when 0 <= n < size - 1; -1 otherwise.
int qzSnprintf(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int qzVsnprintf(char* buffer, size_t size, const char* format, va_list args) __attribute__((format(printf, 3, 0)));
// The format is rewritten by qzFixWideFormat, then formatted by the library's own wide formatter
// (whose letters follow the classic wide printf: s and c wide, S and C narrow). As the caller writes
// them, s and c therefore take narrow arguments and S and C wide ones; ls and lc are always wide and
// hs and hc always narrow. The n conversion is refused (nothing is stored through an argument).
int qzSnwprintf(char16_t* buffer, size_t count, const char16_t* format, ...);
int qzVsnwprintf(char16_t* buffer, size_t count, const char16_t* format, va_list args);
// A QelMalloc copy of the format with the case of each conversion letter s, S, c and C swapped.
char16_t* qzFixWideFormat(const char16_t* format);
