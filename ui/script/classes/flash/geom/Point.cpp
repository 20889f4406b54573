#include "ui/script/classes/flash/geom/Point.h"

#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/geom/GeomSupport.h"

#include <cmath>
#include <cstddef>
#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

void Point::InitInstance(unsigned argc, const ScriptValue* argv) { NumberArguments(argc, argv, {&X, &Y}); }

} // namespace instance

namespace PointMembers {

using instance::Point;

bool MakePoint(ScriptVM& vm, double x, double y, ScriptValue& result)
{
    return ConstructWithNumbers(vm, PointClass::QualifiedName, {x, y}, result);
}

void LengthGet(ORV_EVENT_THUNK_ARGS)
{
    if (Point* p = NativeThis<Point>(vm, thisValue)) result.SetNumber(std::sqrt(p->X * p->X + p->Y * p->Y));
}
void Add(ORV_EVENT_THUNK_ARGS)
{
    Point* p = NativeThis<Point>(vm, thisValue);
    Point* other = p ? GeomArgument<Point>(vm, argc, argv, 0) : nullptr;
    if (other) MakePoint(vm, other->X + p->X, other->Y + p->Y, result);
}
void Subtract(ORV_EVENT_THUNK_ARGS)
{
    Point* p = NativeThis<Point>(vm, thisValue);
    Point* other = p ? GeomArgument<Point>(vm, argc, argv, 0) : nullptr;
    if (other) MakePoint(vm, p->X - other->X, p->Y - other->Y, result);
}
void Clone(ORV_EVENT_THUNK_ARGS)
{
    if (Point* p = NativeThis<Point>(vm, thisValue)) MakePoint(vm, p->X, p->Y, result);
}
void Equals(ORV_EVENT_THUNK_ARGS)
{
    Point* p = NativeThis<Point>(vm, thisValue);
    Point* other = p ? GeomArgument<Point>(vm, argc, argv, 0) : nullptr;
    if (other) result.SetBool(p->X == other->X && p->Y == other->Y);
}
void Normalize(ORV_EVENT_THUNK_ARGS)
{
    double length = 0;
    if (!NumberArguments(argc, argv, {&length})) return;
    Point* p = NativeThis<Point>(vm, thisValue);
    if (!p) return;
    if (p->X == 0 && p->Y == 0) {
        p->X = p->Y = 0;
        return;
    }
    const double current = std::sqrt(p->Y * p->Y + p->X * p->X);
    p->Y = p->Y * length / current;
    p->X = p->X * length / current;
}
void Offset(ORV_EVENT_THUNK_ARGS)
{
    double dx = 0, dy = 0;
    if (!NumberArguments(argc, argv, {&dx, &dy})) return;
    if (Point* p = NativeThis<Point>(vm, thisValue)) {
        p->X += dx;
        p->Y += dy;
    }
}
void ToString(ORV_EVENT_THUNK_ARGS)
{
    Point* p = NativeThis<Point>(vm, thisValue);
    if (!p) return;
    result.AssignString(GeomText(vm, {"x", "y"}, {p->X, p->Y}));
}
void Distance(ORV_EVENT_THUNK_ARGS)
{
    Point* a = GeomArgument<Point>(vm, argc, argv, 0);
    Point* b = a ? GeomArgument<Point>(vm, argc, argv, 1) : nullptr;
    if (!b) return;
    const double dx = a->X - b->X, dy = a->Y - b->Y;
    result.SetNumber(std::sqrt(dx * dx + dy * dy));
}
void Interpolate(ORV_EVENT_THUNK_ARGS)
{
    Point* a = GeomArgument<Point>(vm, argc, argv, 0);
    Point* b = a ? GeomArgument<Point>(vm, argc, argv, 1) : nullptr;
    double f = 0;
    if (!b || (argc > 2 && !argv[2].ToNumber(f))) return;
    MakePoint(vm, (a->X - b->X) * f + b->X, (a->Y - b->Y) * f + b->Y, result);
}
void Polar(ORV_EVENT_THUNK_ARGS)
{
    double radius = 0, angle = 0;
    if (NumberArguments(argc, argv, {&radius, &angle}))
        MakePoint(vm, std::cos(angle) * radius, std::sin(angle) * radius, result);
}

constexpr MethodThunkEntry ClassMethods[] = {
    {Distance, nullptr, "distance", nullptr, RowMethod(2, 2)},
    {Interpolate, nullptr, "interpolate", nullptr, RowMethod(3, 3)},
    {Polar, nullptr, "polar", nullptr, RowMethod(2, 2)},
};
constexpr MethodThunkEntry Methods[] = {
    {LengthGet, nullptr, "length", nullptr, RowGetter},
    {Add, nullptr, "add", nullptr, RowMethod(1, 1)},
    {Subtract, nullptr, "subtract", nullptr, RowMethod(1, 1)},
    {Clone, nullptr, "clone", nullptr, RowMethod(0, 0)},
    {Equals, nullptr, "equals", nullptr, RowMethod(1, 1)},
    {Normalize, nullptr, "normalize", nullptr, RowMethod(1, 1)},
    {Offset, nullptr, "offset", nullptr, RowMethod(2, 2)},
    {ToString, nullptr, "toString", nullptr, RowMethod(0, 0)},
};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr SlotMemberEntry Slots[] = {
    {"x", nullptr, SlotMemberEntry::Pack(uint32_t(offsetof(Point, X)), 0, SlotMemberEntry::Type_Number, false)},
    {"y", nullptr, SlotMemberEntry::Pack(uint32_t(offsetof(Point, Y)), 0, SlotMemberEntry::Type_Number, false)},
};
#pragma GCC diagnostic pop

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, PointClass::Registration, vm.GetObjectTraits(), ScriptClass::MakePlain,
                                         nullptr, 0, NativeInstanceTraits<Point>::Make,
                                         sizeof(NativeInstanceTraits<Point>));
}

} // namespace PointMembers

const ClassTypeDesc PointClass::TypeDesc{SealedClass, "Point", "flash.geom", &ObjectClass::TypeDesc,
                                         ClassTypeDesc::NoInterfaces};
const ClassRegistration PointClass::Registration{&TypeDesc,
                                                 PointMembers::Factory,
                                                 uint8_t(std::size(PointMembers::ClassMethods)),
                                                 0,
                                                 uint8_t(std::size(PointMembers::Methods)),
                                                 uint8_t(std::size(PointMembers::Slots)),
                                                 PointMembers::ClassMethods,
                                                 nullptr,
                                                 PointMembers::Methods,
                                                 PointMembers::Slots};

} // namespace Vantorium::Wqo
