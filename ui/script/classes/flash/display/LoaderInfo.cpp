#include "ui/script/classes/flash/display/LoaderInfo.h"

#include "ui/kernel/StringBuffer.h"
#include "ui/player/DisplayObjectBase.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/script/ScriptDisplayObject.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ApplicationDomainClass.h"
#include "ui/script/classes/flash/events/Event.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/events/ProgressEvent.h"
#include "ui/script/classes/flash/net/NotImplementedMember.h"

#include <cmath>
#include <cstdio>
#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

LoaderInfo::LoaderInfo(ScriptCycleCollector* collector, ScriptTraits* traits) : EventDispatcher(collector, traits)
{
    AppDomain.SetPtr(collector->GetVM()->GetFrameAppDomain());
}

LoaderInfo::~LoaderInfo()
{
    AppDomain.Reset();
    LoaderLink.Reset();
    Content.Reset();
}

void LoaderInfo::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    EventDispatcher::ForEachChild(collector, visitor);
    if (Content.Get()) visitor(collector, reinterpret_cast<ScriptCollectable**>(Content.GetWordAddress()));
    if (LoaderLink.Get()) visitor(collector, reinterpret_cast<ScriptCollectable**>(LoaderLink.GetWordAddress()));
    if (AppDomain.Get()) visitor(collector, reinterpret_cast<ScriptCollectable**>(AppDomain.GetWordAddress()));
}

void LoaderInfo::ReleaseAppDomain()
{
    ScriptAppDomain* domain = AppDomain.Get();
    ScriptVM& vm = GetVM();
    if (domain && domain != vm.GetSystemDomain() && domain != vm.GetDefaultDomain()) domain->LeaveParent();
}

MovieDefImpl* LoaderInfo::GetContentMovieDef() const
{
    return Content.Get() && ContentDisplay ? ContentDisplay->GetResourceMovieDef() : nullptr;
}

void LoaderInfo::Deliver(ScriptObject* made)
{
    auto* event = dynamic_cast<Event*>(made);
    if (!event) return;
    event->Target.SetPtr(this);
    InvokeListeners(*event, false);
}

void LoaderInfo::DispatchPlain(const char* type)
{
    ScriptVM& vm = GetVM();
    ASString name(vm.GetStringManager());
    name = type;
    if (!HasListenersFor(name, false)) return;
    ScriptPtr<ScriptObject> made;
    if (EventDispatcherClass::CreateEvent(vm, name, false, false, made)) Deliver(made.Get());
}

void LoaderInfo::DispatchProgress(uint32_t loaded, uint32_t total)
{
    ScriptVM& vm = GetVM();
    ASString name(vm.GetStringManager());
    name = "progress";
    if (!HasListenersFor(name, false)) return;
    BytesLoaded = int32_t(loaded);
    BytesTotal = int32_t(total);
    ScriptPtr<ScriptObject> made;
    if (!EventDispatcherClass::CreateProgressEvent(vm, name, made)) return;
    if (auto* progress = dynamic_cast<ProgressEvent*>(made.Get())) {
        progress->BytesLoaded = loaded;
        progress->BytesTotal = total;
    }
    Deliver(made.Get());
}

void LoaderInfo::SetContent(DisplayObjectBase* content)
{
    ScriptDisplayObject* peer = content ? ScriptDisplayObject::Of(content) : nullptr;
    if (peer && !peer->GetScriptObject()) peer->CreateAndConstruct(true);
    ScriptObject* object = peer ? peer->GetScriptObject() : nullptr;
    Content.SetPtr(object);
    ContentDisplay = object ? content : nullptr;
}

void LoaderInfo::DispatchInit(DisplayObjectBase* content)
{
    if (content) SetContent(content);
    DispatchPlain("init");
}

void LoaderInfo::DispatchIOError(const char* url)
{
    ScriptVM& vm = GetVM();
    char text[1024 + 16];
    std::snprintf(text, sizeof text, "Error reading %.1024s", url ? url : "");
    ScriptPtr<ScriptObject> made;
    if (EventDispatcherClass::CreateIOErrorEvent(vm, text, made)) Deliver(made.Get());
}

void LoaderInfo::ClearContent()
{
    Content.Reset();
    ContentDisplay = nullptr;
}

} // namespace instance

namespace LoaderInfoMembers {

using instance::LoaderInfo;

void ActionScriptVersionGet(ORV_EVENT_THUNK_ARGS)
{
    if (NativeThis<LoaderInfo>(vm, thisValue)) result.SetUInt32(3);
}

// A new wrapper each read, so two reads give two objects.
void ApplicationDomainGet(ORV_EVENT_THUNK_ARGS)
{
    if (LoaderInfo* info = NativeThis<LoaderInfo>(vm, thisValue))
        AppDomainRows::MakeWrapper(vm, true, info->AppDomain.Get(), result);
}

void BytesLoadedGet(ORV_EVENT_THUNK_ARGS)
{
    LoaderInfo* info = NativeThis<LoaderInfo>(vm, thisValue);
    if (!info) return;
    MovieDefImpl* def = info->GetContentMovieDef();
    result.SetUInt32(def ? uint32_t(def->GetBytesLoaded()) : uint32_t(info->BytesLoaded));
}

void BytesTotalGet(ORV_EVENT_THUNK_ARGS)
{
    LoaderInfo* info = NativeThis<LoaderInfo>(vm, thisValue);
    if (!info) return;
    MovieDefImpl* def = info->GetContentMovieDef();
    result.SetUInt32(def ? uint32_t(def->GetFileBytes()) : uint32_t(info->BytesTotal));
}

void SetObject(ScriptValue& result, ScriptObject* object)
{
    if (object) result = ScriptValue(object);
    else result.SetNull();
}

void ContentGet(ORV_EVENT_THUNK_ARGS)
{
    if (LoaderInfo* info = NativeThis<LoaderInfo>(vm, thisValue)) SetObject(result, info->Content.Get());
}

void LoaderGet(ORV_EVENT_THUNK_ARGS)
{
    if (LoaderInfo* info = NativeThis<LoaderInfo>(vm, thisValue)) SetObject(result, info->LoaderLink.Get());
}

void SetText(ScriptVM& vm, ScriptValue& result, const char* text)
{
    ASString s(vm.GetStringManager());
    s = text ? text : "";
    result.AssignString(s);
}

void ContentTypeGet(ORV_EVENT_THUNK_ARGS)
{
    LoaderInfo* info = NativeThis<LoaderInfo>(vm, thisValue);
    if (!info) return;
    MovieDefImpl* def = info->GetContentMovieDef();
    const uint32_t kind = def ? def->GetResourceKind() : 0;
    SetText(vm, result,
            kind == MovieDefImpl::Kind_Movie   ? "application/x-shockwave-flash"
            : kind == MovieDefImpl::Kind_Image ? "image"
                                               : "unknown");
}

void FrameRateGet(ORV_EVENT_THUNK_ARGS)
{
    LoaderInfo* info = NativeThis<LoaderInfo>(vm, thisValue);
    if (!info) return;
    MovieDefImpl* def = info->GetContentMovieDef();
    result.SetNumber(def ? double(def->GetFrameRate()) : 0.0);
}

// Sizes in whole pixels; a size beyond the int range reads 0 rather than an undefined conversion.
int32_t SizeToInt(float pixels)
{
    return std::isfinite(pixels) && pixels > -2147483648.0f && pixels < 2147483648.0f ? int32_t(pixels) : 0;
}

void HeightGet(ORV_EVENT_THUNK_ARGS)
{
    LoaderInfo* info = NativeThis<LoaderInfo>(vm, thisValue);
    if (!info) return;
    MovieDefImpl* def = info->GetContentMovieDef();
    result.SetInt32(def ? SizeToInt(std::ceil(def->GetHeight())) : 0);
}

void WidthGet(ORV_EVENT_THUNK_ARGS)
{
    LoaderInfo* info = NativeThis<LoaderInfo>(vm, thisValue);
    if (!info) return;
    MovieDefImpl* def = info->GetContentMovieDef();
    result.SetInt32(def ? SizeToInt(def->GetWidth()) : 0);
}

void LoaderURLGet(ORV_EVENT_THUNK_ARGS)
{
    LoaderInfo* info = NativeThis<LoaderInfo>(vm, thisValue);
    if (!info) return;
    auto* loader = dynamic_cast<instance::EventDispatcher*>(info->LoaderLink.Get());
    DisplayObjectBase* display = loader ? loader->GetDisplayObject() : nullptr;
    MovieDefImpl* def = display ? display->GetResourceMovieDef() : nullptr;
    SetText(vm, result, def ? def->GetFileURL() : "");
}

void SwfVersionGet(ORV_EVENT_THUNK_ARGS)
{
    LoaderInfo* info = NativeThis<LoaderInfo>(vm, thisValue);
    if (!info) return;
    MovieDefImpl* def = info->GetContentMovieDef();
    result.SetUInt32(def ? uint32_t(def->GetVersion()) : 0);
}

void UrlGet(ORV_EVENT_THUNK_ARGS)
{
    LoaderInfo* info = NativeThis<LoaderInfo>(vm, thisValue);
    if (!info) return;
    MovieDefImpl* def = info->GetContentMovieDef();
    SetText(vm, result, def ? def->GetFileURL() : "");
}

#define ORV_LOADERINFO_NAME(Member) inline constexpr char Member[] = "LoaderInfo::" #Member;
ORV_LOADERINFO_NAME(bytesGet) ORV_LOADERINFO_NAME(childAllowsParentGet) ORV_LOADERINFO_NAME(childSandboxBridgeGet)
ORV_LOADERINFO_NAME(childSandboxBridgeSet) ORV_LOADERINFO_NAME(parametersGet)
ORV_LOADERINFO_NAME(parentAllowsChildGet) ORV_LOADERINFO_NAME(parentSandboxBridgeGet)
ORV_LOADERINFO_NAME(parentSandboxBridgeSet) ORV_LOADERINFO_NAME(sameDomainGet) ORV_LOADERINFO_NAME(sharedEventsGet)
#undef ORV_LOADERINFO_NAME
inline constexpr char getLoaderInfoByDefinition[] = "class_::LoaderInfo::getLoaderInfoByDefinition";

constexpr MethodThunkEntry ClassMethods[] = {
    {NotImplementedMember<getLoaderInfoByDefinition, EmptyResult::Null>, nullptr, "getLoaderInfoByDefinition",
     nullptr, RowMethod(1, 1)},
};

constexpr MethodThunkEntry Methods[] = {
    {ActionScriptVersionGet, nullptr, "actionScriptVersion", nullptr, RowGetter},
    {ApplicationDomainGet, &ApplicationDomainClass::TypeDesc, "applicationDomain", nullptr, RowGetter},
    {NotImplementedMember<bytesGet, EmptyResult::Null>, nullptr, "bytes", nullptr, RowGetter},
    {BytesLoadedGet, nullptr, "bytesLoaded", nullptr, RowGetter},
    {BytesTotalGet, nullptr, "bytesTotal", nullptr, RowGetter},
    {NotImplementedMember<childAllowsParentGet, EmptyResult::False>, nullptr, "childAllowsParent", nullptr, RowGetter},
    {NotImplementedMember<childSandboxBridgeGet, EmptyResult::Null>, nullptr, "childSandboxBridge", nullptr, RowGetter},
    {NotImplementedMember<childSandboxBridgeSet, EmptyResult::None>, nullptr, "childSandboxBridge", nullptr, RowSetter},
    {ContentGet, nullptr, "content", nullptr, RowGetter},
    {ContentTypeGet, nullptr, "contentType", nullptr, RowGetter},
    {FrameRateGet, nullptr, "frameRate", nullptr, RowGetter},
    {HeightGet, nullptr, "height", nullptr, RowGetter},
    {LoaderGet, nullptr, "loader", nullptr, RowGetter},
    {LoaderURLGet, nullptr, "loaderURL", nullptr, RowGetter},
    {NotImplementedMember<parametersGet, EmptyResult::Null>, nullptr, "parameters", nullptr, RowGetter},
    {NotImplementedMember<parentAllowsChildGet, EmptyResult::False>, nullptr, "parentAllowsChild", nullptr, RowGetter},
    {NotImplementedMember<parentSandboxBridgeGet, EmptyResult::Null>, nullptr, "parentSandboxBridge", nullptr,
     RowGetter},
    {NotImplementedMember<parentSandboxBridgeSet, EmptyResult::None>, nullptr, "parentSandboxBridge", nullptr,
     RowSetter},
    {NotImplementedMember<sameDomainGet, EmptyResult::False>, nullptr, "sameDomain", nullptr, RowGetter},
    {NotImplementedMember<sharedEventsGet, EmptyResult::Null>, nullptr, "sharedEvents", nullptr, RowGetter},
    {SwfVersionGet, nullptr, "swfVersion", nullptr, RowGetter},
    {UrlGet, nullptr, "url", nullptr, RowGetter},
    {WidthGet, nullptr, "width", nullptr, RowGetter},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    ScriptClassTraits* parent = vm.FindParentClassTraits(LoaderInfoClass::Registration, vm.GetDefaultDomain());
    ScriptNamedTraits* parentInstance = parent ? parent->GetInstanceTraits() : nullptr;
    out = parentInstance ? ScriptClassTraits::BuildNative(vm, LoaderInfoClass::Registration, parentInstance,
                                                          ScriptClass::MakePlain, nullptr, 0,
                                                          NativeInstanceTraits<LoaderInfo>::Make,
                                                          sizeof(NativeInstanceTraits<LoaderInfo>))
                         : nullptr;
}

} // namespace LoaderInfoMembers

const ClassTypeDesc LoaderInfoClass::TypeDesc{SealedClass, "LoaderInfo", "flash.display",
                                              &EventDispatcherClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration LoaderInfoClass::Registration{&TypeDesc,
                                                      LoaderInfoMembers::Factory,
                                                      uint8_t(std::size(LoaderInfoMembers::ClassMethods)),
                                                      0,
                                                      uint8_t(std::size(LoaderInfoMembers::Methods)),
                                                      0,
                                                      LoaderInfoMembers::ClassMethods,
                                                      nullptr,
                                                      LoaderInfoMembers::Methods,
                                                      nullptr};

} // namespace Vantorium::Wqo
