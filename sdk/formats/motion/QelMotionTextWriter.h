// QelMotionTextWriter: what the text motion-capture export plug-ins share: one file object of
// their format opened for writing, which replaces the target only when Write succeeded (a file
// closed or destroyed after a failed or missing Write is dropped and the old target stays).
#pragma once

#include "sdk/core/QelMemory.h"
#include "sdk/formats/motion/QelMotionTextFile.h"
#include "sdk/formats/native/QelWriter.h"
#include "sdk/formats/obj/QelObjFileSupport.h"
#include "sdk/object/QelStatus.h"

template <typename File> class QelMotionTextWriter : public QelWriter {
public:
    QelMotionTextWriter(QelManager* manager, int writerId, QelStatus* status) : QelWriter(manager, writerId, status) {}
    // The exporter destroys its writer without closing it: a successful write is kept then too.
    ~QelMotionTextWriter() override
    {
        if (!mFile) return;
        if (!mWritten) mFile->Abandon();
        mFile->Close();
        QelDeleteAndClear(mFile);
    }

    bool CreateOutputFile(const char* path) override
    {
        if (mFile) {
            mFile->Abandon();
            QelDeleteAndClear(mFile);
        }
        mWritten = false;
        mFile = QelNew<File>();
        if (mFile) {
            mFile->SetIOSettings(mIOSettings);
            if (mFile->Open(path, "w")) return true;
            QelDeleteAndClear(mFile);
        }
        if (mStatus) mStatus->SetCode(1, "Cannot open file \"%s\" for writing", path ? path : "");
        return false;
    }
    // False when a written file could not take the target's place.
    bool CloseOutputFile() override
    {
        if (!mFile) {
            QelObjFileSupport::SetFailure(mStatus, QelMotionTextFile::kNotOpened);
            return false;
        }
        if (!mWritten) mFile->Abandon();
        const bool saved = mFile->Close();
        QelDeleteAndClear(mFile);
        return saved || !mWritten;
    }
    bool IsOutputFileOpen() override { return mFile != nullptr; }
    bool PrepareScene(QelScene*) override { return false; }
    bool RestoreScene(QelScene*) override { return false; }

protected:
    // The checks both formats make before writing: an open file, a skeleton root (FindSkeletonRoot),
    // no node name with a space ("Spaces are not allowed in <format> node names:" and the names).
    // The scene is prepared first; null (status set) when a check fails.
    QelNode* BeginWrite(QelScene* scene, const char* format)
    {
        PrepareScene(scene);
        if (!mFile) {
            QelObjFileSupport::SetFailure(mStatus, QelMotionTextFile::kNotOpened);
            return nullptr;
        }
        QelNode* root = FindSkeletonRoot(scene);
        if (!root) {
            QelObjFileSupport::SetFailure(mStatus, "Can not find root node");
            return nullptr;
        }
        QelString message = QelString("Spaces are not allowed in ") + format + " node names:";
        if (!AppendNodeNameNote(root, message)) {
            QelObjFileSupport::SetFailure(mStatus, message.Buffer());
            return nullptr;
        }
        return root;
    }

    File* mFile = nullptr;
    bool mWritten = false;
};
