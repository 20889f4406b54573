// AbcClassTraits: the class side of a class a bytecode file defines: dynamic, not final, marked as
// defined by script, with the class record's static members bound and laid out after the class
// object's own fields. The static methods close over the scopes where the class was defined.
#pragma once

#include "ui/script/ScriptClassTraits.h"

#include <cstdint>

namespace Vantorium::Wqo {

class ScriptAbcFile;

class AbcClassTraits : public ScriptClassTraits {
public:
    // Memory from AllocObject; the file is counted. The parent is the parent class's class traits.
    AbcClassTraits(ScriptVM& vm, ScriptAbcFile& file, uint32_t classIndex, ScriptClassTraits* parent);

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    const AbcFile* GetAbcFile() const override;
    ScriptAbcFile* GetScriptFile() const override { return File.Get(); }
    const ScriptValueArray* GetSavedScope() const override { return &SavedScope; }
    ScriptValueArray& GetSavedScopeArray() { return SavedScope; }
    uint32_t GetClassIndex() const { return ClassIndex; }
    // The static slots' declared defaults.
    bool InitSlots(ScriptObject& object) override;

    // Binds the record's class trait list and lays the static slots out from startOffset; false
    // with the VerifyError of the first bad trait pending.
    bool BindStatics(uint32_t startOffset);
    // The nearest native class traits above (null for none): the statics its class object shares.
    ScriptClassTraits* GetStaticsBase() const { return StaticsBase; }
    // Whether the class initialiser has been started.
    bool IsDefined() const { return Defined; }
    void SetDefined() { Defined = true; }

private:
    ScriptPtr<ScriptAbcFile> File;
    ScriptValueArray SavedScope;
    uint32_t ClassIndex;
    // Not counted: an ancestor, held through the parent chain.
    ScriptClassTraits* StaticsBase;
    bool Defined = false;
};

} // namespace Vantorium::Wqo
