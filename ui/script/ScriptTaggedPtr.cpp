#include "ui/script/ScriptTaggedPtr.h"

#include "ui/script/ScriptCollectable.h"

namespace Vantorium::Wqo {

ScriptValue::Kind ScriptTaggedPtr::GetKind() const
{
    switch (Word & TagMask) {
    case Tag_Class: return ScriptValue::Kind_Class;
    case Tag_Function: return ScriptValue::Kind_Function;
    case Tag_Namespace: return ScriptValue::Kind_Namespace;
    default: return ScriptValue::Kind_Object;
    }
}

void ScriptTaggedPtr::GetValue(ScriptValue& destination) const
{
    if (Word == 0) {
        destination.SetNull();
        return;
    }
    ScriptCollectable* object = GetObject();
    destination.SetRaw(GetKind(), reinterpret_cast<uintptr_t>(object), 0);
    if (object) object->AddRef();
}

} // namespace Vantorium::Wqo
