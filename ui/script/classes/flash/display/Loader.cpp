#include "ui/script/classes/flash/display/Loader.h"

#include "ui/player/DisplayObjContainer.h"
#include "ui/player/MovieDataDef.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/Sprite.h"
#include "ui/script/LoaderContent.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptContainer.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ApplicationDomainClass.h"
#include "ui/script/classes/flash/display/LoaderInfo.h"
#include "ui/script/classes/flash/net/URLRequest.h"
#include "ui/script/classes/flash/utils/ByteArray.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

Loader::Loader(ScriptCycleCollector* collector, ScriptTraits* traits) : DisplayObjectContainer(collector, traits) {}

Loader::~Loader() { ContentLoaderInfo.Reset(); }

void Loader::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    DisplayObjectContainer::ForEachChild(collector, visitor);
    if (ContentLoaderInfo)
        visitor(collector, reinterpret_cast<ScriptCollectable**>(ContentLoaderInfo.GetWordAddress()));
}

void Loader::InitInstance(unsigned argc, const ScriptValue* argv)
{
    if (!Initialized && !pDispObj) {
        ScriptVM& vm = GetVM();
        static constexpr char Name[] = "flash.display.LoaderInfo";
        ScriptValue made;
        vm.ConstructByName(Name, vm.GetSystemDomain(), made, 0, nullptr, false);
        if (vm.IsExceptionPending()) return;
        auto* info = made.IsObjectKind() ? dynamic_cast<Wqo::instance::LoaderInfo*>(static_cast<ScriptObject*>(made.GetObject()))
                                         : nullptr;
        if (info) {
            ContentLoaderInfo.SetPtr(info);
            info->LoaderLink.SetPtr(this);
        }
    } else if (!Initialized) {
        if (auto* own = dynamic_cast<Wqo::instance::LoaderInfo*>(GetLoaderInfo())) own->LoaderLink.SetPtr(this);
    }
    DisplayObjectContainer::InitInstance(argc, argv);
}

DisplayObjectBase* Loader::CreateStageObject()
{
    if (!pDispObj) MakePlayerObject(MovieDataDef::kEmptySpriteId);
    return pDispObj.Get();
}

void Loader::OnBound(bool player)
{
    // A Loader outside any display list still advances what it loads.
    DisplayObjectBase* d = GetDisplayObject();
    if (!player && d && d->IsSprite() && !d->GetParent())
        if (MovieImpl* movie = d->GetMovieImpl()) movie->AddToAdvanceList(static_cast<Wqo::Sprite*>(d));
}

ScriptLoadTarget Loader::GetLoadTarget()
{
    ScriptLoadTarget target;
    target.Loader = this;
    target.Info = ContentLoaderInfo.Get();
    target.Container = GetContainer();
    return target;
}

void Loader::UnloadContent(bool stop, bool gc)
{
    ScriptMovieRoot* root = GetVM().GetMovieRoot();
    if (root) LoaderContent::Unload(*root, GetLoadTarget(), stop, gc);
}

} // namespace instance

namespace LoaderMembers {

using instance::Loader;

void ContentGet(ORV_EVENT_THUNK_ARGS)
{
    Loader* self = NativeThis<Loader>(vm, thisValue);
    if (!self) return;
    result.SetNull();
    ScriptContainer* peer = self->GetContainerPeer();
    DisplayObjContainer* container = self->GetContainer();
    if (!peer || !container || container->GetDisplayList().GetCount() == 0) return;
    if (ScriptObject* child = peer->GetChildScriptObject(0)) result = ScriptValue(child);
}

void ContentLoaderInfoGet(ORV_EVENT_THUNK_ARGS)
{
    Loader* self = NativeThis<Loader>(vm, thisValue);
    if (!self) return;
    if (self->ContentLoaderInfo) result = ScriptValue(static_cast<ScriptObject*>(self->ContentLoaderInfo.Get()));
    else result.SetNull();
}

void Close(ORV_EVENT_THUNK_ARGS)
{
    if (Loader* self = NativeThis<Loader>(vm, thisValue)) self->UnloadContent(false, false);
}

void UnloadAndStop(ORV_EVENT_THUNK_ARGS)
{
    Loader* self = NativeThis<Loader>(vm, thisValue);
    if (!self) return;
    const bool gc = argc == 0 || argv[0].ToBoolean();
    self->UnloadContent(true, gc);
}

// The argument as an instance of T: null and undefined give null; any other value that is no T
// raises TypeError 1034.
template <class T> bool ObjectArgument(ScriptVM& vm, unsigned argc, const ScriptValue* argv, T*& out)
{
    out = nullptr;
    if (argc == 0 || argv[0].IsNull() || argv[0].IsUndefined()) return true;
    if (argv[0].IsObjectKind()) out = dynamic_cast<T*>(static_cast<ScriptObject*>(argv[0].GetObject()));
    if (!out) vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
    return out != nullptr;
}

// What load and loadBytes do first: the current content goes, with its unload event.
bool BeginLoad(ScriptVM& vm, Loader& self)
{
    if (!vm.GetMovieRoot() || !self.GetContainer()) return false;
    if (self.ContentLoaderInfo && self.ContentLoaderInfo->Content) self.UnloadContent(false, false);
    return !vm.IsExceptionPending();
}

// The domain the loaded movie's code joins: the context's applicationDomain when it names one,
// else the domain of the code that asks for the load.
ScriptAppDomain* ContextDomain(ScriptVM& vm, unsigned argc, const ScriptValue* argv)
{
    if (argc > 1 && argv[1].IsObjectKind() && argv[1].GetObject()) {
        ScriptValue member;
        if (static_cast<ScriptObject*>(argv[1].GetObject())->GetProperty(Multiname(vm, "applicationDomain"), member))
            if (instance::AppDomainWrapper* wrapper = AppDomainWrapperOf(member))
                if (ScriptAppDomain* domain = wrapper->GetDomain()) return domain;
        vm.ClearExceptionPending();
    }
    return vm.GetFrameAppDomain();
}

// The load's target; its LoaderInfo names the domain from now on.
ScriptLoadTarget DomainTarget(ScriptVM& vm, Loader& self, unsigned argc, const ScriptValue* argv)
{
    ScriptLoadTarget target = self.GetLoadTarget();
    target.Domain = ContextDomain(vm, argc, argv);
    if (target.Info) target.Info->AppDomain.SetPtr(target.Domain);
    return target;
}

void Load(ORV_EVENT_THUNK_ARGS)
{
    Loader* self = NativeThis<Loader>(vm, thisValue);
    instance::URLRequest* request = nullptr;
    if (!self || !ObjectArgument(vm, argc, argv, request) || !BeginLoad(vm, *self)) return;
    ScriptLoadTarget target = DomainTarget(vm, *self, argc, argv);
    vm.GetMovieRoot()->QueueLoad(request, target, 0);
}

void LoadBytes(ORV_EVENT_THUNK_ARGS)
{
    Loader* self = NativeThis<Loader>(vm, thisValue);
    instance::ByteArray* bytes = nullptr;
    if (!self || !ObjectArgument(vm, argc, argv, bytes)) return;
    if (!bytes) {
        vm.ThrowTypeError(ScriptError(ScriptError::NullObjectReference, vm));
        return;
    }
    if (!BeginLoad(vm, *self)) return;
    ScriptLoadTarget target = DomainTarget(vm, *self, argc, argv);
    vm.GetMovieRoot()->QueueLoadBytes(bytes->GetBytes(), bytes->GetLength(), target, 0);
}

constexpr MethodThunkEntry Methods[] = {
    {ContentGet, nullptr, "content", nullptr, RowGetter},
    {ContentLoaderInfoGet, nullptr, "contentLoaderInfo", nullptr, RowGetter},
    {Close, nullptr, "close", nullptr, RowMethod(0, 0)},
    {Load, nullptr, "load", nullptr, RowMethod(1, 2)},
    {LoadBytes, nullptr, "loadBytes", nullptr, RowMethod(1, 2)},
    {Close, nullptr, "unload", nullptr, RowMethod(0, 0)},
    {UnloadAndStop, nullptr, "unloadAndStop", nullptr, RowMethod(0, 1)},
};

} // namespace LoaderMembers

const ClassTypeDesc LoaderClass::TypeDesc{SealedClass, "Loader", "flash.display",
                                          &DisplayObjectContainerClass::TypeDesc, ClassTypeDesc::NoInterfaces};
ORV_DISPLAY_REGISTRATION(LoaderClass, instance::Loader, instance::DisplayObject::Type_Loader, LoaderMembers::Methods);

} // namespace Vantorium::Wqo
