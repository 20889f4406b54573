// What the axis and unit conversions share of the animation: the layers they change curves in,
// and a curve's keys scaled (values and tangents) by one factor.
#pragma once

#include "sdk/core/QelArray.h"

class QelAnimCurve;
class QelAnimCurveNode;
class QelAnimLayer;
class QelNode;
class QelProperty;
class QelScene;

// Every layer of every stack of the scene, stacks in connection order; with firstOnly, only each
// stack's first layer. A layer held by two stacks is listed once. False when the list cannot grow.
bool QelConversionAnimLayers(QelScene* scene, bool firstOnly, QelArray<QelAnimLayer*>& out);

// The curve nodes animating that property of the nodes in the first layer of each stack of the
// scene, each once, in node order. False when the list cannot grow.
bool QelConversionCurveNodes(QelScene* scene, const QelArray<QelNode*>& nodes, QelProperty QelNode::*property,
                             QelArray<QelAnimCurveNode*>& out);

// Every key's value, then its tangents, times factor; inside one key-modification block when
// bracket is set. Does nothing for a null curve or one without keys.
void QelConversionScaleCurve(QelAnimCurve* curve, float factor, bool bracket);
