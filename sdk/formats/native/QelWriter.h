// QelWriter: the base of every file-format writer. The exporter makes a writer through the
// reader/writer registry for one export, hands it the file name, the IO settings, the progress and
// its export values, asks it to create its output and then calls Write with the document. The
// base keeps that shared state and offers what several writers share: the single-root skeleton
// search, the node-name check for white space, the registry's built-in flag, the plug-in hooks
// around writing and the "PluginParameters" records of the native writers.
#pragma once

#include "sdk/core/QelString.h"

class QelDocument;
class QelIOSettings;
class QelManager;
class QelNativeFile;
class QelNode;
class QelObject;
class QelProgress;
class QelScene;
class QelStatus;
class QelStream;

class QelWriter {
public:
    QelWriter(QelManager* manager, int writerId, QelStatus* status);
    virtual ~QelWriter();
    QelWriter(const QelWriter&) = delete;
    QelWriter& operator=(const QelWriter&) = delete;

    // Virtual operations, in slot order after the destructor.
    // Writing to a caller's stream is not supported by the base.
    virtual bool CreateOutputStream(QelStream* stream, void* streamData);
    virtual bool CreateOutputFile(const char* path) = 0;
    virtual bool CloseOutputFile() = 0;
    virtual bool IsOutputFileOpen() = 0;
    // Sets the export options the writer depends on.
    virtual bool GetWriteOptions() = 0;
    virtual bool Write(QelDocument* document) = 0;
    virtual bool PrepareScene(QelScene* scene) = 0;
    virtual bool RestoreScene(QelScene* scene) = 0;
    // Writes an object's properties into the open block; the base writes nothing.
    virtual void WriteObjectProperties(QelObject* object);
    // The node of the scene's one skeleton: below a root with exactly one child, the first node of
    // the single-child chain whose object flag 8 is set; null when there is none.
    virtual QelNode* FindSingleRootChild(QelScene* scene);
    // The root of the skeleton a motion writer writes: the flagged node FindSingleRootChild gives,
    // else the first node holding a skeleton in depth-first order (the top of the first skeleton);
    // null when the scene holds none.
    QelNode* FindSkeletonRoot(QelScene* scene);
    // Appends a line feed, four blanks and the name of every node in the subtree whose name holds a
    // blank, a tab or a line feed; true when none does.
    virtual bool AppendNodeNameNote(QelNode* node, QelString& text);
    virtual QelIOSettings* GetIOSettings();
    virtual void SetIOSettings(QelIOSettings* settings);
    // The native writers keep the progress; the base does not.
    virtual void SetProgress(QelProgress* progress);
    virtual bool SupportsStreams();

    bool SetFileName(const char* name);
    const QelString& GetFileName() const { return mFileName; }
    // The version name the exporter asks for, one of the format's version names ("QEL201400");
    // empty leaves the choice to the writer. Always true.
    bool SetFileExportVersion(const QelString& version);
    const QelString& GetFileExportVersion() const { return mFileExportVersion; }
    // True when the registry marks the writer's format as one the SDK registered itself.
    bool IsBuiltIn() const;
    // The before-write (after-write) hook of every plug-in of the manager, in the manager's order.
    void NotifyPluginsBeforeWrite(QelScene* scene);
    void NotifyPluginsAfterWrite(QelScene* scene);
    // One "PluginParameters" record per plug-in: [identifier,] name, version, and a block with the
    // properties the plug-in set on its parameters object.
    void WritePluginParameters(QelNativeFile& file, bool withIdentifier);

    void SetExportValue(double value) { mExportValue = value; }
    double GetExportValue() const { return mExportValue; }
    void SetExportMode(int mode) { mExportMode = mode; }
    int GetExportMode() const { return mExportMode; }
    int GetWriterId() const { return mWriterId; }
    QelStatus* GetStatus() const { return mStatus; }
    QelManager* GetManager() const { return mManager; }

protected:
    QelStatus* mStatus;
    QelManager* mManager;
    QelString mFileName;
    QelString mFileExportVersion;
    double mExportValue = 0.0;
    int mExportMode = 0;
    int mWriterId;
    QelIOSettings* mIOSettings = nullptr;
};
