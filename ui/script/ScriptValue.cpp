#include "ui/script/ScriptValue.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/player/ASString.h"
#include "ui/player/ASStringManager.h"
#include "ui/player/ASStringNode.h"
#include "ui/script/ScriptByteHash.h"
#include "ui/script/ScriptCollectable.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptTaggedPtr.h"
#include "ui/script/ScriptWeakProxy.h"
#include "ui/script/classes/Namespace.h"
#include "ui/script/classes/ScriptClosure.h"

#include <cmath>
#include <new>

namespace Vantorium::Wqo {

namespace {

// The null string and a missing node are not strings.
ASStringNode* StorableNode(ASStringNode* node)
{
    if (!node || node == node->pManager->GetNullStringNode()) return nullptr;
    return node;
}

// Thunk rows are 40 bytes (native routine, argument types, name, namespace, packed word).
constexpr size_t ThunkRowSize = 40;

} // namespace

void ScriptValue::AddRefObject(uintptr_t word)
{
    if (word & ~uintptr_t(1)) reinterpret_cast<ScriptCollectable*>(word & ~uintptr_t(1))->AddRef();
}

void ScriptValue::ReleaseObject(uintptr_t* word)
{
    if (*word & 1) {
        // Held without a reference: only the mark goes.
        *word &= ~uintptr_t(1);
        return;
    }
    if (*word) reinterpret_cast<ScriptCollectable*>(*word)->Release();
}

ScriptValue::ScriptValue(const ASString& text) : ScriptValue(text.GetNode()) {}

ScriptValue::ScriptValue(ASStringNode* node)
{
    node = StorableNode(node);
    if (!node) {
        Flags = Kind_Object;
        return;
    }
    Flags = Kind_String;
    Primary.Pointer = reinterpret_cast<uintptr_t>(node);
    node->AddRef();
}

ScriptValue::ScriptValue(ScriptObject* object) { StoreObject(Kind_Object, object, true); }

ScriptValue::ScriptValue(instance::Namespace* ns)
{
    Flags = Kind_Namespace;
    Primary.Pointer = reinterpret_cast<uintptr_t>(static_cast<ScriptCollectable*>(ns));
    if (ns) ns->AddRef();
}

ScriptValue::ScriptValue(ScriptTaggedPtr slot)
{
    if (slot.GetWord() == 0) {
        Flags = Kind_Object;
        return;
    }
    ScriptCollectable* object = slot.GetObject();
    Flags = slot.GetKind();
    Primary.Pointer = reinterpret_cast<uintptr_t>(object);
    if (object) object->AddRef();
}

void ScriptValue::CopyConstruct(ScriptValue* destination, const ScriptValue& source) { new (destination) ScriptValue(source); }

void ScriptValue::ConstructCopyAt(void* storage, const ScriptValue& source)
{
    if (storage) new (storage) ScriptValue(source);
}

void ScriptValue::DestroyArray(ScriptValue* values, size_t count)
{
    for (size_t i = count; i > 0; --i) values[i - 1].Release();
}

ScriptValue ScriptValue::MakeStrongCopy() const
{
    ScriptValue copy(*this);
    if (copy.IsWeak()) copy.MakeStrongRef();
    return copy;
}

void ScriptValue::AddRefInternal()
{
    const Kind kind = GetKind();
    if (kind == Kind_String) {
        if (Primary.Pointer) GetStringNode()->AddRef();
    } else if (kind <= Kind_ThunkFunction) {
        AddRefObject(Primary.Pointer);
    } else if (kind <= Kind_VTableClosure) {
        AddRefObject(uintptr_t(Secondary));
    }
}

void ScriptValue::AddRefWeakRef() { pWeak->AddRef(); }

void ScriptValue::ReleaseInternal()
{
    const Kind kind = GetKind();
    if (kind == Kind_String) {
        if (Primary.Pointer) GetStringNode()->Release();
    } else if (kind > Kind_String && kind <= Kind_ThunkFunction) {
        ReleaseObject(&Primary.Pointer);
    } else if (kind == Kind_ThunkClosure || kind == Kind_VTableClosure) {
        uintptr_t word = uintptr_t(Secondary);
        ReleaseObject(&word);
        Secondary = word;
    }
}

void ScriptValue::ReleaseWeakRef()
{
    pWeak->Release();
    Flags &= ~uint32_t(0x21F);
    pWeak = nullptr;
    Primary.Bits = 0;
    Secondary = 0;
}

void ScriptValue::AssignCounted(const ScriptValue& other)
{
    if (this == &other) return;
    // Reference first: the old content may be what holds the new one.
    ScriptValue copy(other);
    Release();
    Flags = copy.Flags;
    pWeak = copy.pWeak;
    Primary = copy.Primary;
    Secondary = copy.Secondary;
    copy.Flags = 0;
    copy.pWeak = nullptr;
}


ASStringNode* ScriptValue::AssignStringNodeUnsafe(ASStringNode* node)
{
    node = StorableNode(node);
    pWeak = nullptr;
    Flags &= ~WeakFlag;
    if (!node) {
        SetKindKeepFlags(Kind_Object);
        Primary.Bits = 0;
        Secondary = 0;
        return nullptr;
    }
    node->AddRef();
    SetKindKeepFlags(Kind_String);
    Primary.Pointer = reinterpret_cast<uintptr_t>(node);
    return node;
}

ASStringNode* ScriptValue::AssignStringNode(ASStringNode* node)
{
    node = StorableNode(node);
    if (node) node->AddRef();
    Release();
    ASStringNode* stored = AssignStringNodeUnsafe(node);
    if (node) node->Release();
    return stored;
}

ASStringNode* ScriptValue::AssignString(const ASString& text) { return AssignStringNode(text.GetNode()); }
ASStringNode* ScriptValue::AssignStringUnsafe(const ASString& text) { return AssignStringNodeUnsafe(text.GetNode()); }

void ScriptValue::StoreObject(Kind kind, ScriptCollectable* object, bool addRef)
{
    if (object && addRef) object->AddRef();
    SetKindKeepFlags(kind);
    Flags &= ~WeakFlag;
    pWeak = nullptr;
    Primary.Pointer = reinterpret_cast<uintptr_t>(object);
    Secondary = 0;
}

void ScriptValue::AssignObject(ScriptObject* object)
{
    if (object) object->AddRef();
    Release();
    StoreObject(Kind_Object, object, false);
}

void ScriptValue::AssignObjectUnsafe(ScriptObject* object) { StoreObject(Kind_Object, object, true); }

void ScriptValue::AssignClass(ScriptObject* classObject)
{
    if (classObject) classObject->AddRef();
    Release();
    StoreObject(Kind_Class, classObject, false);
}

void ScriptValue::AssignClassUnsafe(ScriptObject* classObject) { StoreObject(Kind_Class, classObject, true); }

void ScriptValue::AssignFunction(ScriptObject* function)
{
    if (function) function->AddRef();
    Release();
    StoreObject(Kind_Function, function, false);
}

void ScriptValue::AssignFunctionUnsafe(ScriptObject* function) { StoreObject(Kind_Function, function, true); }

void ScriptValue::AssignNamespaceUnsafe(instance::Namespace* ns) { StoreObject(Kind_Namespace, ns, true); }

void ScriptValue::PickObject(ScriptObject* object)
{
    Release();
    StoreObject(Kind_Object, object, false);
}

void ScriptValue::PickObjectUnsafe(ScriptObject* object) { StoreObject(Kind_Object, object, false); }

void ScriptValue::PickClass(ScriptObject* classObject)
{
    Release();
    StoreObject(Kind_Class, classObject, false);
}

void ScriptValue::SetObjectKind14(ScriptObject* object)
{
    SetKindKeepFlags(Kind_Function);
    Primary.Pointer = reinterpret_cast<uintptr_t>(static_cast<ScriptCollectable*>(object));
    Secondary = 0;
}

void ScriptValue::SetObjectKind15(ScriptObject* object)
{
    SetKindKeepFlags(Kind_ThunkFunction);
    Primary.Pointer = reinterpret_cast<uintptr_t>(static_cast<ScriptCollectable*>(object));
    Secondary = 0;
}

void ScriptValue::SetNull()
{
    Release();
    SetKindKeepFlags(Kind_Object);
    Flags &= ~WeakFlag;
    pWeak = nullptr;
    Primary.Bits = 0;
    Secondary = 0;
}

void ScriptValue::SetBool(bool value)
{
    Release();
    SetRaw(Kind_Boolean, value ? 1 : 0, 0);
}

void ScriptValue::SetInt32(int32_t value)
{
    Release();
    SetRaw(Kind_Int, uint32_t(value), 0);
}

void ScriptValue::SetUInt32(uint32_t value)
{
    Release();
    SetRaw(Kind_UInt, value, 0);
}

void ScriptValue::SetNumber(double value)
{
    Release();
    SetKindKeepFlags(Kind_Number);
    Flags &= ~WeakFlag;
    pWeak = nullptr;
    Primary.Number = value;
    Secondary = 0;
}

const ScriptValue& ScriptValue::GetUndefined()
{
    static const ScriptValue undefined;
    return undefined;
}

const ScriptValue& ScriptValue::GetNull()
{
    static const ScriptValue null(static_cast<ScriptObject*>(nullptr));
    return null;
}

void ScriptValue::Swap(ScriptValue& other)
{
    ScriptValue* a = this;
    const uint32_t flags = a->Flags;
    ScriptWeakProxy* weak = a->pWeak;
    const Payload primary = a->Primary;
    const uint64_t secondary = a->Secondary;
    a->Flags = other.Flags;
    a->pWeak = other.pWeak;
    a->Primary = other.Primary;
    a->Secondary = other.Secondary;
    other.Flags = flags;
    other.pWeak = weak;
    other.Primary = primary;
    other.Secondary = secondary;
}

bool ScriptValue::IsAlive() const { return !IsWeak() || pWeak->pObject != nullptr; }

ScriptCollectable* ScriptValue::GetCountedObject() const
{
    const Kind kind = GetKind();
    if (kind >= Kind_Namespace && kind <= Kind_ThunkFunction) return GetObject();
    if (kind == Kind_ThunkClosure || kind == Kind_VTableClosure)
        return reinterpret_cast<ScriptCollectable*>(uintptr_t(Secondary) & ~uintptr_t(1));
    return nullptr;
}

bool ScriptValue::MakeWeakRef()
{
    if (IsWeak()) return false;
    const Kind kind = GetKind();
    if (kind < Kind_Namespace || kind > Kind_VTableClosure) return false;
    ScriptCollectable* object = GetCountedObject();
    if (!object) return false;
    ScriptWeakProxy* proxy = ScriptCollectable::GetWeakProxy(object);
    if (!proxy) return false;
    Flags |= WeakFlag;
    pWeak = proxy;
    ReleaseInternal();
    return true;
}

bool ScriptValue::MakeStrongRef()
{
    if (!IsWeak()) return false;
    ScriptWeakProxy* proxy = pWeak;
    if (proxy->pObject) {
        AddRefInternal();
    } else {
        Primary.Bits = 0;
        Secondary = 0;
        SetKindKeepFlags(Kind_Undefined);
    }
    proxy->Release();
    Flags &= ~WeakFlag;
    pWeak = nullptr;
    return true;
}

uint64_t ScriptValue::Hash() const
{
    const uint32_t k = GetKind();
    switch (k) {
    case Kind_Boolean:
        return k + (GetBool() ? 1 : 0);
    case Kind_Int:
    case Kind_UInt:
        return k + ScriptByteHashOf(uint32_t(Primary.Bits));
    case Kind_Number:
        return k + ScriptByteHashOf(Primary.Number);
    case Kind_Thunk:
        return Primary.Pointer ? k + ScriptByteHash(reinterpret_cast<const void*>(Primary.Pointer), ThunkRowSize) : k;
    case Kind_VTableIndex:
    case Kind_VTableClosure:
        return k + (ScriptByteHashOf(uint32_t(Primary.Bits)) ^ ScriptByteHashOf(Secondary));
    case Kind_String:
        return Primary.Pointer ? k + GetStringNode()->GetHash() : k;
    case Kind_Function:
        if (uint64_t bound; instance::ScriptClosure::BoundMethodHash(*this, bound)) return k + bound;
        [[fallthrough]];
    case Kind_Namespace:
    case Kind_Object:
    case Kind_Class:
    case Kind_ThunkFunction:
        return Primary.Pointer ? k + ScriptByteHashOf(Primary.Pointer) : k;
    case Kind_ThunkClosure: {
        const uint64_t row = Primary.Pointer ? ScriptByteHash(reinterpret_cast<const void*>(Primary.Pointer), ThunkRowSize) : 0;
        return k + (row ^ ScriptByteHashOf(Secondary));
    }
    default:
        return k;
    }
}

bool ScriptValue::StrictEqual(const ScriptValue& a, const ScriptValue& b)
{
    const Kind ka = a.GetKind();
    const Kind kb = b.GetKind();
    if (ka != kb) {
        auto numeric = [](Kind k) { return k == Kind_Int || k == Kind_UInt || k == Kind_Number; };
        if (!numeric(ka) || !numeric(kb)) return false;
        if (ka != Kind_Number && kb != Kind_Number) {
            // int against uint: a negative int never equals.
            const ScriptValue& i = ka == Kind_Int ? a : b;
            const ScriptValue& u = ka == Kind_Int ? b : a;
            return i.GetInt32() >= 0 && uint32_t(i.GetInt32()) == u.GetUInt32();
        }
        auto asDouble = [](const ScriptValue& v) {
            switch (v.GetKind()) {
            case Kind_Int: return double(v.GetInt32());
            case Kind_UInt: return double(v.GetUInt32());
            default: return v.GetNumber();
            }
        };
        return asDouble(a) == asDouble(b);
    }
    switch (ka) {
    case Kind_Undefined:
        return true;
    case Kind_Boolean:
        return uint8_t(a.Primary.Bits) == uint8_t(b.Primary.Bits);
    case Kind_Int:
    case Kind_UInt:
        return uint32_t(a.Primary.Bits) == uint32_t(b.Primary.Bits);
    case Kind_Number:
        return a.Primary.Number == b.Primary.Number;
    case Kind_Thunk:
        return a.Primary.Pointer == b.Primary.Pointer;
    case Kind_VTableIndex:
        return uint32_t(a.Primary.Bits) == uint32_t(b.Primary.Bits) && a.Secondary == b.Secondary;
    case Kind_String:
    case Kind_Namespace:
        return a.Primary.Pointer == b.Primary.Pointer;
    case Kind_Function:
        return a.GetObject() == b.GetObject() || instance::ScriptClosure::SameBoundMethod(a, b);
    case Kind_Object:
    case Kind_Class:
    case Kind_ThunkFunction:
        return a.GetObject() == b.GetObject();
    case Kind_ThunkClosure:
        return a.Secondary == b.Secondary && a.Primary.Bits == b.Primary.Bits;
    case Kind_VTableClosure:
        return a.Secondary == b.Secondary && uint32_t(a.Primary.Bits) == uint32_t(b.Primary.Bits);
    default:
        return false;
    }
}

bool ScriptValue::IsQNameObject() const
{
    if (!IsObjectKind() || !GetObject()) return false;
    const ScriptTraits* traits = static_cast<const ScriptObject*>(GetObject())->GetTraits();
    return traits && !traits->IsClassTraits() && traits->GetTypeNumber() == ScriptTraits::Type_QName;
}

} // namespace Vantorium::Wqo
