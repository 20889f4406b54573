// ScriptObject: a script-visible object: a collectable with its type (the traits object), a table
// of dynamic properties, and the virtual operations that every object answers. The table is one
// word of the object; its storage is made by the first dynamic property, in the heap that holds
// the object. It is keyed by interned name (node identity, the name's stored hash); each entry
// keeps a flags word (bit 0: not enumerable), the name and the value, each with its own
// reference. Enumeration indexes are table positions + 1 (0 stands before the first).
#pragma once

#include "ui/player/ASString.h"
#include "ui/script/ScriptCollectable.h"
#include "ui/script/ScriptHashTable.h"
#include "ui/script/ScriptPropertyRef.h"
#include "ui/script/ScriptPtr.h"
#include "ui/script/ScriptTraits.h"
#include "ui/script/ScriptValue.h"

#include <cstdint>

namespace Vantorium::Wqo {

class Multiname;

class ScriptObject : public ScriptCollectable {
public:
    // Property_Inherited: a prototype member copied from an ancestor class's prototype; scripts
    // see it as inherited, not as the prototype's own property. Any write makes it own.
    enum : uint32_t { Property_NotEnumerable = 0x1, Property_Inherited = 0x2 };
    enum : int { Mode_NotEnumerable = 2 };
    // Lookup modes: reads see the prototypes, writes only the object itself, calls as reads.
    enum : int { Find_Read = 0, Find_Write = 1, Find_Call = 2 };

    struct DynamicProperty {
        uint32_t Flags;
        ScriptValue Value;
    };
    struct NameKey {
        static uint64_t Hash(const ASString& name) { return name.GetHash(); }
        static bool Equal(const ASString& a, const ASString& b) { return a.GetNode() == b.GetNode(); }
    };
    // 32-bit chain words keep an entry at 56 bytes, so the first table (8 positions) fits a small
    // heap block: with 64-bit ones it took 528 bytes, a large block for every object.
    using PropertyTable = ScriptHashTable<ASString, DynamicProperty, NameKey, HashSetOwnerHeap<333>, int32_t>;

    // Counts the traits; memory comes from AllocObject.
    ScriptObject(ScriptCycleCollector* collector, ScriptTraits* traits);
    ~ScriptObject() override;

    // Dynamic properties, the traits. Weak values are skipped.
    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    // Copies the value of the entry at a table position.
    virtual void GetDynamicValueAt(uint64_t position, ScriptValue& out);
    // Plain objects are not callable.
    virtual void Call(const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv) {}
    // The native part of a constructor call.
    virtual void InitInstance(unsigned argc, const ScriptValue* argv) {}
    virtual void OnConstructed(int flag) {}
    // Converts the name to a string and sets the dynamic property (mode 2: not enumerable); a
    // conversion that raises stores nothing. False when nothing was stored.
    virtual bool AddDynamicProperty(const ScriptValue& name, const ScriptValue& value, int mode);
    virtual void GetNextPropertyName(ScriptValue& out, uint32_t index);
    // The next enumerable entry after index (positions + 1); 0 when none is left.
    virtual uint32_t GetNextPropertyIndex(uint32_t index);
    virtual void GetNextPropertyValue(ScriptValue& out, uint32_t index);

    // The valueOf/toString protocol with a hint (Hint_None, Hint_Number, Hint_String): the string
    // hint calls toString first, the number hint valueOf first, no hint means string for dates and
    // number otherwise. Both are called as methods; the first result that is not an object wins,
    // else the second result is the answer (callers refuse an object with TypeError 1050).
    virtual bool ToPrimitive(ScriptValue& result, int hint);

    // The object as a value: a class object is of the class kind, every other one a plain object.
    void AssignTo(ScriptValue& out);

    // The name the object's type goes by in descriptive texts ("[object Name]"); the traits of
    // script classes give their own.
    virtual const char* GetTypeName() const { return "Object"; }

    // ---- properties by multiname ----
    // Fixed properties through the traits (the first namespace that matches decides), then the
    // dynamic properties of a dynamic object. Answers whether something was found.
    virtual bool FindObjectProperty(ScriptPropertyRef& out, const Multiname& name, int mode);
    // The fixed property a lookup found may be refused (null) or replaced by the object.
    virtual ScriptSlotRecord* FilterSlot(ScriptSlotRecord* record) { return record; }
    // A dynamic property of the name's text, whatever its namespace.
    virtual ScriptPropertyRef FindDynamicProperty(const Multiname& name);
    // False when not found (no error) or when the read raised.
    virtual bool GetProperty(const Multiname& name, ScriptValue& out);
    // Own properties only; a missing one becomes a dynamic property of a dynamic object when the
    // name is public, else ReferenceError 1056.
    virtual bool SetProperty(const Multiname& name, const ScriptValue& value);
    virtual bool HasProperty(const Multiname& name, bool checkPrototypes);
    // Removes a dynamic property of a dynamic object; fixed properties are never deleted.
    virtual bool DeleteProperty(const Multiname& name);
    // Calls the property with this object as this: TypeError 1006 for a value that is not a
    // function or a name missing on a dynamic object, ReferenceError 1069 on a sealed one.
    virtual bool CallProperty(const Multiname& name, ScriptValue& result, unsigned argc, const ScriptValue* argv);

    // Sets or adds a dynamic property without consulting the traits; mode 2 makes it not
    // enumerable. False when the table could not grow (nothing changed).
    bool SetDynamicProperty(const ASString& name, const ScriptValue& value, int mode);

    // Removes the entry of that name (its name and value released); false when there is none.
    bool RemoveDynamicProperty(const ASString& name);

    ScriptTraits* GetTraits() const { return Traits.Get(); }
    // Gives a native object made for a bytecode subclass the subclass's traits.
    void RebindTraits(ScriptTraits* traits) { Traits.SetPtr(traits); }
    // Objects without traits behave as dynamic.
    bool IsDynamic() const { return !Traits || Traits->IsDynamic(); }
    // Visits the counted object of a value (strings and weak values are skipped).
    static void VisitValue(ScriptCycleCollector* collector, Visitor visitor, ScriptValue& value);
    // Null until the first dynamic property was added.
    const PropertyTable* GetDynamicProperties() const { return Dynamic.GetCapacity() ? &Dynamic : nullptr; }
    // Adds flags to one dynamic property, or to all of them when name is null.
    void AddDynamicPropertyFlags(const ASString* name, uint32_t flags);

protected:
    // Fixed properties, then dynamic ones of this object alone.
    bool FindOwnProperty(ScriptPropertyRef& out, const Multiname& name, const ASString& text);

    ScriptPtr<ScriptTraits> Traits;
    PropertyTable Dynamic;
};

static_assert(sizeof(ScriptObject::PropertyTable) == sizeof(void*), "the dynamic-property table is one word");
static_assert(2 * sizeof(uint64_t) + 8 * (2 * sizeof(int32_t) + sizeof(ScriptObject::PropertyTable::Entry)) <= 512,
              "the first dynamic-property table is a small heap block");

} // namespace Vantorium::Wqo
