#include "ui/script/ScriptSlotRecord.h"

#include "ui/player/ASStringManager.h"
#include "ui/script/AbcTrait.h"
#include "ui/script/ScriptAbcFile.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptTaggedPtr.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/ScriptVTable.h"
#include "ui/script/classes/Namespace.h"

namespace Vantorium::Wqo {

ScriptSlotRecord::~ScriptSlotRecord()
{
    if (pName) pName->Release();
}

void ScriptSlotRecord::CopyFrom(const ScriptSlotRecord& other)
{
    if (other.pName) other.pName->AddRef();
    if (pName) pName->Release();
    pName = other.pName;
    NextSameName = other.NextSameName;
    Info = other.Info;
    Ns = other.Ns;
    TypeTraits = other.TypeTraits;
    pFile = other.pFile;
    pAbcTrait = other.pAbcTrait;
}

namespace {

ScriptVTable* TableOf(ScriptObject& object, ScriptVTable* given)
{
    if (given) return given;
    ScriptTraits* traits = object.GetTraits();
    return traits ? traits->GetVTable() : nullptr;
}

// Calls the accessor entry at index with the object as this.
bool CallAccessor(ScriptVM& vm, ScriptObject& object, ScriptVTable* table, size_t index, ScriptValue& result,
                  unsigned argc, const ScriptValue* argv)
{
    ScriptValue function;
    if (table) table->GetMethod(function, index);
    if (function.IsUndefined() || function.IsNull()) {
        vm.ThrowTypeError(ScriptError(ScriptError::CallOfNonFunction, vm));
        return false;
    }
    vm.Execute(function, ScriptValue(&object), result, argc, argv);
    return !vm.IsExceptionPending();
}

} // namespace

bool ScriptSlotRecord::GetValue(ScriptVM& vm, ScriptObject& object, ScriptValue& out, ScriptVTable* vtable) const
{
    char* at = reinterpret_cast<char*>(&object) + GetOffset();
    switch (GetKind()) {
    case Kind_Value: out.Assign(*reinterpret_cast<const ScriptValue*>(at)); return true;
    case Kind_Tagged: ScriptTaggedPtr(*reinterpret_cast<uintptr_t*>(at)).GetValue(out); return true;
    case Kind_Object: {
        auto* held = reinterpret_cast<ScriptPtr<ScriptObject>*>(at)->Get();
        if (!held) out.SetNull();
        else held->AssignTo(out);
        return true;
    }
    case Kind_Boolean: out.SetBool(*reinterpret_cast<const uint8_t*>(at) != 0); return true;
    case Kind_Int: out.SetInt32(*reinterpret_cast<const int32_t*>(at)); return true;
    case Kind_UInt: out.SetUInt32(*reinterpret_cast<const uint32_t*>(at)); return true;
    case Kind_Number: out.SetNumber(*reinterpret_cast<const double*>(at)); return true;
    case Kind_String: out.AssignStringNode(*reinterpret_cast<ASStringNode**>(at)); return true;
    case Kind_ConstText: {
        const char* text = *reinterpret_cast<const char* const*>(at);
        ASStringNode* node = text ? vm.GetStringManager().CreateConstStringNode(text) : nullptr;
        if (text && !node) {
            vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
            return false;
        }
        out.AssignStringNode(node);
        if (node) node->Release();
        return true;
    }
    case Kind_Method: {
        ScriptVTable* table = TableOf(object, vtable);
        if (!table) return false;
        table->MakeClosure(out, size_t(GetOffset()), &object, vtable != nullptr);
        return true;
    }
    case Kind_Getter:
    case Kind_GetterSetter: {
        ScriptValue result;
        if (!CallAccessor(vm, object, TableOf(object, vtable), size_t(GetOffset()), result, 0, nullptr)) return false;
        out.Pick(result);
        return true;
    }
    case Kind_Setter: vm.ThrowReferenceError(ScriptError(ScriptError::WriteOnlyRead, vm)); return false;
    default: return false;
    }
}

bool ScriptSlotRecord::Coerce(ScriptVM& vm, const ScriptValue& value, ScriptValue& out) const
{
    switch (GetKind()) {
    case Kind_Boolean: out.SetBool(value.ToBoolean()); return true;
    case Kind_Int: {
        int32_t v = 0;
        if (!value.ToInt32(v)) return false;
        out.SetInt32(v);
        return true;
    }
    case Kind_UInt: {
        uint32_t v = 0;
        if (!value.ToUInt32(v)) return false;
        out.SetUInt32(v);
        return true;
    }
    case Kind_Number: {
        double v = 0;
        if (!value.ToNumber(v)) return false;
        out.SetNumber(v);
        return true;
    }
    case Kind_String: {
        if (value.IsUndefined() || value.IsNull()) {
            out.SetNull();
            return true;
        }
        ASString text(vm.GetStringManager());
        if (!value.ToString(text)) return false;
        out.AssignString(text);
        return true;
    }
    case Kind_Tagged:
    case Kind_Object:
        // Object-typed storage takes objects and null; a primitive cannot live there.
        if (value.IsUndefined()) {
            out.SetNull();
            return true;
        }
        // Object storage holds script objects (a tagged slot namespaces too); primitives, method
        // values and closures cannot live there.
        if (!value.IsObjectKind() &&
            !(GetKind() == Kind_Tagged && value.GetKind() == ScriptValue::Kind_Namespace)) {
            vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
            return false;
        }
        out.Assign(value);
        return true;
    default:
        if (value.IsUndefined() && (Info & Info_Typed)) out.SetNull();
        else out.Assign(value);
        return true;
    }
}

namespace {

// The class a bytecode data slot of the object declares, found through the file of the class or
// script that declared it; null for untyped and native slots and for slots of activations (whose
// compilers coerce before every write).
ScriptClassTraits* DeclaredClass(const ScriptSlotRecord& record, ScriptObject& object)
{
    const auto* trait = static_cast<const AbcTrait*>(record.pAbcTrait);
    if (!trait || !record.pFile || trait->Index <= 0) return nullptr;
    for (ScriptTraits* traits = object.GetTraits(); traits; traits = traits->GetParent()) {
        ScriptAbcFile* file = traits->GetScriptFile();
        if (file && &file->GetData() == record.pFile) return file->ResolveType(trait->Index);
    }
    return nullptr;
}

} // namespace

bool ScriptSlotRecord::PassedBefore(const ScriptValue& value) const
{
    if (!AcceptedSerial || value.GetKind() != ScriptValue::Kind_Object) return false;
    const auto* given = static_cast<const ScriptObject*>(value.GetObject());
    return given && given->GetTraits() && given->GetTraits()->GetSerial() == AcceptedSerial;
}

bool ScriptSlotRecord::SetValue(ScriptVM& vm, ScriptObject& object, const ScriptValue& value, ScriptVTable* vtable) const
{
    if (IsReadOnly() && !vm.IsWritingDefaults()) {
        vm.ThrowReferenceError(ScriptError(ScriptError::ConstWrite, vm));
        return false;
    }
    const int kind = GetKind();
    // A value of the slot's own kind goes in as it is: its conversion would give it back.
    if (!IsReadOnly()) {
        char* at = reinterpret_cast<char*>(&object) + GetOffset();
        const ScriptValue::Kind given = value.GetKind();
        switch (kind) {
        case Kind_Int:
            if (given != ScriptValue::Kind_Int) break;
            *reinterpret_cast<int32_t*>(at) = value.GetInt32();
            return true;
        case Kind_UInt:
            if (given != ScriptValue::Kind_UInt) break;
            *reinterpret_cast<uint32_t*>(at) = value.GetUInt32();
            return true;
        case Kind_Number:
            if (given != ScriptValue::Kind_Number) break;
            *reinterpret_cast<double*>(at) = value.GetNumber();
            return true;
        case Kind_Boolean:
            if (given != ScriptValue::Kind_Boolean) break;
            *reinterpret_cast<uint8_t*>(at) = value.GetBool() ? 1 : 0;
            return true;
        default: break;
        }
    }
    ScriptValue coerced;
    if (kind <= Kind_ConstText && value.GetKind() != ScriptValue::Kind_Class) {
        if (!Coerce(vm, value, coerced)) return false;
        // Storage of a class, interface or Function type takes only what that type's coercion
        // accepts: an instance of another class is refused, not stored.
        if ((kind == Kind_Tagged || (Info & Info_Checked)) && !coerced.IsUndefined() && !coerced.IsNull() &&
            !PassedBefore(coerced)) {
            ScriptClassTraits* type = DeclaredClass(*this, object);
            if (vm.IsExceptionPending()) return false;
            if (type) {
                ScriptValue accepted;
                if (!type->Coerce(coerced, accepted)) {
                    if (!vm.IsExceptionPending()) vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
                    return false;
                }
                coerced.Pick(accepted);
            }
            // An instance kept as it is vouches for its class.
            if (coerced.GetKind() == ScriptValue::Kind_Object)
                if (auto* given = static_cast<ScriptObject*>(coerced.GetObject()); given && given->GetTraits())
                    AcceptedSerial = given->GetTraits()->GetSerial();
        }
    } else {
        coerced.Assign(value);
    }
    char* at = reinterpret_cast<char*>(&object) + GetOffset();
    switch (kind) {
    case Kind_Value: reinterpret_cast<ScriptValue*>(at)->Assign(coerced); return true;
    case Kind_Tagged: {
        uintptr_t& word = *reinterpret_cast<uintptr_t*>(at);
        ScriptCollectable* old = ScriptTaggedPtr(word).GetObject();
        const bool oldCounted = !(word & 1);
        ScriptCollectable* held = coerced.IsObjectKind() || coerced.GetKind() == ScriptValue::Kind_Namespace
                                      ? coerced.GetObject()
                                      : nullptr;
        uintptr_t tag = 0;
        if (coerced.GetKind() == ScriptValue::Kind_Class) tag = 2;
        else if (coerced.GetKind() == ScriptValue::Kind_Function || coerced.GetKind() == ScriptValue::Kind_ThunkFunction) tag = 4;
        else if (coerced.GetKind() == ScriptValue::Kind_Namespace) tag = 6;
        if (held) held->AddRef();
        word = held ? ScriptTaggedPtr(held, tag).GetWord() : 0;
        if (old && oldCounted) old->Release();
        return true;
    }
    case Kind_Object:
        reinterpret_cast<ScriptPtr<ScriptObject>*>(at)->SetPtr(
            coerced.IsObjectKind() ? static_cast<ScriptObject*>(coerced.GetObject()) : nullptr);
        return true;
    case Kind_Boolean: *reinterpret_cast<uint8_t*>(at) = coerced.ToBoolean() ? 1 : 0; return true;
    case Kind_Int: *reinterpret_cast<int32_t*>(at) = coerced.GetKind() == ScriptValue::Kind_Int ? coerced.GetInt32() : 0; return true;
    case Kind_UInt: *reinterpret_cast<uint32_t*>(at) = coerced.GetKind() == ScriptValue::Kind_UInt ? coerced.GetUInt32() : 0; return true;
    case Kind_Number: *reinterpret_cast<double*>(at) = coerced.GetKind() == ScriptValue::Kind_Number ? coerced.GetNumber() : 0; return true;
    case Kind_String: {
        ASStringNode*& node = *reinterpret_cast<ASStringNode**>(at);
        ASStringNode* next = coerced.GetKind() == ScriptValue::Kind_String ? coerced.GetStringNode() : nullptr;
        if (next) next->AddRef();
        if (node) node->Release();
        node = next;
        return true;
    }
    case Kind_ConstText:
    case Kind_Getter: vm.ThrowReferenceError(ScriptError(ScriptError::ConstWrite, vm)); return false;
    case Kind_Method:
        vm.ThrowReferenceError(ScriptError(ScriptError::CannotAssignToMethod, vm));
        return false;
    case Kind_Setter:
    case Kind_GetterSetter: {
        ScriptValue ignored;
        return CallAccessor(vm, object, TableOf(object, vtable), size_t(GetOffset()) + 1, ignored, 1, &value);
    }
    default: return false;
    }
}

} // namespace Vantorium::Wqo
