#include "ui/script/classes/toplevel/GlobalFunctions.h"

#include "ui/kernel/StringBuffer.h"
#include "ui/kernel/UTF8Util.h"
#include "ui/player/ASString.h"
#include "ui/player/ASStringManager.h"
#include "ui/player/NumberUtil.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptError.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptPropertyRef.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/ScriptWorkMeter.h"
#include "ui/script/classes/VectorClass.h"
#include "ui/script/classes/flash/system/SystemClasses.h"
#include "ui/script/classes/toplevel/MovieGlobalFunctions.h"
#include "ui/script/classes/toplevel/XmlNameTables.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

namespace Vantorium::Wqo {

namespace {

enum : int32_t { InvalidUri = 1052, XmlNameNotText = 1050, NoDescribeType = 1001, UnknownDefinition = 1065 };

// A String parameter: missing gives def, undefined and null the null string (empty text).
bool TextArgument(unsigned argc, const ScriptValue* argv, unsigned index, ASString& out, const char* def)
{
    if (argc <= index) {
        out = def;
        return true;
    }
    const ScriptValue& v = argv[index];
    if (v.IsUndefined() || v.IsNull()) {
        out = "";
        return true;
    }
    return v.ToString(out);
}

void StoreBuffer(ScriptVM& vm, ScriptValue& result, StringBuffer& buffer)
{
    ASString text(vm.GetStringManager());
    text.Append(buffer.GetData() ? buffer.GetData() : "", buffer.GetSize());
    result.AssignString(text);
}

// Escapes the text in pieces cut where characters start, counting each piece's bytes as work: a
// huge text ends at the script time limit (Error 1502 pending, false) as a script loop would.
bool EscapeMetered(ScriptVM& vm, const ASString& text, StringBuffer& out, NumberUtil::EscapeSet set, bool byteMode)
{
    constexpr size_t Piece = 64 * 1024;
    ScriptWorkMeter meter(vm);
    const char* bytes = text.ToCStr();
    const size_t size = text.GetSize();
    for (size_t at = 0; at < size;) {
        size_t end = std::min(size, at + Piece);
        while (end < size && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) ++end;
        NumberUtil::EscapeText(bytes + at, end - at, out, set, byteMode);
        if (meter.Step(uint32_t(end - at))) return false;
        at = end;
    }
    return true;
}

template <NumberUtil::EscapeSet Set, bool ByteMode>
void Encode(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue&, ScriptValue& result, unsigned argc,
            const ScriptValue* argv)
{
    ASString text(vm.GetStringManager());
    if (!TextArgument(argc, argv, 0, text, "")) return;
    StringBuffer out(vm.GetHeap());
    if (!EscapeMetered(vm, text, out, Set, ByteMode)) return;
    StoreBuffer(vm, result, out);
}

// Both decoders read escapes as UTF-8 bytes; decodeURI leaves the escapes of reserved characters.
template <bool Component>
void Decode(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue&, ScriptValue& result, unsigned argc,
            const ScriptValue* argv)
{
    ASString text(vm.GetStringManager());
    if (!TextArgument(argc, argv, 0, text, "")) return;
    StringBuffer out(vm.GetHeap());
    if (!NumberUtil::UnescapeText(text.ToCStr(), text.GetSize(), out, true, !Component)) {
        vm.ThrowErrorInternal(ScriptError(InvalidUri, vm), ScriptVM::ErrorClass::URIError);
        return;
    }
    StoreBuffer(vm, result, out);
}

// escape and unescape take their argument unconverted: none gives "undefined", undefined and
// null give "null".
template <bool Unescape>
void EscapeBody(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue&, ScriptValue& result, unsigned argc,
                const ScriptValue* argv)
{
    ASString text(vm.GetStringManager());
    if (argc == 0) {
        text = "undefined";
        result.AssignString(text);
        return;
    }
    if (argv[0].IsUndefined() || argv[0].IsNull()) {
        text = "null";
        result.AssignString(text);
        return;
    }
    if (!argv[0].ToString(text)) return;
    StringBuffer out(vm.GetHeap());
    // System.useCodePage works on the text's bytes: escape writes every byte escape would not keep
    // as "%XX", unescape turns each "%XX" into its byte.
    const bool codePage = SystemUseCodePage(vm);
    if (vm.IsExceptionPending()) return;
    if (Unescape && codePage) {
        UnescapeMultiByteCodePage(text.ToCStr(), text.GetSize(), out);
    } else if (Unescape) {
        // A '%' that begins no escape is kept, with the characters after it.
        NumberUtil::UnescapeText(text.ToCStr(), text.GetSize(), out, false, false, true);
    } else if (codePage) {
        static constexpr char Hex[] = "0123456789ABCDEF";
        for (size_t i = 0; i < text.GetSize(); ++i) {
            const unsigned char c = static_cast<unsigned char>(text.ToCStr()[i]);
            if (c < 128) {
                NumberUtil::EscapeText(text.ToCStr() + i, 1, out, NumberUtil::EscapeSet::Escape, false);
                continue;
            }
            const char escaped[3] = {'%', Hex[c >> 4], Hex[c & 15]};
            out.AppendString(escaped, 3);
        }
    } else if (!EscapeMetered(vm, text, out, NumberUtil::EscapeSet::Escape, false)) {
        return;
    }
    StoreBuffer(vm, result, out);
}

// isNaN and isFinite read the Number parameter's bits (NaN when missing).
template <bool Finite>
void NumberTest(const MethodThunkEntry&, ScriptVM&, const ScriptValue&, ScriptValue& result, unsigned argc,
                const ScriptValue* argv)
{
    double x = NumberUtil::NaN();
    if (argc >= 1 && !argv[0].ToNumber(x)) return;
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const bool allOnes = (bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull;
    const bool fraction = (bits & 0x000FFFFFFFFFFFFFull) != 0;
    result.SetBool(Finite ? !allOnes : allOnes && fraction);
}

void ParseInt(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue&, ScriptValue& result, unsigned argc,
              const ScriptValue* argv)
{
    ASString text(vm.GetStringManager());
    if (argc == 0)
        text = "NaN";
    else if (!argv[0].ToString(text))
        return;
    if (text.IsEmpty()) {
        result.SetNumber(NumberUtil::NaN());
        return;
    }
    int32_t radix = 0;
    if (argc >= 2 && !argv[1].ToInt32(radix)) return;
    result.SetNumber(NumberUtil::StringToInt(text.ToCStr(), text.GetSize(), radix, nullptr));
}

void ParseFloat(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue&, ScriptValue& result, unsigned argc,
                const ScriptValue* argv)
{
    ASString text(vm.GetStringManager());
    if (!TextArgument(argc, argv, 0, text, "")) return;
    const size_t skip = NumberUtil::WhiteSpaceBytes(text.ToCStr(), text.GetSize());
    const char* rest = text.ToCStr() + skip;
    if (text.GetSize() - skip >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        result.SetNumber(0);
        return;
    }
    result.SetNumber(NumberUtil::StringToNumber(rest, text.GetSize() - skip, nullptr));
}

template <size_t N> bool InRanges(const XmlNameRange (&ranges)[N], uint32_t ch)
{
    if (ch > 0xFFFF) return false;
    const XmlNameRange* end = ranges + N;
    const XmlNameRange* at =
        std::lower_bound(ranges, end, ch, [](const XmlNameRange& r, uint32_t c) { return r.Last < c; });
    return at != end && at->First <= ch;
}

void IsXMLName(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue&, ScriptValue& result, unsigned argc,
               const ScriptValue* argv)
{
    result.SetBool(false);
    if (argc == 0 || argv[0].IsUndefined() || argv[0].IsNull()) return;
    ASString text(vm.GetStringManager());
    if (!argv[0].ToString(text)) {
        vm.ClearExceptionPending();
        vm.ThrowArgumentError(ScriptError(XmlNameNotText, vm));
        return;
    }
    const char* p = text.ToCStr();
    const char* end = p + text.GetSize();
    if (p == end) return;
    for (bool first = true; p < end; first = false) {
        const char* at = p;
        const uint32_t ch = UTF8Util::DecodeNextChar(&p, end);
        if (p == at) return;
        const bool ok = ch == '_' || InRanges(XmlNameLetters, ch) ||
                        (!first && (ch == '-' || ch == '.' || InRanges(XmlNameDigits, ch)));
        if (!ok) return;
    }
    result.SetBool(true);
}

// escapeMultiByte and unescapeMultiByte: in the plain form (the code page not in use) escape's
// text, and for unescapeMultiByte the empty string when an escape is invalid (unescape keeps it);
// the byte-wise forms while System.useCodePage is true.
template <bool Unescape>
void MultiByte(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue&, ScriptValue& result, unsigned argc,
               const ScriptValue* argv)
{
    ASString text(vm.GetStringManager());
    if (!TextArgument(argc, argv, 0, text, "")) return;
    StringBuffer out(vm.GetHeap());
    const bool codePage = SystemUseCodePage(vm);
    if (vm.IsExceptionPending()) return;
    if (Unescape && codePage) {
        UnescapeMultiByteCodePage(text.ToCStr(), text.GetSize(), out);
    } else if (Unescape) {
        if (!NumberUtil::UnescapeText(text.ToCStr(), text.GetSize(), out, false)) out.Clear();
    } else if (codePage) {
        EscapeMultiByteCodePage(text.ToCStr(), text.GetSize(), out);
    } else if (!EscapeMetered(vm, text, out, NumberUtil::EscapeSet::Escape, false)) {
        return;
    }
    StoreBuffer(vm, result, out);
}

void DescribeType(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue&, ScriptValue&, unsigned,
                  const ScriptValue*)
{
    vm.ThrowErrorInternal(ScriptError(NoDescribeType, vm), ScriptVM::ErrorClass::VerifyError);
}

void GetDefinitionByName(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue&, ScriptValue& result,
                         unsigned argc, const ScriptValue* argv)
{
    ASString name(vm.GetStringManager());
    if (!TextArgument(argc, argv, 0, name, "")) return;
    ScriptValue found;
    if (FindDefinitionByName(vm, name, vm.GetFrameAppDomain(), found)) {
        result = found;
    } else if (!vm.IsExceptionPending()) {
        vm.ThrowReferenceError(ScriptError(UnknownDefinition, vm));
    }
}

// The traits that name a value: a class object names its own class.
ScriptTraits* NamingTraits(ScriptVM& vm, const ScriptValue& value)
{
    ScriptTraits* traits = vm.GetValueTraits(value);
    if (traits && traits->IsClassTraits()) traits = static_cast<ScriptClassTraits*>(traits)->GetInstanceTraits();
    return traits;
}

template <bool Super>
void QualifiedClassName(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue&, ScriptValue& result,
                        unsigned argc, const ScriptValue* argv)
{
    const ScriptValue none;
    const ScriptValue& value = argc >= 1 ? argv[0] : none;
    ASString name(vm.GetStringManager());
    if (!Super && value.IsNull()) {
        name = "null";
        result.AssignString(name);
        return;
    }
    // A method read off an object stays bound to it: the Player names such a closure by its own
    // internal class, a subclass of Function.
    const ScriptValue::Kind kind = value.GetKind();
    if (kind == ScriptValue::Kind_ThunkClosure || kind == ScriptValue::Kind_VTableClosure) {
        name = Super ? "Function" : "builtin.as$0::MethodClosure";
        result.AssignString(name);
        return;
    }
    ScriptTraits* traits = value.IsNull() ? nullptr : NamingTraits(vm, value);
    // An interface extends no class: the Object parent its traits keep is only for lookups.
    if (traits && Super) traits = traits->IsInterface() ? nullptr : traits->GetParent();
    if (!traits) {
        result.SetNull();
        return;
    }
    if (!VectorClass::ScriptName(traits, name, true)) traits->GetQualifiedName(name, false);
    result.AssignString(name);
}

constexpr uint64_t GlobalArgs1 = MethodThunkEntry::Pack(0, 0, 0, 1);
// The flash.utils functions of one value require it.
constexpr uint64_t GlobalArgsExactly1 = MethodThunkEntry::Pack(0, 0, 1, 1);
constexpr uint64_t GlobalArgsAny = MethodThunkEntry::Pack(0, 0, 0, MethodThunkEntry::AnyArgumentCount);

} // namespace

bool FindDefinitionByName(ScriptVM& vm, const ASString& name, ScriptAppDomain* domain, ScriptValue& out)
{
    if (ScriptClass* found = vm.GetClassByName(name.ToCStr(), name.GetSize(), domain)) {
        out.AssignClass(found);
        return true;
    }
    if (vm.IsExceptionPending()) return false;
    // Packages define functions and namespaces too ("flash.utils.getTimer"): the global object
    // that defines the name holds them, as the name's lookup in code finds them.
    const std::string text(name.ToCStr(), name.GetSize());
    if (text.empty() || text.find('\0') != std::string::npos) return false;
    const Multiname multiname(vm, text.c_str());
    if (multiname.IsAnyName()) return false;
    const ScriptPropertyRef ref = vm.FindDefinition(multiname, domain);
    ScriptValue value;
    if (!ref.IsFound() || !ref.GetValue(vm, value)) return false;
    switch (value.GetKind()) {
    case ScriptValue::Kind_Thunk:
    case ScriptValue::Kind_Function:
    case ScriptValue::Kind_ThunkFunction:
    case ScriptValue::Kind_ThunkClosure:
    case ScriptValue::Kind_VTableClosure:
    case ScriptValue::Kind_Namespace: out = value; return true;
    default: return false;
    }
}

void EscapeMultiByteCodePage(const char* text, size_t size, StringBuffer& out)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            out.AppendString(text + i, 1);
            continue;
        }
        const char escaped[3] = {'%', Hex[c >> 4], Hex[c & 15]};
        out.AppendString(escaped, 3);
    }
}

void UnescapeMultiByteCodePage(const char* text, size_t size, StringBuffer& out)
{
    auto value = [](unsigned char c) {
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
        const int v = int(c) - 48;
        return v <= 9 ? v : int(c) - 55;
    };
    for (size_t i = 0; i < size; ++i) {
        if (text[i] != '%' || size - i < 3) {
            out.AppendString(text + i, 1);
            continue;
        }
        const int high = value(static_cast<unsigned char>(text[i + 1]));
        const int low = value(static_cast<unsigned char>(text[i + 2]));
        i += 2;
        if (high >= 16 || low >= 16) continue;
        const char byte = char(uint8_t((16 * high + low) & 0xFF));
        out.AppendString(&byte, 1);
    }
}

// trace and print: every argument as text, joined by one space, then a line feed, handed to the
// VM's trace output in pieces of at most 1999 bytes; nothing is written when a conversion fails
// (a text that could not be made then raises MemoryError as the call returns).
void Trace(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue&, ScriptValue&, unsigned argc,
           const ScriptValue* argv)
{
    constexpr size_t Piece = 1999;
    StringBuffer text(vm.GetHeap());
    ASString part(vm.GetStringManager());
    for (unsigned i = 0; i < argc; ++i) {
        if (!argv[i].ToString(part)) return;
        if (i) text.AppendString(" ", 1);
        text.AppendString(part.ToCStr(), intptr_t(part.GetSize()));
    }
    text.AppendString("\n", 1);
    for (size_t at = 0; at < text.GetSize(); at += Piece)
        vm.Output(0, std::string_view(text.ToCStr() + at, std::min(Piece, text.GetSize() - at)));
}

const MethodThunkEntry GlobalFunctionRows[29] = {
    {Decode<false>, nullptr, "decodeURI", nullptr, GlobalArgs1},
    {Decode<true>, nullptr, "decodeURIComponent", nullptr, GlobalArgs1},
    {Encode<NumberUtil::EscapeSet::Uri, true>, nullptr, "encodeURI", nullptr, GlobalArgs1},
    {Encode<NumberUtil::EscapeSet::UriComponent, true>, nullptr, "encodeURIComponent", nullptr, GlobalArgs1},
    {EscapeBody<false>, nullptr, "escape", nullptr, GlobalArgsAny},
    {EscapeBody<true>, nullptr, "unescape", nullptr, GlobalArgsAny},
    {NumberTest<false>, nullptr, "isNaN", nullptr, GlobalArgs1},
    {NumberTest<true>, nullptr, "isFinite", nullptr, GlobalArgs1},
    {ParseInt, nullptr, "parseInt", nullptr, GlobalArgsAny},
    {ParseFloat, nullptr, "parseFloat", nullptr, GlobalArgs1},
    {IsXMLName, nullptr, "isXMLName", nullptr, GlobalArgs1},
    {DescribeType, nullptr, "describeType", "flash.utils", GlobalArgsExactly1},
    {MultiByte<false>, nullptr, "escapeMultiByte", "flash.utils", GlobalArgsExactly1},
    {GetDefinitionByName, nullptr, "getDefinitionByName", "flash.utils", GlobalArgsExactly1},
    {QualifiedClassName<false>, nullptr, "getQualifiedClassName", "flash.utils", GlobalArgsExactly1},
    {QualifiedClassName<true>, nullptr, "getQualifiedSuperclassName", "flash.utils", GlobalArgsExactly1},
    {MultiByte<true>, nullptr, "unescapeMultiByte", "flash.utils", GlobalArgsExactly1},
    {DescribeType, nullptr, "describeType", "avmplus", GlobalArgsAny},
    {QualifiedClassName<false>, nullptr, "getQualifiedClassName", "avmplus", GlobalArgsExactly1},
    {QualifiedClassName<true>, nullptr, "getQualifiedSuperclassName", "avmplus", GlobalArgsExactly1},
    {GlobalNavigateToURL, nullptr, "navigateToURL", "flash.net", MethodThunkEntry::Pack(0, 0, 1, 2)},
    {GlobalFSCommand, nullptr, "fscommand", "flash.system", GlobalArgsAny},
    {GlobalClearTimer, nullptr, "clearInterval", "flash.utils", MethodThunkEntry::Pack(0, 0, 1, 1)},
    {GlobalClearTimer, nullptr, "clearTimeout", "flash.utils", MethodThunkEntry::Pack(0, 0, 1, 1)},
    {GlobalGetTimer, nullptr, "getTimer", "flash.utils", MethodThunkEntry::Pack(0, 0, 0, 0)},
    {GlobalSetTimer, nullptr, "setInterval", "flash.utils", GlobalArgsAny},
    {GlobalSetTimer, nullptr, "setTimeout", "flash.utils", GlobalArgsAny},
    {Trace, nullptr, "trace", nullptr, GlobalArgsAny},
    {Trace, nullptr, "print", nullptr, GlobalArgsAny},
};

} // namespace Vantorium::Wqo
