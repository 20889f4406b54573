// ScriptValue's conversions and the ==, < and + operators.
#include "ui/script/ScriptValue.h"

#include "ui/kernel/StringBuffer.h"
#include "ui/player/ASString.h"
#include "ui/player/ASStringManager.h"
#include "ui/player/NumberUtil.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNumberToString.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/Multiname.h"
#include "ui/script/classes/Namespace.h"
#include "ui/script/classes/QName.h"
#include "ui/script/classes/ScriptClosure.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace Vantorium::Wqo {

namespace {

constexpr const char FunctionText[] = "function Function() {}";

bool IsWhiteSpaceOnly(const char* text, size_t size)
{
    return NumberUtil::WhiteSpaceBytes(text, size) == size;
}

ScriptObject* ObjectOf(const ScriptValue& v) { return static_cast<ScriptObject*>(v.GetObject()); }

bool IsNonNullObject(const ScriptValue& v) { return v.IsObjectKind() && v.GetObject() != nullptr; }

const instance::Namespace* NamespaceOf(const ScriptValue& v)
{
    return static_cast<const instance::Namespace*>(v.GetObject());
}

// The object's primitive (a strong temporary); raises 1050 when it is an object again.
bool ObjectPrimitive(const ScriptValue& v, int hint, ScriptValue& primitive)
{
    ScriptObject* object = ObjectOf(v);
    if (!object->ToPrimitive(primitive, hint)) return false;
    if (IsNonNullObject(primitive)) {
        primitive.SetUndefined();
        if (ScriptVM* vm = object->GetCollector()->GetVM())
            vm->ThrowTypeError(ScriptError(ScriptError::ObjectNotPrimitive, *vm));
        return false;
    }
    return true;
}

// Writes a value that is known to be primitive (or a kind with a fixed text) into text.
void IntText(char* buffer, size_t& length, int64_t value)
{
    const auto r = std::to_chars(buffer, buffer + 24, value);
    length = size_t(r.ptr - buffer);
}

} // namespace

double ScriptValue::StringToNumber(const char* text, size_t size)
{
    if (!text || size == 0) return 0.0;
    size_t p = 0;
    double x = NumberUtil::StringToNumber(text, size, &p);
    if (std::isnan(x) || x == 0) {
        if (p == size) return 0.0;
        if (x == 0 && IsWhiteSpaceOnly(text + p, size - p)) return x;
        x = NumberUtil::StringToInt(text, size, 0, &p);
    }
    return IsWhiteSpaceOnly(text + p, size - p) ? x : NumberUtil::NaN();
}

bool ScriptValue::ToBoolean() const
{
    switch (GetKind()) {
    case Kind_Boolean: return GetBool();
    case Kind_Int:
    case Kind_UInt: return uint32_t(Primary.Bits) != 0;
    case Kind_Number: {
        const double d = Primary.Number;
        return !(NumberUtil::IsNaN(d) || NumberUtil::IsPositiveZero(d) || NumberUtil::IsNegativeZero(d));
    }
    case Kind_Thunk:
    case Kind_VTableIndex:
    case Kind_ThunkClosure:
    case Kind_VTableClosure: return true;
    case Kind_String: return Primary.Pointer && GetStringNode()->Size > 0;
    case Kind_Object:
    case Kind_Class:
    case Kind_Function:
    case Kind_ThunkFunction: return GetObject() != nullptr;
    default: return false;
    }
}

bool ScriptValue::ToNumber(double& out) const
{
    switch (GetKind()) {
    case Kind_Undefined: out = NumberUtil::NaN(); return true;
    case Kind_Boolean: out = GetBool() ? 1.0 : 0.0; return true;
    case Kind_Int: out = GetInt32(); return true;
    case Kind_UInt: out = GetUInt32(); return true;
    case Kind_Number: out = Primary.Number; return true;
    case Kind_String:
        out = Primary.Pointer ? StringToNumber(GetStringNode()->pData, GetStringNode()->Size) : 0.0;
        return true;
    case Kind_Namespace: {
        const instance::Namespace* ns = NamespaceOf(*this);
        out = ns ? StringToNumber(ns->GetUri().ToCStr(), ns->GetUri().GetSize()) : 0.0;
        return true;
    }
    case Kind_Object:
    case Kind_Class:
    case Kind_Function:
    case Kind_ThunkFunction: {
        if (!GetObject()) {
            out = 0.0;
            return true;
        }
        ScriptValue primitive;
        if (!ObjectPrimitive(*this, Hint_Number, primitive)) return false;
        return primitive.ToNumber(out);
    }
    default: out = 0.0; return true;
    }
}

bool ScriptValue::ToInt32(int32_t& out) const
{
    switch (GetKind()) {
    case Kind_Boolean: out = GetBool() ? 1 : 0; return true;
    case Kind_Int:
    case Kind_UInt: out = int32_t(uint32_t(Primary.Bits)); return true;
    case Kind_Number: out = ScriptDoubleToInt32(Primary.Number); return true;
    case Kind_VTableIndex: out = int32_t(uint32_t(Primary.Bits)); return true;
    case Kind_String:
    case Kind_Namespace:
    case Kind_Object:
    case Kind_Class:
    case Kind_Function: {
        double d = 0;
        if (!ToNumber(d)) return false;
        out = ScriptDoubleToInt32(d);
        return true;
    }
    default: out = 0; return true;
    }
}

bool ScriptValue::ToUInt32(uint32_t& out) const
{
    if (GetKind() == Kind_VTableIndex) {
        out = 0;
        return true;
    }
    int32_t v = 0;
    if (!ToInt32(v)) return false;
    out = uint32_t(v);
    return true;
}

bool ScriptValue::ToString(ASString& out) const
{
    ASStringManager& strings = *out.GetManager();
    char buffer[ScriptNumberTextSize];
    size_t length = 0;
    const char* text = buffer;
    switch (GetKind()) {
    case Kind_Undefined: text = "undefined"; length = 9; break;
    case Kind_Boolean:
        text = GetBool() ? "true" : "false";
        length = std::strlen(text);
        break;
    case Kind_Int: IntText(buffer, length, GetInt32()); break;
    case Kind_UInt: IntText(buffer, length, GetUInt32()); break;
    case Kind_Number: length = ScriptNumberToString(buffer, sizeof(buffer), Primary.Number); break;
    case Kind_Thunk:
    case Kind_VTableIndex:
    case Kind_ThunkClosure:
    case Kind_VTableClosure:
        text = FunctionText;
        length = sizeof(FunctionText) - 1;
        break;
    case Kind_InstanceTraits:
    case Kind_ClassTraits: out = ASString(strings); return true;
    case Kind_String:
        if (Primary.Pointer) {
            out = ASString(GetStringNode());
            return true;
        }
        text = "null";
        length = 4;
        break;
    case Kind_Namespace:
        if (const instance::Namespace* ns = NamespaceOf(*this)) {
            out = ns->GetUri();
            return true;
        }
        text = "null";
        length = 4;
        break;
    case Kind_Object:
    case Kind_Class:
    case Kind_Function:
    case Kind_ThunkFunction: {
        if (!GetObject()) {
            text = "null";
            length = 4;
            break;
        }
        ScriptValue primitive;
        if (!ObjectPrimitive(*this, Hint_String, primitive)) return false;
        return primitive.ToString(out);
    }
    default: return true; // kinds without a text leave the destination as it was
    }
    // Interning fails only when the movie heap is exhausted: the destination stays as it was.
    ASStringNode* node = strings.CreateStringNode(text, length);
    if (!node) return false;
    out.AssignNode(node);
    return true;
}

bool ScriptValue::AppendToStringBuffer(StringBuffer& out) const
{
    switch (GetKind()) {
    case Kind_String:
        if (Primary.Pointer) {
            out.AppendString(GetStringNode()->pData, intptr_t(GetStringNode()->Size));
            return true;
        }
        out.AppendString("null", 4);
        return true;
    case Kind_MethodInfo:
    case Kind_InstanceTraits:
    case Kind_ClassTraits: return true;
    case Kind_Namespace:
        if (const instance::Namespace* ns = NamespaceOf(*this)) {
            out.AppendString(ns->GetUri().ToCStr(), intptr_t(ns->GetUri().GetSize()));
            return true;
        }
        out.AppendString("null", 4);
        return true;
    case Kind_Object:
    case Kind_Class:
    case Kind_Function:
    case Kind_ThunkFunction: {
        if (!GetObject()) {
            out.AppendString("null", 4);
            return true;
        }
        ScriptValue primitive;
        if (!ObjectPrimitive(*this, Hint_String, primitive)) return false;
        return primitive.AppendToStringBuffer(out);
    }
    default:
        break;
    }
    if (GetKind() > Kind_VTableClosure) return true;
    char buffer[ScriptNumberTextSize];
    size_t length = 0;
    switch (GetKind()) {
    case Kind_Undefined: out.AppendString("undefined", 9); return true;
    case Kind_Boolean: out.AppendString(GetBool() ? "true" : "false"); return true;
    case Kind_Int: IntText(buffer, length, GetInt32()); break;
    case Kind_UInt: IntText(buffer, length, GetUInt32()); break;
    case Kind_Number: length = ScriptNumberToString(buffer, sizeof(buffer), Primary.Number); break;
    default: out.AppendString(FunctionText, intptr_t(sizeof(FunctionText) - 1)); return true;
    }
    out.AppendString(buffer, intptr_t(length));
    return true;
}

bool ScriptValue::ToPrimitive(ASStringManager& strings, ScriptValue& result, int hint) const
{
    const Kind kind = GetKind();
    if (IsPrimitive()) {
        result.AssignUnsafe(*this);
        return true;
    }
    switch (kind) {
    case Kind_Thunk:
    case Kind_VTableIndex:
    case Kind_ThunkClosure:
    case Kind_VTableClosure: result.SetRaw(Kind_Number, 0, 0); return true;
    case Kind_Namespace:
        if (const instance::Namespace* ns = NamespaceOf(*this)) result.AssignStringNodeUnsafe(ns->GetUri().GetNode());
        else result.SetRaw(Kind_Number, 0, 0);
        return true;
    default: break;
    }
    if (IsObjectKind() && !GetObject()) {
        if (hint == Hint_None || hint == Hint_Number) {
            result.SetRaw(Kind_Number, 0, 0);
        } else if (hint == Hint_String) {
            ASStringNode* node = strings.CreateStringNode("null", 4);
            if (!node) return false;
            result.AssignStringNodeUnsafe(node);
            node->Release();
        }
        return true;
    }
    if (IsObjectKind()) return ObjectOf(*this)->ToPrimitive(result, hint < 0 ? Hint_None : hint);
    return true;
}

ASString ScriptValue::ToDescriptiveString(ASStringManager& strings) const
{
    ASString out(strings);
    std::string text;
    switch (GetKind()) {
    case Kind_Undefined:
    case Kind_Boolean:
    case Kind_Int:
    case Kind_UInt:
    case Kind_Number:
    case Kind_String:
        if (!ToString(out)) return ASString(strings);
        return out;
    case Kind_Thunk: text = "thunk"; break;
    case Kind_VTableIndex: text = "VTable ind: " + std::to_string(GetUInt32()); break;
    case Kind_Namespace:
        if (const instance::Namespace* ns = NamespaceOf(*this)) {
            text = Multiname::GetNamespaceKindName(ns->GetKind());
            if (!ns->GetUri().IsEmpty()) text = text + " " + ns->GetUri().ToCStr();
        }
        break;
    case Kind_Object:
    case Kind_Class:
        if (!GetObject()) text = "null";
        else text = std::string(GetKind() == Kind_Object ? "[object " : "[class ") + ObjectOf(*this)->GetTypeName() + "]";
        break;
    case Kind_Function: text = FunctionText; break;
    case Kind_ThunkFunction: text = "thunk function"; break;
    case Kind_ThunkClosure: text = "ThunkClosure"; break;
    case Kind_VTableClosure: text = "VTableIndClosure"; break;
    default: return out;
    }
    out.AssignNode(strings.CreateStringNode(text.data(), text.size()));
    return out;
}

bool ScriptValue::ToInt32InPlace()
{
    int32_t v = 0;
    if (!ToInt32(v)) return false;
    SetInt32(v);
    return true;
}

bool ScriptValue::ToUInt32InPlace()
{
    uint32_t v = 0;
    if (!ToUInt32(v)) return false;
    SetUInt32(v);
    return true;
}

bool ScriptValue::ToNumberInPlace()
{
    double v = 0;
    if (!ToNumber(v)) return false;
    SetNumber(v);
    return true;
}

bool ScriptValue::ToStringInPlace(ASStringManager& strings)
{
    ASString text(strings);
    if (!ToString(text)) return false;
    AssignString(text);
    return true;
}

namespace {

bool IsIntegerLike(ScriptValue::Kind k)
{
    return k == ScriptValue::Kind_Boolean || k == ScriptValue::Kind_Int || k == ScriptValue::Kind_UInt;
}

ScriptValue NumberValue(double d)
{
    ScriptValue v;
    v.SetNumber(d);
    return v;
}

// Object kinds 12-15 count as one kind for ==.
ScriptValue::Kind EqualityKind(ScriptValue::Kind k)
{
    return k >= ScriptValue::Kind_Object && k <= ScriptValue::Kind_ThunkFunction ? ScriptValue::Kind_Object : k;
}

// Two QName objects are equal by value: the same local name and the same URI (or both without a
// namespace), as E4X compares names.
bool SameQName(const ScriptValue& a, const ScriptValue& b)
{
    if (!a.IsQNameObject() || !b.IsQNameObject()) return false;
    const auto* qa = static_cast<const instance::QName*>(static_cast<const ScriptObject*>(a.GetObject()));
    const auto* qb = static_cast<const instance::QName*>(static_cast<const ScriptObject*>(b.GetObject()));
    if (qa->LocalName != qb->LocalName) return false;
    if (!qa->Ns || !qb->Ns) return !qa->Ns && !qb->Ns;
    return qa->Ns->GetUri() == qb->Ns->GetUri();
}

} // namespace

bool ScriptValue::AbstractEqual(const ScriptValue& a, const ScriptValue& b, bool& result)
{
    const Kind ka = EqualityKind(a.GetKind());
    const Kind kb = EqualityKind(b.GetKind());
    if (ka == kb) {
        switch (ka) {
        case Kind_Undefined: result = true; return true;
        case Kind_Boolean: result = a.GetBool() == b.GetBool(); return true;
        case Kind_Int:
        case Kind_UInt: result = a.GetUInt32() == b.GetUInt32(); return true;
        case Kind_Number: result = a.GetNumber() == b.GetNumber(); return true;
        case Kind_VTableIndex: result = a.GetUInt32() == b.GetUInt32() && a.Secondary == b.Secondary; return true;
        case Kind_Namespace: {
            const instance::Namespace* na = NamespaceOf(a);
            const instance::Namespace* nb = NamespaceOf(b);
            result = na && nb && na->GetUri().GetNode() == nb->GetUri().GetNode() && na->GetKind() == nb->GetKind();
            return true;
        }
        case Kind_ThunkClosure: result = a.Primary.Bits == b.Primary.Bits && a.Secondary == b.Secondary; return true;
        case Kind_VTableClosure: result = a.GetUInt32() == b.GetUInt32() && a.Secondary == b.Secondary; return true;
        case Kind_Object:
            result = a.GetObject() == b.GetObject() || instance::ScriptClosure::SameBoundMethod(a, b) || SameQName(a, b);
            return true;
        default: result = a.Primary.Bits == b.Primary.Bits; return true;
        }
    }
    if (ka == Kind_Undefined) {
        result = b.IsNull();
        return true;
    }
    if (ka == Kind_Object && kb == Kind_Undefined) {
        result = a.IsNull();
        return true;
    }
    double d = 0;
    if (IsIntegerLike(ka)) {
        a.ToNumber(d);
        return AbstractEqual(NumberValue(d), b, result);
    }
    if (ka == Kind_Number && kb == Kind_String) {
        b.ToNumber(d);
        result = a.GetNumber() == d;
        return true;
    }
    if (ka == Kind_String && kb == Kind_Number) {
        a.ToNumber(d);
        result = d == b.GetNumber();
        return true;
    }
    if (IsIntegerLike(kb)) {
        b.ToNumber(d);
        return AbstractEqual(a, NumberValue(d), result);
    }
    if (IsNonNullObject(a) && (kb == Kind_String || kb == Kind_Number)) {
        ScriptValue primitive;
        if (!ObjectPrimitive(a, Hint_None, primitive)) return false;
        return AbstractEqual(primitive, b, result);
    }
    if ((ka == Kind_String || ka == Kind_Number) && IsNonNullObject(b)) {
        ScriptValue primitive;
        if (!ObjectPrimitive(b, Hint_None, primitive)) return false;
        return AbstractEqual(a, primitive, result);
    }
    result = false;
    return true;
}

namespace {

// The Number-hint primitive of an operand of <.
bool LessThanOperand(const ScriptValue& v, ScriptValue& out)
{
    if (v.IsPrimitive()) {
        out = v;
        return true;
    }
    if (IsNonNullObject(v)) return ObjectPrimitive(v, ScriptValue::Hint_Number, out);
    if (v.GetKind() == ScriptValue::Kind_Namespace && v.GetObject()) {
        out.AssignStringNode(NamespaceOf(v)->GetUri().GetNode());
        return true;
    }
    out.SetNumber(0.0);
    return true;
}

} // namespace

bool ScriptValue::AbstractLessThan(const ScriptValue& a, const ScriptValue& b, int& result)
{
    ScriptValue pa, pb;
    if (!LessThanOperand(a, pa) || !LessThanOperand(b, pb)) return false;
    const Kind ka = pa.GetKind(), kb = pb.GetKind();
    if (ka == Kind_Int && kb == Kind_Int) {
        result = pa.GetInt32() < pb.GetInt32() ? 1 : 2;
        return true;
    }
    if (ka == Kind_UInt && kb == Kind_UInt) {
        result = pa.GetUInt32() < pb.GetUInt32() ? 1 : 2;
        return true;
    }
    if (ka == Kind_String && kb == Kind_String && pa.Primary.Pointer && pb.Primary.Pointer) {
        const ASStringNode* sa = pa.GetStringNode();
        const ASStringNode* sb = pb.GetStringNode();
        if (sa == sb) {
            result = 2;
            return true;
        }
        const size_t n = sa->Size < sb->Size ? sa->Size : sb->Size;
        const int c = std::memcmp(sa->pData, sb->pData, n);
        result = (c < 0 || (c == 0 && sa->Size < sb->Size)) ? 1 : 2;
        return true;
    }
    double da = 0, db = 0;
    pa.ToNumber(da);
    pb.ToNumber(db);
    if (std::isnan(da) || std::isnan(db)) result = 0;
    else result = da < db ? 1 : 2;
    return true;
}

bool ScriptValue::Add(ScriptVM& vm, ScriptValue& result, const ScriptValue& a, const ScriptValue& b)
{
    ScriptValue pa(a), pb(b);
    for (int round = 0; round < 2; ++round) {
        if (pa.GetKind() == Kind_String || pb.GetKind() == Kind_String) {
            ASString sa(vm.GetStringManager()), sb(vm.GetStringManager());
            if (!pa.ToString(sa) || !pb.ToString(sb)) return false;
            // A text past the longest string is out of memory, never a shorter or wrapped one.
            if (!sa.Concatenate(sb)) {
                vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
                return false;
            }
            result.AssignString(sa);
            return true;
        }
        const auto numeric = [](const ScriptValue& v) { return v.GetKind() <= Kind_Number || v.IsNull(); };
        if (numeric(pa) && numeric(pb)) {
            double da = 0, db = 0;
            pa.ToNumber(da);
            pb.ToNumber(db);
            result.SetNumber(da + db);
            return true;
        }
        // Primitives with no hint, then the rules once more. Null stays null, so beside a text
        // it reads "null".
        ScriptValue qa, qb;
        const auto primitive = [&vm](const ScriptValue& v, ScriptValue& out) {
            if (v.IsNull()) {
                out = v;
                return true;
            }
            return v.ToPrimitive(vm.GetStringManager(), out, Hint_None);
        };
        if (!primitive(pa, qa) || !primitive(pb, qb)) return false;
        if (IsNonNullObject(qa) || IsNonNullObject(qb)) {
            vm.ThrowTypeError(ScriptError(ScriptError::ObjectNotPrimitive, vm));
            return false;
        }
        pa.Pick(qa);
        pb.Pick(qb);
    }
    return false;
}

} // namespace Vantorium::Wqo
