// QelAnimCurveZFCurve: the implementation of QelAnimCurve over one owned ZFCurve core. Almost
// every operation forwards to the core; each answers a neutral value when the object has no core.
// The object's four extrapolation values are the ones owners edit: they are pushed into the core
// whenever the core is handed out (GetZFCurve), so code that works on the core obtains it there.
// Its class handle is QelAnimCurve's (ClassId names the same variable); the class's own record
// stays registered under its name through RegisteredClassId.
#pragma once

#include "sdk/animation/QelAnimCurve.h"

class ZFCurve;

class QelAnimCurveZFCurve : public QelAnimCurve {
public:
    // The same variable as QelAnimCurve::ClassId.
    static QelClassId& ClassId;
    // The record of the class's own row in the class table.
    static QelClassId RegisteredClassId;

    // QelManager::CreateObject with the class QelAnimCurve.
    static QelAnimCurveZFCurve* Create(QelManager* manager, const char* name);
    // In the container's manager, connected to it; null without container or manager.
    static QelAnimCurveZFCurve* Create(QelObject* container, const char* name);
    // The factory: also the allocate function of QelAnimCurve.
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);
    // The class-table step after this class's row: QelAnimCurve gets the factory, and the key
    // implementation hooks are installed.
    static void CompleteRegistration();

    QelClassId GetClassId() const override { return ClassId; }
    QelObject& Copy(const QelObject& other) override;
    void Construct(const QelObject* source) override;
    void Destruct(bool recursive) override;

    void KeyClear() override;
    int KeyGetCount() const override;
    int KeyAdd(QelTime time, const QelAnimCurveKey& key, int* cursor = nullptr) override;
    bool KeySet(int index, const QelAnimCurveKey& key) override;
    bool KeyRemoveRange(int first, int last) override;
    bool KeyRemove(int index) override;
    QelTime KeyGetTime(int index) const override;
    void KeySetTime(int index, QelTime time) override;
    float Evaluate(QelTime time, int* cursor = nullptr) const override;
    float EvaluateAtIndex(double index) const override;
    bool GetTimeInterval(QelTime& start, QelTime& stop) const override;
    bool StoreRecord(QelNativeFile* file, bool olderKeyFormat) override;
    bool RetrieveRecord(QelNativeFile* file, QelStatus* status = nullptr) override;
    void ResizeKeyBuffer(int count) override;
    void KeyModifyBegin() override;
    void KeyModifyEnd() override;
    int KeyAddDefault(QelTime time, int* cursor = nullptr) override;
    void KeySetAll(int index, QelTime time, float value, uint32_t interpolation, uint32_t tangentMode, float data0,
                   float data1, uint32_t weightedBits, float rightWeight, float nextLeftWeight, float rightVelocity,
                   float nextLeftVelocity) override;
    int KeyInsert(QelTime time, int* cursor = nullptr) override;
    double KeyFind(QelTime time, int* cursor = nullptr) const override;
    bool KeyScaleValues(float factor) override;
    bool KeyScaleValuesAndSlopes(float factor) override;
    void KeySetTCB(int index, QelTime time, float value, float tension, float continuity, float bias) override;
    uint32_t KeyGetInterpolation(int index) const override;
    void KeySetInterpolation(int index, uint32_t interpolation) override;
    uint32_t KeyGetConstantMode(int index) const override;
    uint32_t KeyGetTangentMode(int index, bool includeExtras = false) const override;
    void KeySetConstantMode(int index, uint32_t mode) override;
    void KeySetTangentMode(int index, uint32_t mode) override;
    QelAnimCurveKey KeyGet(int index) const override;
    float KeyGetValue(int index) const override;
    void KeySetValue(int index, float value) override;
    void KeyOffsetValue(int index, float offset) override;
    void KeyScaleValue(int index, float factor) override;
    void KeyScaleTangent(int index, float factor) override;
    void KeySetBreak(int index, bool on) override;
    bool KeyGetBreak(int index) const override;
    float KeyGetLeftSlope(int index) const override;
    void KeySetLeftSlope(int index, float slope) override;
    float KeyGetLeftAutoValue(int index, bool withClamp = false) const override;
    ZFCurveTangent KeyGetLeftTangent(int index) const override;
    void KeySetLeftTangent(int index, const ZFCurveTangent& tangent, bool force = false) override;
    float KeyGetRightSlope(int index) const override;
    void KeySetRightSlope(int index, float slope) override;
    float KeyGetRightAutoValue(int index, bool withClamp = false) const override;
    ZFCurveTangent KeyGetRightTangent(int index) const override;
    void KeySetRightTangent(int index, const ZFCurveTangent& tangent, bool force = false) override;
    bool KeyIsLeftWeighted(int index) const override;
    bool KeyIsRightWeighted(int index) const override;
    float KeyGetLeftWeight(int index) const override;
    float KeyGetRightWeight(int index) const override;
    void KeySetLeftWeight(int index, float weight, bool keepHandle = false) override;
    void KeySetRightWeight(int index, float weight, bool keepHandle = false) override;
    float KeyGetLeftVelocity(int index) const override;
    float KeyGetRightVelocity(int index) const override;
    float EvaluateSlopeLeft(QelTime time, int* cursor = nullptr) const override;
    float EvaluateSlopeRight(QelTime time, int* cursor = nullptr) const override;
    void CopyFrom(const QelAnimCurve& other, bool withKeys) override;
    float GetValue(int destinationIndex = 0) const override;
    void SetValue(float value, int destinationIndex = 0) override;
    int KeyAddImpl(QelTime time, const QelAnimCurveKeyImpl& key, int* cursor = nullptr) override;
    bool KeySetImpl(int index, const QelAnimCurveKeyImpl& key) override;

    // The core with the object's extrapolation values pushed into it; null without one.
    ZFCurve* GetZFCurve();
    // The core as it stands, for readers that must not change it; null without one.
    const ZFCurve* PeekZFCurve() const { return mCore; }
    // Takes ownership of the core; a different previous core is destroyed.
    void SetZFCurve(ZFCurve* core);
    // The core's three colour floats; null without core.
    const float* GetColor() const;
    void SetColor(const float* rgb);

protected:
    QelAnimCurveZFCurve(QelManager* manager, const char* name) : QelAnimCurve(manager, name) {}
    ~QelAnimCurveZFCurve() override = default;

private:
    ZFCurve* mCore = nullptr;
};
