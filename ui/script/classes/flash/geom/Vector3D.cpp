#include "ui/script/classes/flash/geom/Vector3D.h"

#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/geom/GeomSupport.h"

#include <cmath>
#include <iterator>
#include <new>

namespace Vantorium::Wqo {

namespace instance {

void Vector3D::InitInstance(unsigned argc, const ScriptValue* argv) { NumberArguments(argc, argv, {&X, &Y, &Z, &W}); }

} // namespace instance

ScriptClass* Vector3DClassObject::Make(ScriptCycleCollector* collector, ScriptClassTraits* traits)
{
    void* block = ScriptCollectable::AllocObject(collector, sizeof(Vector3DClassObject));
    return block ? new (block) Vector3DClassObject(collector, traits) : nullptr;
}

void Vector3DClassObject::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    ScriptClass::ForEachChild(collector, visitor);
    for (ScriptPtr<ScriptObject>& axis : Axes)
        if (axis.Get()) visitor(collector, reinterpret_cast<ScriptCollectable**>(axis.GetWordAddress()));
}

namespace Vector3DMembers {

using instance::Vector3D;

#define ORV_V3_THIS                                                                                                    \
    Vector3D* v = NativeThis<Vector3D>(vm, thisValue);                                                                 \
    if (!v) return

bool MakeVector(ScriptVM& vm, double x, double y, double z, double w, ScriptValue& result)
{
    return ConstructWithNumbers(vm, Vector3DClass::QualifiedName, {x, y, z, w}, result);
}

template <double Vector3D::*Field> void FieldGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_V3_THIS;
    result.SetNumber(v->*Field);
}
template <double Vector3D::*Field> void FieldSet(ORV_EVENT_THUNK_ARGS)
{
    double value = 0;
    if (!NumberArguments(argc, argv, {&value})) return;
    ORV_V3_THIS;
    v->*Field = value;
}
double LengthSquared(const Vector3D& v) { return v.X * v.X + v.Y * v.Y + v.Z * v.Z; }
void LengthGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_V3_THIS;
    result.SetNumber(std::sqrt(LengthSquared(*v)));
}
void LengthSquaredGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_V3_THIS;
    result.SetNumber(LengthSquared(*v));
}

// The members of one Vector3D argument: the receiver, then the argument (null: TypeError 1009).
#define ORV_V3_WITH_ARG                                                                                                \
    ORV_V3_THIS;                                                                                                       \
    Vector3D* a = GeomArgument<Vector3D>(vm, argc, argv, 0);                                                           \
    if (!a) return

void Add(ORV_EVENT_THUNK_ARGS)
{
    ORV_V3_WITH_ARG;
    MakeVector(vm, v->X + a->X, v->Y + a->Y, v->Z + a->Z, 0, result);
}
void Subtract(ORV_EVENT_THUNK_ARGS)
{
    ORV_V3_WITH_ARG;
    MakeVector(vm, v->X - a->X, v->Y - a->Y, v->Z - a->Z, 0, result);
}
void CrossProduct(ORV_EVENT_THUNK_ARGS)
{
    ORV_V3_WITH_ARG;
    MakeVector(vm, v->Y * a->Z - v->Z * a->Y, v->Z * a->X - v->X * a->Z, v->X * a->Y - v->Y * a->X, 0, result);
}
void DotProduct(ORV_EVENT_THUNK_ARGS)
{
    ORV_V3_WITH_ARG;
    result.SetNumber(v->X * a->X + v->Y * a->Y + v->Z * a->Z);
}
template <int Sign> void StepBy(ORV_EVENT_THUNK_ARGS)
{
    ORV_V3_WITH_ARG;
    v->X += Sign * a->X;
    v->Y += Sign * a->Y;
    v->Z += Sign * a->Z;
}
void ScaleBy(ORV_EVENT_THUNK_ARGS)
{
    double s = 0;
    if (!NumberArguments(argc, argv, {&s})) return;
    ORV_V3_THIS;
    v->X *= s, v->Y *= s, v->Z *= s;
}
void Negate(ORV_EVENT_THUNK_ARGS)
{
    ORV_V3_THIS;
    v->X = -v->X, v->Y = -v->Y, v->Z = -v->Z;
}
void Normalize(ORV_EVENT_THUNK_ARGS)
{
    ORV_V3_THIS;
    const double d = std::sqrt(LengthSquared(*v));
    v->X /= d, v->Y /= d, v->Z /= d;
    result.SetNumber(d);
}
void Project(ORV_EVENT_THUNK_ARGS)
{
    ORV_V3_THIS;
    v->X /= v->W, v->Y /= v->W, v->Z /= v->W;
}
void Equals(ORV_EVENT_THUNK_ARGS)
{
    ORV_V3_WITH_ARG;
    const bool allFour = argc > 1 && argv[1].ToBoolean();
    result.SetBool(v->X == a->X && v->Y == a->Y && v->Z == a->Z && (!allFour || v->W == a->W));
}
void NearEquals(ORV_EVENT_THUNK_ARGS)
{
    double tolerance = 0;
    if (argc > 1 && !argv[1].ToNumber(tolerance)) return;
    ORV_V3_WITH_ARG;
    const bool allFour = argc > 2 && argv[2].ToBoolean();
    const auto near = [tolerance](double p, double q) { return std::fabs(p - q) < tolerance; };
    result.SetBool(near(v->X, a->X) && near(v->Y, a->Y) && near(v->Z, a->Z) && (!allFour || near(v->W, a->W)));
}
void Clone(ORV_EVENT_THUNK_ARGS)
{
    ORV_V3_THIS;
    MakeVector(vm, v->X, v->Y, v->Z, v->W, result);
}
void ToString(ORV_EVENT_THUNK_ARGS)
{
    ORV_V3_THIS;
    result.AssignString(GeomText(vm, {"x", "y", "z"}, {v->X, v->Y, v->Z}));
}
void AngleBetween(ORV_EVENT_THUNK_ARGS)
{
    Vector3D* a = GeomArgument<Vector3D>(vm, argc, argv, 0);
    Vector3D* b = a ? GeomArgument<Vector3D>(vm, argc, argv, 1) : nullptr;
    if (!b) return;
    const double dot = a->X * b->X + a->Y * b->Y + a->Z * b->Z;
    result.SetNumber(std::acos(dot / (std::sqrt(LengthSquared(*b)) * std::sqrt(LengthSquared(*a)))));
}
void Distance(ORV_EVENT_THUNK_ARGS)
{
    Vector3D* a = GeomArgument<Vector3D>(vm, argc, argv, 0);
    Vector3D* b = a ? GeomArgument<Vector3D>(vm, argc, argv, 1) : nullptr;
    if (!b) return;
    const double dx = a->X - b->X, dy = a->Y - b->Y, dz = a->Z - b->Z;
    result.SetNumber(std::sqrt(dx * dx + dy * dy + dz * dz));
}
template <int Axis> void AxisGet(ORV_EVENT_THUNK_ARGS)
{
    auto* c = NativeThis<Vector3DClassObject>(vm, thisValue);
    if (!c) return;
    if (!c->Axes[Axis].Get()) {
        ScriptValue made;
        if (!MakeVector(vm, Axis == 0, Axis == 1, Axis == 2, 0, made)) return result.SetNull();
        c->Axes[Axis].SetPtr(static_cast<ScriptObject*>(made.GetObject()));
    }
    result = ScriptValue(c->Axes[Axis].Get());
}

constexpr MethodThunkEntry ClassMethods[] = {
    {AxisGet<0>, nullptr, "X_AXIS", nullptr, RowGetter},
    {AxisGet<1>, nullptr, "Y_AXIS", nullptr, RowGetter},
    {AxisGet<2>, nullptr, "Z_AXIS", nullptr, RowGetter},
    {AngleBetween, nullptr, "angleBetween", nullptr, RowMethod(2, 2)},
    {Distance, nullptr, "distance", nullptr, RowMethod(2, 2)},
};
constexpr MethodThunkEntry Methods[] = {
    {FieldGet<&Vector3D::X>, nullptr, "x", nullptr, RowGetter},
    {FieldSet<&Vector3D::X>, nullptr, "x", nullptr, RowSetter},
    {FieldGet<&Vector3D::Y>, nullptr, "y", nullptr, RowGetter},
    {FieldSet<&Vector3D::Y>, nullptr, "y", nullptr, RowSetter},
    {FieldGet<&Vector3D::Z>, nullptr, "z", nullptr, RowGetter},
    {FieldSet<&Vector3D::Z>, nullptr, "z", nullptr, RowSetter},
    {FieldGet<&Vector3D::W>, nullptr, "w", nullptr, RowGetter},
    {FieldSet<&Vector3D::W>, nullptr, "w", nullptr, RowSetter},
    {LengthGet, nullptr, "length", nullptr, RowGetter},
    {LengthSquaredGet, nullptr, "lengthSquared", nullptr, RowGetter},
    {Add, nullptr, "add", nullptr, RowMethod(1, 1)},
    {Clone, nullptr, "clone", nullptr, RowMethod(0, 0)},
    {CrossProduct, nullptr, "crossProduct", nullptr, RowMethod(1, 1)},
    {StepBy<-1>, nullptr, "decrementBy", nullptr, RowMethod(1, 1)},
    {DotProduct, nullptr, "dotProduct", nullptr, RowMethod(1, 1)},
    {Equals, nullptr, "equals", nullptr, RowMethod(1, 2)},
    {StepBy<1>, nullptr, "incrementBy", nullptr, RowMethod(1, 1)},
    {NearEquals, nullptr, "nearEquals", nullptr, RowMethod(2, 3)},
    {Negate, nullptr, "negate", nullptr, RowMethod(0, 0)},
    {Normalize, nullptr, "normalize", nullptr, RowMethod(0, 0)},
    {Project, nullptr, "project", nullptr, RowMethod(0, 0)},
    {ScaleBy, nullptr, "scaleBy", nullptr, RowMethod(1, 1)},
    {Subtract, nullptr, "subtract", nullptr, RowMethod(1, 1)},
    {ToString, nullptr, "toString", nullptr, RowMethod(0, 0)},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, Vector3DClass::Registration, vm.GetObjectTraits(), Vector3DClassObject::Make,
                                         nullptr, 0, NativeInstanceTraits<Vector3D>::Make,
                                         sizeof(NativeInstanceTraits<Vector3D>));
}

} // namespace Vector3DMembers

const ClassTypeDesc Vector3DClass::TypeDesc{SealedClass, "Vector3D", "flash.geom", &ObjectClass::TypeDesc,
                                            ClassTypeDesc::NoInterfaces};
const ClassRegistration Vector3DClass::Registration{&TypeDesc,
                                                    Vector3DMembers::Factory,
                                                    uint8_t(std::size(Vector3DMembers::ClassMethods)),
                                                    0,
                                                    uint8_t(std::size(Vector3DMembers::Methods)),
                                                    0,
                                                    Vector3DMembers::ClassMethods,
                                                    nullptr,
                                                    Vector3DMembers::Methods,
                                                    nullptr};

} // namespace Vantorium::Wqo
