// QelCurveHandle: one curve of the legacy animation layout, either a bare curve core (ZFCurve) or
// a public curve object (QelAnimCurveZFCurve) whose core is reached through it. The older native
// readers and writers query and convert curves through it without caring which form they hold.
// It owns nothing until Destroy; an empty handle answers the values of a curve without keys.
#pragma once

#include <cstdint>

class QelAnimCurveZFCurve;
class QelObject;
class ZFCurve;

class QelCurveHandle {
public:
    QelCurveHandle() = default;

    static QelCurveHandle FromCurve(ZFCurve* curve);
    // Empty when the object is not a QelAnimCurveZFCurve.
    static QelCurveHandle FromObject(QelObject* object);
    void Clear();
    bool IsObject() const { return mIsObject; }

    // The core itself or the object's (with the object's extrapolation pushed into it); null.
    ZFCurve* GetCurve() const;
    // 0 when empty.
    float GetDefaultValue() const;
    void SetDefaultValue(float value);
    int GetKeyCount() const;
    // 1 and 0 when empty.
    int GetPreExtrapolation() const;
    int GetPreExtrapolationCount() const;
    int GetPostExtrapolation() const;
    int GetPostExtrapolationCount() const;
    // Object handles only: the object takes the core, destroying the one it had.
    void SetCurve(ZFCurve* curve);
    // The handle's curve copied (with its keys) into the object's core.
    void CopyTo(QelAnimCurveZFCurve* object) const;
    // Destroys the object or the core; the handle ends empty.
    void Destroy();

private:
    void* mPointer = nullptr;
    bool mIsObject = false;
};
