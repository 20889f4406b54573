// QelBvhWriter: the BVH export plug-in. Writes the skeleton below the scene's single root child
// with the channels Xposition Yposition Zposition Zrotation Xrotation Yrotation (rotations only
// below the root unless the translation option is on), sampled at the export frame rate.
#pragma once

#include "sdk/core/QelVector4.h"
#include "sdk/core/QelTime.h"
#include "sdk/formats/motion/QelBvhFile.h"
#include "sdk/formats/motion/QelMotionTextWriter.h"

class QelExporter;

class QelBvhWriter : public QelMotionTextWriter<QelBvhFile> {
public:
    // The registry's create callback: a writer with the exporter's status and IO settings.
    static QelWriter* Create(QelManager* manager, QelExporter* exporter, int subIndex, int id);

    QelBvhWriter(QelManager* manager, int writerId, QelStatus* status);

    bool GetWriteOptions() override;
    bool Write(QelDocument* document) override;

private:
    // The node's transform for export: translation and scaling scaled by the parent's.
    void Evaluate(QelNode* node, QelTime time, const QelVector4& scale, QelVector4& t, QelVector4& s,
                  QelVector4* rotation) const;
    bool IsEndSite(QelNode* node) const;
    void WriteJoint(QelNode* node, int depth, bool rotationOnly, const QelVector4& scale);
    void WriteFrame(QelNode* node, QelTime time, bool rotationOnly, const QelVector4& scale);

    QelNode* mRoot = nullptr;
    bool mGlobalPosition = true;
};
