#include "ui/script/classes/flash/geom/Matrix3D.h"

#include "ui/player/DisplayObjectBase.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/__AS3__/vec/VectorObject.h"
#include "ui/script/classes/flash/geom/Vector3D.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

namespace Vantorium::Wqo {

namespace {

using Mat = double[16];

void Transpose(double* m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c) std::swap(m[4 * r + c], m[4 * c + r]);
}

// out = a . b through a temporary, so out may be a or b.
void Product(double* out, const double* a, const double* b)
{
    Mat t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[4 * r + k] * b[4 * k + c];
            t[4 * r + c] = sum;
        }
    std::memcpy(out, t, sizeof t);
}

void Identity(double* m)
{
    static const Mat id = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(m, id, sizeof id);
}

void Translation(double* m, double x, double y, double z)
{
    Identity(m);
    m[3] = x, m[7] = y, m[11] = z;
}

// The vector's elements (as far as it reaches, at most 16) at their indexes, then transposed:
// rawData order into storage order. Entries the vector does not reach keep their values.
void ReadRawData(double* m, instance::VectorObject& v)
{
    VectorStorageBase& storage = v.GetStorage();
    const uint32_t n = storage.GetLength() < 16 ? storage.GetLength() : 16;
    Transpose(m);
    for (uint32_t i = 0; i < n; ++i) {
        ScriptValue e;
        storage.GetValue(i, e);
        double d = 0;
        if (e.ToNumber(d)) m[i] = d;
    }
    Transpose(m);
}

// Determinant of the 3x3 minor of m without row r and column c.
double Minor(const double* m, int r, int c)
{
    int rows[3], cols[3];
    for (int i = 0, j = 0; i < 4; ++i)
        if (i != r) rows[j++] = i;
    for (int i = 0, j = 0; i < 4; ++i)
        if (i != c) cols[j++] = i;
    const auto e = [&](int i, int j) { return m[4 * rows[i] + cols[j]]; };
    return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) - e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
           e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}

double Cofactor(const double* m, int r, int c) { return ((r + c) % 2 ? -1 : 1) * Minor(m, r, c); }

double Determinant(const double* m)
{
    double d = 0;
    for (int c = 0; c < 4; ++c) d += m[c] * Cofactor(m, 0, c);
    return d;
}

} // namespace

namespace instance {

void Matrix3D::InitInstance(unsigned argc, const ScriptValue* argv)
{
    if (argc == 16) {
        for (unsigned i = 0; i < 16; ++i) argv[i].ToNumber(M[i]);
        return;
    }
    if (argc != 1) return;
    VectorObject* v = VectorObject::FromValue(argv[0]);
    if (v && v->GetStorage().GetElementType() == GetTraits()->GetVM().GetBuiltinClassTraits(ScriptVM::Builtin::Number))
        ReadRawData(M, *v);
}

void Matrix3D::Push() const
{
    DisplayObjectBase* object = Link.Get();
    if (!object) return;
    Render::Matrix3x4 m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) m.M[r][c] = float(M[4 * r + c]);
    object->SetMatrix3D(m);
}

} // namespace instance

namespace Matrix3DMembers {

using instance::Matrix3D;
using instance::Vector3D;
using instance::VectorObject;

#define ORV_M3_THIS                                                                                                    \
    Matrix3D* m = NativeThis<Matrix3D>(vm, thisValue);                                                                 \
    if (!m) return

// A Vector.<Number> argument: null raises TypeError 1009, any other value 1034.
VectorObject* NumberVectorArgument(ScriptVM& vm, unsigned argc, const ScriptValue* argv, unsigned i)
{
    if (i >= argc || argv[i].IsNull() || argv[i].IsUndefined()) {
        vm.ThrowTypeError(ScriptError(ScriptError::NullObjectReference, vm));
        return nullptr;
    }
    VectorObject* v = VectorObject::FromValue(argv[i]);
    if (v && v->GetStorage().GetElementType() == vm.GetBuiltinClassTraits(ScriptVM::Builtin::Number)) return v;
    vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
    return nullptr;
}

// An optional Vector3D argument: absent, null or undefined gives null without an error; another
// class raises TypeError 1034 (false).
bool OptionalVector(ScriptVM& vm, unsigned argc, const ScriptValue* argv, unsigned i, Vector3D*& out)
{
    out = nullptr;
    if (i >= argc || argv[i].IsNull() || argv[i].IsUndefined()) return true;
    out = GeomArgument<Vector3D>(vm, argc, argv, i);
    return out != nullptr;
}

void RawDataGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_M3_THIS;
    double raw[16];
    std::memcpy(raw, m->M, sizeof raw);
    raw[3] *= 0.05, raw[7] *= 0.05, raw[11] *= 0.05;
    Transpose(raw);
    ScriptValue zero;
    zero.SetNumber(0);
    ScriptPtr<ScriptObject> made;
    if (!vm.ConstructInstance(made, vm.GetBuiltinClass(ScriptVM::Builtin::VectorDouble), 1, &zero) || !made.Get())
        return result.SetNull();
    auto* v = static_cast<VectorObject*>(made.Get());
    ScriptValue values[16];
    for (int i = 0; i < 16; ++i) values[i].SetNumber(raw[i]);
    v->GetStorage().Push(16, values);
    result = ScriptValue(made.Get());
}
void RawDataSet(ORV_EVENT_THUNK_ARGS)
{
    ORV_M3_THIS;
    VectorObject* v = NumberVectorArgument(vm, argc, argv, 0);
    if (!v) return;
    ReadRawData(m->M, *v);
    m->M[3] *= 20, m->M[7] *= 20, m->M[11] *= 20;
    m->Push();
}
void PositionGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_M3_THIS;
    ConstructWithNumbers(vm, Vector3DClass::QualifiedName, {m->M[3] * 0.05, m->M[7] * 0.05, m->M[11] * 0.05, 0},
                         result);
}
void PositionSet(ORV_EVENT_THUNK_ARGS)
{
    ORV_M3_THIS;
    Vector3D* p = GeomArgument<Vector3D>(vm, argc, argv, 0);
    if (!p) return;
    m->M[3] = p->X * 20, m->M[7] = p->Y * 20, m->M[11] = p->Z * 20;
    m->Push();
}
void DeterminantGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_M3_THIS;
    result.SetNumber(Determinant(m->M));
}

// append (Left) makes M = other . M; prepend makes M = M . other.
template <bool Left> void Combine(ORV_EVENT_THUNK_ARGS)
{
    ORV_M3_THIS;
    Matrix3D* other = GeomArgument<Matrix3D>(vm, argc, argv, 0);
    if (!other) return;
    if (Left) Product(m->M, other->M, m->M);
    else Product(m->M, m->M, other->M);
    m->Push();
}
template <bool Left> void CombineWith(Matrix3D& m, const double* other)
{
    if (Left) Product(m.M, other, m.M);
    else Product(m.M, m.M, other);
    m.Push();
}

// T(p) . R . T(-p) for degrees about axis (unnormalised), with single-precision sine and cosine:
// a point is moved by -p, rotated, then moved back, so the pivot itself stays in place.
template <bool Left> void Rotation(ORV_EVENT_THUNK_ARGS)
{
    double degrees = 0;
    if (!NumberArguments(argc, argv, {&degrees})) return;
    ORV_M3_THIS;
    Vector3D *axis = nullptr, *pivot = nullptr;
    if (!OptionalVector(vm, argc, argv, 1, axis) || !OptionalVector(vm, argc, argv, 2, pivot)) return;
    const float theta = float(degrees * 3.141592653589793 / 180);
    const double c = double(std::cos(theta)), s = double(std::sin(theta)), t = 1 - c;
    const double x = axis ? axis->X : 0, y = axis ? axis->Y : 0, z = axis ? axis->Z : 0;
    const double r[16] = {x * x * t + c,     x * y * t - z * s, x * z * t + y * s, 0,
                          x * y * t + z * s, y * y * t + c,     y * z * t - x * s, 0,
                          x * z * t - y * s, y * z * t + x * s, z * z * t + c,     0,
                          0,                 0,                 0,                 1};
    Mat rp, move;
    const double px = pivot ? pivot->X : 0, py = pivot ? pivot->Y : 0, pz = pivot ? pivot->Z : 0;
    Translation(move, px, py, pz);
    Product(rp, move, r);
    Translation(move, -px, -py, -pz);
    Product(rp, rp, move);
    CombineWith<Left>(*m, rp);
}
template <bool Left> void Scale(ORV_EVENT_THUNK_ARGS)
{
    double x = 0, y = 0, z = 0;
    if (!NumberArguments(argc, argv, {&x, &y, &z})) return;
    ORV_M3_THIS;
    const double s[16] = {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1};
    CombineWith<Left>(*m, s);
}
void AppendTranslation(ORV_EVENT_THUNK_ARGS)
{
    double x = 0, y = 0, z = 0;
    if (!NumberArguments(argc, argv, {&x, &y, &z})) return;
    ORV_M3_THIS;
    // A linked matrix takes pixels, as the display object's own x, y and z do.
    const double unit = m->Link.Get() ? 20 : 1;
    Mat t;
    Translation(t, x * unit, y * unit, z * unit);
    CombineWith<true>(*m, t);
}
void PrependTranslation(ORV_EVENT_THUNK_ARGS)
{
    double x = 0, y = 0, z = 0;
    if (!NumberArguments(argc, argv, {&x, &y, &z})) return;
    ORV_M3_THIS;
    Mat t;
    Translation(t, x, y, z);
    CombineWith<false>(*m, t);
}
void Clone(ORV_EVENT_THUNK_ARGS)
{
    ORV_M3_THIS;
    const double* e = m->M;
    ConstructWithNumbers(vm, Matrix3DClass::QualifiedName,
                         {e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8], e[9], e[10], e[11], e[12], e[13], e[14],
                          e[15]},
                         result);
}
void IdentityMember(ORV_EVENT_THUNK_ARGS)
{
    ORV_M3_THIS;
    Identity(m->M);
    m->Push();
}
// A singular matrix keeps only the inverse of its translation; always true.
void Invert(ORV_EVENT_THUNK_ARGS)
{
    ORV_M3_THIS;
    const double d = Determinant(m->M);
    if (d == 0) {
        Translation(m->M, -m->M[3], -m->M[7], -m->M[11]);
    } else {
        Mat inv;
        const double k = 1 / d;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) inv[4 * r + c] = Cofactor(m->M, c, r) * k;
        std::memcpy(m->M, inv, sizeof inv);
    }
    m->Push();
    result.SetBool(true);
}
void TransposeMember(ORV_EVENT_THUNK_ARGS)
{
    ORV_M3_THIS;
    Transpose(m->M);
    m->Push();
}
// Rows 0 to 2 times (x, y, z, w); no division by the fourth row.
template <int W> void TransformOne(ORV_EVENT_THUNK_ARGS)
{
    ORV_M3_THIS;
    Vector3D* v = GeomArgument<Vector3D>(vm, argc, argv, 0);
    if (!v) return;
    const double* e = m->M;
    double out[3];
    for (int r = 0; r < 3; ++r) out[r] = e[4 * r] * v->X + e[4 * r + 1] * v->Y + e[4 * r + 2] * v->Z + e[4 * r + 3] * W;
    ConstructWithNumbers(vm, Vector3DClass::QualifiedName, {out[0], out[1], out[2], 0}, result);
}
// Each whole triple of the input transformed into the output through the vector's own stores; a
// store refused (RangeError 1125) stays refused while the loop goes on. A short last triple reads
// its missing components as 0.
void TransformVectors(ORV_EVENT_THUNK_ARGS)
{
    ORV_M3_THIS;
    VectorObject* in = NumberVectorArgument(vm, argc, argv, 0);
    VectorObject* out = in ? NumberVectorArgument(vm, argc, argv, 1) : nullptr;
    if (!out) return;
    const uint32_t n = in->GetStorage().GetLength();
    const double* e = m->M;
    for (uint32_t i = 0; i < n; i += 3) {
        double p[3] = {0, 0, 0};
        for (uint32_t k = 0; k < 3 && i + k < in->GetStorage().GetLength(); ++k) {
            ScriptValue value;
            in->GetStorage().GetValue(i + k, value);
            if (!value.ToNumber(p[k])) p[k] = 0;
        }
        for (uint32_t r = 0; r < 3; ++r) {
            ScriptValue value;
            value.SetNumber(e[4 * r] * p[0] + e[4 * r + 1] * p[1] + e[4 * r + 2] * p[2] + e[4 * r + 3]);
            out->GetStorage().WriteElement(i + r, value);
        }
    }
}
void PointAt(ORV_EVENT_THUNK_ARGS)
{
    ORV_M3_THIS;
    Vector3D* eye = GeomArgument<Vector3D>(vm, argc, argv, 0);
    if (!eye) return;
    Vector3D *at = nullptr, *up = nullptr;
    if (!OptionalVector(vm, argc, argv, 1, at) || !OptionalVector(vm, argc, argv, 2, up)) return;
    const double E[3] = {eye->X, eye->Y, eye->Z};
    const double A[3] = {at ? at->X : 0, at ? at->Y : 1, at ? at->Z : 0};
    const double U[3] = {up ? up->X : 0, up ? up->Y : 0, up ? up->Z : 1};
    const auto cross = [](const double* a, const double* b, double* o) {
        o[0] = a[1] * b[2] - a[2] * b[1], o[1] = a[2] * b[0] - a[0] * b[2], o[2] = a[0] * b[1] - a[1] * b[0];
    };
    const auto unit = [](double* v) {
        const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        v[0] /= l, v[1] /= l, v[2] /= l;
    };
    const auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    double F[3] = {E[0] - A[0], E[1] - A[1], E[2] - A[2]}, R[3], V[3];
    unit(F);
    cross(U, F, R);
    unit(R);
    cross(F, R, V);
    const double* rows[3] = {R, V, F};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) m->M[4 * r + c] = rows[r][c];
        m->M[4 * r + 3] = -dot(rows[r], E);
    }
    m->M[12] = m->M[13] = m->M[14] = 0, m->M[15] = 1;
    m->Push();
}
// Members the class declares without an implementation: their arguments are converted, then
// Error 1001. vectorAt is the index of an argument coerced to the object vector class (or -1),
// textAt that of the orientation-style text (or -1).
template <int VectorAt, int TextAt> void Unsupported(ORV_EVENT_THUNK_ARGS)
{
    ORV_M3_THIS;
    if (VectorAt >= 0 && unsigned(VectorAt) < argc && !argv[VectorAt].IsNull() && !argv[VectorAt].IsUndefined()) {
        VectorObject* v = VectorObject::FromValue(argv[VectorAt]);
        if (!v || v->GetStorage().GetElementType() == vm.GetBuiltinClassTraits(ScriptVM::Builtin::Number) ||
            v->GetStorage().GetElementType() == vm.GetBuiltinClassTraits(ScriptVM::Builtin::Int) ||
            v->GetStorage().GetElementType() == vm.GetBuiltinClassTraits(ScriptVM::Builtin::UInt) ||
            v->GetStorage().GetElementType() == vm.GetBuiltinClassTraits(ScriptVM::Builtin::String))
            return vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
    }
    if (TextAt >= 0 && unsigned(TextAt) < argc) {
        vm.ValueToString(argv[TextAt]);
        if (vm.IsExceptionPending()) return;
    }
    vm.ThrowError(ScriptError(ScriptError::MethodNotImplemented, vm));
}
void InterpolateMember(ORV_EVENT_THUNK_ARGS)
{
    ORV_M3_THIS;
    for (unsigned i = 0; i < 2 && i < argc; ++i)
        if (!argv[i].IsNull() && !argv[i].IsUndefined() && !GeomArgument<Matrix3D>(vm, argc, argv, i)) return;
    double t = 0;
    if (argc > 2 && !argv[2].ToNumber(t)) return;
    vm.ThrowError(ScriptError(ScriptError::MethodNotImplemented, vm));
}
void InterpolateTo(ORV_EVENT_THUNK_ARGS)
{
    ORV_M3_THIS;
    if (argc > 0 && !argv[0].IsNull() && !argv[0].IsUndefined() && !GeomArgument<Matrix3D>(vm, argc, argv, 0)) return;
    double t = 0;
    if (argc > 1 && !argv[1].ToNumber(t)) return;
    vm.ThrowError(ScriptError(ScriptError::MethodNotImplemented, vm));
}

constexpr MethodThunkEntry Methods[] = {
    {RawDataGet, nullptr, "rawData", nullptr, RowGetter},
    {RawDataSet, nullptr, "rawData", nullptr, RowSetter},
    {PositionGet, nullptr, "position", nullptr, RowGetter},
    {PositionSet, nullptr, "position", nullptr, RowSetter},
    {DeterminantGet, nullptr, "determinant", nullptr, RowGetter},
    {Combine<true>, nullptr, "append", nullptr, RowMethod(1, 1)},
    {Rotation<true>, nullptr, "appendRotation", nullptr, RowMethod(2, 3)},
    {Scale<true>, nullptr, "appendScale", nullptr, RowMethod(3, 3)},
    {AppendTranslation, nullptr, "appendTranslation", nullptr, RowMethod(3, 3)},
    {Clone, nullptr, "clone", nullptr, RowMethod(0, 0)},
    {Unsupported<-1, 0>, nullptr, "decompose", nullptr, RowMethod(0, 1)},
    {TransformOne<0>, nullptr, "deltaTransformVector", nullptr, RowMethod(1, 1)},
    {IdentityMember, nullptr, "identity", nullptr, RowMethod(0, 0)},
    {InterpolateMember, nullptr, "interpolate", nullptr, RowMethod(3, 3)},
    {InterpolateTo, nullptr, "interpolateTo", nullptr, RowMethod(2, 2)},
    {Invert, nullptr, "invert", nullptr, RowMethod(0, 0)},
    {PointAt, nullptr, "pointAt", nullptr, RowMethod(1, 3)},
    {Combine<false>, nullptr, "prepend", nullptr, RowMethod(1, 1)},
    {Rotation<false>, nullptr, "prependRotation", nullptr, RowMethod(2, 3)},
    {Scale<false>, nullptr, "prependScale", nullptr, RowMethod(3, 3)},
    {PrependTranslation, nullptr, "prependTranslation", nullptr, RowMethod(3, 3)},
    {Unsupported<0, 1>, nullptr, "recompose", nullptr, RowMethod(1, 2)},
    {TransformOne<1>, nullptr, "transformVector", nullptr, RowMethod(1, 1)},
    {TransformVectors, nullptr, "transformVectors", nullptr, RowMethod(2, 2)},
    {TransposeMember, nullptr, "transpose", nullptr, RowMethod(0, 0)},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, Matrix3DClass::Registration, vm.GetObjectTraits(), ScriptClass::MakePlain, nullptr, 0,
                                         NativeInstanceTraits<Matrix3D>::Make, sizeof(NativeInstanceTraits<Matrix3D>));
}

} // namespace Matrix3DMembers

const ClassTypeDesc Matrix3DClass::TypeDesc{SealedClass, "Matrix3D", "flash.geom", &ObjectClass::TypeDesc,
                                            ClassTypeDesc::NoInterfaces};
const ClassRegistration Matrix3DClass::Registration{&TypeDesc,
                                                    Matrix3DMembers::Factory,
                                                    0,
                                                    0,
                                                    uint8_t(std::size(Matrix3DMembers::Methods)),
                                                    0,
                                                    nullptr,
                                                    nullptr,
                                                    Matrix3DMembers::Methods,
                                                    nullptr};

} // namespace Vantorium::Wqo
