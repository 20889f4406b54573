#include "ui/script/classes/flash/geom/Rectangle.h"

#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/geom/GeomSupport.h"
#include "ui/script/classes/flash/geom/Point.h"

#include <cstddef>
#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

void Rectangle::InitInstance(unsigned argc, const ScriptValue* argv)
{
    NumberArguments(argc, argv, {&X, &Y, &Width, &Height});
}

} // namespace instance

namespace RectangleMembers {

using instance::Point;
using instance::Rectangle;

#define ORV_RECT_THIS                                                                                                  \
    Rectangle* r = NativeThis<Rectangle>(vm, thisValue);                                                               \
    if (!r) return

bool MakeRect(ScriptVM& vm, double x, double y, double w, double h, ScriptValue& result)
{
    return ConstructWithNumbers(vm, RectangleClass::QualifiedName, {x, y, w, h}, result);
}
bool MakePoint(ScriptVM& vm, double x, double y, ScriptValue& result)
{
    return ConstructWithNumbers(vm, PointClass::QualifiedName, {x, y}, result);
}

// A member whose one argument is a Number: converted, then the body runs.
template <void (*Body)(Rectangle&, double)> void NumberMember(ORV_EVENT_THUNK_ARGS)
{
    double v = 0;
    if (!NumberArguments(argc, argv, {&v})) return;
    ORV_RECT_THIS;
    Body(*r, v);
}
template <void (*Body)(Rectangle&, double, double)> void TwoNumberMember(ORV_EVENT_THUNK_ARGS)
{
    double u = 0, v = 0;
    if (!NumberArguments(argc, argv, {&u, &v})) return;
    ORV_RECT_THIS;
    Body(*r, u, v);
}
template <void (*Body)(Rectangle&, double, double)> void PointMember(ORV_EVENT_THUNK_ARGS)
{
    ORV_RECT_THIS;
    if (Point* p = GeomArgument<Point>(vm, argc, argv, 0)) Body(*r, p->X, p->Y);
}

void SetLeft(Rectangle& r, double v)
{
    r.Width = r.Width + (r.X - v);
    r.X = v;
}
void SetTop(Rectangle& r, double v)
{
    r.Height = r.Height + (r.Y - v);
    r.Y = v;
}
void SetRight(Rectangle& r, double v) { r.Width = v - r.X; }
void SetBottom(Rectangle& r, double v) { r.Height = v - r.Y; }
void SetTopLeft(Rectangle& r, double x, double y)
{
    r.Width = r.X - x + r.Width;
    r.Height = r.Y - y + r.Height;
    r.X = x;
    r.Y = y;
}
void SetBottomRight(Rectangle& r, double x, double y)
{
    r.Width = x - r.X;
    r.Height = y - r.Y;
}
void SetSize(Rectangle& r, double x, double y)
{
    r.Width = x;
    r.Height = y;
}
void Inflate(Rectangle& r, double dx, double dy)
{
    r.X -= dx;
    r.Width += 2 * dx;
    r.Y -= dy;
    r.Height += 2 * dy;
}
void Offset(Rectangle& r, double dx, double dy)
{
    r.X += dx;
    r.Y += dy;
}

bool Contains(const Rectangle& r, double px, double py)
{
    return px >= r.X && px < r.X + r.Width && py >= r.Y && py < r.Y + r.Height;
}
bool ContainsRect(const Rectangle& r, const Rectangle& o)
{
    // A rectangle of no size is a point: it must lie strictly right of and below the corner and
    // inside the far edges, as a point would for contains.
    if (o.Width == 0 && o.Height == 0) return o.X > r.X && o.Y > r.Y && o.X < r.X + r.Width && o.Y < r.Y + r.Height;
    return r.X + r.Width >= o.X + o.Width && r.Y + r.Height >= o.Y + o.Height && o.X >= r.X && o.Y >= r.Y;
}
bool Intersects(const Rectangle& r, const Rectangle& o)
{
    if (o.Width <= 0 || o.Height <= 0 || r.Width <= 0 || r.Height <= 0) return false;
    return r.Y + r.Height >= o.Y && o.Y + o.Height >= r.Y && o.X + o.Width >= r.X && r.X + r.Width >= o.X;
}

void LeftGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_RECT_THIS;
    result.SetNumber(r->X);
}
void TopGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_RECT_THIS;
    result.SetNumber(r->Y);
}
void RightGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_RECT_THIS;
    result.SetNumber(r->X + r->Width);
}
void BottomGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_RECT_THIS;
    result.SetNumber(r->Y + r->Height);
}
void TopLeftGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_RECT_THIS;
    MakePoint(vm, r->X, r->Y, result);
}
void BottomRightGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_RECT_THIS;
    MakePoint(vm, r->X + r->Width, r->Y + r->Height, result);
}
void SizeGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_RECT_THIS;
    MakePoint(vm, r->Width, r->Height, result);
}
void Clone(ORV_EVENT_THUNK_ARGS)
{
    ORV_RECT_THIS;
    MakeRect(vm, r->X, r->Y, r->Width, r->Height, result);
}
void ContainsMember(ORV_EVENT_THUNK_ARGS)
{
    double px = 0, py = 0;
    if (!NumberArguments(argc, argv, {&px, &py})) return;
    ORV_RECT_THIS;
    result.SetBool(Contains(*r, px, py));
}
void ContainsPoint(ORV_EVENT_THUNK_ARGS)
{
    ORV_RECT_THIS;
    if (Point* p = GeomArgument<Point>(vm, argc, argv, 0)) result.SetBool(Contains(*r, p->X, p->Y));
}
void ContainsRectMember(ORV_EVENT_THUNK_ARGS)
{
    ORV_RECT_THIS;
    if (Rectangle* o = GeomArgument<Rectangle>(vm, argc, argv, 0)) result.SetBool(ContainsRect(*r, *o));
}
void Equals(ORV_EVENT_THUNK_ARGS)
{
    ORV_RECT_THIS;
    if (Rectangle* o = GeomArgument<Rectangle>(vm, argc, argv, 0))
        result.SetBool(r->X == o->X && r->Y == o->Y && r->Width == o->Width && r->Height == o->Height);
}
void IntersectsMember(ORV_EVENT_THUNK_ARGS)
{
    ORV_RECT_THIS;
    if (Rectangle* o = GeomArgument<Rectangle>(vm, argc, argv, 0)) result.SetBool(Intersects(*r, *o));
}
void Intersection(ORV_EVENT_THUNK_ARGS)
{
    ORV_RECT_THIS;
    Rectangle* o = GeomArgument<Rectangle>(vm, argc, argv, 0);
    if (!o) return;
    if (!Intersects(*r, *o)) return void(MakeRect(vm, 0, 0, 0, 0, result));
    const double left = r->X > o->X ? r->X : o->X;
    const double right = r->X + r->Width > o->X + o->Width ? o->X + o->Width : r->X + r->Width;
    const double top = r->Y > o->Y ? r->Y : o->Y;
    const double bottom = r->Y + r->Height > o->Y + o->Height ? o->Y + o->Height : r->Y + r->Height;
    MakeRect(vm, left, top, right - left, bottom - top, result);
}
void Union(ORV_EVENT_THUNK_ARGS)
{
    ORV_RECT_THIS;
    Rectangle* o = GeomArgument<Rectangle>(vm, argc, argv, 0);
    if (!o) return;
    if (o->Width <= 0 || o->Height <= 0) return void(MakeRect(vm, r->X, r->Y, r->Width, r->Height, result));
    if (r->Width <= 0 || r->Height <= 0) return void(MakeRect(vm, o->X, o->Y, o->Width, o->Height, result));
    const double left = r->X > o->X ? o->X : r->X;
    const double right = r->X + r->Width > o->X + o->Width ? r->X + r->Width : o->X + o->Width;
    const double top = r->Y > o->Y ? o->Y : r->Y;
    const double bottom = r->Y + r->Height > o->Y + o->Height ? r->Y + r->Height : o->Y + o->Height;
    MakeRect(vm, left, top, right - left, bottom - top, result);
}
void IsEmpty(ORV_EVENT_THUNK_ARGS)
{
    ORV_RECT_THIS;
    result.SetBool(r->Width <= 0 || r->Height <= 0);
}
// Empties the rectangle: all four fields 0, as its name promises.
void SetEmpty(ORV_EVENT_THUNK_ARGS)
{
    ORV_RECT_THIS;
    r->X = r->Y = r->Width = r->Height = 0;
}
void ToString(ORV_EVENT_THUNK_ARGS)
{
    ORV_RECT_THIS;
    result.AssignString(GeomText(vm, {"x", "y", "w", "h"}, {r->X, r->Y, r->Width, r->Height}));
}

constexpr MethodThunkEntry Methods[] = {
    {LeftGet, nullptr, "left", nullptr, RowGetter},
    {NumberMember<SetLeft>, nullptr, "left", nullptr, RowSetter},
    {TopGet, nullptr, "top", nullptr, RowGetter},
    {NumberMember<SetTop>, nullptr, "top", nullptr, RowSetter},
    {RightGet, nullptr, "right", nullptr, RowGetter},
    {NumberMember<SetRight>, nullptr, "right", nullptr, RowSetter},
    {BottomGet, nullptr, "bottom", nullptr, RowGetter},
    {NumberMember<SetBottom>, nullptr, "bottom", nullptr, RowSetter},
    {TopLeftGet, nullptr, "topLeft", nullptr, RowGetter},
    {PointMember<SetTopLeft>, nullptr, "topLeft", nullptr, RowSetter},
    {BottomRightGet, nullptr, "bottomRight", nullptr, RowGetter},
    {PointMember<SetBottomRight>, nullptr, "bottomRight", nullptr, RowSetter},
    {SizeGet, nullptr, "size", nullptr, RowGetter},
    {PointMember<SetSize>, nullptr, "size", nullptr, RowSetter},
    {Clone, nullptr, "clone", nullptr, RowMethod(0, 0)},
    {ContainsMember, nullptr, "contains", nullptr, RowMethod(2, 2)},
    {ContainsPoint, nullptr, "containsPoint", nullptr, RowMethod(1, 1)},
    {ContainsRectMember, nullptr, "containsRect", nullptr, RowMethod(1, 1)},
    {Equals, nullptr, "equals", nullptr, RowMethod(1, 1)},
    {TwoNumberMember<Inflate>, nullptr, "inflate", nullptr, RowMethod(2, 2)},
    {PointMember<Inflate>, nullptr, "inflatePoint", nullptr, RowMethod(1, 1)},
    {Intersection, nullptr, "intersection", nullptr, RowMethod(1, 1)},
    {IntersectsMember, nullptr, "intersects", nullptr, RowMethod(1, 1)},
    {IsEmpty, nullptr, "isEmpty", nullptr, RowMethod(0, 0)},
    {TwoNumberMember<Offset>, nullptr, "offset", nullptr, RowMethod(2, 2)},
    {PointMember<Offset>, nullptr, "offsetPoint", nullptr, RowMethod(1, 1)},
    {SetEmpty, nullptr, "setEmpty", nullptr, RowMethod(0, 0)},
    {ToString, nullptr, "toString", nullptr, RowMethod(0, 0)},
    {Union, nullptr, "union", nullptr, RowMethod(1, 1)},
};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr SlotMemberEntry Slots[] = {
    {"height", nullptr,
     SlotMemberEntry::Pack(uint32_t(offsetof(Rectangle, Height)), 0, SlotMemberEntry::Type_Number, false)},
    {"width", nullptr, SlotMemberEntry::Pack(uint32_t(offsetof(Rectangle, Width)), 0, SlotMemberEntry::Type_Number, false)},
    {"x", nullptr, SlotMemberEntry::Pack(uint32_t(offsetof(Rectangle, X)), 0, SlotMemberEntry::Type_Number, false)},
    {"y", nullptr, SlotMemberEntry::Pack(uint32_t(offsetof(Rectangle, Y)), 0, SlotMemberEntry::Type_Number, false)},
};
#pragma GCC diagnostic pop

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, RectangleClass::Registration, vm.GetObjectTraits(), ScriptClass::MakePlain,
                                         nullptr, 0, NativeInstanceTraits<Rectangle>::Make,
                                         sizeof(NativeInstanceTraits<Rectangle>));
}

} // namespace RectangleMembers

const ClassTypeDesc RectangleClass::TypeDesc{SealedClass, "Rectangle", "flash.geom", &ObjectClass::TypeDesc,
                                             ClassTypeDesc::NoInterfaces};
const ClassRegistration RectangleClass::Registration{&TypeDesc,
                                                     RectangleMembers::Factory,
                                                     0,
                                                     0,
                                                     uint8_t(std::size(RectangleMembers::Methods)),
                                                     uint8_t(std::size(RectangleMembers::Slots)),
                                                     nullptr,
                                                     nullptr,
                                                     RectangleMembers::Methods,
                                                     RectangleMembers::Slots};

} // namespace Vantorium::Wqo
