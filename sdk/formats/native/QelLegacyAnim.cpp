#include "sdk/formats/native/QelLegacyAnim.h"

#include "sdk/animation/QelAnimCurveFilterConstantKeyReducer.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimCurveZFCurve.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/core/QelTimeSpan.h"
#include "sdk/object/QelObject.h"
#include "sdk/object/QelProperty.h"

namespace {

ZFCurve* LegacyCoreOf(QelAnimCurve* curve)
{
    QelAnimCurveZFCurve* object = QelCast<QelAnimCurveZFCurve>(curve);
    return object ? object->GetZFCurve() : nullptr;
}

// The first curve node among the property's sources.
QelAnimCurveNode* LegacyFirstCurveNode(const QelProperty& property)
{
    return static_cast<QelAnimCurveNode*>(property.GetSourceObject(QelAnimCurveNode::ClassId, 0));
}

bool LegacyChannelKeyed(const QelAnimCurveNode* node, int channel)
{
    const QelAnimCurve* curve = node->GetCurve(channel, 0);
    return curve && curve->KeyGetCount() > 0;
}

// The base curves of a layered core tree take the keys its whole chain plots to over start..stop.
// The curves keep their identity (they may be the cores of curve objects) and their settings.
void LegacyMergeIntoBase(ZFCurveNode* tree, QelTime start, QelTime stop)
{
    ZFCurveNode* plotted = tree->CloneTree(false, false, true, -1);
    if (!plotted) return;
    tree->PlotLayers(nullptr, 0, 0, start, stop, ZFCurveNode::GetPlotPeriod(), plotted, nullptr, true, nullptr);
    const bool leaf = tree->GetCount() == 0;
    const int channels = tree->GetChannelCount();
    for (int c = 0; c < channels; ++c) {
        ZFCurveNode* base = leaf ? tree : tree->Get(c);
        ZFCurveNode* from = leaf ? plotted : plotted->Get(c);
        ZFCurve* to = base ? base->GetCurve() : nullptr;
        const ZFCurve* keys = from ? from->GetCurve() : nullptr;
        if (!to || !keys) continue;
        to->ClearKeys();
        to->ReserveKeys(keys->GetKeyCount(), false);
        to->BeginChanges();
        for (int k = 0; k < keys->GetKeyCount(); ++k) to->AppendKeyFrom(keys->GetKeyTime(k), keys, k);
        to->EndChanges();
    }
    ZFCurveNode::Destroy(plotted);
    tree->InvalidateCache(0, true);
}

// One stack's copy of one source curve node in the layer: every property it animates gets a
// curve node there with its settings and the keys of start..stop. A code of SplitTakes.
int LegacySplitCurveNode(QelAnimCurveNode* node, QelAnimLayer* layer, QelTime start, QelTime stop)
{
    if (node->IsComposite()) return QelLegacyAnim::kSplitCurveNodeSkipped;
    const QelProperty& root = node->GetRootProperty();
    for (int p = 0; p < root.GetDestinationPropertyCount(); ++p) {
        const QelProperty property = root.GetDestinationProperty(p);
        QelAnimCurveNode* made = property.GetCurveNode(layer, true);
        if (!made) return QelLegacyAnim::kSplitCreationFailed;
        made->Copy(*node);
        if (!node->IsAnimated()) continue;
        for (int c = 0; c < node->GetChannelsCount(); ++c) {
            for (int k = 0; k < node->GetCurveCount(c); ++k) {
                QelAnimCurve* from = node->GetCurve(c, k);
                QelAnimCurve* to = from ? made->CreateCurve(made->GetName(), c) : nullptr;
                if (!to) return QelLegacyAnim::kSplitCreationFailed;
                to->KeyModifyBegin();
                for (int i = 0; i < from->KeyGetCount(); ++i) {
                    const QelTime t = from->KeyGetTime(i);
                    if (t >= start && t <= stop) to->KeyAdd(t, from->KeyGet(i));
                }
                to->KeyModifyEnd();
            }
        }
    }
    return QelLegacyAnim::kSplitDone;
}

} // namespace

bool QelLegacyAnim::IsObjectAnimated(const QelObject* object)
{
    if (!object) return false;
    for (QelProperty p = object->GetFirstProperty(); p.IsValid(); p = object->GetNextProperty(p)) {
        if (!p.GetFlag(kQelPropertyFlagAnimatable)) continue;
        const QelAnimCurveNode* node = LegacyFirstCurveNode(p);
        if (!node) continue;
        for (int c = 0; c < node->GetChannelsCount(); ++c)
            if (LegacyChannelKeyed(node, c)) return true;
    }
    return false;
}

bool QelLegacyAnim::IsPropertyAnimated(const QelObject* object, const char* propertyName, const char* channelName)
{
    if (!object || !propertyName) return false;
    const QelProperty p = object->FindProperty(propertyName);
    if (!p.IsValid() || !p.GetFlag(kQelPropertyFlagAnimatable)) return false;
    const QelAnimCurveNode* node = LegacyFirstCurveNode(p);
    if (!node) return false;
    const int channel = node->GetChannelIndex(channelName);
    return channel >= 0 && LegacyChannelKeyed(node, channel);
}

void QelLegacyAnim::ShareAnimation(QelProperty& destination, const QelProperty& source, QelAnimStack* stack)
{
    if (!stack || !destination.IsValid() || !source.IsValid()) return;
    for (int l = 0; l < stack->GetLayerCount(); ++l) {
        QelAnimLayer* layer = stack->GetLayer(l);
        QelAnimCurveNode* from = source.GetCurveNode(layer, false);
        QelAnimCurveNode* to = from ? destination.GetCurveNode(layer, true) : nullptr;
        if (!to) continue;
        for (int c = 0; c < from->GetChannelsCount(); ++c)
            for (int k = 0; k < from->GetCurveCount(c); ++k)
                if (QelAnimCurve* curve = from->GetCurve(c, k)) to->ConnectToChannel(curve, c);
    }
}

void QelLegacyAnim::MergeLayers(QelObject* object, QelAnimLayer* layer)
{
    if (!object || !layer) return;
    for (QelProperty p = object->GetFirstProperty(); p.IsValid(); p = object->GetNextProperty(p)) {
        QelAnimCurveNode* node = p.GetCurveNode(layer, false);
        ZFCurveNode* tree = node ? node->PeekZFCurveNode() : nullptr;
        if (!tree || !tree->GetNextLayer()) continue;
        QelTime start, stop;
        (tree->GetTimeWarp() ? tree->GetTimeWarp() : tree)->GetKeyTimeSpan(start, stop);
        // Nothing keyed: plotting would only empty the base.
        if (start > stop) continue;
        LegacyMergeIntoBase(tree, start, stop);
        ZFCurveNode::ApplyRotationFilter(tree, QelTime(QelTime::kMinusInfinite), QelTime(QelTime::kInfinite));
        if (ZFCurveNode::GetReduceKeysAfterConversion()) {
            QelAnimCurveFilterConstantKeyReducer reducer;
            reducer.ApplyToCurveNode(node);
        }
    }
}

int QelLegacyAnim::SplitTakes(QelObject* container, const QelLegacyTake* takes, int count, QelAnimStack* source,
                              QelArray<QelAnimStack*>& stacks)
{
    if (!container || !takes || count == 0 || !source) return kSplitNothingToDo;
    if (count < 0) return kSplitDone;
    int result = kSplitDone;
    for (int t = 0; t < count; ++t) {
        const QelLegacyTake& take = takes[t];
        QelAnimStack* stack = QelAnimStack::CreateInContainer(container, take.name);
        if (!stack) return kSplitCreationFailed;
        const QelString empty;
        stack->Description.Set(&empty, kQelValueString, false);
        stack->SetLocalTimeSpan(QelTimeSpan(take.start, take.stop));
        stack->SetReferenceTimeSpan(QelTimeSpan(take.start, take.stop));
        stacks.Add(stack);
        for (int l = 0; l < source->GetLayerCount(); ++l) {
            QelAnimLayer* from = source->GetLayer(l);
            QelAnimLayer* to = from ? QelAnimLayer::CreateInContainer(container, from->GetName()) : nullptr;
            if (!to) return kSplitCreationFailed;
            to->Copy(*from);
            stack->AddMember(to);
            const QelProperty& members = from->GetRootProperty();
            for (int i = 0; i < members.GetSourceObjectCount(QelAnimCurveNode::ClassId); ++i) {
                auto* node = static_cast<QelAnimCurveNode*>(members.GetSourceObject(QelAnimCurveNode::ClassId, i));
                const int code = node ? LegacySplitCurveNode(node, to, take.start, take.stop) : kSplitDone;
                if (code == kSplitCreationFailed) return code;
                if (code != kSplitDone) result = code;
            }
        }
    }
    return result;
}

bool QelLegacyAnim::CurvesEqual(QelAnimCurve* a, QelAnimCurve* b)
{
    const ZFCurve* first = LegacyCoreOf(a);
    const ZFCurve* second = LegacyCoreOf(b);
    return first && second && first->HasSameKeys(second);
}

void QelLegacyAnim::RekeyInto(QelAnimCurve* source, QelAnimCurve* target, QelTime start, QelTime stop,
                              QelTime period, uint32_t interpolation, uint32_t tangentMode, bool end)
{
    const ZFCurve* from = LegacyCoreOf(source);
    ZFCurve* to = LegacyCoreOf(target);
    if (from && to) from->Resample(to, start, stop, period, interpolation, tangentMode, end);
}

void QelLegacyAnim::RekeyKeepingTangents(QelAnimCurve* source, QelAnimCurve* target, QelTime start, QelTime stop,
                                         QelTime period, bool end)
{
    const ZFCurve* from = LegacyCoreOf(source);
    ZFCurve* to = LegacyCoreOf(target);
    if (from && to) from->ResampleKeepTangents(to, start, stop, period, end);
}

void QelLegacyAnim::RekeyInPlace(QelAnimCurve* curve, QelTime period, QelTime start, QelTime stop, bool snap)
{
    ZFCurve* core = LegacyCoreOf(curve);
    if (!core || core->GetKeyCount() == 0 || period.Get() <= 0) return;
    if (start.Get() <= QelTime::kMinusInfinite) start = core->GetKeyTime(0);
    if (stop.Get() >= QelTime::kInfinite) stop = core->GetKeyTime(core->GetKeyCount() - 1);
    const int64_t p = period.Get();
    if (snap && start.Get() % p != 0) {
        // Up to the next multiple, for negative starts too.
        const int64_t down = start.Get() / p * p - (start.Get() < 0 ? p : 0);
        int64_t up = 0;
        if (__builtin_add_overflow(down, p, &up)) return;
        start = QelTime(up);
    }
    // The curve resamples itself: it is evaluated on a copy while its keys are replaced. Keys stay
    // on the period grid: a stop between two grid points gets none of its own.
    core->Resample(core, start, stop, period, ZFCurveKeyFlag::kCubic, ZFCurveKeyFlag::kTangentAuto, false);
}
