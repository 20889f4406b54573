// The counted objects that node states hold: a Scale9 grid rectangle, a container's inner bounds,
// the 3D view and projection matrices and the user data. Each is referenced once per node-data
// copy that holds it (Interface_RefCountImpl).
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/kernel/String.h"
#include "ui/render/core/Matrix3x4.h"
#include "ui/render/core/Matrix4x4.h"
#include "ui/render/core/RectF.h"

namespace Vantorium::Render {

template <typename T> class CountedValue : public RefCountBase<CountedValue<T>, 65> {
public:
    explicit CountedValue(const T& value) : Value(value) {}
    T Value;
};

using Scale9GridRect = CountedValue<RectF>;
using Matrix3x4Ref = CountedValue<Matrix3x4>;
using Matrix4x4Ref = CountedValue<Matrix4x4>;

namespace UserDataState {

class Data : public RefCountBase<Data, 65> {
public:
    enum : uint32_t { Set_String = 1, Set_Float = 2, Set_Flag = 4 };
    String Text;
    float Float = 0;
    int32_t Flag = 0;
    uint32_t SetMask = 0;
};

} // namespace UserDataState

} // namespace Vantorium::Render
