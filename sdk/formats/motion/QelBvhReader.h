// QelBvhReader: the BVH import plug-in. Every joint becomes a limb-node skeleton node (under a
// "BVH:reference" node unless the option says otherwise) and the frames keys on their local
// translation and rotation curves in an animation stack named after the file. One reader reads
// one file at a time.
#pragma once

#include "sdk/formats/motion/QelBvhFile.h"
#include "sdk/formats/motion/QelMotionTextReader.h"

class QelImporter;

class QelBvhReader : public QelMotionTextReader<QelBvhFile> {
public:
    // The registry's create callback: a reader with the importer's status and IO settings.
    static QelReader* Create(QelManager* manager, QelImporter* importer, int subIndex, int id);

    QelBvhReader(QelManager* manager, int formatId, QelStatus* status);

    // Scans the motion header: frame count and rate into the import options.
    bool GetReadOptions(bool mayOpenSection) override;
    // The document must be a scene. Scans the header first when GetReadOptions did not.
    bool Read(QelDocument* document) override;
};
