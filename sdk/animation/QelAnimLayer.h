// QelAnimLayer: one layer of an animation stack. Its members are the curve nodes connected to its
// root property; a property's curve node in the layer is the curve node connected to the property
// that is also a member here. The settings say how the layer folds into the layers before it:
// "Mute" skips it, "Weight" is a percentage (it may itself be animated in the layer), "BlendMode"
// and the two accumulation modes choose the arithmetic, and bit v of "BlendModeBypass" forces
// override for properties of base value type v. "Solo", "Lock" and "Color" are only carried.
#pragma once

#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/object/QelCollection.h"

class QelAnimLayer : public QelCollection {
public:
    static QelClassId ClassId;

    static QelAnimLayer* Create(QelManager* manager, const char* name);
    // Connected to the container (a stack); null without container or manager.
    static QelAnimLayer* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    void ConstructProperties(bool first) override;
    // Settings and members decide every value the layer takes part in: a change is an edit of the
    // animation (QelAnimCountEdit).
    bool PropertyNotify(QelPropertyNotifyType type, QelProperty& property) override;
    bool ConnectNotify(const QelConnectEvent& event) override;

    // Writes every default back (only values that differ are stored); flags stay as they are.
    void Reset();
    // Value types 1 to 23 set or clear their bit; 24 stands for all of them (bits 0 to 23 set, or
    // the value 0); any other value type changes nothing.
    void SetBlendModeBypass(int valueType, bool state);
    // The bit of value types 1 to 23; false for every other value (24 included).
    bool GetBlendModeBypass(int valueType) const;

    // A new curve node for the property, made a member of the layer and a source of the property,
    // which is marked animated. Null for an invalid or not animatable property, or when the layer
    // belongs to no scene.
    QelAnimCurveNode* CreateCurveNode(QelProperty& property);

    // The settings as the evaluator reads them.
    double GetWeight() const;
    bool IsMuted() const;
    int GetBlendMode() const;
    int GetRotationAccumulationMode() const;
    int GetScaleAccumulationMode() const;

    QelProperty Weight;                   // "Number", percent, animatable
    QelProperty Mute;                     // "Bool"
    QelProperty Solo;                     // "Bool"
    QelProperty Lock;                     // "Bool"
    QelProperty Color;                    // "Color"
    QelProperty BlendMode;                // "Enum": 0 additive, 1 override, 2 override-passthrough
    QelProperty RotationAccumulationMode; // "Enum": 0 by layer (quaternions), 1 by channel
    QelProperty ScaleAccumulationMode;    // "Enum": 0 multiplicative, 1 additive
    QelProperty BlendModeBypass;          // "ULongLong"

protected:
    QelAnimLayer(QelManager* manager, const char* name) : QelCollection(manager, name) {}
    ~QelAnimLayer() override = default;
};
