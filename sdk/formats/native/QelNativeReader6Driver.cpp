// QelNativeReader6: the read driver (the order of the sections) and the fix-ups that bring what a
// version-6 file stores differently into the scene model's form once every section is read.
#include "sdk/formats/native/QelNativeReader6.h"

#include "sdk/core/QelMemory.h"
#include "sdk/formats/native/QelDocumentWalk.h"
#include "sdk/formats/native/QelImportEvents.h"
#include "sdk/formats/native/QelMaterialConverter.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeReader6Impl.h"
#include "sdk/formats/native/QelNativeScenePasses.h"
#include "sdk/formats/native/QelReferenceList.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/geometry/QelSubDiv.h"
#include "sdk/geometry/QelTrimNurbsSurface.h"
#include "sdk/io/QelNativeNameStrategy.h"
#include "sdk/io/QelXRefManager.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelCameraSwitcher.h"
#include "sdk/scene/QelGlobalCameraSettings.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"
#include "sdk/formats/native/QelNativeRecordReading.h"
#include "sdk/scene/QelScene.h"

#include <algorithm>
#include <cstring>

// ---- Driver -----------------------------------------------------------------------------------

bool QelNativeReader6::Read(QelDocument* document)
{
    return QelReadNativeDocument(*this, document, mStatus, [&] { return Read(document, nullptr); });
}

bool QelNativeReader6::CheckPassword()
{
    return QelCheckNativePassword(GetFile(), mImpl->GetStringOption(QelNativeReader6Options::kPassword), mStatus);
}

bool QelNativeReader6::Read(QelDocument* document, QelNativeFile* given)
{
    if (!document) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure, "Invalid document handle");
        return false;
    }
    if (!mImpl) return false;
    // Numbers are read without the process locale (the file layer parses ASCII numbers with
    // from_chars), so nothing process-wide is switched around the read.
    QelNativeReader6Impl& s = *mImpl;
    QelManager* manager = GetManager();
    if (manager) manager->EmitPluginsEvent(QelEventPreImport(document));
    const QelNativeReader6Impl::RecordOptionScope recordOptions(s);
    s.templates.DestroyTemplates();
    s.objectsByFileName.Clear();
    s.targetScene = QelCast<QelScene>(document);
    s.lastCameraPosition = s.lastCameraUpVector = s.lastCameraInterest = QelVector4();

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
        if (file->GetCurrentSection() < 0) {
            result = file->OpenSection(0);
        } else if (!given) {
            file->RewindBlock();
        }
        if (result && !given) result = CheckPassword();
    }

    if (s.targetScene) {
        s.targetScene->Clear();
        s.models.Clear();
    }

    QelArray<QelString*> objectTypes;
    QelReferenceList references;
    if (result) ReadDocumentName(document);
    if (result) {
        result = ReadReferences(document, references);
        if (result) ResolveReferences(document, references);
    }
    if (result) result = ReadDefinitions(document, objectTypes);
    if (result) {
        if (s.targetScene) ReadSwitcherBlock(s.targetScene);
        file->RewindBlock();
        s.inObjectsPass = true;
        result = ReadObjects(document, objectTypes, references);
        s.inObjectsPass = false;
    }
    // The file's "Model::Scene" always names the scene's root node.
    if (s.targetScene && s.targetScene->GetRootNode()) {
        s.objectsByFileName.RemoveKey(QelString("Model::Scene"));
        s.objectsByFileName.Insert(QelString("Model::Scene"), static_cast<QelObject*>(s.targetScene->GetRootNode()));
    }
    if (s.targetScene && result && s.GetBoolOption(QelNativeReader6Options::kGlobalSettings, true) &&
        file->BeginReadField("Version5")) {
        if (file->BeginReadBlock()) {
            ReadGlobalSettingsBlock(s.targetScene);
            file->EndReadBlock();
        }
        file->EndReadField();
    }
    if (result) {
        ReadConnections(document);
        if (s.GetBoolOption(QelNativeReader6Options::kAnimation, true) && s.takeInfos.GetCount() > 0)
            result = ReadTakes(document);
    }
    if (s.targetScene && result) {
        RunFixUps(s.targetScene);
        QelCheckNativeDeformerIndices(s.targetScene, mStatus);
    }
    if (result && s.GetBoolOption(QelNativeReader6Options::kTexture, true)) RelocateMedia(document);

    if (file) {
        const QelString extractFolder = s.GetStringOption(QelNativeReader6Options::kExtractFolder);
        const QelString media =
            file->GetMediaFolderPath(false, extractFolder.IsEmpty() ? nullptr : extractFolder.Buffer());
        if (!media.IsEmpty()) {
            if (!document->GetDocumentInfo()) document->SetDocumentInfo(s.CreateDocumentInfo());
            if (QelDocumentInfo* info = document->GetDocumentInfo()) info->DocumentEmbeddedUrl.Set(media);
        }
    }
    if (result) StripSubDocumentNames(document);
    if (file) file->SetXRefManager(previousXRef);
    s.file = own;
    if (result && manager) manager->EmitPluginsEvent(QelEventPostImport(document));

    s.targetScene = nullptr;
    for (int i = 0; i < objectTypes.GetCount(); ++i) QelDelete(objectTypes[i]);
    return result;
}

void QelNativeReader6::StripSubDocumentNames(QelDocument* document) { QelStripSubDocumentPrefixes(document); }

// ---- Fix-ups ----------------------------------------------------------------------------------

void QelNativeReader6::RunFixUps(QelScene* scene)
{
    FoldCameraNodes(scene);
    scene->ResolveMaterialLayersAfterReading();
    scene->ResolveTextureLayersAfterReading();
    scene->FixLegacySkeletonInheritTypes(scene->GetRootNode());
    RemapCameraSwitcherIndices(scene);
    RebuildTrimSurfaceRegions(scene);
    LinkSubdivisionMeshes(scene);
    ConvertShapeProperties(scene);
    QelMaterialConverter converter(GetManager(), mStatus);
    converter.ConnectTexturesToMaterials(scene);
    CopyLayeredTextureAlphas(scene);
    // Writers made clashing names unique with suffixes; the scene gets its names back.
    QelNativeNameStrategy names;
    names.DecodeScene(scene);
    ConvertLightAngles(scene);
    UpgradeCharacters(scene);
    ReverseConstraintLinks(scene);
    BindProducerCameraTranslations(scene);
}

void QelNativeReader6::ReadSwitcherBlock(QelScene* scene)
{
    QelNativeFile& file = *GetFile();
    QelCameraSwitcher* switcher = scene->GetGlobalCameraSettings().GetCameraSwitcher();
    if (!file.BeginReadField("Switcher")) return;
    if (switcher && file.BeginReadBlock()) {
        ReadCameraSwitcherFields(switcher);
        file.EndReadBlock();
    }
    file.EndReadField();
}

void QelNativeReader6::ReadCameraSwitcherFields(QelCameraSwitcher* switcher)
{
    QelNativeFile& file = *GetFile();
    switcher->SetDefaultCameraIndex(file.ReadIntField("CameraId", 0));
    switcher->ClearCameraNames();
    if (!file.BeginReadField("CameraIndexName")) return;
    const int count = file.GetValueCount();
    for (int i = 0; i < count; ++i) switcher->AddCameraName(QelObject::StripPrefix(file.ReadString()));
    file.EndReadField();
}

void QelNativeReader6::FoldCameraNodes(QelScene* scene)
{
    QelNativeReader6Impl& s = *mImpl;
    QelGlobalCameraSettings& cameras = scene->GetGlobalCameraSettings();
    // The nodes in name order (byte-wise, ties in creation order), as a name map keeps them.
    struct Entry {
        QelNode* node;
        int order;
    };
    QelArray<Entry> sorted;
    for (int i = 0; i < s.models.GetCount(); ++i) sorted.Add(Entry{s.models[i], i});
    std::sort(sorted.GetArray(), sorted.GetArray() + sorted.GetCount(), [](const Entry& a, const Entry& b) {
        const int order = std::strcmp(a.node->GetName(), b.node->GetName());
        return order != 0 ? order < 0 : a.order < b.order;
    });
    // The nodes this loop removes from the models: only those need the models searched again, a
    // search per node having made the pass quadratic in the nodes.
    QelArray<QelNode*> forgotten;
    bool unlisted = false; // a removal the list could not keep: every node is searched
    auto forget = [&](QelNode* node) {
        if (forgotten.Add(node) < 0) unlisted = true;
        const int index = s.models.Find(node);
        if (index >= 0) s.models.RemoveAt(index);
        for (int i = 0; i < node->GetNodeAttributeCount(); ++i) {
            QelNodeAttribute* attribute = node->GetNodeAttributeByIndex(i);
            if (attribute && attribute->GetNodeCount() <= 1) UnregisterObject(attribute);
        }
        UnregisterObject(node);
    };
    QelArray<QelNode*> producerNodes;
    for (int i = 0; i < sorted.GetCount(); ++i) {
        QelNode* node = sorted[i].node;
        if ((unlisted || forgotten.Find(node) >= 0) && s.models.Find(node) < 0) continue;
        if (QelCamera* camera = node->GetCamera()) {
            if (cameras.CopyProducerCamera(node->GetName(), camera)) producerNodes.Add(node);
        } else if (QelCameraSwitcher* switcher = node->GetCameraSwitcher()) {
            // Adopting a switcher destroys the node of the one held before: it leaves the maps first.
            QelCameraSwitcher* held = cameras.GetCameraSwitcher();
            QelNode* heldNode = held && held != switcher ? held->GetNode(0) : nullptr;
            if (heldNode) forget(heldNode);
            cameras.SetCameraSwitcher(switcher);
        }
    }
    for (int i = producerNodes.GetCount() - 1; i >= 0; --i) {
        forget(producerNodes[i]);
        producerNodes[i]->Destroy();
    }
}

void QelNativeReader6::RemapCameraSwitcherIndices(QelScene* scene) { QelRemapCameraSwitcherIndices(scene); }

void QelNativeReader6::RebuildTrimSurfaceRegions(QelScene* scene)
{
    const QelArray<QelTrimNurbsSurface*> surfaces = QelCollectDocumentMembers<QelTrimNurbsSurface>(scene);
    for (int i = 0; i < surfaces.GetCount(); ++i) surfaces[i]->RebuildTrimRegions();
}

void QelNativeReader6::LinkSubdivisionMeshes(QelScene* scene)
{
    const QelArray<QelSubDiv*> subdivisions = QelCollectDocumentMembers<QelSubDiv>(scene);
    for (int i = 0; i < subdivisions.GetCount(); ++i) {
        QelSubDiv* subdivision = subdivisions[i];
        QelNode* node = subdivision->GetNode(0);
        if (!node) continue;
        const int count = node->GetNodeAttributeCount();
        if (count > 1) subdivision->SetBaseMesh(QelCast<QelMesh>(node->GetNodeAttributeByIndex(1)));
        if (count > 2) subdivision->SetFinestMesh(QelCast<QelMesh>(node->GetNodeAttributeByIndex(count - 1)));
    }
}

void QelNativeReader6::ConvertShapeProperties(QelScene* scene)
{
    const QelArray<QelGeometry*> geometries = QelCollectDocumentMembers<QelGeometry>(scene);
    for (int g = 0; g < geometries.GetCount(); ++g) {
        QelGeometry* geometry = geometries[g];
        for (int d = 0; d < geometry->GetDeformerCount(kQelDeformerBlendShape); ++d) {
            auto* blendShape = static_cast<QelBlendShape*>(geometry->GetDeformer(d, kQelDeformerBlendShape));
            for (int c = 0; blendShape && c < blendShape->GetBlendShapeChannelCount(); ++c) {
                QelBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
                QelShape* shape = channel ? channel->GetTargetShape(0) : nullptr;
                if (shape) QelMoveShapeWeightProperty(scene, shape->GetName(), channel, geometry);
            }
        }
    }
}

void QelNativeReader6::CopyLayeredTextureAlphas(QelScene* scene) { QelCopyLayeredTextureAlphas(scene); }

void QelNativeReader6::ConvertLightAngles(QelScene* scene)
{
    const QelArray<QelLight*> lights = QelCollectDocumentMembers<QelLight>(scene);
    for (int i = 0; i < lights.GetCount(); ++i) {
        QelLight* light = lights[i];
        const QelProperty hotSpot = light->FindProperty("HotSpot");
        if (hotSpot.IsValid()) light->InnerAngle.CopyValue(hotSpot);
        const QelProperty cone = light->FindProperty("Cone angle");
        if (cone.IsValid()) light->OuterAngle.CopyValue(cone);
    }
}

void QelNativeReader6::UpgradeCharacters(QelScene* scene)
{
    for (int i = 0; i < scene->GetCharacterCount(); ++i) {
        QelCharacter* character = scene->GetCharacter(i);
        if (!character) continue;
        character->SetVersion(0);
        character->ConvertLegacyRolls();
    }
}

void QelNativeReader6::ReverseConstraintLinks(QelScene* scene) { QelReverseConstrainedLinks(scene); }

void QelNativeReader6::BindProducerCameraTranslations(QelScene* scene) { QelBindProducerCameraTranslations(scene); }
