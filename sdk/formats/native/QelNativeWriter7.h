// QelNativeWriter7: the writer of native scene files of version 7 (7100, 7200, 7300 and 7400),
// binary, ASCII or encrypted binary. The exporter makes it through the writer registry, lets it
// create the file or stream, gives it the progress and calls Write with the document. Write sends
// the export events, adapts a scene to the target version (PrepareScene), runs the export driver
// and undoes the adaptation (RestoreScene): the caller's scene means the same afterwards, so
// writing it twice gives the same file apart from its identity fields. The per-export state and
// the section writers live in the implementation object.
#pragma once

#include "sdk/formats/native/QelWriter.h"

class QelExporter;
class QelIOBase;
class QelNativeFile;
class QelNativeWriter7Impl;
class QelProperty;
struct QelSceneAdaptation;

class QelNativeWriter7 : public QelWriter {
public:
    // fileMode: 0 ASCII, 1 binary, 2 encrypted binary. The writer takes the exporter's IO
    // settings; the exporter may be null.
    QelNativeWriter7(QelManager* manager, QelIOBase* exporter, int fileMode, int writerId, QelStatus* status);
    QelNativeWriter7(QelManager* manager, QelIOBase* exporter, int writerId, QelStatus* status);
    ~QelNativeWriter7() override;
    // The registry's create callback: entry 0 binary, 1 ASCII, 2 encrypted; null for any other entry.
    // The writer reports into the exporter's status.
    static QelWriter* Create(QelManager* manager, QelExporter* exporter, int subIndex, int id);

    bool CreateOutputStream(QelStream* stream, void* streamData) override;
    bool CreateOutputFile(const char* path) override;
    // "File not opened" without a file object; the file object is gone afterwards in every case.
    bool CloseOutputFile() override;
    bool IsOutputFileOpen() override;
    // EMBEDDED, COLLAPSE EXTERNALS and Compress_Arrays on; Embedded_Skipped_Properties lists
    // "thumbnail", "DescAbsoluteURL" and "DescRelativeURL".
    bool GetWriteOptions() override;
    bool Write(QelDocument* document) override;
    // Adapt a scene to the target version and undo it (the results are always false).
    bool PrepareScene(QelScene* scene) override;
    bool RestoreScene(QelScene* scene) override;
    // A progress step, then the object's property block.
    void WriteObjectProperties(QelObject* object) override;
    void SetIOSettings(QelIOSettings* settings) override;
    void SetProgress(QelProgress* progress) override;
    bool SupportsStreams() override { return true; }
    // The export driver. With a file, the sections go into that open file, which stays open;
    // with null into the writer's own file, whose section is closed at the end.
    virtual bool Write(QelDocument* document, QelNativeFile* file);

    void SetFileMode(int mode);
    int GetFileMode() const;
    // The file version to write for the version name (7400 for an empty or unknown name; the
    // name becomes "QEL201400" when empty).
    int ChooseFileVersion();

    // The number of the version name asked for (201400 ...): -1 for an empty name, 0 for an unknown
    // one.
    int GetTargetVersion() const;

    // Sets property flag 64 and records the property for RestoreScene; nothing for a property
    // already hidden.
    void HideProperty(QelObject* owner, const QelProperty& property);
    // 2011 targets: the weights of blend-shape channels as shape-named properties of the geometry.
    void MoveShapeWeightsToGeometry(QelScene* scene);

private:
    bool CreateFileObject();

    QelNativeWriter7Impl* mImpl;
    QelSceneAdaptation* mAdaptation;
};
