// QelString: the SDK's one string type, a value of a single pointer to NUL-terminated bytes.
// Invariants: the pointer is never null; every empty string made by the class points at one shared,
// static, zero-filled buffer that is never written or freed; any other buffer came from
// QelMalloc/QelRealloc, is owned by exactly one string and is exactly Length() + 1 bytes.
// The length is not stored: it is the count of bytes before the first NUL.
// Every change reallocates to the exact size; allocation failure leaves a valid string.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>

class QelString {
public:
    // Modes of Strip and Pad: which end is worked on. Any other value means both for Strip and
    // "unchanged" for Pad.
    static constexpr int kRight = 0;
    static constexpr int kLeft = 1;
    static constexpr int kBoth = 2;

    QelString();
    QelString(const QelString& other);
    QelString(QelString&& other) noexcept;
    QelString(const char* text);
    QelString(const char* buffer, size_t count);
    QelString(char c, size_t count);
    explicit QelString(int value);
    explicit QelString(float value);
    explicit QelString(double value);
    ~QelString();

    // Access.
    size_t Length() const;
    bool IsEmpty() const;
    static bool IsEmpty(const char* text); // null reads as empty
    char* Buffer() { return mBuffer; }
    const char* Buffer() const { return mBuffer; }
    operator const char*() const { return mBuffer; }

    // Out-of-range indices give a reference to a byte that reads 0 (never into the text).
    template <std::integral I> char& operator[](I index) { return At(InRange(index)); }
    template <std::integral I> const char& operator[](I index) const { return At(InRange(index)); }
    char GetAt(int index) const;
    void Swap(QelString& other) noexcept;

    // Assignment; a null text pointer empties the string.
    QelString& operator=(const QelString& other);
    QelString& operator=(QelString&& other) noexcept;
    QelString& operator=(const char* text);
    QelString& operator=(char c);
    QelString& operator=(int value);
    QelString& operator=(float value);
    QelString& operator=(double value);
    QelString& Assign(const char* text, size_t count);
    QelString& Clear();

    // Appending; each append is one exact reallocation.
    QelString& operator+=(const QelString& other);
    QelString& operator+=(const char* text);
    QelString& operator+=(char c);
    QelString& operator+=(int value);
    QelString& operator+=(float value);
    QelString& operator+=(double value);
    QelString& Append(const char* buffer, size_t count);

    // Byte-wise comparison, bytes as unsigned values, null as the empty text.
    int Compare(const char* text) const;       // -1, 0 or 1
    int CompareNoCase(const char* text) const; // difference of the first lower-cased bytes that differ

    QelString ToUpper() const;
    QelString ToLower() const;

    // Substrings; counts of 2^31 or more give an empty result.
    QelString Mid(size_t start, size_t count) const;
    QelString Mid(size_t start) const;
    QelString Left(size_t count) const;
    QelString Right(size_t count) const;
    // Removes matching bytes at the ends; character 0 matches white space.
    QelString Strip(int mode = kBoth, char c = 0) const;
    // Cuts to width bytes, then fills up to width at the ends that mode names.
    QelString Pad(int mode, size_t width, char fill = ' ') const;

    // Search; positions from the start of the buffer, -1 when absent.
    int Find(char c, size_t start = 0) const;
    int Find(const char* pattern, size_t start = 0) const;
    int ReverseFind(char c) const;
    int FindOneOf(const char* set, size_t start = 0) const;

    // Replacement. A null pattern or replacement (or an empty pattern for ReplaceAll) replaces nothing.
    bool FindAndReplace(const char* pattern, const char* replacement, size_t start = 0);
    bool ReplaceAll(const char* pattern, const char* replacement);
    bool ReplaceChar(char from, char to);

    // Tokens: maximal runs of bytes not in the delimiter set.
    int GetTokenCount(const char* delimiters) const;
    QelString GetToken(int index, const char* delimiters) const;

    // Hands the buffer to the caller (null when empty; free it with QelFree); the string becomes empty.
    char* Detach();
    // Replaces the content by an uninitialised buffer of length + 1 bytes, terminator at [length].
    // False (and empty) when the allocation fails or length is 2^31 or more.
    bool AllocateBuffer(size_t length);

private:
    static char* SharedEmpty();
    template <std::integral I> int64_t InRange(I index) const
    {
        const size_t n = Length();
        if constexpr (std::is_signed_v<I>) {
            if (index < 0) return -1;
        }
        return uint64_t(index) < n ? int64_t(index) : -1;
    }
    char& At(int64_t index);
    const char& At(int64_t index) const;
    void Release();
    QelString& AssignBytes(const char* source, size_t n);
    QelString& AppendBytes(const char* source, size_t n);
    size_t FindFrom(const char* pattern, size_t start) const; // SIZE_MAX when absent
    bool ReplaceStep(const char* pattern, const char* replacement, size_t& position);

    char* mBuffer;
};

QelString operator+(const QelString& a, const QelString& b);
QelString operator+(const QelString& a, const char* b);
QelString operator+(const char* a, const QelString& b);
QelString operator+(const QelString& a, char b);
QelString operator+(char a, const QelString& b);
QelString operator+(const QelString& a, int b);
QelString operator+(int a, const QelString& b);
QelString operator+(const QelString& a, float b);
QelString operator+(float a, const QelString& b);
QelString operator+(const QelString& a, double b);

// -1, 0 or 1 for two texts compared as unsigned bytes; null reads as empty.
int QelStringCompare(const char* a, const char* b);
// Byte-wise comparison with ASCII letters folded to lower case; null reads as empty. Not
// locale-dependent, so names sort the same whatever locale the host has set.
int QelStringCompareNoCase(const char* a, const char* b);

inline bool operator==(const QelString& a, const QelString& b) { return QelStringCompare(a, b) == 0; }
inline bool operator!=(const QelString& a, const QelString& b) { return QelStringCompare(a, b) != 0; }
inline bool operator<(const QelString& a, const QelString& b) { return QelStringCompare(a, b) < 0; }
inline bool operator<=(const QelString& a, const QelString& b) { return QelStringCompare(a, b) <= 0; }
inline bool operator>(const QelString& a, const QelString& b) { return QelStringCompare(a, b) > 0; }
inline bool operator>=(const QelString& a, const QelString& b) { return QelStringCompare(a, b) >= 0; }

inline bool operator==(const QelString& a, const char* b) { return QelStringCompare(a, b) == 0; }
inline bool operator!=(const QelString& a, const char* b) { return QelStringCompare(a, b) != 0; }
inline bool operator<(const QelString& a, const char* b) { return QelStringCompare(a, b) < 0; }
inline bool operator<=(const QelString& a, const char* b) { return QelStringCompare(a, b) <= 0; }
inline bool operator>(const QelString& a, const char* b) { return QelStringCompare(a, b) > 0; }
inline bool operator>=(const QelString& a, const char* b) { return QelStringCompare(a, b) >= 0; }

inline bool operator==(const char* a, const QelString& b) { return QelStringCompare(a, b) == 0; }
inline bool operator!=(const char* a, const QelString& b) { return QelStringCompare(a, b) != 0; }
inline bool operator<(const char* a, const QelString& b) { return QelStringCompare(a, b) < 0; }
inline bool operator<=(const char* a, const QelString& b) { return QelStringCompare(a, b) <= 0; }
inline bool operator>(const char* a, const QelString& b) { return QelStringCompare(a, b) > 0; }
inline bool operator>=(const char* a, const QelString& b) { return QelStringCompare(a, b) >= 0; }

// Formats into buffer (size bytes, terminator included) and returns the number of characters
// written. When the text does not fit, or an argument is bad, the buffer is emptied (when there is
// one) and the result is -1.
int QelSnprintf(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
