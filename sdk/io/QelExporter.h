// QelExporter: the SDK's door for writing a document (normally a scene) to a file or to a caller's
// stream through one of the writers of the manager's registry. Initialize picks the writer format
// (-1: by the file name's extension, else the native writer); Export creates the writer, has it
// create its output and write the document, on the calling thread or on a thread of its own, and
// records the file's path in the document's information object. Progress goes through the
// exporter's QelProgress, failures into its status.
// Ownership: the exporter owns its writer (from the preparation of an export, or GetExportOptions,
// to the end of that export, Initialize, Reset or destruction), its header information and the
// settings it made itself; settings given by a caller stay the caller's.
// Threads: only a non-blocking Export starts a thread, which runs the whole export body; the caller
// polls IsExporting (and may read GetProgress) and touches nothing else meanwhile. Initialize,
// Reset and destruction wait for a running export.
#pragma once

#include "sdk/core/QelString.h"
#include "sdk/io/QelIOBase.h"
#include "sdk/io/QelIOWorker.h"
#include "sdk/io/QelProgress.h"

class QelDocument;
class QelFileHeaderInfo;
class QelNativeFile;
class QelStream;
class QelWriter;

class QelExporter : public QelIOBase {
public:
    static QelClassId ClassId;

    static QelExporter* Create(QelManager* manager, const char* name);
    // Null without container or manager.
    static QelExporter* Create(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    void Construct(const QelObject* source) override;
    void Destruct(bool recursive) override;

    // Set-up: each resets the exporter and takes the settings (making its own when none are
    // given). A negative format is detected from the file name (the stream's writer format for a
    // stream). Always true.
    bool Initialize(const char* fileName, int fileFormat = -1, QelIOSettings* settings = nullptr) override;
    virtual bool Initialize(QelStream* stream, void* streamData, int fileFormat = -1,
                            QelIOSettings* settings = nullptr);
    // The settings rule of the IO base; the public form (settings only) makes none.
    virtual void SetIOSettings(QelIOSettings* settings, bool noDefault);
    void SetIOSettings(QelIOSettings* settings) { SetIOSettings(settings, true); }
    // Waits for a running export, releases the writer, clears the status, the header's camera
    // resolution and the stream.
    void Reset();

    // The version name handed to the writer (empty: the writer's default) and the writer mode.
    // With a writer, the writer's answer; true otherwise.
    bool SetFileExportVersion(const QelString& version, int writerMode);
    // Filled only for a non-empty resolution mode and positive sizes.
    void SetDefaultRenderResolution(const QelString& cameraName, const QelString& resolutionMode, double width,
                                    double height);
    QelFileHeaderInfo* GetFileHeaderInfo() const { return mHeaderInfo; }
    void SetProgressCallback(QelProgressCallback callback, void* data) { mProgress.SetCallback(callback, data); }

    // Queries.
    int GetFileFormat() const { return mFileFormat; }
    // False (null) for a format outside the registry.
    bool IsNativeFormat() const;
    const char* const* GetCurrentWritableVersions() const;
    float GetProgress(QelString* text) { return mProgress.GetProgress(text); }
    QelProgress& GetProgressRecord() { return mProgress; }
    // True while a non-blocking export runs. Once it has ended: waits for the thread, releases
    // it, stores the export's result in result and answers false; without a thread answers false
    // and leaves result alone.
    bool IsExporting(bool& result);
    // Creates the writer when there is none and has it put its options into the IO settings.
    // False, with "File not created", without a writer.
    bool GetExportOptions();

    // Nested scenes for the native writers: the scene written in the version-5 layout into a
    // native file the caller has open, by a temporary version-5 writer over this exporter's
    // settings and status. False with "File not created" without a file, with "Out of disk space"
    // when the write fails.
    bool ExportNestedScene(QelDocument* scene, QelNativeFile* file);
    // Whether a nested scene can be written into the file: false with "File not created" without one.
    bool CheckNestedTarget(QelNativeFile* file);

    // Writes the document, blocking by default. Non-blocking: true once the thread is started; the
    // result comes from IsExporting.
    bool Export(QelDocument* document, bool nonBlocking = false);

protected:
    QelExporter(QelManager* manager, const char* name) : QelIOBase(manager, name) {}
    ~QelExporter() override = default;

private:
    // Makes the writer when there is none; null when the registry makes none.
    QelWriter* EnsureWriter();
    bool PrepareWriter();
    bool ExportBody(QelDocument* document);
    static bool ExportThread(void* exporter, QelDocument* document);
    // Waits for a running export (not on its own thread) and destroys the writer.
    void ReleaseWriter();

    int mFileFormat = -1;
    QelWriter* mWriter = nullptr;
    QelIOWorker mWorker; // a non-blocking export's thread
    QelProgress mProgress;
    QelStream* mStream = nullptr;
    void* mStreamData = nullptr;
    QelString mFileVersion;
    int mWriterMode = 0;
    QelFileHeaderInfo* mHeaderInfo = nullptr;
};
