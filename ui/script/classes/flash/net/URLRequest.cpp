#include "ui/script/classes/flash/net/URLRequest.h"

#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/net/NotImplementedMember.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

URLRequest::URLRequest(ScriptCycleCollector* collector, ScriptTraits* traits)
    : Object(collector, traits), Url(collector->GetVM()->GetStringManager().GetEmptyStringNode())
{
}

void URLRequest::InitInstance(unsigned argc, const ScriptValue* argv)
{
    if (argc > 0) argv[0].ToString(Url);
}

void URLRequest::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    Object::ForEachChild(collector, visitor);
    if (RequestData.Get()) visitor(collector, reinterpret_cast<ScriptCollectable**>(RequestData.GetWordAddress()));
}

} // namespace instance

namespace URLRequestMembers {

using instance::URLRequest;

void UrlGet(ORV_EVENT_THUNK_ARGS)
{
    if (URLRequest* r = NativeThis<URLRequest>(vm, thisValue)) result.AssignString(r->Url);
}
void UrlSet(ORV_EVENT_THUNK_ARGS)
{
    ASString text(vm.GetStringManager());
    if (argc > 0 && !argv[0].ToString(text)) return;
    if (URLRequest* r = NativeThis<URLRequest>(vm, thisValue)) r->Url = text;
}
void DataGet(ORV_EVENT_THUNK_ARGS)
{
    URLRequest* r = NativeThis<URLRequest>(vm, thisValue);
    if (!r) return;
    if (r->RequestData.Get()) result = ScriptValue(r->RequestData.Get());
    else result.SetNull();
}
// Instances (and null) replace the data; class objects and values that are no object do not.
void DataSet(ORV_EVENT_THUNK_ARGS)
{
    URLRequest* r = NativeThis<URLRequest>(vm, thisValue);
    if (!r || argc == 0 || !argv[0].IsObjectKind()) return;
    auto* object = static_cast<ScriptObject*>(argv[0].GetObject());
    if (object && object->GetTraits() && object->GetTraits()->IsClassTraits()) return;
    if (argv[0].GetKind() == ScriptValue::Kind_Class) return;
    r->RequestData.SetPtr(object);
}

#define ORV_URL_NAME(Member) inline constexpr char Member[] = "URLRequest::" #Member;
ORV_URL_NAME(authenticateGet) ORV_URL_NAME(authenticateSet) ORV_URL_NAME(cacheResponseGet)
ORV_URL_NAME(cacheResponseSet) ORV_URL_NAME(contentTypeGet) ORV_URL_NAME(contentTypeSet) ORV_URL_NAME(digestGet)
ORV_URL_NAME(digestSet) ORV_URL_NAME(followRedirectsGet) ORV_URL_NAME(followRedirectsSet)
ORV_URL_NAME(manageCookiesGet) ORV_URL_NAME(manageCookiesSet) ORV_URL_NAME(methodGet) ORV_URL_NAME(methodSet)
ORV_URL_NAME(requestHeadersGet) ORV_URL_NAME(requestHeadersSet) ORV_URL_NAME(useCacheGet) ORV_URL_NAME(useCacheSet)
ORV_URL_NAME(userAgentGet) ORV_URL_NAME(userAgentSet)
#undef ORV_URL_NAME

#define ORV_URL_PAIR(Member, Result, Conversion)                                                                       \
    {NotImplementedMember<Member##Get, EmptyResult::Result>, nullptr, #Member, nullptr, RowGetter},                     \
        {NotImplementedMember<Member##Set, EmptyResult::None, ArgConversion::Conversion>, nullptr, #Member, nullptr,     \
         RowSetter}

constexpr MethodThunkEntry Methods[] = {
    ORV_URL_PAIR(authenticate, False, None),
    ORV_URL_PAIR(cacheResponse, False, None),
    ORV_URL_PAIR(contentType, EmptyText, Text),
    {DataGet, nullptr, "data", nullptr, RowGetter},
    {DataSet, nullptr, "data", nullptr, RowSetter},
    ORV_URL_PAIR(digest, EmptyText, Text),
    ORV_URL_PAIR(followRedirects, False, None),
    ORV_URL_PAIR(manageCookies, False, None),
    ORV_URL_PAIR(method, EmptyText, Text),
    ORV_URL_PAIR(requestHeaders, Null, None),
    {UrlGet, nullptr, "url", nullptr, RowGetter},
    {UrlSet, nullptr, "url", nullptr, RowSetter},
    ORV_URL_PAIR(useCache, False, None),
    ORV_URL_PAIR(userAgent, EmptyText, Text),
};
#undef ORV_URL_PAIR

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, URLRequestClass::Registration, vm.GetObjectTraits(), ScriptClass::MakePlain,
                                         nullptr, 0, NativeInstanceTraits<URLRequest>::Make,
                                         sizeof(NativeInstanceTraits<URLRequest>));
}

} // namespace URLRequestMembers

const ClassTypeDesc URLRequestClass::TypeDesc{FinalClass, "URLRequest", "flash.net", &ObjectClass::TypeDesc,
                                              ClassTypeDesc::NoInterfaces};
const ClassRegistration URLRequestClass::Registration{&TypeDesc, URLRequestMembers::Factory, 0, 0,
                                                      uint8_t(std::size(URLRequestMembers::Methods)), 0, nullptr,
                                                      nullptr, URLRequestMembers::Methods, nullptr};

} // namespace Vantorium::Wqo
