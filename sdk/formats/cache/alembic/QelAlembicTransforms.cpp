// The transform part of the Alembic import: a transform node's local translation, rotation and
// scaling from a sample, and their keys over the archive's time range.
#include "sdk/formats/cache/alembic/QelAlembicImporter.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveFilterConstantKeyReducer.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimEvaluator.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/formats/cache/alembic/archive/AbcGeom.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <climits>
#include <vector>

using namespace Alembic::Abc;
using namespace Alembic::AbcGeom;

namespace {

constexpr const char* kChannels[] = {"X", "Y", "Z"};

struct Decomposed {
    double values[3][3]; // translation, rotation, scaling; x, y, z each
};

Decomposed Decompose(const XformSample& sample)
{
    V3d t, r, s;
    sample.decompose(t, r, s);
    return {{{t.x, t.y, t.z}, {r.x, r.y, r.z}, {s.x, s.y, s.z}}};
}

} // namespace

void QelAlembicImporter::SetNodeTransform(QelNode* node, const IObject& object, double time)
{
    const IXform xform(object);
    if (!node || !xform.valid()) return;
    XformSample sample;
    xform.getSchema().get(sample, ISampleSelector(time));
    const Decomposed d = Decompose(sample);
    node->LclTranslation.Set(QelDouble3(d.values[0][0], d.values[0][1], d.values[0][2]));
    node->LclRotation.Set(QelDouble3(d.values[1][0], d.values[1][1], d.values[1][2]));
    node->LclScaling.Set(QelDouble3(d.values[2][0], d.values[2][1], d.values[2][2]));
}

int64_t QelAlembicImporter::KeyBudget(uint64_t fileBytes)
{
    const uint64_t budget = fileBytes / 8;
    return budget < 65536 ? 65536 : budget > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(budget);
}

void QelAlembicImporter::AnimateNodeTransform(const QelTime& start, const QelTime& stop, const IObject& transform,
                                              QelNode* node, QelAnimLayer* layer, int64_t* budget)
{
    const IXform xform(transform);
    if (!xform.valid() || !node || !layer) return;
    const IXformSchema& schema = xform.getSchema();
    const TimeSamplingPtr sampling = schema.getTimeSampling();
    // Keys of a transform that never changes would all be reduced away again.
    if (schema.isConstant()) return;
    size_t limit = size_t(kMaxTransformKeys);
    if (budget && *budget < int64_t(limit)) limit = *budget > 0 ? size_t(*budget) : 0;

    // Key times: every step over the range, or an acyclic transform's own sample times.
    std::vector<QelTime> times;
    if (sampling->getTimeSamplingType().isAcyclic()) {
        const size_t count = schema.getNumSamples();
        for (size_t i = 0; i < count && times.size() < limit; ++i)
            times.push_back(QelAlembicSecondsToTime(sampling->getSampleTime(index_t(i))));
    } else {
        const int64_t step = QelAlembicSecondsToTime(sampling->getTimeSamplingType().getTimePerCycle()).Get();
        for (int64_t t = start.Get(); t <= stop.Get() && times.size() < limit;) {
            times.push_back(QelTime(t));
            // A step below one tick would never reach the stop. The distance left is taken unsigned
            // (t is not past the stop), so the file's extreme times cannot overflow it.
            if (step < 1 || uint64_t(stop.Get()) - uint64_t(t) < uint64_t(step)) break;
            t += step;
        }
    }

    if (budget) *budget -= int64_t(times.size());

    QelProperty* properties[3] = {&node->LclTranslation, &node->LclRotation, &node->LclScaling};
    QelAnimCurve* curves[3][3] = {};
    for (int c = 0; c < 3; ++c)
        for (int p = 0; p < 3; ++p) {
            properties[p]->GetCurveNode(layer, true);
            curves[c][p] = properties[p]->GetCurve(layer, properties[p]->GetName().Buffer(), kChannels[c], true);
            if (curves[c][p]) curves[c][p]->KeyModifyBegin();
        }
    XformSample sample;
    for (const QelTime& t : times) {
        schema.get(sample, ISampleSelector(t.GetSeconds()));
        const Decomposed d = Decompose(sample);
        for (int c = 0; c < 3; ++c)
            for (int p = 0; p < 3; ++p)
                if (QelAnimCurve* curve = curves[c][p]) curve->KeySetValue(curve->KeyAddDefault(t), float(d.values[p][c]));
    }
    for (int c = 0; c < 3; ++c)
        for (int p = 0; p < 3; ++p)
            if (curves[c][p]) curves[c][p]->KeyModifyEnd();

    QelAnimCurveFilterConstantKeyReducer reducer;
    for (QelProperty* property : properties) {
        QelAnimCurveNode* curveNode = property->GetCurveNode(layer, false);
        if (!curveNode) continue;
        reducer.ApplyToCurveNode(curveNode);
        if (curveNode->IsAnimated(false)) continue;
        for (const char* channel : kChannels)
            if (QelAnimCurve* curve = property->GetCurve(layer, property->GetName().Buffer(), channel, false))
                curve->Destroy();
        curveNode->Destroy();
        if (QelScene* scene = node->GetScene())
            if (QelAnimEvaluator* evaluator = scene->GetAnimationEvaluator()) evaluator->Reset();
    }
}
