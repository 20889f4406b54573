#include "ui/script/classes/toplevel/String.h"

#include "ui/kernel/StringBuffer.h"
#include "ui/kernel/UTF8Util.h"
#include "ui/player/ASString.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/ScriptWorkMeter.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/toplevel/RegExp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace Vantorium::Wqo {

namespace {

enum : int32_t { NotAString = 1058 };

// The code points of a searched-for or compared text, up to its first NUL.
std::vector<uint32_t> CodePoints(const ASString& text)
{
    std::vector<uint32_t> chars;
    const char* p = text.ToCStr();
    const char* end = p + text.GetSize();
    chars.reserve(text.GetSize());
    while (p < end) {
        const char* at = p;
        const uint32_t ch = UTF8Util::DecodeNextChar(&p, end);
        if (ch == 0 && *at == 0) break;
        chars.push_back(ch);
    }
    return chars;
}

// Whether needle's characters follow at byte p of the text; exhausted tells the text ran out first.
bool MatchesAt(const char* p, const char* end, const std::vector<uint32_t>& needle, bool& exhausted)
{
    exhausted = false;
    for (const uint32_t ch : needle) {
        if (p >= end) {
            exhausted = true;
            return false;
        }
        if (UTF8Util::DecodeNextChar(&p, end) != ch) return false;
    }
    return true;
}

// The steps one position of a search counts for a ScriptWorkMeter: a position may compare the
// whole needle, so a longer needle counts more, up to a bound that keeps a mismatch at the first
// character from asking the clock at every position.
uint32_t PositionSteps(const std::vector<uint32_t>& needle) { return uint32_t(std::clamp<size_t>(needle.size(), 1, 64)); }

// The code-point order of two texts, each up to its first NUL: the difference of the first code
// points that differ, else -1, 0 or 1 by which text ends first. Equal bytes decode alike, so the
// walk starts at the character holding the first differing byte (a byte that is not a continuation
// byte always starts a character), and a NUL in the shared bytes ends both texts there.
double CompareCodePoints(const ASString& self, const ASString& other)
{
    const char* a = self.ToCStr();
    const char* b = other.ToCStr();
    const size_t aSize = self.GetSize(), bSize = other.GetSize();
    size_t at = size_t(std::mismatch(a, a + std::min(aSize, bSize), b).first - a);
    if (std::memchr(a, 0, at)) return 0;
    // Back to a position that starts a character in both (the end of a text does too).
    auto starts = [](const char* t, size_t size, size_t i) {
        return i >= size || (static_cast<unsigned char>(t[i]) & 0xC0) != 0x80;
    };
    while (at > 0 && !(starts(a, aSize, at) && starts(b, bSize, at))) --at;
    const char* aEnd = a + aSize;
    const char* bEnd = b + bSize;
    a += at;
    b += at;
    for (;;) {
        const bool aEnded = a >= aEnd || *a == 0;
        const bool bEnded = b >= bEnd || *b == 0;
        if (aEnded || bEnded) return aEnded == bEnded ? 0 : aEnded ? -1 : 1;
        const uint32_t x = UTF8Util::DecodeNextChar(&a, aEnd);
        const uint32_t y = UTF8Util::DecodeNextChar(&b, bEnd);
        if (x != y) return double(x) - double(y);
    }
}

// trunc32: NaN and values outside the signed 32-bit range give INT32_MIN.
int32_t Trunc32(double x)
{
    if (std::isnan(x) || x >= 2147483648.0 || x <= -2147483649.0) return std::numeric_limits<int32_t>::min();
    return int32_t(x);
}

bool ThisText(const ScriptValue& thisValue, ASString& out) { return thisValue.ToString(out); }

ASString Piece(ASStringManager& strings, const char* bytes, size_t size)
{
    ASString out(strings);
    out.AssignNode(strings.CreateStringNode(bytes, size));
    return out;
}

#define ORV_STRING_METHOD(name)                                                                                        \
    void name(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,              \
              unsigned argc, const ScriptValue* argv)

ORV_STRING_METHOD(Length)
{
    (void)argc, (void)argv;
    ASString self(vm.GetStringManager());
    if (ThisText(thisValue, self)) result.SetInt32(int32_t(self.GetLength()));
}

ORV_STRING_METHOD(IndexOf)
{
    ASString self(vm.GetStringManager()), text(vm.GetStringManager());
    if (!ThisText(thisValue, self)) return;
    if (argc == 0) {
        result.SetInt32(-1);
        return;
    }
    if (!argv[0].ToString(text)) return;
    // The start is a position, not a 32-bit integer: one past the end (2^32 or Infinity among them)
    // finds nothing rather than wrapping round to the start of the text.
    double start = 0;
    if (argc >= 2 && !argv[1].ToNumber(start)) return;
    if (text.IsEmpty()) {
        result.SetInt32(0);
        return;
    }
    const size_t from = !(start > 0) ? 0 : start >= double(self.GetLength()) ? self.GetLength() : size_t(start);
    ScriptWorkMeter meter(vm);
    if (self.GetLength() == self.GetSize()) {
        // All-ASCII text: characters are bytes, and a needle with any other byte cannot match.
        const size_t at = FindTextBytes(meter, std::string_view(self.ToCStr(), self.GetSize()),
                                        std::string_view(text.ToCStr(), text.GetSize()), from);
        if (!meter.HasStopped()) result.SetInt32(at == std::string_view::npos ? -1 : int32_t(at));
        return;
    }
    // Decoded from the start position on, so a search that resumes near its last match stays short.
    const std::vector<uint32_t> needle = CodePoints(text);
    const size_t length = self.GetLength();
    const char* end = self.ToCStr() + self.GetSize();
    const char* p = self.ToCStr() + self.GetByteOffset(from);
    const uint32_t steps = PositionSteps(needle);
    for (size_t i = from; i < length; ++i) {
        bool exhausted = false;
        if (MatchesAt(p, end, needle, exhausted)) {
            result.SetInt32(int32_t(i));
            return;
        }
        if (exhausted) break;
        if (meter.Step(steps)) return;
        UTF8Util::DecodeNextChar(&p, end);
    }
    result.SetInt32(-1);
}

ORV_STRING_METHOD(LastIndexOf)
{
    ASString self(vm.GetStringManager()), text(vm.GetStringManager());
    if (!ThisText(thisValue, self)) return;
    if (argc == 0) {
        result.SetInt32(-1);
        return;
    }
    if (!argv[0].ToString(text)) return;
    int32_t start = 0x7FFFFFF;
    if (argc >= 2) {
        double x = 0;
        if (!argv[1].ToNumber(x)) return;
        if (x == -std::numeric_limits<double>::infinity())
            start = 0;
        else if (!std::isnan(x) && x != std::numeric_limits<double>::infinity())
            start = Trunc32(x);
    }
    if (text.IsEmpty()) {
        result.SetInt32(argc >= 2 ? start : int32_t(self.GetLength()));
        return;
    }
    // The last full match at or before start: no match can begin past length - needle length.
    // Searched backwards a stretch of characters at a time, each stretch decoded forwards from
    // its first character, so a loop stepping back through the matches stays linear.
    const std::vector<uint32_t> needle = CodePoints(text);
    const int64_t length = int64_t(self.GetLength());
    int64_t i = std::min<int64_t>(start, length - int64_t(std::max<size_t>(needle.size(), 1)));
    const char* begin = self.ToCStr();
    const char* end = begin + self.GetSize();
    constexpr int64_t Stretch = 64;
    size_t offsets[Stretch];
    ScriptWorkMeter meter(vm);
    const uint32_t steps = PositionSteps(needle);
    while (i >= 0) {
        const int64_t first = i - i % Stretch;
        const char* p = begin + self.GetByteOffset(size_t(first));
        for (int64_t k = first; k <= i; ++k) {
            offsets[k - first] = size_t(p - begin);
            UTF8Util::DecodeNextChar(&p, end);
        }
        for (; i >= first; --i) {
            bool exhausted = false;
            if (MatchesAt(begin + offsets[i - first], end, needle, exhausted)) {
                result.SetInt32(int32_t(i));
                return;
            }
            if (meter.Step(steps)) return;
        }
    }
    result.SetInt32(-1);
}

// The position argument of charAt and charCodeAt; false when it is out of range.
bool CharPosition(const ScriptValue* argv, unsigned argc, size_t length, size_t& index, bool& failed)
{
    failed = false;
    double pos = 0;
    if (argc >= 1 && !argv[0].ToNumber(pos)) {
        failed = true;
        return false;
    }
    // NaN counts as 0.
    const int32_t i = std::isnan(pos) ? 0 : Trunc32(pos);
    if (i < 0 || size_t(i) >= length) return false;
    index = size_t(i);
    return true;
}

ORV_STRING_METHOD(CharAt)
{
    ASString self(vm.GetStringManager());
    if (!ThisText(thisValue, self)) return;
    size_t i = 0;
    bool failed = false;
    const bool inRange = CharPosition(argv, argc, self.GetLength(), i, failed);
    if (failed) return;
    ASString out(vm.GetStringManager());
    out = "";
    if (inRange) out = out.AppendChar(self.GetCharAt(i));
    result.AssignString(out);
}

ORV_STRING_METHOD(CharCodeAt)
{
    ASString self(vm.GetStringManager());
    if (!ThisText(thisValue, self)) return;
    size_t i = 0;
    bool failed = false;
    const bool inRange = CharPosition(argv, argc, self.GetLength(), i, failed);
    if (failed) return;
    result.SetNumber(inRange ? double(self.GetCharAt(i)) : std::numeric_limits<double>::quiet_NaN());
}

ORV_STRING_METHOD(Concat)
{
    ASString self(vm.GetStringManager());
    if (!ThisText(thisValue, self)) return;
    for (unsigned i = 0; i < argc; ++i) {
        ASString piece(vm.GetStringManager());
        if (!argv[i].ToString(piece)) return;
        if (!self.Concatenate(piece))
            return vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
    }
    result.AssignString(self);
}

ORV_STRING_METHOD(LocaleCompare)
{
    ASString self(vm.GetStringManager()), other(vm.GetStringManager());
    if (!ThisText(thisValue, self)) return;
    if (argc == 0) {
        result.SetNumber(self.IsEmpty() ? 1 : 0);
        return;
    }
    if (argc > 1) {
        vm.ThrowArgumentError(ScriptError(ScriptError::WrongArgumentCount, vm));
        return;
    }
    if (!argv[0].ToString(other)) return;
    if (self == other) {
        result.SetNumber(0);
        return;
    }
    result.SetNumber(CompareCodePoints(self, other));
}

// A slice or substr bound: above len gives len, otherwise trunc32, negative counts from the end.
bool SliceBound(const ScriptValue& value, int64_t len, int64_t& out)
{
    double x = 0;
    if (!value.ToNumber(x)) return false;
    out = x > double(len) ? len : Trunc32(x);
    if (out < 0) out += len;
    return true;
}

ORV_STRING_METHOD(Slice)
{
    ASString self(vm.GetStringManager());
    if (!ThisText(thisValue, self)) return;
    if (argc == 0) {
        result.AssignString(self);
        return;
    }
    const int64_t len = int64_t(self.GetLength());
    int64_t s = 0, e = len;
    if (!SliceBound(argv[0], len, s)) return;
    if (argc >= 2 && !SliceBound(argv[1], len, e)) return;
    if (s < 0) s = 0;
    result.AssignString(self.Substring(intptr_t(s), intptr_t(e < s ? s : e)));
}

ORV_STRING_METHOD(Substr)
{
    ASString self(vm.GetStringManager());
    if (!ThisText(thisValue, self)) return;
    const int64_t len = int64_t(self.GetLength());
    int64_t s = 0;
    if (argc >= 1 && !SliceBound(argv[0], len, s)) return;
    bool toEnd = argc < 2;
    int64_t n = 0;
    if (!toEnd) {
        double y = 0;
        if (!argv[1].ToNumber(y)) return;
        // NaN counts as 0; a negative length runs to the end.
        n = std::isnan(y) ? 0 : y > double(len) ? len : Trunc32(y);
        if (n < 0) toEnd = true;
    }
    if (s < 0) s = 0;
    if ((!toEnd && n == 0) || s >= len) {
        result.AssignString(self.Substring(0, 0));
        return;
    }
    if (toEnd || s + n > len) n = len - s;
    result.AssignString(self.Substring(intptr_t(s), intptr_t(s + n)));
}

ORV_STRING_METHOD(Substring)
{
    ASString self(vm.GetStringManager());
    if (!ThisText(thisValue, self)) return;
    const double len = double(self.GetLength());
    double a = 0, b = 2147483647;
    if (argc >= 1 && !argv[0].ToNumber(a)) return;
    if (argc >= 2 && !argv[1].ToNumber(b)) return;
    if (std::isnan(a)) a = -std::numeric_limits<double>::infinity();
    if (std::isnan(b)) b = -std::numeric_limits<double>::infinity();
    if (a == b) {
        result.AssignString(self.Substring(0, 0));
        return;
    }
    int64_t ia = a > len ? int64_t(len) : Trunc32(a);
    int64_t ib = b > len ? int64_t(len) : Trunc32(b);
    if (ib < ia) std::swap(ia, ib);
    if (ia < 0) ia = 0;
    if (ib == ia || ia >= int64_t(len) || ib < 0) {
        result.AssignString(self.Substring(0, 0));
        return;
    }
    result.AssignString(self.Substring(intptr_t(ia), intptr_t(ib)));
}

// The limit of split: 2147483647 by default, else the low 32 bits of the 64-bit truncation.
bool SplitLimit(unsigned argc, const ScriptValue* argv, uint32_t& limit)
{
    limit = 2147483647u;
    if (argc < 2 || argv[1].IsUndefined() || argv[1].IsNull()) return true;
    double x = 0;
    if (!argv[1].ToNumber(x)) return false;
    if (std::isnan(x) || x >= 9223372036854775808.0 || x < -9223372036854775808.0)
        limit = 0;
    else
        limit = uint32_t(uint64_t(int64_t(x)));
    return true;
}

bool Push(ScriptObject* array, const ASString& piece)
{
    return ArrayPush(array, ScriptValue(piece));
}

ORV_STRING_METHOD(Split)
{
    ASString self(vm.GetStringManager());
    if (!ThisText(thisValue, self)) return;
    if (argc >= 1 && IsRegExpValue(vm, argv[0])) {
        RegExpSplit(vm, self, argv[0], argc, argv, result);
        return;
    }
    uint32_t limit = 0;
    if (!SplitLimit(argc, argv, limit)) return;
    ASString separator(vm.GetStringManager());
    if (argc >= 1 && !argv[0].IsUndefined() && !argv[0].IsNull()) {
        if (!argv[0].ToString(separator)) return;
    } else {
        separator = "undefined";
    }
    ScriptObject* array = vm.MakeArray();
    if (!array) return;
    ScriptValue arrayValue(array);
    array->Release();
    // One pass over the text, cutting pieces at byte offsets.
    ASStringManager& strings = vm.GetStringManager();
    const char* begin = self.ToCStr();
    const char* end = begin + self.GetSize();
    const std::vector<uint32_t> sep = CodePoints(separator);
    // A separator that starts with a NUL has no characters: it splits as the empty one does.
    ScriptWorkMeter meter(vm);
    if (sep.empty()) {
        if (begin == end) Push(array, self);
        for (const char* p = begin; p < end;) {
            if (meter.Step()) return;
            const char* at = p;
            UTF8Util::DecodeNextChar(&p, end);
            if (!Push(array, Piece(strings, at, size_t(p - at)))) return;
        }
        result = arrayValue;
        return;
    }
    uint32_t count = 0;
    const char* pieceStart = begin;
    const uint32_t steps = PositionSteps(sep);
    for (const char* p = begin; p < end;) {
        if (meter.Step(steps)) return;
        bool exhausted = false;
        if (!MatchesAt(p, end, sep, exhausted)) {
            UTF8Util::DecodeNextChar(&p, end);
            continue;
        }
        if (count >= limit) {
            result = arrayValue;
            return;
        }
        if (!Push(array, Piece(strings, pieceStart, size_t(p - pieceStart)))) return;
        ++count;
        for (size_t k = 0; k < sep.size(); ++k) UTF8Util::DecodeNextChar(&p, end);
        pieceStart = p;
    }
    if (count < limit) Push(array, Piece(strings, pieceStart, size_t(end - pieceStart)));
    result = arrayValue;
}

ORV_STRING_METHOD(ToLowerCase)
{
    (void)argc, (void)argv;
    ASString self(vm.GetStringManager());
    if (ThisText(thisValue, self)) result.AssignString(self.ToLower());
}

ORV_STRING_METHOD(ToUpperCase)
{
    (void)argc, (void)argv;
    ASString self(vm.GetStringManager());
    if (ThisText(thisValue, self)) result.AssignString(self.ToUpper());
}

bool IsStringPrototype(ScriptVM& vm, const ScriptValue& value)
{
    ScriptTraits* traits = vm.GetBuiltinTraits(ScriptVM::Builtin::String);
    ScriptClass* owner = traits ? traits->GetClass() : nullptr;
    return owner && value.IsObjectKind() && value.GetObject() && value.GetObject() == owner->GetPrototype();
}

ORV_STRING_METHOD(ToStringMethod)
{
    (void)argc, (void)argv;
    if (thisValue.GetKind() == ScriptValue::Kind_String) {
        result = thisValue;
        return;
    }
    vm.ThrowTypeError(ScriptError(NotAString, vm));
}

ORV_STRING_METHOD(StringPrototypeToString)
{
    if (IsStringPrototype(vm, thisValue)) {
        ASString empty(vm.GetStringManager());
        empty = "";
        result.AssignString(empty);
        return;
    }
    ToStringMethod(MethodThunkEntry{}, vm, thisValue, result, argc, argv);
}

ORV_STRING_METHOD(FromCharCode)
{
    (void)thisValue;
    StringBuffer buffer(vm.GetHeap());
    for (unsigned i = 0; i < argc; ++i) {
        uint32_t code = 0;
        if (!argv[i].ToUInt32(code)) return;
        buffer.AppendChar(code & 0xFFFF);
    }
    ASString out(vm.GetStringManager());
    out = "";
    out.Append(buffer.GetData() ? buffer.GetData() : "", buffer.GetSize());
    result.AssignString(out);
}

ORV_STRING_METHOD(Match)
{
    ASString self(vm.GetStringManager());
    if (ThisText(thisValue, self)) RegExpMatch(vm, self, argc, argv, result);
}

ORV_STRING_METHOD(Replace)
{
    ASString self(vm.GetStringManager());
    if (ThisText(thisValue, self)) RegExpReplace(vm, self, argc, argv, result);
}

ORV_STRING_METHOD(Search)
{
    ASString self(vm.GetStringManager());
    if (ThisText(thisValue, self)) RegExpSearch(vm, self, argc, argv, result);
}

#undef ORV_STRING_METHOD

constexpr const char* StringBuiltinUri = ScriptVM::BuiltinNamespaceUri;
constexpr uint64_t StringArgs(uint32_t min, uint32_t max) { return MethodThunkEntry::Pack(0, 0, min, max); }
constexpr uint32_t AnyCount = MethodThunkEntry::AnyArgumentCount;

const MethodThunkEntry StringPrototypeRows[] = {
    {StringPrototypeToString, nullptr, "toString", nullptr, StringArgs(0, 0)},
    {StringPrototypeToString, nullptr, "valueOf", nullptr, StringArgs(0, 0)},
};

} // namespace

const MethodThunkEntry StringInstanceMethods[] = {
    {Length, nullptr, "length", nullptr, MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Getter, 0, 0)},
    {IndexOf, nullptr, "indexOf", StringBuiltinUri, StringArgs(0, 2)},
    {LastIndexOf, nullptr, "lastIndexOf", StringBuiltinUri, StringArgs(0, 2)},
    {CharAt, nullptr, "charAt", StringBuiltinUri, StringArgs(0, 1)},
    {CharCodeAt, nullptr, "charCodeAt", StringBuiltinUri, StringArgs(0, 1)},
    {Concat, nullptr, "concat", StringBuiltinUri, StringArgs(0, AnyCount)},
    {LocaleCompare, nullptr, "localeCompare", StringBuiltinUri, StringArgs(0, AnyCount)},
    {Match, nullptr, "match", StringBuiltinUri, StringArgs(1, 1)},
    {Replace, nullptr, "replace", StringBuiltinUri, StringArgs(2, 2)},
    {Search, nullptr, "search", StringBuiltinUri, StringArgs(1, 1)},
    {Slice, nullptr, "slice", StringBuiltinUri, StringArgs(0, 2)},
    {Split, nullptr, "split", StringBuiltinUri, StringArgs(0, 2)},
    {Substr, nullptr, "substr", StringBuiltinUri, StringArgs(0, 2)},
    {Substring, nullptr, "substring", StringBuiltinUri, StringArgs(0, 2)},
    {ToLowerCase, nullptr, "toLocaleLowerCase", StringBuiltinUri, StringArgs(0, 0)},
    {ToUpperCase, nullptr, "toLocaleUpperCase", StringBuiltinUri, StringArgs(0, 0)},
    {ToLowerCase, nullptr, "toLowerCase", StringBuiltinUri, StringArgs(0, 0)},
    {ToUpperCase, nullptr, "toUpperCase", StringBuiltinUri, StringArgs(0, 0)},
    {ToStringMethod, nullptr, "toString", StringBuiltinUri, StringArgs(0, 0)},
    {ToStringMethod, nullptr, "valueOf", StringBuiltinUri, StringArgs(0, 0)},
};
const size_t StringInstanceMethodCount = std::size(StringInstanceMethods);

const MethodThunkEntry StringClassMethods[2] = {
    {FromCharCode, nullptr, "fromCharCode", StringBuiltinUri, StringArgs(0, AnyCount)},
    {FromCharCode, nullptr, "fromCharCode", nullptr, StringArgs(0, AnyCount)},
};

size_t FindTextBytes(ScriptWorkMeter& meter, std::string_view hay, std::string_view needle, size_t from)
{
    constexpr size_t WindowWork = size_t(1) << 20;
    const size_t window = std::max<size_t>(1, WindowWork / needle.size());
    for (size_t at = from; at < hay.size() && needle.size() <= hay.size() - at; at += window) {
        const std::string_view piece = hay.substr(at, std::min(window - 1 + needle.size(), hay.size() - at));
        const size_t found = piece.find(needle);
        if (found != std::string_view::npos) return at + found;
        if (meter.Step(uint32_t(std::min(piece.size() * needle.size(), WindowWork)))) break;
    }
    return std::string_view::npos;
}

void AddStringPrototypeMembers(ScriptVM& vm, ScriptObject& prototype)
{
    // Plain thunks rather than bound copies: any this converts to text.
    ObjectClass::AddRows(vm, prototype, StringInstanceMethods + 1, unsigned(StringInstanceMethodCount - 1));
    ObjectClass::AddRows(vm, prototype, StringPrototypeRows, unsigned(std::size(StringPrototypeRows)));
}

} // namespace Vantorium::Wqo
