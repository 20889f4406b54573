// The COLLADA writer: output file, the write driver, the scene preparation and the document
// skeleton (asset, library order, visual scene, scene). Nodes, cameras and lights are written in
// QelColladaWriterNodes.cpp, meshes and controllers in QelColladaWriterGeometry.cpp, materials in
// QelColladaWriterShading.cpp, animations in QelColladaWriterAnimation.cpp.
#include "sdk/formats/collada/QelColladaWriter.h"

#include "platform/PlatformTime.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelFile.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/core/QelTimeSpan.h"
#include "sdk/formats/collada/QelColladaUtils.h"
#include "sdk/formats/collada/QelColladaWriterSources.h"
#include "sdk/formats/native/QelMaterialConverter.h"
#include "sdk/formats/obj/QelObjFileSupport.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/io/QelExporter.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelSceneNameConverter.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelProperty.h"
#include "sdk/object/QelStatus.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/scene/QelAxisSystem.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/scene/QelSystemUnit.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "sdk/shading/QelTexture.h"

#include <libxml/globals.h>
#include <libxml/xmlsave.h>
#include <libxml/tree.h>

#include <algorithm>
#include <charconv>
#include <string>

namespace {

const xmlChar* DwMainX(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// "%d-%02d-%02dT%02d:%02d:%02dZ" of the UTC time now, the numbers made without the locale.
QelString DwMainDateTimeText()
{
    Platform::LocalDateTime t;
    Platform::UtcDateTimeFromUnixMilliseconds(Platform::UnixMilliseconds(), t);
    std::string text;
    auto number = [&](int value, char after) {
        char buffer[16];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        if (value >= 0 && value < 10 && text.size() > 0) text += '0';
        text.append(buffer, result.ptr);
        if (after) text += after;
    };
    number(t.year, '-');
    number(t.month, '-');
    number(t.day, 'T');
    number(t.hour, ':');
    number(t.minute, ':');
    number(t.second, 'Z');
    return QelString(text.c_str(), text.size());
}

} // namespace

QelWriter* QelColladaWriter::Create(QelManager* manager, QelExporter* exporter, int, int id)
{
    QelColladaWriter* writer = QelNew<QelColladaWriter>(manager, id, exporter ? &exporter->GetStatus() : nullptr);
    if (writer && exporter) writer->SetIOSettings(exporter->GetIOSettings());
    return writer;
}

QelColladaWriter::QelColladaWriter(QelManager* manager, int writerId, QelStatus* status)
    : QelWriter(manager, writerId, status), mFile(QelNew<QelFile>()), mRecord(manager)
{
    mFramePeriod.SetSeconds(1.0 / 30.0);
}

QelColladaWriter::~QelColladaWriter()
{
    CloseOutputFile();
    FreeDetachedLibraries();
    if (mDocument) xmlFreeDoc(mDocument);
    QelDelete(mFile);
}

bool QelColladaWriter::CreateOutputStream(QelStream*, void*) { return false; }

bool QelColladaWriter::CreateOutputFile(const char* path)
{
    const QelString normalized = path ? QelPathUtils::Normalize(path) : QelString();
    return QelObjFileSupport::OpenReplacing(mFile, normalized, mFileName, mTemporary, mStatus);
}

bool QelColladaWriter::CloseOutputFile()
{
    QelObjFileSupport::Discard(mFile, mTemporary);
    QelObjFileSupport::Close(mFile, mFileName);
    return true;
}

bool QelColladaWriter::IsOutputFileOpen() { return mFile && mFile->IsOpen(); }

void QelColladaWriter::ReportError(const QelString& text) { QelColladaReportError(mManager, text); }

void QelColladaWriter::ReportWarning(const QelString& text) { QelColladaReportWarning(mManager, text); }

bool QelColladaWriter::Write(QelDocument* document)
{
    QelScene* scene = QelObjFileSupport::SceneOf(document, IsOutputFileOpen(), mStatus);
    if (!scene) return false;
    mTriangulate = mIOSettings ? mIOSettings->GetBoolProp(kTriangulateOption, true) : true;
    mSingleMatrix = mIOSettings ? mIOSettings->GetBoolProp(kSingleMatrixOption, true) : true;
    const double rate = mIOSettings ? mIOSettings->GetDoubleProp(kFrameRateOption, 30.0) : 30.0;
    // A rate that is not a positive number would give no frame period to sample with.
    mFramePeriod.SetSeconds(rate > 0.0 && rate < 1e6 ? 1.0 / rate : 1.0 / 30.0);

    mStatusFlag = true;
    SetStatusFlag(PrepareScene(scene));
    if (!mStatusFlag) {
        RestoreAfterWrite();
        return false;
    }
    mScene = scene;
    xmlNode* root = xmlNewNode(nullptr, DwMainX("COLLADA"));
    if (!root) {
        RestoreAfterWrite();
        return false;
    }
    xmlNewProp(root, DwMainX("xmlns"), DwMainX(kNamespace));
    xmlNewProp(root, DwMainX("version"), DwMainX("1.4.1"));

    xmlNode* asset = ExportAsset(root, scene->GetDocumentInfo());
    SetStatusFlag(asset != nullptr);
    if (mStatusFlag) {
        xmlNode* sceneElement = ExportVisualScene(scene);
        if (sceneElement)
            xmlAddChild(root, sceneElement);
        else
            SetStatusFlag(false);
    }
    if (mStatusFlag) SetStatusFlag(ExportAnimations(scene->GetRootNode()));
    if (mStatusFlag) SetStatusFlag(InsertLibraries(asset));
    bool saved = false;
    if (mStatusFlag) {
        mDocument = xmlNewDoc(DwMainX("1.0"));
        SetStatusFlag(mDocument != nullptr);
        if (mDocument) {
            xmlDocSetRootElement(mDocument, root);
            root = nullptr;
            saved = Save();
            SetStatusFlag(saved);
        }
    }
    // A write that stopped early leaves libraries detached: they are ours to free, before the tree
    // (which frees the attached ones) goes.
    FreeDetachedLibraries();
    if (mDocument) {
        xmlFreeDoc(mDocument);
        mDocument = nullptr;
    }
    if (root) xmlFreeNode(root);
    RestoreAfterWrite();
    if (!saved && mStatus && mStatus->GetCode() == kQelStatusSuccess)
        QelObjFileSupport::SetFailure(mStatus, "Unable to write the file");
    return mStatusFlag;
}

bool QelColladaWriter::Save()
{
    // libxml2 serialises into its own memory buffers and hands each full one to our file; it never
    // sees the path (its file output reads a name as a URL). The text is UTF-8 already, so the
    // document's declared encoding costs no conversion pass.
    struct Sink {
        QelFile* file;
        bool ok;
    } sink{mFile, mFile != nullptr};
    auto write = [](void* context, const char* buffer, int length) -> int {
        Sink* out = static_cast<Sink*>(context);
        if (length < 0 || out->file->Write(buffer, size_t(length)) != size_t(length)) out->ok = false;
        return out->ok ? length : -1;
    };
    if (mDocument->encoding) xmlFree(const_cast<xmlChar*>(mDocument->encoding));
    mDocument->encoding = xmlStrdup(DwMainX("utf-8"));
    // The indentation switch is process-wide (per thread): set for the save, then put back.
    const int indent = xmlIndentTreeOutput;
    xmlIndentTreeOutput = 1;
    xmlSaveCtxtPtr context = sink.ok ? xmlSaveToIO(write, nullptr, &sink, nullptr, XML_SAVE_FORMAT) : nullptr;
    bool ok = context && xmlSaveDoc(context, mDocument) >= 0;
    if (context) ok = xmlSaveClose(context) >= 0 && ok;
    xmlIndentTreeOutput = indent;
    ok = ok && sink.ok;
    if (ok)
        ok = QelObjFileSupport::Commit(mFile, mTemporary, mFileName);
    else
        QelObjFileSupport::Discard(mFile, mTemporary);
    if (!ok) QelObjFileSupport::SetFailure(mStatus, "Unable to write the file");
    return ok;
}

QelString QelColladaWriter::OriginalName(const QelObject* object) const
{
    const auto found = mOriginalNames.find(object);
    return found != mOriginalNames.end() ? found->second : QelString(object->GetName());
}

bool QelColladaWriter::PrepareScene(QelScene* scene)
{
    if (!scene) return false;
    mRecord.Remember(scene);
    mMadeStack = nullptr;
    mNodeIds.clear();
    mTurnedNodes.clear();
    mTakenNodeIds.clear();
    mOriginalNames.clear();
    std::vector<QelNode*> nodes;
    if (scene->GetRootNode()) nodes.push_back(scene->GetRootNode());
    while (!nodes.empty()) {
        QelNode* node = nodes.back();
        nodes.pop_back();
        mOriginalNames[node] = node->GetName();
        for (int i = 0; i < node->GetChildCount(); ++i) nodes.push_back(node->GetChild(i));
    }
    const QelProperty& objects = scene->GetRootProperty();
    const QelClassId* const named[] = {&QelLight::ClassId, &QelCamera::ClassId, &QelSurfaceMaterial::ClassId,
                                       &QelTexture::ClassId};
    for (const QelClassId* kind : named)
        for (int i = 0; i < objects.GetSourceObjectCount(*kind); ++i) {
            const QelObject* object = objects.GetSourceObject(*kind, i);
            mOriginalNames[object] = object->GetName();
        }
    QelSceneNameConverter names(scene);
    names.Convert(17);
    MakeIdNames(scene);
    mWrittenAttributes.clear();
    // Lights, cameras and materials are written with their names as ids.
    for (const QelClassId* kind : {named[0], named[1], named[2]})
        for (int i = 0; i < objects.GetSourceObjectCount(*kind); ++i)
            mTakenNodeIds.insert(objects.GetSourceObject(*kind, i)->GetName());
    PrepareNodes(scene->GetRootNode());
    if (mSingleMatrix && scene->GetRootNode()) {
        mRecord.RememberTransforms();
        scene->GetRootNode()->FlattenPivotsAndAnimation(1.0 / mFramePeriod.GetSeconds(), false, true, false);
    }
    QelMaterialConverter converter(mManager, mStatus);
    converter.AssignTexturesToLayerElements(scene);

    mAnimStack = nullptr;
    const QelProperty& members = scene->GetRootProperty();
    const QelString active = scene->ActiveAnimStackName.GetString();
    const int stacks = members.GetSourceObjectCount(QelAnimStack::ClassId);
    for (int i = 0; i < stacks && !mAnimStack; ++i) {
        QelAnimStack* stack = static_cast<QelAnimStack*>(members.GetSourceObject(QelAnimStack::ClassId, i));
        if (stack && QelColladaIs(stack->GetName(), active)) mAnimStack = stack;
    }
    if (!mAnimStack && stacks > 0)
        mAnimStack = static_cast<QelAnimStack*>(members.GetSourceObject(QelAnimStack::ClassId, 0));
    if (!mAnimStack) {
        mAnimStack = mMadeStack = QelAnimStack::CreateInContainer(scene, "dummy");
        QelAnimLayer* layer = QelAnimLayer::CreateInContainer(scene, "dummyL");
        // Destroyed last made first: the stack before its layer.
        mRecord.Made(layer);
        mRecord.Made(mMadeStack);
        if (mAnimStack && layer) mAnimStack->AddMember(layer);
    }
    auto firstLayer = [](QelAnimStack* stack) {
        const QelProperty* stackRoot = stack ? &stack->GetRootProperty() : nullptr;
        return stackRoot && stackRoot->GetSourceObjectCount(QelAnimLayer::ClassId) > 0
                   ? static_cast<QelAnimLayer*>(stackRoot->GetSourceObject(QelAnimLayer::ClassId, 0))
                   : nullptr;
    };
    mAnimLayer = firstLayer(mAnimStack);
    // Every take is written, in scene order; a scene without takes has only the stand-in.
    mTakes.clear();
    mTakeLayers.clear();
    for (int i = 0; i < stacks; ++i) {
        QelAnimStack* stack = static_cast<QelAnimStack*>(members.GetSourceObject(QelAnimStack::ClassId, i));
        if (QelAnimLayer* layer = firstLayer(stack)) {
            mTakes.push_back(stack);
            mTakeLayers.push_back(layer);
        }
    }

    if (QelString(scene->GetName()).IsEmpty()) {
        QelString name = "dummy";
        if (QelDocumentInfo* info = scene->GetDocumentInfo()) {
            const QelString original = info->Original_FileName.GetString();
            if (!original.IsEmpty()) {
                const QelString file = QelPathUtils::GetFileName(original, false);
                if (!file.IsEmpty()) name = file;
            }
        }
        scene->SetName(name);
    }
    return true;
}

void QelColladaWriter::MakeIdNames(QelScene* scene)
{
    const QelProperty& objects = scene->GetRootProperty();
    // The classes whose names the name conversion made unique, each with the kinds ids come from.
    const std::vector<std::vector<const QelClassId*>> classes = {
        {&QelNode::ClassId},
        {&QelLight::ClassId, &QelCamera::ClassId, &QelShape::ClassId},
        {&QelSurfaceMaterial::ClassId},
        {&QelTexture::ClassId}};
    for (const std::vector<const QelClassId*>& kinds : classes) {
        std::vector<QelObject*> members;
        for (const QelClassId* kind : kinds)
            for (int i = 0; i < objects.GetSourceObjectCount(*kind); ++i)
                members.push_back(objects.GetSourceObject(*kind, i));
        std::set<std::string> taken;
        for (QelObject* object : members)
            if (QelColladaNCName(object->GetName()) == QelString(object->GetName())) taken.insert(object->GetName());
        for (QelObject* object : members) {
            const QelString name = object->GetName();
            const QelString base = QelColladaNCName(name);
            if (base == name) continue;
            const QelString id = CountedWord(base, taken);
            taken.insert(id.Buffer());
            object->SetName(id);
        }
    }
}

void QelColladaWriter::RestoreAfterWrite()
{
    mRecord.Restore();
    // The turn stays on the post-rotation, which the node, its rotation off again, shows as before.
    for (const TurnedNode& turned : mTurnedNodes) {
        const QelVector4 turn = turned.node->GetPostRotation(0);
        turned.node->SetRotationActive(false);
        turned.node->SetPreRotation(0, turned.pre);
        turned.node->SetPostRotation(0, QelVector4(turned.post.x + turn.x, turned.post.y + turn.y, turned.post.z + turn.z, 0.0));
        turned.node->SetRotationOrder(0, turned.order);
    }
    mTurnedNodes.clear();
    if (mAnimStack == mMadeStack) {
        mAnimStack = nullptr;
        mAnimLayer = nullptr;
    }
    mMadeStack = nullptr;
}

bool QelColladaWriter::RestoreScene(QelScene* scene)
{
    QelMaterialConverter converter(mManager, mStatus);
    converter.ConnectTexturesToMaterials(scene);
    return false;
}

// ---- Document --------------------------------------------------------------------------------------

xmlNode* QelColladaWriter::ExportAsset(xmlNode* root, QelDocumentInfo* info)
{
    xmlNode* asset = QelColladaAddChild(root, "asset");
    if (!asset) return nullptr;
    xmlNode* contributor = QelColladaAddChild(asset, "contributor");
    if (info && contributor) {
        QelColladaAddChild(contributor, "author", info->Author);
        QelColladaAddChild(contributor, "authoring_tool", "QEL COLLADA exporter");
        QelColladaAddChild(contributor, "comments", info->Comment);
    }
    const QelString now = DwMainDateTimeText();
    QelColladaAddChild(asset, "created", now);
    if (info) QelColladaAddChild(asset, "keywords", info->Keywords);
    QelColladaAddChild(asset, "modified", now);
    if (info) {
        QelColladaAddChild(asset, "revision", info->Revision);
        QelColladaAddChild(asset, "subject", info->Subject);
        QelColladaAddChild(asset, "title", info->Title);
    }
    QelGlobalSettings* settings = mScene ? mScene->GetGlobalSettings() : nullptr;
    const double scale = settings ? settings->GetSystemUnit().GetScaleFactor() : 1.0;
    if (xmlNode* unit = QelColladaAddChild(asset, "unit")) {
        QelColladaSetAttribute(unit, "meter", QelColladaDoubleText(scale / 100.0));
        QelColladaSetAttribute(unit, "name", "centimeter");
    }
    int sign = 1;
    int up = 2;
    bool leftHanded = false;
    if (settings) {
        const QelAxisSystem axes = settings->GetAxisSystem();
        up = axes.GetUpCode(sign);
        leftHanded = axes.GetHandedness() == QelAxisSystem::kLeftHanded;
    }
    if (up < 0) up = -up;
    static constexpr const char* kUpNames[4] = {"Y_UP", "X_UP", "Y_UP", "Z_UP"};
    if (sign < 0) ReportWarning("Invalid direction for up-axis: exporter should convert scene.");
    if (leftHanded) ReportWarning("Axis system is Left Handed: exporter should convert scene.");
    QelColladaAddChild(asset, "up_axis", kUpNames[up >= 1 && up <= 3 ? up : 0]);
    return asset;
}

xmlNode* QelColladaWriter::ExportVisualScene(QelScene* scene)
{
    xmlNode* visualScene = xmlNewNode(nullptr, DwMainX("visual_scene"));
    if (!visualScene) return nullptr;
    const QelString name = scene->GetName();
    const QelString id = QelColladaNCName(name);
    QelColladaSetAttribute(visualScene, "id", id);
    QelColladaSetAttribute(visualScene, "name", name);
    if (QelNode* root = scene->GetRootNode())
        for (int i = 0; i < root->GetChildCount(); ++i) ExportNodeRecursive(visualScene, root->GetChild(i));
    ExportMorphTargetGeometries();
    xmlNode* extra = QelColladaAddChild(visualScene, "extra");
    ExportFrameRateExtra(extra, scene);
    ExportTimeSpanExtra(extra, scene);
    ExportSceneAmbientLight(visualScene);
    xmlNode* sceneElement = xmlNewNode(nullptr, DwMainX("scene"));
    QelColladaSetAttribute(QelColladaAddChild(sceneElement, "instance_visual_scene"), "url", "#" + id);
    xmlAddChild(Library(mVisualScenes, "library_visual_scenes"), visualScene);
    return sceneElement;
}

void QelColladaWriter::ExportFrameRateExtra(xmlNode* extra, QelScene* scene)
{
    QelGlobalSettings* settings = scene ? scene->GetGlobalSettings() : nullptr;
    if (!settings) return;
    const QelTimeMode mode = settings->GetTimeMode();
    const double rate = int(mode) == 14 ? settings->GetCustomFrameRate() : QelTime::GetFrameRate(mode);
    QelColladaAddChild(QelColladaAddTechnique(extra, "BRASKO3D"), "frame_rate", QelColladaDoubleText(rate));
}

void QelColladaWriter::ExportTimeSpanExtra(xmlNode* extra, QelScene* scene)
{
    QelGlobalSettings* settings = scene ? scene->GetGlobalSettings() : nullptr;
    if (!settings) return;
    const QelTimeSpan span = settings->GetTimeSpan();
    xmlNode* technique = QelColladaAddTechnique(extra, "FCOLLADA");
    QelColladaAddChild(technique, "start_time", QelColladaDoubleText(span.GetStart().GetSeconds()));
    QelColladaAddChild(technique, "end_time", QelColladaDoubleText(span.GetStop().GetSeconds()));
}

std::vector<xmlNode*> QelColladaWriter::Libraries() const
{
    std::vector<xmlNode*> libraries;
    for (xmlNode* library : {mImages, mMaterials, mEffects, mGeometries, mControllers, mAnimations, mClips, mLights,
                             mCameras, mVisualScenes})
        if (library) libraries.push_back(library);
    return libraries;
}

bool QelColladaWriter::InsertLibraries(xmlNode* asset)
{
    xmlNode* previous = asset;
    for (xmlNode* library : Libraries()) {
        if (library->parent) continue;
        xmlAddNextSibling(previous, library);
        previous = library;
    }
    return true;
}

xmlNode*& QelColladaWriter::Library(xmlNode*& slot, const char* name)
{
    if (!slot) slot = xmlNewNode(nullptr, DwMainX(name));
    return slot;
}

void QelColladaWriter::FreeDetachedLibraries()
{
    for (xmlNode** slot : {&mImages, &mMaterials, &mEffects, &mGeometries, &mControllers, &mAnimations, &mClips,
                           &mLights, &mCameras, &mVisualScenes}) {
        if (*slot && !(*slot)->parent) xmlFreeNode(*slot);
        *slot = nullptr;
    }
}
