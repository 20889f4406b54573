#include "sdk/io/QelUserNotification.h"

#include "sdk/core/QelLogListener.h"
#include "sdk/core/QelLogMsg.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelMessageEmitter.h"
#include "sdk/core/QelPath.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelObject.h"

namespace {

struct NotificationPredefinedEntry {
    int id;
    int notificationClass;
    const char* name;
    const char* description;
};

// Registration order: 0 to 5, then 7, then 6.
constexpr NotificationPredefinedEntry kNotificationPredefinedEntries[] = {
    {kQelNotificationPoseNotBindPose, kQelNotificationError, "BindPose - Invalid BindPose",
     "This object is not a BindPose."},
    {kQelNotificationPoseNullRoot, kQelNotificationError, "BindPose - Invalid Argument", "The pRoot pointer is NULL."},
    {kQelNotificationPoseMissingParents, kQelNotificationWarning, "BindPose - Incomplete BindPose [nodes parents]",
     "The following parent and/or ancestor node(s) is/are not part of the BindPose definition."},
    {kQelNotificationPoseMissingLinks, kQelNotificationWarning, "BindPose - Incomplete BindPose [link nodes]",
     "The following Link node(s) is/are not part of the BindPose definition."},
    {kQelNotificationPoseMissingLinkParents, kQelNotificationWarning,
     "BindPose - Incomplete BindPose [link nodes parents]",
     "The following parent and/or ancestor node of the Link(s) is/are not part of the BindPose definition."},
    {kQelNotificationPoseMatrixMismatch, kQelNotificationWarning, "BindPose - Mismatched Matrices",
     "The relative matrix of the following link(s) do not match the one stored in the BindPose definition."},
    {kQelNotificationFile, kQelNotificationWarning, "Reading or writing file.",
     "While reading or writing a file the following notifications have been raised."},
    {kQelNotificationMediaNotEmbedded, kQelNotificationWarning, "Embed Media:",
     "The following texture(s) will not be embedded in your scene, as the plug-in cannot locate them:"},
};

// The log label of a class: its lowest known bit decides.
const char* NotificationClassLabel(int notificationClass)
{
    if (notificationClass & kQelNotificationError) return "ERROR  ";
    if (notificationClass & kQelNotificationWarning) return "WARNING";
    if (notificationClass & kQelNotificationInformation) return "INFO   ";
    return "ERROR  ";
}

QelLogMsg* NotificationLogMessage(int notificationClass, const QelString& record)
{
    const QelString text = QelLogMsg::EscapeText(record);
    if (notificationClass == kQelNotificationWarning) return QelLogMsg::CreateWarning(text, "");
    if (notificationClass == kQelNotificationInformation) return QelLogMsg::CreateInfo(text, "");
    return QelLogMsg::CreateError(text, "");
}

} // namespace

// ---- Entries ---------------------------------------------------------------------------------

QelNotificationEntry::QelNotificationEntry(int notificationClass, const QelString& name, const QelString& description,
                                           const QelString& detail, bool silent)
    : mSilent(silent), mClass(notificationClass), mName(name), mDescription(description)
{
    AddDetail(detail);
}

QelNotificationEntry::QelNotificationEntry(const QelNotificationEntry& other, bool skipDetails)
    : mSilent(other.mSilent), mClass(other.mClass), mName(other.mName), mDescription(other.mDescription)
{
    if (skipDetails) return;
    for (int i = 0; i < other.mDetails.GetCount(); ++i) {
        QelString* copy = QelNew<QelString>(*other.mDetails[i]);
        if (!copy) continue;
        if (mDetails.Add(copy) < 0) QelDelete(copy);
        else mDetailTexts.insert(copy->Buffer());
    }
}

QelNotificationEntry::~QelNotificationEntry()
{
    for (int i = 0; i < mDetails.GetCount(); ++i) QelDelete(mDetails[i]);
    mDetails.Clear();
}

const QelString* QelNotificationEntry::GetDetail(int index) const
{
    return index >= 0 && index < mDetails.GetCount() ? mDetails[index] : nullptr;
}

int QelNotificationEntry::AddDetail(const QelString& detail)
{
    if (detail.IsEmpty() || mDetailTexts.contains(detail.Buffer())) return -1;
    QelString* copy = QelNew<QelString>(detail);
    if (!copy) return -1;
    const int index = mDetails.Add(copy);
    if (index < 0) QelDelete(copy);
    else mDetailTexts.insert(copy->Buffer());
    return index;
}

// ---- Snapshot --------------------------------------------------------------------------------

QelNotificationSnapshot::QelNotificationSnapshot(const QelUserNotification& source, int classMask, int mode,
                                                 bool skipDetails)
    : mClassMask(classMask), mSkipDetails(skipDetails), mMode(mode)
{
    Fill(source);
}

QelNotificationSnapshot::~QelNotificationSnapshot()
{
    for (int i = 0; i < mEntries.GetCount(); ++i) QelDelete(mEntries[i]);
    mEntries.Clear();
}

void QelNotificationSnapshot::Fill(const QelUserNotification& source)
{
    auto wanted = [this](const QelNotificationEntry* entry) {
        return entry && (entry->GetClass() & mClassMask) != 0 && !entry->IsSilent();
    };
    auto keep = [this](QelNotificationEntry* copy) {
        if (copy && mEntries.Add(copy) < 0) QelDelete(copy);
    };
    if (mMode == 0) {
        for (int i = 0; i < source.GetEntryCount(); ++i) {
            const QelNotificationEntry* entry = source.GetEntryAt(i);
            if (wanted(entry)) keep(QelNew<QelNotificationEntry>(*entry, mSkipDetails));
        }
    } else if (mMode == 1) {
        for (int i = 0; i < source.GetDetailRefCount(); ++i) {
            QelNotificationEntry* entry = nullptr;
            const int detail = source.GetDetailRef(i, entry);
            if (!wanted(entry)) continue;
            const QelString* text = entry->GetDetail(detail);
            keep(QelNew<QelNotificationEntry>(entry->GetClass(), entry->GetName(), entry->GetDescription(),
                                              text ? *text : QelString(), false));
        }
    }
}

const QelNotificationEntry* QelNotificationSnapshot::First()
{
    if (mEntries.GetCount() == 0) return nullptr;
    mCursor = 0;
    return mEntries[0];
}

const QelNotificationEntry* QelNotificationSnapshot::Next()
{
    if (mCursor == -1 || mEntries.GetCount() == 0 || mCursor >= mEntries.GetCount() - 1) return nullptr;
    return mEntries[++mCursor];
}

const QelNotificationEntry* QelNotificationSnapshot::Previous()
{
    if (mCursor == -1 || mEntries.GetCount() == 0) return nullptr;
    --mCursor;
    return mCursor >= 0 ? mEntries[mCursor] : nullptr;
}

// ---- Collector -------------------------------------------------------------------------------

QelUserNotification* QelUserNotification::GetOrCreate(QelManager* manager, const QelString& logFileName,
                                                      const QelString& openingText)
{
    if (!manager) return nullptr;
    if (QelUserNotification* existing = manager->GetUserNotification()) return existing;
    QelUserNotification* created = QelNew<QelUserNotification>(manager, logFileName, openingText);
    if (!created) return nullptr;
    created->Init();
    manager->SetUserNotification(created);
    return created;
}

void QelUserNotification::Destroy(QelManager* manager)
{
    QelUserNotification* notification = manager ? manager->GetUserNotification() : nullptr;
    if (!notification) return;
    notification->Shutdown();
    QelDelete(notification);
    manager->SetUserNotification(nullptr);
}

QelUserNotification::QelUserNotification(QelManager* manager, const QelString& logFileName,
                                         const QelString& openingText)
    : mLogFileName(logFileName), mOpeningText(openingText), mEntriesById(20), mManager(manager)
{
}

QelUserNotification::~QelUserNotification()
{
    FreeEntriesAndRefs();
    QelDelete(mLogText);
    if (mFileSink) {
        if (mLogger) mLogger->RemoveListener(mFileSink);
        QelDelete(mFileSink);
    }
}

void QelUserNotification::GetLogFolder(QelString& folder) { folder = QelPathUtils::GetTemporaryFolder(); }

bool QelUserNotification::SendEntry(bool, const QelNotificationEntry*, int) { return true; }

bool QelUserNotification::SendDetailRefs(bool show, const QelArray<QelNotificationDetailRef*>& refs)
{
    if (!show) return true;
    bool result = true;
    for (int i = 0; i < refs.GetCount(); ++i) result = SendEntry(show, refs[i]->entry, refs[i]->detail) && result;
    return result;
}

bool QelUserNotification::SendEntries(bool show, const QelArray<QelNotificationEntry*>& entries)
{
    if (!show) return true;
    bool result = true;
    for (int i = 0; i < entries.GetCount(); ++i) result = SendEntry(show, entries[i], -1) && result;
    return result;
}

void QelUserNotification::Init()
{
    if (!mLogText) mLogText = QelNew<QelString>();
    QelString folder;
    GetLogFolder(folder);
    if (!mLogFileName.IsEmpty() && !mFileSink) {
        mFileSink = QelNew<QelFileLogListener>();
        if (mFileSink) {
            const QelString path = QelPathUtils::Join(folder, mLogFileName, true);
            QelPathUtils::CreateFolder(QelPathUtils::GetFolderName(path));
            mFileSink->Open(path, false);
            if (mManager) {
                mLogger = &mManager->GetMessageEmitter();
                mLogger->AddListener(mFileSink);
                mLogger->Emit(QelLogMsg::CreateInfo(QelLogMsg::EscapeText(mOpeningText), ""));
            }
        }
    }
    FreeEntriesAndRefs();
    RegisterPredefinedEntries();
    OnInit();
    OnReady();
    mInitialized = true;
}

void QelUserNotification::Shutdown()
{
    if (!mInitialized) return;
    OnClose();
    OnRelease();
    FreeEntriesAndRefs();
    QelDelete(mLogText);
    mLogText = nullptr;
    if (mFileSink) {
        if (mLogger) mLogger->RemoveListener(mFileSink);
        QelDelete(mFileSink);
        mFileSink = nullptr;
    }
    mClosedResult = OnClosed();
    mInitialized = false;
}

void QelUserNotification::FreeEntriesAndRefs()
{
    ClearDetails();
    for (int i = 0; i < mOrderedEntries.GetCount(); ++i) QelDelete(mOrderedEntries[i]);
    mOrderedEntries.Clear();
    mEntriesById.Clear();
}

void QelUserNotification::RegisterPredefinedEntries()
{
    for (const NotificationPredefinedEntry& entry : kNotificationPredefinedEntries)
        AddEntry(entry.id, entry.name, entry.description, entry.notificationClass);
}

int QelUserNotification::AddEntry(int id, const QelString& name, const QelString& description, int notificationClass)
{
    if (id < 0 || mEntriesById.Find(uint64_t(id))) return id;
    QelNotificationEntry* entry = QelNew<QelNotificationEntry>(notificationClass, name, description, QelString(), true);
    if (!entry) return id;
    if (mOrderedEntries.Add(entry) < 0) {
        QelDelete(entry);
        return id;
    }
    if (!mEntriesById.Add(uint64_t(id), entry)) {
        mOrderedEntries.RemoveLast();
        QelDelete(entry);
    }
    return id;
}

int QelUserNotification::AddDetail(int id, const QelString& detail)
{
    if (id < 0) return -1;
    auto* entry = static_cast<QelNotificationEntry*>(mEntriesById.Find(uint64_t(id)));
    if (!entry) return -1;
    entry->mSilent = false;
    auto* ref = QelNew<QelNotificationDetailRef>(QelNotificationDetailRef{entry, entry->AddDetail(detail)});
    if (!ref) return -1;
    const int index = mDetailRefs.Add(ref);
    if (index < 0) QelDelete(ref);
    return index;
}

int QelUserNotification::AddDetail(int id, const QelObject* object)
{
    return AddDetail(id, object ? QelString(object->GetName()) : QelString());
}

void QelUserNotification::ClearDetails()
{
    for (int i = 0; i < mDetailRefs.GetCount(); ++i) QelDelete(mDetailRefs[i]);
    mDetailRefs.Clear();
}

int QelUserNotification::GetEntryCount() const { return mInitialized ? mOrderedEntries.GetCount() : -1; }

QelNotificationEntry* QelUserNotification::GetEntry(int id) const
{
    if (!mInitialized || id < 0) return nullptr;
    return static_cast<QelNotificationEntry*>(const_cast<QelIdMap&>(mEntriesById).Find(uint64_t(id)));
}

QelNotificationEntry* QelUserNotification::GetEntryAt(int index) const
{
    if (!mInitialized) return nullptr;
    return mOrderedEntries.GetAt(index);
}

int QelUserNotification::GetDetailRefCount() const { return mInitialized ? mDetailRefs.GetCount() : -1; }

int QelUserNotification::GetDetailRef(int index, QelNotificationEntry*& entry) const
{
    entry = nullptr;
    if (!mInitialized) return 0;
    if (index < 0 || index >= mDetailRefs.GetCount()) return -2;
    entry = mDetailRefs[index]->entry;
    return mDetailRefs[index]->detail;
}

const QelNotificationDetailRef* QelUserNotification::UsableRef(int index) const
{
    const QelNotificationDetailRef* ref = mDetailRefs.GetAt(index);
    return ref && ref->detail < ref->entry->GetDetailCount() ? ref : nullptr;
}

bool QelUserNotification::Output(int kind, int index, bool skipLog)
{
    if (!mInitialized || index < -1 || kind < 0 || kind > 1) return false;
    bool result = false;
    if (kind == 0) {
        result = index == -1 ? SendEntries(true, mOrderedEntries) : SendEntry(true, mOrderedEntries.GetAt(index), -1);
    } else if (index == -1) {
        result = SendDetailRefs(true, mDetailRefs);
    } else if (const QelNotificationDetailRef* ref = UsableRef(index)) {
        result = SendEntry(true, ref->entry, ref->detail);
    }
    if (!skipLog) WriteToLog(kind, index);
    return result;
}

bool QelUserNotification::OutputEntry(int id, int kind, bool skipLog)
{
    if (!mInitialized || kind < 0 || kind > 1) return false;
    QelNotificationEntry* entry = GetEntry(id);
    bool result = false;
    if (kind == 0) {
        result = SendEntry(true, entry, -1);
    } else {
        for (int i = 0; i < mDetailRefs.GetCount(); ++i) {
            const QelNotificationDetailRef* ref = UsableRef(i);
            if (ref && ref->entry == entry) result = SendEntry(true, entry, ref->detail);
        }
    }
    if (!skipLog) WriteEntryToLog(entry, -1);
    return result;
}

bool QelUserNotification::OutputMessage(const QelString& name, const QelString& description, int notificationClass,
                                        bool skipLog)
{
    if (!mInitialized) return false;
    const QelNotificationEntry entry(notificationClass, name, description, QelString(), false);
    const bool result = SendEntry(true, &entry, -1);
    if (!skipLog) WriteEntryToLog(&entry, -1);
    return result;
}

bool QelUserNotification::OutputSnapshot(QelNotificationSnapshot& snapshot, bool skipLog)
{
    if (snapshot.GetCount() == 0) return false;
    bool result = false;
    for (const QelNotificationEntry* entry = snapshot.First(); entry; entry = snapshot.Next()) {
        result = SendEntry(true, entry, -1) || result;
        if (!skipLog) WriteEntryToLog(entry, -1);
    }
    snapshot.Reset();
    return result;
}

void QelUserNotification::WriteToLog(int kind, int index)
{
    if (!mInitialized || index < -1) return;
    if (kind == 0) {
        if (index >= mOrderedEntries.GetCount()) return;
        const int first = index == -1 ? 0 : index;
        const int end = index == -1 ? mOrderedEntries.GetCount() : index + 1;
        for (int i = first; i < end; ++i) WriteEntryToLog(mOrderedEntries[i], -1);
    } else if (kind == 1) {
        if (index >= mDetailRefs.GetCount()) return;
        const int first = index == -1 ? 0 : index;
        const int end = index == -1 ? mDetailRefs.GetCount() : index + 1;
        for (int i = first; i < end; ++i)
            if (const QelNotificationDetailRef* ref = UsableRef(i)) WriteEntryToLog(ref->entry, ref->detail);
    }
}

void QelUserNotification::WriteEntryToLog(const QelNotificationEntry* entry, int detail)
{
    if (!mInitialized || !mLogText || !entry || entry->IsSilent()) return;
    QelString record = QelString("[") + NotificationClassLabel(entry->GetClass()) + "] " + entry->GetName() + " - " +
                       entry->GetDescription();
    if (entry->GetDetailCount() > 0) {
        const int first = detail == -1 ? 0 : detail;
        const int end = detail == -1 ? entry->GetDetailCount() : detail + 1;
        for (int i = first; i < end; ++i) {
            record += " ";
            if (const QelString* text = entry->GetDetail(i)) record += *text;
        }
    }
    *mLogText += record;
    if (mLogger) mLogger->Emit(NotificationLogMessage(entry->GetClass(), record));
}
