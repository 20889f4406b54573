// The ULV writer's lights, cameras and key-framer nodes: omni and spot light records, camera
// records with the scene background, and the object, light and camera motions whose tracks hold
// one key per 30-fps frame of the node's animation (one static key with Animation off). Targets
// and the camera roll are computed where the scene gives no look-at target.
#include "sdk/formats/ulv/QelUlvWriter.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveZFCurve.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelTimeSpan.h"
#include "sdk/formats/ulv/toolkit/QelUlvFile.h"
#include "sdk/formats/ulv/toolkit/QelUlvKeyFramer.h"
#include "sdk/formats/ulv/toolkit/QelUlvLight.h"
#include "sdk/formats/ulv/toolkit/QelUlvSettings.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr const char* kUlvAxes[3] = {"X", "Y", "Z"};

QelTime FrameTime(uint32_t frame)
{
    QelTime time;
    time.SetTime(0, 0, 0, int64_t(frame), 0, QelTimeMode::Frames30);
    return time;
}

void SetKey(KeyHeaderulv& key, uint32_t frame)
{
    key = KeyHeaderulv{};
    key.frame = frame;
    key.flags = 7;
}

bool IsObjectNode(QelNode* node)
{
    QelNodeAttribute* attribute = node ? node->GetNodeAttribute() : nullptr;
    const QelAttributeType type = attribute ? attribute->GetAttributeType() : QelAttributeType::Unspecified;
    return type == QelAttributeType::Mesh || type == QelAttributeType::Nurbs || type == QelAttributeType::Patch ||
           type == QelAttributeType::Light || type == QelAttributeType::Camera;
}

// Vertical angle of view to horizontal, by the film's shape.
double HorizontalFieldOfView(QelCamera* camera, double vertical)
{
    const double height = camera->GetFilmHeight();
    const double aspect = height != 0.0 ? camera->GetFilmWidth() / height : 1.0;
    return 2.0 * std::atan(std::tan(vertical * 0.017453292519943295 * 0.5) * aspect * camera->GetFilmSqueezeRatio()) *
           57.29577951308232;
}

} // namespace

double QelUlvWriter::Source::At(const QelTime& time) const
{
    return curve ? double(curve->Evaluate(time)) : value;
}

void QelUlvWriter::ChannelSources(QelProperty& property, Source* sources, bool adding)
{
    const QelDouble3 value = property.Get<QelDouble3>();
    for (int c = 0; c < 3; ++c) {
        sources[c] = Source{nullptr, value.data[c]};
        if (!mAnimationFlag || !mAnimLayer) continue;
        QelAnimCurve* curve = property.GetCurve(mAnimLayer, property.GetName().Buffer(), kUlvAxes[c], false);
        if (!curve) continue;
        // A curve without keys says nothing: the static value stands. An object's empty transform
        // curve gives it as its key at frame 0 would (single precision), but the scene's curve stays
        // empty: the key counts written do not depend on such a key, and kept in the scene it would
        // move the span the next write of the scene reads.
        if (curve->KeyGetCount() > 0)
            sources[c].curve = curve;
        else if (adding)
            sources[c].value = double(float(value.data[c]));
    }
}

QelUlvWriter::Source QelUlvWriter::ValueSource(QelProperty& property)
{
    Source source{nullptr, property.Get<double>()};
    if (mAnimationFlag && mAnimLayer)
        if (QelAnimCurve* curve = property.GetCurve(mAnimLayer, false))
            if (curve->KeyGetCount() > 0) source.curve = curve;
    return source;
}

uint32_t QelUlvWriter::KeyCount(QelNode* node, bool animated) const
{
    if (!animated || !node) return 1;
    QelTimeSpan span{QelTime{QelTime::kInfinite}, QelTime{QelTime::kMinusInfinite}};
    node->GetAnimationInterval(span, mAnimStack, 0);
    // A node without animation has an empty span: one key at frame 0 with the static values.
    if (span.GetStop().Get() == QelTime::kMinusInfinite || span.GetStart().Get() == QelTime::kInfinite ||
        span.GetStop().Get() < 0)
        return 1;
    const int64_t frames = span.GetStop().GetFrameCount(QelTimeMode::Frames30);
    return uint32_t(std::clamp<int64_t>(frames, 0, INT32_MAX - 1)) + 1;
}

bool QelUlvWriter::FillPositionTrack(KeyTrackulv& track, const Source* sources, uint32_t count)
{
    for (uint32_t i = 0; i < count && i < track.keyCount; ++i) {
        const QelTime time = FrameTime(i);
        SetKey(track.keys[i], i);
        track.values[i * 3] = float(sources[0].At(time));
        track.values[i * 3 + 1] = float(-sources[2].At(time));
        track.values[i * 3 + 2] = float(sources[1].At(time));
    }
    return true;
}

bool QelUlvWriter::FillColorTrack(KeyTrackulv& track, const Source* sources, uint32_t count)
{
    for (uint32_t i = 0; i < count && i < track.keyCount; ++i) {
        const QelTime time = FrameTime(i);
        SetKey(track.keys[i], i);
        for (int c = 0; c < 3; ++c) track.values[i * 3 + c] = float(sources[c].At(time));
    }
    return true;
}

bool QelUlvWriter::FillScaleTrack(KeyTrackulv& track, const Source* sources, uint32_t count)
{
    for (uint32_t i = 0; i < count && i < track.keyCount; ++i) {
        const QelTime time = FrameTime(i);
        SetKey(track.keys[i], i);
        double value[3] = {sources[0].At(time), sources[2].At(time), sources[1].At(time)};
        if (std::fabs(value[0]) < 1e-05 && std::fabs(value[1]) < 1e-05 && std::fabs(value[2]) < 1e-05)
            value[0] = value[1] = value[2] = 1.0;
        for (int c = 0; c < 3; ++c) track.values[i * 3 + c] = float(value[c]);
    }
    return true;
}

bool QelUlvWriter::FillValueTrack(KeyTrackulv& track, const Source& source, uint32_t count)
{
    for (uint32_t i = 0; i < count && i < track.keyCount; ++i) {
        SetKey(track.keys[i], i);
        track.values[i] = float(source.At(FrameTime(i)));
    }
    return true;
}

bool QelUlvWriter::FillRotationTrack(KeyTrackulv& track, const Source* sources, uint32_t count)
{
    // The first key is the absolute rotation, each later one the turn since the frame before.
    QelAffineMatrix previous;
    for (uint32_t i = 0; i < count && i < track.keyCount; ++i) {
        const QelTime time = FrameTime(i);
        SetKey(track.keys[i], i);
        QelAffineMatrix current;
        current.SetRotation(QelVector4(sources[0].At(time), sources[1].At(time), sources[2].At(time), 0.0));
        QelQuaternion q = (current * previous.Inverse()).GetQuaternion();
        const double length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        if (length > 0.0) q = q / length;
        previous = current;
        float* value = track.values + size_t(i) * 4;
        value[0] = float(-2.0 * std::acos(std::clamp(q.w, -1.0, 1.0)));
        value[1] = float(q.x);
        value[2] = float(-q.z);
        value[3] = float(q.y);
        if (std::fabs(value[0]) < 1e-05f && std::fabs(value[1]) < 1e-05f && std::fabs(value[2]) < 1e-05f &&
            std::fabs(value[3]) < 1e-05f) {
            value[0] = 0.0f;
            value[1] = -1.0f;
        }
    }
    return true;
}

Lightulv* QelUlvWriter::ConvertOmnilight(QelLight* light, const QelVector4& t, const char* nodeName)
{
    if (!light) return nullptr;
    Lightulv* record = nullptr;
    InitOmnilightulv(&record);
    if (!record) return nullptr;
    CopyFixedNameulv(record->name, sizeof(record->name), nodeName ? nodeName : "");
    record->position[0] = float(t.x);
    record->position[1] = float(-t.z);
    record->position[2] = float(t.y);
    const QelDouble3 color = light->Color.Get<QelDouble3>();
    for (int c = 0; c < 3; ++c) record->color[c] = float(color.data[c]);
    record->multiplier = float(light->Intensity.Get<double>() / 100.0);
    return record;
}

Lightulv* QelUlvWriter::ConvertSpotlight(QelLight* light, const QelVector4& t, const QelVector4&, const char* nodeName)
{
    if (!light) return nullptr;
    Lightulv* record = nullptr;
    InitSpotlightulv(&record);
    if (!record) return nullptr;
    CopyFixedNameulv(record->name, sizeof(record->name), nodeName ? nodeName : "");
    record->position[0] = float(t.x);
    record->position[1] = float(-t.z);
    record->position[2] = float(t.y);
    const QelDouble3 color = light->Color.Get<QelDouble3>();
    for (int c = 0; c < 3; ++c) record->color[c] = float(color.data[c]);
    record->multiplier = float(light->Intensity.Get<double>() / 100.0);
    if (record->spot) record->spot->hotspot = float(light->OuterAngle.Get<double>());
    return record;
}

Cameraulv* QelUlvWriter::ConvertCamera(QelCamera* camera, const QelVector4& t, const char* nodeName)
{
    if (!camera) return nullptr;
    Cameraulv* record = nullptr;
    InitCameraulv(&record);
    if (!record) return nullptr;
    CopyFixedNameulv(record->name, sizeof(record->name), nodeName ? nodeName : "");
    record->position[0] = float(t.x);
    record->position[1] = float(-t.z);
    record->position[2] = float(t.y);
    if (QelNode* node = camera->GetNode(0))
        if (QelNode* target = node->GetTarget()) {
            const QelDouble3 at = target->LclTranslation.Get<QelDouble3>();
            record->target[0] = float(at.data[0]);
            record->target[1] = float(-at.data[2]);
            record->target[2] = float(at.data[1]);
        }
    Backgroundulv* background = nullptr;
    InitBackgroundulv(&background);
    if (background) {
        const QelDouble3 color = camera->BackgroundColor.Get<QelDouble3>();
        for (int c = 0; c < 3; ++c) background->solidColor[c] = float(color.data[c]);
        PutBackgroundulv(mDatabase, background);
        ReleaseBackgroundulv(&background);
    }
    return record;
}

QelString QelUlvWriter::TargetParentName(QelNode* target, const char* ownParent) const
{
    if (!target) return QelString(ownParent);
    return IsObjectNode(target) ? QelString(target->GetName()) : QelString("$$$DUMMY.") + target->GetName();
}

ObjectMotionulv* QelUlvWriter::ConvertObjectMotion(QelNode* node)
{
    if (!node) return nullptr;
    Source translation[3], rotation[3], scaling[3];
    ChannelSources(node->LclTranslation, translation, true);
    ChannelSources(node->LclRotation, rotation, true);
    ChannelSources(node->LclScaling, scaling, true);
    const uint32_t n = KeyCount(node, mAnimationFlag);
    ObjectMotionulv* motion = nullptr;
    InitObjectMotionulv(&motion, n, n, n, 0, 0);
    if (!motion) return nullptr;
    CopyFixedNameulv(motion->name, sizeof(motion->name), node->GetName());
    CopyFixedNameulv(motion->parentName, 21, ParentName(node, true));
    FillPositionTrack(motion->position, translation, n);
    FillRotationTrack(motion->rotation, rotation, n);
    FillScaleTrack(motion->scale, scaling, n);
    return motion;
}

OmnilightMotionulv* QelUlvWriter::ConvertOmnilightMotion(QelNode* node)
{
    QelLight* light = node ? node->GetLight() : nullptr;
    if (!light) return nullptr;
    Source translation[3], color[3];
    ChannelSources(node->LclTranslation, translation, false);
    ChannelSources(light->Color, color, false);
    const uint32_t n = KeyCount(node, mAnimationFlag);
    OmnilightMotionulv* motion = nullptr;
    InitOmnilightMotionulv(&motion, n, n);
    if (!motion) return nullptr;
    CopyFixedNameulv(motion->name, sizeof(motion->name), node->GetName());
    CopyFixedNameulv(motion->parentName, 21, ParentName(node, false));
    FillPositionTrack(motion->position, translation, n);
    FillColorTrack(motion->color, color, n);
    return motion;
}

SpotlightMotionulv* QelUlvWriter::ConvertSpotlightMotion(QelNode* node)
{
    QelLight* light = node ? node->GetLight() : nullptr;
    if (!light) return nullptr;
    Source translation[3], rotation[3], color[3];
    ChannelSources(node->LclTranslation, translation, false);
    ChannelSources(node->LclRotation, rotation, false);
    ChannelSources(light->Color, color, false);
    const Source angle = ValueSource(light->OuterAngle);
    const Source roll{nullptr, 0.0};
    const uint32_t n = KeyCount(node, mAnimationFlag);

    QelNode* targetNode = node->GetTarget();
    Source target[3];
    uint32_t m = n;
    std::vector<QelDouble3> computed;
    if (targetNode) {
        ChannelSources(targetNode->LclTranslation, target, false);
        m = KeyCount(targetNode, true);
    } else {
        // 10 units along the light's local -Y axis.
        computed.resize(n);
        for (uint32_t i = 0; i < n; ++i) {
            const QelTime time = FrameTime(i);
            QelAffineMatrix turn;
            turn.SetRotation(QelVector4(rotation[0].At(time), rotation[1].At(time), rotation[2].At(time), 0.0));
            const QelVector4 p = turn.TransformPoint(QelVector4(0.0, -10.0, 0.0, 1.0));
            computed[i] = QelDouble3(p.x + translation[0].At(time), p.y + translation[1].At(time),
                                     p.z + translation[2].At(time));
        }
    }

    SpotlightMotionulv* motion = nullptr;
    InitSpotlightMotionulv(&motion, n, n, n, n, 1, m);
    if (!motion) return nullptr;
    CopyFixedNameulv(motion->name, sizeof(motion->name), node->GetName());
    const QelString parent = ParentName(node, false);
    CopyFixedNameulv(motion->parentName, 21, parent);
    CopyFixedNameulv(motion->targetParentName, 21, TargetParentName(targetNode, parent));
    FillPositionTrack(motion->position, translation, n);
    FillColorTrack(motion->color, color, n);
    FillValueTrack(motion->hotspot, angle, n);
    FillValueTrack(motion->falloff, angle, n);
    FillValueTrack(motion->roll, roll, 1);
    if (targetNode) {
        FillPositionTrack(motion->target, target, m);
    } else {
        for (uint32_t i = 0; i < m && i < motion->target.keyCount; ++i) {
            SetKey(motion->target.keys[i], i);
            motion->target.values[i * 3] = float(computed[i].data[0]);
            motion->target.values[i * 3 + 1] = float(-computed[i].data[2]);
            motion->target.values[i * 3 + 2] = float(computed[i].data[1]);
        }
    }
    return motion;
}

CameraMotionulv* QelUlvWriter::ConvertCameraMotion(QelNode* node)
{
    QelCamera* camera = node ? node->GetCamera() : nullptr;
    if (!camera) return nullptr;
    Source translation[3], rotation[3];
    ChannelSources(node->LclTranslation, translation, false);
    ChannelSources(node->LclRotation, rotation, false);
    const Source roll = ValueSource(camera->Roll);
    const uint32_t n = KeyCount(node, mAnimationFlag);

    // The horizontal angle of view, from the property the aperture mode names. An animated angle is
    // taken from that property's curve, converted key by key on a copy: the scene's keys stay as
    // they are, so every export of one scene writes the same angles, and an angle that is already
    // horizontal is not converted again.
    const int mode = camera->GetApertureMode();
    QelProperty* angleProperty = &camera->FieldOfView;
    std::function<double(double)> convert = [camera](double angle) { return HorizontalFieldOfView(camera, angle); };
    switch (mode) {
    case kQelCameraHorizontal: convert = nullptr; break;
    case kQelCameraHorizontalAndVertical:
        angleProperty = &camera->FieldOfViewX;
        convert = nullptr;
        break;
    case kQelCameraFocalLength:
        angleProperty = &camera->FocalLength;
        convert = [camera](double focal) { return camera->ComputeFieldOfView(focal); };
        break;
    default: break;
    }
    const double value = angleProperty->Get<double>();
    Source fov{nullptr, convert ? convert(value) : value};
    QelAnimCurveZFCurve* converted = nullptr;
    if (mAnimationFlag && mAnimLayer)
        if (QelAnimCurve* curve = angleProperty->GetCurve(mAnimLayer, false))
            if (curve->KeyGetCount() > 0) {
                if (!convert) {
                    fov.curve = curve;
                } else if ((converted = QelAnimCurveZFCurve::Create(mManager, "")) != nullptr) {
                    converted->Copy(*curve);
                    converted->KeyModifyBegin();
                    for (int k = 0; k < converted->KeyGetCount(); ++k)
                        converted->KeySetValue(k, float(convert(double(converted->KeyGetValue(k)))));
                    converted->KeyModifyEnd();
                    fov.curve = converted;
                }
            }

    QelNode* targetNode = node->GetTarget();
    Source target[3];
    uint32_t m = n;
    std::vector<QelDouble3> computed;
    std::vector<double> rolls;
    if (targetNode) {
        ChannelSources(targetNode->LclTranslation, target, false);
        m = KeyCount(targetNode, true);
    } else {
        computed.resize(n);
        rolls.resize(n);
        for (uint32_t i = 0; i < n; ++i) {
            const QelTime time = FrameTime(i);
            const QelVector4 at(translation[0].At(time), translation[1].At(time), translation[2].At(time), 0.0);
            QelAffineMatrix turn;
            turn.SetRotation(QelVector4(rotation[0].At(time), rotation[1].At(time), rotation[2].At(time), 0.0));
            // 10 units along the camera's local +X axis.
            QelVector4 point = turn.TransformPoint(QelVector4(10.0, 0.0, 0.0, 1.0)) + at;
            QelVector4 up = turn.TransformPoint(QelVector4(0.0, 0.0, 1.0, 1.0));
            const double cosine = std::clamp(up.x * 0.0 + up.y * 1.0 + up.z * 0.0, -1.0, 1.0);
            double angle = 90.0 - std::acos(cosine) * 180.0 / 3.1416;
            up = up + at;
            const QelVector4 side = QelVector4(point.x, point.y, point.z, 0.0).CrossProduct(QelVector4(0.0, 1.0, 0.0, 0.0));
            const QelVector4 a = side - up;
            const QelVector4 b = -side - up;
            if (a.Length() >= b.Length()) angle = -angle;
            rolls[i] = angle + roll.At(time);
            computed[i] = QelDouble3(point.x, point.y, point.z);
        }
    }

    CameraMotionulv* motion = nullptr;
    InitCameraMotionulv(&motion, n, n, n, m);
    if (motion) {
        CopyFixedNameulv(motion->name, sizeof(motion->name), node->GetName());
        const QelString parent = ParentName(node, false);
        CopyFixedNameulv(motion->parentName, 21, parent);
        CopyFixedNameulv(motion->targetParentName, 21, TargetParentName(targetNode, parent));
        FillPositionTrack(motion->position, translation, n);
        FillValueTrack(motion->fieldOfView, fov, n);
        if (targetNode) {
            FillValueTrack(motion->roll, roll, n);
            FillPositionTrack(motion->target, target, m);
        } else {
            for (uint32_t i = 0; i < n && i < motion->roll.keyCount; ++i) {
                SetKey(motion->roll.keys[i], i);
                motion->roll.values[i] = float(rolls[i]);
            }
            for (uint32_t i = 0; i < m && i < motion->target.keyCount; ++i) {
                SetKey(motion->target.keys[i], i);
                motion->target.values[i * 3] = float(computed[i].data[0]);
                motion->target.values[i * 3 + 1] = float(-computed[i].data[2]);
                motion->target.values[i * 3 + 2] = float(computed[i].data[1]);
            }
        }
    }
    if (converted) converted->Destroy();
    return motion;
}
