#include "ui/script/classes/toplevel/Number.h"

#include "ui/kernel/Formatter.h"
#include "ui/player/ASString.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptNumberToString.h"
#include "ui/script/ScriptVM.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace Vantorium::Wqo {

namespace {

enum class NumKind { Number, Int, UInt };

enum : int32_t { DigitsOutOfRange = 1002, RadixOutOfRange = 1003 };

void StoreText(ScriptVM& vm, ScriptValue& result, const std::string& text)
{
    ASString s(vm.GetStringManager());
    s = text.c_str();
    result.AssignString(s);
}

bool IsPrototypeOf(ScriptVM& vm, const ScriptValue& value, ScriptVM::Builtin builtin)
{
    ScriptTraits* traits = vm.GetBuiltinTraits(builtin);
    ScriptClass* owner = traits ? traits->GetClass() : nullptr;
    return owner && value.IsObjectKind() && value.GetObject() && value.GetObject() == owner->GetPrototype();
}

ScriptVM::Builtin BuiltinOf(NumKind kind)
{
    return kind == NumKind::Number ? ScriptVM::Builtin::Number
                                   : kind == NumKind::Int ? ScriptVM::Builtin::Int : ScriptVM::Builtin::UInt;
}

// The number a method works on; int and uint accept each other's kind. TypeError 1004 otherwise.
bool NumberThis(ScriptVM& vm, const ScriptValue& thisValue, NumKind kind, double& out)
{
    const ScriptValue::Kind k = thisValue.GetKind();
    if (kind == NumKind::Number && k == ScriptValue::Kind_Number) {
        out = thisValue.GetNumber();
        return true;
    }
    // An int or uint value is a Number as well (its missing names are looked up on Number's
    // prototype), while int's and uint's own methods refuse a Number.
    if (k == ScriptValue::Kind_Int || k == ScriptValue::Kind_UInt) {
        out = k == ScriptValue::Kind_Int ? double(thisValue.GetInt32()) : double(thisValue.GetUInt32());
        return true;
    }
    vm.ThrowTypeError(ScriptError(ScriptError::NotABoolean, vm));
    return false;
}

// The digit count of toFixed and toExponential: 0 by default, RangeError 1002 above 20.
bool ReadDigits(ScriptVM& vm, unsigned argc, const ScriptValue* argv, uint32_t& digits)
{
    digits = 0;
    if (argc >= 1 && !argv[0].ToUInt32(digits)) return false;
    if (digits > 20) {
        vm.ThrowRangeError(ScriptError(DigitsOutOfRange, vm));
        return false;
    }
    return true;
}

void FormatBody(ScriptVM& vm, double value, char form, ScriptValue& result, unsigned argc, const ScriptValue* argv)
{
    uint32_t precision = 0;
    if (form == 'p') {
        if (argc == 0 || !argv[0].ToUInt32(precision)) {
            if (argc == 0) vm.ThrowRangeError(ScriptError(DigitsOutOfRange, vm));
            return;
        }
        if (precision == 0 || precision > 21) {
            vm.ThrowRangeError(ScriptError(DigitsOutOfRange, vm));
            return;
        }
    } else if (!ReadDigits(vm, argc, argv, precision)) {
        return;
    }
    StoreText(vm, result, FormatNumberDigits(value, form, precision, argc >= 1 && !argv[0].IsUndefined()));
}

// The radix argument: 10 when absent or undefined.
bool ReadRadix(ScriptVM& vm, unsigned argc, const ScriptValue* argv, uint32_t maxRadix, uint32_t& radix)
{
    radix = 10;
    if (argc >= 1 && !argv[0].IsUndefined() && !argv[0].ToUInt32(radix)) return false;
    if (radix < 2 || radix > maxRadix) {
        vm.ThrowRangeError(ScriptError(RadixOutOfRange, vm));
        return false;
    }
    return true;
}

void NumberToStringBody(ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
                        const ScriptValue* argv)
{
    double value = 0;
    uint32_t radix = 10;
    if (!NumberThis(vm, thisValue, NumKind::Number, value) || !ReadRadix(vm, argc, argv, 36, radix)) return;
    if (radix != 10 && std::isfinite(value)) {
        StoreText(vm, result, FormatIntegerRadix(ScriptDoubleToInt32(value), radix));
        return;
    }
    char buffer[ScriptNumberTextSize];
    const size_t size = ScriptNumberToString(buffer, sizeof buffer, value);
    StoreText(vm, result, std::string(buffer, size));
}

void IntegerToStringBody(ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
                         const ScriptValue* argv, NumKind kind)
{
    double value = 0;
    uint32_t radix = 10;
    if (!NumberThis(vm, thisValue, kind, value) || !ReadRadix(vm, argc, argv, 36, radix)) return;
    // The value's 32 bits, read as the method's own class reads them.
    const uint32_t bits = thisValue.GetKind() == ScriptValue::Kind_Int ? uint32_t(thisValue.GetInt32())
                                                                        : thisValue.GetUInt32();
    StoreText(vm, result, FormatIntegerRadix(kind == NumKind::Int ? int64_t(int32_t(bits)) : int64_t(bits), radix));
}

void ValueOfBody(ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, NumKind kind)
{
    double value = 0;
    if (!NumberThis(vm, thisValue, kind, value)) return;
    if (kind == NumKind::Number) {
        result.SetNumber(value);
        return;
    }
    const uint32_t bits = thisValue.GetKind() == ScriptValue::Kind_Int ? uint32_t(thisValue.GetInt32())
                                                                        : thisValue.GetUInt32();
    if (kind == NumKind::Int)
        result.SetInt32(int32_t(bits));
    else
        result.SetUInt32(bits);
}

template <NumKind K>
void ToStringThunk(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                   unsigned argc, const ScriptValue* argv)
{
    if constexpr (K == NumKind::Number)
        NumberToStringBody(vm, thisValue, result, argc, argv);
    else
        IntegerToStringBody(vm, thisValue, result, argc, argv, K);
}

template <NumKind K>
void ValueOfThunk(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                  unsigned, const ScriptValue*)
{
    ValueOfBody(vm, thisValue, result, K);
}

template <NumKind K, char Form>
void FormatThunk(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                 unsigned argc, const ScriptValue* argv)
{
    double value = 0;
    if (NumberThis(vm, thisValue, K, value)) FormatBody(vm, value, Form, result, argc, argv);
}

// Prototype toString and toLocaleString: "0" on the class's own prototype.
template <NumKind K>
void PrototypeToString(const MethodThunkEntry& row, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                       unsigned argc, const ScriptValue* argv)
{
    if (IsPrototypeOf(vm, thisValue, BuiltinOf(K))) {
        StoreText(vm, result, "0");
        return;
    }
    ToStringThunk<K>(row, vm, thisValue, result, argc, argv);
}

template <NumKind K>
void PrototypeValueOf(const MethodThunkEntry& row, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                      unsigned argc, const ScriptValue* argv)
{
    if (IsPrototypeOf(vm, thisValue, BuiltinOf(K))) {
        if (K == NumKind::Number) result.SetNumber(0);
        if (K == NumKind::Int) result.SetInt32(0);
        if (K == NumKind::UInt) result.SetUInt32(0);
        return;
    }
    ValueOfThunk<K>(row, vm, thisValue, result, argc, argv);
}

// Prototype toFixed, toExponential and toPrecision convert this to the class's type first
// (TypeError 1034 when that fails).
template <NumKind K, char Form>
void PrototypeFormat(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                     unsigned argc, const ScriptValue* argv)
{
    double value = 0;
    bool converted = false;
    if constexpr (K == NumKind::Number) {
        converted = thisValue.ToNumber(value);
    } else if constexpr (K == NumKind::Int) {
        int32_t v = 0;
        converted = thisValue.ToInt32(v);
        value = v;
    } else {
        uint32_t v = 0;
        converted = thisValue.ToUInt32(v);
        value = v;
    }
    if (!converted) {
        vm.ClearExceptionPending();
        vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
        return;
    }
    FormatBody(vm, value, Form, result, argc, argv);
}

constexpr uint64_t NumberArgs01 = MethodThunkEntry::Pack(0, 0, 0, 1);
constexpr uint64_t NumberArgs00 = MethodThunkEntry::Pack(0, 0, 0, 0);
constexpr const char* NumberBuiltinUri = ScriptVM::BuiltinNamespaceUri;

} // namespace

namespace {

// Adds one in the last digit of a run of decimal digits (a '.' among them is passed over); true
// when the carry runs out of the first digit, which the caller writes as a new leading 1.
bool IncrementDigits(std::string& digits)
{
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] == '.') continue;
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    return true;
}

// Whether the exact digits after a cut are a 5 and zeros only: a value exactly halfway between
// two results, which rounds to the larger magnitude as the language's rounding rule picks the
// larger of two equally near results (printf's conversion would pick the even one).
bool IsExactHalf(const char* after, const char* end)
{
    if (after >= end || *after != '5') return false;
    for (++after; after < end && *after != 'e'; ++after)
        if (*after != '0') return false;
    return true;
}

// A double's exact decimal expansion has at most 767 significant digits and 1074 fraction digits.
constexpr int ExactDigits = 1100;

// The digits of value rounded to count significant digits (count 0: the fewest that read back as
// value) and the decimal exponent of the first.
void SignificantDigits(double value, unsigned count, std::string& digits, int& exponent)
{
    char text[ExactDigits + 64];
    if (count != 0) {
        // Exactly halfway: the exact digits cut to count, plus one.
        const auto exact = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific,
                                         int(count) - 1 + ExactDigits);
        // "d.ddd...e+x": the first digit dropped follows the point and count - 1 digits.
        if (IsExactHalf(text + count + 1, exact.ptr)) {
            digits.clear();
            const char* p = text;
            for (; p < exact.ptr && *p != 'e' && digits.size() < count; ++p)
                if (*p >= '0' && *p <= '9') digits.push_back(*p);
            while (p < exact.ptr && *p != 'e') ++p;
            exponent = 0;
            std::from_chars(p < exact.ptr ? p + 1 + (p[1] == '+') : exact.ptr, exact.ptr, exponent);
            if (IncrementDigits(digits)) {
                digits.insert(digits.begin(), '1');
                digits.pop_back();
                ++exponent;
            }
            return;
        }
    }
    const auto r = count == 0
                       ? std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific)
                       : std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific,
                                       int(count) - 1);
    digits.clear();
    const char* p = text;
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits.push_back(*p);
    exponent = 0;
    std::from_chars(p < r.ptr ? p + 1 + (p[1] == '+') : r.ptr, r.ptr, exponent);
}

// d.ddd followed by "e", the exponent's sign and its digits.
std::string ExponentForm(bool negative, const std::string& digits, int exponent)
{
    std::string out = negative ? "-" : "";
    out += digits[0];
    if (digits.size() > 1) out.append(".").append(digits, 1, std::string::npos);
    out += exponent < 0 ? "e-" : "e+";
    out += std::to_string(exponent < 0 ? -exponent : exponent);
    return out;
}

} // namespace

std::string FormatNumberDigits(double value, char kind, unsigned precision, bool given)
{
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    // -0 is written as 0, as the sign goes only before a value below zero.
    if (value == 0) value = 0;
    const bool negative = value < 0;
    std::string digits;
    int exponent = 0;
    if (kind == 'e') {
        // toExponential: precision fraction digits, or as many as the number needs.
        if (value == 0) digits.assign(given ? precision + 1 : 1, '0');
        else SignificantDigits(value, given ? precision + 1 : 0, digits, exponent);
        return ExponentForm(negative, digits, exponent);
    }
    if (kind == 'p') {
        // toPrecision: precision significant digits, in exponent form when the exponent is below
        // -6 or not below the precision, trailing zeros kept.
        if (value == 0) digits.assign(precision, '0');
        else SignificantDigits(value, precision, digits, exponent);
        if (exponent < -6 || exponent >= int(precision)) return ExponentForm(negative, digits, exponent);
        std::string out = negative ? "-" : "";
        if (exponent < 0) {
            out.append("0.").append(size_t(-exponent - 1), '0').append(digits);
        } else {
            out.append(digits, 0, size_t(exponent) + 1);
            if (digits.size() > size_t(exponent) + 1) out.append(".").append(digits, size_t(exponent) + 1, std::string::npos);
        }
        return out;
    }
    {
        // Exactly halfway between two results: the exact digits cut after precision fraction
        // digits, plus one in the last.
        char text[ExactDigits + 400];
        const auto exact = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::fixed,
                                         int(precision) + ExactDigits);
        const char* point = std::find(text, exact.ptr, '.');
        if (exact.ec == std::errc() && point < exact.ptr && IsExactHalf(point + 1 + precision, exact.ptr)) {
            std::string digits(static_cast<const char*>(text), precision == 0 ? point : point + 1 + precision);
            if (IncrementDigits(digits)) digits.insert(digits.begin(), '1');
            return (negative ? "-" : "") + digits;
        }
    }
    DoubleFormatter formatter(value);
    formatter.SetKind(DoubleFormatter::Kind_Fixed);
    formatter.SetPrecision(precision);
    formatter.Convert();
    const StringDataPtr text = formatter.GetResult();
    std::string out(text.ToCStr(), text.GetSize());
    for (char& c : out)
        if (c == ',') c = '.';
    return out;
}

std::string FormatIntegerRadix(int64_t value, unsigned radix)
{
    static constexpr char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    const bool negative = value < 0;
    uint64_t magnitude = negative ? 0 - uint64_t(value) : uint64_t(value);
    char buffer[72];
    char* p = buffer + sizeof buffer;
    do {
        *--p = Digits[magnitude % radix];
        magnitude /= radix;
    } while (magnitude != 0);
    if (negative) *--p = '-';
    return std::string(p, size_t(buffer + sizeof buffer - p));
}

const MethodThunkEntry NumberInstanceMethods[6] = {
    {FormatThunk<NumKind::Number, 'e'>, nullptr, "toExponential", NumberBuiltinUri, NumberArgs01},
    {FormatThunk<NumKind::Number, 'f'>, nullptr, "toFixed", NumberBuiltinUri, NumberArgs01},
    {FormatThunk<NumKind::Number, 'p'>, nullptr, "toPrecision", NumberBuiltinUri, NumberArgs01},
    {ToStringThunk<NumKind::Number>, nullptr, "toString", NumberBuiltinUri, NumberArgs01},
    {ToStringThunk<NumKind::Number>, nullptr, "toLocaleString", NumberBuiltinUri, NumberArgs01},
    {ValueOfThunk<NumKind::Number>, nullptr, "valueOf", NumberBuiltinUri, NumberArgs00},
};
const MethodThunkEntry IntInstanceMethods[5] = {
    {FormatThunk<NumKind::Int, 'e'>, nullptr, "toExponential", NumberBuiltinUri, NumberArgs01},
    {FormatThunk<NumKind::Int, 'f'>, nullptr, "toFixed", NumberBuiltinUri, NumberArgs01},
    {FormatThunk<NumKind::Int, 'p'>, nullptr, "toPrecision", NumberBuiltinUri, NumberArgs01},
    {ToStringThunk<NumKind::Int>, nullptr, "toString", NumberBuiltinUri, NumberArgs01},
    {ValueOfThunk<NumKind::Int>, nullptr, "valueOf", NumberBuiltinUri, NumberArgs00},
};
const MethodThunkEntry UIntInstanceMethods[5] = {
    {FormatThunk<NumKind::UInt, 'e'>, nullptr, "toExponential", NumberBuiltinUri, NumberArgs01},
    {FormatThunk<NumKind::UInt, 'f'>, nullptr, "toFixed", NumberBuiltinUri, NumberArgs01},
    {FormatThunk<NumKind::UInt, 'p'>, nullptr, "toPrecision", NumberBuiltinUri, NumberArgs01},
    {ToStringThunk<NumKind::UInt>, nullptr, "toString", NumberBuiltinUri, NumberArgs01},
    {ValueOfThunk<NumKind::UInt>, nullptr, "valueOf", NumberBuiltinUri, NumberArgs00},
};

#define ORV_PROTOTYPE_ROWS(K)                                                                                          \
    {                                                                                                                  \
        {PrototypeToString<K>, nullptr, "toString", nullptr, NumberArgs01},                                                  \
            {PrototypeToString<K>, nullptr, "toLocaleString", nullptr, NumberArgs01},                                        \
            {PrototypeValueOf<K>, nullptr, "valueOf", nullptr, NumberArgs00},                                                \
            {PrototypeFormat<K, 'e'>, nullptr, "toExponential", nullptr, NumberArgs01},                                      \
            {PrototypeFormat<K, 'f'>, nullptr, "toFixed", nullptr, NumberArgs01},                                            \
            {PrototypeFormat<K, 'p'>, nullptr, "toPrecision", nullptr, NumberArgs01},                                        \
    }
const MethodThunkEntry NumberPrototypeRows[6] = ORV_PROTOTYPE_ROWS(NumKind::Number);
const MethodThunkEntry IntPrototypeRows[6] = ORV_PROTOTYPE_ROWS(NumKind::Int);
const MethodThunkEntry UIntPrototypeRows[6] = ORV_PROTOTYPE_ROWS(NumKind::UInt);
#undef ORV_PROTOTYPE_ROWS

} // namespace Vantorium::Wqo
