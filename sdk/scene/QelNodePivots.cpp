#include "sdk/scene/QelNodePivots.h"

#include "sdk/core/QelMemory.h"

namespace {

constexpr QelVector4 kZero(0.0, 0.0, 0.0, 1.0);
constexpr QelVector4 kUnit(1.0, 1.0, 1.0, 1.0);

// Stands for every set without a record; its state field is rewritten on each use.
QelNodePivot& SharedDefault()
{
    static QelNodePivot record = [] {
        QelNodePivot r{};
        r.Reset();
        return r;
    }();
    return record;
}

bool EqualsXYZ(const QelVector4& a, const QelVector4& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

} // namespace

QelNodePivot* QelNodePivot::Create()
{
    auto* pivot = static_cast<QelNodePivot*>(QelMalloc(sizeof(QelNodePivot)));
    if (!pivot) return nullptr;
    for (QelVector4*& v : pivot->vectors) v = nullptr;
    pivot->Reset();
    return pivot;
}

void QelNodePivot::Destroy(QelNodePivot* pivot)
{
    if (!pivot) return;
    pivot->Reset();
    QelFree(pivot);
}

void QelNodePivot::Reset()
{
    for (QelVector4*& v : vectors) {
        QelFree(v);
        v = nullptr;
    }
    rotationOrder = 0;
    rotationSpaceForLimitOnly = false;
    quaternionInterpolation = 0;
    state = 1;
}

const QelVector4& QelNodePivot::Get(Slot slot) const
{
    return vectors[slot] ? *vectors[slot] : Default(slot);
}

const QelVector4& QelNodePivot::Default(Slot slot) { return slot == kGeometricScaling ? kUnit : kZero; }

QelNodePivots::~QelNodePivots()
{
    QelNodePivot::Destroy(mRecord[0]);
    QelNodePivot::Destroy(mRecord[1]);
}

QelNodePivot& QelNodePivots::Get(int set)
{
    QelNodePivot* record = GetRecord(set);
    if (!record && Valid(set) && !mDefault[set]) record = Touch(set);
    // Out of memory falls back on the shared record, so readers still see defaults.
    QelNodePivot& result = record ? *record : SharedDefault();
    result.state = GetState(set);
    return result;
}

const QelNodePivot& QelNodePivots::Peek(int set) const
{
    QelNodePivot* record = GetRecord(set);
    return record ? *record : SharedDefault();
}

QelNodePivot* QelNodePivots::Touch(int set)
{
    if (!Valid(set)) return nullptr;
    mDefault[set] = false;
    if (!mRecord[set]) {
        mRecord[set] = QelNodePivot::Create();
        if (mRecord[set]) mRecord[set]->state = mState[set];
    }
    return mRecord[set];
}

void QelNodePivots::SetVector(int set, QelNodePivot::Slot slot, const QelVector4& value)
{
    if (!Valid(set) || slot < 0 || slot >= QelNodePivot::kSlotCount) return;
    if (mDefault[set] && EqualsXYZ(value, QelNodePivot::Default(slot))) return;
    QelNodePivot* record = Touch(set);
    if (!record) return;
    QelVector4*& stored = record->vectors[slot];
    if (!stored) {
        stored = static_cast<QelVector4*>(QelMalloc(sizeof(QelVector4)));
        if (!stored) return;
    }
    *stored = value;
}

void QelNodePivots::SetRotationOrder(int set, int order)
{
    if (!Valid(set) || (mDefault[set] && order == 0)) return;
    if (QelNodePivot* record = Touch(set)) record->rotationOrder = order;
}

void QelNodePivots::SetQuaternionInterpolation(int set, int mode)
{
    if (!Valid(set) || (mDefault[set] && mode == 0)) return;
    if (QelNodePivot* record = Touch(set)) record->quaternionInterpolation = mode;
}

void QelNodePivots::SetRotationSpaceForLimitOnly(int set, bool on)
{
    if (QelNodePivot* record = Touch(set)) record->rotationSpaceForLimitOnly = on;
}

void QelNodePivots::SetState(int set, int state)
{
    if (!Valid(set) || state == 1) return;
    mState[set] = state;
    if (mRecord[set]) mRecord[set]->state = state;
}

void QelNodePivots::Reset()
{
    SharedDefault().Reset();
    for (int set = 0; set < 2; ++set) {
        mDefault[set] = true;
        mState[set] = 1;
        if (mRecord[set]) mRecord[set]->Reset();
    }
}
