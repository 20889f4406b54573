// Multiname: the run-time name of a property: a flag word (namespace form in bits 0-1: 0 one
// namespace, 1 run-time namespace, 2 namespace set, 3 none; 4 run-time name; 8 attribute name; 16
// chained), the namespace or namespace set (counted), and the name as a value (normally a String;
// undefined, null, "" or "*" stand for any name). A String name starting with '@' is an attribute
// name: the flag is set and the '@' dropped.
#pragma once

#include "ui/script/ScriptPtr.h"
#include "ui/script/ScriptValue.h"
#include "ui/script/classes/NamespaceKind.h"

#include <cstdint>

namespace Vantorium::Wqo {

class ASStringNode;
class ScriptNamespaceSet;
class ScriptVM;
struct ClassTypeDesc;
namespace instance {
class Namespace;
}

class Multiname {
public:
    enum : uint32_t {
        Form_Namespace = 0,
        Form_RuntimeNamespace = 1,
        Form_NamespaceSet = 2,
        Form_None = 3,
        FormMask = 3,
        Flag_RuntimeName = 4,
        Flag_Attribute = 8,
        Flag_Chained = 16,
    };

    // One namespace (counted) and a name (through SetName).
    Multiname(instance::Namespace* ns, const ScriptValue& name);
    // A namespace set and a name.
    Multiname(ScriptNamespaceSet* set, const ScriptValue& name);
    // The resolved parts of a bytecode multiname: its flags, its namespace or namespace set (or
    // none, for run-time forms) and its name.
    Multiname(uint32_t flags, ScriptCollectable* namespaceOrSet, const ScriptValue& name);
    // The empty name in the VM's public namespace.
    explicit Multiname(ScriptVM& vm);
    // From a run-time value: numbers and strings name themselves, a QName object gives its name
    // and namespace, other objects name themselves by their text;
    // null raises TypeError 1001 and the other kinds TypeError 1508 (check the VM's pending flag).
    Multiname(ScriptVM& vm, const ScriptValue& value);
    // From "package.Name" or "package::Name": the package's public namespace and the name.
    Multiname(ScriptVM& vm, const char* qualifiedName);
    // The class a native descriptor names: its package's public namespace and its class name.
    Multiname(ScriptVM& vm, const ClassTypeDesc& desc);
    Multiname(const Multiname& other);
    Multiname& operator=(const Multiname&) = delete;
    ~Multiname();

    // Copies the value into the name, then the attribute rule; a QName object gives its local
    // name and its namespace instead (one namespace, no run-time name).
    void SetName(const ScriptValue& value);
    // The attribute rule, unless the name is already known to be an attribute.
    void TakeAttributePrefix(bool alreadyAttribute);

    // The run-time parts, as the operand stack's reader supplies them: the name value (moved in,
    // then the attribute rule) and the namespace (the form becomes one namespace).
    void PickName(ScriptValue& value);
    void SetRuntimeNamespace(ScriptCollectable* ns);

    uint32_t GetFlags() const { return Flags; }
    bool IsAttribute() const { return (Flags & Flag_Attribute) != 0; }
    const ScriptValue& GetName() const { return Name; }
    instance::Namespace* GetNamespace() const;
    ScriptNamespaceSet* GetNamespaceSet() const;

    bool IsAnyName() const;
    // Whether the namespace (or a member of the set) has the URI node and the kind of ns.
    bool ContainsNamespace(const instance::Namespace* ns) const;
    // The name as a property index: "0" or digits from 1-9 up to 4294967295; numbers as ToUInt32.
    bool GetIndex(uint32_t& index) const;
    // The name as an array index: non-negative whole numbers up to 4294967295, texts of digits
    // that may end in '.' and zeros.
    bool GetArrayIndex(uint32_t& index) const;
    // The name as an Array element: a whole number from 0 to 4294967294, or its canonical digits.
    // Other numbers (-1, 1.5, NaN, 4294967295) name dynamic properties by their text.
    bool GetElementIndex(uint32_t& index) const;

    static const char* GetNamespaceKindName(NamespaceKind kind);

private:
    uint32_t Flags = 0;
    ScriptPtr<ScriptCollectable> Namespace;
    ScriptValue Name;
};

bool ScriptStringToIndex(const ASStringNode* node, uint32_t& index);
bool ScriptStringToArrayIndex(const ASStringNode* node, uint32_t& index);
bool ScriptStringToIndexNumber(const ASStringNode* node, double& value);

} // namespace Vantorium::Wqo
