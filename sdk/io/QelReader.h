// QelReader: the base of every file-format reader. A format's create callback makes the reader for
// one importer with the manager, the format id and the importer's status (into which the reader
// reports), then hands it the importer's IO settings. The importer drives it in this order:
//   1. one of OpenFile (name, open flags), OpenStream (once SupportsStreams answered true) or
//      OpenFile (file object); a reader that fails sets its status and answers false;
//   2. GetAxisInfo, GetTimeMode, GetStatistics, GetVersion; for native formats
//      GetDefaultRenderResolution;
//   3. at each import: SetProgressHandler, SetExtractionFolder (when one is set), for native
//      formats GetReadOptions (true) then GetTakeInfo and GetSceneInfo, then Read;
//   4. destruction (virtual destructor, then QelFree). The importer never calls CloseFile, so a
//      reader releases its file in its destructor.
// A reader that keeps the progress advances it in the unit of the statistics it reported, and
// ends its read early, failing it, once the progress is stopped (the cancel request).
// The OpenFile overloads are one family: a reader overriding one brings the others into scope
// with "using QelReader::OpenFile;".
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelString.h"
#include "sdk/io/QelImportBudget.h"

class QelAxisSystem;
class QelDocument;
class QelDocumentInfo;
class QelFile;
class QelIOSettings;
class QelManager;
class QelNode;
class QelObject;
class QelProgress;
class QelScene;
class QelStatistics;
class QelStatus;
class QelStream;
class QelSystemUnit;
class QelTakeInfo;
struct QelCurrentCameraResolution;

// Bits of the open flags of OpenFile (name, flags).
inline constexpr int kQelReaderOpenReadGlobalSettings = 0x1;
inline constexpr int kQelReaderOpenCountObjects = 0x2;

class QelReader {
public:
    // The status is the importer's, so the reader's reports become the importer's.
    QelReader(QelManager* manager, int formatId, QelStatus* status);
    // Frees the default-render-resolution record and deletes the temporary copy of a file object
    // (derived readers close their files before this runs).
    virtual ~QelReader();
    QelReader(const QelReader&) = delete;
    QelReader& operator=(const QelReader&) = delete;

    // Virtual operations, in slot order after the destructor.
    // Sets all three to 0 and answers false.
    virtual bool GetVersion(int& major, int& minor, int& revision);
    // The file object stays its owner's (the importer's), so that one object can be probed by
    // several readers and is released exactly once. A file object whose path names an existing file
    // is opened by that path; otherwise its content is copied into a new temporary file that is
    // opened by name and deleted when the reader goes. False for a null object or a failed copy.
    virtual bool OpenFile(QelFile* file);
    // OpenFile (name); the flags are ignored.
    virtual bool OpenFile(const char* fileName, int openFlags);
    virtual bool OpenStream(QelStream* stream, void* streamData);
    virtual bool OpenFile(const char* fileName) = 0;
    virtual bool CloseFile() = 0;
    virtual bool IsFileOpen() = 0;
    // Writes the reader's per-file options into its IO settings; mayOpenSection lets it open the
    // file's section to find them.
    virtual bool GetReadOptions(bool mayOpenSection) = 0;
    virtual bool Read(QelDocument* document) = 0;
    // Fills the parameters object of a reader-extension plug-in; the base does nothing.
    virtual void FillExtensionParameters(QelObject& parameters);
    virtual bool GetAxisInfo(QelAxisSystem* axisSystem, QelSystemUnit* systemUnit);
    virtual bool GetStatistics(QelStatistics* statistics);
    // Sets 0 and answers false.
    virtual bool GetTimeMode(int& timeMode);
    // Both stay the reader's; the importer copies them.
    virtual QelDocumentInfo* GetSceneInfo();
    virtual QelArray<QelTakeInfo*>* GetTakeInfo();
    // The recorded values when valid (outputs untouched otherwise); the valid flag.
    virtual bool GetDefaultRenderResolution(QelString& cameraName, QelString& resolutionMode, double& width,
                                            double& height);
    virtual QelIOSettings* GetIOSettings() { return mIOSettings; }
    virtual void SetIOSettings(QelIOSettings* settings) { mIOSettings = settings; }
    virtual void SetProgressHandler(QelProgress* progress);
    virtual void SetExtractionFolder(const char* folder);
    virtual bool SupportsStreams() { return false; }
    // Walks the tree from the start node, each node before its children; every node named exactly
    // like a node met before is reported, and each reported name is appended once, after a line
    // feed and four blanks. True when nothing was reported.
    virtual bool ListDuplicateNodeNames(QelNode* start, QelString& names);

    // Records the default render resolution unless one is recorded already (the first wins).
    void SetDefaultRenderResolution(const char* cameraName, const char* resolutionMode, double width, double height);
    // The registry's built-in flag of the reader's format.
    bool IsBuiltIn() const;
    // The before-read (after-read) hook of every plug-in the manager lists, in the manager's order.
    void NotifyExtensionsBeforeRead(QelScene* scene);
    void NotifyExtensionsAfterRead(QelScene* scene);
    // Hands the plug-in of that name and version a parameters object filled by
    // FillExtensionParameters; a missing plug-in is a warning in the manager's user notifications
    // (when it has them), and reading goes on.
    void ReadExtensionParameters(const char* extensionName, const char* version);

    // The budget of the IO settings' imports; the reader's own (default limit) without settings.
    QelImportBudget& GetImportBudget();

    QelStatus* GetStatus() const { return mStatus; }
    QelManager* GetManager() const { return mManager; }
    int GetFormatId() const { return mFormatId; }

protected:
    QelStatus* mStatus;
    QelManager* mManager;
    QelCurrentCameraResolution* mDefaultRenderResolution;
    int mFormatId;
    QelIOSettings* mIOSettings = nullptr;

private:
    // Copies the file object's bytes into a new temporary file; its path, or empty on failure
    // (nothing is left behind then).
    QelString CopyToTemporaryFile(QelFile& file);
    void DeleteTemporaryFile();

    QelString mTemporaryFile; // the copy of a file object's content, deleted with the reader
    QelImportBudget mOwnBudget;
};
