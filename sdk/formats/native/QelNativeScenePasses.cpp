#include "sdk/formats/native/QelNativeScenePasses.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelArray.h"
#include "sdk/core/QelString.h"
#include "sdk/formats/cache/QelCache.h"
#include "sdk/formats/native/QelDocumentWalk.h"
#include "sdk/formats/native/QelNativeConstrainedProperties.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelConstraint.h"
#include "sdk/rigging/QelVertexCacheDeformer.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelCameraSwitcher.h"
#include "sdk/scene/QelGlobalCameraSettings.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelLayeredTexture.h"
#include "sdk/shading/QelTexture.h"

#include <cstring>

void QelRemapCameraSwitcherIndices(QelScene* scene)
{
    if (!scene) return;
    QelCameraSwitcher* held = scene->GetGlobalCameraSettings().GetCameraSwitcher();
    QelNode* node = held ? held->GetNode(0) : nullptr;
    QelCameraSwitcher* switcher = node ? node->GetCameraSwitcher() : nullptr;
    const int names = switcher ? switcher->GetCameraNameCount() : 0;
    if (names <= 0) return;

    // Name k of the switcher is the camera at position j (1-based) of the scene's cameras.
    const QelProperty& members = scene->GetRootProperty();
    const int cameras = members.GetSourceObjectCount(QelCamera::ClassId);
    QelArray<int> table;
    for (int k = 0; k < names; ++k) {
        const char* wanted = switcher->GetCameraName(k);
        int found = -1;
        for (int j = 0; j < cameras && found < 0; ++j) {
            const QelCamera* camera = static_cast<const QelCamera*>(members.GetSourceObject(QelCamera::ClassId, j));
            const char* name = camera->GetName();
            if (!*name && camera->GetNode(0)) name = camera->GetNode(0)->GetName();
            if (wanted && std::strcmp(name, wanted) == 0) found = j + 1;
        }
        table.Add(found);
    }
    auto remap = [&](int value, int& mapped) {
        if (value < 1 || value > names || table[value - 1] < 0) return false;
        mapped = table[value - 1];
        return true;
    };
    const int stacks = members.GetSourceObjectCount(QelAnimStack::ClassId);
    for (int n = 0; n < stacks; ++n) {
        const QelAnimStack* stack = static_cast<const QelAnimStack*>(members.GetSourceObject(QelAnimStack::ClassId, n));
        for (int l = 0; l < stack->GetLayerCount(); ++l) {
            QelAnimCurveNode* curveNode = switcher->CameraIndex.GetCurveNode(stack->GetLayer(l), false);
            if (!curveNode || curveNode->GetChannelsCount() == 0) continue;
            int mapped = 0;
            if (remap(int(curveNode->GetChannelValue(0, 0.0f)), mapped)) curveNode->SetChannelValue(0, mapped);
            QelAnimCurve* curve = curveNode->GetCurve(0, 0);
            for (int k = 0; curve && k < curve->KeyGetCount(); ++k)
                if (remap(int(curve->KeyGetValue(k)), mapped)) curve->KeySetValue(k, float(mapped));
        }
    }
}

void QelMoveShapeWeightProperty(QelScene* scene, const char* shapeName, QelBlendShapeChannel* channel,
                                QelGeometry* geometry)
{
    if (!scene || !shapeName || !channel || !geometry) return;
    QelProperty weight = geometry->FindProperty(shapeName);
    if (!weight.IsValid()) {
        QelNode* node = geometry->GetNode(0);
        if (node) weight = node->FindProperty(shapeName);
    }
    if (!weight.IsValid()) return;
    channel->DeformPercent.CopyValue(weight);
    const QelArray<QelAnimStack*> stacks = QelCollectDocumentMembers<QelAnimStack>(scene);
    for (int n = 0; n < stacks.GetCount(); ++n) {
        for (int l = 0; l < stacks[n]->GetLayerCount(); ++l) {
            QelAnimLayer* layer = stacks[n]->GetLayer(l);
            QelAnimCurveNode* old = layer ? weight.GetCurveNode(layer, false) : nullptr;
            if (!old) continue;
            QelAnimCurveNode* target = channel->DeformPercent.GetCurveNode(layer, true);
            for (int c = 0; target && c < old->GetChannelsCount(); ++c) {
                target->SetChannelValue(c, old->GetChannelValue(c, 0.0f));
                while (QelAnimCurve* curve = old->GetCurve(c, 0)) {
                    old->DisconnectFromChannel(curve, c);
                    target->ConnectToChannel(curve, c);
                }
            }
            old->Destroy();
        }
    }
    weight.Destroy();
}

void QelCopyLayeredTextureAlphas(QelScene* scene)
{
    if (!scene) return;
    const QelArray<QelLayeredTexture*> layered = QelCollectDocumentMembers<QelLayeredTexture>(scene);
    for (int n = 0; n < layered.GetCount(); ++n) {
        const QelProperty& root = layered[n]->GetRootProperty();
        const int count = root.GetSourceObjectCount(QelTexture::ClassId);
        for (int i = 0; i < count; ++i) {
            const QelTexture* texture = static_cast<const QelTexture*>(root.GetSourceObject(QelTexture::ClassId, i));
            if (texture) layered[n]->SetTextureAlpha(i, texture->Alpha.Get<double>());
        }
    }
}

void QelReverseConstrainedLinks(QelScene* scene)
{
    if (!scene) return;
    const QelArray<QelConstraint*> constraints = QelCollectDocumentMembers<QelConstraint>(scene);
    for (int n = 0; n < constraints.GetCount(); ++n) {
        QelConstraint* constraint = constraints[n];
        const QelConstrainedPropertyNames names = QelGetConstrainedPropertyNames(constraint->GetConstraintType());
        for (const char* name : {names.first, names.second}) {
            if (!name) continue;
            QelProperty property = constraint->FindProperty(name);
            QelObject* destination = property.IsValid() ? property.GetDestinationObject(0) : nullptr;
            if (!destination) continue;
            property.DisconnectDestinationObject(destination);
            property.SetReference(destination);
        }
    }
}

void QelBindProducerCameraTranslations(QelScene* scene)
{
    if (!scene) return;
    const QelGlobalCameraSettings& settings = scene->GetGlobalCameraSettings();
    QelCamera* const producers[] = {
        settings.GetCameraProducerPerspective(), settings.GetCameraProducerBack(), settings.GetCameraProducerBottom(),
        settings.GetCameraProducerFront(),       settings.GetCameraProducerLeft(), settings.GetCameraProducerRight(),
        settings.GetCameraProducerTop(),
    };
    for (QelCamera* camera : producers) {
        QelNode* node = camera ? camera->GetNode(0) : nullptr;
        if (!node) continue;
        if (node->LclTranslation.GetSourceObjectCount(QelAnimCurveNode::ClassId) > 0) continue;
        node->LclTranslation.CopyValue(camera->Position);
    }
}

int QelChannelTypeOfInterpretation(const QelString& interpretation, int current)
{
    const QelString text = interpretation.ToLower();
    const bool binormal = text.Find("binormal") >= 0;
    struct Rule {
        const char* word;
        bool applies;
        int type;
    };
    const Rule rules[] = {
        {"position", true, kQelVertexCachePositions}, {"normal", !binormal, kQelVertexCacheNormals},
        {"uv", true, kQelVertexCacheUVs},             {"tangent", true, 3},
        {"binormal", true, 4},
    };
    for (const Rule& rule : rules)
        if (rule.applies && text.Find(rule.word) >= 0 && rule.type != current) return rule.type;
    return current;
}

void QelAssignVertexCacheChannelTypes(QelScene* scene)
{
    const QelArray<QelVertexCacheDeformer*> deformers = QelCollectDocumentMembers<QelVertexCacheDeformer>(scene);
    for (int i = 0; i < deformers.GetCount(); ++i) {
        QelVertexCacheDeformer* deformer = deformers[i];
        auto* cache = static_cast<QelCache*>(deformer->GetCache());
        if (!cache || !cache->OpenFileForRead()) continue;
        const int channel = cache->GetChannelIndex(deformer->ChannelName.Get<QelString>());
        QelString interpretation;
        if (cache->GetChannelInterpretation(channel, interpretation)) {
            const int current = deformer->ChannelType.Get<int>();
            const int type = QelChannelTypeOfInterpretation(interpretation, current);
            if (type != current) deformer->ChannelType.Set(type);
        }
        cache->CloseFile();
    }
}
