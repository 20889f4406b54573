// Object services that are not members of QelObject (the members are declared in QelObject.h and
// built in QelObjectServices.cpp): the bounded walk over source connections. The clone map is
// sdk/object/QelCloneMap.h.
#pragma once

#include "sdk/core/QelRedBlackTree.h"
#include "sdk/object/QelCloneMap.h"

class QelCriteria;
class QelObject;

// Object pointers ordered by address.
using QelObjectSet = QelRedBlackTree<QelObject*>;

// Adds every object reachable from the object through source connections (of the root property and
// of every other property, nested ones included) that the criteria accepts, descending at most
// depth levels; the set also keeps an object from being expanded twice. Returns the number of
// objects added; 0 for a null object or a depth outside 1..255.
int QelCollectSourceObjects(QelObjectSet& set, QelObject* object, const QelCriteria& criteria, int depth);
