// The public curve classes: the extrapolation part of QelAnimCurveBase and QelAnimCurveZFCurve,
// which forwards to its core.
#include "sdk/animation/QelAnimCurveZFCurve.h"

#include "sdk/animation/ZFCurve.h"
#include "sdk/core/QelMemory.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelScene.h"

#include <new>

QelClassId QelAnimCurveBase::ClassId;
QelClassId QelAnimCurve::ClassId;
QelClassId& QelAnimCurveZFCurve::ClassId = QelAnimCurve::ClassId;
QelClassId QelAnimCurveZFCurve::RegisteredClassId;

// ---- QelAnimCurveBase -------------------------------------------------------------------------

void QelAnimCurveBase::Construct(const QelObject* source)
{
    QelObject::Construct(source);
    mPreExtrapolation = 1;
    mPreExtrapolationCount = 0;
    mPostExtrapolation = 1;
    mPostExtrapolationCount = 0;
}

QelObject& QelAnimCurveBase::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    QelObject::Copy(other);
    const auto& curve = static_cast<const QelAnimCurveBase&>(other);
    mPreExtrapolation = curve.mPreExtrapolation;
    mPreExtrapolationCount = curve.mPreExtrapolationCount;
    mPostExtrapolation = curve.mPostExtrapolation;
    mPostExtrapolationCount = curve.mPostExtrapolationCount;
    return *this;
}

// ---- QelAnimCurve -------------------------------------------------------------------------------

QelAnimCurve* QelAnimCurve::Create(QelScene* scene, const char* name)
{
    return QelAnimCurveZFCurve::Create(static_cast<QelObject*>(scene), name);
}

// ---- QelAnimCurveZFCurve: creation --------------------------------------------------------------

QelAnimCurveZFCurve* QelAnimCurveZFCurve::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelAnimCurveZFCurve*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelAnimCurveZFCurve* QelAnimCurveZFCurve::Create(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelAnimCurveZFCurve*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelAnimCurveZFCurve::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelAnimCurveZFCurve));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelAnimCurveZFCurve(manager, name), source);
}

void QelAnimCurveZFCurve::CompleteRegistration()
{
    QelAnimCurve::ClassId.SetAllocateFunction(&QelAnimCurveZFCurve::Allocate);
    QelAnimCurveKeyImpl::InstallHooks();
}

void QelAnimCurveZFCurve::Construct(const QelObject* source)
{
    QelAnimCurveBase::Construct(source);
    mCore = ZFCurve::Create();
}

void QelAnimCurveZFCurve::Destruct(bool recursive)
{
    ZFCurve::Destroy(mCore);
    mCore = nullptr;
    QelAnimCurve::Destruct(recursive);
}

QelObject& QelAnimCurveZFCurve::Copy(const QelObject& other)
{
    if (CanCopyFrom(&other)) CopyFrom(static_cast<const QelAnimCurve&>(other), true);
    return *this;
}

void QelAnimCurveZFCurve::CopyFrom(const QelAnimCurve& other, bool withKeys)
{
    QelAnimCurveBase::Copy(other);
    if (!mCore) return;
    // Only implementation objects have a core to copy from.
    auto* source = const_cast<QelAnimCurveZFCurve*>(QelCast<QelAnimCurveZFCurve>(&other));
    if (!source || source == this) return;
    if (const ZFCurve* core = source->GetZFCurve()) mCore->CopyFrom(core, withKeys);
}

// ---- Core access -------------------------------------------------------------------------------

bool QelAnimCurveZFCurve::StoreRecord(QelNativeFile* file, bool olderKeyFormat)
{
    ZFCurve* core = GetZFCurve(); // the object's extrapolation goes with the record
    if (!core) return false;
    return core->WriteRecord(file, false, false,
                             olderKeyFormat ? ZFCurve::kKeyFormatArrays : ZFCurve::kKeyFormatCurrent);
}

bool QelAnimCurveZFCurve::RetrieveRecord(QelNativeFile* file, QelStatus* status)
{
    if (!mCore) return false;
    const bool read = mCore->ReadRecordIfPresent(file, false, false, status);
    mPreExtrapolation = mCore->GetPreExtrapolationMode();
    mPreExtrapolationCount = int32_t(mCore->GetPreExtrapolationCount());
    mPostExtrapolation = mCore->GetPostExtrapolationMode();
    mPostExtrapolationCount = int32_t(mCore->GetPostExtrapolationCount());
    return read;
}

ZFCurve* QelAnimCurveZFCurve::GetZFCurve()
{
    if (!mCore) return nullptr;
    // Mode, then count, on each side: four writes, each recorded as an attribute change.
    mCore->SetPreExtrapolation(mPreExtrapolation, mCore->GetPreExtrapolationCount());
    mCore->RecordChange(ZFCurveEventType::kKeyAttr, -1);
    mCore->SetPreExtrapolation(mPreExtrapolation, uint32_t(mPreExtrapolationCount));
    mCore->RecordChange(ZFCurveEventType::kKeyAttr, -1);
    mCore->SetPostExtrapolation(mPostExtrapolation, mCore->GetPostExtrapolationCount());
    mCore->RecordChange(ZFCurveEventType::kKeyAttr, -1);
    mCore->SetPostExtrapolation(mPostExtrapolation, uint32_t(mPostExtrapolationCount));
    mCore->RecordChange(ZFCurveEventType::kKeyAttr, -1);
    return mCore;
}

void QelAnimCurveZFCurve::SetZFCurve(ZFCurve* core)
{
    if (mCore && mCore != core) ZFCurve::Destroy(mCore);
    mCore = core;
}

const float* QelAnimCurveZFCurve::GetColor() const { return mCore ? mCore->GetColor() : nullptr; }

void QelAnimCurveZFCurve::SetColor(const float* rgb)
{
    if (mCore) mCore->SetColor(rgb);
}

// ---- Keys ---------------------------------------------------------------------------------------

void QelAnimCurveZFCurve::KeyClear()
{
    if (mCore) mCore->ClearKeys();
}

int QelAnimCurveZFCurve::KeyGetCount() const { return mCore ? mCore->GetKeyCount() : 0; }

int QelAnimCurveZFCurve::KeyAdd(QelTime time, const QelAnimCurveKey& key, int* cursor)
{
    if (!mCore) return 0;
    const QelAnimCurveKeyImpl* impl = key.GetImpl();
    return impl ? mCore->AddKeyData(time, impl->GetKeyData(), cursor) : -1;
}

bool QelAnimCurveZFCurve::KeySet(int index, const QelAnimCurveKey& key)
{
    const QelAnimCurveKeyImpl* impl = key.GetImpl();
    return mCore && impl && mCore->SetKeyData(index, impl->GetKeyData());
}

int QelAnimCurveZFCurve::KeyAddImpl(QelTime time, const QelAnimCurveKeyImpl& key, int* cursor)
{
    return mCore ? mCore->AddKeyData(time, key.GetKeyData(), cursor) : 0;
}

bool QelAnimCurveZFCurve::KeySetImpl(int index, const QelAnimCurveKeyImpl& key)
{
    return mCore && mCore->SetKeyData(index, key.GetKeyData());
}

bool QelAnimCurveZFCurve::KeyRemoveRange(int first, int last) { return mCore && mCore->RemoveKeyRange(first, last); }

bool QelAnimCurveZFCurve::KeyRemove(int index) { return mCore && mCore->RemoveKey(index); }

QelTime QelAnimCurveZFCurve::KeyGetTime(int index) const
{
    return mCore ? mCore->GetKeyTime(index) : QelTime(QelTime::kInfinite);
}

void QelAnimCurveZFCurve::KeySetTime(int index, QelTime time)
{
    if (mCore) mCore->PutKeyTime(index, time);
}

float QelAnimCurveZFCurve::Evaluate(QelTime time, int* cursor) const
{
    return mCore ? mCore->Evaluate(time, cursor) : 0.0f;
}

float QelAnimCurveZFCurve::EvaluateAtIndex(double index) const { return mCore ? mCore->EvaluateAtIndex(index) : 0.0f; }

bool QelAnimCurveZFCurve::GetTimeInterval(QelTime& start, QelTime& stop) const
{
    if (!mCore || mCore->GetKeyCount() < 2) return false;
    start = mCore->GetKeyTime(0);
    stop = mCore->GetKeyTime(mCore->GetKeyCount() - 1);
    return true;
}

void QelAnimCurveZFCurve::ResizeKeyBuffer(int count)
{
    if (mCore) mCore->ReserveKeys(count, false);
}

void QelAnimCurveZFCurve::KeyModifyBegin()
{
    if (mCore) mCore->BeginChanges();
}

void QelAnimCurveZFCurve::KeyModifyEnd()
{
    if (mCore) mCore->EndChanges();
}

int QelAnimCurveZFCurve::KeyAddDefault(QelTime time, int* cursor)
{
    if (!mCore) return 0;
    QelAnimCurveKeyImpl key;
    key.SetTime(time);
    return KeyAddImpl(time, key, cursor);
}

void QelAnimCurveZFCurve::KeySetAll(int index, QelTime time, float value, uint32_t interpolation,
                                    uint32_t tangentMode, float data0, float data1, uint32_t weightedBits,
                                    float rightWeight, float nextLeftWeight, float rightVelocity,
                                    float nextLeftVelocity)
{
    if (mCore)
        mCore->SetKey(index, time, value, interpolation, tangentMode, data0, data1, weightedBits, rightWeight,
                      nextLeftWeight, rightVelocity, nextLeftVelocity);
}

int QelAnimCurveZFCurve::KeyInsert(QelTime time, int* cursor) { return mCore ? mCore->InsertKey(time, cursor) : 0; }

double QelAnimCurveZFCurve::KeyFind(QelTime time, int* cursor) const
{
    return mCore ? mCore->FindKeyIndex(time, cursor) : -1.0;
}

bool QelAnimCurveZFCurve::KeyScaleValues(float factor) { return mCore && mCore->ScaleKeyValues(false, factor); }

bool QelAnimCurveZFCurve::KeyScaleValuesAndSlopes(float factor)
{
    return mCore && mCore->ScaleKeyValuesAndSlopes(false, factor);
}

void QelAnimCurveZFCurve::KeySetTCB(int index, QelTime time, float value, float tension, float continuity, float bias)
{
    if (mCore) mCore->SetKeyTCB(index, time, value, tension, continuity, bias);
}

uint32_t QelAnimCurveZFCurve::KeyGetInterpolation(int index) const
{
    return mCore ? mCore->GetKeyFlags(index) & ZFCurveKeyFlag::kInterpolationMask : ZFCurveKeyFlag::kCubic;
}

void QelAnimCurveZFCurve::KeySetInterpolation(int index, uint32_t interpolation)
{
    if (mCore) mCore->SetKeyInterpolation(index, interpolation);
}

uint32_t QelAnimCurveZFCurve::KeyGetConstantMode(int index) const
{
    return mCore ? mCore->GetKeyFlags(index) & ZFCurveKeyFlag::kConstantNext : 0;
}

uint32_t QelAnimCurveZFCurve::KeyGetTangentMode(int index, bool includeExtras) const
{
    if (!mCore) return ZFCurveKeyFlag::kTangentAuto;
    return mCore->GetKeyFlags(index) &
           (includeExtras ? ZFCurveKeyFlag::kTangentModeMask : ZFCurveKeyFlag::kBasicModeMask);
}

void QelAnimCurveZFCurve::KeySetConstantMode(int index, uint32_t mode)
{
    if (mCore) mCore->SetKeyConstantMode(index, mode);
}

void QelAnimCurveZFCurve::KeySetTangentMode(int index, uint32_t mode)
{
    if (mCore) mCore->SetKeyTangentMode(index, mode, false);
}

QelAnimCurveKey QelAnimCurveZFCurve::KeyGet(int index) const
{
    QelAnimCurveKey key;
    QelAnimCurveKeyImpl* impl = key.GetImpl();
    if (mCore && impl) impl->SetKeyData(mCore->GetKeyData(index));
    return key;
}

float QelAnimCurveZFCurve::KeyGetValue(int index) const { return mCore ? mCore->GetKeyValue(index) : 0.0f; }

void QelAnimCurveZFCurve::KeySetValue(int index, float value)
{
    if (mCore) mCore->PutKeyValue(index, value);
}

void QelAnimCurveZFCurve::KeyOffsetValue(int index, float offset)
{
    if (mCore) mCore->PutKeyValue(index, mCore->GetKeyValue(index) + offset);
}

void QelAnimCurveZFCurve::KeyScaleValue(int index, float factor)
{
    if (mCore) mCore->PutKeyValue(index, mCore->GetKeyValue(index) * factor);
}

void QelAnimCurveZFCurve::KeyScaleTangent(int index, float factor)
{
    if (mCore) mCore->ScaleKeyTangent(index, factor);
}

void QelAnimCurveZFCurve::KeySetBreak(int index, bool on)
{
    if (mCore) mCore->SetKeyBreak(index, on);
}

bool QelAnimCurveZFCurve::KeyGetBreak(int index) const
{
    return mCore && (mCore->GetKeyFlags(index) & ZFCurveKeyFlag::kBreak) != 0;
}

float QelAnimCurveZFCurve::KeyGetLeftSlope(int index) const { return mCore ? mCore->GetLeftSlope(index) : 0.0f; }

void QelAnimCurveZFCurve::KeySetLeftSlope(int index, float slope)
{
    if (mCore) mCore->SetLeftSlope(index, slope);
}

float QelAnimCurveZFCurve::KeyGetLeftAutoValue(int index, bool withClamp) const
{
    return mCore ? mCore->GetLeftAutoValue(index, withClamp) : 0.0f;
}

ZFCurveTangent QelAnimCurveZFCurve::KeyGetLeftTangent(int index) const
{
    return mCore ? mCore->GetLeftTangent(index) : ZFCurveTangent();
}

void QelAnimCurveZFCurve::KeySetLeftTangent(int index, const ZFCurveTangent& tangent, bool force)
{
    if (mCore) mCore->SetLeftTangent(index, tangent, force);
}

float QelAnimCurveZFCurve::KeyGetRightSlope(int index) const { return mCore ? mCore->GetRightSlope(index) : 0.0f; }

void QelAnimCurveZFCurve::KeySetRightSlope(int index, float slope)
{
    if (mCore) mCore->SetRightSlope(index, slope);
}

float QelAnimCurveZFCurve::KeyGetRightAutoValue(int index, bool withClamp) const
{
    return mCore ? mCore->GetRightAutoValue(index, withClamp) : 0.0f;
}

ZFCurveTangent QelAnimCurveZFCurve::KeyGetRightTangent(int index) const
{
    return mCore ? mCore->GetRightTangent(index) : ZFCurveTangent();
}

void QelAnimCurveZFCurve::KeySetRightTangent(int index, const ZFCurveTangent& tangent, bool force)
{
    if (mCore) mCore->SetRightTangent(index, tangent, force);
}

bool QelAnimCurveZFCurve::KeyIsLeftWeighted(int index) const { return mCore && mCore->IsLeftWeighted(index); }

bool QelAnimCurveZFCurve::KeyIsRightWeighted(int index) const { return mCore && mCore->IsRightWeighted(index); }

float QelAnimCurveZFCurve::KeyGetLeftWeight(int index) const { return mCore ? mCore->GetLeftWeight(index) : 0.0f; }

float QelAnimCurveZFCurve::KeyGetRightWeight(int index) const { return mCore ? mCore->GetRightWeight(index) : 0.0f; }

void QelAnimCurveZFCurve::KeySetLeftWeight(int index, float weight, bool keepHandle)
{
    if (mCore) mCore->SetLeftWeight(index, weight, keepHandle);
}

void QelAnimCurveZFCurve::KeySetRightWeight(int index, float weight, bool keepHandle)
{
    if (mCore) mCore->SetRightWeight(index, weight, keepHandle);
}

float QelAnimCurveZFCurve::KeyGetLeftVelocity(int index) const { return mCore ? mCore->GetLeftVelocity(index) : 0.0f; }

float QelAnimCurveZFCurve::KeyGetRightVelocity(int index) const
{
    return mCore ? mCore->GetRightVelocity(index) : 0.0f;
}

float QelAnimCurveZFCurve::EvaluateSlopeLeft(QelTime time, int* cursor) const
{
    return mCore ? mCore->EvaluateSlopeLeft(time, cursor) : 0.0f;
}

float QelAnimCurveZFCurve::EvaluateSlopeRight(QelTime time, int* cursor) const
{
    return mCore ? mCore->EvaluateSlopeRight(time, cursor) : 0.0f;
}

// ---- Value --------------------------------------------------------------------------------------

// Destination properties exclude root properties: the scene a curve belongs to holds no value.
float QelAnimCurveZFCurve::GetValue(int destinationIndex) const
{
    const QelProperty destination = GetRootProperty().GetDestinationProperty(destinationIndex);
    if (destination.IsValid()) return destination.Get<float>();
    return mCore ? mCore->GetDefaultValue() : 0.0f;
}

void QelAnimCurveZFCurve::SetValue(float value, int destinationIndex)
{
    QelProperty destination = GetRootProperty().GetDestinationProperty(destinationIndex);
    if (destination.IsValid())
        destination.Set(&value, kQelValueFloat, true);
    else if (mCore)
        mCore->SetDefaultValue(value);
}
