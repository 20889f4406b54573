// QelLight: the node attribute that makes a node a light source. Everything that describes the
// light is a typed property (27, declared from one table in QelLight.cpp, the node attribute's
// "Color" among them with its own default white and animatable); the light keeps no other state.
// One texture may be connected to it as a source object.
#pragma once

#include "sdk/scene/QelNodeAttribute.h"

class QelTexture;

// "LightType".
enum QelLightType : int {
    kQelLightPoint = 0,
    kQelLightDirectional = 1, // "Infinite Light"
    kQelLightSpot = 2,
    kQelLightArea = 3,
    kQelLightVolume = 4,
};
// "DecayType".
enum QelLightDecayType : int {
    kQelLightDecayNone = 0,
    kQelLightDecayLinear = 1,
    kQelLightDecayQuadratic = 2,
    kQelLightDecayCubic = 3,
};
// "AreaLightShape".
enum QelLightAreaShape : int {
    kQelLightAreaRectangle = 0,
    kQelLightAreaSphere = 1,
};

inline constexpr int kQelLightPropertyCount = 27;

class QelLight : public QelNodeAttribute {
public:
    static QelClassId ClassId;

    static QelLight* Create(QelManager* manager, const char* name);
    // In the container's manager and connected to the container; null for a null container or one
    // without manager. CreateInContainer is the same creation under the name every class has.
    static QelLight* Create(QelObject* container, const char* name) { return CreateInContainer(container, name); }
    static QelLight* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    void ConstructProperties(bool first) override;
    QelStringList GetTypeFlags() const override;
    QelAttributeType GetAttributeType() const override { return QelAttributeType::Light; }

    // Connects the object (any class) as a source of the light's root property; the result of the
    // connection (false for null or a refused connection).
    bool SetTexture(QelObject* texture);
    // The first source that is a texture (or of a class derived from it); null when there is none.
    QelTexture* GetTexture() const;

    // The light's own 26 properties; its "Color" is the node attribute's.
    QelProperty LightType, CastLightOnObject, DrawVolumetricLight, DrawGroundProjection;
    QelProperty DrawFrontFacingVolumetricLight, Intensity, InnerAngle, OuterAngle, Fog;
    QelProperty DecayType, DecayStart, FileName;
    QelProperty EnableNearAttenuation, NearAttenuationStart, NearAttenuationEnd;
    QelProperty EnableFarAttenuation, FarAttenuationStart, FarAttenuationEnd;
    QelProperty CastShadows, ShadowColor, AreaLightShape;
    QelProperty LeftBarnDoor, RightBarnDoor, TopBarnDoor, BottomBarnDoor, EnableBarnDoor;

protected:
    QelLight(QelManager* manager, const char* name) : QelNodeAttribute(manager, name) {}
    ~QelLight() override;
};
