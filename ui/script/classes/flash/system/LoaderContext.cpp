// flash.system.LoaderContext: the options of a load, four slots that scripts read and write
// directly. The constructor takes checkPolicyFile through ToBoolean and keeps its own wrapper of
// the application domain it is given; the security domain argument is not used.
#include "ui/script/classes/ApplicationDomainClass.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/system/SystemClasses.h"
#include "ui/script/classes/flash/system/SystemSupport.h"

#include <cstddef>
#include <iterator>

namespace Vantorium::Wqo {

namespace LoaderContextMembers {

class Instance : public instance::Object {
public:
    Instance(ScriptCycleCollector* collector, ScriptTraits* traits) : Object(collector, traits) {}

    // The two object slots are fixed slots: the instance's slot walk reports them to the collector.

    // LoaderContext(checkPolicyFile, applicationDomain, securityDomain).
    void InitInstance(unsigned argc, const ScriptValue* argv) override
    {
        ScriptVM& vm = *GetCollector()->GetVM();
        if (argc > 0 && !argv[0].IsUndefined() && !argv[0].IsNull()) CheckPolicyFile = argv[0].ToBoolean() ? 1 : 0;
        if (argc < 2 || argv[1].IsUndefined() || argv[1].IsNull()) return;
        const instance::AppDomainWrapper* given = AppDomainWrapperOf(argv[1]);
        if (!dynamic_cast<const instance::ApplicationDomain*>(given)) {
            vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
            return;
        }
        ScriptNamedTraits* traits = vm.GetBuiltinTraits(ScriptVM::Builtin::ApplicationDomain);
        ScriptValue made;
        if (traits) traits->MakeObject(made);
        instance::AppDomainWrapper* copy = AppDomainWrapperOf(made);
        if (!copy) {
            vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
            return;
        }
        copy->SetDomain(given->GetDomain());
        ApplicationDomain.SetPtr(copy);
    }

    uint8_t AllowLoadBytesCodeExecution = 0;
    ScriptPtr<ScriptObject> ApplicationDomain;
    uint8_t CheckPolicyFile = 0;
    ScriptPtr<ScriptObject> SecurityDomain;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr SlotMemberEntry Members[] = {
    {"allowLoadBytesCodeExecution", nullptr,
     SlotMemberEntry::Pack(uint32_t(offsetof(Instance, AllowLoadBytesCodeExecution)), 0, SlotMemberEntry::Type_Boolean,
                           false)},
    {"applicationDomain", nullptr,
     SlotMemberEntry::Pack(uint32_t(offsetof(Instance, ApplicationDomain)), 0, SlotMemberEntry::Type_Object, false)},
    {"checkPolicyFile", nullptr,
     SlotMemberEntry::Pack(uint32_t(offsetof(Instance, CheckPolicyFile)), 0, SlotMemberEntry::Type_Boolean, false)},
    {"securityDomain", nullptr,
     SlotMemberEntry::Pack(uint32_t(offsetof(Instance, SecurityDomain)), 0, SlotMemberEntry::Type_Object, false)},
};
#pragma GCC diagnostic pop

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, LoaderContextClass::Registration, vm.GetObjectTraits(),
                                         ScriptClass::MakePlain, nullptr, 0, NativeInstanceTraits<Instance>::Make,
                                         sizeof(NativeInstanceTraits<Instance>));
}

} // namespace LoaderContextMembers

const ClassTypeDesc LoaderContextClass::TypeDesc{SealedClass, "LoaderContext", "flash.system", &ObjectClass::TypeDesc,
                                                 ClassTypeDesc::NoInterfaces};
const ClassRegistration LoaderContextClass::Registration{&TypeDesc, LoaderContextMembers::Factory,
                                                         0,         0,
                                                         0,         uint8_t(std::size(LoaderContextMembers::Members)),
                                                         nullptr,   nullptr,
                                                         nullptr,   LoaderContextMembers::Members};

} // namespace Vantorium::Wqo
