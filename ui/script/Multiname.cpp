#include "ui/script/Multiname.h"

#include "ui/player/ASString.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNamespaceSet.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/Namespace.h"
#include "ui/script/classes/QName.h"

#include <cmath>
#include <cstring>

namespace Vantorium::Wqo {

Multiname::Multiname(instance::Namespace* ns, const ScriptValue& name) : Namespace(ns) { SetName(name); }

Multiname::Multiname(ScriptNamespaceSet* set, const ScriptValue& name) : Flags(Form_NamespaceSet), Namespace(set)
{
    SetName(name);
}

Multiname::Multiname(uint32_t flags, ScriptCollectable* namespaceOrSet, const ScriptValue& name)
    : Flags(flags), Namespace(namespaceOrSet)
{
    SetName(name);
}

Multiname::Multiname(ScriptVM& vm) : Namespace(vm.GetPublicNamespace()), Name(vm.GetStringManager().GetEmptyStringNode())
{
}

Multiname::Multiname(ScriptVM& vm, const ScriptValue& value)
{
    const ScriptValue::Kind kind = value.GetKind();
    if (value.IsQNameObject()) {
        SetName(value);
        return;
    }
    if (kind == ScriptValue::Kind_Int || kind == ScriptValue::Kind_UInt || kind == ScriptValue::Kind_Number ||
        kind == ScriptValue::Kind_String) {
        SetName(value);
    } else if (kind >= ScriptValue::Kind_Object && value.IsNull()) {
        vm.ThrowTypeError(ScriptError(1001, vm));
        return;
    } else if (kind >= ScriptValue::Kind_Object && kind <= ScriptValue::Kind_VTableClosure) {
        ASString text(vm.GetStringManager());
        if (!value.ToString(text)) return;
        SetName(ScriptValue(text));
    } else {
        vm.ThrowTypeError(ScriptError(1508, vm));
        return;
    }
    Namespace.SetPtr(vm.GetPublicNamespace());
}

Multiname::Multiname(ScriptVM& vm, const char* qualifiedName)
{
    const size_t length = std::strlen(qualifiedName);
    const char* end = qualifiedName + length;
    // "package::Name" (the separator taken as two characters ending at the last ':') or
    // "package.Name" (the last '.').
    const char* separator = nullptr;
    const char* nameStart = qualifiedName;
    if (const char* lastColon = std::strrchr(qualifiedName, ':')) {
        separator = lastColon > qualifiedName ? lastColon - 1 : qualifiedName;
        nameStart = lastColon + 1;
    } else if (const char* dot = std::strrchr(qualifiedName, '.')) {
        separator = dot;
        nameStart = dot + 1;
    }
    instance::Namespace* ns = nullptr;
    if (separator && separator > qualifiedName)
        ns = vm.MakeNamespace(NamespaceKind::Public, qualifiedName, size_t(separator - qualifiedName));
    if (ns) Namespace.Pick(ns);
    else Namespace.SetPtr(vm.GetPublicNamespace());
    ASString name(vm.GetStringManager());
    name.AssignNode(vm.GetStringManager().CreateStringNode(nameStart, size_t(end - nameStart)));
    SetName(ScriptValue(name));
}

Multiname::Multiname(ScriptVM& vm, const ClassTypeDesc& desc)
{
    const char* package = desc.PackageName ? desc.PackageName : "";
    Namespace.Pick(vm.MakeNamespace(NamespaceKind::Public, package, std::strlen(package)));
    ASString name(vm.GetStringManager());
    name.AssignNode(vm.GetStringManager().CreateConstStringNode(desc.Name ? desc.Name : ""));
    SetName(ScriptValue(name));
}

Multiname::Multiname(const Multiname& other) : Flags(other.Flags), Namespace(other.Namespace), Name(other.Name) {}

Multiname::~Multiname()
{
    Name.SetUndefined();
    Namespace.Reset();
}

void Multiname::SetName(const ScriptValue& value)
{
    // A qualified name gives both its local name and its namespace.
    if (value.IsQNameObject()) {
        const auto* qname = static_cast<const instance::QName*>(value.GetObject());
        Name = ScriptValue(qname->LocalName);
        Namespace.SetPtr(qname->Ns.Get());
        Flags &= ~uint32_t(Form_NamespaceSet | Flag_RuntimeName);
        return;
    }
    Name.Assign(value);
    TakeAttributePrefix(false);
}

void Multiname::TakeAttributePrefix(bool alreadyAttribute)
{
    if (alreadyAttribute || Name.GetKind() != ScriptValue::Kind_String || !Name.GetStringNode()) return;
    ASStringNode* node = Name.GetStringNode();
    if (node->Size == 0 || node->pData[0] != '@') return;
    Flags |= Flag_Attribute;
    ASStringNode* rest = node->pManager->CreateStringNode(node->pData + 1, node->Size - 1);
    if (!rest) return;
    Name.AssignStringNode(rest);
    rest->Release();
}

void Multiname::PickName(ScriptValue& value)
{
    Name.Pick(value);
    TakeAttributePrefix(false);
}

void Multiname::SetRuntimeNamespace(ScriptCollectable* ns)
{
    Namespace.SetPtr(ns);
    Flags &= ~uint32_t(FormMask);
}

instance::Namespace* Multiname::GetNamespace() const
{
    return (Flags & FormMask) == Form_NamespaceSet ? nullptr : static_cast<instance::Namespace*>(Namespace.Get());
}

ScriptNamespaceSet* Multiname::GetNamespaceSet() const
{
    return (Flags & FormMask) == Form_NamespaceSet ? static_cast<ScriptNamespaceSet*>(Namespace.Get()) : nullptr;
}

bool Multiname::IsAnyName() const
{
    if (Name.IsUndefined() || Name.IsNull()) return true;
    if (Name.GetKind() != ScriptValue::Kind_String) return false;
    const ASStringNode* node = Name.GetStringNode();
    return !node || node->Size == 0 || (node->Size == 1 && node->pData[0] == '*');
}

bool Multiname::ContainsNamespace(const instance::Namespace* ns) const
{
    auto same = [ns](const instance::Namespace* other) {
        return other && other->GetUri().GetNode() == ns->GetUri().GetNode() &&
               SignedKind(other->GetKind()) == SignedKind(ns->GetKind());
    };
    if (ScriptNamespaceSet* set = GetNamespaceSet()) {
        for (size_t i = 0; i < set->GetCount(); ++i)
            if (same(set->Get(i))) return true;
        return false;
    }
    return same(GetNamespace());
}

bool Multiname::GetIndex(uint32_t& index) const
{
    switch (Name.GetKind()) {
    case ScriptValue::Kind_String: return ScriptStringToIndex(Name.GetStringNode(), index);
    case ScriptValue::Kind_Int:
    case ScriptValue::Kind_UInt:
    case ScriptValue::Kind_Number: return Name.ToUInt32(index);
    default: return false;
    }
}

bool Multiname::GetArrayIndex(uint32_t& index) const
{
    switch (Name.GetKind()) {
    case ScriptValue::Kind_Int:
        if (Name.GetInt32() < 0) return false;
        index = uint32_t(Name.GetInt32());
        return true;
    case ScriptValue::Kind_UInt: index = Name.GetUInt32(); return true;
    case ScriptValue::Kind_Number: {
        const double d = Name.GetNumber();
        if (!(d >= 0) || d != std::floor(d) || d > 4294967295.0) return false;
        index = uint32_t(d);
        return true;
    }
    case ScriptValue::Kind_String: return ScriptStringToArrayIndex(Name.GetStringNode(), index);
    default: return false;
    }
}

bool Multiname::GetElementIndex(uint32_t& index) const
{
    // 2^32 - 1 is kept out: an element there would make the length 2^32, which does not fit.
    uint32_t whole = 0;
    const bool found = Name.GetKind() == ScriptValue::Kind_String ? ScriptStringToIndex(Name.GetStringNode(), whole)
                                                                  : GetArrayIndex(whole);
    if (!found || whole == 0xFFFFFFFFu) return false;
    index = whole;
    return true;
}

const char* Multiname::GetNamespaceKindName(NamespaceKind kind)
{
    switch (SignedKind(kind)) {
    case 0: return "public";
    case 1: return "protected";
    case 2: return "static protected";
    case 3: return "private";
    case 4: return "explicit";
    case 5: return "package internal";
    default: return "Invalid Namespace type";
    }
}

bool ScriptStringToIndex(const ASStringNode* node, uint32_t& index)
{
    if (!node || node->Size == 0) return false;
    const char* p = node->pData;
    if (node->Size == 1 && p[0] == '0') {
        index = 0;
        return true;
    }
    if (p[0] < '1' || p[0] > '9' || node->Size > 10) return false;
    uint64_t value = 0;
    for (uint32_t i = 0; i < node->Size; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
        value = value * 10 + uint64_t(p[i] - '0');
    }
    if (value > 4294967295u) return false;
    index = uint32_t(value);
    return true;
}

bool ScriptStringToIndexNumber(const ASStringNode* node, double& value)
{
    if (!node || node->Size == 0) return false;
    const char* p = node->pData;
    const uint32_t n = node->Size;
    if (p[0] < '0' || p[0] > '9') return false;
    double v = 0;
    uint32_t i = 0;
    for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i) v = v * 10 + (p[i] - '0');
    if (i < n) {
        if (p[i] != '.') return false;
        for (++i; i < n; ++i)
            if (p[i] != '0') return false;
    }
    value = v;
    return true;
}

bool ScriptStringToArrayIndex(const ASStringNode* node, uint32_t& index)
{
    double value = 0;
    if (!ScriptStringToIndexNumber(node, value) || value > 4294967295.0) return false;
    index = uint32_t(value);
    return true;
}

} // namespace Vantorium::Wqo
