// What the axis and unit conversions share: the layers they change curves in, a curve's keys
// scaled (values and tangents) by one factor, and the skins' cluster and bind-pose matrices they
// put the conversion on.
#pragma once

#include "sdk/core/QelArray.h"

class QelAffineMatrix;
class QelAnimCurve;
class QelAnimCurveNode;
class QelAnimLayer;
class QelMatrix;
class QelNode;
class QelProperty;
class QelScene;
class QelSkin;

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

// The skins of the node's geometry not listed yet, appended in deformer order: a geometry held by
// several nodes must take a conversion once. False when the list cannot grow.
bool QelConversionCollectSkins(QelNode* node, QelArray<QelSkin*>& skins);

// Cluster matrices are bind-time globals: the conversion goes on the left of the transform, link
// and associate-model matrices of each of the skin's clusters.
void QelConversionTransformClusters(QelSkin* skin, const QelAffineMatrix& m);

// Every global pose entry of the scene, and with topLevelLocals the local ones of top-level nodes
// (their parent is the scene's root), takes m on its left and goes to the end of its pose as a
// global entry; walking from the last entry down never meets a moved one again. An entry whose
// node is gone cannot be added back and stays as it is. False when an entry could not be added back.
bool QelConversionTransformPoses(QelScene* scene, const QelMatrix& m, bool topLevelLocals);
