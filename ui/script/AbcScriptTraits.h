// AbcScriptTraits: the traits of one script's global object: named "global" in the public
// namespace, without a parent, dynamic, with Object as its class. Its slots are the script
// record's traits (its classes, variables, constants and functions), laid out after the global
// object's own fields; its functions close over a scope that holds the global object.
#pragma once

#include "ui/script/ScriptNamedTraits.h"

#include <cstdint>

namespace Vantorium::Wqo {

class AbcScriptGlobal;
class ScriptAbcFile;

class AbcScriptTraits : public ScriptNamedTraits {
public:
    // Memory from AllocObject; the file is counted.
    AbcScriptTraits(ScriptVM& vm, ScriptAbcFile& file, uint32_t scriptIndex);

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    void GetName(ASString& out) const override;
    const AbcFile* GetAbcFile() const override;
    ScriptAbcFile* GetScriptFile() const override { return File.Get(); }
    const ScriptValueArray* GetSavedScope() const override { return &SavedScope; }
    uint32_t GetScriptIndex() const { return ScriptIndex; }
    bool InitSlots(ScriptObject& object) override;
    // A new global object of these traits (its declared defaults written).
    void MakeObject(ScriptValue& out) override;

    // The traits of script scriptIndex of the file and its global object, with a reference for
    // the caller; null with the error pending (a refused trait list, no memory).
    static AbcScriptGlobal* MakeGlobal(ScriptAbcFile& file, uint32_t scriptIndex);

private:
    ScriptPtr<ScriptAbcFile> File;
    ScriptValueArray SavedScope;
    uint32_t ScriptIndex;
};

} // namespace Vantorium::Wqo
