// The public animation curve classes. QelAnimCurveBase carries the owner's copy of the four
// extrapolation values; QelAnimCurve declares every curve operation; the only implementation,
// QelAnimCurveZFCurve (sdk/animation/QelAnimCurveZFCurve.h), owns one ZFCurve core. Objects made
// for the class QelAnimCurve are QelAnimCurveZFCurve objects that answer QelAnimCurve as their
// class. Key indices are the caller's to keep below KeyGetCount: they are not checked.
#pragma once

#include "sdk/animation/QelAnimCurveKey.h"
#include "sdk/animation/ZFCurveTangent.h"
#include "sdk/core/QelTime.h"
#include "sdk/object/QelObject.h"

class QelAnimCurveKeyImpl;
class QelNativeFile;
class QelScene;
class QelStatus;

class QelAnimCurveBase : public QelObject {
public:
    static QelClassId ClassId;

    QelClassId GetClassId() const override { return ClassId; }
    // The base Construct, then extrapolation constant with count 0 on both sides.
    void Construct(const QelObject* source) override;
    // The base Copy and the four extrapolation values, for an object of exactly this class.
    QelObject& Copy(const QelObject& other) override;

    // 1 constant, 2 repetition, 3 mirror repetition, 4 keep slope.
    int GetPreExtrapolation() const { return mPreExtrapolation; }
    void SetPreExtrapolation(int mode) { mPreExtrapolation = mode; }
    int GetPreExtrapolationCount() const { return mPreExtrapolationCount; }
    void SetPreExtrapolationCount(int count) { mPreExtrapolationCount = count; }
    int GetPostExtrapolation() const { return mPostExtrapolation; }
    void SetPostExtrapolation(int mode) { mPostExtrapolation = mode; }
    int GetPostExtrapolationCount() const { return mPostExtrapolationCount; }
    void SetPostExtrapolationCount(int count) { mPostExtrapolationCount = count; }

protected:
    QelAnimCurveBase(QelManager* manager, const char* name) : QelObject(manager, name) {}
    ~QelAnimCurveBase() override = default;

    int32_t mPreExtrapolation = 1;
    int32_t mPreExtrapolationCount = 0;
    int32_t mPostExtrapolation = 1;
    int32_t mPostExtrapolationCount = 0;
};

class QelAnimCurve : public QelAnimCurveBase {
public:
    static QelClassId ClassId;

    // A curve in the scene's manager, connected to the scene; null without scene or manager.
    static QelAnimCurve* Create(QelScene* scene, const char* name);

    QelClassId GetClassId() const override { return ClassId; }

    virtual void KeyClear() = 0;
    virtual int KeyGetCount() const = 0;
    // -1 for a key without implementation object; otherwise the new key's index.
    virtual int KeyAdd(QelTime time, const QelAnimCurveKey& key, int* cursor = nullptr) = 0;
    virtual bool KeySet(int index, const QelAnimCurveKey& key) = 0;
    virtual bool KeyRemoveRange(int first, int last) = 0;
    virtual bool KeyRemove(int index) = 0;
    virtual QelTime KeyGetTime(int index) const = 0;
    // No reordering and no check against the neighbours.
    virtual void KeySetTime(int index, QelTime time) = 0;
    virtual float Evaluate(QelTime time, int* cursor = nullptr) const = 0;
    virtual float EvaluateAtIndex(double index) const = 0;
    // False with fewer than two keys.
    virtual bool GetTimeInterval(QelTime& start, QelTime& stop) const = 0;
    // The native curve record of the object's "AnimationCurve" block: the array form, 4007 for
    // files of the older version name (olderKeyFormat), else 4008; no colour. False without core.
    virtual bool StoreRecord(QelNativeFile* file, bool olderKeyFormat) = 0;
    // Reads the record when the block has one (false otherwise, or without core); the object's
    // extrapolation values then follow the core's. Damage is reported into the status when given.
    virtual bool RetrieveRecord(QelNativeFile* file, QelStatus* status = nullptr) = 0;
    virtual void ResizeKeyBuffer(int count) = 0;
    virtual void KeyModifyBegin() = 0;
    virtual void KeyModifyEnd() = 0;
    // A key in the initial key state at the time; its index.
    virtual int KeyAddDefault(QelTime time, int* cursor = nullptr) = 0;
    virtual void KeySetAll(int index, QelTime time, float value, uint32_t interpolation, uint32_t tangentMode,
                           float data0, float data1, uint32_t weightedBits, float rightWeight, float nextLeftWeight,
                           float rightVelocity, float nextLeftVelocity) = 0;
    virtual int KeyInsert(QelTime time, int* cursor = nullptr) = 0;
    virtual double KeyFind(QelTime time, int* cursor = nullptr) const = 0;
    virtual bool KeyScaleValues(float factor) = 0;
    virtual bool KeyScaleValuesAndSlopes(float factor) = 0;
    virtual void KeySetTCB(int index, QelTime time, float value, float tension, float continuity, float bias) = 0;
    virtual uint32_t KeyGetInterpolation(int index) const = 0;
    virtual void KeySetInterpolation(int index, uint32_t interpolation) = 0;
    virtual uint32_t KeyGetConstantMode(int index) const = 0;
    virtual uint32_t KeyGetTangentMode(int index, bool includeExtras = false) const = 0;
    virtual void KeySetConstantMode(int index, uint32_t mode) = 0;
    // An automatic mode also gets GenericTimeIndependent.
    virtual void KeySetTangentMode(int index, uint32_t mode) = 0;
    virtual QelAnimCurveKey KeyGet(int index) const = 0;
    virtual float KeyGetValue(int index) const = 0;
    virtual void KeySetValue(int index, float value) = 0;
    virtual void KeyOffsetValue(int index, float offset) = 0;
    virtual void KeyScaleValue(int index, float factor) = 0;
    virtual void KeyScaleTangent(int index, float factor) = 0;
    virtual void KeySetBreak(int index, bool on) = 0;
    virtual bool KeyGetBreak(int index) const = 0;
    virtual float KeyGetLeftSlope(int index) const = 0;
    virtual void KeySetLeftSlope(int index, float slope) = 0;
    virtual float KeyGetLeftAutoValue(int index, bool withClamp = false) const = 0;
    virtual ZFCurveTangent KeyGetLeftTangent(int index) const = 0;
    virtual void KeySetLeftTangent(int index, const ZFCurveTangent& tangent, bool force = false) = 0;
    virtual float KeyGetRightSlope(int index) const = 0;
    virtual void KeySetRightSlope(int index, float slope) = 0;
    virtual float KeyGetRightAutoValue(int index, bool withClamp = false) const = 0;
    virtual ZFCurveTangent KeyGetRightTangent(int index) const = 0;
    virtual void KeySetRightTangent(int index, const ZFCurveTangent& tangent, bool force = false) = 0;
    virtual bool KeyIsLeftWeighted(int index) const = 0;
    virtual bool KeyIsRightWeighted(int index) const = 0;
    virtual float KeyGetLeftWeight(int index) const = 0;
    virtual float KeyGetRightWeight(int index) const = 0;
    virtual void KeySetLeftWeight(int index, float weight, bool keepHandle = false) = 0;
    virtual void KeySetRightWeight(int index, float weight, bool keepHandle = false) = 0;
    virtual float KeyGetLeftVelocity(int index) const = 0;
    virtual float KeyGetRightVelocity(int index) const = 0;
    virtual float EvaluateSlopeLeft(QelTime time, int* cursor = nullptr) const = 0;
    virtual float EvaluateSlopeRight(QelTime time, int* cursor = nullptr) const = 0;
    // The base copy, then the other's core (with or without its keys).
    virtual void CopyFrom(const QelAnimCurve& other, bool withKeys) = 0;
    // The destination property of that index read as a float, else the default value.
    virtual float GetValue(int destinationIndex = 0) const = 0;
    // Into the destination property of that index when there is one, else the default value.
    virtual void SetValue(float value, int destinationIndex = 0) = 0;
    virtual int KeyAddImpl(QelTime time, const QelAnimCurveKeyImpl& key, int* cursor = nullptr) = 0;
    virtual bool KeySetImpl(int index, const QelAnimCurveKeyImpl& key) = 0;

protected:
    QelAnimCurve(QelManager* manager, const char* name) : QelAnimCurveBase(manager, name) {}
    ~QelAnimCurve() override = default;
};
