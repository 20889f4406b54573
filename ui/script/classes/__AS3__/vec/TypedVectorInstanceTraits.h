// TypedVectorInstanceTraits: the instance traits of a typed vector class: array-like, built-in type
// 11, and MakeObject gives an empty, unfixed instance of the element form whose stores coerce to
// the element class. The int, uint, Number and String vectors name a class the VM builds; object
// vectors (VectorInstanceTraits) hold the class of their Vector.<T>.
#pragma once

#include "ui/player/ASStringManager.h"
#include "ui/script/ScriptInstanceTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/__AS3__/vec/TypedVector.h"

#include <new>

namespace Vantorium::Wqo {

template <typename Element> class TypedVectorInstanceTraits : public ScriptInstanceTraits {
public:
    TypedVectorInstanceTraits(ScriptVM& vm, const ClassRegistration& registration, ScriptTraits* parent,
                              ScriptVM::Builtin element)
        : ScriptInstanceTraits(vm, registration, parent), Element_(element)
    {
        InstanceSize = uint32_t(sizeof(instance::TypedVector<Element>));
        TypeNumber = Type_Vector;
        Flags |= Flag_ArrayLike;
    }

    // The class stores coerce to (null while an object vector's is not set yet).
    virtual ScriptClassTraits* GetElementType() const { return pVM->GetBuiltinClassTraits(Element_); }

    void MakeObject(ScriptValue& out) override
    {
        ScriptClassTraits* element = GetElementType();
        void* block = element ? AllocObject(&pVM->GetCollector(), GetInstanceSize()) : nullptr;
        if (!block) return out.SetNull();
        auto* vector = new (block) instance::TypedVector<Element>(&pVM->GetCollector(), this, element,
                                                                   AcceptsDynamicNames());
        // Boolean vectors grow with false, as every Boolean starts.
        if constexpr (std::is_same_v<Element, ScriptValue>)
            if (element == pVM->GetBuiltinClassTraits(ScriptVM::Builtin::Boolean)) {
                ScriptValue no;
                no.SetBool(false);
                vector->GetElements().SetDefault(no);
            }
        // String vectors grow with the text "null", not the null value.
        if constexpr (std::is_same_v<Element, ScriptValue>)
            if (Element_ == ScriptVM::Builtin::String)
                if (ASStringNode* node = pVM->GetStringManager().CreateStringNode("null", 4)) {
                    vector->GetElements().SetDefault(ScriptValue(node));
                    node->Release(); // the new node's own reference
                }
        out.PickObject(vector);
    }

protected:
    // Object vectors refuse names that are not indexes (ReferenceError 1056).
    virtual bool AcceptsDynamicNames() const { return true; }

private:
    ScriptVM::Builtin Element_;
};

} // namespace Vantorium::Wqo
