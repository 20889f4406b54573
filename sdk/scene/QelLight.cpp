#include "sdk/scene/QelLight.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStringList.h"
#include "sdk/scene/QelAttributeProperty.h"
#include "sdk/shading/QelTexture.h"

#include <new>

namespace {

constexpr const char* kLightTypes[] = {"Point Light", "Infinite Light", "Spot Light", "Area Light", "Volume Light"};
constexpr const char* kLightDecayTypes[] = {"None", "Linear", "Quadratic", "Cubic"};
constexpr const char* kLightAreaShapes[] = {"Rectangle", "Sphere"};

using LightMember = QelProperty QelLight::*;
struct LightPropertyRow {
    QelAttributePropertyRow row;
    LightMember member;
};

constexpr LightPropertyRow LightRow(const char* name, QelStandardDataType dataType, QelValueType valueType, double v,
                                    bool animatable, LightMember member)
{
    return {{name, dataType, valueType, {v, v, v}, animatable, nullptr, 0, false, 0.0, 0.0}, member};
}
constexpr LightPropertyRow LightBool(const char* name, bool v, LightMember member, bool animatable = false)
{
    return LightRow(name, kQelDataTypeBool, kQelValueBool, v ? 1.0 : 0.0, animatable, member);
}
constexpr LightPropertyRow LightNumber(const char* name, double v, LightMember member)
{
    return LightRow(name, kQelDataTypeNumber, kQelValueNumber, v, true, member);
}
template <int N>
constexpr LightPropertyRow LightEnum(const char* name, const char* const (&texts)[N], LightMember member)
{
    return {{name, kQelDataTypeEnum, kQelValueEnum, {0.0, 0.0, 0.0}, false, texts, N, false, 0.0, 0.0}, member};
}
constexpr LightPropertyRow LightBarnDoor(const char* name, LightMember member)
{
    return {{name, kQelDataTypeFloat, kQelValueFloat, {20.0, 0.0, 0.0}, true, nullptr, 0, true, -90.0, 90.0}, member};
}

// In declaration order. "Color" is the node attribute's, found again and given the light's
// default and the animatable flag.
constexpr LightPropertyRow kLightProperties[] = {
    LightEnum("LightType", kLightTypes, &QelLight::LightType),
    LightBool("CastLightOnObject", true, &QelLight::CastLightOnObject),
    LightBool("DrawVolumetricLight", true, &QelLight::DrawVolumetricLight),
    LightBool("DrawGroundProjection", true, &QelLight::DrawGroundProjection),
    LightBool("DrawFrontFacingVolumetricLight", false, &QelLight::DrawFrontFacingVolumetricLight),
    LightRow("Color", kQelDataTypeColor, kQelValueVector, 1.0, true, &QelNodeAttribute::Color),
    LightNumber("Intensity", 100.0, &QelLight::Intensity),
    LightNumber("InnerAngle", 0.0, &QelLight::InnerAngle),
    LightNumber("OuterAngle", 45.0, &QelLight::OuterAngle),
    LightNumber("Fog", 50.0, &QelLight::Fog),
    LightEnum("DecayType", kLightDecayTypes, &QelLight::DecayType),
    LightNumber("DecayStart", 0.0, &QelLight::DecayStart),
    LightRow("FileName", kQelDataTypeZString, kQelValueString, 0.0, false, &QelLight::FileName),
    LightBool("EnableNearAttenuation", false, &QelLight::EnableNearAttenuation),
    LightNumber("NearAttenuationStart", 0.0, &QelLight::NearAttenuationStart),
    LightNumber("NearAttenuationEnd", 0.0, &QelLight::NearAttenuationEnd),
    LightBool("EnableFarAttenuation", false, &QelLight::EnableFarAttenuation),
    LightNumber("FarAttenuationStart", 0.0, &QelLight::FarAttenuationStart),
    LightNumber("FarAttenuationEnd", 0.0, &QelLight::FarAttenuationEnd),
    LightBool("CastShadows", false, &QelLight::CastShadows),
    LightRow("ShadowColor", kQelDataTypeColor, kQelValueVector, 0.0, true, &QelLight::ShadowColor),
    LightEnum("AreaLightShape", kLightAreaShapes, &QelLight::AreaLightShape),
    LightBarnDoor("LeftBarnDoor", &QelLight::LeftBarnDoor),
    LightBarnDoor("RightBarnDoor", &QelLight::RightBarnDoor),
    LightBarnDoor("TopBarnDoor", &QelLight::TopBarnDoor),
    LightBarnDoor("BottomBarnDoor", &QelLight::BottomBarnDoor),
    LightBool("EnableBarnDoor", false, &QelLight::EnableBarnDoor, true),
};
static_assert(sizeof kLightProperties / sizeof kLightProperties[0] == kQelLightPropertyCount);

thread_local QelPropertyRowIds<kQelLightPropertyCount> gLightRowIds;

} // namespace

QelClassId QelLight::ClassId;

QelLight* QelLight::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelLight*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelLight* QelLight::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelLight*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelLight::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelLight));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelLight(manager, name), source);
}

QelLight::~QelLight()
{
    for (const LightPropertyRow& row : kLightProperties) this->*row.member = QelProperty();
}

void QelLight::ConstructProperties(bool first)
{
    QelNodeAttribute::ConstructProperties(first);
    QelDeclareAttributeRows(this, kLightProperties, gLightRowIds, first);
}

QelStringList QelLight::GetTypeFlags() const
{
    QelStringList flags;
    flags.Add("Light");
    return flags;
}

bool QelLight::SetTexture(QelObject* texture)
{
    return texture && GetRootProperty().ConnectSourceObject(texture, 0);
}

QelTexture* QelLight::GetTexture() const
{
    return static_cast<QelTexture*>(GetRootProperty().GetSourceObject(QelTexture::ClassId, 0));
}
