// QelImporter: the one door through which a scene file enters the SDK. Initialize picks the reader
// through the manager's registry (format -1: by the file's extension, else the native reader),
// opens the file with it and collects the header values (axis system, unit, time mode,
// statistics, version, default render resolution); Import has the reader read the whole file into
// a document, blocking or on a thread of its own, and records the file's path in the document's
// information object. Progress goes through the importer's QelProgress, failures into its status.
// Ownership: the importer owns its reader, the file object given to it, its header information and
// the settings it made itself; settings given by a caller stay the caller's. Readers only borrow
// the file object.
// Threads: only a non-blocking Import starts a thread, which runs the whole import body; the
// caller polls IsImporting (and may read GetProgress) and touches nothing else meanwhile.
// Initialize, Reset and destruction wait for a running import before they release the reader.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/io/QelIOBase.h"
#include "sdk/io/QelImportBudget.h"
#include "sdk/io/QelIOWorker.h"
#include "sdk/io/QelProgress.h"
#include "sdk/io/QelStatistics.h"
#include "sdk/scene/QelAxisSystem.h"
#include "sdk/scene/QelSystemUnit.h"


class QelDocument;
class QelDocumentInfo;
class QelFile;
class QelFileHeaderInfo;
class QelNativeFile;
class QelReader;
class QelStream;
class QelTakeInfo;

class QelImporter : public QelIOBase {
public:
    static QelClassId ClassId;

    static QelImporter* Create(QelManager* manager, const char* name);
    // Null without container or manager.
    static QelImporter* Create(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    void Construct(const QelObject* source) override;
    void Destruct(bool recursive) override;

    // Set-up. Each resets the importer, takes the settings (creating its own when none are given)
    // and opens the source; false with the status telling why.
    // A negative format is detected from the file name.
    bool Initialize(const char* fileName, int fileFormat = -1, QelIOSettings* settings = nullptr) override;
    // A negative format is the stream's own reader format.
    virtual bool Initialize(QelStream* stream, void* streamData, int fileFormat = -1,
                            QelIOSettings* settings = nullptr);
    // Always the first reader of the registry (the native one). The importer owns the file object
    // from here on, whatever the outcome.
    bool Initialize(QelFile* file, QelIOSettings* settings = nullptr);
    // Given settings replace the current ones (destroyed when owned) and stay the caller's. Null
    // forgets borrowed settings; owned ones are destroyed with noDefault, else kept. Without
    // noDefault an importer left without settings makes its own "IOSRoot".
    virtual void SetIOSettings(QelIOSettings* settings, bool noDefault);
    void SetIOSettings(QelIOSettings* settings) { SetIOSettings(settings, true); }
    // Null stores an empty text.
    void SetExtractionFolder(const char* folder);
    const QelString& GetExtractionFolder() const { return mExtractionFolder; }
    // The memory budget of the import: its IO settings' (made when the importer has none yet).
    QelImportBudget& GetImportBudget();
    // The two open flags; they take effect at the next open.
    void SetReadGlobalSettingsOnOpen(bool on) { mReadGlobalSettingsOnOpen = on; }
    void SetCountObjectsOnOpen(bool on) { mCountObjectsOnOpen = on; }
    void SetProgressCallback(QelProgressCallback callback, void* data) { mProgress.SetCallback(callback, data); }

    // Reads the opened file (opening it first when no reader is held) into the document. Blocking
    // by default. Non-blocking: true once the thread is started; the result comes from IsImporting.
    bool Import(QelDocument* document, bool nonBlocking = false);
    // True while a non-blocking import runs. Once it has ended: waits for the thread, releases it,
    // stores the import's result in result and answers false; without a thread answers false and
    // leaves result alone.
    bool IsImporting(bool& result);
    float GetProgress(QelString* text) { return mProgress.GetProgress(text); }

    // Queries about the opened file.
    int GetFileFormat() const { return mFileFormat; }
    // The file name's extension equals the native reader's, ignoring case.
    bool HasNativeExtension() const;
    bool IsNativeFormat() const;
    // Major versions 1 to 4 are reported as 5.0.0.
    void GetFileVersion(int& major, int& minor, int& revision) const;
    bool GetAxisInfo(QelAxisSystem* axisSystem, QelSystemUnit* systemUnit) const;
    bool GetStatistics(QelStatistics* statistics) const;
    // False while the file reported no time mode.
    bool GetTimeMode(int& timeMode) const;
    bool GetDefaultRenderResolution(QelString& cameraName, QelString& resolutionMode, double& width,
                                    double& height) const;
    QelFileHeaderInfo* GetFileHeaderInfo() const { return mHeaderInfo; }
    QelFile* GetFile() const { return mFile; }
    QelStream* GetStream() const { return mStream; }
    void* GetStreamData() const { return mStreamData; }
    QelProgress& GetProgressRecord() { return mProgress; }

    // The take descriptions and the scene information, collected from the reader on first request;
    // they stay the importer's. 0, null and an empty name when they cannot be collected.
    int GetTakeCount();
    // Null outside 0..count-1.
    QelTakeInfo* GetTakeInfo(int index);
    QelString GetActiveTakeName();
    QelDocumentInfo* GetSceneInfo();

    // Asks the reader for its read options and collects takes and scene information.
    bool FetchReadOptions();

    // Reads the current block of a native file another reader has open (a scene nested in the
    // file) into the document, with this importer's settings and status; the file stays the
    // caller's and no password is asked.
    bool ImportFromNativeFile(QelDocument* document, QelNativeFile* file);

protected:
    QelImporter(QelManager* manager, const char* name) : QelIOBase(manager, name) {}
    ~QelImporter() override = default;

private:
    enum class Source { FileName, Stream, FileObject };

    // Releases the reader and everything read from the file; back to the state after Construct.
    void Reset();
    // Waits for a running import; destroys the reader, the file object and the header values.
    void ReleaseReader();
    // Releases the reader, keeps the stream or the file object given, creates the reader for the
    // stored format and opens the source with it.
    bool Open(Source source, QelStream* stream, void* streamData, QelFile* file);
    bool ImportBody(QelDocument* document);
    static bool ImportThread(void* importer, QelDocument* document);
    void CollectTakesAndSceneInfo();
    void ClearTakes();
    bool EnsureHeaderRead();
    // Sums the statistics into the progress total.
    void SizeProgress();

    int mFileFormat = -1;
    QelReader* mReader = nullptr;
    QelString mExtractionFolder;
    bool mReadGlobalSettingsOnOpen = false;
    QelAxisSystem mAxisSystem;
    QelSystemUnit mSystemUnit;
    int mTimeMode = 0;
    bool mCountObjectsOnOpen = true;
    QelStatistics mStatistics;
    QelIOWorker mWorker; // a non-blocking import's thread
    QelProgress mProgress;
    QelFile* mFile = nullptr;
    QelStream* mStream = nullptr;
    void* mStreamData = nullptr;
    bool mHeaderRead = false;
    QelArray<QelTakeInfo*> mTakes;
    QelDocumentInfo* mSceneInfo = nullptr;
    QelString mActiveTakeName;
    int mMajorVersion = 0;
    int mMinorVersion = 0;
    int mRevision = 0;
    QelFileHeaderInfo* mHeaderInfo = nullptr;
    QelImportBudget mOwnBudget; // only when no settings could be made
};
