// QelMotionTextReader: what the text motion-capture import plug-ins share: one file object of
// their format opened for reading, the path it came from, and whether the motion header was
// scanned for the open file (Read scans it itself when the importer did not ask for options).
#pragma once

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelString.h"
#include "sdk/formats/motion/QelMotionTextFile.h"
#include "sdk/formats/obj/QelObjFileSupport.h"
#include "sdk/formats/motion/QelMotionOptions.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelReader.h"
#include "sdk/object/QelTakeInfo.h"
#include "sdk/scene/QelScene.h"

template <typename File> class QelMotionTextReader : public QelReader {
public:
    QelMotionTextReader(QelManager* manager, int formatId, QelStatus* status) : QelReader(manager, formatId, status) {}
    ~QelMotionTextReader() override
    {
        if (mFile) QelDeleteAndClear(mFile);
    }

    using QelReader::OpenFile;
    bool OpenFile(const char* fileName) override
    {
        if (mFile) CloseFile();
        mFile = QelNew<File>();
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
    bool CloseFile() override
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
    bool IsFileOpen() override { return mFile != nullptr; }

protected:
    // The take of the read: from MotionStart over MotionFrameCount frames of the import period
    // (a single instant when the count is 0), made the scene's active one.
    void StoreTake(QelScene& scene, const QelString& takeName) const
    {
        QelTime start;
        QelTime stop;
        if (mIOSettings) {
            start = mIOSettings->GetTimeProp(QelMotionOptions::kImportStart, QelTime());
            stop = start;
            const int count = mIOSettings->GetIntProp(QelMotionOptions::kImportFrameCount, 0);
            if (count > 0) {
                const QelTime period = mIOSettings->GetMotionFramePeriod(mIOSettings->GetImportMotionSettings());
                // A stop past the time range keeps the take at its start.
                if (!QelMotionFrameTime(start, period, count - 1, stop)) stop = start;
            }
        }
        QelTakeInfo take;
        take.mName = takeName;
        take.mLocalTimeSpan.Set(start, stop);
        take.mReferenceTimeSpan.Set(start, stop);
        scene.SetTakeInfo(take);
        scene.ActiveAnimStackName.Set(takeName);
    }

    File* mFile = nullptr;
    QelString mPath;
    bool mScanned = false;
};
