// QelObject: the base of every SDK object. Objects are made only by QelManager::CreateObject,
// through their class's allocate function (QelMalloc, constructor chain, virtual Construct, then
// notifications on), and go only through QelObject::Destroy (unregister, virtual Destruct,
// destructor, QelFree). Each object has a process-unique id that is never reused, a name record,
// a flag word (0x24 at construction, 0x25 once allocated) and a root property whose page inherits
// from its class template page, or from its reference source's page.
// The class template of a class exists while at least one object of the class does: the first one
// builds it with ConstructProperties(true), the last one to go destroys it.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelClassId.h"
#include "sdk/core/QelPropertyHandle.h"
#include "sdk/core/QelString.h"
#include "sdk/object/QelEmitter.h"
#include "sdk/object/QelObjectName.h"
#include "sdk/object/QelProperty.h"

#include <cstdint>

struct QelConnectEvent;
class QelAnimCurveNode;
class QelManager;
class QelCloneMap;
class QelDocument;
class QelPeripheral;
class QelScene;
class QelMessage;
class QelStream;
class QelStringList;

// Bits of the object flag word.
inline constexpr uint32_t kQelObjectFlagNotify = 0x1;        // property access notifies the object
inline constexpr uint32_t kQelObjectFlagSystem = 0x2;        // kept by QelManager::ClearObjects
inline constexpr uint32_t kQelObjectFlagSavable = 0x4;       // written by the file writers
inline constexpr uint32_t kQelObjectFlag8 = 0x8;             // only through Get/SetObjectFlag8
inline constexpr uint32_t kQelObjectFlagContentLoaded = 0x20;
inline constexpr uint32_t kQelObjectFlagClassPrivate = 0x10000; // and above: the class's own bits
inline constexpr uint32_t kQelObjectInitialFlags = kQelObjectFlagSavable | kQelObjectFlagContentLoaded;

class QelObject {
public:
    static QelClassId ClassId;

    // QelManager::CreateObject with this class, no container and no reference source.
    static QelObject* Create(QelManager* manager, const char* name);
    // The same in the container's manager with the container; null without container or manager.
    static QelObject* Create(QelObject* container, const char* name);
    // The allocate function of the class.
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);
    // Unregisters, destructs (recursive is handed to Destruct), destroys and frees the object.
    void Destroy(bool recursive = false);

    // Virtual operations, in slot order after the destructor.
    virtual QelClassId GetClassId() const { return ClassId; }
    // Copies names and property values from an object of exactly this class; returns this object.
    virtual QelObject& Copy(const QelObject& other);
    // Type 0: a new object of this class in the container (null: none), then Copy. Type 1: the
    // same with this object as reference source. Null for other types or when creation fails.
    // Classes that clone what they own record (cloned, clone) pairs in the set; the base does not.
    virtual QelObject* Clone(int cloneType, QelObject* container = nullptr, QelCloneMap* cloneMap = nullptr) const;
    virtual bool GetObjectFlag8() const;
    virtual void SetObjectFlag8(bool value);
    // Bulk content (geometry arrays and the like); the base has none.
    virtual bool ContentWriteTo(QelStream& stream) const;
    virtual bool ContentReadFrom(const QelStream& stream);
    // The manager's translation; without a manager the default text when given, else the text.
    virtual const char* Localize(const char* text, const char* defaultText = nullptr) const;
    // The string value of the "Url" property; empty when there is none.
    virtual QelString GetUrl() const;
    // False when there is no "Url" property.
    virtual bool SetUrl(const char* url);
    virtual void Compact();
    // Sets up the root property: a page inheriting from the source's page when this class is or
    // derives from the source's class, else from the class template (built first when missing).
    virtual void Construct(const QelObject* source);
    // Each class creates its properties here; first is set while the class template is built.
    virtual void ConstructProperties(bool first);
    // Releases what the object holds; derived classes release their own members first and end
    // with the base.
    virtual void Destruct(bool recursive);
    virtual void ContentClear();
    // The peripheral of the object's document; null outside any document.
    virtual QelPeripheral* GetPeripheral() const;
    virtual bool ReservedQuery() const;
    // Null: leaves the current document. Otherwise, unless the object lies in another document,
    // joins the document and brings along every source object (of the root property and of each
    // property, transitively) that lies in no document yet.
    virtual bool SetDocument(QelDocument* document);
    // The file sub-type name of the runtime class.
    virtual QelString GetTypeName() const;
    virtual QelStringList GetTypeFlags() const;
    // Asked and told around every connection change of one of the object's properties; false
    // refuses a request. The base grants everything; once the root property became a source of a
    // document, or of an object in one, the object joins that document (SetDocument).
    virtual bool ConnectNotify(const QelConnectEvent& event);
    // Kind 1 (a value was written) emits a QelObjectPropertyChanged event; always true.
    virtual bool PropertyNotify(QelPropertyNotifyType type, QelProperty& property);

    // Identity.
    QelManager* GetManager() const { return mManager; }
    const int64_t& GetUniqueID() const { return mUniqueId; }

    // Flags.
    // Sets the bits for true, clears them for false.
    void SetObjectFlags(uint32_t bits, bool value);
    // True when any of the bits is set.
    bool GetObjectFlags(uint32_t bits) const { return (mFlags & bits) != 0; }
    void SetAllObjectFlags(uint32_t flags) { mFlags = flags; }
    uint32_t GetAllObjectFlags() const { return mFlags; }

    // Names.
    // The current name's buffer, valid until the name changes.
    const char* GetName() const { return mName.GetCurrentName(); }
    QelString GetNameAsString() const { return QelString(mName.GetCurrentName()); }
    // The current name only.
    void SetName(const char* name) { mName.SetCurrentName(name); }
    // The initial and the current name.
    void SetInitialName(const char* name) { mName.SetInitialName(name); }
    const char* GetInitialName() const { return mName.GetInitialName(); }
    // The type prefix followed by the current name ("Model::Cube").
    QelString GetNameWithTypePrefix() const;
    // The current name without its name space and the separator after it.
    QelString GetNameWithoutNameSpace() const;
    QelString GetNameSpaceOnly() const { return QelString(mName.GetNameSpace()); }
    void SetNameSpace(const char* nameSpace) { mName.SetNameSpace(nameSpace); }
    // The name-space levels, innermost first; the caller QelDeletes the strings.
    QelArray<QelString*> GetNameSpaceArray(char separator) const;
    // The runtime class's object type prefix, inherited along its parent chain; empty when none.
    QelString GetTypePrefix() const;
    // The text after the first "::"; the whole text when there is none.
    static QelString StripPrefix(const char* name);
    // The text after the last ':'; the whole text when there is none.
    static QelString StripToLastColon(const char* name);

    // Runtime class: the class the object was created as, when recorded.
    void SetRuntimeClassId(const QelClassId& classId);
    // The recorded class, or the object's own class when none is recorded.
    QelClassId GetRuntimeClassId() const;
    bool IsRuntime(const QelClassId& classId) const { return GetRuntimeClassId().Is(classId); }
    // The object stands for a class registered at run time.
    bool IsRuntimePlug() const { return GetRuntimeClassId() != GetClassId(); }

    // Properties.
    const QelProperty& GetRootProperty() const { return mRootProperty; }
    QelProperty& GetRootProperty() { return mRootProperty; }
    // The class template's root of the object's class; invalid while no object of it lives.
    QelPropertyHandle GetClassRootProperty() const;
    void SetClassRootProperty(const QelPropertyHandle& root) const;
    // Every property below the root, all levels.
    int CountProperties() const;
    // Lookups below the root property (exact: case-sensitive; paths split at "|").
    QelProperty FindProperty(const char* name, bool exact = true) const;
    QelProperty FindProperty(const char* name, const QelDataType& dataType, bool exact = true) const;
    QelProperty FindPropertyHierarchical(const char* path, bool exact = true) const;
    // Every property below the root, nested ones included, in creation order.
    QelProperty GetFirstProperty() const;
    QelProperty GetNextProperty(const QelProperty& previous) const;
    // Copies the values below the source into the destination, creating missing children like the
    // source's; reference-valued children are skipped with everything below them.
    static void CopyPropertyValues(const QelProperty& destination, const QelProperty& source);
    // Same class, same property count and equal values, walked in creation order.
    bool ComparePropertyValues(const QelObject* other) const;
    bool PropertyValuesDiffer(const QelObject* other) const { return !ComparePropertyValues(other); }
    // A different object of exactly this class.
    bool CanCopyFrom(const QelObject* other) const;
    // Copies the class template's values back onto the object.
    void ResetPropertiesToDefault();
    // The object whose page this object's page inherits from (clones by reference); else null.
    QelObject* GetReferenceSource() const { return mRootProperty.GetHandle().GetReferenceSource(); }
    // Drops the root property's connections without telling the other ends (bulk teardown only,
    // when both ends go).
    void ClearConnectionsSilently();

    // Typed connection queries on the root property (sdk/object/QelPropertyConnection.cpp): the
    // source or destination objects accepted by the object-type criteria of T's class, in
    // connection order; null when the index is out of range.
    template <typename T> int GetSourceObjectCount() const { return ConnectedObjectCount(T::ClassId, true); }
    template <typename T> T* GetSourceObject(int index = 0) const
    {
        return static_cast<T*>(ConnectedObject(T::ClassId, true, index));
    }
    template <typename T> int GetDestinationObjectCount() const { return ConnectedObjectCount(T::ClassId, false); }
    template <typename T> T* GetDestinationObject(int index = 0) const
    {
        return static_cast<T*>(ConnectedObject(T::ClassId, false, index));
    }
    // The curve nodes among the root property's sources (layers, containers), in connection
    // order; null when the index is out of range (sdk/animation/QelAnimCurveNodeObjectQueries.cpp).
    int GetCurveNodeCount() const;
    QelAnimCurveNode* GetCurveNode(int index) const;

    // Services (sdk/object/QelObjectServices.cpp).
    // References: objects whose pages inherit from this object's page.
    bool IsAReference() const { return GetReferenceSource() != nullptr; }
    bool IsReferenced() const { return GetReferencedByCount() > 0; }
    int GetReferencedByCount() const;
    // Null outside 0..GetReferencedByCount()-1.
    QelObject* GetReferencedBy(int index) const;
    // User data: one pointer per 8-byte key; pairs are never removed (null is stored as a value).
    bool SetUserDataPtr(const int64_t& key, void* data);
    void* GetUserDataPtr(const int64_t& key) const;
    // Content lock count: 1 for a new object; the content may be unloaded once it is back at 0.
    bool IsContentLoaded() const { return GetObjectFlags(kQelObjectFlagContentLoaded); }
    int ContentIncrementLockCount() { return ++mContentLockCount; }
    int ContentDecrementLockCount();
    bool ContentIsLocked() const { return mContentLockCount > 0; }
    // Implementations are destination objects of the root property; the default is one of them.
    bool AddImplementation(QelObject* implementation);
    bool RemoveImplementation(QelObject* implementation);
    bool SetDefaultImplementation(QelObject* implementation);
    QelObject* GetDefaultImplementation() const { return mDefaultImplementation; }
    bool HasDefaultImplementation() const { return mDefaultImplementation != nullptr; }
    // Through the manager's message emitter, which destroys the message; destroyed at once
    // without a manager.
    void EmitMessage(QelMessage* message) const;

    QelEmitter& GetEmitter() { return mEmitter; }

    // Documents: the first destination of the root property that is a
    // document / a scene; null when none.
    QelDocument* GetDocument() const;
    QelScene* GetScene() const;
    // The outermost document the object lies in; a document in no other is its own root.
    QelDocument* GetRootDocument() const;
    // Content through the document's peripheral. Load: 0 failure or no peripheral, 1 loaded now,
    // 2 already loaded (both raise the lock count). Unload: 0 failure, no peripheral or still
    // locked, 1 unloaded now (content cleared), 2 not loaded.
    int ContentLoad();
    int ContentUnload();

    // While on, Destruct leaves connected objects alone and pages drop their connections without
    // notifications. Process-wide.
    static void SetBulkTeardown(bool on);
    static bool IsBulkTeardown();

    QelObject(const QelObject&) = delete;
    QelObject& operator=(const QelObject&) = delete;

protected:
    QelObject(QelManager* manager, const char* name);
    virtual ~QelObject();

    // The tail of every allocate function, after the constructor chain ran in a QelMalloc block:
    // Construct with the source, then notifications on. When the object cannot get its root
    // property it is destructed and freed, and the result is null.
    static QelObject* CompleteAllocation(QelObject* object, const QelObject* source);
    // Destroys the first source of the root property while there is one, as Destroy(recursive)
    // of each would; the manager's list is settled once, after the last.
    void DestroySources(bool recursive);

private:
    friend class QelManager;

    // Destruct, destructor and QelFree, without touching the manager's lists.
    void DestructAndFree(bool recursive);
    // Destruct's first step: destroys the sources the ownership rule names, disconnects the rest.
    // Owned sources are destroyed by one walk over an explicit work list, not by recursion, so an
    // ownership chain of any depth (a hostile file can describe one) costs no native stack.
    void DestructConnections(bool recursive);
    // The rest of the base Destruct: user data, the root page and the class template's count.
    void DestructOwnData();
    int ConnectedObjectCount(const QelClassId& classId, bool sources) const;
    QelObject* ConnectedObject(const QelClassId& classId, bool sources, int index) const;

    // The first destination object of the root property of a class, kept with the stamps of the
    // destination list it was read from (QelConnectionList): read again only once the list changed,
    // other than by entries added after the one found.
    struct FirstDestination {
        uint64_t stamp = 0; // 0: never read
        uint64_t prefixStamp = 0;
        QelObject* object = nullptr;
    };
    QelObject* GetFirstDestination(const QelClassId& classId, FirstDestination& known) const;

    QelEmitter mEmitter;
    QelProperty mRootProperty;
    QelObjectName mName;
    QelClassId mRuntimeClass;
    QelManager* mManager;
    int64_t mUniqueId;
    uint32_t mFlags = kQelObjectInitialFlags;
    struct UserDataPair {
        int64_t key;
        void* data;
    };
    UserDataPair* mUserData = nullptr; // QelRealloc storage, freed by Destruct
    int mUserDataCount = 0;
    QelObject* mDefaultImplementation = nullptr;
    int mContentLockCount = 1;
    // The document and the scene the object belongs to, as last read (GetDocument, GetScene).
    mutable FirstDestination mDocument;
    mutable FirstDestination mScene;
    bool mInDestruct = false; // a connection cycle must not destroy an object twice
    // Set by a teardown walk before it calls Destruct on a source it destroys: the base Destruct
    // then stops before the connections and the walk finishes the object once its own sources
    // are gone.
    bool mFinishedByWalk = false;
};
