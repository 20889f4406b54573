#include "sdk/animation/QelAnimStack.h"

#include "sdk/animation/QelAnimCurveZFCurve.h"
#include "sdk/animation/QelAnimEditCount.h"
#include "sdk/animation/QelAnimEvaluator.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/core/QelMemory.h"
#include "sdk/object/QelConnectEvent.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelTakeInfo.h"
#include "sdk/object/QelValueHolder.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <cstdint>
#include <new>
#include <vector>

QelClassId QelAnimStack::ClassId;

namespace {

struct AnimStackPropertyRow {
    const char* name;
    QelStandardDataType dataType;
    QelProperty QelAnimStack::*member;
};

constexpr AnimStackPropertyRow kAnimStackProperties[] = {
    {"Description", kQelDataTypeZString, &QelAnimStack::Description},
    {"LocalStart", kQelDataTypeTime, &QelAnimStack::LocalStart},
    {"LocalStop", kQelDataTypeTime, &QelAnimStack::LocalStop},
    {"ReferenceStart", kQelDataTypeTime, &QelAnimStack::ReferenceStart},
    {"ReferenceStop", kQelDataTypeTime, &QelAnimStack::ReferenceStop},
};

// Every default is empty: "" for the description, 0 for the times.
void WriteAnimStackDefault(QelProperty& property, const AnimStackPropertyRow& row, bool checkEqual)
{
    if (row.dataType == kQelDataTypeZString) {
        const QelString empty;
        property.Set(&empty, kQelValueString, checkEqual);
    } else {
        const QelTime zero(0);
        property.Set(&zero, kQelValueTime, checkEqual);
    }
}

bool WriteAnimStackSpan(QelProperty& start, QelProperty& stop, const QelTimeSpan& span)
{
    const QelTime first = span.GetStart();
    const QelTime last = span.GetStop();
    start.Set(&first, kQelValueTime, false);
    return stop.Set(&last, kQelValueTime, false);
}

} // namespace

QelAnimStack* QelAnimStack::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelAnimStack*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelAnimStack* QelAnimStack::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelAnimStack*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelAnimStack::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelAnimStack));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelAnimStack(manager, name), source);
}

void QelAnimStack::ConstructProperties(bool first)
{
    QelCollection::ConstructProperties(first);
    for (const AnimStackPropertyRow& row : kAnimStackProperties) {
        bool found = false;
        QelProperty property =
            QelProperty::Create(this, QelGetStandardDataType(row.dataType), row.name, "", true, &found);
        if (first || !found) WriteAnimStackDefault(property, row, false);
        property.ModifyFlag(kQelPropertyFlagDeclared, true);
        this->*row.member = property;
    }
}

bool QelAnimStack::ConnectNotify(const QelConnectEvent& event)
{
    if (event.kind == kQelConnectEnd || event.kind == kQelDisconnectEnd) QelAnimCountEdit();
    return QelCollection::ConnectNotify(event);
}

void QelAnimStack::Destruct(bool recursive)
{
    // A scene torn down as a whole goes with its stacks; its cache needs no care then.
    QelScene* scene = IsBulkTeardown() ? nullptr : GetScene();
    if (scene && scene->GetCurrentAnimationStack() == this) scene->SetCurrentAnimationStack(nullptr);
    QelCollection::Destruct(recursive);
}

void QelAnimStack::Reset(const QelTakeInfo* take)
{
    const QelString description = take ? take->mDescription : QelString();
    Description.Set(&description, kQelValueString, false);
    for (const AnimStackPropertyRow& row : kAnimStackProperties)
        if (row.dataType == kQelDataTypeTime) WriteAnimStackDefault(this->*row.member, row, false);
    if (!take) return;
    SetLocalTimeSpan(take->mLocalTimeSpan);
    SetReferenceTimeSpan(take->mReferenceTimeSpan);
}

QelTimeSpan QelAnimStack::GetLocalTimeSpan() const
{
    return QelTimeSpan(LocalStart.Get<QelTime>(), LocalStop.Get<QelTime>());
}

bool QelAnimStack::SetLocalTimeSpan(const QelTimeSpan& span) { return WriteAnimStackSpan(LocalStart, LocalStop, span); }

QelTimeSpan QelAnimStack::GetReferenceTimeSpan() const
{
    return QelTimeSpan(ReferenceStart.Get<QelTime>(), ReferenceStop.Get<QelTime>());
}

bool QelAnimStack::SetReferenceTimeSpan(const QelTimeSpan& span)
{
    return WriteAnimStackSpan(ReferenceStart, ReferenceStop, span);
}

int QelAnimStack::GetLayerCount() const { return GetSourceObjectCount<QelAnimLayer>(); }

QelAnimLayer* QelAnimStack::GetLayer(int index) const
{
    return index < 0 ? nullptr : GetSourceObject<QelAnimLayer>(index);
}

// ---- Baking ------------------------------------------------------------------------------------------

namespace {

// One property animated somewhere in the stack, with the curve nodes that animate it and the
// layers they were found in.
struct AnimStackBakeRecord {
    QelProperty property;
    std::vector<QelAnimCurveNode*> curveNodes;
    std::vector<QelAnimLayer*> layers;
};

struct AnimStackBakeSample {
    QelTime time;
    QelVector4 value;      // the node's local translation, rotation or scaling
    float values[16] = {}; // a property's components otherwise
    int valueCount = 0;
};

// The sample times start, start + period, ... below stop + period; 0 when the count does not fit
// (or the period is not positive).
int64_t AnimStackBakeSampleCount(QelTime start, QelTime stop, QelTime period)
{
    if (period.Get() <= 0) return 0;
    int64_t end = 0;
    if (__builtin_add_overflow(stop.Get(), period.Get(), &end)) end = INT64_MAX;
    if (start.Get() >= end) return 1;
    // The span may exceed 63 bits: divide in unsigned arithmetic.
    const uint64_t span = uint64_t(end) - uint64_t(start.Get());
    const uint64_t count = (span + uint64_t(period.Get()) - 1) / uint64_t(period.Get());
    return count > uint64_t(INT32_MAX) ? 0 : int64_t(count);
}

} // namespace

bool QelAnimStack::BakeLayers(QelAnimEvaluator* evaluator, QelTime start, QelTime stop, QelTime period)
{
    QelScene* scene = GetScene();
    const int layerCount = GetLayerCount();
    if (layerCount == 1 || !evaluator || !scene) return false;
    const int64_t sampleCount = AnimStackBakeSampleCount(start, stop, period);
    if (sampleCount <= 0) return false;

    QelAnimStack* previous = scene->GetCurrentAnimationStack();
    scene->SetCurrentAnimationStack(this);

    // The animated properties in first-seen order.
    std::vector<AnimStackBakeRecord> records;
    QelAnimLayer* baseLayer = GetLayer(0);
    for (int l = 0; l < layerCount; ++l) {
        QelAnimLayer* layer = GetLayer(l);
        if (!layer) continue;
        const QelProperty& members = layer->GetRootProperty();
        for (int i = 0, n = members.GetSourceObjectCount(QelAnimCurveNode::ClassId); i < n; ++i) {
            auto* curveNode = static_cast<QelAnimCurveNode*>(members.GetSourceObject(QelAnimCurveNode::ClassId, i));
            const QelProperty property = curveNode ? curveNode->GetRootProperty().GetDestinationProperty(0) : QelProperty();
            if (!property.IsValid()) continue;
            size_t r = 0;
            while (r < records.size() && records[r].property != property) ++r;
            if (r == records.size()) records.push_back({property, {}, {}});
            records[r].curveNodes.push_back(curveNode);
            records[r].layers.push_back(layer);
        }
    }
    if (records.empty()) {
        scene->SetCurrentAnimationStack(previous);
        return false;
    }

    std::vector<bool> baked(records.size(), false);
    auto* samples = static_cast<AnimStackBakeSample*>(
        QelCalloc(size_t(sampleCount) + 5, sizeof(AnimStackBakeSample)));
    if (!samples) {
        scene->SetCurrentAnimationStack(previous);
        return false;
    }
    for (int64_t j = 0; j < sampleCount + 5; ++j) new (samples + j) AnimStackBakeSample();
    for (size_t r = 0; r < records.size(); ++r) {
        AnimStackBakeRecord& record = records[r];
        if (record.layers.size() == 1 && record.layers[0] == baseLayer) continue;
        baked[r] = true;
        QelNode* node = QelCast<QelNode>(record.property.GetOwner());
        char kind = 0;
        if (node && record.property == node->LclTranslation) kind = 't';
        if (node && record.property == node->LclRotation) kind = 'r';
        if (node && record.property == node->LclScaling) kind = 's';

        QelTime t = start;
        for (int64_t j = 0; j < sampleCount; ++j, t = QelTime(t.Get() + period.Get())) {
            AnimStackBakeSample& sample = samples[j];
            sample.time = t;
            sample.valueCount = 0;
            if (kind == 't') sample.value = evaluator->GetNodeLocalTranslation(node, t);
            if (kind == 'r') sample.value = evaluator->GetNodeLocalRotation(node, t);
            if (kind == 's') sample.value = evaluator->GetNodeLocalScaling(node, t);
            if (kind) continue;
            const QelValueHolder* value = evaluator->GetPropertyValue(record.property, t);
            const int components = value ? value->GetComponentCount() : 0;
            if (components <= 0 || components > 16) continue;
            double read[16] = {};
            if (!value->Get(read, components == 1 ? kQelValueNumber
                                  : components == 2 ? kQelValueVector2
                                  : components == 3 ? kQelValueVector
                                  : components == 4 ? kQelValueVector4
                                                    : kQelValueMatrix))
                continue;
            for (int k = 0; k < components; ++k) sample.values[k] = float(read[k]);
            sample.valueCount = components;
        }

        QelAnimCurveNode* curveNode = record.property.CreateCurveNode(baseLayer);
        if (!curveNode) continue;
        const int channels = curveNode->GetChannelsCount();
        std::vector<QelAnimCurve*> curves(size_t(channels), nullptr);
        for (int k = 0; k < channels; ++k) {
            curves[size_t(k)] = curveNode->CreateCurve(curveNode->GetName(), k);
            if (!curves[size_t(k)]) continue;
            curves[size_t(k)]->ResizeKeyBuffer(int(sampleCount) + 2);
            curves[size_t(k)]->KeyModifyBegin();
        }
        for (int64_t j = 0; j < sampleCount; ++j) {
            const AnimStackBakeSample& sample = samples[j];
            for (int k = 0; k < channels; ++k) {
                if (!curves[size_t(k)]) continue;
                float v = 0.0f;
                if (kind) {
                    const double components[4] = {sample.value.x, sample.value.y, sample.value.z, sample.value.w};
                    v = k < 4 ? float(components[k]) : 0.0f;
                } else if (k < sample.valueCount) {
                    v = sample.values[k];
                }
                curves[size_t(k)]->KeyAdd(sample.time, QelAnimCurveKey(sample.time, v));
            }
        }
        for (QelAnimCurve* curve : curves)
            if (curve) curve->KeyModifyEnd();
    }
    QelFree(samples);

    // The former curve nodes of what was baked, then every layer but the base one.
    std::vector<QelAnimCurveNode*> doomed;
    for (size_t r = 0; r < records.size(); ++r) {
        if (!baked[r]) continue;
        for (QelAnimCurveNode* curveNode : records[r].curveNodes) {
            bool seen = false;
            for (QelAnimCurveNode* d : doomed) seen = seen || d == curveNode;
            if (!seen) doomed.push_back(curveNode);
        }
    }
    for (QelAnimCurveNode* curveNode : doomed) curveNode->Destroy(false);
    for (int l = GetLayerCount() - 1; l >= 1; --l)
        if (QelAnimLayer* layer = GetLayer(l)) layer->Destroy(false);
    evaluator->Reset();

    if (start != LocalStart.Get<QelTime>() || stop != LocalStop.Get<QelTime>()) {
        QelTimeSpan span{QelTime(QelTime::kInfinite), QelTime(QelTime::kMinusInfinite)};
        if (QelAnimLayer* base = GetLayer(0)) {
            const QelProperty& members = base->GetRootProperty();
            for (int i = 0, n = members.GetSourceObjectCount(QelAnimCurveNode::ClassId); i < n; ++i)
                if (auto* curveNode = static_cast<QelAnimCurveNode*>(members.GetSourceObject(QelAnimCurveNode::ClassId, i)))
                    curveNode->GetAnimationInterval(span);
        }
        LocalStart.Set(span.GetStart());
        LocalStop.Set(span.GetStop());
    }
    scene->SetCurrentAnimationStack(previous);
    return true;
}
