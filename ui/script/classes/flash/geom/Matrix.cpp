#include "ui/script/classes/flash/geom/Matrix.h"

#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/geom/GeomSupport.h"
#include "ui/script/classes/flash/geom/Point.h"

#include <cmath>
#include <cstddef>
#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

void Matrix::InitInstance(unsigned argc, const ScriptValue* argv)
{
    SetIdentity();
    NumberArguments(argc, argv, {&A, &B, &C, &D, &Tx, &Ty});
}

void Matrix::GetMatrix2x4d(double out[2][4]) const
{
    out[0][0] = A, out[0][1] = C, out[0][2] = 0, out[0][3] = Tx;
    out[1][0] = B, out[1][1] = D, out[1][2] = 0, out[1][3] = Ty;
}

void Matrix::GetMatrix2x4(Render::Matrix2x4& out) const
{
    out.M[0][0] = float(A), out.M[0][1] = float(C), out.M[0][2] = 0, out.M[0][3] = float(Tx);
    out.M[1][0] = float(B), out.M[1][1] = float(D), out.M[1][2] = 0, out.M[1][3] = float(Ty);
}

void Matrix::SetIdentity()
{
    A = D = 1;
    B = C = Tx = Ty = 0;
}

void Matrix::Concat(const Matrix& o)
{
    // Both operands are read before any field changes: o may be this matrix.
    const double oa = o.A, ob = o.B, oc = o.C, od = o.D, otx = o.Tx, oty = o.Ty;
    const double a = A, b = B, c = C, d = D, tx = Tx, ty = Ty;
    A = oa * a + oc * b;
    B = ob * a + od * b;
    C = oa * c + oc * d;
    D = ob * c + od * d;
    Tx = oa * tx + oc * ty + otx;
    Ty = ob * tx + od * ty + oty;
}

void Matrix::Rotate(double angle)
{
    const double cs = std::cos(angle), sn = std::sin(angle);
    const double a = A, b = B, c = C, d = D, tx = Tx, ty = Ty;
    A = a * cs - b * sn;
    B = b * cs + a * sn;
    C = c * cs - d * sn;
    D = d * cs + c * sn;
    Tx = tx * cs - ty * sn;
    Ty = ty * cs + tx * sn;
}

void Matrix::Invert()
{
    const double det = D * A - C * B;
    if (det == 0) {
        A = D = 1;
        B = C = 0;
        Tx = -Tx;
        Ty = -Ty;
        return;
    }
    const double inv = 1 / det;
    const double a = D * inv, d = inv * A, c = -(inv * C), b = -(inv * B);
    const double tx = -(Tx * a + Ty * c);
    const double ty = -(inv * A * Ty + Tx * b);
    A = a, B = b, C = c, D = d, Tx = tx, Ty = ty;
}

} // namespace instance

namespace MatrixMembers {

using instance::Matrix;
using instance::Point;

#define ORV_MATRIX_THIS                                                                                                \
    Matrix* m = NativeThis<Matrix>(vm, thisValue);                                                                     \
    if (!m) return

void Clone(ORV_EVENT_THUNK_ARGS)
{
    ORV_MATRIX_THIS;
    ConstructWithNumbers(vm, MatrixClass::QualifiedName, {m->A, m->B, m->C, m->D, m->Tx, m->Ty}, result);
}
void Concat(ORV_EVENT_THUNK_ARGS)
{
    ORV_MATRIX_THIS;
    if (Matrix* o = GeomArgument<Matrix>(vm, argc, argv, 0)) m->Concat(*o);
}
void CreateBox(ORV_EVENT_THUNK_ARGS)
{
    double sx = 0, sy = 0, angle = 0, dx = 0, dy = 0;
    if (!NumberArguments(argc, argv, {&sx, &sy, &angle, &dx, &dy})) return;
    ORV_MATRIX_THIS;
    m->Rotate(angle);
    m->A *= sx;
    m->C *= sx;
    m->Tx = m->Tx * sx + dx;
    m->B *= sy;
    m->D *= sy;
    m->Ty = m->Ty * sy + dy;
}
void CreateGradientBox(ORV_EVENT_THUNK_ARGS)
{
    double width = 0, height = 0, angle = 0, dx = 0, dy = 0;
    if (!NumberArguments(argc, argv, {&width, &height, &angle, &dx, &dy})) return;
    ORV_MATRIX_THIS;
    const float w = float(width), h = float(height), r = float(angle), x = float(dx), y = float(dy);
    const double cs = std::cos(double(r)), sn = std::sin(double(r));
    const float kx = w * 0.0006103515625f, ky = h * 0.0006103515625f;
    m->A = cs * kx;
    m->B = sn * ky;
    m->C = -sn * kx;
    m->D = cs * ky;
    m->Tx = double(w * 0.5f + x);
    m->Ty = double(h * 0.5f + y);
}
template <bool Translate> void TransformPoint(ORV_EVENT_THUNK_ARGS)
{
    ORV_MATRIX_THIS;
    Point* p = GeomArgument<Point>(vm, argc, argv, 0);
    if (!p) return;
    const double x = p->Y * m->C + p->X * m->A + (Translate ? m->Tx : 0);
    const double y = p->Y * m->D + p->X * m->B + (Translate ? m->Ty : 0);
    ConstructWithNumbers(vm, PointClass::QualifiedName, {x, y}, result);
}
void Identity(ORV_EVENT_THUNK_ARGS)
{
    ORV_MATRIX_THIS;
    m->SetIdentity();
}
void Invert(ORV_EVENT_THUNK_ARGS)
{
    ORV_MATRIX_THIS;
    m->Invert();
}
void Rotate(ORV_EVENT_THUNK_ARGS)
{
    double angle = 0;
    if (!NumberArguments(argc, argv, {&angle})) return;
    ORV_MATRIX_THIS;
    m->Rotate(angle);
}
void Scale(ORV_EVENT_THUNK_ARGS)
{
    double sx = 0, sy = 0;
    if (!NumberArguments(argc, argv, {&sx, &sy})) return;
    ORV_MATRIX_THIS;
    m->A *= sx, m->C *= sx, m->Tx *= sx;
    m->B *= sy, m->D *= sy, m->Ty *= sy;
}
void Translate(ORV_EVENT_THUNK_ARGS)
{
    double dx = 0, dy = 0;
    if (!NumberArguments(argc, argv, {&dx, &dy})) return;
    ORV_MATRIX_THIS;
    m->Tx += dx;
    m->Ty += dy;
}
void ToString(ORV_EVENT_THUNK_ARGS)
{
    ORV_MATRIX_THIS;
    result.AssignString(GeomText(vm, {"a", "b", "c", "d", "tx", "ty"}, {m->A, m->B, m->C, m->D, m->Tx, m->Ty}));
}

constexpr MethodThunkEntry Methods[] = {
    {Clone, nullptr, "clone", nullptr, RowMethod(0, 0)},
    {Concat, nullptr, "concat", nullptr, RowMethod(1, 1)},
    {CreateBox, nullptr, "createBox", nullptr, RowMethod(2, 5)},
    {CreateGradientBox, nullptr, "createGradientBox", nullptr, RowMethod(2, 5)},
    {TransformPoint<false>, nullptr, "deltaTransformPoint", nullptr, RowMethod(1, 1)},
    {Identity, nullptr, "identity", nullptr, RowMethod(0, 0)},
    {Invert, nullptr, "invert", nullptr, RowMethod(0, 0)},
    {Rotate, nullptr, "rotate", nullptr, RowMethod(1, 1)},
    {Scale, nullptr, "scale", nullptr, RowMethod(2, 2)},
    {ToString, nullptr, "toString", nullptr, RowMethod(0, 0)},
    {TransformPoint<true>, nullptr, "transformPoint", nullptr, RowMethod(1, 1)},
    {Translate, nullptr, "translate", nullptr, RowMethod(2, 2)},
};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define ORV_MATRIX_SLOT(Name, Field)                                                                                   \
    {Name, nullptr, SlotMemberEntry::Pack(uint32_t(offsetof(Matrix, Field)), 0, SlotMemberEntry::Type_Number, false)}
constexpr SlotMemberEntry Slots[] = {
    ORV_MATRIX_SLOT("a", A), ORV_MATRIX_SLOT("b", B),   ORV_MATRIX_SLOT("c", C),
    ORV_MATRIX_SLOT("d", D), ORV_MATRIX_SLOT("tx", Tx), ORV_MATRIX_SLOT("ty", Ty),
};
#undef ORV_MATRIX_SLOT
#pragma GCC diagnostic pop

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, MatrixClass::Registration, vm.GetObjectTraits(), ScriptClass::MakePlain,
                                         nullptr, 0, NativeInstanceTraits<Matrix>::Make,
                                         sizeof(NativeInstanceTraits<Matrix>));
}

} // namespace MatrixMembers

const ClassTypeDesc MatrixClass::TypeDesc{SealedClass, "Matrix", "flash.geom", &ObjectClass::TypeDesc,
                                          ClassTypeDesc::NoInterfaces};
const ClassRegistration MatrixClass::Registration{&TypeDesc,
                                                  MatrixMembers::Factory,
                                                  0,
                                                  0,
                                                  uint8_t(std::size(MatrixMembers::Methods)),
                                                  uint8_t(std::size(MatrixMembers::Slots)),
                                                  nullptr,
                                                  nullptr,
                                                  MatrixMembers::Methods,
                                                  MatrixMembers::Slots};

} // namespace Vantorium::Wqo
