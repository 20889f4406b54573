#include "ui/script/classes/flash/geom/Transform.h"

#include "ui/player/DisplayObjContainer.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/Sprite.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventDispatcher.h"
#include "ui/script/classes/flash/geom/ColorTransform.h"
#include "ui/script/classes/flash/geom/Matrix.h"
#include "ui/script/classes/flash/geom/Matrix3D.h"
#include "ui/script/classes/flash/geom/PerspectiveProjection.h"
#include "ui/script/classes/flash/geom/Rectangle.h"

#include <cmath>
#include <iterator>

namespace Vantorium::Wqo {

namespace TransformMembers {

using instance::Transform;

constexpr double kPi = 3.141592653589793;

#define ORV_TR_THIS                                                                                                    \
    Transform* t = NativeThis<Transform>(vm, thisValue);                                                               \
    if (!t) return;                                                                                                    \
    DisplayObjectBase* d = t->Link.Get()

// An optional argument of class T: null or undefined gives null without an error, another class
// raises TypeError 1034 (false).
template <class T> bool OptionalArgument(ScriptVM& vm, unsigned argc, const ScriptValue* argv, T*& out)
{
    out = nullptr;
    if (argc == 0 || argv[0].IsNull() || argv[0].IsUndefined()) return true;
    out = GeomArgument<T>(vm, argc, argv, 0);
    return out != nullptr;
}

void MakeColorTransform(ScriptVM& vm, const Render::Cxform& c, ScriptValue& result)
{
    const auto offset = [](float add) { return double(add * 255.0f); };
    ConstructWithNumbers(vm, ColorTransformClass::QualifiedName,
                         {c.Mul[0], c.Mul[1], c.Mul[2], c.Mul[3], offset(c.Add[0]), offset(c.Add[1]), offset(c.Add[2]),
                          offset(c.Add[3])},
                         result);
}

void MakeMatrix(ScriptVM& vm, const Render::Matrix2x4& m, ScriptValue& result)
{
    ConstructWithNumbers(vm, MatrixClass::QualifiedName,
                         {m.M[0][0], m.M[1][0], m.M[0][1], m.M[1][1], double(m.M[0][3] * 0.05f),
                          double(m.M[1][3] * 0.05f)},
                         result);
}

// A Matrix3D of the 3x4 matrix (twips) over 0, 0, 0, 1, linked to d.
void MakeLinkedMatrix3D(ScriptVM& vm, const Render::Matrix3x4& m, DisplayObjectBase* d, ScriptValue& result)
{
    const auto& e = m.M;
    if (!ConstructWithNumbers(vm, Matrix3DClass::QualifiedName,
                              {e[0][0], e[0][1], e[0][2], e[0][3], e[1][0], e[1][1], e[1][2], e[1][3], e[2][0], e[2][1],
                               e[2][2], e[2][3], 0, 0, 0, 1},
                              result))
        return;
    if (auto* made = dynamic_cast<instance::Matrix3D*>(static_cast<ScriptObject*>(result.GetObject())))
        made->Link.Reset(d);
}

void ColorTransformGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TR_THIS;
    MakeColorTransform(vm, d ? d->GetCxform() : Render::Cxform(), result);
}
void ColorTransformSet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TR_THIS;
    instance::ColorTransform* ct = nullptr;
    if (!OptionalArgument(vm, argc, argv, ct) || !d) return;
    d->SetCxform(ct ? ct->GetCxform() : Render::Cxform());
    d->SetDirty(false);
}
void ConcatenatedColorTransformGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TR_THIS;
    Render::Cxform c;
    // Each ancestor's transform applies after what is gathered so far.
    for (DisplayObjectBase* o = d; o; o = o->GetParent()) Render::Cxform::Append(&c, o->GetCxform(), c);
    MakeColorTransform(vm, c, result);
}
void MatrixGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TR_THIS;
    MakeMatrix(vm, d ? d->GetMatrix() : Render::Matrix2x4(), result);
}
void MatrixSet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TR_THIS;
    instance::Matrix* mx = nullptr;
    if (!OptionalArgument(vm, argc, argv, mx) || !d) return;
    if (mx) {
        const float a = float(mx->A), b = float(mx->B), c = float(mx->C), dd = float(mx->D);
        const float tx = float(mx->Tx) * 20.0f, ty = float(mx->Ty) * 20.0f;
        d->SetMatrix(Render::Matrix2x4{{{a, c, 0, tx}, {b, dd, 0, ty}}});
        DisplayObjectBase::GeomData g = d->GetGeomData();
        g.X = DisplayObjectBase::WholeTwips(tx);
        g.Y = DisplayObjectBase::WholeTwips(ty);
        g.Rotation = std::atan2(double(b), double(a)) * 180 / kPi;
        g.XScale = std::sqrt(double(a) * a + double(b) * b) * 100;
        g.YScale = std::sqrt(double(c) * c + double(dd) * dd) * 100;
        d->SetGeomData(g);
    }
    d->SetDirty(false);
}
void ConcatenatedMatrixGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TR_THIS;
    Render::Matrix2x4 m;
    for (DisplayObjectBase* o = d; o; o = o->GetParent()) m.Append(o->GetMatrix());
    MakeMatrix(vm, m, result);
}
void PixelBoundsGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TR_THIS;
    if (!d) return result.SetNull();
    const Render::RectF b = d->GetBounds(d->GetMatrix());
    const auto pixels = [](float twips) { return std::round(double(twips * 0.05f)); };
    ConstructWithNumbers(vm, RectangleClass::QualifiedName,
                         {pixels(b.x1), pixels(b.y1), pixels(b.x2 - b.x1), pixels(b.y2 - b.y1)}, result);
}
void Matrix3DGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TR_THIS;
    if (!d) return result.SetNull();
    MakeLinkedMatrix3D(vm, d->GetMatrix3D(), d, result);
}
void Matrix3DSet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TR_THIS;
    instance::Matrix3D* m3 = nullptr;
    if (!OptionalArgument(vm, argc, argv, m3) || !d) return;
    if (!m3) {
        if (d->Has3DMatrix()) d->Clear3DMatrix();
    } else {
        const double* e = m3->M;
        Render::Matrix3x4 r;
        for (int i = 0; i < 12; ++i) r.M[i / 4][i % 4] = float(e[i]);
        d->SetMatrix3D(r);
        DisplayObjectBase::GeomData g = d->GetGeomData();
        g.X = DisplayObjectBase::WholeTwips(r.M[0][3]);
        g.Y = DisplayObjectBase::WholeTwips(r.M[1][3]);
        g.Z = std::trunc(double(r.M[2][3]));
        const auto column = [&r](int c) {
            return std::sqrt(r.M[0][c] * r.M[0][c] + r.M[1][c] * r.M[1][c] + r.M[2][c] * r.M[2][c]);
        };
        g.XScale = double(column(0) * 100.0f);
        g.YScale = double(column(1) * 100.0f);
        g.ZScale = double(column(2) * 100.0f);
        float ax = 0, ay = 0, az = 0;
        r.GetEulerAngles(&ax, &ay, &az);
        g.Rotation = double(az) * 180 / kPi;
        g.XRotation = double(ax) * 180 / kPi;
        g.YRotation = double(ay) * 180 / kPi;
        d->SetGeomData(g);
    }
    d->SetDirty(false);
}
// The display object of a script object that stands for one, or null.
DisplayObjectBase* DisplayOf(const ScriptValue& value)
{
    if (!value.IsObjectKind() || !value.GetObject()) return nullptr;
    auto* dispatcher = dynamic_cast<instance::EventDispatcher*>(static_cast<ScriptObject*>(value.GetObject()));
    return dispatcher ? dispatcher->GetDisplayObject() : nullptr;
}
void GetRelativeMatrix3D(ORV_EVENT_THUNK_ARGS)
{
    ORV_TR_THIS;
    if (argc == 0 || argv[0].IsNull() || argv[0].IsUndefined())
        return vm.ThrowTypeError(ScriptError(ScriptError::NullArgument, vm));
    DisplayObjectBase* other = DisplayOf(argv[0]);
    if (!other && !(argv[0].IsObjectKind() && dynamic_cast<instance::EventDispatcher*>(
                                                   static_cast<ScriptObject*>(argv[0].GetObject()))))
        return vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
    if (!d || !other) return result.SetNull();
    Render::Matrix3x4 a, b, inverse, r;
    d->GetWorldMatrix3D(&a);
    other->GetWorldMatrix3D(&b);
    inverse.SetInverse(b);
    Render::Matrix3x4::SetProduct(&r, inverse, a);
    MakeLinkedMatrix3D(vm, r, d, result);
}

bool IsRoot(DisplayObjectBase* d)
{
    MovieImpl* movie = d->GetMovieImpl();
    return movie && movie->GetLevelCount() > 0 && static_cast<DisplayObjectBase*>(movie->GetLevelMovie(0)) == d;
}
float VisibleWidthOf(DisplayObjectBase* d)
{
    if (!d->GetMovieImpl()) return 0;
    Render::RectF r;
    d->GetMovieImpl()->GetVisibleRect(&r);
    return r.x2 - r.x1;
}

void PerspectiveProjectionGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TR_THIS;
    if (!d || !d->HasPerspective()) return result.SetNull();
    const bool root = IsRoot(d);
    float x = 0, y = 0;
    d->GetProjectionCenter(&x, &y);
    if (d->GetParent()) d->GetParent()->GlobalToLocal(x, y, &x, &y);
    if (root && x == 0 && y == 0 && d->GetMovieImpl()) {
        const Render::RectF& v = d->GetMovieImpl()->GetVisibleFrameRect();
        x = (v.x1 + v.x2) / 2, y = (v.y1 + v.y2) / 2;
    }
    if (!ConstructWithNumbers(vm, PerspectiveProjectionClass::QualifiedName,
                              {d->GetFieldOfView(), d->GetFocalLength() * 0.05, double(x * 0.05f), double(y * 0.05f)},
                              result))
        return;
    auto* p = dynamic_cast<instance::PerspectiveProjection*>(static_cast<ScriptObject*>(result.GetObject()));
    if (!p) return;
    p->Owner.Reset(d);
    if (root) p->FocalLength = FocalLengthFor(VisibleWidthOf(d), p->FieldOfView);
}
void PerspectiveProjectionSet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TR_THIS;
    instance::PerspectiveProjection* p = nullptr;
    if (!OptionalArgument(vm, argc, argv, p) || !d) return;
    if (!p) {
        d->SetFocalLength(0);
        d->SetFieldOfView(0);
        d->ClearProjectionMatrix();
        d->ClearViewMatrix();
        return;
    }
    p->FocalLength = FocalLengthFor(VisibleWidthOf(d), p->FieldOfView);
    p->Owner.Reset(d);
    d->SetFocalLength(double(float(p->FocalLength * 20)));
    d->SetFieldOfView(double(float(p->FieldOfView)));
    float x = p->CenterX * 20, y = p->CenterY * 20;
    if (d->GetParent()) d->GetParent()->LocalToGlobal(x, y, &x, &y);
    d->SetProjectionCenter(x, y);
}

constexpr MethodThunkEntry Methods[] = {
    {ColorTransformGet, nullptr, "colorTransform", nullptr, RowGetter},
    {ColorTransformSet, nullptr, "colorTransform", nullptr, RowSetter},
    {ConcatenatedColorTransformGet, nullptr, "concatenatedColorTransform", nullptr, RowGetter},
    {ConcatenatedMatrixGet, nullptr, "concatenatedMatrix", nullptr, RowGetter},
    {MatrixGet, nullptr, "matrix", nullptr, RowGetter},
    {MatrixSet, nullptr, "matrix", nullptr, RowSetter},
    {Matrix3DGet, nullptr, "matrix3D", nullptr, RowGetter},
    {Matrix3DSet, nullptr, "matrix3D", nullptr, RowSetter},
    {PerspectiveProjectionGet, nullptr, "perspectiveProjection", nullptr, RowGetter},
    {PerspectiveProjectionSet, nullptr, "perspectiveProjection", nullptr, RowSetter},
    {PixelBoundsGet, nullptr, "pixelBounds", nullptr, RowGetter},
    {GetRelativeMatrix3D, nullptr, "getRelativeMatrix3D", nullptr, RowMethod(1, 1)},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, TransformClass::Registration, vm.GetObjectTraits(), ScriptClass::MakePlain,
                                         nullptr, 0, NativeInstanceTraits<Transform>::Make,
                                         sizeof(NativeInstanceTraits<Transform>));
}

} // namespace TransformMembers

const ClassTypeDesc TransformClass::TypeDesc{SealedClass, "Transform", "flash.geom", &ObjectClass::TypeDesc,
                                             ClassTypeDesc::NoInterfaces};
const ClassRegistration TransformClass::Registration{&TypeDesc,
                                                     TransformMembers::Factory,
                                                     0,
                                                     0,
                                                     uint8_t(std::size(TransformMembers::Methods)),
                                                     0,
                                                     nullptr,
                                                     nullptr,
                                                     TransformMembers::Methods,
                                                     nullptr};

} // namespace Vantorium::Wqo
