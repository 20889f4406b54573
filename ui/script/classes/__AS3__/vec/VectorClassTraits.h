// VectorClassTraits: the class traits of an object vector class Vector.<T>: built-in type 11 and
// the element class T, held counted. Its bytecode file is T's (none for a native T).
#pragma once

#include "ui/script/ScriptClassTraits.h"

namespace Vantorium::Wqo {

class VectorClassTraits : public ScriptClassTraits {
public:
    VectorClassTraits(ScriptVM& vm, const ClassRegistration& registration, ScriptClassTraits* parent);

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    const AbcFile* GetAbcFile() const override;

    ScriptClassTraits* GetElementType() const { return ElementType.Get(); }
    void SetElementType(ScriptClassTraits* element) { ElementType.SetPtr(element); }

private:
    ScriptPtr<ScriptClassTraits> ElementType;
};

} // namespace Vantorium::Wqo
