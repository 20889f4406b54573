#include "sdk/formats/native/QelCurveHandle.h"

#include "sdk/animation/QelAnimCurveZFCurve.h"
#include "sdk/animation/ZFCurve.h"

namespace {

QelAnimCurveZFCurve* CurveHandleAsObject(void* pointer, bool isObject)
{
    return isObject ? static_cast<QelAnimCurveZFCurve*>(pointer) : nullptr;
}

} // namespace

QelCurveHandle QelCurveHandle::FromCurve(ZFCurve* curve)
{
    QelCurveHandle h;
    h.mPointer = curve;
    return h;
}

QelCurveHandle QelCurveHandle::FromObject(QelObject* object)
{
    QelCurveHandle h;
    if (QelAnimCurveZFCurve* curve = QelCast<QelAnimCurveZFCurve>(object)) {
        h.mPointer = curve;
        h.mIsObject = true;
    }
    return h;
}

void QelCurveHandle::Clear()
{
    mPointer = nullptr;
    mIsObject = false;
}

ZFCurve* QelCurveHandle::GetCurve() const
{
    if (QelAnimCurveZFCurve* object = CurveHandleAsObject(mPointer, mIsObject)) return object->GetZFCurve();
    return static_cast<ZFCurve*>(mPointer);
}

float QelCurveHandle::GetDefaultValue() const
{
    const ZFCurve* c = GetCurve();
    return c ? c->GetDefaultValue() : 0.0f;
}

void QelCurveHandle::SetDefaultValue(float value)
{
    if (ZFCurve* c = GetCurve()) c->SetDefaultValue(value);
}

int QelCurveHandle::GetKeyCount() const
{
    const ZFCurve* c = GetCurve();
    return c ? c->GetKeyCount() : 0;
}

int QelCurveHandle::GetPreExtrapolation() const
{
    const ZFCurve* c = GetCurve();
    return c ? c->GetPreExtrapolationMode() : ZFCurve::kExtrapolationConstant;
}

int QelCurveHandle::GetPreExtrapolationCount() const
{
    const ZFCurve* c = GetCurve();
    return c ? int(c->GetPreExtrapolationCount()) : 0;
}

int QelCurveHandle::GetPostExtrapolation() const
{
    const ZFCurve* c = GetCurve();
    return c ? c->GetPostExtrapolationMode() : ZFCurve::kExtrapolationConstant;
}

int QelCurveHandle::GetPostExtrapolationCount() const
{
    const ZFCurve* c = GetCurve();
    return c ? int(c->GetPostExtrapolationCount()) : 0;
}

void QelCurveHandle::SetCurve(ZFCurve* curve)
{
    if (QelAnimCurveZFCurve* object = CurveHandleAsObject(mPointer, mIsObject)) object->SetZFCurve(curve);
}

void QelCurveHandle::CopyTo(QelAnimCurveZFCurve* object) const
{
    const ZFCurve* from = GetCurve();
    ZFCurve* to = object ? object->GetZFCurve() : nullptr;
    if (!from || !to || from == to) return;
    to->CopyFrom(from, true);
    // The object's own extrapolation values are the ones pushed into its core from now on.
    object->SetPreExtrapolation(to->GetPreExtrapolationMode());
    object->SetPreExtrapolationCount(int(to->GetPreExtrapolationCount()));
    object->SetPostExtrapolation(to->GetPostExtrapolationMode());
    object->SetPostExtrapolationCount(int(to->GetPostExtrapolationCount()));
}

void QelCurveHandle::Destroy()
{
    if (QelAnimCurveZFCurve* object = CurveHandleAsObject(mPointer, mIsObject)) object->Destroy();
    else ZFCurve::Destroy(static_cast<ZFCurve*>(mPointer));
    Clear();
}
