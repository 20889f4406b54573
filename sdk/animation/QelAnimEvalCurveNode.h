// How the evaluators and the deformers reach curve nodes without knowing the curve-node class:
// its channel count, its channel values at a time and its typed creation. The entry points are
// those of QelAnimCurveNode; they exist while the class is registered (a manager is alive).
// A curve node is an object of that class connected as a source object to the property it
// animates and a member of its layer.
#pragma once

#include "sdk/core/QelClassId.h"

class QelAnimLayer;
class QelObject;
class QelProperty;
class QelScene;
class QelTime;

struct QelAnimCurveNodeAccess {
    // The curve-node class: source objects of a property that are of this class (or derive from
    // it) are its curve nodes.
    QelClassId classId;
    int (*getChannelsCount)(const QelObject* curveNode);
    // Fills one double per channel.
    void (*evaluate)(QelObject* curveNode, double* values, const QelTime& time);
    // A new curve node in the scene with the channels the property's type calls for, holding its
    // value; not yet connected to the property or to a layer.
    QelObject* (*createTypedCurveNode)(const QelProperty& property, QelScene* scene);
};

// The curve-node class's entry points; null while the class is not registered.
const QelAnimCurveNodeAccess* QelAnimGetCurveNodeAccess();

// The first curve node connected to the property, in connection order, that the layer holds as a
// member; null when there is none (or no layer, or no curve-node class).
QelObject* QelAnimFindCurveNodeInLayer(const QelProperty& property, const QelAnimLayer* layer);
