// ScriptGlobalObject: the VM's global object, on which unqualified names of the built-in
// definitions are found. It holds the registry of native class records (by class name), the
// global constants ("Infinity", "-Infinity", "NaN", "undefined" and the describeType flags, all
// read-only) and the core classes the VM builds as global slots. Classes of the registry are built
// only when a lookup first names them, through their record's factory; the built traits stay with
// the global object.
#pragma once

#include "ui/script/ScriptHashTable.h"
#include "ui/script/ScriptInstance.h"
#include "ui/script/ScriptPtrArray.h"
#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

class ScriptClassTraits;
namespace instance {
class Namespace;
}

class ScriptGlobalObject : public ScriptInstance {
public:
    // The classes held by global slots, in slot order.
    static constexpr unsigned ClassSlotCount = 11;
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;

    // Memory of sizeof(ScriptGlobalObject) from AllocObject; traits from Registration.
    ScriptGlobalObject(ScriptCycleCollector* collector, ScriptTraits* traits);
    ~ScriptGlobalObject() override;

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    // Reads and calls of a name the global object does not hold fall back on the VM's class
    // lookup in the public namespaces: a class found (the registry builds it on first use) is the
    // property's value.
    bool FindObjectProperty(ScriptPropertyRef& out, const Multiname& name, int mode) override;
    // The global object is neither a function (TypeError 1006) nor a constructor (1007).
    void Call(const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv) override;
    void Construct(ScriptValue& result, unsigned argc, const ScriptValue* argv, bool flag) override;

    // Enters the records of a null-terminated table by class name; false when memory ran out.
    bool RegisterClassTable(const ClassRegistration* const* table);
    // Stores the class of a built-in in its global slot (the Object, Class, Namespace, Function,
    // Boolean, Number, int, uint, String, Array, QName order).
    void SetClassSlot(unsigned index, ScriptClass* classObject);
    // The class traits a record builds for (name, namespace), with a reference for the caller;
    // null when no record has that name, its package differs or it has no factory yet.
    ScriptClassTraits* FindRegisteredClass(const ASString& name, const instance::Namespace* ns);
    size_t GetRegisteredCount() const { return Registry.GetSize(); }
    size_t GetCreatedCount() const { return CreatedClassTraits.GetSize(); }

    // Storage of the constant slots.
    double InfinityValue;
    double NegativeInfinityValue;
    double NaNValue;
    ScriptValue UndefinedValue;
    uint32_t DescribeTypeFlags[12];
    ScriptValue ClassValues[ClassSlotCount];

private:
    struct NameOps {
        static uint64_t Hash(const char* name);
        static bool Equal(const char* a, const char* b);
    };
    ScriptHashTable<const char*, const ClassRegistration*, NameOps> Registry;
    ScriptPtrArray<ScriptTraits> CreatedClassTraits;
};

} // namespace Vantorium::Wqo
