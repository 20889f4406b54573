// QelHtrWriter: the HTR export plug-in. Writes the skeleton below the scene's single root child
// (leaves named "_End" left out) in millimetres and degrees with Euler order ZYX declared: the
// hierarchy, each node's rotation offset and pre-rotation as its base position, and one block of
// sampled local translations and rotations per node.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/formats/motion/QelHtrFile.h"
#include "sdk/formats/motion/QelMotionTextWriter.h"

class QelAnimLayer;
class QelExporter;

class QelHtrWriter : public QelMotionTextWriter<QelHtrFile> {
public:
    // The registry's create callback: a writer with the exporter's status and IO settings.
    static QelWriter* Create(QelManager* manager, QelExporter* exporter, int subIndex, int id);

    QelHtrWriter(QelManager* manager, int writerId, QelStatus* status);

    bool GetWriteOptions() override;
    bool Write(QelDocument* document) override;

private:
    // Depth first, the export root first; leaves whose name holds "_End" are not segments.
    void CollectSegments(QelNode* node, QelArray<QelNode*>& segments) const;
    // Translation (file units) and rotation of the node at the time.
    void Sample(QelNode* node, QelAnimLayer* layer, QelTime time, double values[6]) const;

    QelNode* mRoot = nullptr;
    bool mGlobalPosition = true;
    // File units (millimetres) per centimetre.
    double mUnitScale = 10.0;
};
