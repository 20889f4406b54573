#include "sdk/formats/ulv/QelUlvReader.h"

#include "sdk/formats/ulv/QelUlvReaderIndex.h"

#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelMemoryFile.h"
#include "sdk/core/QelNameMap.h"
#include "sdk/core/QelTimeSpan.h"
#include "sdk/formats/native/QelMaterialConverter.h"
#include "sdk/formats/ulv/toolkit/QelUlvChunk.h"
#include "sdk/formats/ulv/toolkit/QelUlvDatabase.h"
#include "sdk/formats/ulv/toolkit/QelUlvErrors.h"
#include "sdk/formats/ulv/toolkit/QelUlvKeyFramer.h"
#include "sdk/formats/ulv/toolkit/QelUlvLight.h"
#include "sdk/formats/ulv/toolkit/QelUlvMaterial.h"
#include "sdk/formats/ulv/toolkit/QelUlvMesh.h"
#include "sdk/formats/ulv/toolkit/QelUlvSettings.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelImporter.h"
#include "sdk/object/QelColor.h"
#include "sdk/object/QelStatus.h"
#include "sdk/object/QelTakeInfo.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelGlobalCameraSettings.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <cstring>
#include <mutex>
#include <new>

QelReader* QelUlvReader::Create(QelManager* manager, QelImporter* importer, int, int id)
{
    QelUlvReader* reader = QelNew<QelUlvReader>(manager, id, importer ? &importer->GetStatus() : nullptr);
    if (reader && importer) reader->SetIOSettings(importer->GetIOSettings());
    return reader;
}

QelUlvReader::QelUlvReader(QelManager* manager, int formatId, QelStatus* status) : QelReader(manager, formatId, status)
{
}

QelUlvReader::~QelUlvReader()
{
    std::lock_guard<std::recursive_mutex> lock(UlvToolkitLock());
    CloseFileulv(mFile);
    mFile = nullptr;
    ReleaseRecords();
}

void QelUlvReader::ReleaseRecords()
{
    for (int i = 0; i < mMeshRecords.GetCount(); ++i) ReleaseMeshulv(&mMeshRecords[i]);
    for (int i = 0; i < mMeshMotions.GetCount(); ++i) ReleaseObjectMotionulv(&mMeshMotions[i]);
    for (int i = 0; i < mMaterials.GetCount(); ++i) ReleaseMaterialulv(&mMaterials[i]);
    for (int i = 0; i < mOmniRecords.GetCount(); ++i)
        if (mOmniRecords[i]) ReleaseLightulv(&mOmniRecords[i]);
    for (int i = 0; i < mOmniMotions.GetCount(); ++i) ReleaseOmnilightMotionulv(&mOmniMotions[i]);
    for (int i = 0; i < mSpotRecords.GetCount(); ++i)
        if (mSpotRecords[i]) ReleaseLightulv(&mSpotRecords[i]);
    for (int i = 0; i < mSpotMotions.GetCount(); ++i) ReleaseSpotlightMotionulv(&mSpotMotions[i]);
    for (int i = 0; i < mCameraRecords.GetCount(); ++i) ReleaseCameraulv(&mCameraRecords[i]);
    for (int i = 0; i < mCameraMotions.GetCount(); ++i) ReleaseCameraMotionulv(&mCameraMotions[i]);
    for (int i = 0; i < mTexturePairs.GetCount(); ++i) QelDeleteAndClear(mTexturePairs[i]);
    QelArray<Meshulv*>().Clear();
    mMeshRecords.Clear();
    mMeshMotions.Clear();
    mMaterials.Clear();
    mOmniRecords.Clear();
    mOmniMotions.Clear();
    mSpotRecords.Clear();
    mSpotMotions.Clear();
    mCameraRecords.Clear();
    mCameraMotions.Clear();
    mTexturePairs.Clear();
    mMeshes.Clear();
    mMeshNodes.Clear();
    mOmniLights.Clear();
    mOmniNodes.Clear();
    mSpotLights.Clear();
    mSpotTargets.Clear();
    mSpotNodes.Clear();
    mSpotTargetNodes.Clear();
    mCameras.Clear();
    mCameraTargets.Clear();
    mCameraNodes.Clear();
    mCameraTargetNodes.Clear();
}

bool QelUlvReader::OpenFile(const char* fileName)
{
    if (!fileName) return false;
    std::lock_guard<std::recursive_mutex> lock(UlvToolkitLock());
    mFileName = fileName;
    CloseFileulv(mFile);
    // An error left by an earlier toolkit use would refuse this open.
    ClearErrorsulv();
    mFile = OpenFileulv(fileName, "rb");
    // A file that cannot be opened fails here, with the toolkit's reason, not later in the read.
    if (!mFile) {
        ToolkitFailed();
        ClearErrorsulv();
    }
    return mFile != nullptr;
}

bool QelUlvReader::OpenFile(QelFile* file)
{
    void* block = nullptr;
    if (file) file->GetMemoryBuffer(&block);
    if (!block) return QelReader::OpenFile(file);
    std::lock_guard<std::recursive_mutex> lock(UlvToolkitLock());
    CloseFileulv(mFile);
    mFile = nullptr;
    ClearErrorsulv();
    // The toolkit file owns its stream: a memory file of its own over the caller's block.
    const int64_t size = file->GetSize();
    void* storage = QelMalloc(sizeof(QelMemoryFile));
    if (!storage || size < 0) {
        QelFree(storage);
        return false;
    }
    auto* stream = new (storage) QelMemoryFile();
    if (!stream->Open(block, uint64_t(size))) {
        stream->~QelMemoryFile();
        QelFree(storage);
        return false;
    }
    mFileName = file->GetFilePath();
    mFile = OpenStreamFileulv(mFileName.IsEmpty() ? "memory.ulv" : mFileName.Buffer(), stream);
    return mFile != nullptr;
}

bool QelUlvReader::CloseFile()
{
    std::lock_guard<std::recursive_mutex> lock(UlvToolkitLock());
    CloseFileulv(mFile);
    mFile = nullptr;
    return true;
}

bool QelUlvReader::IsFileOpen() { return true; }

bool QelUlvReader::GetReadOptions(bool) { return true; }

bool QelUlvReader::ToolkitFailed()
{
    if (!IsErrorPendingulv()) return false;
    // The first error recorded is the cause; the ones after it only say where it passed.
    const ErrorEntryulv* list = GetErrorListulv();
    if (mStatus) mStatus->SetCodeAndMessage(1, GetErrorMessageulv(list[0].code ? list[0].code : kUlvErrReadingFile));
    return true;
}

bool QelUlvReader::Read(QelDocument* document)
{
    if (!document) {
        if (mStatus) mStatus->SetCode(1, "Invalid document handle");
        return false;
    }
    QelScene* scene = QelCast<QelScene>(document);
    if (!scene) {
        if (mStatus) mStatus->SetCode(1, "Document not supported");
        return false;
    }
    std::lock_guard<std::recursive_mutex> lock(UlvToolkitLock());
    mScene = scene;
    QelIOSettings* settings = GetIOSettings();
    auto option = [settings](const char* key) { return settings ? settings->GetBoolProp(key, true) : true; };
    mTexture = option(kTextureOption);
    mMaterial = option(kMaterialOption);
    mAnimation = option(kAnimationOption);
    mMesh = option(kMeshOption);
    mLight = option(kLightOption);
    mCamera = option(kCameraOption);
    mFilter = option(kFilterOption);
    mAmbientLight = option(kAmbientLightOption);
    mSmoothgroup = option(kSmoothgroupOption);
    mReferenceNode = option(kReferenceNodeOption);
    mRescaling = option(kRescalingOption);
    mUnitScale = mRescaling ? 2.54 : 1.0;
    ReleaseRecords();

    bool ok = false;
    if (!mFile) {
        // The open failed: its error is the one to report.
        if (!IsErrorPendingulv()) PushErrorulv(kUlvErrOpeningFile);
        ToolkitFailed();
    } else {
        // Each read starts clean: an error left by an earlier file must not fail this one.
        ClearErrorsulv();
        mIndex = QelNew<QelUlvReaderIndex>();
        ok = mIndex && ReadRecords() && BuildScene(scene);
        if (ok) {
            QelMaterialConverter converter(mManager, nullptr);
            converter.ConnectTexturesToMaterials(scene);
        }
        if (ok && ToolkitFailed()) ok = false;
    }
    ReleaseMeshSettingsulv(&mSettings);
    ReleaseDatabaseulv(&mDatabase);
    QelDeleteAndClear(mTextureTable);
    QelDeleteAndClear(mIndex);
    CloseAllFilesulv();
    mFile = nullptr;
    ClearErrorsulv();
    return ok;
}

bool QelUlvReader::ReadRecords()
{
    InitDatabaseulv(&mDatabase);
    if (!IsErrorPendingulv()) LoadDatabaseulv(mFile, mDatabase);
    if (ToolkitFailed()) return false;
    // The toolkit reads a file that does not start with a scene, project or library chunk as an
    // empty database: for the reader that file is not a ULV file at all.
    const uint16_t tag = mDatabase && mDatabase->root ? uint16_t(mDatabase->root->tag) : 0;
    if (tag != UlvTag::M3DMAGIC && tag != UlvTag::CMAGIC && tag != UlvTag::MLIBMAGIC) {
        if (mStatus) mStatus->SetCodeAndMessage(kQelStatusInvalidFile, "Not a ULV file: it does not begin with a ULV chunk");
        return false;
    }
    if (!IsErrorPendingulv()) InitMeshSettingsulv(&mSettings);
    if (!IsErrorPendingulv()) GetMeshSettingsulv(mDatabase, &mSettings);
    if (ToolkitFailed()) return false;
    if (mSettings->masterScale > 0.0f) mUnitScale *= double(mSettings->masterScale);
    std::memcpy(mAmbient, mSettings->ambientLight, sizeof(mAmbient));

    const uint32_t meshes = GetMeshCountulv(mDatabase);
    for (uint32_t i = 0; i < meshes && !IsErrorPendingulv(); ++i) {
        Meshulv* record = nullptr;
        GetMeshByIndexulv(mDatabase, int(i), &record);
        if (record) mMeshRecords.Add(record);
    }
    if (ToolkitFailed()) return false;
    if (mLight) {
        const uint32_t omnis = GetOmnilightCountulv(mDatabase);
        for (uint32_t i = 0; i < omnis && !IsErrorPendingulv(); ++i) {
            Lightulv* record = nullptr;
            GetOmnilightByIndexulv(mDatabase, int(i), &record);
            if (record) mOmniRecords.Add(record);
        }
        const uint32_t spots = GetSpotlightCountulv(mDatabase);
        for (uint32_t i = 0; i < spots && !IsErrorPendingulv(); ++i) {
            Lightulv* record = nullptr;
            GetSpotlightByIndexulv(mDatabase, int(i), &record);
            if (record) mSpotRecords.Add(record);
        }
        if (ToolkitFailed()) return false;
    }
    if (mCamera) {
        const uint32_t cameras = GetCameraCountulv(mDatabase);
        for (uint32_t i = 0; i < cameras && !IsErrorPendingulv(); ++i) {
            Cameraulv* record = nullptr;
            GetCameraByIndexulv(mDatabase, int(i), &record);
            if (record) mCameraRecords.Add(record);
        }
        if (ToolkitFailed()) return false;
    }
    const uint32_t materials = GetMaterialCountulv(mDatabase);
    for (uint32_t i = 0; i < materials && !IsErrorPendingulv(); ++i) {
        Materialulv* record = nullptr;
        GetMaterialByIndexulv(mDatabase, i, &record);
        if (record) mMaterials.Add(record);
    }
    if (ToolkitFailed()) return false;

    const uint32_t objectNodes = GetObjectMotionCountulv(mDatabase);
    if (objectNodes > 0) {
        for (uint32_t i = 0; i < objectNodes && !IsErrorPendingulv(); ++i) {
            ObjectMotionulv* motion = nullptr;
            GetObjectMotionByIndexulv(mDatabase, int(i), &motion);
            if (motion) mMeshMotions.Add(motion);
        }
    } else {
        for (int i = 0; i < mMeshRecords.GetCount() && !IsErrorPendingulv(); ++i) {
            ObjectMotionulv* motion = nullptr;
            InitObjectMotionulv(&motion, 0, 0, 0, 0, 0);
            if (!motion) break;
            CopyFixedNameulv(motion->name, sizeof(motion->name), mMeshRecords[i]->name);
            mMeshMotions.Add(motion);
        }
    }
    if (ToolkitFailed()) return false;
    if (mLight) {
        uint32_t omniNodes = GetOmnilightMotionCountulv(mDatabase);
        if (omniNodes > uint32_t(mOmniRecords.GetCount())) omniNodes = uint32_t(mOmniRecords.GetCount());
        for (uint32_t i = 0; i < omniNodes && !IsErrorPendingulv(); ++i) {
            OmnilightMotionulv* motion = nullptr;
            GetOmnilightMotionByIndexulv(mDatabase, i, &motion);
            if (motion) mOmniMotions.Add(motion);
        }
        for (int i = 0; omniNodes == 0 && i < mOmniRecords.GetCount() && !IsErrorPendingulv(); ++i) {
            OmnilightMotionulv* motion = nullptr;
            InitOmnilightMotionulv(&motion, 0, 0);
            if (!motion) break;
            CopyFixedNameulv(motion->name, sizeof(motion->name), mOmniRecords[i]->name);
            mOmniMotions.Add(motion);
        }
        uint32_t spotNodes = GetSpotlightMotionCountulv(mDatabase);
        if (spotNodes > uint32_t(mSpotRecords.GetCount())) spotNodes = uint32_t(mSpotRecords.GetCount());
        for (uint32_t i = 0; i < spotNodes && !IsErrorPendingulv(); ++i) {
            SpotlightMotionulv* motion = nullptr;
            GetSpotlightMotionByIndexulv(mDatabase, i, &motion);
            if (motion) mSpotMotions.Add(motion);
        }
        for (int i = 0; spotNodes == 0 && i < mSpotRecords.GetCount() && !IsErrorPendingulv(); ++i) {
            SpotlightMotionulv* motion = nullptr;
            InitSpotlightMotionulv(&motion, 0, 0, 0, 0, 0, 0);
            if (!motion) break;
            CopyFixedNameulv(motion->name, sizeof(motion->name), mSpotRecords[i]->name);
            mSpotMotions.Add(motion);
        }
        if (ToolkitFailed()) return false;
    }
    if (mCamera) {
        const uint32_t cameraNodes = GetCameraMotionCountulv(mDatabase);
        for (uint32_t i = 0; i < cameraNodes && !IsErrorPendingulv(); ++i) {
            CameraMotionulv* motion = nullptr;
            GetCameraMotionByIndexulv(mDatabase, i, &motion);
            if (motion) mCameraMotions.Add(motion);
        }
        for (int i = 0; cameraNodes == 0 && i < mCameraRecords.GetCount() && !IsErrorPendingulv(); ++i) {
            CameraMotionulv* motion = nullptr;
            InitCameraMotionulv(&motion, 0, 0, 0, 0);
            if (!motion) break;
            CopyFixedNameulv(motion->name, sizeof(motion->name), mCameraRecords[i]->name);
            mCameraMotions.Add(motion);
        }
        if (ToolkitFailed()) return false;
    }
    return true;
}

bool QelUlvReader::BuildScene(QelScene* scene)
{
    if (QelGlobalSettings* settings = scene->GetGlobalSettings()) {
        if (mAmbientLight)
            settings->SetAmbientColor(QelColor(double(mAmbient[0]), double(mAmbient[1]), double(mAmbient[2]), 1.0));
        else
            settings->SetAmbientColor(QelColor(0.0, 0.0, 0.0, 1.0));
    }
    Backgroundulv* background = nullptr;
    InitBackgroundulv(&background);
    GetBackgroundulv(mDatabase, &background);
    for (float& channel : mSolidColor) channel = 0.0f;
    if (background) {
        for (int i = 0; i < 3; ++i) mSolidColor[i] = background->solidColor[i];
        const QelDouble3 color(background->solidColor[0], background->solidColor[1], background->solidColor[2]);
        QelGlobalCameraSettings& cameras = scene->GetGlobalCameraSettings();
        for (QelCamera* producer : {cameras.GetCameraProducerBack(), cameras.GetCameraProducerBottom(),
                                    cameras.GetCameraProducerFront(), cameras.GetCameraProducerLeft(),
                                    cameras.GetCameraProducerPerspective(), cameras.GetCameraProducerRight(),
                                    cameras.GetCameraProducerTop()})
            if (producer) producer->BackgroundColor.Set(color);
        ReleaseBackgroundulv(&background);
    }
    if (mMaterial && !ReadMaterials()) return false;
    CreateObjects();
    CreateNodes();
    mReference = nullptr;
    if (mReferenceNode) {
        mReference = QelNode::Create(mManager, "Qel_Root");
        if (mReference) {
            scene->GetRootNode()->AddChild(mReference);
            mReference->LclScaling.Set(QelDouble3(mUnitScale, mUnitScale, mUnitScale));
        }
    }
    AttachMeshNodes();
    // Material lists of meshes no node took (the Mesh option off) end here.
    for (int i = 0; i < mMeshes.GetCount(); ++i) {
        QelMesh* mesh = mMeshes[i];
        if (!mesh) continue;
        QelDelete(static_cast<QelArray<QelSurfaceMaterial*>*>(mesh->GetUserDataPtr(mesh->GetUniqueID())));
        mesh->SetUserDataPtr(mesh->GetUniqueID(), nullptr);
    }
    AttachOmniLightNodes();
    AttachSpotLightNodes();
    AttachCameraNodes();
    mTake = nullptr;
    mLayer = nullptr;
    if (mAnimation) {
        mTake = QelAnimStack::CreateInContainer(scene, "Take 001");
        mLayer = mTake ? QelAnimLayer::CreateInContainer(scene, "Base Layer") : nullptr;
        if (mLayer)
            mTake->AddMember(mLayer);
        else
            mAnimation = false;
    }
    AnimateMeshNodes();
    AnimateOmniLights();
    AnimateSpotLights();
    AnimateCameras();
    if (mTake) {
        QelTimeSpan span{QelTime{QelTime::kInfinite}, QelTime{QelTime::kMinusInfinite}};
        scene->GetRootNode()->GetAnimationInterval(span, mTake);
        if (span.GetStart().Get() == QelTime::kInfinite || span.GetStop().Get() == QelTime::kMinusInfinite) {
            QelTime start;
            QelTime stop;
            start.SetTime(0, 0, 0, 0, 0, QelTimeMode::Frames30);
            stop.SetTime(0, 0, 0, 150, 0, QelTimeMode::Frames30);
            span.Set(start, stop);
        }
        QelTakeInfo take;
        take.mName = mTake->GetName();
        take.mLocalTimeSpan = span;
        take.mReferenceTimeSpan = span;
        scene->ActiveAnimStackName.Set(take.mName);
        scene->SetTakeInfo(take);
    }
    return true;
}

QelNode* QelUlvReader::TopNode() const { return mReference ? mReference : mScene->GetRootNode(); }

QelNode* QelUlvReader::FindSceneNode(const char* name) const
{
    if (!mIndex->nodesBuilt) {
        const int count = mScene->GetSourceObjectCount<QelNode>();
        for (int i = 0; i < count; ++i)
            if (QelNode* node = mScene->GetSourceObject<QelNode>(i)) mIndex->nodes.emplace(node->GetName(), node);
        mIndex->nodesBuilt = true;
    }
    const auto found = mIndex->nodes.find(name);
    return found == mIndex->nodes.end() ? nullptr : found->second;
}

QelNode* QelUlvReader::FindParentNode(const char* name) const
{
    if (QelNode* member = FindSceneNode(name)) return member;
    // Key-framer ids need not follow the hierarchy: a child may come before its parent.
    if (!mIndex->madeNodesBuilt) {
        for (const QelArray<QelNode*>* list :
             {&mMeshNodes, &mOmniNodes, &mSpotNodes, &mSpotTargetNodes, &mCameraNodes, &mCameraTargetNodes})
            for (int i = 0; i < list->GetCount(); ++i)
                if (QelNode* node = (*list)[i]) mIndex->madeNodes.emplace(node->GetName(), node);
        mIndex->madeNodesBuilt = true;
    }
    const auto found = mIndex->madeNodes.find(name);
    return found == mIndex->madeNodes.end() ? nullptr : found->second;
}

QelNode* QelUlvReader::Attach(QelNode* child, const char* parentName)
{
    if (!child) return nullptr;
    if (parentName && parentName[0]) {
        QelNode* parent = FindParentNode(parentName);
        // A node is never made its own ancestor: that parent would hide it from the scene.
        for (QelNode* up = parent; up; up = up->GetParent())
            if (up == child) parent = nullptr;
        if (parent && parent->AddChild(child)) {
            NoteSceneNode(child);
            return parent;
        }
    }
    QelNode* top = TopNode();
    top->AddChild(child);
    NoteSceneNode(child);
    return top;
}

void QelUlvReader::NoteSceneNode(QelNode* node)
{
    // An attached node is a scene member from now on, behind those before it.
    if (node && mIndex->nodesBuilt) mIndex->nodes.emplace(node->GetName(), node);
}

bool QelUlvReader::AttachMeshNodes()
{
    for (int i = 0; i < mMeshMotions.GetCount() && i < mMeshNodes.GetCount(); ++i)
        Attach(mMeshNodes[i], mMeshMotions[i]->parentName);
    return true;
}

bool QelUlvReader::AttachOmniLightNodes()
{
    for (int i = 0; i < mOmniMotions.GetCount() && i < mOmniNodes.GetCount(); ++i)
        Attach(mOmniNodes[i], mOmniMotions[i]->parentName);
    return true;
}

bool QelUlvReader::AttachSpotLightNodes()
{
    for (int i = 0; i < mSpotMotions.GetCount() && i < mSpotNodes.GetCount(); ++i) {
        QelNode* node = mSpotNodes[i];
        QelNode* target = mSpotTargetNodes[i];
        QelNode* parent = Attach(node, mSpotMotions[i]->parentName);
        if (mSpotMotions[i]->targetParentName[0])
            Attach(target, mSpotMotions[i]->targetParentName);
        else if (target && parent && !parent->AddChild(target))
            TopNode()->AddChild(target);
        NoteSceneNode(target);
        if (node && target) {
            node->SetTarget(target);
            node->SetPostTargetRotation(QelVector4(0.0, 0.0, 90.0, 0.0));
        }
    }
    return true;
}

bool QelUlvReader::AttachCameraNodes()
{
    for (int i = 0; i < mCameraMotions.GetCount() && i < mCameraNodes.GetCount(); ++i) {
        QelNode* node = mCameraNodes[i];
        QelNode* target = mCameraTargetNodes[i];
        QelNode* parent = Attach(node, mCameraMotions[i]->parentName);
        if (mCameraMotions[i]->targetParentName[0])
            Attach(target, mCameraMotions[i]->targetParentName);
        else if (target && parent && !parent->AddChild(target))
            TopNode()->AddChild(target);
        NoteSceneNode(target);
        if (node && target) node->SetTarget(target);
    }
    return true;
}
