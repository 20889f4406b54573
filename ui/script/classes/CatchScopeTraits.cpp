#include "ui/script/classes/CatchScopeTraits.h"

#include "ui/script/ScriptError.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/CatchClass.h"
#include "ui/script/classes/Object.h"

namespace Vantorium::Wqo {

int CatchScopeTraits::SlotKindFor(ScriptVM& vm, const ScriptTraits* type)
{
    if (!type || type == vm.GetObjectTraits()) return ScriptSlotRecord::Kind_Value;
    switch (type->GetTypeNumber()) {
    case ScriptTraits::Type_Boolean: return ScriptSlotRecord::Kind_Boolean;
    case ScriptTraits::Type_Int: return ScriptSlotRecord::Kind_Int;
    case ScriptTraits::Type_UInt: return ScriptSlotRecord::Kind_UInt;
    case ScriptTraits::Type_Number: return ScriptSlotRecord::Kind_Number;
    case ScriptTraits::Type_String: return ScriptSlotRecord::Kind_String;
    case ScriptTraits::Type_Function: return ScriptSlotRecord::Kind_Value;
    default: return ScriptSlotRecord::Kind_Tagged;
    }
}

CatchScopeTraits::CatchScopeTraits(ScriptVM& vm, const ASString& variable, ScriptTraits* type,
                                   instance::Namespace* ns)
    : ScriptInstanceTraits(vm, CatchClass::Registration, vm.GetObjectTraits())
{
    TypeNumber = Type_Catch;
    if (!IsBound()) return;
    SlotIndex = Slots.AddSlot(variable, ns ? ns : vm.GetPublicNamespace(),
                              ScriptSlotRecord::WithOffset(ScriptSlotRecord::WithKind(ScriptSlotRecord::Info_Bound,
                                                                                      SlotKindFor(vm, type)),
                                                           ScriptSlotRecord::Unassigned));
    if (SlotIndex < 0) {
        Bound = false;
        vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
        return;
    }
    Layout(uint32_t(sizeof(instance::Object)));
}

} // namespace Vantorium::Wqo
