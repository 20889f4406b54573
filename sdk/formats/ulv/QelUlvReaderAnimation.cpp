// The reader's key-framer tracks: a static value from the first key and, with Animation on, TCB
// curves at 30 frames per second in the take's layer; rotation keys turn on from the one before.
#include "sdk/formats/ulv/QelUlvReader.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveFilterKeyReducer.h"
#include "sdk/animation/QelAnimCurveFilterUnroll.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelQuaternion.h"
#include "sdk/core/QelVector4.h"
#include "sdk/formats/ulv/toolkit/QelUlvFile.h"
#include "sdk/formats/ulv/toolkit/QelUlvKeyFramer.h"
#include "sdk/formats/ulv/toolkit/QelUlvLight.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelMarker.h"
#include "sdk/scene/QelNode.h"

#include <climits>
#include <cmath>
#include <vector>

namespace {

// The keys a curve takes: each one later than the last one taken.
std::vector<uint32_t> UsedKeys(uint32_t count, const KeyHeaderulv* keys)
{
    std::vector<uint32_t> used;
    int64_t last = INT64_MIN;
    for (uint32_t k = 0; keys && k < count; ++k) {
        const int64_t frame = int32_t(keys[k].frame);
        if (frame <= last) continue;
        last = frame;
        used.push_back(k);
    }
    return used;
}

QelLight* LightOf(QelNode* node) { return node ? QelCast<QelLight>(node->GetNodeAttribute()) : nullptr; }
QelCamera* CameraOf(QelNode* node) { return node ? QelCast<QelCamera>(node->GetNodeAttribute()) : nullptr; }
QelMarker* MarkerOf(QelNode* node) { return node ? QelCast<QelMarker>(node->GetNodeAttribute()) : nullptr; }

} // namespace

void QelUlvReader::ConvertPosition(const float* value, double* out) const
{
    const double scale = mReferenceNode ? 1.0 : mUnitScale;
    out[0] = double(value[0]) * scale;
    out[1] = double(value[2]) * scale;
    out[2] = -double(value[1]) * scale;
}

void QelUlvReader::ApplyTrack(QelProperty& property, int channels, const uint32_t* used, uint32_t usedCount,
                              const KeyHeaderulv* keys, const double* converted, const double* staticValue,
                              bool rotation)
{
    if (channels == 3)
        property.Set(QelDouble3(staticValue[0], staticValue[1], staticValue[2]));
    else
        property.Set(staticValue[0]);
    if (!mAnimation || !mLayer || usedCount == 0) return;
    property.GetCurveNode(mLayer, true);
    static constexpr const char* kChannels[] = {"X", "Y", "Z"};
    QelAnimCurve* curves[3] = {};
    for (int c = 0; c < channels; ++c)
        curves[c] = channels == 3 ? property.GetCurve(mLayer, property.GetName().Buffer(), kChannels[c], true)
                                  : property.GetCurve(mLayer, true);
    for (int c = 0; c < channels; ++c) {
        QelAnimCurve* curve = curves[c];
        if (!curve) continue;
        curve->ResizeKeyBuffer(int(usedCount));
        curve->KeyModifyBegin();
        for (uint32_t i = 0; i < usedCount; ++i) {
            const KeyHeaderulv& key = keys[used[i]];
            QelTime time;
            time.SetTime(0, 0, 0, int64_t(int32_t(key.frame)), 0, QelTimeMode::Frames30);
            curve->KeySetTCB(int(i), time, float(converted[size_t(i) * size_t(channels) + size_t(c)]),
                             (key.flags & 1) ? key.tension : 0.0f, (key.flags & 2) ? key.continuity : 0.0f,
                             (key.flags & 4) ? key.bias : 0.0f);
        }
        curve->KeyModifyEnd();
    }
    if (rotation && curves[0] && curves[1] && curves[2]) {
        QelAnimCurveFilterUnroll unroll;
        unroll.SetQualityTest(true);
        unroll.SetPrecision(0.25);
        unroll.ApplyToCurves(curves, 3);
    }
    if (mFilter) {
        QelAnimCurveFilterKeyReducer reducer;
        reducer.SetPrecision(1.0);
        int count = 0;
        QelAnimCurve* present[3];
        for (int c = 0; c < channels; ++c)
            if (curves[c]) present[count++] = curves[c];
        if (count) reducer.ApplyToCurves(present, count);
    }
}

bool QelUlvReader::ReadPositionTrack(QelNode* node, uint32_t count, const KeyHeaderulv* keys, const float* values)
{
    if (!node) return true;
    const std::vector<uint32_t> used = UsedKeys(values ? count : 0, keys);
    std::vector<double> converted(used.size() * 3);
    for (size_t i = 0; i < used.size(); ++i) ConvertPosition(values + size_t(used[i]) * 3, &converted[i * 3]);
    double first[3] = {0, 0, 0};
    if (values && keys && count) ConvertPosition(values, first);
    ApplyTrack(node->LclTranslation, 3, used.data(), uint32_t(used.size()), keys, converted.data(), first, false);
    return true;
}

bool QelUlvReader::ReadScaleTrack(QelNode* node, uint32_t count, const KeyHeaderulv* keys, const float* values)
{
    if (!node) return true;
    const std::vector<uint32_t> used = UsedKeys(values ? count : 0, keys);
    auto convert = [](const float* v, double* out) {
        out[0] = v[0];
        out[1] = v[2];
        out[2] = v[1];
    };
    std::vector<double> converted(used.size() * 3);
    for (size_t i = 0; i < used.size(); ++i) convert(values + size_t(used[i]) * 3, &converted[i * 3]);
    double first[3] = {1, 1, 1};
    if (values && keys && count) convert(values, first);
    ApplyTrack(node->LclScaling, 3, used.data(), uint32_t(used.size()), keys, converted.data(), first, false);
    return true;
}

bool QelUlvReader::ReadRotationTrack(QelNode* node, uint32_t count, const KeyHeaderulv* keys, const float* values)
{
    if (!node) return true;
    // One key's turn: angle a about the axis, in the scene's axes.
    auto turn = [](const float* v) {
        QelVector4 axis(v[1], v[3], -double(v[2]), 0.0);
        axis.Normalize();
        const double half = -double(v[0]) / 2.0;
        return QelQuaternion(axis.x * std::sin(half), axis.y * std::sin(half), axis.z * std::sin(half), std::cos(half));
    };
    auto euler = [](const QelQuaternion& q, double* out) {
        QelAffineMatrix matrix;
        matrix.SetTQS(QelVector4(0, 0, 0, 0), q, QelVector4(1, 1, 1, 0));
        const QelVector4 r = matrix.GetRotation();
        out[0] = r.x;
        out[1] = r.y;
        out[2] = r.z;
    };
    const std::vector<uint32_t> used = UsedKeys(values ? count : 0, keys);
    std::vector<double> converted(used.size() * 3);
    QelQuaternion total(0.0, 0.0, 0.0, 1.0);
    for (size_t i = 0; i < used.size(); ++i) {
        total = turn(values + size_t(used[i]) * 4) * total;
        total.Normalize();
        euler(total, &converted[i * 3]);
    }
    double first[3] = {0, 0, 0};
    if (values && keys && count) euler(turn(values), first);
    ApplyTrack(node->LclRotation, 3, used.data(), uint32_t(used.size()), keys, converted.data(), first, true);
    return true;
}

bool QelUlvReader::ReadColorTrack(QelNode* node, uint32_t count, const KeyHeaderulv* keys, const float* values)
{
    QelLight* light = LightOf(node);
    QelMarker* marker = light ? nullptr : MarkerOf(node);
    if (!light && !marker) return false;
    QelProperty& property = light ? light->Color : marker->Color;
    const std::vector<uint32_t> used = UsedKeys(values ? count : 0, keys);
    std::vector<double> converted(used.size() * 3);
    for (size_t i = 0; i < used.size(); ++i)
        for (int c = 0; c < 3; ++c) converted[i * 3 + size_t(c)] = values[size_t(used[i]) * 3 + size_t(c)];
    double first[3] = {1, 1, 1};
    if (values && keys && count)
        for (int c = 0; c < 3; ++c) first[c] = values[c];
    ApplyTrack(property, 3, used.data(), uint32_t(used.size()), keys, converted.data(), first, false);
    return true;
}

namespace {

std::vector<double> SingleValues(const std::vector<uint32_t>& used, const float* values)
{
    std::vector<double> converted(used.size());
    for (size_t i = 0; i < used.size(); ++i) converted[i] = values[used[i]];
    return converted;
}

} // namespace

bool QelUlvReader::ReadHotspotTrack(QelNode* node, uint32_t count, const KeyHeaderulv* keys, const float* values)
{
    QelLight* light = LightOf(node);
    if (!light) return true;
    const std::vector<uint32_t> used = UsedKeys(values ? count : 0, keys);
    const std::vector<double> converted = SingleValues(used, values);
    const double first = values && keys && count ? double(values[0]) : 45.0;
    ApplyTrack(light->OuterAngle, 1, used.data(), uint32_t(used.size()), keys, converted.data(), &first, false);
    return true;
}

bool QelUlvReader::ReadFieldOfViewTrack(QelNode* node, uint32_t count, const KeyHeaderulv* keys, const float* values)
{
    QelCamera* camera = CameraOf(node);
    if (!camera) return true;
    const std::vector<uint32_t> used = UsedKeys(values ? count : 0, keys);
    const std::vector<double> converted = SingleValues(used, values);
    const double first = values && keys && count ? double(values[0]) : 45.0;
    ApplyTrack(camera->FieldOfView, 1, used.data(), uint32_t(used.size()), keys, converted.data(), &first, false);
    return true;
}

bool QelUlvReader::ReadRollTrack(QelNode* node, uint32_t count, const KeyHeaderulv* keys, const float* values)
{
    QelCamera* camera = CameraOf(node);
    if (!camera) return true;
    const std::vector<uint32_t> used = UsedKeys(values ? count : 0, keys);
    const std::vector<double> converted = SingleValues(used, values);
    const double first = values && keys && count ? double(values[0]) : 0.0;
    ApplyTrack(camera->Roll, 1, used.data(), uint32_t(used.size()), keys, converted.data(), &first, false);
    return true;
}

bool QelUlvReader::AnimateMeshNodes()
{
    for (int i = 0; i < mMeshMotions.GetCount() && i < mMeshNodes.GetCount(); ++i) {
        const ObjectMotionulv* motion = mMeshMotions[i];
        QelNode* node = mMeshNodes[i];
        ReadPositionTrack(node, motion->position.keyCount, motion->position.keys, motion->position.values);
        ReadRotationTrack(node, motion->rotation.keyCount, motion->rotation.keys, motion->rotation.values);
        ReadScaleTrack(node, motion->scale.keyCount, motion->scale.keys, motion->scale.values);
    }
    return true;
}

bool QelUlvReader::AnimateOmniLights()
{
    for (int i = 0; i < mOmniMotions.GetCount() && i < mOmniNodes.GetCount(); ++i) {
        const OmnilightMotionulv* motion = mOmniMotions[i];
        QelNode* node = mOmniNodes[i];
        ReadPositionTrack(node, motion->position.keyCount, motion->position.keys, motion->position.values);
        ReadColorTrack(node, motion->color.keyCount, motion->color.keys, motion->color.values);
        if (QelLight* light = LightOf(node))
            if (i < mOmniRecords.GetCount()) light->Intensity.Set(100.0 * double(mOmniRecords[i]->multiplier));
    }
    return true;
}

bool QelUlvReader::AnimateSpotLights()
{
    for (int i = 0; i < mSpotMotions.GetCount() && i < mSpotNodes.GetCount(); ++i) {
        const SpotlightMotionulv* motion = mSpotMotions[i];
        QelNode* node = mSpotNodes[i];
        ReadPositionTrack(node, motion->position.keyCount, motion->position.keys, motion->position.values);
        ReadColorTrack(node, motion->color.keyCount, motion->color.keys, motion->color.values);
        ReadHotspotTrack(node, motion->hotspot.keyCount, motion->hotspot.keys, motion->hotspot.values);
        if (QelLight* light = LightOf(node))
            if (i < mSpotRecords.GetCount()) light->Intensity.Set(100.0 * double(mSpotRecords[i]->multiplier));
        ReadPositionTrack(mSpotTargetNodes[i], motion->target.keyCount, motion->target.keys, motion->target.values);
    }
    return true;
}

bool QelUlvReader::AnimateCameras()
{
    for (int i = 0; i < mCameraMotions.GetCount() && i < mCameraNodes.GetCount(); ++i) {
        const CameraMotionulv* motion = mCameraMotions[i];
        QelNode* node = mCameraNodes[i];
        ReadPositionTrack(node, motion->position.keyCount, motion->position.keys, motion->position.values);
        ReadFieldOfViewTrack(node, motion->fieldOfView.keyCount, motion->fieldOfView.keys, motion->fieldOfView.values);
        ReadRollTrack(node, motion->roll.keyCount, motion->roll.keys, motion->roll.values);
        ReadPositionTrack(mCameraTargetNodes[i], motion->target.keyCount, motion->target.keys, motion->target.values);
    }
    return true;
}
