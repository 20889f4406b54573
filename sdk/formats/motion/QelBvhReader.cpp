#include "sdk/formats/motion/QelBvhReader.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/formats/motion/QelBvhFile.h"
#include "sdk/formats/motion/QelMotionOptions.h"
#include "sdk/formats/obj/QelObjFileSupport.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelImporter.h"
#include "sdk/object/QelStatus.h"
#include "sdk/object/QelTakeInfo.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

QelReader* QelBvhReader::Create(QelManager* manager, QelImporter* importer, int, int id)
{
    QelBvhReader* reader = QelNew<QelBvhReader>(manager, id, importer ? &importer->GetStatus() : nullptr);
    if (reader && importer) reader->SetIOSettings(importer->GetIOSettings());
    return reader;
}

QelBvhReader::QelBvhReader(QelManager* manager, int formatId, QelStatus* status) : QelReader(manager, formatId, status)
{
}

QelBvhReader::~QelBvhReader()
{
    if (mFile) CloseFile();
}

bool QelBvhReader::OpenFile(const char* fileName)
{
    if (mFile) CloseFile();
    mFile = QelNew<QelBvhFile>();
    if (mFile) {
        mFile->SetIOSettings(mIOSettings);
        if (mFile->Open(fileName, "r")) {
            mPath = fileName;
            mScanned = false;
            return true;
        }
    }
    CloseFile();
    QelObjFileSupport::SetFailure(mStatus, QelMotionTextFile::kNotOpened);
    return false;
}

bool QelBvhReader::CloseFile()
{
    if (!mFile) {
        QelObjFileSupport::SetFailure(mStatus, QelMotionTextFile::kNotOpened);
        return false;
    }
    QelDeleteAndClear(mFile);
    mPath = "";
    mScanned = false;
    return true;
}

bool QelBvhReader::IsFileOpen() { return mFile != nullptr; }

bool QelBvhReader::GetReadOptions(bool)
{
    if (!mFile) {
        QelObjFileSupport::SetFailure(mStatus, QelMotionTextFile::kNotOpened);
        return false;
    }
    mFile->SetIOSettings(mIOSettings);
    if (mIOSettings) mIOSettings->ResetMotionOptions(mIOSettings->GetImportMotionSettings(), QelMotionOptions::kImport);
    mScanned = true;
    if (!mFile->ScanMotionHeader()) {
        QelObjFileSupport::SetFailure(mStatus, QelMotionTextFile::kCorruptFile);
        return false;
    }
    return true;
}

bool QelBvhReader::Read(QelDocument* document)
{
    QelScene* scene = QelObjFileSupport::SceneOf(document, IsFileOpen(), mStatus);
    if (!scene) return false;
    // The frame count, start and rate the read uses come from the header scan.
    if (!mScanned && !GetReadOptions(false)) return false;
    if (!mFile->ParseHierarchy()) {
        QelObjFileSupport::SetFailure(mStatus, QelMotionTextFile::kCorruptFile);
        return false;
    }
    const QelString takeName = QelPathUtils::GetFileName(mPath.Buffer(), false);
    QelNode* parent = scene->GetRootNode();
    if (!mIOSettings || mIOSettings->GetBoolProp(QelMotionOptions::kBvhReferenceNode, true)) {
        QelNode* reference = QelNode::Create(mManager, "BVH:reference");
        if (reference) {
            parent->AddChild(reference);
            parent = reference;
        }
    }
    mFile->BuildNodes(mManager, scene, parent, takeName.Buffer());
    QelString names;
    if (!ListDuplicateNodeNames(parent, names)) {
        QelObjFileSupport::SetFailure(mStatus, QelMotionTextFile::kCorruptFile);
        return false;
    }
    if (!mFile->ReadMotion()) {
        QelObjFileSupport::SetFailure(mStatus, QelMotionTextFile::kCorruptFile);
        return false;
    }
    QelTime start;
    QelTime stop;
    if (mIOSettings) {
        start = mIOSettings->GetTimeProp(QelMotionOptions::kImportStart, QelTime());
        stop = start;
        const int count = mIOSettings->GetIntProp(QelMotionOptions::kImportFrameCount, 0);
        if (count > 0) {
            const QelTime period = mIOSettings->GetMotionFramePeriod(mIOSettings->GetImportMotionSettings());
            stop = start + QelTime(period.Get() * (count - 1));
        }
    }
    QelTakeInfo take;
    take.mName = takeName;
    take.mLocalTimeSpan.Set(start, stop);
    take.mReferenceTimeSpan.Set(start, stop);
    scene->SetTakeInfo(take);
    scene->ActiveAnimStackName.Set(takeName);
    return true;
}
