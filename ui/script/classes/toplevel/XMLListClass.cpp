#include "ui/script/classes/toplevel/XMLListClass.h"

#include "ui/kernel/StringBuffer.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptNamespaceSet.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/toplevel/XMLClass.h"
#include "ui/script/classes/toplevel/XMLElement.h"
#include "ui/script/classes/toplevel/XMLListInstanceTraits.h"
#include "ui/script/classes/toplevel/XMLList.h"

#include <cstring>
#include <iterator>
#include <new>

namespace Vantorium::Wqo {

namespace XMLListMembers {

constexpr int32_t NotAList = 1004;
constexpr int32_t NotOneMember = 1086;
constexpr int32_t MissingName = 1508;

using Row = MethodThunkEntry;

XMLList* ThisList(ScriptVM& vm, const ScriptValue& thisValue)
{
    XMLList* list = XMLList::FromValue(thisValue);
    if (!list) vm.ThrowTypeError(ScriptError(NotAList, vm));
    return list;
}

void ReturnText(ScriptVM& vm, ScriptValue& result, StringBuffer& buffer)
{
    result.AssignString(XMLNode::MakeString(vm.GetStringManager(), buffer.ToCStr(), buffer.GetSize()));
}

// The methods that work on one node: the XML method of the same name on the only member.
void SingleMember(const Row& row, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
                  const ScriptValue* argv)
{
    XMLList* list = ThisList(vm, thisValue);
    if (!list) return;
    if (list->GetLength() != 1) return vm.ThrowTypeError(ScriptError(NotOneMember, vm));
    const MethodThunkEntry* xmlRow = XMLClass::FindInstanceRow(row.Name);
    if (!xmlRow) return;
    ScriptValue member(static_cast<ScriptObject*>(list->Get(0)));
    xmlRow->Thunk(*xmlRow, vm, member, result, argc, argv);
}

void GetPrototype(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
                  const ScriptValue*)
{
    XMLList* list = ThisList(vm, thisValue);
    if (!list) return;
    if (XMLList* made = list->MakeLike()) result.PickObject(made);
}

void SetPrototype(const Row&, ScriptVM&, const ScriptValue&, ScriptValue&, unsigned, const ScriptValue*) {}

void Length(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned, const ScriptValue*)
{
    if (XMLList* list = ThisList(vm, thisValue)) result.SetInt32(int32_t(list->GetLength()));
}

void ToText(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned, const ScriptValue*)
{
    XMLList* list = ThisList(vm, thisValue);
    if (!list) return;
    StringBuffer buffer;
    list->AppendStringValue(buffer);
    ReturnText(vm, result, buffer);
}

void ToXMLText(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
               const ScriptValue*)
{
    XMLList* list = ThisList(vm, thisValue);
    if (!list) return;
    StringBuffer buffer;
    list->AppendXMLString(buffer);
    ReturnText(vm, result, buffer);
}

void ValueOf(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned, const ScriptValue*)
{
    if (XMLList* list = ThisList(vm, thisValue)) result.AssignObject(list);
}

void CallObjectRow(const char* name, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
                   const ScriptValue* argv)
{
    const ClassRegistration& object = ObjectClass::Registration;
    for (unsigned i = 0; i < object.InstanceMethodCount; ++i)
        if (std::strcmp(object.InstanceMethods[i].Name, name) == 0)
            return object.InstanceMethods[i].Thunk(object.InstanceMethods[i], vm, thisValue, result, argc, argv);
}

void HasOwnProperty(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
                    const ScriptValue* argv)
{
    if (XMLList* list = XMLList::FromValue(thisValue); list && argc) {
        Multiname m(vm, argv[0]);
        if (vm.IsExceptionPending()) return;
        if (list->HasProperty(m, false)) return result.SetBool(true);
    }
    CallObjectRow("hasOwnProperty", vm, thisValue, result, argc, argv);
}

void PropertyIsEnumerable(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
                          const ScriptValue* argv)
{
    XMLList* list = ThisList(vm, thisValue);
    if (!list) return;
    bool enumerable = false;
    if (argc && !argv[0].IsUndefined() && !argv[0].IsNull()) {
        Multiname m(vm, argv[0]);
        if (vm.IsExceptionPending()) return;
        uint32_t index = 0;
        enumerable = m.GetIndex(index) && index < list->GetLength();
    }
    result.SetBool(enumerable);
}

void Attribute(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
               const ScriptValue* argv)
{
    XMLList* list = ThisList(vm, thisValue);
    if (!list) return;
    if (argv[0].IsUndefined() || argv[0].IsNull()) return vm.ThrowTypeError(ScriptError(MissingName, vm));
    Multiname base(vm, argv[0]);
    if (vm.IsExceptionPending()) return;
    ScriptCollectable* ns = (base.GetFlags() & Multiname::FormMask) == Multiname::Form_NamespaceSet
                                ? static_cast<ScriptCollectable*>(base.GetNamespaceSet())
                                : static_cast<ScriptCollectable*>(base.GetNamespace());
    Multiname m(base.GetFlags() | Multiname::Flag_Attribute, ns, base.GetName());
    ScriptPtr<XMLList> out;
    out.Pick(list->MakeReadList(m));
    if (!out) return;
    for (uint32_t i = 0; i < list->GetLength(); ++i)
        if (!list->Get(i)->CollectByName(*out.Get(), m)) break;
    result.AssignObject(out.Get());
}

void Attributes(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
                const ScriptValue*)
{
    XMLList* list = ThisList(vm, thisValue);
    if (!list) return;
    ScriptPtr<XMLList> out;
    out.Pick(list->MakeLike());
    if (!out) return;
    for (uint32_t i = 0; i < list->GetLength(); ++i) list->Get(i)->CollectAttributes(*out.Get());
    result.AssignObject(out.Get());
}

// child, elements and descendants: a name in the public namespace ("*" when none is given).
enum class Below { Child, Elements, Descendants };
template <Below What>
void NamedBelow(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
                const ScriptValue* argv)
{
    XMLList* list = ThisList(vm, thisValue);
    if (!list) return;
    if (What == Below::Child && (argv[0].IsUndefined() || argv[0].IsNull()))
        return vm.ThrowTypeError(ScriptError(MissingName, vm));
    ScriptValue name(argc ? argv[0] : ScriptValue(XMLNode::MakeString(vm.GetStringManager(), "*", 1)));
    Multiname m(vm.GetPublicNamespace(), name);
    ScriptPtr<XMLList> out;
    out.Pick(list->MakeLike());
    if (!out) return;
    if (What == Below::Descendants) list->GetDescendants(*out.Get(), m);
    else
        for (uint32_t i = 0; i < list->GetLength(); ++i) list->Get(i)->CollectChildren(*out.Get(), m);
    result.AssignObject(out.Get());
}

void Children(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned, const ScriptValue*)
{
    XMLList* list = ThisList(vm, thisValue);
    if (!list) return;
    ScriptPtr<XMLList> out;
    out.Pick(list->MakeLike());
    if (!out) return;
    instance::Namespace* ns = vm.GetDefaultXmlNamespace() ? vm.GetDefaultXmlNamespace() : vm.GetPublicNamespace();
    Multiname any(ns, ScriptValue(XMLNode::MakeString(vm.GetStringManager(), "", 0)));
    list->ForEachMatchingChild(any, *out.Get());
    result.AssignObject(out.Get());
}

void Comments(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned, const ScriptValue*)
{
    XMLList* list = ThisList(vm, thisValue);
    if (!list) return;
    ScriptPtr<XMLList> out;
    out.Pick(XMLList::MakeWithTarget(XMLList::GetListTraits(vm), list, ASString(vm.GetStringManager().GetNullStringNode()),
                                     vm.GetPublicNamespace()));
    if (!out) return;
    for (uint32_t i = 0; i < list->GetLength(); ++i)
        if (list->Get(i)->GetKind() == XMLNodeKind::Element)
            list->Get(i)->CollectChildrenOfKind(*out.Get(), XMLNodeKind::Comment, nullptr);
    result.AssignObject(out.Get());
}

void Contains(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
              const ScriptValue* argv)
{
    XMLList* list = ThisList(vm, thisValue);
    if (!list) return;
    XMLNode* node = XMLNode::FromValue(argv[0]);
    bool found = false;
    for (uint32_t i = 0; node && i < list->GetLength() && !found; ++i) found = list->Get(i)->Equals(node);
    result.SetBool(found);
}

void Copy(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned, const ScriptValue*)
{
    XMLList* list = ThisList(vm, thisValue);
    if (!list) return;
    if (XMLList* copy = list->DeepCopy(nullptr)) result.PickObject(copy);
}

template <bool Simple>
void SimpleContent(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
                   const ScriptValue*)
{
    if (XMLList* list = ThisList(vm, thisValue)) result.SetBool(list->HasSimpleContent() == Simple);
}

void Normalize(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
               const ScriptValue*)
{
    XMLList* list = ThisList(vm, thisValue);
    if (!list) return;
    for (uint32_t i = 0; i < list->GetLength(); ++i) list->Get(i)->Normalize();
    result.AssignObject(list);
}

void Parent(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned, const ScriptValue*)
{
    XMLList* list = ThisList(vm, thisValue);
    if (!list) return;
    XMLElement* shared = list->GetLength() ? list->Get(0)->GetParent() : nullptr;
    for (uint32_t i = 1; shared && i < list->GetLength(); ++i)
        if (list->Get(i)->GetParent() != shared) shared = nullptr;
    if (shared) result.AssignObject(shared);
    else result.SetUndefined();
}

void ProcessingInstructions(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
                            const ScriptValue* argv)
{
    XMLList* list = ThisList(vm, thisValue);
    if (!list) return;
    ScriptPtr<XMLList> out;
    out.Pick(list->MakeLike());
    if (!out) return;
    result.AssignObject(out.Get());
    ASString target(vm.GetStringManager());
    if (argc && !argv[0].ToString(target)) return;
    for (uint32_t i = 0; i < list->GetLength(); ++i)
        list->Get(i)->CollectChildrenOfKind(*out.Get(), XMLNodeKind::ProcessingInstruction, argc ? &target : nullptr);
}

void Text(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned, const ScriptValue*)
{
    XMLList* list = ThisList(vm, thisValue);
    if (!list) return;
    ScriptPtr<XMLList> out;
    out.Pick(list->MakeLike());
    if (!out) return;
    for (uint32_t i = 0; i < list->GetLength(); ++i) list->Get(i)->CollectChildrenOfKind(*out.Get(), XMLNodeKind::Text, nullptr);
    result.AssignObject(out.Get());
}

void ProtoToText(const Row& row, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
                 const ScriptValue* argv)
{
    XMLListClass* listClass = XMLListClass::Get(vm);
    if (listClass && thisValue.IsObjectKind() && thisValue.GetObject() &&
        thisValue.GetObject() == listClass->GetPrototype())
        return (void)result.AssignString(ASString(vm.GetStringManager()));
    ToText(row, vm, thisValue, result, argc, argv);
}

constexpr const char* B = ScriptVM::BuiltinNamespaceUri;
constexpr uint64_t Args(uint32_t min, uint32_t max) { return Row::Pack(0, Row::Member_Method, min, max); }
constexpr uint32_t Any = Row::AnyArgumentCount;

constexpr Row InstanceMethods[] = {
    {GetPrototype, nullptr, "prototype", nullptr, Row::Pack(0, Row::Member_Getter, 0, 0)},
    {SetPrototype, nullptr, "prototype", nullptr, Row::Pack(0, Row::Member_Setter, 1, 1)},
    {Length, nullptr, "length", B, Args(0, 0)},
    {ToText, nullptr, "toString", B, Args(0, 0)},
    {ValueOf, nullptr, "valueOf", B, Args(0, 0)},
    {HasOwnProperty, nullptr, "hasOwnProperty", B, Args(1, 1)},
    {PropertyIsEnumerable, nullptr, "propertyIsEnumerable", B, Args(0, Any)},
    {Attribute, nullptr, "attribute", B, Args(1, 1)},
    {Attributes, nullptr, "attributes", B, Args(0, 0)},
    {NamedBelow<Below::Child>, nullptr, "child", B, Args(1, 1)},
    {Children, nullptr, "children", B, Args(0, 0)},
    {Comments, nullptr, "comments", B, Args(0, 0)},
    {Contains, nullptr, "contains", B, Args(1, 1)},
    {Copy, nullptr, "copy", B, Args(0, 0)},
    {NamedBelow<Below::Descendants>, nullptr, "descendants", B, Args(0, Any)},
    {NamedBelow<Below::Elements>, nullptr, "elements", B, Args(0, Any)},
    {SimpleContent<false>, nullptr, "hasComplexContent", B, Args(0, 0)},
    {SimpleContent<true>, nullptr, "hasSimpleContent", B, Args(0, 0)},
    {SingleMember, nullptr, "name", B, Args(0, 0)},
    {Normalize, nullptr, "normalize", B, Args(0, 0)},
    {Parent, nullptr, "parent", B, Args(0, 0)},
    {ProcessingInstructions, nullptr, "processingInstructions", B, Args(0, Any)},
    {Text, nullptr, "text", B, Args(0, 0)},
    {ToXMLText, nullptr, "toXMLString", B, Args(0, 0)},
    {SingleMember, nullptr, "addNamespace", B, Args(1, 1)},
    {SingleMember, nullptr, "appendChild", B, Args(1, 1)},
    {SingleMember, nullptr, "childIndex", B, Args(0, 0)},
    {SingleMember, nullptr, "inScopeNamespaces", B, Args(0, 0)},
    {SingleMember, nullptr, "insertChildAfter", B, Args(2, 2)},
    {SingleMember, nullptr, "insertChildBefore", B, Args(2, 2)},
    {SingleMember, nullptr, "nodeKind", B, Args(0, 0)},
    {SingleMember, nullptr, "namespace", B, Args(0, Any)},
    {SingleMember, nullptr, "localName", B, Args(0, 0)},
    {SingleMember, nullptr, "namespaceDeclarations", B, Args(0, 0)},
    {SingleMember, nullptr, "prependChild", B, Args(1, 1)},
    {SingleMember, nullptr, "removeNamespace", B, Args(1, 1)},
    {SingleMember, nullptr, "replace", B, Args(2, 2)},
    {SingleMember, nullptr, "setChildren", B, Args(1, 1)},
    {SingleMember, nullptr, "setLocalName", B, Args(1, 1)},
    {SingleMember, nullptr, "setName", B, Args(1, 1)},
    {SingleMember, nullptr, "setNamespace", B, Args(1, 1)},
};
static_assert(std::size(InstanceMethods) == 41);

constexpr Row PrototypeRows[] = {
    {ProtoToText, nullptr, "toString", nullptr, Args(0, 0)},
    {HasOwnProperty, nullptr, "hasOwnProperty", nullptr, Args(0, Any)},
};

ScriptClass* MakeXMLListClass(ScriptCycleCollector* collector, ScriptClassTraits* traits)
{
    void* block = ScriptCollectable::AllocObject(collector, sizeof(XMLListClass));
    return block ? new (block) XMLListClass(collector, traits) : nullptr;
}

ScriptInstanceTraits* MakeXMLListInstanceTraits(void* memory, ScriptVM& vm, const ClassRegistration& registration,
                                                ScriptTraits* parent)
{
    return new (memory) XMLListInstanceTraits(vm, registration, parent);
}

void XMLListFactory(ScriptVM& vm, ScriptTraits*& out)
{
    ScriptNamedTraits* object = vm.GetObjectTraits();
    ScriptClassTraits* traits = object ? ScriptClassTraits::BuildNative(vm, XMLListClass::Registration, object,
                                                                        MakeXMLListClass, nullptr, 0,
                                                                        MakeXMLListInstanceTraits,
                                                                        sizeof(XMLListInstanceTraits))
                                       : nullptr;
    if (traits) traits->GetInstanceTraits()->SetTypeNumber(ScriptTraits::Type_XMLList);
    out = traits;
}

} // namespace XMLListMembers

const ClassTypeDesc XMLListClass::TypeDesc{
    ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Dynamic | ClassTypeDesc::Flag_Final, "XMLList", "",
    &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration XMLListClass::Registration{&TypeDesc,
                                                   XMLListMembers::XMLListFactory,
                                                   0,
                                                   0,
                                                   uint8_t(std::size(XMLListMembers::InstanceMethods)),
                                                   0,
                                                   nullptr,
                                                   nullptr,
                                                   XMLListMembers::InstanceMethods,
                                                   nullptr};

XMLListClass* XMLListClass::Get(ScriptVM& vm)
{
    ScriptClassTraits* traits = vm.FindClassTraits(TypeDesc, nullptr);
    if (!traits || !traits->GetInstanceTraits()) return nullptr;
    return static_cast<XMLListClass*>(traits->GetInstanceTraits()->GetClass());
}

void XMLListClass::Call(const ScriptValue&, ScriptValue& result, unsigned argc, const ScriptValue* argv)
{
    Construct(result, argc, argv, false);
}

void XMLListClass::Construct(ScriptValue& result, unsigned argc, const ScriptValue* argv, bool flag)
{
    if (argc == 1 && XMLList::FromValue(argv[0])) return result.Assign(argv[0]);
    ScriptClass::Construct(result, argc, argv, flag);
}

void XMLListClass::AddPrototypeMembers(ScriptObject& prototype)
{
    CopyMethodsToPrototype(prototype);
    ObjectClass::AddRows(*GetCollector()->GetVM(), prototype, XMLListMembers::PrototypeRows,
                         unsigned(std::size(XMLListMembers::PrototypeRows)));
}

} // namespace Vantorium::Wqo
