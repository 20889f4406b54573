#include "ui/script/classes/flash/utils/Dictionary.h"

#include "ui/script/Multiname.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <charconv>
#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

namespace {

// Digits, optionally followed by '.' and zeros only.
bool IsNumericKeyText(const char* text, size_t size)
{
    if (size == 0 || text[0] < '0' || text[0] > '9') return false;
    size_t i = 1;
    while (i < size && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == size) return true;
    if (text[i] != '.') return false;
    for (++i; i < size; ++i)
        if (text[i] != '0') return false;
    return true;
}

bool PublicAccess(ScriptObject& self, const Multiname& name)
{
    ScriptVM* vm = self.GetCollector()->GetVM();
    return vm && name.ContainsNamespace(vm->GetPublicNamespace());
}

bool NamesMember(const Multiname& name) { return name.GetName().GetKind() == ScriptValue::Kind_String; }

} // namespace

ScriptValue Dictionary::NormalizeKey(const ScriptValue& key)
{
    ScriptValue out;
    switch (key.GetKind()) {
    case ScriptValue::Kind_Int: out.SetNumber(double(key.GetInt32())); return out;
    case ScriptValue::Kind_UInt: out.SetNumber(double(key.GetUInt32())); return out;
    case ScriptValue::Kind_Number: out.SetNumber(key.GetNumber() == 0 ? 0.0 : key.GetNumber()); return out;
    case ScriptValue::Kind_String:
        if (const ASStringNode* node = key.GetStringNode(); node && IsNumericKeyText(node->pData, node->Size)) {
            // The digits up to the '.' name the number; the zeros after it change nothing.
            double value = 0;
            std::from_chars(node->pData, node->pData + node->Size, value);
            out.SetNumber(value);
            return out;
        }
        return key;
    default: return key;
    }
}

void Dictionary::InitInstance(unsigned argc, const ScriptValue* argv)
{
    if (argc > 0 && argv[0].ToBoolean()) WeakKeys = true;
}

void Dictionary::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    Object::ForEachChild(collector, visitor);
    // Weak keys are skipped by VisitValue: the table does not keep their objects.
    Entries.ForEachMutable([&](const ScriptValue& key, ScriptValue& value) {
        VisitValue(collector, visitor, const_cast<ScriptValue&>(key));
        VisitValue(collector, visitor, value);
    });
}

ScriptValue* Dictionary::FindLive(const ScriptValue& key)
{
    const int64_t position = Entries.FindPosition(key);
    if (position < 0) return nullptr;
    Table::Entry& entry = Entries.At(uint64_t(position));
    if (!entry.Key.IsAlive()) {
        const ScriptValue dead = entry.Key;
        Remove(dead);
        return nullptr;
    }
    return &entry.Value;
}

bool Dictionary::AddDynamicProperty(const ScriptValue& name, const ScriptValue& value, int)
{
    const ScriptValue key = NormalizeKey(name);
    if (ScriptValue* found = FindLive(key)) {
        found->Assign(value);
        return true;
    }
    ScriptValue stored = key;
    if (WeakKeys) stored.MakeWeakRef();
    return Entries.Insert(stored, value);
}

bool Dictionary::SetProperty(const Multiname& name, const ScriptValue& value)
{
    // A member a subclass declares is written as on any object; every other name is a key.
    ScriptPropertyRef member;
    if (NamesMember(name) && Object::FindObjectProperty(member, name, Find_Write)) return Object::SetProperty(name, value);
    if (AddDynamicProperty(name.GetName(), value, 0)) return true;
    ScriptVM* vm = GetCollector()->GetVM();
    if (vm && !vm->IsExceptionPending())
        vm->ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, *vm), ScriptVM::ErrorClass::MemoryError);
    return false;
}

bool Dictionary::GetProperty(const Multiname& name, ScriptValue& out)
{
    // Through FindObjectProperty: a subclass's members (private ones too) come first.
    return Object::GetProperty(name, out);
}

ScriptPropertyRef Dictionary::FindDynamicProperty(const Multiname& name)
{
    if (!PublicAccess(*this, name)) return ScriptPropertyRef();
    if (ScriptValue* found = FindLive(NormalizeKey(name.GetName())))
        return ScriptPropertyRef::MakeDynamic(ScriptValue(this), found);
    return ScriptPropertyRef();
}

bool Dictionary::FindObjectProperty(ScriptPropertyRef& out, const Multiname& name, int mode)
{
    // Only a text can name a member or a prototype's property; other keys are never turned into
    // text (that would run an object key's toString). A write lookup answers own members alone.
    const bool text = NamesMember(name);
    if (text && Object::FindObjectProperty(out, name, Find_Write)) return true;
    out = FindDynamicProperty(name);
    if (out.IsFound()) return true;
    return text && mode != Find_Write && Object::FindObjectProperty(out, name, mode);
}

bool Dictionary::HasProperty(const Multiname& name, bool checkPrototypes)
{
    if (PublicAccess(*this, name) && FindLive(NormalizeKey(name.GetName()))) return true;
    return Object::HasProperty(name, checkPrototypes);
}

bool Dictionary::DeleteProperty(const Multiname& name)
{
    if (!PublicAccess(*this, name)) return false;
    const ScriptValue key = NormalizeKey(name.GetName());
    if (!FindLive(key)) return true; // a missing key is deleted already, as on any dynamic object
    return Remove(key);
}

bool Dictionary::Remove(const ScriptValue& key)
{
    int64_t moved = -1;
    if (!Entries.Remove(key, moved)) return false;
    // A walk that deletes the key it stands on still sees the entry that took its place.
    if (ScriptVM* vm = GetCollector()->GetVM(); vm && moved >= 0) vm->NoteMovedEntry(&Entries, uint64_t(moved));
    return true;
}

uint32_t Dictionary::GetNextPropertyIndex(uint32_t index)
{
    const uint64_t count = Entries.GetPositionCount();
    ScriptVM* vm = GetCollector()->GetVM();
    for (uint64_t p = vm ? vm->TakeMovedEntry(&Entries, index) : index; p < count; ++p)
        if (Entries.IsUsed(p) && Entries.At(p).Key.IsAlive()) return uint32_t(p + 1);
    return 0;
}

void Dictionary::GetNextPropertyName(ScriptValue& out, uint32_t index)
{
    if (index == 0 || !Entries.IsUsed(index - 1)) return out.SetUndefined();
    ScriptValue key = Entries.At(index - 1).Key;
    if (key.IsWeak()) key.MakeStrongRef();
    out.Assign(key);
}

void Dictionary::GetDynamicValueAt(uint64_t position, ScriptValue& out)
{
    if (Entries.IsUsed(position)) out.Assign(Entries.At(position).Value);
}

} // namespace instance

namespace DictionaryMembers {

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, DictionaryClass::Registration, vm.GetObjectTraits(),
                                         ScriptClass::MakePlain, nullptr, 0,
                                         NativeInstanceTraits<instance::Dictionary>::Make,
                                         sizeof(NativeInstanceTraits<instance::Dictionary>));
    if (auto* classTraits = static_cast<ScriptClassTraits*>(out)) {
        classTraits->SetTypeNumber(ScriptTraits::Type_Dictionary);
        if (classTraits->GetInstanceTraits()) classTraits->GetInstanceTraits()->SetTypeNumber(ScriptTraits::Type_Dictionary);
    }
}

} // namespace DictionaryMembers

const ClassTypeDesc DictionaryClass::TypeDesc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Dynamic, "Dictionary",
                                              "flash.utils", &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration DictionaryClass::Registration{
    &TypeDesc, DictionaryMembers::Factory, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr};

} // namespace Vantorium::Wqo
