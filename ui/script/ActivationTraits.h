// ActivationTraits: the traits of the scope object a method body creates for its local variables
// and nested functions: named "activation@" in the public namespace, without a parent, dynamic and
// final, built-in type 15, with the fixed slots of the body's trait list laid out after the plain
// object and filled with their declared defaults in every new activation object.
#pragma once

#include "ui/script/ScriptNamedTraits.h"

#include <cstdint>

namespace Vantorium::Wqo {

class ScriptAbcFile;

class ActivationTraits : public ScriptNamedTraits {
public:
    // Memory from AllocObject; the file is counted.
    ActivationTraits(ScriptVM& vm, ScriptAbcFile& file, uint32_t bodyIndex);

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    void GetName(ASString& out) const override;
    const AbcFile* GetAbcFile() const override;
    bool InitSlots(ScriptObject& object) override;
    void MakeObject(ScriptValue& out) override;

    // Binds the body's trait list; false with the VerifyError of the first bad trait pending.
    bool Bind();

    // New traits for a method body (a reference for the caller), or null with an error pending.
    static ActivationTraits* Make(ScriptAbcFile& file, uint32_t bodyIndex);

private:
    ScriptPtr<ScriptAbcFile> File;
    uint32_t BodyIndex;
};

} // namespace Vantorium::Wqo
