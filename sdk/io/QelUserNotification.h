// QelUserNotification: the manager's optional collector of the problems readers and writers meet,
// kept for later presentation to a user. Each problem kind is a registered entry (class, name,
// description) holding every distinct detail text reported for it; every report also appends a
// reference to its detail to a running list. Entries and references can be written as one-line
// records to the log text, to a log file and to the manager's message emitter, and are handed to
// the send operations, which an embedding application overrides to show them.
// The manager owns at most one collector: GetOrCreate makes and initialises it, Destroy shuts it
// down; every reporting path asks the manager first and does nothing without one. No lock: the
// collector is used by the thread that imports or exports.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelIdMap.h"
#include "sdk/core/QelString.h"

#include <string_view>
#include <unordered_set>

class QelFileLogListener;
class QelManager;
class QelMessageEmitter;
class QelObject;
class QelUserNotification;

// Single bits, so that a set of classes is a mask.
enum QelNotificationClass : int {
    kQelNotificationError = 1,
    kQelNotificationWarning = 2,
    kQelNotificationInformation = 4,
};

// The predefined entries.
enum QelNotificationId : int {
    kQelNotificationPoseNotBindPose = 0,
    kQelNotificationPoseNullRoot = 1,
    kQelNotificationPoseMissingParents = 2,
    kQelNotificationPoseMissingLinks = 3,
    kQelNotificationPoseMissingLinkParents = 4,
    kQelNotificationPoseMatrixMismatch = 5,
    kQelNotificationMediaNotEmbedded = 6,
    kQelNotificationFile = 7,
};

// One problem kind. A silent entry (registered, nothing reported yet) is never logged nor copied
// into a snapshot. The entry owns its details; each text occurs at most once.
class QelNotificationEntry {
public:
    // The detail is stored only when it is not empty.
    QelNotificationEntry(int notificationClass, const QelString& name, const QelString& description,
                         const QelString& detail, bool silent);
    QelNotificationEntry(const QelNotificationEntry& other, bool skipDetails);
    QelNotificationEntry& operator=(const QelNotificationEntry&) = delete;
    ~QelNotificationEntry();

    int GetClass() const { return mClass; }
    QelString GetName() const { return mName; }
    QelString GetDescription() const { return mDescription; }
    int GetDetailCount() const { return mDetails.GetCount(); }
    // Null outside 0..count-1.
    const QelString* GetDetail(int index) const;
    const QelArray<QelString*>& GetDetails() const { return mDetails; }
    bool IsSilent() const { return mSilent; }
    void SetSilent(bool silent) { mSilent = silent; }

private:
    friend class QelUserNotification;
    // The index of the stored text; -1 when it is empty or already held (nothing stored).
    int AddDetail(const QelString& detail);

    bool mSilent;
    int mClass;
    QelString mName;
    QelString mDescription;
    QelArray<QelString*> mDetails;
    // The held texts, so a reader raising thousands of warnings does not compare each with all before it.
    std::unordered_set<std::string_view> mDetailTexts;
};

// One occurrence: the entry and the index of its detail (-1: the entry as a whole).
struct QelNotificationDetailRef {
    QelNotificationEntry* entry;
    int detail;
};

// A filtered copy of a collector's entries that a user interface can walk. Mode 0 copies the
// entries (without details when asked), mode 1 makes one entry per detail reference. Only entries
// whose class has a bit in the mask and that are not silent are taken.
class QelNotificationSnapshot {
public:
    QelNotificationSnapshot(const QelUserNotification& source, int classMask, int mode, bool skipDetails);
    QelNotificationSnapshot(const QelNotificationSnapshot&) = delete;
    QelNotificationSnapshot& operator=(const QelNotificationSnapshot&) = delete;
    virtual ~QelNotificationSnapshot();
    virtual void Fill(const QelUserNotification& source);

    int GetCount() const { return mEntries.GetCount(); }
    void Reset() { mCursor = -1; }
    // Cursor walk; each gives null when there is nothing at the new place.
    const QelNotificationEntry* First();
    const QelNotificationEntry* Next();
    const QelNotificationEntry* Previous();

private:
    int mCursor = -1;
    int mClassMask;
    bool mSkipDetails;
    int mMode;
    QelArray<QelNotificationEntry*> mEntries;
};

class QelUserNotification {
public:
    // The manager's collector; made, initialised and given to the manager when there is none.
    static QelUserNotification* GetOrCreate(QelManager* manager, const QelString& logFileName,
                                            const QelString& openingText);
    // Shuts the manager's collector down, deletes it and clears the manager's pointer.
    static void Destroy(QelManager* manager);

    // Not initialised until Init. An application that overrides the send operations constructs
    // its own collector and gives it to the manager (QelManager::SetUserNotification).
    QelUserNotification(QelManager* manager, const QelString& logFileName, const QelString& openingText);
    QelUserNotification(const QelUserNotification&) = delete;
    QelUserNotification& operator=(const QelUserNotification&) = delete;
    // Frees the lists and the map; does not run Shutdown.
    virtual ~QelUserNotification();

    // Overridable hooks and send operations, in slot order.
    // The folder of the log file; the SDK's temporary folder by default.
    virtual void GetLogFolder(QelString& folder);
    virtual bool OnClosed() { return true; }
    virtual void OnInit() {}
    virtual void OnRelease() {}
    virtual void OnReady() {}
    // Presents one entry (detail -1: with all its details) or one of its details.
    virtual bool SendEntry(bool show, const QelNotificationEntry* entry, int detail);
    // SendEntry for each reference in order (all are sent); the AND of the results. True at once
    // when show is false.
    virtual bool SendDetailRefs(bool show, const QelArray<QelNotificationDetailRef*>& refs);
    virtual bool SendEntries(bool show, const QelArray<QelNotificationEntry*>& entries);
    virtual void OnClose() {}

    // Opens the log file (when a name was given), registers the predefined entries afresh and
    // marks the collector initialised. Runs again on an initialised collector to empty it.
    void Init();
    // Ends the collector: entries, references and log text go, the log file is closed.
    void Shutdown();
    bool IsInitialized() const { return mInitialized; }
    bool GetClosedResult() const { return mClosedResult; }
    // The emitter that receives log records; the manager points it at its new emitter.
    void SetLogger(QelMessageEmitter* logger) { mLogger = logger; }

    // Registers a silent entry unless one has the id; the id in every case.
    int AddEntry(int id, const QelString& name, const QelString& description, int notificationClass);
    // Activates the entry, stores the detail unless it is empty or already held and records a
    // reference; the reference's index, or -1 for an unknown or negative id.
    int AddDetail(int id, const QelString& detail);
    int AddDetail(int id) { return AddDetail(id, QelString()); }
    int AddDetail(int id, const QelObject* object);
    // Frees every reference; entries and their details stay.
    void ClearDetails();

    // Queries; -1, null or 0 while not initialised.
    int GetEntryCount() const;
    QelNotificationEntry* GetEntry(int id) const;
    QelNotificationEntry* GetEntryAt(int index) const;
    int GetDetailRefCount() const;
    // The reference's detail index with its entry; 0 while not initialised, -2 outside the list.
    int GetDetailRef(int index, QelNotificationEntry*& entry) const;
    const QelArray<QelNotificationEntry*>& GetEntries() const { return mOrderedEntries; }
    const QelArray<QelNotificationDetailRef*>& GetDetailRefs() const { return mDetailRefs; }
    // The records written so far; null while not initialised.
    const QelString* GetLogText() const { return mLogText; }

    // Kind 0 sends entries, kind 1 detail references; index -1 means all of them. Then, unless
    // skipLog, writes the same to the log. The send result; false when not initialised, for an
    // index below -1 or a kind other than 0 and 1.
    bool Output(int kind, int index, bool skipLog);
    // One entry (kind 0) or its detail references (kind 1).
    bool OutputEntry(int id, int kind, bool skipLog);
    // A one-off non-silent entry without details.
    bool OutputMessage(const QelString& name, const QelString& description, int notificationClass, bool skipLog);
    // Sends every entry of the snapshot from its first; the OR of the results; false when empty.
    bool OutputSnapshot(QelNotificationSnapshot& snapshot, bool skipLog);
    void WriteToLog(int kind, int index);
    // "[" label "] " name " - " description, then the detail(s) each after a blank; appended to the
    // log text as it stands and sent to the logger. Silent entries write nothing.
    void WriteEntryToLog(const QelNotificationEntry* entry, int detail);

private:
    void FreeEntriesAndRefs();
    void RegisterPredefinedEntries();
    // A reference of the list whose detail index lies inside its entry's details; else null.
    const QelNotificationDetailRef* UsableRef(int index) const;

    QelString mLogFileName;
    QelString* mLogText = nullptr;
    QelFileLogListener* mFileSink = nullptr;
    QelMessageEmitter* mLogger = nullptr;
    bool mInitialized = false;
    QelString mOpeningText;
    bool mClosedResult = false;
    QelIdMap mEntriesById;
    QelArray<QelNotificationEntry*> mOrderedEntries;
    QelArray<QelNotificationDetailRef*> mDetailRefs;
    QelManager* mManager;
};
