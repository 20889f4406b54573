// flash.geom.Matrix: a 2D affine transformation of six Number slots; (x, y) maps to
// (a x + c y + tx, b x + d y + ty). All arithmetic is in double precision except
// createGradientBox, which works in single precision.
#pragma once

#include "ui/render/core/Matrix2x4.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/Object.h"

namespace Vantorium::Wqo {

namespace instance {

class Matrix : public Object {
public:
    Matrix(ScriptCycleCollector* collector, ScriptTraits* traits) : Object(collector, traits) {}
    // Matrix(a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0), converted in order.
    void InitInstance(unsigned argc, const ScriptValue* argv) override;

    // Rows (a, c, 0, tx) and (b, d, 0, ty), without any change of units.
    void GetMatrix2x4d(double out[2][4]) const;
    // The same rounded to single precision.
    void GetMatrix2x4(Render::Matrix2x4& out) const;
    void SetIdentity();
    // This matrix followed by o.
    void Concat(const Matrix& o);
    // This matrix followed by the rotation.
    void Rotate(double angle);
    void Invert();

    double A = 0, B = 0, C = 0, D = 0, Tx = 0, Ty = 0;
};

} // namespace instance

struct MatrixClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    static constexpr const char* QualifiedName = "flash.geom.Matrix";
};

} // namespace Vantorium::Wqo
