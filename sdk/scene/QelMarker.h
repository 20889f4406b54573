// QelMarker: the node attribute of motion-capture and rigging aids. Its type decides which extra
// properties it carries: an optical marker has "Occlusion", an IK effector the four IK values;
// SetType removes the old type's properties and adds the new type's (a property already there
// keeps its value). Copy and Reset change the type without adding or removing any of them.
#pragma once

#include "sdk/object/QelColor.h"
#include "sdk/scene/QelNodeAttribute.h"

enum QelMarkerType : int {
    kQelMarkerPlain = 0,
    kQelMarkerOptical = 1,
    kQelMarkerFKEffector = 2,
    kQelMarkerIKEffector = 3,
};

// "Look".
enum QelMarkerLook : int {
    kQelMarkerLookCube = 0,
    kQelMarkerLookHardCross,
    kQelMarkerLookLightCross,
    kQelMarkerLookSphere,
    kQelMarkerLookCapsule,
    kQelMarkerLookBox,
    kQelMarkerLookBone,
    kQelMarkerLookCircle,
    kQelMarkerLookSquare,
    kQelMarkerLookStick,
};

class QelMarker : public QelNodeAttribute {
public:
    static QelClassId ClassId;

    static QelMarker* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelMarker* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    // From another marker only: names, values and the type (no properties added or removed).
    QelObject& Copy(const QelObject& other) override;
    void ConstructProperties(bool first) override;
    // "Marker", "OpticalMarker", "FKEffector", "IKEffector"; "Marker" for an unknown type.
    QelString GetTypeName() const override;
    QelStringList GetTypeFlags() const override;
    QelAttributeType GetAttributeType() const override { return QelAttributeType::Marker; }

    void SetType(int type);
    int GetType() const { return mType; }

    // Class defaults, "Color" red, type Marker.
    void Reset();

    // Red, green and blue of "Color" with alpha 1.0; the setter ignores alpha.
    QelColor GetColor() const;
    bool SetColor(const QelColor& color);

    // The type-dependent values: 0.0 and no write unless the marker has the owning type and the
    // property exists.
    double GetOcclusionValue() const;
    void SetOcclusionValue(double value);
    double GetIKReachTranslationValue() const;
    void SetIKReachTranslationValue(double value);
    double GetIKReachRotationValue() const;
    void SetIKReachRotationValue(double value);
    double GetIKPullValue() const;
    void SetIKPullValue(double value);
    double GetIKPullHipsValue() const;
    void SetIKPullHipsValue(double value);

    // The property of that name whatever the type; invalid when absent.
    QelProperty GetOcclusionProperty() const;
    QelProperty GetIKReachTranslationProperty() const;
    QelProperty GetIKReachRotationProperty() const;
    QelProperty GetIKPullProperty() const;
    QelProperty GetIKPullHipsProperty() const;

    QelProperty Look;
    QelProperty DrawLink;
    QelProperty Size;
    QelProperty ShowLabel;
    QelProperty IKPivot;

protected:
    QelMarker(QelManager* manager, const char* name) : QelNodeAttribute(manager, name) {}
    ~QelMarker() override;

private:
    int mType = kQelMarkerPlain;
};
