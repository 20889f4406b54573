// QelNativeReader7: the read driver (the order of the sections) and the passes that run on the
// scene once every section is read.
#include "sdk/formats/native/QelNativeReader7.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelMemory.h"
#include "sdk/formats/native/QelDocumentWalk.h"
#include "sdk/formats/native/QelImportEvents.h"
#include "sdk/formats/native/QelNativeConstrainedProperties.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeReader7Impl.h"
#include "sdk/formats/native/QelNativeScenePasses.h"
#include "sdk/formats/native/QelReferenceList.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/geometry/QelTrimNurbsSurface.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelImportBudget.h"
#include "sdk/io/QelImporter.h"
#include "sdk/io/QelNativeNameStrategy.h"
#include "sdk/io/QelXRefManager.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelStatus.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelConstraint.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelCameraSwitcher.h"
#include "sdk/scene/QelGlobalCameraSettings.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelLibrary.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"
#include "sdk/formats/native/QelNativeRecordReading.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelLayeredTexture.h"
#include "sdk/shading/QelTexture.h"

#include <algorithm>
#include <cstring>

// ---- Driver -----------------------------------------------------------------------------------

bool QelNativeReader7::Read(QelDocument* document)
{
    return QelReadNativeDocument(*this, document, mStatus, [&] { return Read(document, nullptr); });
}

bool QelNativeReader7::CheckPassword()
{
    return QelCheckNativePassword(GetFile(), mImpl->GetStringOption(QelNativeReader7Options::kPassword), mStatus);
}

bool QelNativeReader7::CheckAsciiSections()
{
    // An ASCII file has no footer: one cut between its sections is found out by the sections the
    // writers always write (takes are left out when animation is not exported).
    QelNativeFile* file = GetFile();
    mImpl->takesMissing = false;
    mImpl->checkTakes = false;
    if (file->IsBinary()) return true;
    for (const char* section : {"Objects", "Connections"}) {
        if (file->GetFieldInstanceCount(section) > 0) continue;
        if (mStatus) mStatus->SetCode(kQelStatusInvalidFile, "File is corrupted (its %s section is missing)", section);
        return false;
    }
    // Our writer follows its animation records with the "Takes" section (both go only when
    // animation is exported): a file of ours with animation stacks and no takes was cut short.
    // Other writers may leave takes out.
    mImpl->checkTakes = mImpl->ownWriter && file->GetFieldInstanceCount("Takes") == 0;
    return true;
}

void QelNativeReader7::CheckUnreadObjects()
{
    QelNativeFile* file = GetFile();
    if (file->BeginReadField("Objects")) {
        if (file->BeginReadBlock()) file->EndReadBlock();
        file->EndReadField();
    }
    file->RewindBlock();
}

bool QelNativeReader7::Read(QelDocument* document, QelNativeFile* given)
{
    if (!document) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure, "Invalid document handle");
        return false;
    }
    if (!mImpl) return false;
    QelNativeReader7Impl& s = *mImpl;
    QelManager* manager = GetManager();
    s.targetScene = QelCast<QelScene>(document);
    if (manager) manager->EmitPluginsEvent(QelEventPreImport(document));
    s.templates.DestroyTemplates();
    s.ClearIds();
    s.cancelled = false;
    s.checkTakes = false;

    bool result = true;
    QelNativeFile* own = s.file;
    if (given) s.file = given;
    QelNativeFile* file = s.file;
    QelXRefManager* previousXRef = nullptr;
    if (!file) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure, "File not opened");
        result = false;
    } else {
        previousXRef = file->GetXRefManager();
        if (manager) file->SetXRefManager(&manager->GetXRefManager());
    }

    // Main section and password. A caller's file object is read from its current block, and is
    // checked too: a protected file opened by the caller is no way around its password (a file
    // whose password was checked once passes from then on).
    if (result) {
        if (file->GetCurrentSection() < 0) {
            if (!file->ProjectOpenMainSection()) {
                if (mStatus) mStatus->SetCode(kQelStatusFailure, "File is corrupted (or invalid)");
                result = false;
            }
        } else if (!given) {
            file->RewindBlock();
        }
        if (result) result = CheckPassword();
        if (result && !given) result = CheckAsciiSections();
    }
    // When a failure keeps the objects from being read and nothing has been reported since this
    // point, their block is still entered, so that a damaged one is reported as on a full read.
    QelStatus afterCheck;
    if (mStatus && s.checkTakes) afterCheck = *mStatus;

    if (s.targetScene) {
        s.targetScene->Clear();
        s.nodes.Clear();
    }
    if (s.headerSceneInfo) {
        document->SetDocumentInfo(s.headerSceneInfo);
        s.headerSceneInfo = nullptr;
    }

    if (s.targetScene && result && file->BeginReadField("GlobalSettings")) {
        if (file->BeginReadBlock()) {
            ReadGlobalSettings(s.targetScene->GetGlobalSettings());
            file->EndReadBlock();
        }
        file->EndReadField();
    }

    QelArray<QelString*> objectTypes;
    QelReferenceList references;
    if (result) result = ReadDocuments(document);
    if (result) {
        result = ReadReferences(document, references);
        if (manager) {
            const bool readingLibrary = QelCast<QelLibrary>(document) != nullptr;
            QelDocument* root = document->GetRootDocument();
            for (int i = 0; i < manager->GetDocumentCount(); ++i) {
                QelDocument* other = manager->GetDocument(i);
                if (!other || other == document) continue;
                if (other->GetRootDocument() == root) {
                    QelLibrary* library = QelCast<QelLibrary>(other);
                    if (readingLibrary && library && library != manager->GetRootLibrary() &&
                        library != manager->GetSystemLibrary() && library != manager->GetUserLibrary())
                        references.Resolve(document, other, true);
                } else {
                    references.Resolve(document, other, false);
                }
            }
        }
        if (references.HasUnresolvedExternal() && mStatus)
            mStatus->SetCode(kQelStatusFailure, "Unresolved external references");
    }
    if (result) ReadDefinitions(document, objectTypes);

    s.progressOff = false;
    if (result) {
        if (s.targetScene) ReadGlobalCameraSwitcher(s.targetScene);
        file->RewindBlock();
        result = ReadObjects(document, objectTypes, references);
    } else if (s.checkTakes && mStatus && mStatus->GetCode() == afterCheck.GetCode() &&
               QelStringCompare(mStatus->GetErrorString(), afterCheck.GetErrorString()) == 0) {
        CheckUnreadObjects();
    }
    s.progressOff = true;

    if (result) {
        ReadConnections(document);
        if (s.GetBoolOption(QelNativeReader7Options::kAnimation, true) && s.takeInfos.GetCount() > 0) {
            result = ReadTakes(document);
            if (s.targetScene && result) {
                const QelArray<QelAnimCurveNode*> curveNodes = QelCollectDocumentMembers<QelAnimCurveNode>(s.targetScene);
                for (int i = 0; i < curveNodes.GetCount(); ++i) {
                    const QelProperty& root = curveNodes[i]->GetRootProperty();
                    if (root.GetDestinationPropertyCount() == 1)
                        curveNodes[i]->SetTransformKind(root.GetDestinationProperty(0));
                }
            }
        }
        if (result) ReadEmbedding(document);
    }

    // Whatever refused an allocation for the budget, the read fails with the budget's message.
    if (file && file->GetImportBudget().IsExceeded()) {
        if (mStatus) file->GetImportBudget().ReportExceeded(*mStatus);
        result = false;
    }
    if (s.targetScene && result) {
        RunPostReadPasses(s.targetScene);
        if (file->GetImportBudget().IsExceeded()) {
            if (mStatus) file->GetImportBudget().ReportExceeded(*mStatus);
            result = false;
        }
    }

    if (result) {
        const QelString extractFolder = s.GetStringOption(QelNativeReader7Options::kExtractFolder);
        const QelString media = file->GetMediaFolderPath(false, extractFolder.IsEmpty() ? nullptr : extractFolder.Buffer());
        if (!media.IsEmpty()) {
            if (!document->GetDocumentInfo()) {
                document->SetDocumentInfo(s.CreateDocumentInfo());
            }
            if (QelDocumentInfo* info = document->GetDocumentInfo()) info->DocumentEmbeddedUrl.Set(media);
        }
        StripDocumentNamePrefixes(document);
        // Writers made clashing names unique with suffixes; the scene gets its names back.
        if (s.targetScene) {
            QelNativeNameStrategy names;
            names.DecodeScene(s.targetScene);
        }
    }

    // The scene is whole but for its takes: it is shown, with the damage said.
    if (result && s.takesMissing && mStatus && mStatus->IsSuccess())
        mStatus->SetCode(kQelStatusInvalidFile, "File is corrupted (its Takes section is missing)");
    s.takesMissing = false;
    s.checkTakes = false;

    if (file) file->SetXRefManager(previousXRef);
    s.file = own;
    if (result && manager) manager->EmitPluginsEvent(QelEventPostImport(document));

    s.targetScene = nullptr;
    for (int i = 0; i < objectTypes.GetCount(); ++i) QelDelete(objectTypes[i]);
    return result;
}

// ---- Post-read passes -------------------------------------------------------------------------

void QelNativeReader7::RunPostReadPasses(QelScene* scene)
{
    AdoptProducerCamerasAndSwitchers(scene);
    scene->FixLegacySkeletonInheritTypes(scene->GetRootNode());
    RemapCameraSwitcherIndices(scene);
    RebuildTrimSurfaces(scene);
    CheckDeformerIndices(scene);
    if (mImpl->GetBoolOption(QelNativeReader7Options::kShape, true)) ExpandSparseShapes(scene);
    UpgradeLayeredTextureAlphas(scene);
    const int version = GetFile()->GetFileVersion();
    if (version <= 7200) UpgradeLegacyLightsAndCharacters(scene);
    if (version <= 7400) ReverseConstraintReferences(scene);
    QelAssignVertexCacheChannelTypes(scene);
    PlaceProducerCameras(scene);
}

namespace {

// A node this pass destroys leaves the reader's lists first, with the attributes that go with it.
void ForgetAdoptedNode(QelNativeReader7& reader, QelArray<QelNode*>& nodes, QelNode* node)
{
    if (!node) return;
    const int index = nodes.Find(node);
    if (index >= 0) nodes.RemoveAt(index);
    for (int i = 0; i < node->GetNodeAttributeCount(); ++i) {
        QelNodeAttribute* attribute = node->GetNodeAttributeByIndex(i);
        if (attribute && attribute->GetNodeCount() <= 1) reader.UnregisterObject(attribute);
    }
    reader.UnregisterObject(node);
}

struct SortedNode {
    QelNode* node;
    int order;
};

} // namespace

void QelNativeReader7::AdoptProducerCamerasAndSwitchers(QelScene* scene)
{
    QelNativeReader7Impl& s = *mImpl;
    QelGlobalCameraSettings& cameras = scene->GetGlobalCameraSettings();
    QelNode* root = scene->GetRootNode();

    // The nodes in name order (byte-wise, ties in creation order); only top-level nodes count.
    QelArray<SortedNode> candidates;
    for (int i = 0; i < s.nodes.GetCount(); ++i) {
        QelNode* node = s.nodes[i];
        QelNode* parent = node->GetParent();
        if (parent && parent != root) continue;
        if (node->GetCamera() || node->GetCameraSwitcher()) candidates.Add(SortedNode{node, i});
    }
    std::sort(candidates.GetArray(), candidates.GetArray() + candidates.GetCount(),
              [](const SortedNode& a, const SortedNode& b) {
                  const int order = std::strcmp(a.node->GetName(), b.node->GetName());
                  return order != 0 ? order < 0 : a.order < b.order;
              });

    QelArray<QelNode*> producerNodes;
    for (int i = 0; i < candidates.GetCount(); ++i) {
        QelNode* node = candidates[i].node;
        if (QelCamera* camera = node->GetCamera()) {
            if (cameras.CopyProducerCamera(node->GetName(), camera)) producerNodes.Add(node);
        } else if (QelCameraSwitcher* switcher = node->GetCameraSwitcher()) {
            // Adopting a switcher destroys the node of the one held before.
            QelCameraSwitcher* held = cameras.GetCameraSwitcher();
            if (held && held != switcher) ForgetAdoptedNode(*this, s.nodes, held->GetNode(0));
            cameras.SetCameraSwitcher(switcher);
        }
    }
    for (int i = producerNodes.GetCount() - 1; i >= 0; --i) {
        ForgetAdoptedNode(*this, s.nodes, producerNodes[i]);
        producerNodes[i]->Destroy();
    }
}

void QelNativeReader7::RebuildTrimSurfaces(QelScene* scene)
{
    const QelArray<QelTrimNurbsSurface*> surfaces = QelCollectDocumentMembers<QelTrimNurbsSurface>(scene);
    for (int i = 0; i < surfaces.GetCount(); ++i) surfaces[i]->RebuildTrimRegions();
}

void QelNativeReader7::ExpandSparseShapes(QelScene* scene)
{
    const QelArray<QelShape*> shapes = QelCollectDocumentMembers<QelShape>(scene);
    for (int n = 0; n < shapes.GetCount(); ++n) {
        QelShape* shape = shapes[n];
        QelBlendShapeChannel* channel = shape->GetBlendShapeChannel();
        QelBlendShape* blendShape = channel ? channel->GetBlendShapeDeformer() : nullptr;
        QelGeometry* geometry = blendShape ? blendShape->GetGeometry() : nullptr;
        if (!geometry) continue;

        // The offsets as read, with the indices of the points they move.
        const int count = shape->GetControlPointIndicesCount();
        QelArray<int> indices;
        QelArray<QelVector4> offsets;
        const int* shapeIndices = shape->GetControlPointIndices();
        for (int j = 0; j < count; ++j) {
            indices.Add(shapeIndices[j]);
            offsets.Add(shape->GetControlPointAt(j));
        }

        const int total = geometry->GetControlPointsCount();
        // Every shape grows to its geometry's size (its normals too): many small shapes of one
        // large geometry would multiply it, so the growth is charged to the memory budget.
        if (!GetFile()->ChargeImportBudget(uint64_t(total) * sizeof(QelVector4) * 2)) return;
        const QelVector4* base = geometry->GetControlPoints();
        shape->InitControlPoints(total);
        for (int i = 0; i < total; ++i) shape->SetControlPointAt(base[i], i);
        for (int j = 0; j < count; ++j) {
            const int index = indices[j];
            if (index < 0 || index >= total) continue;
            const QelVector4& point = base[index];
            shape->SetControlPointAt(
                QelVector4(point.x + offsets[j].x, point.y + offsets[j].y, point.z + offsets[j].z, point.w), index);
        }

        if (geometry->GetAttributeType() == QelAttributeType::Mesh)
            ExpandShapeNormals(shape, static_cast<QelMesh*>(geometry), indices);
        ConvertLegacyShapeWeight(scene, shape, channel, geometry);
    }
}

// The file keeps one normal change per moved point. A mesh with a normal per control point gets them
// added to its normals; a mesh whose normals are per polygon vertex (or indexed) gets a normal per
// polygon vertex, each moved point's change added at every corner of that point, so that the shape's
// normals always match its mesh (a per-corner array under a by-control-point mapping does not).
void QelNativeReader7::ExpandShapeNormals(QelShape* shape, QelMesh* mesh, const QelArray<int>& indices)
{
    QelLayerElementNormal* normals = ControlPointNormals(shape);
    QelLayerElementArray* direct = normals ? normals->GetDirectArray() : nullptr;
    if (!direct) return;
    QelArray<QelVector4> saved;
    for (int j = 0; j < direct->GetCount(); ++j) saved.Add(direct->GetAt<QelVector4>(j));
    const int moved = std::min(indices.GetCount(), saved.GetCount());
    QelLayer* baseLayer = mesh->GetLayer(0);
    QelLayerElementNormal* baseNormals = baseLayer ? baseLayer->GetNormals() : nullptr;
    QelLayerElementArray* from = baseNormals ? baseNormals->GetDirectArray() : nullptr;
    const auto add = [](const QelVector4& n, const QelVector4& d) {
        return QelVector4(n.x + d.x, n.y + d.y, n.z + d.z, n.w);
    };

    const bool perControlPoint = !baseNormals || (baseNormals->GetMappingMode() == QelMappingMode::ByControlPoint &&
                                                  baseNormals->GetReferenceMode() == QelReferenceMode::Direct);
    if (perControlPoint) {
        const int normalCount = from ? from->GetCount() : 0;
        direct->Resize(normalCount);
        for (int j = 0; j < normalCount; ++j) direct->SetAt(j, from->GetAt<QelVector4>(j));
        for (int j = 0; j < moved; ++j) {
            const int index = indices[j];
            if (index < 0 || index >= normalCount) continue;
            direct->SetAt(index, add(direct->GetAt<QelVector4>(index), saved[j]));
        }
        return;
    }

    QelArray<QelVector4> corners;
    if (!mesh->GetPolygonVertexNormals(corners)) {
        // The mesh's own normals cannot be resolved: the shape has none rather than wrong ones.
        direct->Resize(0);
        return;
    }
    const int points = mesh->GetControlPointsCount();
    QelArray<int> changeOf;
    changeOf.Resize(std::max(points, 0));
    for (int c = 0; c < points; ++c) changeOf[c] = -1;
    for (int j = 0; j < moved; ++j)
        if (indices[j] >= 0 && indices[j] < points) changeOf[indices[j]] = j;
    const int* polygonVertices = mesh->GetPolygonVertices();
    normals->SetMappingMode(QelMappingMode::ByPolygonVertex);
    direct->Resize(corners.GetCount());
    for (int k = 0; k < corners.GetCount(); ++k) {
        const int point = polygonVertices ? polygonVertices[k] : -1;
        const int change = point >= 0 && point < points ? changeOf[point] : -1;
        direct->SetAt(k, change >= 0 ? add(corners[k], saved[change]) : corners[k]);
    }
}

void QelNativeReader7::ConvertLegacyShapeWeight(QelScene* scene, QelShape* shape, QelBlendShapeChannel* channel,
                                                QelGeometry* geometry)
{
    // Older files kept a shape's weight in a property of the geometry (or its node) named after it.
    QelMoveShapeWeightProperty(scene, shape->GetName(), channel, geometry);
}

void QelNativeReader7::UpgradeLayeredTextureAlphas(QelScene* scene)
{
    int major = 0;
    int minor = 0;
    int revision = 0;
    if (mImpl->importer)
        mImpl->importer->GetFileVersion(major, minor, revision);
    else
        QelNativeFile::SplitVersion(GetFile()->GetFileVersion(), major, minor, revision);
    if (major >= 7 && minor >= 2) return;
    QelCopyLayeredTextureAlphas(scene);
}

void QelNativeReader7::UpgradeLegacyLightsAndCharacters(QelScene* scene)
{
    const QelArray<QelLight*> lights = QelCollectDocumentMembers<QelLight>(scene);
    for (int i = 0; i < lights.GetCount(); ++i) {
        QelLight* light = lights[i];
        const QelProperty hotSpot = light->FindProperty("HotSpot");
        if (hotSpot.IsValid() && light->InnerAngle.GetValueInheritType() == 1) light->InnerAngle.CopyValue(hotSpot);
        const QelProperty cone = light->FindProperty("Cone angle");
        if (cone.IsValid() && light->OuterAngle.GetValueInheritType() == 1) light->OuterAngle.CopyValue(cone);
    }
    for (int i = 0; i < scene->GetCharacterCount(); ++i)
        if (QelCharacter* character = scene->GetCharacter(i)) character->ConvertLegacyRolls();
}

void QelNativeReader7::ReverseConstraintReferences(QelScene* scene) { QelReverseConstrainedLinks(scene); }

void QelNativeReader7::PlaceProducerCameras(QelScene* scene) { QelBindProducerCameraTranslations(scene); }
