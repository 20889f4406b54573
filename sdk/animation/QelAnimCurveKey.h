// The public key value of the animation curves and the key implementation object behind it: one
// whole key (time, value, flags, four data words) detached from any curve, changed by the same
// rules a curve applies to its keys. Keys create, copy and release implementation objects only
// through three process-wide hooks, installed once with the class registration of the public
// curve class (QelAnimCurveKeyImpl::InstallHooks). All memory comes from QelMalloc.
#pragma once

#include "sdk/animation/ZFCurveKey.h"
#include "sdk/core/QelTime.h"

#include <cstdint>

class QelAnimCurveKeyImpl;

class QelAnimCurveKeyInterface {
public:
    virtual ~QelAnimCurveKeyInterface() = default;
    virtual QelAnimCurveKeyInterface& CopyFrom(const QelAnimCurveKeyImpl& other) = 0;
    virtual void SetTimeAndValue(QelTime time, float value) = 0;
    virtual void SetTimeValueAndTcb(QelTime time, float value, float tension, float continuity, float bias) = 0;
    virtual float GetKeyValue() const = 0;
    virtual void SetKeyValue(float value) = 0;
    virtual uint32_t GetInterpolationType() const = 0;
    virtual void SetInterpolationType(uint32_t interpolation) = 0;
    virtual uint32_t GetTangentKind(bool includeExtras) const = 0;
    virtual void SetTangentKind(uint32_t mode) = 0;
    virtual uint32_t GetWeightedMode() const = 0;
    virtual void SetWeightedMode(uint32_t mode, uint32_t mask) = 0;
    virtual void SetWeightKeepingSlope(int index, double weight) = 0;
    virtual uint32_t GetVelocityMode() const = 0;
    virtual void SetVelocityMode(uint32_t mode, uint32_t mask) = 0;
    virtual uint32_t GetConstantKind() const = 0;
    virtual void SetConstantKind(uint32_t mode) = 0;
    virtual float GetDataWord(int index) const = 0;
    virtual void SetDataWord(int index, float value) = 0;
    virtual void SetShowTangents(uint32_t bits) = 0;
    virtual uint32_t GetShowTangents() const = 0;
    virtual void SetBroken(bool on) = 0;
    virtual bool IsBroken() const = 0;
};

class QelAnimCurveKeyImpl : public QelAnimCurveKeyInterface {
public:
    // Time 0, value 0, flags 0x2108, words 0 and 1 zero, both weights 3333, velocities 0.
    QelAnimCurveKeyImpl();

    QelAnimCurveKeyImpl& CopyFrom(const QelAnimCurveKeyImpl& other) override;
    void SetTimeAndValue(QelTime time, float value) override;
    void SetTimeValueAndTcb(QelTime time, float value, float tension, float continuity, float bias) override;
    float GetKeyValue() const override { return mKey.mValue; }
    void SetKeyValue(float value) override { mKey.mValue = value; }
    uint32_t GetInterpolationType() const override { return mKey.mFlags & ZFCurveKeyFlag::kInterpolationMask; }
    void SetInterpolationType(uint32_t interpolation) override;
    uint32_t GetTangentKind(bool includeExtras) const override;
    void SetTangentKind(uint32_t mode) override;
    uint32_t GetWeightedMode() const override { return mKey.mFlags & ZFCurveKeyFlag::kWeightedMask; }
    void SetWeightedMode(uint32_t mode, uint32_t mask) override;
    // index 2: right weight, 3: next-left weight; any other index changes nothing.
    void SetWeightKeepingSlope(int index, double weight) override;
    uint32_t GetVelocityMode() const override { return mKey.mFlags & ZFCurveKeyFlag::kVelocityMask; }
    void SetVelocityMode(uint32_t mode, uint32_t mask) override;
    uint32_t GetConstantKind() const override { return mKey.mFlags & ZFCurveKeyFlag::kConstantNext; }
    void SetConstantKind(uint32_t mode) override;
    // Index 0..5 (0..3 on a TCB key): words 0 and 1 as floats, then right and next-left weight,
    // right and next-left velocity; a TCB key holds plain floats in words 0..3. Other indices
    // read 0 and write nothing.
    float GetDataWord(int index) const override;
    void SetDataWord(int index, float value) override;
    void SetShowTangents(uint32_t bits) override;
    uint32_t GetShowTangents() const override { return mKey.mFlags & ZFCurveKeyFlag::kVisibilityMask; }
    void SetBroken(bool on) override;
    bool IsBroken() const override { return (mKey.mFlags & ZFCurveKeyFlag::kBreak) != 0; }
    virtual QelTime GetTime() const { return mKey.mTime; }
    virtual void SetTime(QelTime time) { mKey.mTime = time; }

    // The whole key, as the curves read and write it.
    const ZFCurveKeyData& GetKeyData() const { return mKey; }
    void SetKeyData(const ZFCurveKeyData& key) { mKey = key; }

    // A copy from QelMalloc; null when the allocation fails.
    QelAnimCurveKeyImpl* Duplicate() const;

    // The hook implementations.
    static QelAnimCurveKeyImpl* Create();
    static QelAnimCurveKeyImpl* CreateCopy(const QelAnimCurveKeyImpl* key);
    static void Release(QelAnimCurveKeyImpl* key);
    // Points the three process-wide hooks at the functions above (idempotent).
    static void InstallHooks();

private:
    // Cubic reset: weighted and velocity bits off, weights 3333, velocities 0.
    void ResetWeightsAndVelocities();

    ZFCurveKeyData mKey;
};

// The process-wide hooks; null until installed.
struct QelAnimCurveKeyHooks {
    QelAnimCurveKeyImpl* (*create)() = nullptr;
    QelAnimCurveKeyImpl* (*createCopy)(const QelAnimCurveKeyImpl* key) = nullptr;
    void (*release)(QelAnimCurveKeyImpl* key) = nullptr;
};
QelAnimCurveKeyHooks& QelAnimCurveKeyGetHooks();

// The public key value. It owns its implementation object (null when the hooks are missing or
// memory ran out); every accessor of a key without one reads neutral values and writes nothing.
class QelAnimCurveKey {
public:
    QelAnimCurveKey();                                   // a fresh key in the initial state
    QelAnimCurveKey(QelTime time, float value);          // SetTimeAndValue on a fresh key
    explicit QelAnimCurveKey(QelAnimCurveKeyImpl* impl); // takes ownership of impl
    QelAnimCurveKey(const QelAnimCurveKey& other);
    QelAnimCurveKey& operator=(const QelAnimCurveKey& other);
    ~QelAnimCurveKey();

    QelAnimCurveKeyImpl* GetImpl() const { return mImpl; }

    void Set(QelTime time, float value);
    void SetTCB(QelTime time, float value, float tension, float continuity, float bias);
    QelTime GetTime() const;
    void SetTime(QelTime time);
    float GetValue() const;
    void SetValue(float value);
    uint32_t GetInterpolation() const;
    void SetInterpolation(uint32_t interpolation);
    uint32_t GetTangentMode(bool includeExtras = false) const;
    void SetTangentMode(uint32_t mode);
    uint32_t GetTangentWeightMode() const;
    void SetTangentWeightMode(uint32_t mode, uint32_t mask);
    void SetTangentWeightAndAdjustTangent(int index, double weight);
    uint32_t GetTangentVelocityMode() const;
    void SetTangentVelocityMode(uint32_t mode, uint32_t mask);
    uint32_t GetConstantMode() const;
    void SetConstantMode(uint32_t mode);
    float GetDataFloat(int index) const;
    void SetDataFloat(int index, float value);
    uint32_t GetTangentVisibility() const;
    void SetTangentVisibility(uint32_t bits);
    bool GetBreak() const;
    void SetBreak(bool on);

private:
    QelAnimCurveKeyImpl* mImpl = nullptr;
};
