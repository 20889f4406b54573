// Key implementation object, its hooks, the public key value and ZFCurveKeyData::Set.
#include "sdk/animation/QelAnimCurveKey.h"

#include "sdk/core/QelMemory.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

using Flag = ZFCurveKeyFlag;

QelAnimCurveKeyHooks gHooks;

bool IsTcb(uint32_t flags) { return (flags & Flag::kBasicModeMask) == Flag::kTangentTCB; }

// The words of a key seen as an attribute, to reuse its half-word and storage rules.
ZFCurveKeyAttr AsAttr(const ZFCurveKeyData& key)
{
    ZFCurveKeyAttr a{};
    a.mFlags = key.mFlags;
    std::copy(key.mData, key.mData + 4, a.mData);
    return a;
}

void FromAttr(ZFCurveKeyData& key, const ZFCurveKeyAttr& a)
{
    key.mFlags = a.mFlags;
    std::copy(a.mData, a.mData + 4, key.mData);
}

QelAnimCurveKeyImpl* CopyOrNull(const QelAnimCurveKeyImpl* impl)
{
    if (!impl || !gHooks.createCopy) return nullptr;
    return gHooks.createCopy(impl);
}

} // namespace

void ZFCurveKeyData::Set(ZFCurveKeyData& record, QelTime time, float value, uint32_t interpolation,
                         uint32_t tangentMode, float rightSlope, float nextLeftSlope, uint32_t weightedBits,
                         float rightWeight, float nextLeftWeight, float rightVelocity, float nextLeftVelocity)
{
    record.mTime = time;
    record.mValue = value;
    ZFCurveKeyAttr a = AsAttr(record);
    a.Set(interpolation, tangentMode, rightSlope, nextLeftSlope, weightedBits, rightWeight, nextLeftWeight,
          rightVelocity, nextLeftVelocity);
    FromAttr(record, a);
}

QelAnimCurveKeyHooks& QelAnimCurveKeyGetHooks() { return gHooks; }

// ---- Implementation object -------------------------------------------------------------------------

QelAnimCurveKeyImpl::QelAnimCurveKeyImpl()
{
    mKey.mTime = QelTime(0);
    mKey.mValue = 0.0f;
    mKey.mFlags = kZFCurveDefaultKeyFlags;
    mKey.mData[0] = mKey.mData[1] = mKey.mData[3] = 0;
    mKey.mData[2] = kZFCurveDefaultWeights;
}

QelAnimCurveKeyImpl& QelAnimCurveKeyImpl::CopyFrom(const QelAnimCurveKeyImpl& other)
{
    SetTime(other.GetTime());
    mKey = other.mKey;
    return *this;
}

void QelAnimCurveKeyImpl::ResetWeightsAndVelocities()
{
    mKey.mFlags &= ~(Flag::kWeightedMask | Flag::kVelocityMask);
    mKey.mData[2] = kZFCurveDefaultWeights;
    mKey.mData[3] = 0;
}

void QelAnimCurveKeyImpl::SetTimeAndValue(QelTime time, float value)
{
    mKey.mTime = time;
    mKey.mValue = value;
    if (!Flag::IsCubic(mKey.mFlags)) ResetWeightsAndVelocities();
    uint32_t f = (mKey.mFlags & ~(Flag::kInterpolationMask | Flag::kTangentModeMask)) | Flag::kCubic;
    f |= Flag::kTangentAuto | Flag::kTimeIndependent;
    f &= ~(Flag::kWeightedMask | Flag::kVisibilityMask); // velocity bits stay
    mKey.mFlags = f;
    mKey.mData[0] = mKey.mData[1] = 0;
    mKey.mData[2] = kZFCurveDefaultWeights;
    mKey.mData[3] = 0;
}

void QelAnimCurveKeyImpl::SetTimeValueAndTcb(QelTime time, float value, float tension, float continuity, float bias)
{
    mKey.mTime = time;
    mKey.mValue = value;
    if (!Flag::IsCubic(mKey.mFlags)) ResetWeightsAndVelocities();
    mKey.mFlags = (mKey.mFlags & ~0x7D06u & ~Flag::kVisibilityMask) | Flag::kCubic | Flag::kTangentTCB;
    ZFCurveKeyAttr a = AsAttr(mKey);
    a.SetFloat(0, tension);
    a.SetFloat(1, continuity);
    a.SetFloat(2, bias);
    FromAttr(mKey, a);
}

void QelAnimCurveKeyImpl::SetInterpolationType(uint32_t interpolation)
{
    const uint32_t wanted = interpolation & Flag::kInterpolationMask;
    if (!Flag::IsCubic(mKey.mFlags) && wanted == Flag::kCubic) ResetWeightsAndVelocities();
    mKey.mFlags = (mKey.mFlags & ~Flag::kInterpolationMask) | wanted;
}

uint32_t QelAnimCurveKeyImpl::GetTangentKind(bool includeExtras) const
{
    return mKey.mFlags & (includeExtras ? Flag::kTangentModeMask : Flag::kBasicModeMask);
}

void QelAnimCurveKeyImpl::SetTangentKind(uint32_t mode)
{
    mKey.mFlags = (mKey.mFlags & ~Flag::kTangentModeMask) | (mode & Flag::kTangentModeMask);
}

void QelAnimCurveKeyImpl::SetWeightedMode(uint32_t mode, uint32_t mask)
{
    const uint32_t m = mask & Flag::kWeightedMask;
    mKey.mFlags = (mode & m) | (mKey.mFlags & ~m);
}

void QelAnimCurveKeyImpl::SetVelocityMode(uint32_t mode, uint32_t mask)
{
    const uint32_t m = mask & Flag::kVelocityMask;
    mKey.mFlags = (mode & m) | (mKey.mFlags & ~m);
}

void QelAnimCurveKeyImpl::SetWeightKeepingSlope(int index, double weight)
{
    if (index != 2 && index != 3) return;
    if (std::isnan(weight)) return;
    const double w = std::min(weight, 0.99);
    const double scaled = w * kZFCurveWeightScale;
    const int16_t q = int16_t(std::max(1.0, std::trunc(scaled)));
    ZFCurveKeyAttr a = AsAttr(mKey);
    // A small weight loses most of itself to truncation: scale the slope so slope x weight holds.
    if (w < 0.010001) {
        const int word = index - 2;
        a.SetFloat(word, float(double(a.GetFloat(word)) * scaled / double(q)));
    }
    if (index == 2) a.SetLow(2, q);
    else a.SetHigh(2, q);
    FromAttr(mKey, a);
}

void QelAnimCurveKeyImpl::SetConstantKind(uint32_t mode)
{
    mKey.mFlags = (mKey.mFlags & ~Flag::kConstantNext) | (mode & Flag::kConstantNext);
}

float QelAnimCurveKeyImpl::GetDataWord(int index) const
{
    const ZFCurveKeyAttr a = AsAttr(mKey);
    if (IsTcb(mKey.mFlags) || index < 2) return index >= 0 && index < 4 ? a.GetFloat(index) : 0.0f;
    switch (index) {
    case 2: return ZFCurveKeyAttr::StorageToReal(a.GetLow(2));
    case 3: return ZFCurveKeyAttr::StorageToReal(a.GetHigh(2));
    case 4: return ZFCurveKeyAttr::StorageToReal(a.GetLow(3));
    case 5: return ZFCurveKeyAttr::StorageToReal(a.GetHigh(3));
    default: return 0.0f;
    }
}

void QelAnimCurveKeyImpl::SetDataWord(int index, float value)
{
    ZFCurveKeyAttr a = AsAttr(mKey);
    if (IsTcb(mKey.mFlags) || index < 2) {
        if (index < 0 || index >= 4) return;
        a.SetFloat(index, value);
    } else {
        switch (index) {
        case 2: a.SetLow(2, ZFCurveKeyAttr::WeightToStorage(value)); break;
        case 3: a.SetHigh(2, ZFCurveKeyAttr::WeightToStorage(value)); break;
        case 4: a.SetLow(3, ZFCurveKeyAttr::VelocityToStorage(value)); break;
        case 5: a.SetHigh(3, ZFCurveKeyAttr::VelocityToStorage(value)); break;
        default: return;
        }
    }
    FromAttr(mKey, a);
}

void QelAnimCurveKeyImpl::SetShowTangents(uint32_t bits)
{
    mKey.mFlags = (mKey.mFlags & ~Flag::kVisibilityMask) | (bits & Flag::kVisibilityMask);
}

void QelAnimCurveKeyImpl::SetBroken(bool on)
{
    mKey.mFlags = on ? (mKey.mFlags | Flag::kBreak) : (mKey.mFlags & ~Flag::kBreak);
}

QelAnimCurveKeyImpl* QelAnimCurveKeyImpl::Duplicate() const
{
    void* memory = QelMalloc(sizeof(QelAnimCurveKeyImpl));
    if (!memory) return nullptr;
    auto* copy = new (memory) QelAnimCurveKeyImpl();
    copy->mKey = mKey;
    return copy;
}

QelAnimCurveKeyImpl* QelAnimCurveKeyImpl::Create()
{
    void* memory = QelMalloc(sizeof(QelAnimCurveKeyImpl));
    return memory ? new (memory) QelAnimCurveKeyImpl() : nullptr;
}

QelAnimCurveKeyImpl* QelAnimCurveKeyImpl::CreateCopy(const QelAnimCurveKeyImpl* key)
{
    return key ? key->Duplicate() : nullptr;
}

void QelAnimCurveKeyImpl::Release(QelAnimCurveKeyImpl* key)
{
    if (!key) return;
    key->~QelAnimCurveKeyImpl();
    QelFree(key);
}

void QelAnimCurveKeyImpl::InstallHooks()
{
    gHooks.create = &QelAnimCurveKeyImpl::Create;
    gHooks.createCopy = &QelAnimCurveKeyImpl::CreateCopy;
    gHooks.release = &QelAnimCurveKeyImpl::Release;
}

// ---- Public key value ----------------------------------------------------------------------------------

QelAnimCurveKey::QelAnimCurveKey() : mImpl(gHooks.create ? gHooks.create() : nullptr) {}

QelAnimCurveKey::QelAnimCurveKey(QelTime time, float value) : QelAnimCurveKey() { Set(time, value); }

QelAnimCurveKey::QelAnimCurveKey(QelAnimCurveKeyImpl* impl) : mImpl(impl) {}

QelAnimCurveKey::QelAnimCurveKey(const QelAnimCurveKey& other) : mImpl(CopyOrNull(other.mImpl)) {}

QelAnimCurveKey& QelAnimCurveKey::operator=(const QelAnimCurveKey& other)
{
    if (this == &other) return *this;
    if (mImpl && other.mImpl) {
        mImpl->CopyFrom(*other.mImpl);
        return *this;
    }
    QelAnimCurveKeyImpl* copy = CopyOrNull(other.mImpl);
    if (mImpl && gHooks.release) gHooks.release(mImpl);
    mImpl = copy;
    return *this;
}

QelAnimCurveKey::~QelAnimCurveKey()
{
    if (mImpl && gHooks.release) gHooks.release(mImpl);
}

void QelAnimCurveKey::Set(QelTime time, float value)
{
    if (mImpl) mImpl->SetTimeAndValue(time, value);
}
void QelAnimCurveKey::SetTCB(QelTime time, float value, float tension, float continuity, float bias)
{
    if (mImpl) mImpl->SetTimeValueAndTcb(time, value, tension, continuity, bias);
}
QelTime QelAnimCurveKey::GetTime() const { return mImpl ? mImpl->GetTime() : QelTime(0); }
void QelAnimCurveKey::SetTime(QelTime time)
{
    if (mImpl) mImpl->SetTime(time);
}
float QelAnimCurveKey::GetValue() const { return mImpl ? mImpl->GetKeyValue() : 0.0f; }
void QelAnimCurveKey::SetValue(float value)
{
    if (mImpl) mImpl->SetKeyValue(value);
}
uint32_t QelAnimCurveKey::GetInterpolation() const { return mImpl ? mImpl->GetInterpolationType() : 0; }
void QelAnimCurveKey::SetInterpolation(uint32_t interpolation)
{
    if (mImpl) mImpl->SetInterpolationType(interpolation);
}
uint32_t QelAnimCurveKey::GetTangentMode(bool includeExtras) const
{
    return mImpl ? mImpl->GetTangentKind(includeExtras) : 0;
}
void QelAnimCurveKey::SetTangentMode(uint32_t mode)
{
    if (mImpl) mImpl->SetTangentKind(mode);
}
uint32_t QelAnimCurveKey::GetTangentWeightMode() const { return mImpl ? mImpl->GetWeightedMode() : 0; }
void QelAnimCurveKey::SetTangentWeightMode(uint32_t mode, uint32_t mask)
{
    if (mImpl) mImpl->SetWeightedMode(mode, mask);
}
void QelAnimCurveKey::SetTangentWeightAndAdjustTangent(int index, double weight)
{
    if (mImpl) mImpl->SetWeightKeepingSlope(index, weight);
}
uint32_t QelAnimCurveKey::GetTangentVelocityMode() const { return mImpl ? mImpl->GetVelocityMode() : 0; }
void QelAnimCurveKey::SetTangentVelocityMode(uint32_t mode, uint32_t mask)
{
    if (mImpl) mImpl->SetVelocityMode(mode, mask);
}
uint32_t QelAnimCurveKey::GetConstantMode() const { return mImpl ? mImpl->GetConstantKind() : 0; }
void QelAnimCurveKey::SetConstantMode(uint32_t mode)
{
    if (mImpl) mImpl->SetConstantKind(mode);
}
float QelAnimCurveKey::GetDataFloat(int index) const { return mImpl ? mImpl->GetDataWord(index) : 0.0f; }
void QelAnimCurveKey::SetDataFloat(int index, float value)
{
    if (mImpl) mImpl->SetDataWord(index, value);
}
uint32_t QelAnimCurveKey::GetTangentVisibility() const { return mImpl ? mImpl->GetShowTangents() : 0; }
void QelAnimCurveKey::SetTangentVisibility(uint32_t bits)
{
    if (mImpl) mImpl->SetShowTangents(bits);
}
bool QelAnimCurveKey::GetBreak() const { return mImpl && mImpl->IsBroken(); }
void QelAnimCurveKey::SetBreak(bool on)
{
    if (mImpl) mImpl->SetBroken(on);
}
