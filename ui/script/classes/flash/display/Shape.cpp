#include "ui/script/classes/flash/display/Shape.h"

#include "ui/player/MovieDataDef.h"
#include "ui/player/ShapeObject.h"
#include "ui/script/BudgetWatch.h"
#include "ui/script/classes/flash/display/Graphics.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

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

namespace ShapeMembers {

// One Graphics per shape, drawing into the shape's drawing context (over the records of a shape the
// timeline placed); a failed construction is tried again on the next read, and a drawing the
// memory budget has no room for is a MemoryError.
void GraphicsGet(ORV_EVENT_THUNK_ARGS)
{
    instance::Shape* self = NativeThis<instance::Shape>(vm, thisValue);
    if (!self) return;
    DisplayObjectBase* d = self->CreateStageObject();
    auto* shape = d && d->GetObjectType() == DisplayObjectBase::Type_Shape ? static_cast<ShapeObject*>(d) : nullptr;
    const BudgetWatch watch(vm);
    DrawingContext* drawing = shape ? shape->GetDrawingContext() : nullptr;
    if (!drawing) {
        watch.ThrowIfRefused();
        return result.SetNull();
    }
    if (!self->Graphics) {
        ScriptPtr<ScriptObject> made;
        auto* graphics = vm.ConstructBuiltinObject(made, GraphicsClass::QualifiedName, 0, nullptr)
                             ? dynamic_cast<instance::Graphics*>(made.Get())
                             : nullptr;
        if (!graphics || !graphics->Bind(shape, drawing)) return result.SetNull();
        self->Graphics.SetPtr(graphics);
    }
    result = ScriptValue(self->Graphics.Get());
}

constexpr MethodThunkEntry Methods[] = {
    {GraphicsGet, nullptr, "graphics", nullptr, RowGetter},
};

} // namespace ShapeMembers

const ClassTypeDesc ShapeClass::TypeDesc{SealedClass, "Shape", "flash.display", &DisplayObjectClass::TypeDesc,
                                         ClassTypeDesc::NoInterfaces};
const ClassRegistration ShapeClass::Registration{
    &ShapeClass::TypeDesc,
    DisplayClassFactory<ShapeClass::Registration, instance::Shape, instance::DisplayObject::Type_DisplayObject>,
    0,
    0,
    uint8_t(std::size(ShapeMembers::Methods)),
    0,
    nullptr,
    nullptr,
    ShapeMembers::Methods,
    nullptr};

} // namespace Vantorium::Wqo
