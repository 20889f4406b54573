// QelIOPluginRegistry: the manager's table of every file format the SDK can read or write. A format
// is known by its id, the index of its entry in the reader or the writer table. A registration
// makes one entry per extension the format's information callback lists; entries are only added,
// or replaced in place by an overriding registration, so existing ids never move. The built-in
// formats are registered by the constructor, the native reader and writer first (id 0); plug-in
// libraries add theirs later. Nothing is locked: register before other threads import or export.
#pragma once

#include "sdk/core/QelArray.h"

class QelExporter;
class QelImporter;
class QelIOSettings;
class QelManager;
class QelReader;
class QelStatus;
class QelWriter;

// Requests of a format's information callback.
enum QelIOInfoRequest : int {
    kQelIOInfoExtensions = 0,      // null-terminated array of extensions, one per entry
    kQelIOInfoDescriptions = 1,    // parallel descriptions
    kQelIOInfoVersions = 2,        // writers: version names of an entry
    kQelIOInfoCompatibility = 3,   // writers: version compatibility texts of an entry
    kQelIOInfoVersionLabels = 4,   // writers: version labels of an entry
    kQelIOInfoNativeFlag = 0xFBFB, // pointer to a bool: the native scene format
};

// The sub-index is the entry's id minus the first id of its registration.
using QelReaderCreateFunc = QelReader* (*)(QelManager* manager, QelImporter* importer, int subIndex, int id);
using QelWriterCreateFunc = QelWriter* (*)(QelManager* manager, QelExporter* exporter, int subIndex, int id);
// A pointer to a static table or flag, null for a request the format does not serve.
using QelIOInfoFunc = void* (*)(QelIOInfoRequest request, unsigned int entryIndex);
using QelIOSettingsFillerFunc = void (*)(QelIOSettings* settings);

struct QelReaderEntry {
    const char* extension;   // the format's own text, not copied; no dot
    const char* description;
    QelReaderCreateFunc create;
    QelIOSettingsFillerFunc options; // may be null
    int firstId;
    bool native;
    bool builtIn;
};

struct QelWriterEntry {
    const char* extension;
    const char* description;
    const char* const* versions; // null-terminated, may be null
    QelWriterCreateFunc create;
    QelIOSettingsFillerFunc options;
    int firstId;
    bool native;
    bool builtIn;
};

class QelIOPluginRegistry {
public:
    // Empty tables, then the built-in formats.
    QelIOPluginRegistry();
    virtual ~QelIOPluginRegistry();
    QelIOPluginRegistry(const QelIOPluginRegistry&) = delete;
    QelIOPluginRegistry& operator=(const QelIOPluginRegistry&) = delete;

    // Registration: *firstId receives the id of the call's first entry (-1 when none), *count the
    // number of entries made (either pointer may be null). With overrideExisting an entry replaces the first one of the same
    // extension (case ignored) at its id; otherwise every entry is appended.
    void RegisterReader(QelReaderCreateFunc create, QelIOInfoFunc info, int* firstId, int* count,
                        QelIOSettingsFillerFunc options = nullptr, bool overrideExisting = false);
    void RegisterWriter(QelWriterCreateFunc create, QelIOInfoFunc info, int* firstId, int* count,
                        QelIOSettingsFillerFunc options = nullptr, bool overrideExisting = false);
    // A library exporting "CreateReader" and "GetInfoReader" ("CreateWriter" and "GetInfoWriter").
    // A library that cannot be loaded or lacks either entry point registers nothing (-1, 0). The
    // library stays loaded for the life of the process.
    void LoadReaderPlugin(const char* path, int* firstId, int* count, bool overrideExisting = false);
    void LoadWriterPlugin(const char* path, int* firstId, int* count, bool overrideExisting = false);
    // Every built-in format, in the fixed order that gives the ids; run once by the constructor.
    void RegisterBuiltInFormats();

    // A native reader of file version 5, 6 or 7 made with (manager, importer, id, status); null
    // when it cannot be made. The native format's create callback chooses among them.
    static QelReader* CreateNativeReader5(QelManager* manager, QelImporter* importer, int& id, QelStatus* status);
    static QelReader* CreateNativeReader6(QelManager* manager, QelImporter* importer, int& id, QelStatus* status);
    static QelReader* CreateNativeReader7(QelManager* manager, QelImporter* importer, int& id, QelStatus* status);

    // Null for an id outside the table or an entry without create callback.
    QelReader* CreateReader(QelManager* manager, QelImporter* importer, int id) const;
    QelWriter* CreateWriter(QelManager* manager, QelExporter* exporter, int id) const;

    // The first entry, in id order, whose extension (description) equals the text ignoring ASCII
    // case; -1 when none.
    int FindReaderByExtension(const char* extension) const;
    int FindWriterByExtension(const char* extension) const;
    int FindReaderByDescription(const char* description) const;
    int FindWriterByDescription(const char* description) const;
    // The text after the last "." of the whole name, looked up by extension. False for a null name
    // or one without "."; id receives the match or -1.
    bool DetectReaderFileFormat(const char* fileName, int& id) const;
    bool DetectWriterFileFormat(const char* fileName, int& id) const;

    int GetReaderCount() const { return mReaders.GetCount(); }
    int GetWriterCount() const { return mWriters.GetCount(); }
    // Null outside the table.
    const char* GetReaderExtension(int id) const;
    const char* GetWriterExtension(int id) const;
    const char* GetReaderDescription(int id) const;
    const char* GetWriterDescription(int id) const;
    const char* const* GetWriterVersions(int id) const;
    // False outside the table.
    bool IsNativeReader(int id) const;
    bool IsNativeWriter(int id) const;
    bool IsBuiltInReader(int id) const;
    bool IsBuiltInWriter(int id) const;
    int GetNativeReaderId() const { return mNativeReaderId; }
    int GetNativeWriterId() const { return mNativeWriterId; }

    // The options callback of every entry that has one, in id order.
    void FillReaderOptions(QelIOSettings* settings) const;
    void FillWriterOptions(QelIOSettings* settings) const;

private:
    const QelReaderEntry* ReaderAt(int id) const;
    const QelWriterEntry* WriterAt(int id) const;

    QelArray<QelReaderEntry*> mReaders;
    QelArray<QelWriterEntry*> mWriters;
    int mNativeReaderId = -1;
    int mNativeWriterId = -1;
    bool mRegisteringBuiltIns = false;
};
