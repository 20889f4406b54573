// QelManager: the root of the scene SDK. Every object is made by a manager from a class id and is
// listed in it until QelObject::Destroy; objects still listed when the manager goes are destroyed
// with it. The first manager constructed while none is alive sets up the process-wide state all
// managers share (class table, data types, name pool) and becomes the default manager; the one
// whose destruction leaves none alive tears that state down again. The default manager always
// names a live manager, or is null when none is left. Nothing is locked: one thread at a time.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelClassId.h"
#include "sdk/core/QelString.h"
#include "sdk/object/QelValueType.h"

class QelAnimEvaluator;
class QelDataType;
class QelDocument;
class QelEventBase;
class QelIOPluginRegistry;
class QelIOSettings;
class QelLibrary;
class QelLocalization;
class QelMessageEmitter;
class QelObject;
class QelPlugin;
class QelPluginContainer;
class QelUserNotification;
class QelXRefManager;
struct QelManagerData;

class QelManager {
public:
    static QelManager* Create();
    // Runs the destructor and gives the memory back with QelFree.
    virtual void Destroy();
    virtual void* GetUserData() const { return mUserData; }
    virtual void SetUserData(void* data) { mUserData = data; }
    virtual ~QelManager();

    QelManager(const QelManager&) = delete;
    QelManager& operator=(const QelManager&) = delete;

    // "2015.1.1 Release (0)" when full, else "2015.1.1".
    static const char* GetVersion(bool full = true);
    static void GetFileFormatVersion(int& major, int& minor, int& revision);
    static QelManager* GetDefaultManager();
    // Releases the XML parser's global state, as the last manager's destruction does.
    static void ReleaseExternalLibraries();

    // Objects.
    // Allocates and constructs an object of the class, records its runtime class and registers
    // it. Null for the empty id or an abstract class. With a reference source the object's
    // properties inherit from the source's and it takes the source's runtime class.
    QelObject* CreateObject(const QelClassId& classId, const char* name, QelObject* container = nullptr,
                            const QelObject* referenceSource = nullptr);
    // The evaluator of the objects that belong to no scene: a QelAnimEvalClassic named
    // "QelSdkDefaultEvaluator", made on the first call with create set and kept through
    // ClearObjects (which resets it first); null when it cannot be made, or is not made yet and
    // create is clear.
    QelAnimEvaluator* GetDefaultEvaluator(bool create = true);
    // Appends to the document list (documents) or the object list (all others), without a
    // duplicate check.
    void RegisterObject(QelObject* object);
    // Removes the first occurrence; while the lists are locked the removal is queued instead.
    void UnregisterObject(QelObject* object);
    void RegisterObjects(const QelArray<QelObject*>& objects);
    void UnregisterObjects(const QelArray<QelObject*>& objects);
    // Queues removals until the matching unlock, which applies all of them at once (the list is
    // left in ascending address order).
    void LockObjectLists();
    void UnlockObjectLists();
    // Destroys every document, then every object, except the system ones (flag 0x2), which stay
    // listed in reverse order of their former positions.
    void ClearObjects();
    // The documents (scenes and other documents) the manager lists; null outside 0..count-1.
    int GetDocumentCount() const { return mDocuments.GetCount(); }
    QelDocument* GetDocument(int index) const;
    // Whether destroying owner also destroys source, one of its source objects.
    static bool DestroysWithOwner(const QelObject* owner, const QelObject* source, bool recursive);

    // Classes.
    // Runs the class table into the process-wide registry and this manager's file-type set.
    void RegisterClasses();
    // Destroys every class record; run by the last manager only.
    static void UnregisterClasses();
    static QelClassId FindClass(const char* name);
    QelClassId FindClassByFileType(const char* fileTypeName, const char* fileSubTypeName) const;
    // Makes a new record and returns its id even when its name is taken (the registered class
    // stays findable by name); it enters this manager's file-type set when a file type is given
    // and its key is free.
    QelClassId RegisterRuntimeClass(const char* name, const QelClassId& parent, QelAllocateFunction allocate,
                                    const char* fileTypeName, const char* fileSubTypeName);
    // Destroys this manager's objects of the class (or derived from it), then the record.
    void UnregisterRuntimeClass(QelClassId classId);
    static bool RegisterClassName(const QelClassId& classId);
    static QelClassId SetClassAllocator(QelClassId classId, QelAllocateFunction allocate);
    static int GetClassCount();
    static QelClassId GetNextClass(const QelClassId& classId);

    // Data types (process-wide).
    // Builds the data type and registers it when the name is not known yet; the built type is
    // returned either way.
    QelDataType CreateDataType(const char* name, QelValueType type);
    int GetDataTypeCount() const;
    // The index must lie in 0..count-1.
    const QelDataType& GetDataType(int index) const;
    // Destroys every registered data type; run by the last manager only.
    static void ReleaseDataTypes();

    // Services.
    // The asset libraries every manager makes: the root "Qel Libraries" with "Qel System
    // Libraries" and "Qel User   Libraries" inside it, all system objects; null when they could
    // not be made, and once destroyed by the application.
    QelLibrary* GetRootLibrary() const;
    QelLibrary* GetSystemLibrary() const;
    QelLibrary* GetUserLibrary() const;
    QelXRefManager& GetXRefManager();
    // The reader/writer registry, built with the manager; null only when it could not be made.
    QelIOPluginRegistry* GetIOPluginRegistry() const { return mIOPluginRegistry; }
    // Null until the reading side makes one (QelUserNotification::GetOrCreate); owned.
    QelUserNotification* GetUserNotification() const { return mUserNotification; }
    // Only stores the pointer.
    void SetUserNotification(QelUserNotification* notification) { mUserNotification = notification; }
    // The default Import (import set) or Export option tree of an IO settings object.
    void FillIOSettings(QelIOSettings* settings, bool import);
    // Every registered reader's (writer's) options callback, in id order.
    void FillReaderOptions(QelIOSettings* settings);
    void FillWriterOptions(QelIOSettings* settings);
    // Created empty on first call.
    QelMessageEmitter& GetMessageEmitter();
    // Takes over the emitter (a QelNew'ed one, or null for a new empty one), moving the current
    // emitter's listeners onto it. Always true.
    bool SetMessageEmitter(QelMessageEmitter* emitter);
    void AddLocalization(QelLocalization* localization);
    void RemoveLocalization(QelLocalization* localization);
    // True only when localizations are listed and every one accepted the locale.
    bool SetLocale(const char* locale);
    // The first listed translation of text; otherwise the default text, or the text itself.
    const char* Localize(const char* text, const char* defaultText = nullptr) const;

    int GetReferenceCount() const { return mReferences.GetCount(); }
    // The index must lie in 0..count-1.
    QelObject* GetReference(int index) const { return mReferences[index]; }
    // Lists the object (not owned) and marks it a system object; the index, or -1.
    int AddReference(QelObject* object);
    bool RemoveReference(QelObject* object);
    bool ReleaseReference(QelObject* object);

    // The name without anything up to and including its first "::", with the prefix put in front
    // of a non-empty result.
    static QelString PrefixName(const char* prefix, const char* name);

    // Plug-ins.
    // Loads every file of the folder with the extension ("dll" when null); false only when
    // every plug-in failed.
    bool LoadPluginsDirectory(const char* folder, const char* extension);
    bool LoadPlugin(const char* fileName);
    // Unloads and destroys every plug-in container. Always true.
    bool UnloadPlugins();
    // Calls the handlers listening to the event's type on each container's emitter, container
    // by container, each in binding order. Always true.
    bool EmitPluginsEvent(const QelEventBase& event);
    QelArray<QelPlugin*> GetPlugins() const;
    int GetPluginCount() const;
    QelPlugin* FindPlugin(const char* name, const char* version) const;

private:
    friend struct QelManagerTestAccess;
    friend class QelObject;

    QelManager();
    // The construction steps that need the private part.
    void SetUp();
    // The three libraries, made after the class table; destroyed user, system, then root.
    void CreateLibraries();
    void DestroyLibraries();
    // Destroys the first listed object until none is left.
    void DestroyObjectList();
    // The same for the document list.
    void DestroyDocumentList();
    static bool IsDocument(const QelObject* object);
    // Index of the first listed occurrence of the object at or after the walk head, or -1.
    int FindListedObject(const QelObject* object) const;
    // Removes the entries DestroyObjectList has walked past, so the list holds only live objects.
    void DropWalkedEntries();
    // The unlocked removal of one listed object: the walk head moves past it, or it leaves the list.
    void RemoveListedObject(const QelObject* object);
    // While an owner's teardown walk runs, the unlocked removals of the objects it destroys are
    // gathered, and applied in one pass over the list when the outermost walk ends (or before
    // anything reads the list or adds to it), with the result the removals one by one would give.
    void BeginDeferredRemovals() { ++mDeferDepth; }
    void EndDeferredRemovals();
    void ApplyDeferredRemovals();
    // Loads the container with this manager and lists it, whatever the outcome.
    bool AdoptPluginContainer(QelPluginContainer* container);

    QelArray<QelObject*> mObjects;
    void* mUserData = nullptr;
    QelMessageEmitter* mMessageEmitter = nullptr;
    QelArray<QelLocalization*> mLocalizations;
    QelArray<QelObject*> mReferences;
    QelArray<QelObject*> mPendingObjects;
    QelArray<QelObject*> mDocuments;
    QelArray<QelObject*> mPendingDocuments;
    int mLockCount = 0;
    QelManagerData* mData = nullptr;
    QelIOPluginRegistry* mIOPluginRegistry = nullptr;
    QelUserNotification* mUserNotification = nullptr;
    QelAnimEvaluator* mDefaultEvaluator = nullptr; // listed among the objects
    // While DestroyObjectList runs: the first live entry (those before it are destroyed); else -1.
    int mWalkHead = -1;
    // False only while no pointer can be listed twice: nothing registered by hand, and no object
    // created while a lock kept destroyed ones listed, since the last check.
    bool mObjectsMayRepeat = false;
    // Removals gathered while a teardown walk runs (mDeferDepth > 0), in the order they came.
    QelArray<QelObject*> mDeferredObjects;
    int mDeferDepth = 0;
};
