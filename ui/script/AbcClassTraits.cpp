#include "ui/script/AbcClassTraits.h"

#include "ui/script/AbcFile.h"
#include "ui/script/AbcInstanceInfo.h"
#include "ui/script/ScriptAbcFile.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

namespace {

// The class side of a bytecode class has no native rows of its own.
constexpr ClassTypeDesc BytecodeClassDesc{ClassTypeDesc::Flag_Dynamic, "", "", nullptr, ClassTypeDesc::NoInterfaces};
constexpr ClassRegistration BytecodeClassRecord{&BytecodeClassDesc, nullptr, 0, 0, 0, 0,
                                                nullptr, nullptr, nullptr, nullptr};

// Static members of bytecode classes are not inherited: a subclass's class object reaches those
// of the native classes above it only (its methods find the others on the scope chain, where each
// class object holds its own). A bytecode parent knows that ancestor already, so long chains of
// classes cost one step each.
ScriptClassTraits* NativeAncestor(ScriptClassTraits* parent)
{
    if (const auto* bytecode = dynamic_cast<const AbcClassTraits*>(parent)) return bytecode->GetStaticsBase();
    return parent;
}

} // namespace

AbcClassTraits::AbcClassTraits(ScriptVM& vm, ScriptAbcFile& file, uint32_t classIndex, ScriptClassTraits* parent)
    : ScriptClassTraits(vm, BytecodeClassRecord, parent, NativeAncestor(parent)), File(&file), SavedScope(vm.GetHeap()),
      ClassIndex(classIndex), StaticsBase(NativeAncestor(parent))
{
    Flags |= Flag_ScriptDefined;
}

void AbcClassTraits::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    ScriptClassTraits::ForEachChild(collector, visitor);
    if (File) visitor(collector, reinterpret_cast<ScriptCollectable**>(File.GetWordAddress()));
    for (size_t i = 0; i < SavedScope.GetSize(); ++i) ScriptObject::VisitValue(collector, visitor, SavedScope[i]);
}

const AbcFile* AbcClassTraits::GetAbcFile() const { return File ? &File->GetData() : nullptr; }

bool AbcClassTraits::BindStatics(uint32_t startOffset)
{
    const AbcInstanceInfo& info = *File->GetData().Instances[ClassIndex];
    if (!AddTraits(*File.Get(), info.ClassTraits, false) || !AddTraits(*File.Get(), info.ClassTraits, true))
        return false;
    return Layout(startOffset);
}

bool AbcClassTraits::InitSlots(ScriptObject& object)
{
    return SetDefaultValues(*File.Get(), File->GetData().Instances[ClassIndex]->ClassTraits, object);
}

} // namespace Vantorium::Wqo
