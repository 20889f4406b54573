// QelBvhWriter: the BVH export plug-in. Writes the skeleton below the scene's single root child
// with the channels Xposition Yposition Zposition Zrotation Xrotation Yrotation (rotations only
// below the root unless the translation option is on), sampled at the export frame rate.
#pragma once

#include "sdk/core/QelVector4.h"
#include "sdk/core/QelTime.h"
#include "sdk/formats/native/QelWriter.h"

class QelBvhFile;
class QelExporter;

class QelBvhWriter : public QelWriter {
public:
    // The registry's create callback: a writer with the exporter's status and IO settings.
    static QelWriter* Create(QelManager* manager, QelExporter* exporter, int subIndex, int id);

    QelBvhWriter(QelManager* manager, int writerId, QelStatus* status);
    ~QelBvhWriter() override;

    bool CreateOutputFile(const char* path) override;
    // The file takes the target's place only after a successful Write.
    bool CloseOutputFile() override;
    bool IsOutputFileOpen() override;
    bool GetWriteOptions() override;
    bool Write(QelDocument* document) override;
    bool PrepareScene(QelScene* scene) override;
    bool RestoreScene(QelScene* scene) override;

private:
    // The node's transform for export: translation and scaling scaled by the parent's.
    void Evaluate(QelNode* node, QelTime time, const QelVector4& scale, QelVector4& t, QelVector4& s,
                  QelVector4* rotation) const;
    bool IsEndSite(QelNode* node) const;
    void WriteJoint(QelNode* node, int depth, bool rotationOnly, const QelVector4& scale);
    void WriteFrame(QelNode* node, QelTime time, bool rotationOnly, const QelVector4& scale);

    QelBvhFile* mFile = nullptr;
    QelNode* mRoot = nullptr;
    bool mGlobalPosition = true;
    bool mWritten = false;
};
