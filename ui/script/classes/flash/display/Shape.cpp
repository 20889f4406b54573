#include "ui/script/classes/flash/display/Shape.h"

#include "ui/player/MovieDataDef.h"

namespace Vantorium::Wqo {

namespace instance {

void Shape::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    DisplayObject::ForEachChild(collector, visitor);
    if (Graphics) visitor(collector, reinterpret_cast<ScriptCollectable**>(Graphics.GetWordAddress()));
}

DisplayObjectBase* Shape::CreateStageObject()
{
    if (!pDispObj) MakePlayerObject(MovieDataDef::kEmptyShapeId);
    return pDispObj.Get();
}

} // namespace instance


const ClassTypeDesc ShapeClass::TypeDesc{SealedClass, "Shape", "flash.display", &DisplayObjectClass::TypeDesc,
                                         ClassTypeDesc::NoInterfaces};
const ClassRegistration ShapeClass::Registration{
    &ShapeClass::TypeDesc,
    DisplayClassFactory<ShapeClass::Registration, instance::Shape, instance::DisplayObject::Type_DisplayObject>,
    0,
    0,
    0,
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr};

const ClassTypeDesc MorphShapeClass::TypeDesc{FinalClass, "MorphShape", "flash.display", &DisplayObjectClass::TypeDesc,
                                              ClassTypeDesc::NoInterfaces};
const ClassRegistration MorphShapeClass::Registration{
    &MorphShapeClass::TypeDesc,
    DisplayClassFactory<MorphShapeClass::Registration, instance::DisplayObject, instance::DisplayObject::Type_MorphShape>,
    0,
    0,
    0,
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr};

const ClassTypeDesc AVM1MovieClass::TypeDesc{SealedClass, "AVM1Movie", "flash.display", &DisplayObjectClass::TypeDesc,
                                             ClassTypeDesc::NoInterfaces};
const ClassRegistration AVM1MovieClass::Registration{
    &AVM1MovieClass::TypeDesc,
    DisplayClassFactory<AVM1MovieClass::Registration, instance::DisplayObject, instance::DisplayObject::Type_AVM1Movie>,
    0,
    0,
    0,
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr};

} // namespace Vantorium::Wqo
