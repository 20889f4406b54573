// The order in which a scene's objects are destroyed as a whole. Starting from the scene, every
// object comes after all the objects it is connected to as a source, and the connections that tie
// the objects to be destroyed to objects that stay are cut first, so the objects can then drop
// their remaining connections silently and go in list order.
// Invariants after a run: the output holds the start object first and each object at most once;
// no connection links an object of the start list (the start object and its root's sources) to an
// object outside the output, and none links an object reached but never emitted to an emitted one.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelRedBlackTree.h"

class QelObject;

// Objects reached as sources and not yet emitted, each with the number of its destination
// connections not yet accounted for.
using QelDestructionWaitingMap = QelRedBlackTree<QelObject*, int>;
// Objects already placed in the output.
using QelDestructionEmittedSet = QelRedBlackTree<QelObject*>;

// Fills the output (appending, the start object first) and cuts the boundary connections, owners
// asked and told. Nothing for a null start object.
void QelSortObjectsForDestruction(QelObject* start, QelArray<QelObject*>& output);

// Emits the object unless it already was, then every source object whose destinations have all
// been emitted, depth first. Runs on its own stack, so long chains of objects cannot exhaust the
// thread's.
void QelVisitForDestruction(QelObject* object, QelDestructionWaitingMap& waiting, QelDestructionEmittedSet& emitted,
                            QelArray<QelObject*>& output);
