// The COLLADA reader: the reader object, opening and parsing, <asset> and clips, the document read
// order, the version check, the library index and lookups, and the visual scene. Nodes are in
// QelColladaReaderNodes.cpp, geometry in QelColladaReaderGeometry.cpp, animations in
// QelColladaReaderAnimation.cpp, shading in QelColladaReaderShading.cpp, controllers in
// QelColladaReaderControllers.cpp, cameras and lights in QelColladaReaderCameras.cpp.
#include "sdk/formats/collada/QelColladaReader.h"

#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelFile.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/core/QelXmlUtils.h"
#include "sdk/formats/collada/QelColladaUtils.h"
#include "sdk/io/QelImporter.h"
#include "sdk/object/QelColor.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/object/QelTakeInfo.h"
#include "sdk/scene/QelAxisSystem.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelLight.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr const char* kDaeUnparsable = "Unable to parse xml/dae file";
// The tree is only read: short texts (ids, urls, counts) live inside their nodes.
constexpr int kDaeParseOptions = XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT;

struct DaeLibraryRow {
    const char* library;
    const char* item;
};
constexpr DaeLibraryRow kDaeLibraries[QelColladaReader::kLibraryCount] = {
    {"library_effects", "effect"},       {"library_materials", "material"}, {"library_images", "image"},
    {"library_geometries", "geometry"},  {"library_controllers", "controller"}, {"library_lights", "light"},
    {"library_cameras", "camera"},       {"library_nodes", "node"},         {"library_animations", "animation"},
};

void DaeSetFailure(QelStatus* status, const char* text)
{
    if (status) status->SetCode(kQelStatusFailure, "%s", text);
}

// First four bytes of the version compared with the text and its NUL, unsigned.
int DaeCompareVersion(const char* version, const char* reference)
{
    for (int i = 0; i < 4; ++i) {
        const unsigned char a = static_cast<unsigned char>(version[i]);
        const unsigned char b = static_cast<unsigned char>(reference[i]);
        if (a != b) return a < b ? -1 : 1;
        if (!a) break;
    }
    return 0;
}

} // namespace

// ---- Param scope -----------------------------------------------------------------------------------

void QelColladaParamScope::Push(xmlNode* element)
{
    const size_t newBefore = mNewParams.size();
    const size_t setBefore = mSetParams.size();
    QelColladaCollectChildren(element, "newparam", mNewParams);
    QelColladaCollectChildren(element, "setparam", mSetParams);
    mNewParamCounts.push_back(int(mNewParams.size() - newBefore));
    mSetParamCounts.push_back(int(mSetParams.size() - setBefore));
}

void QelColladaParamScope::Pop()
{
    if (!mNewParamCounts.empty()) {
        mNewParams.resize(mNewParams.size() - size_t(mNewParamCounts.back()));
        mNewParamCounts.pop_back();
    }
    if (!mSetParamCounts.empty()) {
        mSetParams.resize(mSetParams.size() - size_t(mSetParamCounts.back()));
        mSetParamCounts.pop_back();
    }
}

xmlNode* QelColladaParamScope::FindNewParam(const char* sid) const
{
    for (size_t i = mNewParams.size(); i-- > 0;)
        if (QelColladaAttributeEquals(mNewParams[i], "sid", sid)) return mNewParams[i];
    return nullptr;
}

xmlNode* QelColladaParamScope::FindSetParam(const char* ref) const
{
    for (size_t i = mSetParams.size(); i-- > 0;)
        if (QelColladaAttributeEquals(mSetParams[i], "ref", ref)) return mSetParams[i];
    return nullptr;
}

xmlNode* QelColladaParamScope::FindValue(const char* ref) const
{
    xmlNode* newParam = FindNewParam(ref);
    if (!newParam) return nullptr;
    xmlNode* setParam = FindSetParam(ref);
    return setParam ? setParam : newParam;
}

void QelColladaParamScope::Clear()
{
    mNewParams.clear();
    mNewParamCounts.clear();
    mSetParams.clear();
    mSetParamCounts.clear();
}

// ---- Reader object ---------------------------------------------------------------------------------

QelReader* QelColladaReader::Create(QelManager* manager, QelImporter* importer, int, int id)
{
    QelColladaReader* reader = QelNew<QelColladaReader>(manager, id, importer ? &importer->GetStatus() : nullptr);
    if (reader && importer) reader->SetIOSettings(importer->GetIOSettings());
    return reader;
}

QelColladaReader::QelColladaReader(QelManager* manager, int formatId, QelStatus* status)
    : QelReader(manager, formatId, status), mFile(QelNew<QelFile>())
{
}

QelColladaReader::~QelColladaReader()
{
    if (IsFileOpen()) CloseFile();
    QelDelete(mFile);
    if (mGlobalSettings) mGlobalSettings->Destroy();
    for (int i = 0; i < mTakes.GetCount(); ++i) QelDelete(mTakes[i]);
    for (QelColladaClip* clip : mClips) QelDelete(clip);
    ReleaseDocument();
}

void QelColladaReader::ReportError(const QelString& text) { QelColladaReportError(mManager, text); }

void QelColladaReader::ReportWarning(const QelString& text) { QelColladaReportWarning(mManager, text); }

void QelColladaReader::ReleaseDocument()
{
    mDocument.Release();
    mRoot = nullptr;
    mScopedImages.Clear();
}

void QelColladaReader::ForgetDocument()
{
    if (mGlobalSettings) mGlobalSettings->Destroy();
    mGlobalSettings = nullptr;
    if (mDocumentInfo) mDocumentInfo->Destroy();
    mDocumentInfo = nullptr;
    for (int i = 0; i < mTakes.GetCount(); ++i) QelDelete(mTakes[i]);
    mTakes.Clear();
    for (QelColladaClip* clip : mClips) QelDelete(clip);
    mClips.clear();
    mClipOfAnimation.Clear();
    mDefaultLayer = nullptr;
    mScene = nullptr;
    for (QelColladaIdMap<QelColladaLibraryEntry>& library : mElements) library = {};
    mChannels = {};
    mChannelOwners = {};
    mMatrixElementChannels = {};
    mSources = {};
    mPendingSkins.Clear();
    mNodeIds = {};
    mNodeSids = {};
    mGeometrySymbols.Clear();
    mFirstBindings.Clear();
    mFirstBindingsIndexed = false;
    mSkinnedGeometries.Clear();
    mSkinCopyItems = 0;
    mSkinCopyNoted = false;
    mSkeletonRoots = {};
    mNodeTargets.Clear();
    mParams.Clear();
    mImageScopeDepth = 0;
    mScopedImages.Clear();
    mMaterialsMade.Clear();
    mEffectSizes.Clear();
    mEffectRereadItems = 0;
    mEffectRereadNoted = false;
    mInProgress.Clear();
    mSceneNodes = {};
    mSceneNodesIndexed = false;
    mInstancedNodes = 0;
    mInstanceBudget = kMinInstancedNodes;
    mInstanceBudgetCounted = false;
    mNodeDepth = 0;
    mJointSearchSteps = 0;
    mNodeBudgetNoted = false;
}

bool QelColladaReader::OpenFile(const char* fileName)
{
    if (IsFileOpen()) CloseFile();
    if (!fileName || !*fileName || !mFile || !mFile->Open(fileName, 1, true)) {
        DaeSetFailure(mStatus, "File not opened");
        return false;
    }
    mFileName = fileName;
    ReleaseDocument();
    xmlNode* root = mDocument.ReadFile(fileName, kDaeParseOptions);
    return AdoptDocument(root);
}

bool QelColladaReader::OpenMemory(const void* bytes, size_t size, const char* fileName)
{
    if (IsFileOpen()) CloseFile();
    mFileName = fileName ? fileName : "";
    ReleaseDocument();
    xmlNode* root = bytes ? mDocument.ReadMemory(bytes, size, kDaeParseOptions) : nullptr;
    return AdoptDocument(root);
}

bool QelColladaReader::AdoptDocument(xmlNode* root)
{
    ForgetDocument();
    if (!root) {
        DaeSetFailure(mStatus, kDaeUnparsable);
        ReportError(QelString(kDaeUnparsable) + "\n");
        return false;
    }
    mRoot = root;
    if (xmlNode* asset = QelColladaFindChild(root, "asset")) {
        if (!mGlobalSettings) mGlobalSettings = QelGlobalSettings::Create(mManager, "");
        if (!mDocumentInfo) mDocumentInfo = QelDocumentInfo::Create(mManager, "");
        ReadAsset(asset, mGlobalSettings, mDocumentInfo);
    }
    ReadClips(root);
    return true;
}

void QelColladaReader::ReadClips(xmlNode* root)
{
    // A document may hold several libraries of one kind: every one is read, in document order.
    for (xmlNode* library = QelColladaFindChild(root, "library_animation_clips"); library;
         library = QelColladaFindChild(root, "library_animation_clips", library))
    for (xmlNode* clip = QelColladaFindChild(library, "animation_clip"); clip;
         clip = QelColladaFindChild(library, "animation_clip", clip)) {
        QelTakeInfo* take = QelNew<QelTakeInfo>();
        QelColladaClip* record = QelNew<QelColladaClip>();
        if (!take || !record) {
            QelDelete(take);
            QelDelete(record);
            return;
        }
        take->mName = QelColladaGetAttribute(clip, "id");
        take->mImportName = take->mName;
        record->id = take->mName;
        // The clip's span in seconds, when it gives a whole and ordered one.
        const QelString start = QelColladaGetAttribute(clip, "start");
        const QelString end = QelColladaGetAttribute(clip, "end");
        if (QelColladaParseDouble(record->start, start, nullptr) && QelColladaParseDouble(record->end, end, nullptr) &&
            std::isfinite(record->start) && std::isfinite(record->end) && record->start <= record->end &&
            std::fabs(record->start) < 1e9 && std::fabs(record->end) < 1e9) {
            record->hasSpan = true;
            QelTime from;
            QelTime to;
            from.SetSeconds(record->start);
            to.SetSeconds(record->end);
            take->mLocalTimeSpan.Set(from, to);
            take->mReferenceTimeSpan.Set(from, to);
        }
        for (xmlNode* instance = QelColladaFindChild(clip, "instance_animation"); instance;
             instance = QelColladaFindChild(clip, "instance_animation", instance)) {
            const QelString url = QelColladaGetUrl(instance);
            // An escaped URL names the animation whose id its escapes stand for.
            const QelString decoded = url.Find('%') >= 0 ? QelColladaDecodeUri(url) : QelString();
            for (const QelString* id : {&url, &decoded})
                if (!id->IsEmpty() && !mClipOfAnimation.Find(*id)) mClipOfAnimation.Insert(*id, record);
        }
        mClips.push_back(record);
        mTakes.Add(take);
    }
}

bool QelColladaReader::CloseFile()
{
    if (!IsFileOpen() && mFileName.IsEmpty()) {
        DaeSetFailure(mStatus, "File not opened");
        return false;
    }
    if (mFile && mFile->IsOpen()) mFile->Close();
    mFileName.Clear();
    if (mGlobalSettings) mGlobalSettings->Destroy();
    mGlobalSettings = nullptr;
    return true;
}

bool QelColladaReader::IsFileOpen() { return (mFile && mFile->IsOpen()) || !mDocument.IsEmpty(); }

bool QelColladaReader::GetAxisInfo(QelAxisSystem* axisSystem, QelSystemUnit* systemUnit)
{
    if (!mGlobalSettings) return false;
    if (axisSystem) *axisSystem = mGlobalSettings->GetAxisSystem();
    if (systemUnit) *systemUnit = mGlobalSettings->GetSystemUnit();
    return true;
}

bool QelColladaReader::ReadAsset(xmlNode* asset, QelGlobalSettings* settings, QelDocumentInfo* info)
{
    for (xmlNode* child = asset ? asset->children : nullptr; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        const QelString name = QelColladaGetElementName(child);
        if (name == QelString("up_axis")) {
            const QelString word = QelColladaReadToken(child);
            int up = 2;
            int front = 2;
            if (word == QelString("X_UP"))
                up = 1;
            else if (word == QelString("Z_UP")) {
                up = 3;
                front = -2;
            } else if (word != QelString("Y_UP"))
                ReportWarning("Unrecognized up_axis value: " + word);
            if (settings) settings->SetAxisSystem(QelAxisSystem(up, front, QelAxisSystem::kRightHanded));
        } else if (name == QelString("unit")) {
            if (settings) settings->SetSystemUnit(QelColladaGetUnit(child));
        } else if (name == QelString("contributor")) {
            for (xmlNode* item = child->children; item && info; item = item->next) {
                if (QelColladaIsNamed(item, "author")) info->Author = QelColladaReadToken(item);
                if (QelColladaIsNamed(item, "comments")) info->Comment = QelColladaReadToken(item);
            }
        } else if (info) {
            if (name == QelString("title")) info->Title = QelColladaReadToken(child);
            if (name == QelString("subject")) info->Subject = QelColladaReadToken(child);
            if (name == QelString("keywords")) info->Keywords = QelColladaReadToken(child);
            if (name == QelString("revision")) info->Revision = QelColladaReadToken(child);
        }
    }
    return true;
}

bool QelColladaReader::Read(QelDocument* document)
{
    if (!document) {
        DaeSetFailure(mStatus, "Invalid document handle");
        return false;
    }
    QelScene* scene = QelCast<QelScene>(document);
    if (!scene) {
        DaeSetFailure(mStatus, "Document not supported");
        return false;
    }
    // A document is read once: a second read, or one after a failed parse, has nothing to read.
    bool ok = mRoot && ReadDocument(scene, mRoot);
    if (!ok && (!mStatus || mStatus->IsSuccess())) {
        DaeSetFailure(mStatus, kDaeUnparsable);
        ReportError(QelString(kDaeUnparsable) + "\n");
    }
    ReleaseDocument();
    mScene = nullptr;
    return ok;
}

QelSystemUnit QelColladaReader::SceneUnit() const
{
    // A document without <asset> keeps the scene's own unit.
    if (mScene && mScene->GetGlobalSettings()) return mScene->GetGlobalSettings()->GetSystemUnit();
    return mGlobalSettings ? mGlobalSettings->GetSystemUnit() : QelSystemUnit(1.0);
}

bool QelColladaReader::ReadDocument(QelScene* scene, xmlNode* root)
{
    mScene = scene;
    if (!mDefaultLayer && scene) {
        QelAnimStack* stack = QelAnimStack::CreateInContainer(scene, "Take 001");
        mDefaultLayer = stack ? QelAnimLayer::CreateInContainer(scene, "Layer0") : nullptr;
        if (stack && mDefaultLayer) stack->AddMember(mDefaultLayer);
    }
    if (!scene || !QelColladaIsNamed(root, "COLLADA")) return false;
    CheckVersion(QelColladaGetAttribute(root, "version"));
    QelGlobalSettings* settings = scene->GetGlobalSettings();
    if (settings) {
        settings->SetAmbientColor(QelColor(0.0, 0.0, 0.0, 1.0));
        if (mGlobalSettings) {
            settings->SetSystemUnit(mGlobalSettings->GetSystemUnit());
            settings->SetAxisSystem(mGlobalSettings->GetAxisSystem());
        }
    }
    if (mDocumentInfo) {
        scene->SetDocumentInfo(mDocumentInfo);
        mDocumentInfo = nullptr;
    }
    IndexAnimations(root);
    IndexLibraries();
    // Without its visual scene the document gives nothing: that is a failed read, not an empty scene.
    const bool read = ReadScene(root);
    DropUnusedDefaultTake();
    return read;
}

void QelColladaReader::DropUnusedDefaultTake()
{
    // When the clips hold the animation, the default take left empty would be a take the document
    // never had.
    bool clipUsed = false;
    for (QelColladaClip* clip : mClips) clipUsed = clipUsed || clip->layer;
    if (!clipUsed || !mDefaultLayer) return;
    if (mDefaultLayer->GetRootProperty().GetSourceObjectCount(QelAnimCurveNode::ClassId) > 0) return;
    QelAnimStack* stack = mDefaultLayer->GetDestinationObject<QelAnimStack>(0);
    mDefaultLayer->Destroy();
    mDefaultLayer = nullptr;
    if (stack) stack->Destroy();
}

bool QelColladaReader::CheckVersion(const char* version)
{
    const char* text = version ? version : "";
    if (DaeCompareVersion(text, "1.4") < 0)
        ReportWarning(QelString("Old Collada format (") + text + "). " +
                      "This format is weakly supported and could cause read errors. " +
                      "There is strong support for Collada format 1.4.*.");
    else if (DaeCompareVersion(text, "1.5") >= 0)
        ReportWarning(QelString("Collada format (") + text + ") " + " newer than supported format 1.4.*. Might be weakly supported.");
    return true;
}

void QelColladaReader::IndexLibraries()
{
    for (int index = 0; index < kLibraryCount; ++index) {
        const DaeLibraryRow& row = kDaeLibraries[index];
        for (xmlNode* library = QelColladaFindChild(mRoot, row.library); library;
             library = QelColladaFindChild(mRoot, row.library, library)) {
            // Items nest (nodes in library nodes): an explicit stack keeps deep documents off the call stack.
            std::vector<xmlNode*> pending;
            QelColladaCollectChildren(library, row.item, pending);
            std::reverse(pending.begin(), pending.end());
            while (!pending.empty()) {
                xmlNode* element = pending.back();
                pending.pop_back();
                QelString joined;
                const char* id = QelColladaAttributeText(element, "id", joined);
                QelColladaLibraryEntry& entry = mElements[index].Get(id);
                entry.element = element;
                entry.object = nullptr;
                entry.objects.Clear();
                std::vector<xmlNode*> nested;
                QelColladaCollectChildren(element, row.item, nested);
                for (size_t i = nested.size(); i-- > 0;) pending.push_back(nested[i]);
            }
        }
    }
}

QelColladaLibraryEntry* QelColladaReader::FindElement(Library entry, const char* id)
{
    return QelColladaFindReferenced(mElements[entry], id);
}

QelObject* QelColladaReader::GetLibraryObject(Library entry, const char* id)
{
    if (!id) id = "";
    QelColladaLibraryEntry* item = FindElement(entry, id);
    // Some exporters instance a node of the visual scene itself, as a DCC tool's instanced node.
    if (!item && entry == kNodes)
        if (xmlNode* sceneNode = FindSceneNode(id)) return CreateLibraryObject(kNodes, sceneNode);
    if (!item) {
        // A reference that finds nothing is skipped; the rest of the document still reads.
        ReportWarning(QelString("No <") + kDaeLibraries[entry].item + "> element with ID \"" + id + "\" exists.");
        return nullptr;
    }
    if (item->object) return item->object;
    QelObject* object = CreateLibraryObject(entry, item->element);
    // Library nodes are read afresh for every instance; other items are made once.
    if (entry != kNodes) item->object = object;
    return object;
}

xmlNode* QelColladaReader::FindSceneNode(const char* id)
{
    if (!mSceneNodesIndexed) {
        mSceneNodesIndexed = true;
        // In document order, the first of a repeated id kept; an explicit stack keeps deep
        // documents off the call stack.
        std::vector<xmlNode*> pending;
        std::vector<xmlNode*> nested;
        for (xmlNode* library = QelColladaFindChild(mRoot, "library_visual_scenes"); library;
             library = QelColladaFindChild(mRoot, "library_visual_scenes", library))
            for (xmlNode* scene = QelColladaFindChild(library, "visual_scene"); scene;
                 scene = QelColladaFindChild(library, "visual_scene", scene))
                QelColladaCollectChildren(scene, "node", nested);
        pending.assign(nested.rbegin(), nested.rend());
        while (!pending.empty()) {
            xmlNode* element = pending.back();
            pending.pop_back();
            QelString joined;
            const char* nodeId = QelColladaAttributeText(element, "id", joined);
            if (nodeId && *nodeId && !mSceneNodes.Find(nodeId)) mSceneNodes.Get(nodeId) = element;
            nested.clear();
            QelColladaCollectChildren(element, "node", nested);
            pending.insert(pending.end(), nested.rbegin(), nested.rend());
        }
    }
    xmlNode* const* found = QelColladaFindReferenced(mSceneNodes, id ? id : "");
    return found ? *found : nullptr;
}

QelObject* QelColladaReader::CreateLibraryObject(Library entry, xmlNode* element)
{
    switch (entry) {
    case kEffects:
        return static_cast<QelObject*>(ReadEffect(element));
    case kMaterials:
        return static_cast<QelObject*>(ReadMaterial(element));
    case kImages:
        return static_cast<QelObject*>(ReadImage(element));
    case kLights:
        return static_cast<QelObject*>(ReadLight(element));
    case kCameras:
        return static_cast<QelObject*>(ReadCamera(element));
    case kNodes: {
        // A library node that instances itself, directly or through others, would never end.
        if (mInProgress.Find(element)) {
            ReportError("The <node> element with ID \"" + QelColladaGetAttribute(element, "id") +
                        "\" instances itself; the instance is skipped.");
            return nullptr;
        }
        mInProgress.Insert(element);
        QelNode* node = ReadNode(element);
        mInProgress.RemoveKey(element);
        return static_cast<QelObject*>(node);
    }
    default:
        return nullptr;
    }
}

bool QelColladaReader::ReadScene(xmlNode* root)
{
    auto fail = [this](const QelString& text) {
        ReportError(text);
        if (mStatus) mStatus->SetCodeAndMessage(kQelStatusFailure, text);
        return false;
    };
    xmlNode* scene = QelColladaFindChild(root, "scene");
    if (!scene) return fail("There is no <scene> element in this COLLADA file.");
    xmlNode* instance = QelColladaFindChild(scene, "instance_visual_scene");
    if (!instance) return fail("There is no <instance_visual_scene> element in the <scene> element.");
    const QelString fragment = QelColladaGetUrl(instance);
    xmlNode* library = QelColladaFindChild(root, "library_visual_scenes");
    if (!library) return fail("There is no <library_visual_scene> element in this COLLADA file.");
    // The visual scene may sit in any of the document's visual-scene libraries.
    xmlNode* visualScene = nullptr;
    for (; library && !visualScene; library = QelColladaFindChild(root, "library_visual_scenes", library))
        visualScene = QelColladaFindChildByAttribute(library, "id", fragment);
    if (!visualScene) return fail("There is no <visual_scene> element with ID \"" + fragment + "\".");
    return ReadVisualScene(visualScene, mScene);
}

bool QelColladaReader::NamesOtherDocument(xmlNode* instance)
{
    QelString joined;
    const char* url = QelColladaAttributeText(instance, "url", joined);
    const char* hash = url ? std::strchr(url, '#') : nullptr;
    if (!hash || hash == url) return false;
    // A document naming itself by its file name keeps its own elements.
    const QelString document(url, size_t(hash - url));
    if (QelPathUtils::GetFileName(document) == QelPathUtils::GetFileName(mFileName)) return false;
    ReportWarning(QelString("The <") + reinterpret_cast<const char*>(instance->name) + "> element names \"" + url +
                  "\" in another document; it is not read.");
    return true;
}

bool QelColladaReader::IsImportableNodeId(const char* id)
{
    static constexpr const char* kDefaultCameras[] = {"persp", "top", "bottom", "left", "right", "side", "front", "back"};
    for (const char* name : kDefaultCameras)
        if (id && std::strcmp(id, name) == 0) {
            ReportWarning(QelString("Camera ") + id + " will not be imported.");
            return false;
        }
    return true;
}

double QelColladaReader::GetUnitFactor(xmlNode* element)
{
    xmlNode* unit = QelColladaFindChild(QelColladaFindChild(element, "asset"), "unit");
    if (!unit) return 1.0;
    return QelColladaGetUnit(unit).GetConversionFactorTo(SceneUnit());
}

bool QelColladaReader::ReadVisualScene(xmlNode* visualScene, QelScene* scene)
{
    if (!scene) return false;
    const QelString id = QelColladaGetAttribute(visualScene, "id");
    QelColladaSetNameAndId(scene, QelColladaGetAttribute(visualScene, "name"), id);
    const QelSystemUnit globalUnit = SceneUnit();
    QelSystemUnit visualUnit = globalUnit;
    for (xmlNode* child = visualScene->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        if (QelColladaIsNamed(child, "node")) {
            if (QelNode* node = ReadNode(child)) scene->GetRootNode()->AddChild(node);
        } else if (QelColladaIsNamed(child, "extra")) {
            for (xmlNode* technique = QelColladaFindChild(child, "technique"); technique;
                 technique = QelColladaFindChild(child, "technique", technique)) {
                const QelString profile = QelColladaGetAttribute(technique, "profile");
                if (profile == QelString("BRASKO3D"))
                    ReadSceneFrameRate(technique, scene);
                else if (profile == QelString("FCOLLADA"))
                    ReadSceneTimeSpan(technique, scene);
                else if (profile == QelString("VELK"))
                    ReadSceneLayers(technique);
                else
                    ReportWarning("The unsupported technique element with profile \"" + profile +
                                  "\" in visual_scene element \"" + id + "\"");
            }
        } else if (QelColladaIsNamed(child, "asset")) {
            if (xmlNode* unit = QelColladaFindChild(child, "unit")) visualUnit = QelColladaGetUnit(unit);
        } else {
            ReportError("Structure " + QelColladaGetElementName(child) + " unknown");
        }
    }
    for (auto* skin = mPendingSkins.First(); skin; skin = mPendingSkins.Next(skin)) BuildSkin(skin->value);
    for (auto* target = mNodeTargets.First(); target; target = mNodeTargets.Next(target)) {
        QelNode* const* found = mNodeIds.Find(target->value);
        if (found && target->key && *found) target->key->SetTarget(*found);
    }
    if (visualUnit != globalUnit) globalUnit.ConvertChildren(scene->GetRootNode(), visualUnit);
    return true;
}
