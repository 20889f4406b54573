// flash.media.Camera: no camera is read; every member writes its "not implemented" warning.
#include "ui/script/classes/flash/events/EventDispatcher.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/media/MediaClasses.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace CameraMembers {

constexpr MethodThunkEntry ClassMethods[] = {
    {InterfaceMethodNotImplemented, &CameraClass::TypeDesc, "getCamera", nullptr, RowMethod(0, 1)},
};

constexpr MethodThunkEntry Methods[] = {
    {InterfaceMethodNotImplemented, nullptr, "activityLevel", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "bandwidth", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "currentFPS", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "fps", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "height", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "index", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "keyFrameInterval", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "loopback", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "motionLevel", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "motionTimeout", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "muted", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "name", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "quality", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "width", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "setKeyFrameInterval", nullptr, RowMethod(1, 1)},
    {InterfaceMethodNotImplemented, nullptr, "setLoopback", nullptr, RowMethod(0, 1)},
    {InterfaceMethodNotImplemented, nullptr, "setMode", nullptr, RowMethod(3, 4)},
    {InterfaceMethodNotImplemented, nullptr, "setMotionLevel", nullptr, RowMethod(1, 2)},
    {InterfaceMethodNotImplemented, nullptr, "setQuality", nullptr, RowMethod(2, 2)},
};

} // namespace CameraMembers

const ClassTypeDesc CameraClass::TypeDesc{FinalClass, "Camera", "flash.media", &EventDispatcherClass::TypeDesc,
                                          ClassTypeDesc::NoInterfaces};
const ClassRegistration CameraClass::Registration{
    &TypeDesc,
    NativeEventFactory<CameraClass::Registration, instance::EventDispatcher, ScriptClass::MakePlain>,
    uint8_t(std::size(CameraMembers::ClassMethods)),
    0,
    uint8_t(std::size(CameraMembers::Methods)),
    0,
    CameraMembers::ClassMethods,
    nullptr,
    CameraMembers::Methods,
    nullptr};

} // namespace Vantorium::Wqo
