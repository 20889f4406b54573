// The COLLADA writer's animations: per animated node an "animation" with samplers and channels for
// its transform (nine channels, or one matrix sampled at the frame period), visibility, light
// colour, intensity and cone, camera angle of view and blend-shape weights; and the sampler
// record's writing side.
#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelTime.h"
#include "sdk/core/QelTimeSpan.h"
#include "sdk/formats/collada/QelColladaAnimationElement.h"
#include "sdk/formats/collada/QelColladaUtils.h"
#include "sdk/formats/collada/QelColladaWriter.h"
#include "sdk/formats/collada/QelColladaWriterSources.h"
#include "sdk/formats/native/QelLegacyAnim.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/object/QelProperty.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelDeformer.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <libxml/tree.h>

#include <vector>

namespace {

constexpr uint32_t kDwAnimConstant = 2;
constexpr uint32_t kDwAnimLinear = 4;
constexpr uint32_t kDwAnimCubic = 8;
constexpr uint32_t kDwAnimTangentUser = 0x400;
constexpr const char* kDwAnimChannels[3] = {"X", "Y", "Z"};
// The most matrices one node's sampled animation is written with.
constexpr int kDwAnimMaxSamples = 1 << 16;

const char* DwAnimInterpolationName(uint32_t interpolation)
{
    switch (interpolation) {
    case kDwAnimConstant: return "STEP";
    case kDwAnimLinear: return "LINEAR";
    case kDwAnimCubic: return "BEZIER";
    // No valid curve has another value; an empty name would shift every later name in the list.
    default: return "LINEAR";
    }
}

bool DwAnimHasKeys(QelAnimCurve* curve, int least) { return curve && curve->KeyGetCount() >= least; }

// Blend-shape channels count as the mesh's own animation: their weights are written with it.
bool DwAnimHasAnimatedBlendShapes(QelNodeAttribute* attribute)
{
    QelGeometry* geometry = QelCast<QelGeometry>(attribute);
    for (int b = 0; geometry && b < geometry->GetDeformerCount(kQelDeformerBlendShape); ++b) {
        QelBlendShape* blendShape = static_cast<QelBlendShape*>(geometry->GetDeformer(b, kQelDeformerBlendShape));
        for (int c = 0; blendShape && c < blendShape->GetBlendShapeChannelCount(); ++c)
            if (QelLegacyAnim::IsObjectAnimated(blendShape->GetBlendShapeChannel(c))) return true;
    }
    return false;
}

} // namespace

// ---- Sampler record, writing side -------------------------------------------------------------------

void QelColladaAnimationElement::FillFromCurve(QelAnimCurve* curve, double divisor)
{
    count = curve ? curve->KeyGetCount() : 0;
    outputStride = 1;
    interpolationStride = 1;
    times.assign(size_t(count), 0.0);
    values.assign(size_t(count), 0.0);
    interpolations.assign(size_t(count), QelString());
    inTangents.clear();
    outTangents.clear();
    inTangentStride = 0;
    outTangentStride = 0;
    bool cubic = false;
    for (int k = 0; k < count; ++k) {
        times[size_t(k)] = curve->KeyGetTime(k).GetSeconds();
        values[size_t(k)] = curve->KeyGetValue(k) / divisor;
        const uint32_t interpolation = curve->KeyGetInterpolation(k);
        interpolations[size_t(k)] = DwAnimInterpolationName(interpolation);
        cubic = cubic || interpolation == kDwAnimCubic;
    }
    if (!cubic) return;
    inTangentStride = 2;
    outTangentStride = 2;
    inTangents.assign(size_t(count) * 2, 0.0);
    outTangents.assign(size_t(count) * 2, 0.0);
    for (int k = 0; k < count; ++k) {
        const double t = times[size_t(k)];
        const double v = values[size_t(k)];
        if (k > 0) {
            const double d = t - times[size_t(k) - 1];
            const double w = curve->KeyGetLeftWeight(k);
            const double s = curve->KeyGetLeftSlope(k) / divisor;
            inTangents[size_t(k) * 2] = t - w * d;
            inTangents[size_t(k) * 2 + 1] = v - s * d * w;
        }
        if (k + 1 < count) {
            const double d = times[size_t(k) + 1] - t;
            const double w = curve->KeyGetRightWeight(k);
            const double s = curve->KeyGetRightSlope(k) / divisor;
            outTangents[size_t(k) * 2] = t + w * d;
            outTangents[size_t(k) * 2 + 1] = v + s * d * w;
        }
    }
}

xmlNode* QelColladaAnimationElement::Write(xmlNode* parent, const char* idPrefix, const char* nodeId,
                                           const char* suffix) const
{
    xmlNode* animation = QelColladaAddChild(parent, "animation");
    if (!animation) return nullptr;
    const QelString base = QelString(idPrefix) + "-" + suffix;
    QelColladaSetAttribute(animation, "id", base + "-anim");
    const bool tangents = !inTangents.empty() && !outTangents.empty();
    QelColladaAddStridedFloatSource(animation, base + "-input", times.data(), count, 1);
    QelColladaAddStridedFloatSource(animation, base + "-output", values.data(), count, 1);
    QelColladaAddStridedNameSource(animation, base + "-interpolation", interpolations.data(), count, 1);
    if (tangents) {
        QelColladaAddStridedFloatSource(animation, base + "-intan", inTangents.data(), count, 2);
        QelColladaAddStridedFloatSource(animation, base + "-outtan", outTangents.data(), count, 2);
    }
    xmlNode* sampler = QelColladaAddChild(animation, "sampler");
    QelColladaSetAttribute(sampler, "id", base);
    auto input = [&](const char* semantic, const char* ending) {
        xmlNode* element = QelColladaAddChild(sampler, "input");
        QelColladaSetAttribute(element, "semantic", semantic);
        QelColladaSetAttribute(element, "source", "#" + base + ending);
    };
    input("INPUT", "-input");
    input("OUTPUT", "-output");
    input("INTERPOLATION", "-interpolation");
    if (tangents) {
        input("IN_TANGENT", "-intan");
        input("OUT_TANGENT", "-outtan");
    }
    xmlNode* channel = QelColladaAddChild(animation, "channel");
    QelColladaSetAttribute(channel, "source", "#" + base);
    QelColladaSetAttribute(channel, "target", QelString(nodeId) + "/" + suffix);
    return animation;
}

// ---- Writer ----------------------------------------------------------------------------------------

QelAnimCurve* QelColladaWriter::ChannelCurve(QelProperty& property, const char* channel, QelAnimLayer* layer)
{
    if (!layer) layer = mAnimLayer;
    if (!layer || !property.IsValid()) return nullptr;
    if (!channel) return property.GetCurve(layer, false);
    return property.GetCurve(layer, property.GetName(), channel, false);
}

bool QelColladaWriter::IsChannelAnimated(QelProperty& property, const char* channel)
{
    // The node's transform elements must carry the sids of a channel animated in any take.
    if (mTakeLayers.empty()) return DwAnimHasKeys(ChannelCurve(property, channel), 1);
    for (QelAnimLayer* layer : mTakeLayers)
        if (DwAnimHasKeys(ChannelCurve(property, channel, layer), 1)) return true;
    return false;
}

bool QelColladaWriter::IsTranslationAnimated(QelNode* node)
{
    for (const char* channel : kDwAnimChannels)
        if (IsChannelAnimated(node->LclTranslation, channel)) return true;
    return false;
}

bool QelColladaWriter::IsRotationAnimated(QelNode* node)
{
    for (int c = 0; c < 3; ++c)
        if (IsRotationChannelAnimated(node, c)) return true;
    return false;
}

bool QelColladaWriter::IsScalingAnimated(QelNode* node)
{
    for (const char* channel : kDwAnimChannels)
        if (IsChannelAnimated(node->LclScaling, channel)) return true;
    return false;
}

bool QelColladaWriter::IsRotationChannelAnimated(QelNode* node, int channel)
{
    return channel >= 0 && channel < 3 && IsChannelAnimated(node->LclRotation, kDwAnimChannels[channel]);
}

bool QelColladaWriter::ExportAnimations(QelNode* root)
{
    if (mTakes.empty()) return ExportTakeAnimations(root);
    QelAnimStack* const activeStack = mAnimStack;
    QelAnimLayer* const activeLayer = mAnimLayer;
    QelAnimStack* const current = mScene ? mScene->GetCurrentAnimationStack() : nullptr;
    bool ok = true;
    for (size_t t = 0; ok && t < mTakes.size(); ++t) {
        mAnimStack = mTakes[t];
        mAnimLayer = mTakeLayers[t];
        mIdSuffix = t == 0 ? QelString() : "-take" + QelColladaIntText(int(t));
        mClipAnimations.clear();
        // Sampled matrices evaluate the take being written.
        if (mScene) mScene->SetCurrentAnimationStack(mAnimStack);
        ok = ExportTakeAnimations(root);
        if (!ok || mClipAnimations.empty()) continue;
        // Each take is a clip naming its animations, which the reader makes a take again.
        xmlNode* clip = QelColladaAddChild(Library(mClips, "library_animation_clips"), "animation_clip");
        const QelString name = mAnimStack->GetName();
        QelColladaSetAttribute(clip, "id", name);
        QelColladaSetAttribute(clip, "name", name);
        // The take's span, when it has one.
        const QelTimeSpan span = mAnimStack->GetLocalTimeSpan();
        if (span.GetStart() < span.GetStop()) {
            QelColladaSetAttribute(clip, "start", QelColladaDoubleText(span.GetStart().GetSeconds()));
            QelColladaSetAttribute(clip, "end", QelColladaDoubleText(span.GetStop().GetSeconds()));
        }
        for (const QelString& id : mClipAnimations)
            QelColladaSetAttribute(QelColladaAddChild(clip, "instance_animation"), "url", "#" + id);
    }
    if (mScene) mScene->SetCurrentAnimationStack(current);
    mAnimStack = activeStack;
    mAnimLayer = activeLayer;
    mIdSuffix.Clear();
    return ok;
}

bool QelColladaWriter::ExportTakeAnimations(QelNode* root)
{
    // Depth first, a node before its children, on a stack of our own: hierarchies can be deep.
    std::vector<QelNode*> pending;
    if (root) pending.push_back(root);
    mAnimatedAttributes.clear();
    while (!pending.empty()) {
        QelNode* node = pending.back();
        pending.pop_back();
        QelNodeAttribute* attribute = node->GetNodeAttribute();
        // An attribute several nodes hold is written once, and so are its curves.
        mAnimateAttribute = attribute &&
                            (QelLegacyAnim::IsObjectAnimated(attribute) || DwAnimHasAnimatedBlendShapes(attribute)) &&
                            mAnimatedAttributes.insert(attribute).second;
        if (QelLegacyAnim::IsObjectAnimated(node) || mAnimateAttribute) {
            xmlNode* animation = QelColladaAddChild(Library(mAnimations, "library_animations"), "animation");
            const QelString id = QelString(node->GetName()) + mIdSuffix + "-anim";
            QelColladaSetAttribute(animation, "id", id);
            QelColladaSetAttribute(animation, "name", node->GetName());
            mClipAnimations.push_back(id);
            const bool ok = ExportNodeAnimation(node, animation);
            SetStatusFlag(ok);
            if (!ok) return false;
        }
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            if (QelNode* child = node->GetChild(i)) pending.push_back(child);
    }
    return true;
}

bool QelColladaWriter::ExportNodeAnimation(QelNode* node, xmlNode* animation)
{
    // Ids are made from the name (and the take); channels target the id the node is written with.
    const QelString name = QelString(node->GetName()) + mIdSuffix;
    const QelString nodeId = NodeId(node);
    mAnimatedNode = node;
    if (!mSingleMatrix) {
        struct Row {
            QelProperty* property;
            const char* channel;
            const char* transform;
            const char* suffix;
        };
        const Row rows[] = {
            {&node->LclTranslation, "X", "translate", "X"}, {&node->LclTranslation, "Y", "translate", "Y"},
            {&node->LclTranslation, "Z", "translate", "Z"}, {&node->LclRotation, "X", "rotateX", "ANGLE"},
            {&node->LclRotation, "Y", "rotateY", "ANGLE"},  {&node->LclRotation, "Z", "rotateZ", "ANGLE"},
            {&node->LclScaling, "X", "scale", "X"},         {&node->LclScaling, "Y", "scale", "Y"},
            {&node->LclScaling, "Z", "scale", "Z"},
        };
        for (const Row& row : rows) {
            QelAnimCurve* curve = ChannelCurve(*row.property, row.channel);
            if (!DwAnimHasKeys(curve, 2)) continue;
            QelColladaAnimationElement sampler;
            sampler.FillFromCurve(curve, 1.0);
            if (xmlNode* written = sampler.Write(mAnimations, name, nodeId, QelString(row.transform) + "." + row.suffix))
                mClipAnimations.push_back(QelColladaGetAttribute(written, "id"));
        }
    } else if (IsTranslationAnimated(node) || IsRotationAnimated(node) || IsScalingAnimated(node)) {
        QelTimeSpan span(QelTime(QelTime::kInfinite), QelTime(-QelTime::kInfinite));
        node->GetAnimationInterval(span, mAnimStack, 0);
        xmlNode* inner = QelColladaAddChild(animation, "animation");
        std::vector<double> times;
        std::vector<QelString> names;
        std::vector<QelAffineMatrix> matrices;
        int64_t period = mFramePeriod.Get() > 0 ? mFramePeriod.Get() : 1;
        // A stray key far from the others would make millions of samples: past the bound the span
        // is sampled more coarsely.
        const int64_t start = span.GetStart().Get();
        const int64_t stop = span.GetStop().Get();
        // The difference of two tick counts may not fit a signed one.
        const uint64_t length = stop > start ? uint64_t(stop) - uint64_t(start) : 0;
        if (length / uint64_t(period) >= uint64_t(kDwAnimMaxSamples - 1)) {
            period = int64_t(length / uint64_t(kDwAnimMaxSamples - 2) + 1);
            ReportWarning("The animation of node " + QelString(node->GetName()) + " spans more than " +
                          QelColladaIntText(kDwAnimMaxSamples) + " frames; its matrix is sampled every " +
                          QelColladaDoubleText(QelTime(period).GetSeconds()) + " seconds.");
        }
        auto sample = [&](int64_t t) {
            const QelTime time(t);
            times.push_back(time.GetSeconds());
            names.emplace_back("LINEAR");
            matrices.push_back(LocalMatrix(node, time));
        };
        int64_t last = start;
        for (int64_t t = start; t <= stop; t += period) {
            sample(t);
            last = t;
            if (uint64_t(stop) - uint64_t(t) < uint64_t(period)) break;
        }
        // A span that does not start on a frame ends between two: its last key is sampled too, or
        // the animation would stop short of its end pose.
        if (start <= stop && last < stop) sample(stop);
        QelColladaAddFloatSource(inner, name + "-Matrix-animation-input", {QelString("TIME")}, times);
        QelColladaAddAffineMatrixSource(inner, name + "-Matrix-animation-output-transform", matrices);
        QelColladaAddNameSource(inner, name + "-Interpolations", names, "name");
        xmlNode* sampler = QelColladaAddChild(inner, "sampler");
        QelColladaSetAttribute(sampler, "id", name + "-Matrix-animation-transform");
        QelColladaAddInput(sampler, "INPUT", name + "-Matrix-animation-input");
        QelColladaAddInput(sampler, "OUTPUT", name + "-Matrix-animation-output-transform");
        QelColladaAddInput(sampler, "INTERPOLATION", name + "-Interpolations");
        xmlNode* channel = QelColladaAddChild(inner, "channel");
        QelColladaSetAttribute(channel, "source", "#" + name + "-Matrix-animation-transform");
        QelColladaSetAttribute(channel, "target", nodeId + "/matrix");
    }

    QelAnimCurve* visibility = ChannelCurve(node->Visibility, nullptr);
    if (DwAnimHasKeys(visibility, 2)) ExportCurveAnimation(animation, visibility, "visibility", QelString(), false, false, false);

    if (!mAnimateAttribute) return true;
    if (QelLight* light = node->GetLight()) {
        for (int c = 0; c < 3; ++c) {
            static constexpr const char* kColors[3] = {"R", "G", "B"};
            QelAnimCurve* curve = ChannelCurve(light->Color, kDwAnimChannels[c]);
            if (DwAnimHasKeys(curve, 2)) ExportCurveAnimation(animation, curve, "color", kColors[c], false, false, true);
        }
        QelAnimCurve* intensity = ChannelCurve(light->Intensity, nullptr);
        if (DwAnimHasKeys(intensity, 2)) ExportCurveAnimation(animation, intensity, "intensity", QelString(), false, true, true);
        QelAnimCurve* angle = ChannelCurve(light->OuterAngle, nullptr);
        if (DwAnimHasKeys(angle, 2)) ExportCurveAnimation(animation, angle, "angle", QelString(), false, false, true);
    }
    if (QelCamera* camera = node->GetCamera(); camera && camera->CameraProjectionType.Get<int>() == 0) {
        auto write = [&](QelProperty& property, const char* target) {
            QelAnimCurve* curve = ChannelCurve(property, nullptr);
            if (DwAnimHasKeys(curve, 2)) ExportCurveAnimation(animation, curve, target, QelString(), false, false, true);
        };
        switch (camera->GetApertureMode()) {
        case 2: write(camera->FieldOfView, "yfov"); break;
        case 1: write(camera->FieldOfView, "xfov"); break;
        case 0:
            write(camera->FieldOfViewX, "xfov");
            write(camera->FieldOfViewY, "yfov");
            break;
        case 3: {
            QelAnimCurve* focal = ChannelCurve(camera->FocalLength, nullptr);
            if (!DwAnimHasKeys(focal, 2) || !mScene) break;
            QelAnimCurve* angle = QelAnimCurve::Create(mScene, "tmpFOV");
            if (!angle) break;
            ConvertFocalLengthCurve(angle, focal, camera);
            ReportWarning("Camera Focal Length converted to Field Of View");
            ExportCurveAnimation(animation, angle, "xfov", QelString(), false, false, true);
            angle->Destroy();
            break;
        }
        default: break;
        }
    }
    if (QelGeometry* geometry = QelCast<QelGeometry>(node->GetNodeAttribute())) {
        for (int b = 0; b < geometry->GetDeformerCount(kQelDeformerBlendShape); ++b) {
            // A weight is named by its index in its own morph's weights, as any reader takes it.
            const std::vector<QelBlendShapeChannel*> channels =
                MorphChannels(static_cast<QelBlendShape*>(geometry->GetDeformer(b, kQelDeformerBlendShape)));
            const QelString target = "morph" + MorphTail(b) + "-weights";
            for (size_t c = 0; c < channels.size(); ++c) {
                QelAnimCurve* curve = ChannelCurve(channels[c]->DeformPercent, nullptr);
                if (DwAnimHasKeys(curve, 2))
                    ExportCurveAnimation(animation, curve, target, QelColladaIntText(int(c)), true, false, false);
            }
        }
    }
    return true;
}

void QelColladaWriter::ExportCurveAnimation(xmlNode* parent, QelAnimCurve* curve, const char* target,
                                            const QelString& suffix, bool morphWeight, bool percent,
                                            bool targetsAttribute)
{
    xmlNode* animation = QelColladaAddChild(parent, "animation");
    if (!animation || !curve) return;
    QelString base = QelColladaGetAttribute(parent, "name");
    // The channel must name the element the target was written as: the node's id, the camera or
    // light id, or the morph controller's.
    QelString targetBase = mAnimatedNode ? NodeId(mAnimatedNode) : base;
    if (targetsAttribute) {
        QelNodeAttribute* attribute = mAnimatedNode ? mAnimatedNode->GetNodeAttribute() : nullptr;
        base = attribute ? QelString(attribute->GetName()) : base + "-lib";
        targetBase = base;
    } else if (morphWeight) {
        base = base + "-lib";
        targetBase = base;
    }
    const QelString targetStem = targetBase + "-" + target;
    const QelString stem = base + mIdSuffix + "-" + target;
    const QelString inputId = stem + "-animation-input" + suffix;
    const QelString outputId = stem + "-animation-output" + suffix;
    const QelString inId = stem + "-animation-intan" + suffix;
    const QelString outId = stem + "-animation-outtan" + suffix;
    const QelString interpolationId = stem + "-animation-interpolation" + suffix;
    const QelString samplerId = stem + "-animation" + suffix;
    const QelString channelTarget = morphWeight ? targetStem + "(" + suffix + ")"
                                                : targetBase + "/" + target + (suffix.IsEmpty() ? QelString() : "." + suffix);
    const int count = curve->KeyGetCount();
    const double scale = morphWeight || percent ? 100.0 : 1.0;
    std::vector<double> times(static_cast<size_t>(count));
    std::vector<double> values(static_cast<size_t>(count));
    std::vector<double> inTangents(static_cast<size_t>(count), 0.0);
    std::vector<double> outTangents(static_cast<size_t>(count), 0.0);
    std::vector<QelString> names(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) times[size_t(k)] = curve->KeyGetTime(k).GetSeconds();
    for (int k = 0; k < count; ++k) {
        values[size_t(k)] = curve->KeyGetValue(k) / scale;
        if (k > 0)
            inTangents[size_t(k)] = double(curve->KeyGetLeftSlope(k)) * curve->KeyGetLeftWeight(k) *
                                    (times[size_t(k)] - times[size_t(k) - 1]) / scale;
        if (k + 1 < count)
            outTangents[size_t(k)] = double(curve->KeyGetRightSlope(k)) * curve->KeyGetRightWeight(k) *
                                     (times[size_t(k) + 1] - times[size_t(k)]) / scale;
        names[size_t(k)] = DwAnimInterpolationName(curve->KeyGetInterpolation(k));
    }
    // A morph weight's suffix is its index, which is no name.
    const std::vector<QelString> param{morphWeight ? QelString("WEIGHT") : suffix};
    QelColladaAddFloatSource(animation, inputId, {QelString("TIME")}, times);
    QelColladaAddFloatSource(animation, outputId, param, values);
    QelColladaAddFloatSource(animation, inId, param, inTangents);
    QelColladaAddFloatSource(animation, outId, param, outTangents);
    QelColladaAddNameSource(animation, interpolationId, names, "name");
    xmlNode* sampler = QelColladaAddChild(animation, "sampler");
    QelColladaSetAttribute(sampler, "id", samplerId);
    QelColladaAddInput(sampler, "INPUT", inputId);
    QelColladaAddInput(sampler, "OUTPUT", outputId);
    QelColladaAddInput(sampler, "IN_TANGENT", inId);
    QelColladaAddInput(sampler, "OUT_TANGENT", outId);
    QelColladaAddInput(sampler, "INTERPOLATION", interpolationId);
    xmlNode* channel = QelColladaAddChild(animation, "channel");
    QelColladaSetAttribute(channel, "source", "#" + samplerId);
    QelColladaSetAttribute(channel, "target", channelTarget);
}

void QelColladaWriter::ConvertFocalLengthCurve(QelAnimCurve* angleCurve, QelAnimCurve* focalCurve, QelCamera* camera)
{
    auto angle = [&](double focal) { return camera->ComputeFieldOfView(focal); };
    const int count = focalCurve->KeyGetCount();
    angleCurve->KeyModifyBegin();
    for (int k = 0; k < count; ++k) {
        const QelTime time = focalCurve->KeyGetTime(k);
        const double focal = focalCurve->KeyGetValue(k);
        const int index = angleCurve->KeyAddDefault(time);
        if (index < 0) continue;
        angleCurve->KeySetValue(index, float(angle(focal)));
        if (focalCurve->KeyGetInterpolation(k) != kDwAnimCubic || !(focalCurve->KeyGetTangentMode(k) & kDwAnimTangentUser)) continue;
        if (k + 1 < count) {
            const double h = (focalCurve->KeyGetTime(k + 1).GetSeconds() - time.GetSeconds()) * focalCurve->KeyGetRightWeight(k);
            if (h != 0.0)
                angleCurve->KeySetRightSlope(index, float((angle(focal + h * focalCurve->KeyGetRightSlope(k)) - angle(focal)) / h));
        }
        if (k > 0) {
            const double h = (time.GetSeconds() - focalCurve->KeyGetTime(k - 1).GetSeconds()) * focalCurve->KeyGetLeftWeight(k);
            if (h != 0.0)
                angleCurve->KeySetLeftSlope(index, float((angle(focal) - angle(focal - h * focalCurve->KeyGetLeftSlope(k))) / h));
        }
    }
    angleCurve->KeyModifyEnd();
}
