#include "ui/script/classes/toplevel/String.h"

#include "ui/kernel/StringBuffer.h"
#include "ui/kernel/UTF8Util.h"
#include "ui/player/ASString.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/toplevel/RegExp.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace Vantorium::Wqo {

namespace {

enum : int32_t { NotAString = 1058 };

// The code points of a text with the byte offset of each (and of the end).
struct CharTable {
    std::vector<uint32_t> Chars;
    std::vector<size_t> Offsets;

    explicit CharTable(const ASString& text)
    {
        const char* begin = text.ToCStr();
        const char* p = begin;
        const char* end = begin + text.GetSize();
        Chars.reserve(text.GetSize());
        Offsets.reserve(text.GetSize() + 1);
        while (p < end) {
            const char* at = p;
            const uint32_t ch = UTF8Util::DecodeNextChar(&p, end);
            if (ch == 0 && *at == 0) break; // a NUL ends the text
            if (p == at) ++p;               // never stand still on a malformed byte
            Offsets.push_back(size_t(at - begin));
            Chars.push_back(ch);
        }
        Offsets.push_back(size_t(p - begin));
    }
    size_t Size() const { return Chars.size(); }
};

// trunc32: NaN and values outside the signed 32-bit range give INT32_MIN.
int32_t Trunc32(double x)
{
    if (std::isnan(x) || x >= 2147483648.0 || x <= -2147483649.0) return std::numeric_limits<int32_t>::min();
    return int32_t(x);
}

bool ThisText(const ScriptValue& thisValue, ASString& out) { return thisValue.ToString(out); }

ASString Cut(const ASString& text, const CharTable& table, size_t from, size_t to)
{
    ASString out(*text.GetManager());
    if (to > table.Size()) to = table.Size();
    if (from >= to) {
        out = "";
        return out;
    }
    out.Append(text.ToCStr() + table.Offsets[from], table.Offsets[to] - table.Offsets[from]);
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

// Whether needle's characters follow at position i of hay; exhausted tells the hay ran out first.
bool MatchesAt(const CharTable& hay, size_t i, const CharTable& needle, bool& exhausted)
{
    exhausted = false;
    for (size_t k = 0; k < needle.Size(); ++k) {
        if (i + k >= hay.Size()) {
            exhausted = true;
            return false;
        }
        if (hay.Chars[i + k] != needle.Chars[k]) return false;
    }
    return true;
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
    int32_t start = 0;
    if (argc >= 2 && !argv[1].ToInt32(start)) return;
    if (text.IsEmpty()) {
        result.SetInt32(0);
        return;
    }
    const size_t from = start > 0 ? size_t(start) : 0;
    if (self.GetLength() == self.GetSize()) {
        // All-ASCII text: characters are bytes, and a needle with any other byte cannot match.
        const std::string_view hay(self.ToCStr(), self.GetSize());
        const size_t at = from > hay.size() ? std::string_view::npos : hay.find(std::string_view(text.ToCStr(), text.GetSize()), from);
        result.SetInt32(at == std::string_view::npos ? -1 : int32_t(at));
        return;
    }
    const CharTable hay(self), needle(text);
    for (size_t i = from; i < hay.Size(); ++i) {
        bool exhausted = false;
        if (MatchesAt(hay, i, needle, exhausted)) {
            result.SetInt32(int32_t(i));
            return;
        }
        if (exhausted) break;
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
    const CharTable hay(self), needle(text);
    int32_t found = -1;
    for (size_t i = 0; start >= 0 && i < hay.Size() && int64_t(i) <= start; ++i) {
        bool exhausted = false;
        if (MatchesAt(hay, i, needle, exhausted)) found = int32_t(i);
        if (exhausted) break;
    }
    result.SetInt32(found);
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
    const CharTable table(self);
    size_t i = 0;
    bool failed = false;
    const bool inRange = CharPosition(argv, argc, table.Size(), i, failed);
    if (failed) return;
    ASString out(vm.GetStringManager());
    out = "";
    if (inRange) out = out.AppendChar(table.Chars[i]);
    result.AssignString(out);
}

ORV_STRING_METHOD(CharCodeAt)
{
    ASString self(vm.GetStringManager());
    if (!ThisText(thisValue, self)) return;
    const CharTable table(self);
    size_t i = 0;
    bool failed = false;
    const bool inRange = CharPosition(argv, argc, table.Size(), i, failed);
    if (failed) return;
    result.SetNumber(inRange ? double(table.Chars[i]) : std::numeric_limits<double>::quiet_NaN());
}

ORV_STRING_METHOD(Concat)
{
    ASString self(vm.GetStringManager());
    if (!ThisText(thisValue, self)) return;
    for (unsigned i = 0; i < argc; ++i) {
        ASString piece(vm.GetStringManager());
        if (!argv[i].ToString(piece)) return;
        if (!self.Append(piece))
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
    const CharTable a(self), b(other);
    for (size_t i = 0;; ++i) {
        if (i == a.Size() || i == b.Size()) {
            result.SetNumber(a.Size() == b.Size() ? 0 : i == a.Size() ? -1 : 1);
            return;
        }
        if (a.Chars[i] != b.Chars[i]) {
            result.SetNumber(double(a.Chars[i]) - double(b.Chars[i]));
            return;
        }
    }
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
    const CharTable table(self);
    const int64_t len = int64_t(table.Size());
    int64_t s = 0, e = len;
    if (!SliceBound(argv[0], len, s)) return;
    if (argc >= 2 && !SliceBound(argv[1], len, e)) return;
    if (s < 0) s = 0;
    result.AssignString(e < s ? Cut(self, table, 0, 0) : Cut(self, table, size_t(s), size_t(e < 0 ? 0 : e)));
}

ORV_STRING_METHOD(Substr)
{
    ASString self(vm.GetStringManager());
    if (!ThisText(thisValue, self)) return;
    const CharTable table(self);
    const int64_t len = int64_t(table.Size());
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
    if (!toEnd && n == 0) {
        result.AssignString(Cut(self, table, 0, 0));
        return;
    }
    if (s < 0) s = 0;
    if (s >= len) {
        result.AssignString(Cut(self, table, 0, 0));
        return;
    }
    if (toEnd || s + n > len) n = len - s;
    result.AssignString(Cut(self, table, size_t(s), size_t(s + n)));
}

ORV_STRING_METHOD(Substring)
{
    ASString self(vm.GetStringManager());
    if (!ThisText(thisValue, self)) return;
    const CharTable table(self);
    const double len = double(table.Size());
    double a = 0, b = 2147483647;
    if (argc >= 1 && !argv[0].ToNumber(a)) return;
    if (argc >= 2 && !argv[1].ToNumber(b)) return;
    if (std::isnan(a)) a = -std::numeric_limits<double>::infinity();
    if (std::isnan(b)) b = -std::numeric_limits<double>::infinity();
    if (a == b) {
        result.AssignString(Cut(self, table, 0, 0));
        return;
    }
    int64_t ia = a > len ? int64_t(len) : Trunc32(a);
    int64_t ib = b > len ? int64_t(len) : Trunc32(b);
    if (ib < ia) std::swap(ia, ib);
    if (ia < 0) ia = 0;
    if (ib == ia || ia >= int64_t(len) || ib < 0) {
        result.AssignString(Cut(self, table, 0, 0));
        return;
    }
    result.AssignString(Cut(self, table, size_t(ia), size_t(ib)));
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
    const CharTable table(self), sep(separator);
    // A separator that starts with a NUL has no characters: it splits as the empty one does.
    if (sep.Size() == 0) {
        if (table.Size() == 0) Push(array, self);
        for (size_t i = 0; i < table.Size(); ++i) Push(array, Cut(self, table, i, i + 1));
        result = arrayValue;
        return;
    }
    uint32_t count = 0;
    size_t pieceStart = 0, i = 0;
    while (i < table.Size()) {
        bool exhausted = false;
        if (!MatchesAt(table, i, sep, exhausted)) {
            ++i;
            continue;
        }
        if (count >= limit) {
            result = arrayValue;
            return;
        }
        Push(array, Cut(self, table, pieceStart, i));
        ++count;
        i += sep.Size();
        pieceStart = i;
    }
    if (count < limit) Push(array, Cut(self, table, pieceStart, table.Size()));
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

void AddStringPrototypeMembers(ScriptVM& vm, ScriptObject& prototype)
{
    // Plain thunks rather than bound copies: any this converts to text.
    ObjectClass::AddRows(vm, prototype, StringInstanceMethods + 1, unsigned(StringInstanceMethodCount - 1));
    ObjectClass::AddRows(vm, prototype, StringPrototypeRows, unsigned(std::size(StringPrototypeRows)));
}

} // namespace Vantorium::Wqo
