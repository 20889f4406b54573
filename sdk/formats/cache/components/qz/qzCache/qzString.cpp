#include "sdk/formats/cache/components/qz/qzCache/qzString.h"

#include "platform/PlatformText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

// ---- Shared operations -----------------------------------------------------------------------

namespace {

template <typename Unit> size_t QzUnitLength(const Unit* text)
{
    if (!text) return 0;
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

template <typename Unit> bool QzIsSpaceUnit(Unit unit)
{
    if constexpr (sizeof(Unit) == 1) return qzIsSpace(int(static_cast<unsigned char>(unit)));
    else return qzIsSpace(char16_t(unit));
}

template <typename Unit> Unit QzLowerUnit(Unit unit)
{
    if constexpr (sizeof(Unit) == 1) return Unit(qzToLower(int(static_cast<unsigned char>(unit))));
    else return qzToLower(char16_t(unit));
}

template <typename Unit> Unit QzUpperUnit(Unit unit)
{
    if constexpr (sizeof(Unit) == 1) return Unit(qzToUpper(int(static_cast<unsigned char>(unit))));
    else return qzToUpper(char16_t(unit));
}

// The characters of a text, one code point at a time (UTF-8 or UTF-16; ill-formed units stand for
// themselves), for collation.
template <typename Unit> char32_t QzNextCodePoint(const Unit* text, size_t length, size_t& i)
{
    const uint32_t u = uint32_t(std::make_unsigned_t<Unit>(text[i++]));
    if constexpr (sizeof(Unit) == 2) {
        if (u >= 0xD800 && u < 0xDC00 && i < length) {
            const uint32_t low = uint32_t(text[i]);
            if (low >= 0xDC00 && low < 0xE000) {
                ++i;
                return char32_t(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
            }
        }
        return char32_t(u);
    } else {
        const int extra = u >= 0xF0 ? 3 : u >= 0xE0 ? 2 : u >= 0xC0 ? 1 : 0;
        if (extra == 0 || i + size_t(extra) > length) return char32_t(u);
        char32_t c = u & (0x3F >> extra);
        for (int k = 0; k < extra; ++k) {
            const uint32_t next = uint32_t(static_cast<unsigned char>(text[i + size_t(k)]));
            if ((next & 0xC0) != 0x80) return char32_t(u);
            c = (c << 6) | (next & 0x3F);
        }
        i += size_t(extra);
        return c;
    }
}

template <typename Unit> int QzCollate(const Unit* a, size_t na, const Unit* b, size_t nb)
{
    size_t i = 0, j = 0;
    while (i < na && j < nb) {
        const char32_t x = QzNextCodePoint(a, na, i), y = QzNextCodePoint(b, nb, j);
        if (x != y) return x < y ? -1 : 1;
    }
    return (i < na) - (j < nb);
}

} // namespace

template <typename D, typename U> uint32_t qzStringOps<D, U>::Reserve(uint32_t n)
{
    if (n >= Length() && n != Capacity()) Edit().reserve(n);
    return Capacity();
}

template <typename D, typename U> U* qzStringOps<D, U>::NewCopy() const
{
    const size_t bytes = (Get().size() + 1) * sizeof(U);
    U* copy = static_cast<U*>(QelMalloc(bytes));
    if (copy) std::memcpy(copy, Get().c_str(), bytes);
    return copy;
}

template <typename D, typename U> bool qzStringOps<D, U>::IsAscii() const
{
    for (U unit : Get())
        if (uint32_t(std::make_unsigned_t<U>(unit)) >= 0x80) return false;
    return true;
}

template <typename D, typename U> D& qzStringOps<D, U>::Assign(const D& other)
{
    if (&other != this) Edit() = other.Get();
    return Self();
}

template <typename D, typename U> D& qzStringOps<D, U>::Append(const U* text)
{
    if (text) Edit().append(text);
    return Self();
}

template <typename D, typename U> D& qzStringOps<D, U>::Append(U unit)
{
    Edit().push_back(unit);
    return Self();
}

template <typename D, typename U> D& qzStringOps<D, U>::Insert(uint32_t pos, const D& other)
{
    const Text copy = other.Get(); // the other string may be this one
    if (pos <= Length()) Edit().insert(pos, copy);
    return Self();
}

template <typename D, typename U> D& qzStringOps<D, U>::Insert(uint32_t pos, const U* text)
{
    if (pos <= Length() && text) Edit().insert(pos, text);
    return Self();
}

template <typename D, typename U> D& qzStringOps<D, U>::Insert(uint32_t pos, U unit)
{
    if (pos <= Length()) Edit().insert(Edit().begin() + pos, unit);
    return Self();
}

template <typename D, typename U> D& qzStringOps<D, U>::Replace(uint32_t pos, uint32_t count, const D& other)
{
    const Text copy = other.Get();
    if (pos <= Length()) Edit().replace(pos, count == npos ? Text::npos : count, copy);
    return Self();
}

template <typename D, typename U> D& qzStringOps<D, U>::Replace(uint32_t pos, uint32_t count, const U* text)
{
    if (pos <= Length() && text) Edit().replace(pos, count == npos ? Text::npos : count, text);
    return Self();
}

template <typename D, typename U> D& qzStringOps<D, U>::Replace(uint32_t pos, uint32_t count, U unit)
{
    if (pos <= Length()) Edit().replace(pos, count == npos ? Text::npos : count, 1, unit);
    return Self();
}

template <typename D, typename U> D& qzStringOps<D, U>::Erase(uint32_t pos, uint32_t count)
{
    if (Length() > 0 && pos <= Length()) Edit().erase(pos, count == npos ? Text::npos : count);
    return Self();
}

template <typename D, typename U> void qzStringOps<D, U>::Swap(D& other)
{
    // Both are marked changed, a string swapped with itself too.
    Edit().swap(other.Edit());
}

template <typename D, typename U> D& qzStringOps<D, U>::TrimLeading(U unit)
{
    size_t n = 0;
    while (n < Get().size() && Get()[n] == unit) ++n;
    if (n) Edit().erase(0, n);
    return Self();
}

template <typename D, typename U> D& qzStringOps<D, U>::TrimTrailing(U unit)
{
    size_t n = Get().size();
    while (n > 0 && Get()[n - 1] == unit) --n;
    if (n != Get().size()) Edit().resize(n);
    return Self();
}

template <typename D, typename U> D& qzStringOps<D, U>::TrimLeadingSpace()
{
    size_t n = 0;
    while (n < Get().size() && QzIsSpaceUnit(Get()[n])) ++n;
    if (n) Edit().erase(0, n);
    return Self();
}

template <typename D, typename U> D& qzStringOps<D, U>::TrimTrailingSpace()
{
    size_t n = Get().size();
    while (n > 0 && QzIsSpaceUnit(Get()[n - 1])) --n;
    if (n != Get().size()) Edit().resize(n);
    return Self();
}

template <typename D, typename U> D& qzStringOps<D, U>::ToUpper()
{
    for (U& unit : Edit()) unit = QzUpperUnit(unit);
    return Self();
}

template <typename D, typename U> D& qzStringOps<D, U>::ToLower()
{
    for (U& unit : Edit()) unit = QzLowerUnit(unit);
    return Self();
}

template <typename D, typename U> D qzStringOps<D, U>::Substring(uint32_t pos, uint32_t count) const
{
    D part;
    if (pos <= Length()) part.Edit() = Get().substr(pos, count == npos ? Text::npos : count);
    return part;
}

template <typename D, typename U> uint32_t qzStringOps<D, U>::Find(const U* what, uint32_t from) const
{
    if (Get().empty() || !what || !*what) return npos;
    const size_t at = Get().find(what, from);
    return at == Text::npos ? npos : uint32_t(at);
}

template <typename D, typename U> uint32_t qzStringOps<D, U>::Find(U unit, uint32_t from) const
{
    if (Get().empty()) return npos;
    const size_t at = Get().find(unit, from);
    return at == Text::npos ? npos : uint32_t(at);
}

template <typename D, typename U> uint32_t qzStringOps<D, U>::FindIf(Predicate predicate, uint32_t from) const
{
    for (size_t i = from; i < Get().size(); ++i)
        if (predicate(At(uint32_t(i)))) return uint32_t(i);
    return npos;
}

template <typename D, typename U> uint32_t qzStringOps<D, U>::ReverseFind(const U* what, uint32_t from) const
{
    if (Get().empty() || !what || !*what) return npos;
    const size_t at = Get().rfind(what, from == npos ? Text::npos : from);
    return at == Text::npos ? npos : uint32_t(at);
}

template <typename D, typename U> uint32_t qzStringOps<D, U>::ReverseFind(U unit, uint32_t from) const
{
    if (Get().empty()) return npos;
    const size_t at = Get().rfind(unit, from == npos ? Text::npos : from);
    return at == Text::npos ? npos : uint32_t(at);
}

template <typename D, typename U> uint32_t qzStringOps<D, U>::ReverseFindIf(Predicate predicate, uint32_t from) const
{
    if (Get().empty()) return npos;
    size_t i = from == npos || from > LastIndex() ? LastIndex() : from;
    for (;; --i) {
        if (predicate(At(uint32_t(i)))) return uint32_t(i);
        if (i == 0) return npos;
    }
}

template <typename D, typename U> int qzStringOps<D, U>::Compare(const D& other) const
{
    const int order = Get().compare(other.Get()); // char_traits compare unsigned for both units
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

template <typename D, typename U> int qzStringOps<D, U>::CompareNoCase(const D& other) const
{
    D a(static_cast<const D&>(*this)), b(other);
    return a.ToLower().Compare(b.ToLower());
}

template <typename D, typename U> int qzStringOps<D, U>::CompareCollate(const D& other) const
{
    return QzCollate(Get().data(), Get().size(), other.Get().data(), other.Get().size());
}

template <typename D, typename U> int qzStringOps<D, U>::CompareCollateNoCase(const D& other) const
{
    D a(static_cast<const D&>(*this)), b(other);
    return a.ToLower().CompareCollate(b.ToLower());
}

template class qzStringOps<qzString, char>;
template class qzStringOps<qzWString, char16_t>;

// ---- qzString --------------------------------------------------------------------------------

qzString::qzString() : mText(QelNew<qzNarrowText>()) {}
qzString::qzString(const char* text) : mText(QelNew<qzNarrowText>(text ? text : "")) {}
qzString::qzString(const char* text, uint32_t length)
    : mText(text ? QelNew<qzNarrowText>(text, length) : QelNew<qzNarrowText>())
{
}
qzString::qzString(char unit) : mText(QelNew<qzNarrowText>(1, unit)) {}
qzString::qzString(uint32_t count, char unit) : mText(QelNew<qzNarrowText>(count, unit)) {}
qzString::qzString(const qzString& other) : qzStringOps(), mText(QelNew<qzNarrowText>(*other.mText)) {}
qzString::~qzString() { QelDelete(mText); }

qzString& qzString::Append(const qzString& other)
{
    const qzNarrowText copy = *other.mText;
    mText->append(copy);
    return *this;
}

qzString& qzString::Assign(const char* text)
{
    if (text != mText->c_str()) *mText = text ? text : "";
    return *this;
}

namespace {

// Grows a buffer from the initial size until the formatter reports a complete result.
template <typename Unit, typename Run> bool QzFormatGrowing(uint32_t size, Run run, std::basic_string<Unit, std::char_traits<Unit>, qzAllocator<Unit>>& out)
{
    if (size == 0) size = 256;
    for (;;) {
        Unit* buffer = static_cast<Unit*>(QelMalloc(size_t(size) * sizeof(Unit)));
        if (!buffer) return false;
        const int n = run(buffer, size - 1);
        if (n >= 0) {
            const bool ok = n >= 1;
            if (ok) out.assign(buffer, size_t(n));
            QelFree(buffer);
            return ok;
        }
        QelFree(buffer);
        if (size >= 0x7FFFFFFFu) return false;
        size *= 2;
    }
}

} // namespace

uint32_t qzString::VFormat(uint32_t initialSize, const char* format, va_list args)
{
    if (!format) return npos;
    qzNarrowText text;
    const bool ok = QzFormatGrowing<char>(
        initialSize,
        [&](char* buffer, uint32_t limit) {
            va_list copy;
            va_copy(copy, args);
            const int n = qzVsnprintf(buffer, limit, format, copy);
            va_end(copy);
            return n;
        },
        text);
    if (!ok) return npos;
    mText->swap(text);
    return Length();
}

uint32_t qzString::VFormat(const char* format, va_list args) { return VFormat(256, format, args); }

uint32_t qzString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const uint32_t n = VFormat(256, format, args);
    va_end(args);
    return n;
}

uint32_t qzString::Format(uint32_t initialSize, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const uint32_t n = VFormat(initialSize, format, args);
    va_end(args);
    return n;
}

qzString* qzNewString(const char* text) { return QelNew<qzString>(text); }

// ---- qzWString -------------------------------------------------------------------------------

struct qzWString::Record {
    qzWideText text;
    bool narrowStale = true;
    int narrowEncoding = 0;
    qzNarrowText narrow;
};

namespace {

// Wide text from narrow text of the encoding (both are UTF-8; encoding 1 drops a byte-order mark).
void QzWideFromNarrow(qzWideText& out, const char* text, size_t length, int encoding)
{
    out.clear();
    if (!text || length == 0) return;
    const int n = int(std::min<size_t>(length, 0x7FFFFFFF));
    const int count = encoding == 1 ? qzUtf8ToWide(text, n, nullptr, 0, false) : qzLocaleToWide(text, n, nullptr, 0);
    if (count <= 0) return;
    qzWideText buffer(size_t(count) + 1, u'\0');
    const int filled = encoding == 1 ? qzUtf8ToWide(text, n, buffer.data(), count + 1, false)
                                     : qzLocaleToWide(text, n, buffer.data(), count + 1);
    if (filled <= 0) return;
    buffer.resize(QzUnitLength(buffer.c_str()) < size_t(count) ? QzUnitLength(buffer.c_str()) : size_t(count));
    out.swap(buffer);
}

} // namespace

qzWString::qzWString() : mRecord(QelNew<Record>()) {}
qzWString::qzWString(const char* text, int encoding) : qzWString()
{
    QzWideFromNarrow(mRecord->text, text, text ? std::strlen(text) : 0, encoding);
}
qzWString::qzWString(const char16_t* text) : qzWString()
{
    if (text) mRecord->text = text;
}
qzWString::qzWString(const char16_t* text, uint32_t length) : qzWString()
{
    if (text) mRecord->text.assign(text, length);
}
qzWString::qzWString(const qzString& text, int encoding) : qzWString()
{
    QzWideFromNarrow(mRecord->text, text.CStr(), text.Length(), encoding);
}
qzWString::qzWString(char unit, int encoding) : qzWString()
{
    QzWideFromNarrow(mRecord->text, &unit, 1, encoding);
}
qzWString::qzWString(char16_t unit) : qzWString() { mRecord->text.assign(1, unit); }
qzWString::qzWString(uint32_t count, char unit, int encoding) : qzWString()
{
    const qzNarrowText narrow(count, unit);
    QzWideFromNarrow(mRecord->text, narrow.c_str(), narrow.size(), encoding);
}
qzWString::qzWString(uint32_t count, char16_t unit) : qzWString() { mRecord->text.assign(count, unit); }
qzWString::qzWString(const qzWString& other) : qzStringOps(), mRecord(QelNew<Record>())
{
    mRecord->text = other.mRecord->text;
}
qzWString::~qzWString() { QelDelete(mRecord); }

const qzWideText& qzWString::TextRef() const { return mRecord->text; }

qzWideText& qzWString::EditText()
{
    mRecord->narrowStale = true;
    return mRecord->text;
}

bool qzWString::IsNarrowStale() const { return mRecord->narrowStale; }

qzWString& qzWString::Append(const qzWString& other)
{
    const qzWideText copy = other.mRecord->text;
    EditText().append(copy);
    return *this;
}

qzWString& qzWString::Assign(const char16_t* text)
{
    if (text != mRecord->text.c_str()) EditText() = text ? text : u"";
    return *this;
}

qzWString& qzWString::Assign(const char* text, int encoding)
{
    QzWideFromNarrow(EditText(), text, text ? std::strlen(text) : 0, encoding);
    return *this;
}

qzWString& qzWString::Assign(const qzString& text, int encoding)
{
    const qzNarrowText copy(text.CStr(), text.Length());
    QzWideFromNarrow(EditText(), copy.c_str(), copy.size(), encoding);
    return *this;
}

const char* qzWString::Narrow(int encoding) const
{
    Record& r = *mRecord;
    if (!r.narrowStale && r.narrowEncoding == encoding) return r.narrow.c_str();
    if (r.text.empty()) {
        r.narrow.clear();
    } else {
        const int length = int(std::min<size_t>(r.text.size(), 0x7FFFFFFF));
        const int needed = encoding == 1 ? qzWideToUtf8(r.text.c_str(), length, nullptr, 0)
                                         : qzWideToLocale(r.text.c_str(), nullptr, 0, nullptr);
        if (needed == 0) {
            r.narrow.clear();
        } else if (needed > 0) {
            qzNarrowText buffer(size_t(needed) + 1, '\0');
            const int filled = encoding == 1 ? qzWideToUtf8(r.text.c_str(), length, buffer.data(), needed + 1)
                                             : qzWideToLocale(r.text.c_str(), buffer.data(), needed + 1, nullptr);
            if (filled > 0) {
                buffer.resize(size_t(filled));
                r.narrow.swap(buffer);
            }
        }
    }
    r.narrowEncoding = encoding;
    r.narrowStale = false;
    return r.narrow.c_str();
}

uint32_t qzWString::NarrowByteSize(int encoding) const { return uint32_t(std::strlen(Narrow(encoding))) + 1; }

char* qzWString::NewNarrowCopy(int encoding) const
{
    const char* narrow = Narrow(encoding);
    const size_t bytes = std::strlen(narrow) + 1;
    char* copy = static_cast<char*>(QelMalloc(bytes));
    if (copy) std::memcpy(copy, narrow, bytes);
    return copy;
}

qzWString& qzWString::ReplaceAll(const qzWString& from, const qzWString& to)
{
    const qzWideText what = from.mRecord->text, with = to.mRecord->text;
    uint32_t i = Find(what.c_str(), 0);
    while (i != npos) {
        EditText().replace(i, what.size(), with);
        if (i + with.size() >= Length() || IsEmpty() || what.empty()) break;
        i = Find(what.c_str(), uint32_t(i + with.size()));
    }
    return *this;
}

uint32_t qzWString::VFormat(uint32_t initialSize, const char16_t* format, va_list args)
{
    if (!format) return npos;
    qzWideText text;
    const bool ok = QzFormatGrowing<char16_t>(
        initialSize,
        [&](char16_t* buffer, uint32_t limit) {
            va_list copy;
            va_copy(copy, args);
            const int n = qzVsnwprintf(buffer, limit, format, copy);
            va_end(copy);
            return n;
        },
        text);
    if (!ok) return npos;
    EditText().swap(text);
    return Length();
}

uint32_t qzWString::VFormat(const char16_t* format, va_list args) { return VFormat(256, format, args); }

uint32_t qzWString::Format(const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const uint32_t n = VFormat(256, format, args);
    va_end(args);
    return n;
}

uint32_t qzWString::Format(uint32_t initialSize, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const uint32_t n = VFormat(initialSize, format, args);
    va_end(args);
    return n;
}

uint32_t qzWString::Format(const char* format, ...)
{
    // The narrow format is converted first; an empty one gives an empty format and so fails.
    const qzWString wide(format, 0);
    va_list args;
    va_start(args, format);
    const uint32_t n = wide.IsEmpty() ? npos : VFormat(256, wide.CStr(), args);
    va_end(args);
    return n;
}

void qzSwap(qzWString& a, qzWString& b) { a.Swap(b); }

// ---- Characters ------------------------------------------------------------------------------

namespace {

constexpr char16_t kQzExtraLetters[] = {0x2103, 0x3005, 0x309B, 0x309C, 0x309D, 0x309E, 0x30FC, 0x30FD, 0x30FE, 0};

// ASCII classes of a byte (the C locale's).
bool QzAsciiClass(int c, Platform::CharClass cls)
{
    const int b = c & 0xFF;
    return b < 0x80 && Platform::IsCharClass(char32_t(b), cls);
}

bool QzWideClass(char16_t c, Platform::CharClass cls) { return Platform::IsCharClass(char32_t(c), cls); }

} // namespace

bool qzIsAscii(int c) { return static_cast<signed char>(c & 0xFF) >= 0; }
bool qzIsUpper(int c) { return QzAsciiClass(c, Platform::CharClass::Upper); }
bool qzIsLower(int c) { return QzAsciiClass(c, Platform::CharClass::Lower); }
bool qzIsDigit(int c) { return QzAsciiClass(c, Platform::CharClass::Digit); }
bool qzIsHexDigit(int c) { return QzAsciiClass(c, Platform::CharClass::HexDigit); }
bool qzIsSpace(int c) { return QzAsciiClass(c, Platform::CharClass::Space); }
bool qzIsControl(int c) { return QzAsciiClass(c, Platform::CharClass::Control); }
bool qzIsAlnum(int c) { return QzAsciiClass(c, Platform::CharClass::Alnum); }
bool qzIsAlpha(int c) { return qzIsAlnum(c) && !qzIsDigit(c); }
bool qzIsPunct(int c) { return QzAsciiClass(c, Platform::CharClass::Punct); }
bool qzIsPrint(int c) { return QzAsciiClass(c, Platform::CharClass::Print); }
bool qzIsGraph(int c) { return QzAsciiClass(c, Platform::CharClass::Graph); }
bool qzIsLineBreak(int c) { return ((c & 0xFF) == '\n' || (c & 0xFF) == '\r') && qzIsControl(c); }
bool qzIsTab(int c) { return (c & 0xFF) == '\t' && qzIsControl(c); }
int qzToLower(int c) { return (c & 0xFF) >= 'A' && (c & 0xFF) <= 'Z' ? (c & 0xFF) + 32 : (c & 0xFF); }
int qzToUpper(int c) { return (c & 0xFF) >= 'a' && (c & 0xFF) <= 'z' ? (c & 0xFF) - 32 : (c & 0xFF); }

bool qzIsExtraLetter(char16_t c)
{
    for (const char16_t* p = kQzExtraLetters; *p && *p <= c; ++p)
        if (*p == c) return true;
    return false;
}

bool qzIsAscii(char16_t c) { return c < 128; }
bool qzIsUpper(char16_t c) { return QzWideClass(c, Platform::CharClass::Upper); }
bool qzIsLower(char16_t c) { return QzWideClass(c, Platform::CharClass::Lower); }
bool qzIsDigit(char16_t c) { return QzWideClass(c, Platform::CharClass::Digit); }
bool qzIsHexDigit(char16_t c) { return QzWideClass(c, Platform::CharClass::HexDigit); }
bool qzIsSpace(char16_t c) { return QzWideClass(c, Platform::CharClass::Space); }
bool qzIsControl(char16_t c) { return QzWideClass(c, Platform::CharClass::Control); }
bool qzIsAlnum(char16_t c) { return QzWideClass(c, Platform::CharClass::Alnum) || qzIsExtraLetter(c); }
bool qzIsAlpha(char16_t c) { return qzIsAlnum(c) && !qzIsDigit(c); }
bool qzIsPunct(char16_t c) { return QzWideClass(c, Platform::CharClass::Punct) && !qzIsExtraLetter(c); }
bool qzIsPrint(char16_t c)
{
    if (c == u'\t' && qzIsControl(c)) return false;
    return QzWideClass(c, Platform::CharClass::Print) || qzIsExtraLetter(c);
}
bool qzIsGraph(char16_t c) { return QzWideClass(c, Platform::CharClass::Graph) || qzIsExtraLetter(c); }
bool qzIsLineBreak(char16_t c) { return (c == u'\n' || c == u'\r') && qzIsControl(c); }
bool qzIsTab(char16_t c) { return c == u'\t' && qzIsControl(c); }
char16_t qzToLower(char16_t c)
{
    const char32_t lower = Platform::ToLowerCase(char32_t(c));
    return lower < 0x10000 ? char16_t(lower) : c;
}
char16_t qzToUpper(char16_t c)
{
    const char32_t upper = Platform::ToUpperCase(char32_t(c));
    return upper < 0x10000 ? char16_t(upper) : c;
}

char qzNarrowReplacementChar() { return '?'; }
char16_t qzWideReplacementChar() { return u'?'; }

// ---- Conversions -----------------------------------------------------------------------------

namespace {

// The length of a valid UTF-8 sequence at text (0 when it is not one).
size_t QzUtf8Sequence(const unsigned char* text, size_t length)
{
    const unsigned char b = text[0];
    if (b < 0x80) return 1;
    size_t n = 0;
    char32_t c = 0, minimum = 0;
    if ((b & 0xE0) == 0xC0) n = 2, c = b & 0x1F, minimum = 0x80;
    else if ((b & 0xF0) == 0xE0) n = 3, c = b & 0x0F, minimum = 0x800;
    else if ((b & 0xF8) == 0xF0) n = 4, c = b & 0x07, minimum = 0x10000;
    else return 0;
    if (n > length) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((text[k] & 0xC0) != 0x80) return 0;
        c = (c << 6) | (text[k] & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return 0;
    return n;
}

} // namespace

int qzLocaleToWide(const char* src, int srcLength, char16_t* dst, int dstCount)
{
    if (!src) return 0;
    const size_t length = srcLength < 0 ? std::strlen(src) : std::min(size_t(srcLength), std::strlen(src));
    const auto* bytes = reinterpret_cast<const unsigned char*>(src);
    bool valid = true;
    for (size_t i = 0; i < length;) {
        const size_t n = QzUtf8Sequence(bytes + i, length - i);
        if (n == 0) {
            valid = false;
            break;
        }
        i += n;
    }
    if (valid) {
        const size_t needed = Platform::Utf8ToUtf16(src, length, nullptr, 0);
        if (!dst) return int(needed);
        if (dstCount <= 0 || needed >= size_t(dstCount)) return 0;
        Platform::Utf8ToUtf16(src, length, dst, size_t(dstCount));
        dst[needed] = 0;
        return int(needed);
    }
    if (!dst) return srcLength < 0 ? int(length) : srcLength;
    if (dstCount <= 0) return 0;
    // Character by character: each invalid byte becomes the replacement and one byte is passed.
    const size_t limit = std::min(length, size_t(dstCount - 1));
    size_t out = 0;
    for (size_t i = 0; i < length && out < limit && bytes[i];) {
        const size_t n = QzUtf8Sequence(bytes + i, length - i);
        if (n == 0) {
            dst[out++] = qzWideReplacementChar();
            ++i;
            continue;
        }
        char16_t units[2];
        const size_t produced = Platform::Utf8ToUtf16(src + i, n, units, 2);
        if (out + produced > limit) break;
        for (size_t k = 0; k < produced; ++k) dst[out++] = units[k];
        i += n;
    }
    dst[out] = 0;
    return srcLength < 0 ? int(length) : srcLength;
}

int qzWideToLocale(const char16_t* src, char* dst, int dstSize, bool* lossless)
{
    if (lossless) *lossless = true;
    if (!src) return 0;
    const size_t length = QzUnitLength(src);
    // An unpaired surrogate has no narrow form: it alone becomes the replacement.
    qzWideText text(src, length);
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        const bool high = u >= 0xD800 && u < 0xDC00, low = u >= 0xDC00 && u < 0xE000;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            ++i;
        } else if (high || low) {
            text[i] = qzWideReplacementChar();
            if (lossless) *lossless = false;
        }
    }
    const size_t needed = Platform::Utf16ToUtf8(text.c_str(), text.size(), nullptr, 0);
    if (!dst) return int(needed);
    if (dstSize <= 0 || needed >= size_t(dstSize)) return 0;
    Platform::Utf16ToUtf8(text.c_str(), text.size(), dst, size_t(dstSize));
    dst[needed] = 0;
    return int(needed);
}

int qzUtf8BomLength(const char* text, int length)
{
    if (!text || !(length >= 3 || length == -1)) return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(text);
    if (length == -1 && (!b[0] || !b[1] || !b[2])) return 0;
    return b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF ? 3 : 0;
}

int qzUtf8ToWide(const char* src, int srcLength, char16_t* dst, int dstCount, bool keepBom)
{
    if (!src) return 0;
    size_t length = srcLength < 0 ? std::strlen(src) + 1 : size_t(srcLength); // -1 counts the terminator
    if (!keepBom) {
        const int bom = qzUtf8BomLength(src, srcLength);
        src += bom;
        length -= size_t(bom);
    }
    const size_t needed = Platform::Utf8ToUtf16(src, length, nullptr, 0);
    if (!dst) return int(needed);
    if (dstCount < 0 || size_t(dstCount) < needed) return 0;
    Platform::Utf8ToUtf16(src, length, dst, size_t(dstCount));
    return int(needed);
}

int qzWideToUtf8(const char16_t* src, int srcCount, char* dst, int dstSize)
{
    if (!src) return 0;
    const size_t length = srcCount < 0 ? QzUnitLength(src) + 1 : size_t(srcCount);
    const size_t needed = Platform::Utf16ToUtf8(src, length, nullptr, 0);
    if (!dst) return int(needed);
    if (dstSize < 0 || size_t(dstSize) < needed) return 0;
    Platform::Utf16ToUtf8(src, length, dst, size_t(dstSize));
    return int(needed);
}

// ---- Formatting ------------------------------------------------------------------------------

int qzVsnprintf(char* buffer, size_t size, const char* format, va_list args)
{
    if (!buffer || !format || size == 0) return -1;
    const int n = std::vsnprintf(buffer, size, format, args);
    return n >= 0 && size_t(n) + 1 < size ? n : -1;
}

int qzSnprintf(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = qzVsnprintf(buffer, size, format, args);
    va_end(args);
    return n;
}

char16_t* qzFixWideFormat(const char16_t* format)
{
    if (!format) return nullptr;
    const size_t length = QzUnitLength(format);
    auto* copy = static_cast<char16_t*>(QelMalloc((length + 1) * sizeof(char16_t)));
    if (!copy) return nullptr;
    std::memcpy(copy, format, (length + 1) * sizeof(char16_t));
    for (size_t i = 0; i < length;) {
        if (copy[i] != u'%') {
            ++i;
            continue;
        }
        if (copy[i + 1] == u'%') {
            i += 2;
            continue;
        }
        ++i;
        if (copy[i] == u'-') ++i;
        while (copy[i] >= u'0' && copy[i] <= u'9') ++i;
        if (copy[i] == u'.') {
            ++i;
            while (copy[i] >= u'0' && copy[i] <= u'9') ++i;
        }
        switch (copy[i]) {
        case u's': copy[i] = u'S'; ++i; break;
        case u'S': copy[i] = u's'; ++i; break;
        case u'c': copy[i] = u'C'; ++i; break;
        case u'C': copy[i] = u'c'; ++i; break;
        default: break; // scanning resumes at this unit
        }
    }
    return copy;
}

namespace {

// The classic wide printf over UTF-16: s and c wide, S and C narrow, h forcing narrow and l wide.
// Numbers go through the C library's narrow printf, one conversion at a time.
class QzWideFormatter {
public:
    explicit QzWideFormatter(qzWideText& out) : mOut(out) {}

    bool Run(const char16_t* f, va_list args)
    {
        while (*f) {
            if (*f != u'%') {
                mOut.push_back(*f++);
                continue;
            }
            ++f;
            if (*f == u'%') {
                mOut.push_back(*f++);
                continue;
            }
            std::string spec = "%";
            bool left = false;
            while (*f == u'-' || *f == u'+' || *f == u' ' || *f == u'#' || *f == u'0') {
                left = left || *f == u'-';
                spec += char(*f++);
            }
            int width = -1, precision = -1;
            if (*f == u'*') {
                width = va_arg(args, int);
                if (width < 0) left = true, width = -width;
                ++f;
            } else {
                width = ReadNumber(f);
            }
            if (width >= 0) spec += std::to_string(width);
            if (*f == u'.') {
                ++f;
                if (*f == u'*') {
                    precision = va_arg(args, int);
                    ++f;
                } else {
                    precision = std::max(ReadNumber(f), 0);
                }
                if (precision >= 0) spec += "." + std::to_string(precision);
            }
            std::string length;
            while (*f == u'h' || *f == u'l' || *f == u'L' || *f == u'z' || *f == u'j' || *f == u't')
                length += char(*f++);
            const char16_t conversion = *f;
            if (!conversion) return false;
            ++f;
            switch (conversion) {
            case u's':
            case u'S': {
                const bool wide = length == "l" || (length != "h" && conversion == u's');
                qzWideText text;
                if (wide) {
                    const char16_t* p = va_arg(args, const char16_t*);
                    text = p ? p : u"(null)";
                } else {
                    const char* p = va_arg(args, const char*);
                    QzWideFromNarrow(text, p ? p : "(null)", std::strlen(p ? p : "(null)"), 1);
                }
                if (precision >= 0 && text.size() > size_t(precision)) text.resize(size_t(precision));
                Pad(text, width, left);
                break;
            }
            case u'c':
            case u'C': {
                const bool wide = length == "l" || (length != "h" && conversion == u'c');
                const int value = va_arg(args, int);
                qzWideText text;
                if (wide) text.push_back(char16_t(value));
                else QzWideFromNarrow(text, reinterpret_cast<const char*>(&value), 1, 1);
                if (text.empty()) text.push_back(qzWideReplacementChar());
                Pad(text, width, left);
                break;
            }
            case u'd':
            case u'i':
            case u'o':
            case u'u':
            case u'x':
            case u'X': {
                spec += length + char(conversion);
                char buffer[128];
                int n = 0;
                if (length == "l") n = std::snprintf(buffer, sizeof buffer, spec.c_str(), va_arg(args, long));
                else if (length == "ll") n = std::snprintf(buffer, sizeof buffer, spec.c_str(), va_arg(args, long long));
                else if (length == "z") n = std::snprintf(buffer, sizeof buffer, spec.c_str(), va_arg(args, size_t));
                else if (length == "j") n = std::snprintf(buffer, sizeof buffer, spec.c_str(), va_arg(args, intmax_t));
                else if (length == "t") n = std::snprintf(buffer, sizeof buffer, spec.c_str(), va_arg(args, ptrdiff_t));
                else n = std::snprintf(buffer, sizeof buffer, spec.c_str(), va_arg(args, int));
                if (!AppendNarrow(buffer, n)) return false;
                break;
            }
            case u'e':
            case u'E':
            case u'f':
            case u'F':
            case u'g':
            case u'G':
            case u'a':
            case u'A': {
                if (length == "L") spec += "L";
                spec += char(conversion);
                std::string text;
                const bool extended = length == "L";
                const long double extendedValue = extended ? va_arg(args, long double) : 0.0L;
                const double value = extended ? 0.0 : va_arg(args, double);
                const int size = extended ? std::snprintf(nullptr, 0, spec.c_str(), extendedValue)
                                          : std::snprintf(nullptr, 0, spec.c_str(), value);
                if (size < 0) return false;
                text.resize(size_t(size) + 1);
                if (extended) std::snprintf(text.data(), text.size(), spec.c_str(), extendedValue);
                else std::snprintf(text.data(), text.size(), spec.c_str(), value);
                text.resize(size_t(size));
                if (!AppendNarrow(text.c_str(), int(text.size()))) return false;
                break;
            }
            case u'p': {
                char buffer[64];
                spec += 'p';
                const int n = std::snprintf(buffer, sizeof buffer, spec.c_str(), va_arg(args, void*));
                if (!AppendNarrow(buffer, n)) return false;
                break;
            }
            default:
                return false; // n and unknown conversions are refused
            }
        }
        return true;
    }

private:
    static int ReadNumber(const char16_t*& f)
    {
        if (*f < u'0' || *f > u'9') return -1;
        long value = 0;
        while (*f >= u'0' && *f <= u'9') value = std::min(value * 10 + (*f++ - u'0'), 0x7FFFFFFL);
        return int(value);
    }

    void Pad(const qzWideText& text, int width, bool left)
    {
        const size_t fill = width > 0 && size_t(width) > text.size() ? size_t(width) - text.size() : 0;
        if (!left) mOut.append(fill, u' ');
        mOut.append(text);
        if (left) mOut.append(fill, u' ');
    }

    bool AppendNarrow(const char* text, int n)
    {
        if (n < 0) return false;
        for (int i = 0; i < n; ++i) mOut.push_back(char16_t(static_cast<unsigned char>(text[i])));
        return true;
    }

    qzWideText& mOut;
};

} // namespace

int qzVsnwprintf(char16_t* buffer, size_t count, const char16_t* format, va_list args)
{
    if (!buffer || !format || count == 0) return -1;
    char16_t* fixed = qzFixWideFormat(format);
    if (!fixed) return -1;
    qzWideText out;
    va_list copy;
    va_copy(copy, args);
    const bool ok = QzWideFormatter(out).Run(fixed, copy);
    va_end(copy);
    QelFree(fixed);
    if (!ok) return -1;
    const size_t n = std::min(out.size(), count);
    std::memcpy(buffer, out.data(), n * sizeof(char16_t));
    if (n < count) buffer[n] = 0;
    return out.size() + 1 < count ? int(out.size()) : -1;
}

int qzSnwprintf(char16_t* buffer, size_t count, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = qzVsnwprintf(buffer, count, format, args);
    va_end(args);
    return n;
}
