// QelDxfReader: reads the 3D faces and polyface meshes of an ASCII DXF drawing into a scene, one
// mesh node per layer, per entity or per block as the ObjectDerivation option says, with block
// insertions as child nodes. With ReferenceNode on everything hangs below "Qel_Root", turned 90
// degrees about X so that the drawing's Z-up axes stand as drawn. Problems that do not stop the
// read (faces naming missing points, blocks inserting themselves, cut lines) become details of
// the manager's "Reading or writing file." notification. One reader reads one file.
#pragma once

#include "sdk/core/QelString.h"
#include "sdk/io/QelReader.h"

class QelImporter;

class QelDxfReader : public QelReader {
public:
    static constexpr const char* kObjectDerivationOption = "Import|AdvOptGrp|Dxf|ObjectDerivation";
    static constexpr const char* kWeldVerticesOption = "Import|AdvOptGrp|Dxf|WeldVertices";
    static constexpr const char* kReferenceNodeOption = "Import|AdvOptGrp|Dxf|ReferenceNode";

    // The registry's create callback: a reader with the importer's status and IO settings.
    static QelReader* Create(QelManager* manager, QelImporter* importer, int subIndex, int id);

    QelDxfReader(QelManager* manager, int formatId, QelStatus* status);
    ~QelDxfReader() override;

    using QelReader::OpenFile;
    bool OpenFile(const char* fileName) override;
    // Reads the file object in place (a memory file as well as a disk file); it stays its owner's
    // and must outlive the read.
    bool OpenFile(QelFile* file) override;
    bool CloseFile() override;
    bool IsFileOpen() override;
    bool GetReadOptions(bool mayOpenSection) override;
    // The document must be a scene. False, with status 1 "File is corrupted (or invalid)", when a
    // line is no group pair or the drawing ends before its ENTITIES section was read whole; nodes
    // already made stay.
    bool Read(QelDocument* document) override;

private:
    QelFile* Source() const { return mBorrowed ? mBorrowed : mFile; }

    QelFile* mFile;
    QelFile* mBorrowed = nullptr;
    QelString mPath;
};
