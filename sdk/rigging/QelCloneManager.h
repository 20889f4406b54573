// QelCloneManager: deep-clones a web of SDK objects. Every object the web depends on (its source
// objects, recursively; the characters bound to its nodes and their inputs; for clones into
// another document the layer and stack of each curve node) enters a clone map, each is cloned
// once by its own Clone, and then the connections among the patterns are repeated among the
// clones. Parts of a deformed geometry (deformers, clusters, blend-shape channels and their
// target shapes) are cloned by their owner's Clone rather than by themselves.
// A manager lives for one operation on the caller's stack; a clone map given by the caller keeps
// its entries afterwards, so the clone of any object of the web can be looked up.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/object/QelCloneMap.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelObject.h"

class QelCriteria;

// How a class's own Clone of type 0 starts: the clone the map already holds for the pattern when
// it is of class T (fresh false); else a new object of the pattern's class and name in the
// container, copied from the pattern and recorded on its entry (fresh true). Null when none can
// be made.
template <typename T> T* QelStartOwnClone(const T* pattern, QelObject* container, QelCloneMap* map, bool& fresh)
{
    fresh = false;
    if (map)
        if (T* made = QelCast<T>(map->GetClone(pattern))) return made;
    QelManager* manager = pattern->GetManager();
    if (!manager) return nullptr;
    QelObject* object = manager->CreateObject(pattern->GetClassId(), pattern->GetName(), container);
    T* clone = QelCast<T>(object);
    if (!clone) {
        if (object) object->Destroy();
        return nullptr;
    }
    clone->Copy(*pattern);
    if (map)
        if (QelCloneMap::Node* entry = map->Find(pattern)) entry->value.clone = clone;
    fresh = true;
    return clone;
}

class QelCloneManager {
public:
    static constexpr int MaximumCloneDepth = 255;

    QelCloneManager() = default;
    virtual ~QelCloneManager() = default;

    // Clones every entry that has no clone yet (entries the clones add are visited when they lie
    // behind the current one), then relinks layer elements and repeats connections for every
    // entry. True when every step succeeded; a failure does not stop the others.
    virtual bool CloneSet(QelCloneMap& map, QelObject* container);
    // Adds the object's recursive source objects accepted by the criteria (depth 1..255), each
    // with a copy of the element; outside the same document a curve node brings its first layer
    // and that layer's first stack along. The object itself is not added.
    virtual void AddDependents(QelCloneMap& map, QelObject* object, const QelCloneSetElement& element,
                               const QelCriteria& criteria, int depth);
    // Appends the characters whose properties hold the object, each preceded by its input, when
    // neither is in the map or the list yet.
    virtual void LookForIndirectDependent(QelObject* object, const QelCloneMap& map, QelArray<QelObject*>& list);
    // A deformer held by a geometry, a cluster held by a deformer, a blend-shape channel or target
    // shape whose blend shape a geometry holds: cloned with their owner.
    virtual bool NeedToBeExpanded(const QelObject* object) const;

    // True, and kept true, once the clones are known to land in a document that holds the
    // object (or when there is no container).
    bool CheckIfCloneOnSameDocument(const QelObject* object, const QelObject* container);
    // Points the clone's material and texture layer-element references at the clones of their
    // objects; an object without clone stays referenced as it is.
    bool RelinkLayerElements(const QelCloneMap::Node& entry, const QelCloneMap& map);
    // Repeats the pattern's property connections on the clone as the entry's policies say.
    bool CloneConnections(const QelCloneMap::Node& entry, const QelCloneMap& map);

    // Enters each root not in the map yet with its dependents, then the characters bound to any
    // entry (with their inputs and dependents), and finally takes out the entries their owners
    // clone (NeedToBeExpanded) unless they already have a clone.
    void CollectWeb(QelCloneMap& map, const QelArray<QelObject*>& roots, const QelCloneSetElement& element);

    // Clones the object with its dependents into the container: its clone, or the object itself
    // when none was made; null for a null object. A caller's map keeps the entries.
    static QelObject* Clone(const QelObject* object, QelCloneMap* map, QelObject* container);
    static QelObject* Clone(const QelObject* object, QelObject* container) { return Clone(object, nullptr, container); }

private:
    bool mSameDocument = false;
};
