// The Acclaim plug-ins: the ASF reader and writer move a skeleton between its file and limb
// nodes and leave it in the IO settings' motion record of their side; the AMC reader and writer
// animate those nodes from or into a motion file through that skeleton.
#pragma once

#include "sdk/formats/motion/QelAmcFile.h"
#include "sdk/formats/motion/QelAsfFile.h"
#include "sdk/formats/motion/QelMotionTextReader.h"
#include "sdk/formats/motion/QelMotionTextWriter.h"

class QelAsfSkeleton;
class QelExporter;
class QelImporter;
struct QelMotionBaseSettings;

class QelAsfReader : public QelMotionTextReader<QelAsfFile> {
public:
    static QelReader* Create(QelManager* manager, QelImporter* importer, int subIndex, int id);
    QelAsfReader(QelManager* manager, int formatId, QelStatus* status);

    bool GetReadOptions(bool mayOpenSection) override;
    bool Read(QelDocument* document) override;
};

class QelAmcReader : public QelMotionTextReader<QelAmcFile> {
public:
    static QelReader* Create(QelManager* manager, QelImporter* importer, int subIndex, int id);
    QelAmcReader(QelManager* manager, int formatId, QelStatus* status);

    // Resets the import record, keeping the skeleton an ASF import left there, then scans the
    // header into the frame options.
    bool GetReadOptions(bool mayOpenSection) override;
    bool Read(QelDocument* document) override;
};

class QelAsfWriter : public QelMotionTextWriter<QelAsfFile> {
public:
    static QelWriter* Create(QelManager* manager, QelExporter* exporter, int subIndex, int id);
    QelAsfWriter(QelManager* manager, int writerId, QelStatus* status);

    bool GetWriteOptions() override;
    bool Write(QelDocument* document) override;
};

class QelAmcWriter : public QelMotionTextWriter<QelAmcFile> {
public:
    static QelWriter* Create(QelManager* manager, QelExporter* exporter, int subIndex, int id);
    QelAmcWriter(QelManager* manager, int writerId, QelStatus* status);

    // Resets the export record, keeping the skeleton an ASF export left there.
    bool GetWriteOptions() override;
    bool Write(QelDocument* document) override;
};

// The skeleton a motion record holds, or null.
QelAsfSkeleton* QelAcclaimSkeletonOf(const QelMotionBaseSettings& record);
