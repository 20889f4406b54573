// QelDxfWriter: writes every mesh node of a scene as an ASCII DXF drawing: a fixed header, a
// line-type table, a layer table with one layer per mesh node (coloured by the node's last
// material, negative for a hidden node), empty blocks and one polyface-mesh POLYLINE per mesh node
// with its vertices in world coordinates and its faces with their colour numbers. For the write,
// geometry is triangulated as copies and names converted; both are put back afterwards
// (QelWriterSceneRecord). Deformed meshes are written at their baked positions when the
// Deformation option is on, the meshes themselves staying as they were.
// The drawing goes to a temporary file beside the target that replaces it only once written whole,
// so a failed export leaves an existing file as it was. One writer writes one file.
#pragma once

#include "sdk/core/QelString.h"
#include "sdk/formats/native/QelWriter.h"
#include "sdk/formats/native/QelWriterSceneRecord.h"

class QelExporter;
class QelFile;
class QelMesh;
class QelObjTextWriter;

class QelDxfWriter : public QelWriter {
public:
    static constexpr const char* kTriangulateOption = "Export|AdvOptGrp|Dxf|Triangulate";
    static constexpr const char* kDeformationOption = "Export|AdvOptGrp|Dxf|Deformation";

    // The registry's create callback: a writer with the exporter's status and IO settings.
    static QelWriter* Create(QelManager* manager, QelExporter* exporter, int subIndex, int id);

    QelDxfWriter(QelManager* manager, int writerId, QelStatus* status);
    ~QelDxfWriter() override;

    bool CreateOutputStream(QelStream* stream, void* streamData) override;
    // Creates the path's folder (and its parents) and the temporary file beside the target.
    bool CreateOutputFile(const char* path) override;
    // Drops an unfinished temporary file; the target stays as it was.
    bool CloseOutputFile() override;
    bool IsOutputFileOpen() override;
    bool GetWriteOptions() override;
    // The document must be a scene. False, with status 1 "Unable to write the file", when the
    // drawing could not be written whole or put in the target's place.
    bool Write(QelDocument* document) override;
    // Notes the scene for the restore after the write; name conversion.
    bool PrepareScene(QelScene* scene) override;
    // Answers false.
    bool RestoreScene(QelScene* scene) override;

private:
    void WriteLayers(QelNode* root, QelObjTextWriter& out);
    void WriteEntities(QelNode* root, QelObjTextWriter& out);
    void WritePolyline(QelNode& node, QelMesh& mesh, QelObjTextWriter& out);
    // Closes the temporary file and puts it in the target's place; false (temporary file removed)
    // when anything fails.
    bool Finish(bool written);

    QelFile* mFile;
    QelString mPath;
    QelString mTemporary;
    bool mTriangulate = true;
    bool mDeformation = true;
    bool mAllNodes = true; // invisible nodes are written too
    QelWriterSceneRecord mRecord;
};
