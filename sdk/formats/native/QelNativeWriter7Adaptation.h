// QelSceneAdaptation7: what QelNativeWriter7::PrepareScene changed in a scene so that the writers
// produce what an older version-7 target expects, kept so that RestoreScene undoes every change:
// hidden properties, objects left out, area lights written as point lights, the old-style light
// cone properties and their curve nodes, character roll values and versions, blend-shape weights
// moved onto the geometry, and constrained objects connected the other way round. Internal to the
// writer.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelString.h"

class QelAnimCurve;
class QelAnimCurveNode;
class QelCharacter;
class QelLight;
class QelObject;

struct QelSceneAdaptation7 {
    QelSceneAdaptation7() = default;
    ~QelSceneAdaptation7() { Clear(); }
    QelSceneAdaptation7(const QelSceneAdaptation7&) = delete;
    QelSceneAdaptation7& operator=(const QelSceneAdaptation7&) = delete;
    void Clear();

    // A property hidden by its owner and name.
    struct HiddenProperty {
        QelObject* owner;
        QelString name;
    };
    // A property made for the target: destroyed afterwards, with the curve nodes made for it.
    struct CreatedProperty {
        QelObject* owner;
        QelString name;
        QelArray<QelAnimCurveNode*> curveNodes;
    };
    struct Character {
        QelCharacter* character;
        int version;
    };
    // A weight property of a geometry that took a channel's weight: made here (destroyed
    // afterwards), or one that existed, whose value and curve are put back.
    struct ShapeWeight {
        QelObject* geometry;
        QelString name;
        bool created;
        double value;
        QelAnimCurve* curve;  // the weight's curve in the layer, null when none
        QelAnimCurve* backup; // a copy of the curve as it was, null when there was none
        QelAnimCurveNode* createdNode; // made for the weight's curve, else null
        bool curveCreated;             // the weight's curve was made here
    };
    // A constrained-object property turned round: its former sources and destinations.
    struct Reversal {
        QelObject* constraint;
        QelString name;
        QelObject* constrained;
        QelArray<QelObject*> sources;
        QelArray<QelObject*> destinations;
    };

    QelArray<HiddenProperty*> hidden;
    QelArray<QelObject*> unsaved;    // objects whose save flag was cleared here
    QelArray<QelLight*> areaLights;  // written as point lights
    QelArray<CreatedProperty*> created;
    QelArray<Character*> characters;
    QelArray<ShapeWeight*> weights;
    QelArray<Reversal*> reversals;
};
