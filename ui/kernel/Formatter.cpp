#include "ui/kernel/Formatter.h"

#include "ui/kernel/MsgFormat.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

namespace Vantorium {
namespace {

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

bool TokenIs(const StringDataPtr& token, const char* word)
{
    const size_t n = std::strlen(word);
    return token.Size == n && std::memcmp(token.pStr, word, n) == 0;
}

// Decimal digits at the start of a token; 0 when there are none.
uint32_t LeadingNumber(const StringDataPtr& token, size_t* used = nullptr)
{
    uint32_t value = 0;
    size_t i = 0;
    for (; i < token.Size && IsDigitChar(token.pStr[i]); ++i) value = value * 10 + uint32_t(token.pStr[i] - '0');
    if (used) *used = i;
    return value;
}

bool StartsNumberOptions(char c) { return IsDigitChar(c) || c == ' ' || c == '#' || c == '+' || c == '-' || c == '.'; }

// Makes a switch over key take over the formatter's slot and parse the rest of the options.
void HandOverToSwitch(MsgFormat* format, Formatter* current, int32_t key, const StringDataPtr& rest)
{
    if (!format) return;
    bool inInline = false;
    void* block = format->AllocFormatter(sizeof(SwitchFormatter), &inInline);
    if (!block) return;
    auto* sw = new (block) SwitchFormatter(format, key);
    format->ReplaceSlotFormatter(current, sw);
    sw->Parse(rest);
}

// printf's "%[+][#][ ][-][0][width].<precision><conversion>" of a double, in the "C" locale,
// built on std::to_chars. Returns the length written (at most capacity - 1, then a NUL).
size_t FormatDouble(char* out, size_t capacity, double value, char conversion, unsigned precision, unsigned width,
                    bool plus, bool alternate, bool blank, bool left, bool zero)
{
    char body[400];
    size_t n = 0;
    const bool upper = conversion == 'E' || conversion == 'G';
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    const bool finite = std::isfinite(value);
    if (!finite) {
        std::memcpy(body, std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf"), 3);
        n = 3;
    } else {
        char* end = body + sizeof body;
        std::to_chars_result r{};
        const char lower = char(conversion | 0x20);
        if (lower == 'f') {
            r = std::to_chars(body, end, magnitude, std::chars_format::fixed, int(precision));
            n = size_t(r.ptr - body);
            if (alternate && precision == 0) body[n++] = '.';
        } else if (lower == 'e') {
            r = std::to_chars(body, end, magnitude, std::chars_format::scientific, int(precision));
            n = size_t(r.ptr - body);
            if (alternate && precision == 0) {
                char* e = static_cast<char*>(std::memchr(body, 'e', n));
                std::memmove(e + 1, e, size_t(body + n - e));
                *e = '.';
                ++n;
            }
        } else {
            const int significant = precision == 0 ? 1 : int(precision);
            if (!alternate) {
                r = std::to_chars(body, end, magnitude, std::chars_format::general, significant);
                n = size_t(r.ptr - body);
            } else {
                // "%#g" keeps its trailing zeros: the style is chosen from the rounded exponent.
                r = std::to_chars(body, end, magnitude, std::chars_format::scientific, significant - 1);
                const char* e = static_cast<const char*>(std::memchr(body, 'e', size_t(r.ptr - body)));
                int exponent = 0;
                std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, exponent);
                if (significant > exponent && exponent >= -4) {
                    r = std::to_chars(body, end, magnitude, std::chars_format::fixed, significant - 1 - exponent);
                    n = size_t(r.ptr - body);
                    if (!std::memchr(body, '.', n)) body[n++] = '.';
                } else {
                    n = size_t(r.ptr - body);
                    if (!std::memchr(body, '.', n)) {
                        char* at = static_cast<char*>(std::memchr(body, 'e', n));
                        std::memmove(at + 1, at, size_t(body + n - at));
                        *at = '.';
                        ++n;
                    }
                }
            }
        }
        if (upper)
            for (size_t i = 0; i < n; ++i)
                if (body[i] == 'e') body[i] = 'E';
    }
    char sign = 0;
    if (negative) sign = '-';
    else if (plus) sign = '+';
    else if (blank) sign = ' ';
    const size_t length = n + (sign ? 1 : 0);
    const size_t padding = width > length ? width - length : 0;
    char text[448];
    size_t t = 0;
    if (!left && !(zero && finite))
        for (size_t i = 0; i < padding; ++i) text[t++] = ' ';
    if (sign) text[t++] = sign;
    if (!left && zero && finite)
        for (size_t i = 0; i < padding; ++i) text[t++] = '0';
    std::memcpy(text + t, body, n);
    t += n;
    if (left)
        for (size_t i = 0; i < padding; ++i) text[t++] = ' ';
    const size_t kept = t < capacity ? t : capacity - 1;
    std::memcpy(out, text, kept);
    out[kept] = 0;
    return kept;
}

} // namespace

unsigned FmtResource::GetResourceInfo(ResourceInfo* info) const
{
    if (info) *info = ResourceInfo{};
    return 0;
}

bool OptionTokens::Next(StringDataPtr* token)
{
    if (Done || !pAt) return false;
    const char* start = pAt;
    while (pAt < pEnd && *pAt != ':') ++pAt;
    *token = StringDataPtr(start, size_t(pAt - start));
    if (pAt < pEnd) ++pAt; // past the ':'
    else Done = true;
    return true;
}

NumericBase::NumericBase(unsigned precision, unsigned width)
{
    SetPrecision(precision);
    SetWidth(width);
}

void NumericBase::ReadNumberOptions(const StringDataPtr& token)
{
    size_t i = 0;
    while (i < token.Size) {
        const char c = token.pStr[i];
        switch (c) {
        case ' ':
            SetFlag(Flag_Blank, true);
            ++i;
            continue;
        case '#':
            SetFlag(Flag_Alternate, true);
            ++i;
            continue;
        case '+':
            SetShowSign(true);
            ++i;
            continue;
        case '-':
            SetFlag(Flag_LeftAlign, true);
            ++i;
            continue;
        case '0':
            SetPadChar('0');
            ++i;
            continue;
        case '.': {
            size_t used = 0;
            SetPrecision(LeadingNumber(StringDataPtr(token.pStr + i + 1, token.Size - i - 1), &used));
            i += 1 + used;
            continue;
        }
        default:
            break;
        }
        // A width, optionally followed by ".precision"; the rest of the token is not read.
        if (!IsDigitChar(c)) return;
        size_t used = 0;
        SetWidth(LeadingNumber(StringDataPtr(token.pStr + i, token.Size - i), &used));
        i += used;
        if (i < token.Size && token.pStr[i] == '.') SetPrecision(LeadingNumber(StringDataPtr(token.pStr + i + 1, token.Size - i - 1)));
        return;
    }
}

void NumericBase::ReadSeparator(OptionTokens& tokens)
{
    StringDataPtr value;
    tokens.Next(&value);
    if (value.Size) SetSeparatorChar(value.pStr[0]);
}

StrFormatter::StrFormatter(MsgFormat* format, const String& text)
    : Formatter(format), pText(text.ToCStr()), Size(text.GetSize())
{
}

StrFormatter::StrFormatter(MsgFormat* format, const StringDataPtr& text)
    : Formatter(format), pText(text.pStr), Size(text.pStr ? text.Size : 0)
{
}

StrFormatter::StrFormatter(MsgFormat* format, const char* text)
    : Formatter(format), pText(text), Size(text ? std::strlen(text) : 0)
{
}

BoolFormatter::BoolFormatter(MsgFormat* format, bool value) : Formatter(format), Value(value) {}

void BoolFormatter::Parse(const StringDataPtr& options)
{
    OptionTokens tokens(options);
    StringDataPtr first;
    if (!tokens.Next(&first) || !TokenIs(first, "sw")) return;
    StringDataPtr yes, no;
    tokens.Next(&yes);
    tokens.Next(&no);
    TrueText = yes;
    FalseText = no;
    CustomTexts = true;
}

void BoolFormatter::Convert()
{
    if (CustomTexts) {
        const StringDataPtr& text = Value ? TrueText : FalseText;
        pResult = text.pStr;
        ResultSize = text.Size;
    } else {
        pResult = Value ? "true" : "false";
        ResultSize = Value ? 4 : 5;
    }
    Converted = true;
}

LongFormatter::LongFormatter(int32_t value) : LongFormatter(nullptr, value) {}
LongFormatter::LongFormatter(uint32_t value) : LongFormatter(nullptr, value) {}
LongFormatter::LongFormatter(int64_t value) : LongFormatter(nullptr, value) {}

LongFormatter::LongFormatter(MsgFormat* format, int32_t value)
    : Formatter(format), NumericBase(1, 1), KindFlags(Kind_Signed), Value(value)
{
    Buffer[BufferSize] = 0;
}

LongFormatter::LongFormatter(MsgFormat* format, uint32_t value)
    : Formatter(format), NumericBase(1, 1), KindFlags(0), Value(value)
{
    Buffer[BufferSize] = 0;
}

LongFormatter::LongFormatter(MsgFormat* format, int64_t value)
    : Formatter(format), NumericBase(1, 1), KindFlags(Kind_Signed | Kind_64), Value(value)
{
    Buffer[BufferSize] = 0;
}

void LongFormatter::Parse(const StringDataPtr& options)
{
    OptionTokens tokens(options);
    StringDataPtr token;
    while (tokens.Next(&token)) {
        if (token.Size == 0) return;
        if (StartsNumberOptions(token.pStr[0])) {
            ReadNumberOptions(token);
        } else if (TokenIs(token, "base")) {
            StringDataPtr value;
            tokens.Next(&value);
            size_t used = 0;
            const uint32_t base = LeadingNumber(value, &used);
            SetBase(used ? base : 10);
            return; // the ':' after the value is not consumed: nothing more is read
        } else if (TokenIs(token, "o") || TokenIs(token, "x") || TokenIs(token, "X")) {
            SetBase(token.pStr[0] == 'o' ? 8 : 16);
            if (token.pStr[0] == 'x') SetFlag(Flag_Uppercase, false);
            StringDataPtr numbers;
            if (tokens.Next(&numbers)) ReadNumberOptions(numbers);
        } else if (TokenIs(token, "sw")) {
            HandOverToSwitch(pMsgFormat, this, int32_t(Value), tokens.Rest());
            return;
        } else if (TokenIs(token, "sep")) {
            ReadSeparator(tokens);
            return;
        }
        // Anything else would go to a locale provider; there is none.
    }
}

void LongFormatter::Convert()
{
    char* const end = Buffer + BufferSize;
    char* p = end;
    bool negative = false;
    uint64_t magnitude;
    if (KindFlags & Kind_64) {
        negative = Value < 0;
        magnitude = negative ? 0 - uint64_t(Value) : uint64_t(Value);
    } else if (KindFlags & Kind_Signed) {
        const int32_t v = int32_t(Value);
        negative = v < 0;
        magnitude = negative ? uint64_t(-int64_t(v)) : uint64_t(v);
    } else {
        magnitude = uint32_t(Value);
    }
    const bool nonZero = magnitude != 0;
    const unsigned precision = GetPrecision() > BufferSize ? BufferSize : GetPrecision();
    const unsigned width = GetWidth() > BufferSize ? BufferSize : GetWidth();
    char pad = GetPadChar();
    auto length = [&] { return unsigned(end - p); };

    if ((precision != 0 || nonZero) && Base >= 2 && Base <= 16) {
        const char* digits = HasFlag(Flag_Uppercase) ? "0123456789ABCDEF" : "0123456789abcdef";
        const char separator = Base == 10 ? GetSeparatorChar() : 0;
        unsigned group = 0;
        uint64_t m = magnitude;
        do {
            if (separator && group == 3) {
                if (p == Buffer) break;
                *--p = separator;
                group = 0;
            }
            if (p == Buffer) break;
            *--p = digits[m % Base];
            m /= Base;
            ++group;
        } while (m);
    }
    while (length() < precision && p > Buffer) *--p = '0';
    if (precision == 0) pad = ' ';
    if (negative) {
        if (pad == '0') {
            const unsigned target = (GetShowSign() || HasFlag(Flag_Blank)) ? (width ? width - 1 : 0) : width;
            while (length() < target && p > Buffer + 1) *--p = '0';
        }
        if (p > Buffer) *--p = '-';
    } else if ((Base == 8 || Base == 16) && nonZero && HasFlag(Flag_Alternate)) {
        if (Base == 16 && p > Buffer) *--p = HasFlag(Flag_Uppercase) ? 'X' : 'x';
        if (p > Buffer) *--p = '0';
    }
    if (HasFlag(Flag_Blank) && !GetShowSign()) {
        pad = ' ';
        if ((KindFlags & Kind_Signed) && !negative && p > Buffer) *--p = ' ';
    }
    if (length() < width) {
        if (HasFlag(Flag_LeftAlign)) {
            const unsigned n = length();
            char* start = end - width;
            std::memmove(start, p, n);
            std::memset(start + n, pad, width - n);
            p = start;
        } else {
            while (length() < width) *--p = pad;
        }
    }
    pCur = p;
    Converted = true;
}

StringDataPtr LongFormatter::GetResult() const
{
    return pCur ? StringDataPtr(pCur, size_t(Buffer + BufferSize - pCur)) : StringDataPtr();
}

size_t LongFormatter::GetSize() const { return pCur ? size_t(Buffer + BufferSize - pCur) : 0; }

void LongFormatter::InitString(char* buffer, size_t size) const
{
    if (!Converted) return;
    const size_t n = GetSize() < size ? GetSize() : size;
    std::memcpy(buffer, pCur, n);
}

DoubleFormatter::DoubleFormatter(double value) : DoubleFormatter(nullptr, value) {}

DoubleFormatter::DoubleFormatter(MsgFormat* format, double value) : Formatter(format), NumericBase(6, 1), Value(value)
{
    Buffer[0] = 0;
}

void DoubleFormatter::Parse(const StringDataPtr& options)
{
    OptionTokens tokens(options);
    StringDataPtr token;
    while (tokens.Next(&token)) {
        if (token.Size == 0) return;
        const char c = token.pStr[0];
        if (StartsNumberOptions(c)) {
            ReadNumberOptions(token);
        } else if (token.Size == 1 && (c == 'e' || c == 'E' || c == 'f' || c == 'g' || c == 'G')) {
            Kind = (c == 'f') ? Kind_Fixed : (c == 'e' || c == 'E') ? Kind_Exponent : Kind_General;
            if (c == 'e' || c == 'g') SetFlag(Flag_Uppercase, false);
            StringDataPtr numbers;
            if (tokens.Next(&numbers)) ReadNumberOptions(numbers);
        } else if (TokenIs(token, "sw")) {
            // The nearest integer, halves away from zero.
            const double rounded = std::round(Value);
            const int32_t key = rounded >= 2147483647.0 ? INT32_MAX : rounded <= -2147483648.0 ? INT32_MIN : int32_t(rounded);
            HandOverToSwitch(pMsgFormat, this, std::isnan(Value) ? 0 : key, tokens.Rest());
            return;
        } else if (TokenIs(token, "sep")) {
            ReadSeparator(tokens);
            return;
        }
    }
}

void DoubleFormatter::Convert()
{
    const bool upper = HasFlag(Flag_Uppercase);
    const char conversion = Kind == Kind_Fixed ? 'f' : Kind == Kind_Exponent ? (upper ? 'E' : 'e') : (upper ? 'G' : 'g');
    // A width of 1 is the default and is left out, as the printf-style pattern does.
    const unsigned width = GetWidth() == 1 ? 0 : GetWidth();
    ResultLength = FormatDouble(Buffer, sizeof Buffer, Value, conversion, GetPrecision(), width, GetShowSign(),
                                HasFlag(Flag_Alternate), HasFlag(Flag_Blank), HasFlag(Flag_LeftAlign), GetPadChar() == '0');
    pCur = Buffer;
    Converted = true;
}

void DoubleFormatter::InitString(char* buffer, size_t size) const
{
    if (!Converted) return;
    std::memcpy(buffer, Buffer, ResultLength < size ? ResultLength : size);
}

uint64_t SwitchFormatter::CaseHash::operator()(int32_t key) const
{
    const uint32_t k = uint32_t(key);
    uint64_t h = 5381;
    for (int shift = 24; shift >= 0; shift -= 8) h = h * 65599 + ((k >> shift) & 0xFF);
    return h;
}

SwitchFormatter::SwitchFormatter(MsgFormat* format, int32_t key) : Formatter(format), Key(key) {}

void SwitchFormatter::Parse(const StringDataPtr& options)
{
    OptionTokens tokens(options);
    StringDataPtr token;
    while (tokens.Next(&token)) {
        if (token.Size == 0 || !IsDigitChar(token.pStr[0])) {
            Default = token;
            return;
        }
        StringDataPtr text;
        tokens.Next(&text);
        Cases.Set(Case{int32_t(LeadingNumber(token)), text});
    }
}

void SwitchFormatter::Convert()
{
    const Case* found = Cases.Find(Key);
    Result = found ? found->Text : Default;
    Converted = true;
}

} // namespace Vantorium
