// QelMotionAnalysisReader: the HTR import plug-in. Every segment becomes a limb-node skeleton node
// (under an "HTR:reference" node unless the option says otherwise) with its base position in the
// rotation offset and pre-rotation (or the local transform, by option), an "_End" node below
// every leaf, keyed frames in an animation stack named after the file, and a rest pose.
#pragma once

#include "sdk/formats/motion/QelHtrFile.h"
#include "sdk/formats/motion/QelMotionTextReader.h"

class QelImporter;

class QelMotionAnalysisReader : public QelMotionTextReader<QelHtrFile> {
public:
    // The registry's create callback: a reader with the importer's status and IO settings.
    static QelReader* Create(QelManager* manager, QelImporter* importer, int subIndex, int id);

    QelMotionAnalysisReader(QelManager* manager, int formatId, QelStatus* status);

    // Scans the header: frame count and rate into the import options.
    bool GetReadOptions(bool mayOpenSection) override;
    // The document must be a scene. Scans the header first when GetReadOptions did not.
    bool Read(QelDocument* document) override;
};
