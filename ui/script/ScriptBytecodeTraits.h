// ScriptBytecodeTraits: the instance traits of a class a bytecode file defines: its name and
// namespace from the file's class record, its parent the traits of the class its super name
// resolves to, dynamic unless the record is sealed, final and interface as the record says, and
// marked as defined by script. Its members are bound from the record's trait list by the tracer's
// binder; until then the traits hold the parent's members only.
#pragma once

#include "ui/script/ScriptNamedTraits.h"

namespace Vantorium::Wqo {

class ScriptAbcFile;
class ScriptClassTraits;

class ScriptBytecodeTraits : public ScriptNamedTraits {
public:
    // Memory from AllocObject; the file is counted, the namespace taken with a new reference.
    ScriptBytecodeTraits(ScriptVM& vm, ScriptAbcFile& file, uint32_t classIndex, ScriptTraits* parent,
                         instance::Namespace* ns, ASStringNode* name);
    ~ScriptBytecodeTraits() override;

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    void GetName(ASString& out) const override;
    const AbcFile* GetAbcFile() const override;
    ScriptAbcFile* GetFile() const { return File.Get(); }
    uint32_t GetClassIndex() const { return ClassIndex; }

    // Builds the class of record classIndex: class traits under the parent class's, these
    // instance traits and a class object. The class traits with a reference, or null (nothing
    // raised) when the record's names or its parent cannot be resolved; null with the VM's
    // pending error when memory ran out.
    static ScriptClassTraits* MakeClass(ScriptAbcFile& file, uint32_t classIndex);

private:
    ScriptPtr<ScriptAbcFile> File;
    uint32_t ClassIndex;
    ASStringNode* pName;
};

} // namespace Vantorium::Wqo
