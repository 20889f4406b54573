// ScriptClassTraits: the traits of a class object: always dynamic, never final, marked as class
// traits, linked to the instance traits of the same class. A native class binds its class slot
// rows and then its class method rows here. Coerce converts a value to the class's type.
#pragma once

#include "ui/script/ScriptTraits.h"

namespace Vantorium::Wqo {

class ScriptClass;
class ScriptInstanceTraits;
class ScriptNamedTraits;
struct ClassRegistration;

class ScriptClassTraits : public ScriptTraits {
public:
    // The parent is the parent class's class traits (null for a root class). A binding failure
    // leaves the VM's pending error; IsBound answers false then.
    ScriptClassTraits(ScriptVM& vm, const ClassRegistration& registration, ScriptClassTraits* parent);
    // The same with the static members shared from slotParent, the parent or one of its ancestors.
    ScriptClassTraits(ScriptVM& vm, const ClassRegistration& registration, ScriptClassTraits* parent,
                      ScriptClassTraits* slotParent);
    ~ScriptClassTraits() override;

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    void GetName(ASString& out) const override;
    void GetQualifiedName(ASString& out, bool dotted) const override;

    // Links the instance traits (counted) and copies their interface mark.
    void SetInstanceTraits(ScriptNamedTraits* instanceTraits);
    ScriptNamedTraits* GetInstanceTraits() const { return InstanceTraits.Get(); }
    bool IsBound() const { return Bound; }

    // Builds a native class from its registration: class traits (parent: the class traits of the
    // parent instance traits' class), instance traits, the class object made by makeClass, linked
    // both ways. The class traits with a reference for the caller, or null with the VM's pending
    // error when memory ran out or a row could not be bound.
    // makeTraits, when given, constructs class traits of a subclass in the memory it is handed;
    // makeInstance likewise instance traits whose objects are native objects of their own.
    using ClassMaker = ScriptClass* (*)(ScriptCycleCollector* collector, ScriptClassTraits* traits);
    using TraitsMaker = ScriptClassTraits* (*)(void* memory, ScriptVM& vm, const ClassRegistration& registration,
                                               ScriptClassTraits* parent);
    using InstanceMaker = ScriptInstanceTraits* (*)(void* memory, ScriptVM& vm, const ClassRegistration& registration,
                                                    ScriptTraits* parent);
    static ScriptClassTraits* BuildNative(ScriptVM& vm, const ClassRegistration& registration,
                                          ScriptNamedTraits* parentInstance, ClassMaker makeClass,
                                          TraitsMaker makeTraits = nullptr, size_t traitsSize = 0,
                                          InstanceMaker makeInstance = nullptr, size_t instanceTraitsSize = 0);

    // The value converted to the class's type into out; false (nothing raised) when the value
    // does not convert. By default the VM's class coercion (ScriptVM::CoerceDefault).
    virtual bool Coerce(const ScriptValue& value, ScriptValue& out);

private:
    ScriptPtr<ScriptNamedTraits> InstanceTraits;
    bool Bound = false;
};

} // namespace Vantorium::Wqo
