#include "sdk/core/QelString.h"

#include "sdk/core/QelMemory.h"

#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// Every empty string points here; it is never written and never freed.
char gSharedEmpty[8] = {};

// Counts, widths and lengths given by callers are signed 32-bit by convention; larger ones are refused.
constexpr size_t kMaxCount = INT32_MAX;

// "%d" always fits 20 bytes.
struct IntText {
    char text[20];
    size_t length;
    explicit IntText(int value) { length = size_t(std::snprintf(text, sizeof text, "%d", value)); }
};

// "%f" of the largest double takes 317 characters with sign and decimals, so every value fits.
struct FloatText {
    char text[400];
    size_t length;
    explicit FloatText(double value)
    {
        const int n = std::snprintf(text, sizeof text, "%f", value);
        length = n > 0 && size_t(n) < sizeof text ? size_t(n) : 0;
        text[length] = 0;
    }
};

// Bytes before the first NUL within count, never reading past either.
size_t BoundedLength(const char* buffer, size_t count)
{
    const void* nul = std::memchr(buffer, 0, count);
    return nul ? size_t(static_cast<const char*>(nul) - buffer) : count;
}

bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

QelString Concat(const char* a, size_t na, const char* b, size_t nb)
{
    QelString result;
    if (na + nb > kMaxCount || !result.AllocateBuffer(na + nb)) return result;
    if (na) std::memcpy(result.Buffer(), a, na);
    if (nb) std::memcpy(result.Buffer() + na, b, nb);
    return result;
}

} // namespace

char* QelString::SharedEmpty() { return gSharedEmpty; }

QelString::QelString() : mBuffer(SharedEmpty()) {}

QelString::QelString(const QelString& other) : mBuffer(SharedEmpty()) { AssignBytes(other.mBuffer, other.Length()); }

QelString::QelString(QelString&& other) noexcept : mBuffer(other.mBuffer) { other.mBuffer = SharedEmpty(); }

QelString::QelString(const char* text) : mBuffer(SharedEmpty())
{
    if (text) AssignBytes(text, std::strlen(text));
}

QelString::QelString(const char* buffer, size_t count) : mBuffer(SharedEmpty())
{
    if (buffer && count) AssignBytes(buffer, BoundedLength(buffer, count));
}

QelString::QelString(char c, size_t count) : mBuffer(SharedEmpty())
{
    if (c == 0 || count == 0 || count > kMaxCount) return;
    if (AllocateBuffer(count)) std::memset(mBuffer, c, count);
}

QelString::QelString(int value) : mBuffer(SharedEmpty())
{
    const IntText t(value);
    AssignBytes(t.text, t.length);
}

QelString::QelString(float value) : QelString(double(value)) {}

QelString::QelString(double value) : mBuffer(SharedEmpty())
{
    const FloatText t(value);
    AssignBytes(t.text, t.length);
}

QelString::~QelString() { Release(); }

void QelString::Release()
{
    char* old = mBuffer;
    mBuffer = SharedEmpty();
    QelFree(old == SharedEmpty() ? nullptr : old);
}

size_t QelString::Length() const { return std::strlen(mBuffer); }

bool QelString::IsEmpty() const { return IsEmpty(mBuffer); }

bool QelString::IsEmpty(const char* text) { return !text || text == gSharedEmpty || !*text; }

char& QelString::At(int64_t index)
{
    if (index >= 0) return mBuffer[index];
    // Out of range: a scratch byte that reads 0, so a careless write cannot reach the shared buffer.
    thread_local char scratch;
    scratch = 0;
    return scratch;
}

const char& QelString::At(int64_t index) const { return index >= 0 ? mBuffer[index] : gSharedEmpty[0]; }

char QelString::GetAt(int index) const { return index >= 0 && size_t(index) < Length() ? mBuffer[index] : 0; }

void QelString::Swap(QelString& other) noexcept
{
    char* t = mBuffer;
    mBuffer = other.mBuffer;
    other.mBuffer = t;
}

QelString& QelString::AssignBytes(const char* source, size_t n)
{
    if (n == 0) {
        Release();
        return *this;
    }
    if (mBuffer == SharedEmpty()) {
        auto* p = static_cast<char*>(QelRealloc(nullptr, n + 1));
        if (!p) return *this;
        std::memcpy(p, source, n);
        p[n] = 0;
        mBuffer = p;
        return *this;
    }
    const size_t current = Length();
    const std::less_equal<const char*> le;
    if (le(mBuffer, source) && le(source, mBuffer + current)) {
        // The source is part of our own text: move it to the front before shrinking.
        std::memmove(mBuffer, source, n);
        mBuffer[n] = 0;
        if (n != current) {
            if (auto* p = static_cast<char*>(QelRealloc(mBuffer, n + 1))) mBuffer = p;
        }
        return *this;
    }
    if (current != n) {
        auto* p = static_cast<char*>(QelRealloc(mBuffer, n + 1));
        if (!p) {
            Release();
            return *this;
        }
        mBuffer = p;
    }
    std::memcpy(mBuffer, source, n);
    mBuffer[n] = 0;
    return *this;
}

QelString& QelString::AppendBytes(const char* source, size_t n)
{
    if (n == 0) return *this;
    const size_t current = Length();
    if (n > SIZE_MAX - current - 1) return *this;
    char* old = mBuffer == SharedEmpty() ? nullptr : mBuffer;
    // Appending from our own text: the source moves with the buffer.
    const std::less_equal<const char*> le;
    const bool inside = old && le(old, source) && le(source, old + current);
    const size_t offset = inside ? size_t(source - old) : 0;
    auto* p = static_cast<char*>(QelRealloc(old, current + n + 1));
    if (!p) return *this; // the old buffer is still ours and unchanged
    std::memmove(p + current, inside ? p + offset : source, n);
    p[current + n] = 0;
    mBuffer = p;
    return *this;
}

QelString& QelString::operator=(const QelString& other)
{
    if (this != &other) AssignBytes(other.mBuffer, other.Length());
    return *this;
}

QelString& QelString::operator=(QelString&& other) noexcept
{
    if (this != &other) {
        Release();
        mBuffer = other.mBuffer;
        other.mBuffer = SharedEmpty();
    }
    return *this;
}

QelString& QelString::operator=(const char* text)
{
    if (!text) return Clear();
    return AssignBytes(text, std::strlen(text));
}

QelString& QelString::operator=(char c) { return AssignBytes(&c, c ? 1 : 0); }

QelString& QelString::operator=(int value)
{
    const IntText t(value);
    return AssignBytes(t.text, t.length);
}

QelString& QelString::operator=(float value) { return *this = double(value); }

QelString& QelString::operator=(double value)
{
    const FloatText t(value);
    return AssignBytes(t.text, t.length);
}

QelString& QelString::Assign(const char* text, size_t count)
{
    if (!text) return Clear();
    return AssignBytes(text, BoundedLength(text, count));
}

QelString& QelString::Clear()
{
    Release();
    return *this;
}

QelString& QelString::operator+=(const QelString& other) { return AppendBytes(other.mBuffer, other.Length()); }

QelString& QelString::operator+=(const char* text) { return text ? AppendBytes(text, std::strlen(text)) : *this; }

QelString& QelString::operator+=(char c) { return AppendBytes(&c, c ? 1 : 0); }

QelString& QelString::operator+=(int value)
{
    const IntText t(value);
    return AppendBytes(t.text, t.length);
}

QelString& QelString::operator+=(float value) { return *this += double(value); }

QelString& QelString::operator+=(double value)
{
    const FloatText t(value);
    return AppendBytes(t.text, t.length);
}

QelString& QelString::Append(const char* buffer, size_t count)
{
    if (!buffer || count == 0) return *this;
    return AppendBytes(buffer, BoundedLength(buffer, count));
}

int QelStringCompare(const char* a, const char* b)
{
    const int r = std::strcmp(a ? a : "", b ? b : "");
    return (r > 0) - (r < 0);
}

int QelString::Compare(const char* text) const { return QelStringCompare(mBuffer, text); }

int QelStringCompareNoCase(const char* a, const char* b)
{
    const auto* x = reinterpret_cast<const unsigned char*>(a ? a : "");
    const auto* y = reinterpret_cast<const unsigned char*>(b ? b : "");
    const auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : int(c); };
    for (;; ++x, ++y) {
        const int d = lower(*x) - lower(*y);
        if (d != 0 || *x == 0) return d;
    }
}

int QelString::CompareNoCase(const char* text) const { return QelStringCompareNoCase(mBuffer, text); }

QelString QelString::ToUpper() const
{
    QelString result(*this);
    for (char* p = result.mBuffer; *p; ++p) *p = char(std::toupper(static_cast<unsigned char>(*p)));
    return result;
}

QelString QelString::ToLower() const
{
    QelString result(*this);
    for (char* p = result.mBuffer; *p; ++p) *p = char(std::tolower(static_cast<unsigned char>(*p)));
    return result;
}

QelString QelString::Mid(size_t start, size_t count) const
{
    QelString result;
    const size_t length = Length();
    if (start > length || count > kMaxCount) return result;
    if (count > length - start) count = length - start;
    if (count && result.AllocateBuffer(count)) std::memcpy(result.mBuffer, mBuffer + start, count);
    return result;
}

QelString QelString::Mid(size_t start) const { return Mid(start, Length()); }

QelString QelString::Left(size_t count) const { return Mid(0, count); }

QelString QelString::Right(size_t count) const
{
    const size_t length = Length();
    return Mid(count > length ? 0 : length - count, count);
}

QelString QelString::Strip(int mode, char c) const
{
    const auto matches = [c](char b) { return c ? b == c : IsSpace(static_cast<unsigned char>(b)); };
    size_t begin = 0;
    size_t end = Length();
    if (mode != kLeft) {
        while (end > begin && matches(mBuffer[end - 1])) --end;
    }
    if (mode != kRight) {
        while (begin < end && matches(mBuffer[begin])) ++begin;
    }
    return Mid(begin, end - begin);
}

QelString QelString::Pad(int mode, size_t width, char fill) const
{
    if (width > kMaxCount) return QelString();
    QelString cut = Left(width);
    const size_t length = cut.Length();
    const size_t d = width - length;
    // A NUL fill would end the text where it begins: the cut text is the result.
    if (d == 0 || fill == 0) return cut;
    size_t before;
    if (mode == kRight) before = 0;
    else if (mode == kLeft) before = d;
    else if (mode == kBoth) before = d / 2;
    else return cut;
    QelString result;
    if (!result.AllocateBuffer(width)) return result;
    std::memset(result.mBuffer, fill, before);
    std::memcpy(result.mBuffer + before, cut.mBuffer, length);
    std::memset(result.mBuffer + before + length, fill, d - before);
    return result;
}

int QelString::Find(char c, size_t start) const
{
    const size_t length = Length();
    if (c == 0) return int(length);
    if (start > length) start = length;
    const void* p = std::memchr(mBuffer + start, c, length - start);
    return p ? int(static_cast<const char*>(p) - mBuffer) : -1;
}

size_t QelString::FindFrom(const char* pattern, size_t start) const
{
    const size_t length = Length();
    if (start > length) start = length;
    const char* p = std::strstr(mBuffer + start, pattern);
    return p ? size_t(p - mBuffer) : SIZE_MAX;
}

int QelString::Find(const char* pattern, size_t start) const
{
    if (!pattern) return 0;
    const size_t at = FindFrom(pattern, start);
    return at == SIZE_MAX ? -1 : int(at);
}

int QelString::ReverseFind(char c) const
{
    if (c == 0) return int(Length());
    const char* p = std::strrchr(mBuffer, c);
    return p ? int(p - mBuffer) : -1;
}

int QelString::FindOneOf(const char* set, size_t start) const
{
    if (!set) return -1;
    const size_t length = Length();
    if (start > length) start = length;
    const char* p = std::strpbrk(mBuffer + start, set);
    return p ? int(p - mBuffer) : -1;
}

bool QelString::ReplaceStep(const char* pattern, const char* replacement, size_t& position)
{
    const size_t at = FindFrom(pattern, position);
    if (at == SIZE_MAX) return false;
    const size_t length = Length();
    const size_t patternLength = std::strlen(pattern);
    const size_t replacementLength = std::strlen(replacement);
    const size_t n = length - patternLength + replacementLength;
    if (n == 0) {
        Release();
    } else {
        // Built straight into the new exact-size buffer, which then replaces the old one.
        auto* p = static_cast<char*>(QelMalloc(n + 1));
        if (!p) return false;
        std::memcpy(p, mBuffer, at);
        std::memcpy(p + at, replacement, replacementLength);
        std::memcpy(p + at + replacementLength, mBuffer + at + patternLength, length - at - patternLength + 1);
        Release();
        mBuffer = p;
    }
    position = at + replacementLength;
    return true;
}

bool QelString::FindAndReplace(const char* pattern, const char* replacement, size_t start)
{
    if (!pattern || !replacement) return false;
    return ReplaceStep(pattern, replacement, start);
}

bool QelString::ReplaceAll(const char* pattern, const char* replacement)
{
    if (!pattern || !*pattern || !replacement) return false;
    // Each step frees the old buffer, so texts taken from it are copied first.
    const std::less_equal<const char*> le;
    const char* end = mBuffer + Length();
    const QelString patternCopy(le(mBuffer, pattern) && le(pattern, end) ? pattern : nullptr);
    const QelString replacementCopy(le(mBuffer, replacement) && le(replacement, end) ? replacement : nullptr);
    if (!patternCopy.IsEmpty()) pattern = patternCopy;
    if (!replacementCopy.IsEmpty()) replacement = replacementCopy;
    size_t position = 0;
    bool replaced = false;
    while (ReplaceStep(pattern, replacement, position)) replaced = true;
    return replaced;
}

bool QelString::ReplaceChar(char from, char to)
{
    if (from == 0 || from == to) return false;
    const size_t length = Length();
    bool changed = false;
    for (size_t i = 0; i < length; ++i) {
        if (mBuffer[i] != from) continue;
        if (to == 0) {
            // The text now ends here; keep the buffer exact.
            AssignBytes(mBuffer, i);
            return true;
        }
        mBuffer[i] = to;
        changed = true;
    }
    return changed;
}

int QelString::GetTokenCount(const char* delimiters) const
{
    if (!delimiters) return 0;
    int count = 0;
    const char* p = mBuffer;
    for (;;) {
        p += std::strspn(p, delimiters);
        if (!*p) return count;
        ++count;
        p += std::strcspn(p, delimiters);
    }
}

QelString QelString::GetToken(int index, const char* delimiters) const
{
    if (!delimiters || index < 0) return QelString();
    const char* p = mBuffer;
    for (;;) {
        p += std::strspn(p, delimiters);
        if (!*p) return QelString();
        const size_t n = std::strcspn(p, delimiters);
        if (index-- == 0) return Mid(size_t(p - mBuffer), n);
        p += n;
    }
}

char* QelString::Detach()
{
    if (mBuffer == SharedEmpty()) return nullptr;
    char* p = mBuffer;
    mBuffer = SharedEmpty();
    return p;
}

bool QelString::AllocateBuffer(size_t length)
{
    if (length == 0 || length > kMaxCount) {
        Release();
        return length == 0;
    }
    char* old = mBuffer == SharedEmpty() ? nullptr : mBuffer;
    auto* p = static_cast<char*>(QelRealloc(old, length + 1));
    if (!p) {
        Release();
        return false;
    }
    p[length] = 0;
    mBuffer = p;
    return true;
}

QelString operator+(const QelString& a, const QelString& b) { return Concat(a, a.Length(), b, b.Length()); }

QelString operator+(const QelString& a, const char* b)
{
    return Concat(a, a.Length(), b ? b : "", b ? std::strlen(b) : 0);
}

QelString operator+(const char* a, const QelString& b)
{
    return Concat(a ? a : "", a ? std::strlen(a) : 0, b, b.Length());
}

QelString operator+(const QelString& a, char b) { return Concat(a, a.Length(), &b, b ? 1 : 0); }

QelString operator+(char a, const QelString& b) { return Concat(&a, a ? 1 : 0, b, b.Length()); }

QelString operator+(const QelString& a, int b)
{
    const IntText t(b);
    return Concat(a, a.Length(), t.text, t.length);
}

QelString operator+(int a, const QelString& b)
{
    const IntText t(a);
    return Concat(t.text, t.length, b, b.Length());
}

QelString operator+(const QelString& a, float b) { return a + double(b); }

QelString operator+(float a, const QelString& b)
{
    const FloatText t(a);
    return Concat(t.text, t.length, b, b.Length());
}

QelString operator+(const QelString& a, double b)
{
    const FloatText t(b);
    return Concat(a, a.Length(), t.text, t.length);
}

int QelSnprintf(char* buffer, size_t size, const char* format, ...)
{
    if (!buffer || size == 0) return -1;
    buffer[0] = 0;
    if (!format) return -1;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    if (n < 0 || size_t(n) >= size) {
        buffer[0] = 0;
        return -1;
    }
    return n;
}
