// QelMotionExportRange: the frames a motion-capture writer writes. A frame count in the export
// options keeps the options' start and period; without one (the default) the range is the take's:
// from the first to the last key of the exported nodes, at the spacing of those keys (the options'
// period when no curve has two keys), so that what a reader made is written back frame for frame.
#pragma once

#include "sdk/core/QelTime.h"

class QelAnimLayer;
class QelIOSettings;
class QelNode;
class QelScene;

struct QelMotionExportRange {
    // More frames than any capture holds: a range past it is cut.
    static constexpr int kMaxFrames = 1 << 22;

    QelTime start;
    QelTime period;
    int count = 0;
    // True when the range is the take's (no frame count in the options).
    bool fromTake = false;
    // The frames per second the range is written at.
    double Rate() const { return period.GetSeconds() > 0.0 ? 1.0 / period.GetSeconds() : 0.0; }

    // The first layer of the take written: the active take, else the scene's current one.
    static QelAnimLayer* TakeLayer(QelScene* scene);
    static QelMotionExportRange Find(QelIOSettings* settings, QelScene* scene, QelNode* root);
};
