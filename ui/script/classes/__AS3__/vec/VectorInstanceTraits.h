// VectorInstanceTraits: the instance traits of an object vector class Vector.<T>, named "Vector$"
// followed by T's qualified name ("Vector$flash.display::Sprite", "Vector$Object"). Their
// instances hold script values coerced to T and refuse names that are not indexes.
#pragma once

#include "ui/player/ASString.h"
#include "ui/script/classes/__AS3__/vec/TypedVectorInstanceTraits.h"

namespace Vantorium::Wqo {

class VectorInstanceTraits : public TypedVectorInstanceTraits<ScriptValue> {
public:
    VectorInstanceTraits(ScriptVM& vm, const ClassRegistration& registration, ScriptTraits* parent);

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    void GetName(ASString& out) const override;
    ScriptClassTraits* GetElementType() const override { return ElementType.Get(); }

    // Set once, right after the class is built and before any instance is made.
    void SetElementType(ScriptClassTraits* element, const ASString& name);

protected:
    bool AcceptsDynamicNames() const override { return false; }

private:
    ScriptPtr<ScriptClassTraits> ElementType;
    ASString Name;
};

} // namespace Vantorium::Wqo
