// ScriptBytecodeTraits: the instance traits of a class a bytecode file defines: its name and
// namespace from the file's class record, its parent the traits of the class its super name
// resolves to, dynamic unless the record is sealed, final and interface as the record says, and
// marked as defined by script. Its members are bound from the record's trait list: slots and
// constants with the storage kind of their declared type, laid out after the parent's storage,
// methods and accessors as method-table entries of the file's methods; a new object gets the
// declared default values written into its slots.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/script/ScriptNamedTraits.h"

namespace Vantorium::Wqo {

class ScriptAbcFile;
class ScriptClassTraits;
struct AbcInstanceInfo;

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
    ScriptAppDomain* GetAppDomain() const override;
    ScriptAbcFile* GetScriptFile() const override { return File.Get(); }
    uint32_t GetClassIndex() const { return ClassIndex; }
    // The outer scope of the instance methods: the scopes where the class was defined, then the
    // class object.
    const ScriptValueArray* GetSavedScope() const override { return &SavedScope; }
    ScriptValueArray& GetSavedScopeArray() { return SavedScope; }
    // Whether the record names the interface's instance traits, directly or through the
    // interfaces it extends, for this class or an ancestor.
    bool ImplementsInterface(const ScriptTraits* traits) const override;

    // Binds the record's instance trait list (data traits first, then methods and accessors) and
    // lays the own slots out from startOffset. False with a pending VerifyError for a bad trait
    // (1014 a bad name, type or method index; 1053 a member bound twice, a method over a data slot
    // or an override of a final method; 1001 a slot id out of range).
    bool Bind(const AbcInstanceInfo& classInfo, ScriptAbcFile& file, uint32_t startOffset);
    // The parent's defaults first, then these traits' own.
    bool InitSlots(ScriptObject& object) override;
    // A new object with its declared defaults written; null when a default is refused (its error
    // pending) or memory ran out.
    void MakeObject(ScriptValue& out) override;

    // Builds the class of record classIndex: class traits under the parent class's, these
    // instance traits and a class object. The class traits with a reference, or null (nothing
    // raised) when the record's names or its parent cannot be resolved; null with the VM's
    // pending error when memory ran out.
    static ScriptClassTraits* MakeClass(ScriptAbcFile& file, uint32_t classIndex);
    // Before a script-defined class is handed out by name: runs the initialiser of the script that
    // defines it unless that script has started (the class object exists from the load, its
    // statics only once that initialiser reached newclass). Other traits pass. False with the
    // script's error pending.
    static bool RunDefiningScript(ScriptTraits* instanceTraits);

private:
    bool BindInterfaceNames(const AbcInstanceInfo& classInfo, ScriptAbcFile& file);

    ScriptPtr<ScriptAbcFile> File;
    ScriptValueArray SavedScope;
    uint32_t ClassIndex;
    ASStringNode* pName;
};

} // namespace Vantorium::Wqo
