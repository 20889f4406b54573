// QelCloneMap: what one deep-clone operation knows, keyed by the address of each object to be
// cloned (the pattern): how to clone it, how to repeat its connections on the clone, and the clone
// once made. Classes whose Clone clones what they own record those pairs here too, so that the
// clone manager neither clones them a second time nor loses their connections.
#pragma once

#include "sdk/core/QelRedBlackTree.h"

class QelObject;

// Source policy bits: how the clone's properties get the sources of the pattern's properties.
inline constexpr int kQelCloneSourcePattern = 0x1; // connect the pattern's source itself
inline constexpr int kQelCloneSourceClone = 0x2;   // connect the source's clone when the map has one
// Destination policy bit: repeat the pattern's destination connections on the clone.
inline constexpr int kQelCloneDestinationRepeat = 0x1;

struct QelCloneSetElement {
    QelCloneSetElement() = default;
    QelCloneSetElement(int source, int destination, int type)
        : cloneType(type), sourcePolicy(source), destinationPolicy(destination)
    {
    }

    int cloneType = 0; // 0 a plain copy, 1 a copy that takes the pattern as its reference source
    int sourcePolicy = 0;
    int destinationPolicy = 0;
    QelObject* clone = nullptr;
};

class QelCloneMap : public QelRedBlackTree<const QelObject*, QelCloneSetElement> {
public:
    // The element of the objects a class's own Clone clones with their owner.
    static QelCloneSetElement OwnedElement() { return {kQelCloneSourceClone, kQelCloneDestinationRepeat, 0}; }

    // A new entry for the pattern with the element; a present entry is kept as it is.
    bool Add(const QelObject* pattern, const QelCloneSetElement& element) { return Insert(pattern, element).node; }
    // Records a clone made for the pattern. A present entry keeps its element and takes the clone
    // when it has none yet (else a later pass would clone the pattern a second time).
    void Record(const QelObject* pattern, QelObject* clone, const QelCloneSetElement& element = OwnedElement())
    {
        QelCloneSetElement entry = element;
        entry.clone = clone;
        const InsertResult result = Insert(pattern, entry);
        if (result.node && !result.inserted && !result.node->value.clone) result.node->value.clone = clone;
    }
    // The entry's clone; null without an entry or clone.
    QelObject* GetClone(const QelObject* pattern) const
    {
        const Node* node = Find(pattern);
        return node ? node->value.clone : nullptr;
    }
};
