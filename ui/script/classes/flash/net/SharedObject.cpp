#include "ui/script/classes/flash/net/SharedObject.h"

#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/net/NotImplementedMember.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

void SharedObject::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    EventDispatcher::ForEachChild(collector, visitor);
    if (DataObject.Get()) visitor(collector, reinterpret_cast<ScriptCollectable**>(DataObject.GetWordAddress()));
}

} // namespace instance

namespace SharedObjectMembers {

using instance::SharedObject;
using A = ArgConversion;
using R = EmptyResult;

void DataGet(ORV_EVENT_THUNK_ARGS)
{
    SharedObject* s = NativeThis<SharedObject>(vm, thisValue);
    if (!s) return;
    if (s->DataObject.Get()) result = ScriptValue(s->DataObject.Get());
    else result.SetNull();
}

inline constexpr char GetLocal[] = "class_::SharedObject::getLocal";
inline constexpr char GetRemote[] = "class_::SharedObject::getRemote";
#define ORV_SO_NAME(Member) inline constexpr char Member[] = "instance::SharedObject::" #Member;
ORV_SO_NAME(clientGet) ORV_SO_NAME(clientSet) ORV_SO_NAME(defaultObjectEncodingSet) ORV_SO_NAME(fpsSet)
ORV_SO_NAME(objectEncodingGet) ORV_SO_NAME(objectEncodingSet) ORV_SO_NAME(sizeGet) ORV_SO_NAME(clear)
ORV_SO_NAME(close) ORV_SO_NAME(connect) ORV_SO_NAME(flush) ORV_SO_NAME(send) ORV_SO_NAME(setDirty)
ORV_SO_NAME(setProperty)
#undef ORV_SO_NAME

constexpr MethodThunkEntry ClassMethods[] = {
    {NotImplementedMember<GetLocal, R::Null, A::Text, A::Text>, nullptr, "getLocal", nullptr, RowMethod(1, 3)},
    {NotImplementedMember<GetRemote, R::Null, A::Text, A::Text>, nullptr, "getRemote", nullptr, RowMethod(1, 4)},
};
constexpr MethodThunkEntry Methods[] = {
    {NotImplementedMember<clientGet, R::Null>, nullptr, "client", nullptr, RowGetter},
    {NotImplementedMember<clientSet, R::None>, nullptr, "client", nullptr, RowSetter},
    {DataGet, nullptr, "data", nullptr, RowGetter},
    {NotImplementedMember<defaultObjectEncodingSet, R::None, A::UInt>, nullptr, "defaultObjectEncoding", nullptr,
     RowSetter},
    {NotImplementedMember<fpsSet, R::None, A::Number>, nullptr, "fps", nullptr, RowSetter},
    {NotImplementedMember<objectEncodingGet, R::Zero>, nullptr, "objectEncoding", nullptr, RowGetter},
    {NotImplementedMember<objectEncodingSet, R::None, A::UInt>, nullptr, "objectEncoding", nullptr, RowSetter},
    {NotImplementedMember<sizeGet, R::Zero>, nullptr, "size", nullptr, RowGetter},
    {NotImplementedMember<clear, R::None>, nullptr, "clear", nullptr, RowMethod(0, 0)},
    {NotImplementedMember<close, R::None>, nullptr, "close", nullptr, RowMethod(0, 0)},
    {NotImplementedMember<connect, R::None, A::None, A::Text>, nullptr, "connect", nullptr, RowMethod(1, 2)},
    {NotImplementedMember<flush, R::EmptyText, A::Int>, nullptr, "flush", nullptr, RowMethod(0, 1)},
    {NotImplementedMember<send, R::None>, nullptr, "send", nullptr, RowMethod(0, 63)},
    {NotImplementedMember<setDirty, R::None, A::Text>, nullptr, "setDirty", nullptr, RowMethod(1, 1)},
    {NotImplementedMember<setProperty, R::None, A::Text>, nullptr, "setProperty", nullptr, RowMethod(1, 2)},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    ScriptClassTraits* parent = vm.FindParentClassTraits(SharedObjectClass::Registration, vm.GetDefaultDomain());
    ScriptNamedTraits* parentInstance = parent ? parent->GetInstanceTraits() : nullptr;
    out = parentInstance ? ScriptClassTraits::BuildNative(vm, SharedObjectClass::Registration, parentInstance,
                                                          ScriptClass::MakePlain, nullptr, 0,
                                                          NativeInstanceTraits<SharedObject>::Make,
                                                          sizeof(NativeInstanceTraits<SharedObject>))
                         : nullptr;
}

constexpr EventConstant Constants[] = {{"FLUSHED", "flushed", 0}, {"PENDING", "pending", 0}};
constexpr ConstantRows ConstantSlots(Constants);

void FlushStatusFactory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, SharedObjectFlushStatusClass::Registration, vm.GetObjectTraits(),
                                         EventClassObject::Make<Constants, std::size(Constants)>);
}

} // namespace SharedObjectMembers

const ClassTypeDesc SharedObjectClass::TypeDesc{SealedClass, "SharedObject", "flash.net", &EventDispatcherClass::TypeDesc,
                                                ClassTypeDesc::NoInterfaces};
const ClassRegistration SharedObjectClass::Registration{&TypeDesc,
                                                        SharedObjectMembers::Factory,
                                                        uint8_t(std::size(SharedObjectMembers::ClassMethods)),
                                                        0,
                                                        uint8_t(std::size(SharedObjectMembers::Methods)),
                                                        0,
                                                        SharedObjectMembers::ClassMethods,
                                                        nullptr,
                                                        SharedObjectMembers::Methods,
                                                        nullptr};

const ClassTypeDesc SharedObjectFlushStatusClass::TypeDesc{FinalClass, "SharedObjectFlushStatus", "flash.net",
                                                           &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration SharedObjectFlushStatusClass::Registration{&TypeDesc,
                                                                   SharedObjectMembers::FlushStatusFactory,
                                                                   0,
                                                                   uint8_t(std::size(SharedObjectMembers::Constants)),
                                                                   0,
                                                                   0,
                                                                   nullptr,
                                                                   SharedObjectMembers::ConstantSlots.Rows,
                                                                   nullptr,
                                                                   nullptr};

} // namespace Vantorium::Wqo
