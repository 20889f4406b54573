// ScriptInstanceTraits: the instance traits of a native class, bound from its registration: the
// package namespace, dynamic and final from the descriptor, the instance slot rows and then the
// instance method rows in row order, the interface mark. The parent is the instance traits of the
// descriptor's parent class, which the class lookup supplies.
#pragma once

#include "ui/script/ScriptNamedTraits.h"

namespace Vantorium::Wqo {

struct ClassRegistration;
struct ConstructorArgumentCount;

class ScriptInstanceTraits : public ScriptNamedTraits {
public:
    // A binding failure leaves the VM's pending error; IsBound answers false then.
    ScriptInstanceTraits(ScriptVM& vm, const ClassRegistration& registration, ScriptTraits* parent);

    void GetName(ASString& out) const override;
    const ClassTypeDesc* GetTypeDesc() const override;
    // Whether the descriptor of these traits or of an ancestor lists the interface whose instance
    // traits are given, directly or through the interfaces it extends.
    bool ImplementsInterface(const ScriptTraits* traits) const override;
    // Gives the members of the interfaces the descriptor lists (and those they extend) their names
    // in each interface's namespace.
    bool ResolveInterfaces() override;
    // The same for any traits and a null-terminated list of native interfaces: compiled code names
    // a native interface's member in the namespace whose URI is the interface's package and name
    // joined by ':'. False with the error pending.
    static bool AddNativeInterfaceNames(ScriptTraits& target, const ClassTypeDesc* const* interfaces);
    const ClassRegistration& GetRegistration() const { return *pRegistration; }
    bool AcceptsConstructorArgumentCount(unsigned argc) const override;
    bool IsBound() const { return Bound; }

protected:
    const ClassRegistration* pRegistration;
    // Found once: constructions are frequent.
    const ConstructorArgumentCount* pConstructorCount;
    bool Bound = false;
};

} // namespace Vantorium::Wqo
