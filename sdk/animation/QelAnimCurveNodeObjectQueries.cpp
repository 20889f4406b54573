// QelObject's curve-node queries live beside the curve node: the object model names the class only
// through a forward declaration.
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/object/QelObject.h"

int QelObject::GetCurveNodeCount() const { return GetSourceObjectCount<QelAnimCurveNode>(); }

QelAnimCurveNode* QelObject::GetCurveNode(int index) const { return GetSourceObject<QelAnimCurveNode>(index); }
