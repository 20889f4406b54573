#include "sdk/formats/native/QelNativeAsciiNumbers.h"

#include "sdk/core/QelMemory.h"
#include "sdk/formats/native/QelNativeBlockReader.h"
#include "sdk/formats/native/QelNativeStream.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace {

// The array text is read in pieces of this size; a number longer than half of it is no number.
constexpr size_t kPiece = 262144;
// Elements made room for at first when the stream cannot tell how much text follows.
constexpr int64_t kFirstRoom = 65536;

// What a byte is to the writers' form of an array block.
enum : unsigned char { kOther = 0, kNumber = 1, kSeparator = 2, kClose = 3 };

constexpr std::array<unsigned char, 256> MakeClasses()
{
    std::array<unsigned char, 256> classes{};
    for (unsigned char& c : classes) c = kNumber;
    for (unsigned char c : {',', ' ', '\t', '\r', '\n'}) classes[c] = kSeparator;
    classes['}'] = kClose;
    // What the general reader gives a meaning of its own: names, quotes, comments, escapes,
    // braces, block markers and the NUL that ends a text.
    for (unsigned char c : {'\0', '{', '"', ':', ';', '@', '&'}) classes[c] = kOther;
    return classes;
}
constexpr std::array<unsigned char, 256> kClasses = MakeClasses();

unsigned char ClassOf(char c) { return kClasses[static_cast<unsigned char>(c)]; }

// The number at p (no blanks before it); on failure value is 0 and the result is null.
inline const char* IntegerAt(const char* p, const char* end, int64_t& value)
{
    value = 0;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    // Nineteen digits never pass the range: they need no overflow check. A twentieth goes to
    // from_chars, which tells a value from one out of range.
    uint64_t magnitude = 0;
    const char* q = p;
    const char* plain = end - p > 19 ? p + 19 : end;
    while (q < plain && static_cast<unsigned char>(*q - '0') < 10) magnitude = magnitude * 10 + uint64_t(*q++ - '0');
    if (q == plain && q < end && static_cast<unsigned char>(*q - '0') < 10) {
        const std::from_chars_result r = std::from_chars(p, end, magnitude);
        if (r.ec == std::errc::result_out_of_range) magnitude = UINT64_MAX;
        q = r.ptr;
    } else if (q == p) {
        return nullptr;
    }
    value = negative ? int64_t(0 - magnitude) : int64_t(magnitude);
    return q;
}

// A number beyond the range of T: infinite when its magnitude is at least 1, else zero.
template <typename T> T BeyondRange(const char* p, const char* end)
{
    const bool negative = p < end && *p == '-';
    bool large = false;
    long double wide = 0.0L;
    if (std::from_chars(p, end, wide).ec == std::errc()) {
        large = std::fabs(wide) >= 1.0L;
    } else {
        // Beyond even the widest type: the sign of the exponent tells.
        const char* e = p;
        while (e < end && *e != 'e' && *e != 'E') ++e;
        large = e + 1 < end && e[1] != '-';
    }
    const T magnitude = large ? std::numeric_limits<T>::infinity() : T(0);
    return negative ? -magnitude : magnitude;
}

// The real at p (no blanks before it), converted straight to T so that it rounds once; on failure
// value is 0 and the result is null.
template <typename T> inline const char* RealAt(const char* p, const char* end, T& value)
{
    value = 0;
    if (p < end && *p == '+') ++p;
    T parsed = 0;
    const std::from_chars_result r = std::from_chars(p, end, parsed);
    if (r.ec == std::errc::result_out_of_range) parsed = BeyondRange<T>(p, r.ptr);
    else if (r.ec != std::errc()) return nullptr;
    value = parsed;
    return r.ptr;
}

const char* SkipBlanks(const char* p, const char* end)
{
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    return p;
}

// Stores the number at begin (no blanks before it) as element i; returns where it stopped, null
// when nothing converted.
template <char Code> const char* StoreAs(void* elements, int64_t i, const char* begin, const char* end)
{
    if constexpr (Code == 'f' || Code == 'd') {
        using Real = std::conditional_t<Code == 'f', float, double>;
        Real value = 0;
        const char* stop = RealAt(begin, end, value);
        static_cast<Real*>(elements)[i] = value;
        return stop;
    } else {
        int64_t value = 0;
        const char* stop = IntegerAt(begin, end, value);
        if constexpr (Code == 'b') static_cast<unsigned char*>(elements)[i] = value != 0;
        else if constexpr (Code == 'c') static_cast<int8_t*>(elements)[i] = int8_t(value);
        else if constexpr (Code == 'h') static_cast<int16_t*>(elements)[i] = int16_t(value);
        else if constexpr (Code == 'i') static_cast<int32_t*>(elements)[i] = int32_t(value);
        else static_cast<int64_t*>(elements)[i] = value;
        return stop;
    }
}

// The piece buffer of one array read.
class Piece {
public:
    Piece() : mBytes(static_cast<char*>(QelMalloc(kPiece))) {}
    ~Piece() { QelFree(mBytes); }
    Piece(const Piece&) = delete;
    Piece& operator=(const Piece&) = delete;
    char* Bytes() { return mBytes; }

private:
    char* mBytes;
};

template <char Code>
void* ReadPlainAs(QelNativeStream& stream, int64_t start, int64_t count, int width, QelNativeBlockReader& block,
                  QelNativeFieldInstance& instance)
{
    // Room for as many elements as the text after start could hold (a character and a separator
    // each), at most the count; more is made only as elements come.
    const int64_t size = stream.Size();
    int64_t room = size > start ? (size - start) / 2 + 1 : kFirstRoom;
    if (room > count) room = count;
    void* elements = block.GetScratch(instance, size_t(room) * size_t(width));
    Piece piece;
    char* const bytes = piece.Bytes();
    if (!elements || !bytes || !stream.Seek(start, 0)) return nullptr;

    size_t fill = 0;
    size_t at = 0;
    size_t safe = 0; // numbers that start before this end before it
    bool ended = false;
    bool named = false;
    int64_t n = 0;
    for (;;) {
        while (at < safe && ClassOf(bytes[at]) == kSeparator) ++at;
        if (at >= safe) {
            if (ended) return nullptr; // no closing brace
            const size_t rest = fill - at;
            if (rest == kPiece) return nullptr;
            std::memmove(bytes, bytes + at, rest);
            fill = rest;
            at = 0;
            const size_t want = kPiece - fill;
            const size_t got = stream.Read(bytes + fill, want);
            fill += got;
            ended = got < want;
            safe = fill;
            if (!ended)
                while (safe > 0 && ClassOf(bytes[safe - 1]) == kNumber) --safe;
            continue;
        }
        const unsigned char kind = ClassOf(bytes[at]);
        if (kind != kNumber) return kind == kClose && named && n == count ? elements : nullptr;
        if (!named) {
            if (bytes[at] != 'a' || at + 1 >= fill || bytes[at + 1] != ':') return nullptr;
            named = true;
            at += 2;
            continue;
        }
        if (n == room) {
            if (n == count) return nullptr; // more values than the count
            room = room > count - room ? count : room * 2;
            elements = block.GetScratch(instance, size_t(room) * size_t(width));
            if (!elements) return nullptr;
        }
        // The number converts from where it starts; whatever follows it up to the next separator
        // is passed over, as when its text alone is converted.
        const char* stop = StoreAs<Code>(elements, n++, bytes + at, bytes + fill);
        if (stop) at = size_t(stop - bytes);
        while (at < fill && ClassOf(bytes[at]) == kNumber) ++at;
    }
}

} // namespace

const char* QelNativeAsciiNumbers::ParseInteger(const char* begin, const char* end, int64_t& value)
{
    const char* stop = IntegerAt(SkipBlanks(begin, end), end, value);
    return stop ? stop : begin;
}

const char* QelNativeAsciiNumbers::ParseReal(const char* begin, const char* end, double& value)
{
    const char* stop = RealAt(SkipBlanks(begin, end), end, value);
    return stop ? stop : begin;
}

const char* QelNativeAsciiNumbers::ParseReal(const char* begin, const char* end, float& value)
{
    const char* stop = RealAt(SkipBlanks(begin, end), end, value);
    return stop ? stop : begin;
}

float QelNativeAsciiNumbers::ToFloat(double wide)
{
    return std::fabs(wide) > double(__FLT_MAX__) ? (wide > 0 ? __builtin_inff() : -__builtin_inff()) : float(wide);
}

bool QelNativeAsciiNumbers::Store(char code, void* elements, int64_t i, const char* begin, const char* end)
{
    begin = SkipBlanks(begin, end);
    switch (code) {
    case 'b': StoreAs<'b'>(elements, i, begin, end); return true;
    case 'c': StoreAs<'c'>(elements, i, begin, end); return true;
    case 'h': StoreAs<'h'>(elements, i, begin, end); return true;
    case 'i': StoreAs<'i'>(elements, i, begin, end); return true;
    case 'l': StoreAs<'l'>(elements, i, begin, end); return true;
    case 'f': StoreAs<'f'>(elements, i, begin, end); return true;
    case 'd': StoreAs<'d'>(elements, i, begin, end); return true;
    default: return false;
    }
}

void* QelNativeAsciiNumbers::ReadPlainArray(QelNativeStream& stream, int64_t start, int64_t count, char code,
                                            int width, QelNativeBlockReader& block, QelNativeFieldInstance& instance)
{
    if (count <= 0 || start < 0) return nullptr;
    switch (code) {
    case 'b': return ReadPlainAs<'b'>(stream, start, count, width, block, instance);
    case 'c': return ReadPlainAs<'c'>(stream, start, count, width, block, instance);
    case 'h': return ReadPlainAs<'h'>(stream, start, count, width, block, instance);
    case 'i': return ReadPlainAs<'i'>(stream, start, count, width, block, instance);
    case 'l': return ReadPlainAs<'l'>(stream, start, count, width, block, instance);
    case 'f': return ReadPlainAs<'f'>(stream, start, count, width, block, instance);
    case 'd': return ReadPlainAs<'d'>(stream, start, count, width, block, instance);
    default: return nullptr;
    }
}
