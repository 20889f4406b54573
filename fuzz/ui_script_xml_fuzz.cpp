// XML text from scripts and movies: any bytes given to new XML and new XMLList either build nodes
// or raise a script error, never expand or read an entity, and the trees they build serialise,
// copy and answer E4X reads.
// Input: one byte of settings (bits: comments kept, instructions kept, white space kept, pretty
// printing off), then the text.
#include "UiKernelFuzz.h"

#include "ui/kernel/StringBuffer.h"
#include "ui/player/ASString.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptPtr.h"
#include "ui/script/ScriptValue.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ScriptGlobalObject.h"
#include "ui/script/classes/toplevel/XMLClass.h"
#include "ui/script/classes/toplevel/XMLElement.h"
#include "ui/script/classes/toplevel/XMLList.h"
#include "ui/script/classes/toplevel/XMLListClass.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace Vantorium;
using namespace Vantorium::Wqo;

namespace {

void Exercise(ScriptVM& vm, const ScriptValue& value)
{
    ScriptObject* object = value.IsObjectKind() ? static_cast<ScriptObject*>(value.GetObject()) : nullptr;
    if (!object) return;
    ASString star(vm.GetStringManager()), at(vm.GetStringManager());
    star = "*";
    at = "@*";
    ScriptValue read;
    object->GetProperty(Multiname(vm.GetPublicNamespace(), ScriptValue(star)), read);
    object->GetProperty(Multiname(vm.GetPublicNamespace(), ScriptValue(at)), read);
    vm.ClearExceptionPending();
    StringBuffer out;
    if (XMLNode* node = XMLNode::FromValue(value)) {
        node->AppendXMLString(out, 0, nullptr, nullptr);
        node->AppendStringValue(out);
        ScriptPtr<XMLNode> copy;
        copy.Pick(node->DeepCopy(nullptr));
        if (!copy) std::abort();
        if (node->GetKind() == XMLNodeKind::Element) {
            ScriptPtr<XMLList> below;
            below.Pick(XMLList::MakeEmpty(XMLList::GetListTraits(vm)));
            if (below) static_cast<XMLElement*>(node)->GetDescendants(*below.Get(), Multiname(vm.GetPublicNamespace(), ScriptValue(star)));
            static_cast<XMLElement*>(node)->Normalize();
        }
    } else if (XMLList* list = XMLList::FromValue(value)) {
        list->AppendXMLString(out);
        list->AppendStringValue(out);
        ScriptPtr<XMLList> copy;
        copy.Pick(list->DeepCopy(nullptr));
    }
}

// A VM with the XML classes serves kRunsPerVM runs: making and tearing down one cost two thirds
// of a run. Each run sets every XML setting it reads, takes what it made away with it (the
// collector runs after it) and leaves no exception pending.
struct XmlFuzzSession {
    static constexpr int kRunsPerVM = 1024;

    std::unique_ptr<ASStringManager> strings;
    std::unique_ptr<ScriptCycleCollector> collector;
    std::unique_ptr<ScriptVM> vm;
    int runs = 0;

    void Renew()
    {
        if (vm && ++runs % kRunsPerVM != 0) return;
        Drop();
        strings = std::make_unique<ASStringManager>();
        collector = std::make_unique<ScriptCycleCollector>();
        vm = std::make_unique<ScriptVM>(nullptr, *strings, *collector);
        static const ClassRegistration* const records[] = {&XMLClass::Registration, &XMLListClass::Registration,
                                                           nullptr};
        static_cast<ScriptGlobalObject*>(vm->GetGlobalObject())->RegisterClassTable(records);
    }
    void Drop()
    {
        vm.reset();
        if (collector) collector->Collect(2, false, nullptr);
        collector.reset();
        strings.reset();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 14) return 0;
    StartUiKernelOnce();
    static XmlFuzzSession session;
    session.Renew();
    ScriptVM& vm = *session.vm;
    {
        XMLClass* xmlClass = XMLClass::Get(vm);
        XMLListClass* listClass = XMLListClass::Get(vm);
        if (!xmlClass || !listClass) std::abort();
        xmlClass->Settings.IgnoreComments = (data[0] & 1) ? 0 : 1;
        xmlClass->Settings.IgnoreProcessingInstructions = (data[0] & 2) ? 0 : 1;
        xmlClass->Settings.IgnoreWhitespace = (data[0] & 4) ? 0 : 1;
        xmlClass->Settings.PrettyPrinting = (data[0] & 8) ? 0 : 1;
        ASString text(*session.strings);
        text = "";
        text.Append(reinterpret_cast<const char*>(data + 1), size - 1);
        const ScriptValue argument(text);
        ScriptValue node, list;
        xmlClass->Construct(node, 1, &argument, false);
        vm.ClearExceptionPending();
        Exercise(vm, node);
        listClass->Construct(list, 1, &argument, false);
        vm.ClearExceptionPending();
        Exercise(vm, list);
        vm.ClearExceptionPending();
        vm.SetException(ScriptValue());
    }
    session.collector->Collect(2, false, nullptr);
    return 0;
}
