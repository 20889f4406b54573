// The COLLADA reader's controllers: a <morph> becomes a blend shape with one channel per target, a
// <skin> a skin with one cluster per joint, its weights, cluster matrices and one bind pose per
// node holding the geometry. A controller whose source leads back to itself is refused.
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelMatrix.h"
#include "sdk/core/QelTime.h"
#include "sdk/core/QelVector4.h"
#include "sdk/formats/collada/QelColladaReader.h"
#include "sdk/formats/collada/QelColladaUtils.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelPose.h"
#include "sdk/scene/QelScene.h"

#include <libxml/tree.h>

#include <algorithm>
#include <string>
#include <vector>

QelGeometry* QelColladaReader::GetController(const QelString& id, const std::vector<QelString>& symbols)
{
    QelColladaLibraryEntry* entry = FindElement(kControllers, id);
    if (!entry) return nullptr;
    if (!QelColladaIsNamed(entry->element, "controller")) return nullptr;
    if (entry->object) return QelCast<QelGeometry>(entry->object);
    if (mInProgress.Find(entry->element) || mInProgress.GetCount() >= kMaxDepth) {
        ReportError("The <controller> element with ID \"" + id + "\" leads back to itself; it is skipped.");
        return nullptr;
    }
    mInProgress.Insert(entry->element);
    QelGeometry* result = nullptr;
    if (xmlNode* morph = QelColladaFindChild(entry->element, "morph")) {
        result = ReadMorph(morph, symbols);
    } else if (xmlNode* skin = QelColladaFindChild(entry->element, "skin")) {
        const QelString base = QelColladaGetSourceRef(skin);
        result = GetController(base, symbols);
        if (!result) {
            result = GetGeometry(base, symbols);
            // Another skin over the same geometry deforms a copy of its own: one mesh holds one skin
            // as a writer gives it, and a second one would bend the first's points again.
            if (result && mSkinnedGeometries.Find(result)) {
                // Copies are bounded: many small controllers over one large mesh would multiply it.
                const QelMesh* mesh = QelCast<QelMesh>(result);
                const int64_t size = int64_t(result->GetControlPointsCount()) + (mesh ? mesh->GetPolygonVertexCount() : 0);
                QelGeometry* copy = nullptr;
                if (mSkinCopyItems + size <= kMaxSkinCopyItems) {
                    copy = QelCast<QelGeometry>(result->Clone(0, mScene));
                    mSkinCopyItems += size;
                } else if (!mSkinCopyNoted) {
                    mSkinCopyNoted = true;
                    ReportWarning("Too many skins over shared geometries to copy them; further ones share their geometry.");
                }
                if (copy) {
                    if (auto* first = mGeometrySymbols.Find(result)) mGeometrySymbols.Insert(copy, first->value);
                    result = copy;
                }
            }
            if (result) mSkinnedGeometries.Insert(result);
        }
        if (result) {
            const QelString controllerId = QelColladaGetAttribute(entry->element, "id");
            if (auto* pending = mPendingSkins.Find(controllerId))
                pending->value = skin;
            else
                mPendingSkins.Insert(controllerId, skin);
        }
    }
    mInProgress.RemoveKey(entry->element);
    entry->object = result;
    return result;
}

QelGeometry* QelColladaReader::ReadMorph(xmlNode* morph, const std::vector<QelString>& symbols)
{
    if (!QelColladaIsNamed(morph, "morph")) return nullptr;
    const QelString baseId = QelColladaGetSourceRef(morph);
    QelGeometry* base = GetController(baseId, symbols);
    if (!base) base = GetGeometry(baseId, symbols);
    if (!base) return nullptr;
    QelBlendShape* blendShape = QelBlendShape::CreateInContainer(mScene, "");
    if (!blendShape) return base;
    base->AddDeformer(blendShape);
    xmlNode* targets = QelColladaFindChild(morph, "targets");
    const QelColladaSource names(FindSource(targets, "MORPH_TARGET"), QelColladaSource::kName, mManager);
    xmlNode* weightSource = FindSource(targets, "MORPH_WEIGHT");
    const QelColladaSource weights(weightSource, QelColladaSource::kFloat, mManager);
    const QelString weightsId = QelColladaGetAttribute(weightSource, "id");
    const char* nameCursor = names.text;
    const char* weightCursor = weights.text;
    QelString targetId;
    double weight = 0.0;
    for (int index = 0; QelColladaParseToken(targetId, nameCursor, &nameCursor); ++index) {
        if (!weights.hasText || !QelColladaParseDouble(weight, weightCursor, &weightCursor)) break;
        // A morph naming its own base would deform the base by itself; the two may name it one
        // escaped and one plainly.
        const QelColladaLibraryEntry* named = FindElement(kGeometries, targetId);
        if (named && named == FindElement(kGeometries, baseId)) continue;
        QelGeometry* target = GetGeometry(targetId, symbols);
        if (!target) continue;
        QelShape* shape = QelShape::CreateInContainer(mScene, target->GetName());
        QelBlendShapeChannel* channel = QelBlendShapeChannel::CreateInContainer(mScene, "");
        if (!shape || !channel) continue;
        const int count = target->GetControlPointsCount();
        shape->InitControlPoints(count);
        for (int i = 0; i < count; ++i) shape->SetControlPointAt(target->GetControlPointAt(i), i);
        blendShape->AddBlendShapeChannel(channel);
        channel->AddTargetShape(shape, 100.0);
        channel->DeformPercent.Set(weight * 100.0);
        if (weightsId.IsEmpty()) continue;
        // A channel names a weight by its index in the weights. Files this SDK's writer wrote
        // before name it by blend shape and channel, in one morph holding all of a mesh's blend
        // shapes: only the first one's channel numbers are indices of that morph's targets.
        const std::string channelIndex = std::to_string(blendShape->GetBlendShapeChannelCount() - 1);
        ReadPropertyAnimation(channel->DeformPercent, weightsId + "(" + std::to_string(index).c_str() + ")", nullptr, 100.0);
        ReadPropertyAnimation(channel->DeformPercent, weightsId + "(Weight_0_" + channelIndex.c_str() + ")", nullptr, 100.0);
    }
    return base;
}

QelNode* QelColladaReader::FindJointBySid(const char* sid, const std::vector<QelNode*>& roots)
{
    const std::vector<QelNode*>* nodes = mNodeSids.Find(sid);
    if (!nodes || nodes->empty()) return nullptr;
    // A sid is unique only below a skeleton root; without a root holding it, the last node wins.
    for (QelNode* node : *nodes)
        for (QelNode* up = node; up && !roots.empty(); up = up->GetParent()) {
            if (++mJointSearchSteps > kJointSearchSteps) return nodes->back();
            if (std::binary_search(roots.begin(), roots.end(), up)) return node;
        }
    return nodes->back();
}

bool QelColladaReader::BuildSkin(xmlNode* skinElement)
{
    xmlNode* controller = skinElement->parent;
    QelSkin* skin = QelSkin::CreateInContainer(mScene, "");
    if (!skin) return false;
    QelColladaSetNameAndId(skin, QelColladaGetAttribute(controller, "name"), QelColladaGetAttribute(controller, "id"));
    const QelColladaLibraryEntry* found = mElements[kControllers].Find(QelColladaGetAttribute(controller, "id"));
    if (!found || !found->object) return false;
    QelGeometry* geometry = QelCast<QelGeometry>(found->object);
    if (!geometry) return true;

    std::vector<QelCluster*> clusters;
    xmlNode* joints = QelColladaFindChild(skinElement, "joints");
    if (xmlNode* jointSource = FindSource(joints, "JOINT")) {
        const bool bySid = QelColladaFindChild(jointSource, "Name_array") != nullptr;
        std::vector<QelNode*> roots;
        if (const std::vector<QelString>* ids = mSkeletonRoots.Find(QelColladaGetAttribute(controller, "id")))
            for (const QelString& id : *ids)
                if (QelNode* const* root = QelColladaFindReferenced(mNodeIds, id)) roots.push_back(*root);
        std::sort(roots.begin(), roots.end());
        const bool byId = QelColladaFindChild(jointSource, "IDREF_array") != nullptr;
        const QelColladaSource names(jointSource, QelColladaSource::kName, mManager);
        const char* cursor = names.text;
        QelString word;
        while ((bySid || byId) && QelColladaParseToken(word, cursor, &cursor)) {
            QelNode* link = bySid ? FindJointBySid(word, roots) : nullptr;
            // Names that are no sid are taken as ids: several exporters fill a Name_array with the
            // joints' ids and give the joints no sid.
            if (QelNode* const* node = link ? nullptr : mNodeIds.Find(word)) link = *node;
            if (!link) ReportError(QelString("There is no joint element with ") + (bySid ? "SID" : "ID") + " \"" + word + "\"");
            QelCluster* cluster = QelCluster::CreateInContainer(mScene, word);
            if (!cluster) break;
            cluster->SetMode(0);
            if (link) cluster->SetLink(link);
            clusters.push_back(cluster);
            skin->AddCluster(cluster);
        }
    }

    xmlNode* vertexWeights = QelColladaFindChild(skinElement, "vertex_weights");
    const int vertexCount = QelColladaIntAttribute(vertexWeights, "count", 0);
    const QelColladaSource weightSource(FindSource(vertexWeights, "WEIGHT"), QelColladaSource::kFloat, mManager);
    const std::vector<double> weights = weightSource.ReadDoubles(1);
    const QelString vcountText = QelColladaGetText(QelColladaFindChild(vertexWeights, "vcount"));
    const QelString vText = QelColladaGetText(QelColladaFindChild(vertexWeights, "v"));
    const char* vcount = vcountText;
    const char* v = vText;
    const int controlPoints = geometry->GetControlPointsCount();
    bool outside = false;
    // The counts end where <vcount> ends, whatever "count" claims.
    for (int i = 0; i < vertexCount; ++i) {
        int influences = 0;
        if (!QelColladaParseInt(influences, vcount, &vcount)) break;
        for (int k = 0; k < influences; ++k) {
            int joint = 0;
            int weight = 0;
            const bool jointRead = QelColladaParseInt(joint, v, &v);
            const bool weightRead = QelColladaParseInt(weight, v, &v);
            if (!jointRead && !weightRead) break;
            if (joint < 0 || joint >= int(clusters.size())) continue;
            if (weight < 0 || size_t(weight) >= weights.size() || i >= controlPoints) {
                outside = true;
                continue;
            }
            clusters[size_t(joint)]->AddIndexAndWeight(i, weights[size_t(weight)]);
        }
    }
    if (outside)
        ReportError("Influences of skin \"" + QelColladaGetAttribute(controller, "id") +
                    "\" outside its weights or control points were skipped.");
    geometry->AddDeformer(skin);

    xmlNode* inverseSource = FindSource(joints, "INV_BIND_MATRIX");
    if (clusters.empty() || !inverseSource) return true;
    QelAffineMatrix bindShape;
    if (xmlNode* bindShapeElement = QelColladaFindChild(skinElement, "bind_shape_matrix")) {
        QelAffineMatrix parsed;
        if (QelColladaParseMatrix(parsed, QelColladaGetText(bindShapeElement))) bindShape = parsed;
    }
    const QelColladaSource inverse(inverseSource, QelColladaSource::kFloat, mManager);
    for (int n = 0; n < geometry->GetNodeCount(); ++n) {
        QelNode* node = geometry->GetNode(n);
        QelPose* pose = QelPose::CreateInContainer(mScene, "");
        if (!node || !pose) continue;
        pose->SetIsBindPose(true);
        pose->SetName(node->GetName());
        const QelAffineMatrix global = node->EvaluateGlobalTransform(QelTime(QelTime::kInfinite));
        pose->Add(node, QelMatrix(bindShape * global), false, true);
        const char* cursor = inverse.text;
        QelAffineMatrix m;
        for (size_t j = 0; j < clusters.size() && QelColladaParseMatrix(m, cursor, &cursor); ++j) {
            const QelAffineMatrix link = m.Inverse();
            clusters[j]->SetTransformMatrix(bindShape);
            clusters[j]->SetTransformLinkMatrix(link);
            if (QelNode* linked = clusters[j]->GetLink()) pose->Add(linked, QelMatrix(link), false, true);
        }
        // A pose made in the scene is one of its members already.
        if (!mScene->GetRootProperty().IsConnectedSourceObject(pose)) mScene->AddPose(pose);
    }
    return true;
}
