// The check every reader of outside geometry runs on what it built: a layer element whose arrays do
// not cover what its mapping asks for (control points, polygon vertices, polygons or edges of the
// geometry), or whose indices leave its direct array, is taken out of its layers and destroyed, so
// that no user of the geometry reads past it. Material and texture elements show their node's
// objects and are held to their index arrays only.
#pragma once

class QelLayerContainer;
class QelLayerElement;

// Called for each element before it is destroyed.
using QelLayerElementReport = void (*)(void* context, const QelLayerElement& element);

// The number of elements taken out.
int QelDropMismatchedLayerElements(QelLayerContainer* geometry, QelLayerElementReport report, void* context);
