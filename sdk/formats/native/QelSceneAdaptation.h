// QelSceneAdaptation: what a native writer's PrepareScene changed in a scene so that the sections
// produce what an older target expects, kept so that RestoreScene undoes every change: hidden
// properties, objects left out (and their flag words), names given or encoded, area lights written
// as point lights, the old-style light cone properties and their curve nodes, character roll
// values and versions, blend-shape weights copied onto the geometry, and constrained objects
// connected the other way round. One record per writer and export, so exports on two threads do
// not mix. Internal to the native writers.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelString.h"

#include <cstdint>

class QelAnimCurve;
class QelAnimCurveNode;
class QelCharacter;
class QelLight;
class QelManager;
class QelObject;
class QelProperty;
class QelScene;

struct QelSceneAdaptation {
    QelSceneAdaptation() = default;
    ~QelSceneAdaptation() { Clear(); }
    QelSceneAdaptation(const QelSceneAdaptation&) = delete;
    QelSceneAdaptation& operator=(const QelSceneAdaptation&) = delete;
    void Clear();

    // Sets property flag 64 and records the property; nothing for a property already hidden.
    void Hide(QelObject* owner, const QelProperty& property);
    // Clears the object's save flag, recording its whole flag word; nothing when it is clear.
    void Unsave(QelObject* object);
    // Gives the object a current name, recording the one it had.
    void Rename(QelObject* object, const char* name);
    // Area lights become point lights.
    void LightAreaToPoint(QelLight* light);
    // "HotSpot" and "Cone angle" made from "InnerAngle" and "OuterAngle" (values and curves,
    // shared); the sources are hidden when asked.
    void AddLightCones(QelScene* scene, bool hideSources);
    // Character properties a 2012 target does not know are hidden, versions set to 0 with the
    // rolls converted.
    void DowngradeCharacters(QelScene* scene);
    // The constrained object of each constraint written as a destination of its property.
    void ReverseConstrainedObjects(QelScene* scene);
    // The weights of blend-shape channels copied into shape-named properties of the geometry (in
    // the first stack's first layer, when there is one, with their curves). hideChannels hides
    // the channels' weights and leaves their curves out.
    void CopyShapeWeightsToGeometry(QelScene* scene, QelManager* manager, bool needLayer, bool hideChannels);
    // Every change undone, in the reverse order of the kinds above; the record is empty after.
    void Undo();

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
    struct Unsaved {
        QelObject* object;
        uint32_t flags;
    };
    struct Renamed {
        QelObject* object;
        QelString initial;
        QelString current;
    };

    QelArray<HiddenProperty*> hidden;
    QelArray<Unsaved> unsaved;       // objects whose save flag was cleared here
    QelArray<Renamed*> renamed;      // in the order renamed
    QelArray<QelLight*> areaLights;  // written as point lights
    QelArray<CreatedProperty*> created;
    QelArray<Character*> characters;
    QelArray<ShapeWeight*> weights;
    QelArray<Reversal*> reversals;
};
