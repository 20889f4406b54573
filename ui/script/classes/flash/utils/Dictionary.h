// flash.utils.Dictionary: a dynamic object whose properties live in a table keyed by script
// values: objects by identity, numbers by value (ints, uints and numeric texts such as "12.00"
// become the Number they name), optionally holding its object keys weakly. Entries whose weak key
// died are dropped when a store, read, test, delete or enumeration meets them.
#pragma once

#include "ui/script/ScriptHashTable.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/Object.h"

namespace Vantorium::Wqo {

namespace instance {

class Dictionary : public Object {
public:
    struct KeyOps {
        static uint64_t Hash(const ScriptValue& key) { return key.Hash(); }
        static bool Equal(const ScriptValue& a, const ScriptValue& b) { return ScriptValue::StrictEqual(a, b); }
    };
    // Storage from the dictionary's own heap (the movie's), as a plain object's properties.
    using Table = ScriptHashTable<ScriptValue, ScriptValue, KeyOps, HashSetOwnerHeap<333>>;

    Dictionary(ScriptCycleCollector* collector, ScriptTraits* traits) : Object(collector, traits) {}

    // Dictionary(weakKeys = false).
    void InitInstance(unsigned argc, const ScriptValue* argv) override;
    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    bool SetProperty(const Multiname& name, const ScriptValue& value) override;
    bool GetProperty(const Multiname& name, ScriptValue& out) override;
    bool DeleteProperty(const Multiname& name) override;
    // The in operator asks here: the entries are not in the plain dynamic table.
    bool HasProperty(const Multiname& name, bool checkPrototypes) override;
    ScriptPropertyRef FindDynamicProperty(const Multiname& name) override;
    // The entries stand where a plain object's dynamic properties do, so calls and other lookups
    // by name find them: after the declared members, before the prototypes.
    bool FindObjectProperty(ScriptPropertyRef& out, const Multiname& name, int mode) override;
    bool AddDynamicProperty(const ScriptValue& name, const ScriptValue& value, int mode) override;
    uint32_t GetNextPropertyIndex(uint32_t index) override;
    void GetNextPropertyName(ScriptValue& out, uint32_t index) override;
    void GetDynamicValueAt(uint64_t position, ScriptValue& out) override;

    // The key a value stands for: ints and uints as Numbers (-0 as 0), texts of digits that may
    // end in '.' and zeros as the Number they name; everything else unchanged.
    static ScriptValue NormalizeKey(const ScriptValue& key);

    bool HasWeakKeys() const { return WeakKeys; }
    const Table& GetTable() const { return Entries; }

private:
    // The value of the key's live entry, or null (a dead weak entry met on the way is removed).
    ScriptValue* FindLive(const ScriptValue& key);
    bool Remove(const ScriptValue& key);

    bool WeakKeys = false;
    Table Entries;
};

} // namespace instance

struct DictionaryClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
};

} // namespace Vantorium::Wqo
