#include "QelNodeTestSupport.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelTime.h"
#include "sdk/object/QelClassRegistry.h"
#include "sdk/object/QelStringList.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelScene.h"
#include "sdk/scene/QelSystemUnit.h"
#include "sdk/shading/QelTexture.h"

#include <string>
#include <vector>

namespace {

class LightTest : public NodeTest {
protected:
    QelLight* NewLight(const char* name = "Light")
    {
        QelLight* light = QelLight::Create(manager, name);
        EXPECT_NE(light, nullptr);
        return light;
    }
};

std::vector<std::string> EnumTexts(const QelProperty& property)
{
    std::vector<std::string> texts;
    for (int i = 0; i < property.GetEnumCount(); ++i) texts.emplace_back(property.GetEnumValue(i));
    return texts;
}

TEST_F(LightTest, RegisteredAsTheLightNodeAttribute)
{
    EXPECT_EQ(QelClassRegistry::Find("QelLight"), QelLight::ClassId);
    EXPECT_EQ(QelLight::ClassId.GetParent(), QelNodeAttribute::ClassId);
    EXPECT_EQ(manager->FindClassByFileType("NodeAttribute", "Light"), QelLight::ClassId);
    QelLight* light = NewLight();
    EXPECT_EQ(light->GetAttributeType(), QelAttributeType::Light);
    EXPECT_STREQ(light->GetTypeName().Buffer(), "Light");
    const QelStringList flags = light->GetTypeFlags();
    ASSERT_EQ(flags.GetCount(), 1);
    EXPECT_STREQ(flags[0], "Light");
    // The node attribute's "Color" counts among the 27.
    EXPECT_EQ(light->CountProperties(), kQelLightPropertyCount);

    EXPECT_EQ(QelLight::CreateInContainer(nullptr, "x"), nullptr);
    EXPECT_EQ(QelLight::Create(static_cast<QelObject*>(nullptr), "x"), nullptr);
    EXPECT_EQ(QelLight::Create(static_cast<QelManager*>(nullptr), "x"), nullptr);
}

TEST_F(LightTest, DefaultsFlagsAndEnumerationsHoldForEveryNewLight)
{
    // The first light writes the class template; the second inherits it and must read the same.
    for (QelLight* light : {NewLight("First"), NewLight("Second")}) {
        EXPECT_EQ(light->LightType.Get<int>(), kQelLightPoint);
        EXPECT_EQ(light->Intensity.Get<double>(), 100.0);
        EXPECT_EQ(light->OuterAngle.Get<double>(), 45.0);
        EXPECT_EQ(light->InnerAngle.Get<double>(), 0.0);
        EXPECT_EQ(light->Fog.Get<double>(), 50.0);
        EXPECT_TRUE(light->CastLightOnObject.Get<bool>());
        EXPECT_TRUE(light->DrawGroundProjection.Get<bool>());
        EXPECT_FALSE(light->DrawFrontFacingVolumetricLight.Get<bool>());
        EXPECT_FALSE(light->CastShadows.Get<bool>());
        EXPECT_EQ(light->ShadowColor.Get<QelDouble3>(), QelDouble3(0.0, 0.0, 0.0));
        EXPECT_TRUE(light->FileName.Get<QelString>().IsEmpty());
        // White, not the node attribute's grey, and animatable, on the one "Color" property.
        EXPECT_EQ(light->Color.Get<QelDouble3>(), QelDouble3(1.0, 1.0, 1.0));
        EXPECT_TRUE(light->Color.GetFlag(kQelPropertyFlagAnimatable));
        EXPECT_EQ(light->Color.GetHandle(), light->FindProperty("Color").GetHandle());

        EXPECT_TRUE(light->Intensity.GetFlag(kQelPropertyFlagAnimatable));
        EXPECT_TRUE(light->EnableBarnDoor.GetFlag(kQelPropertyFlagAnimatable));
        EXPECT_FALSE(light->LightType.GetFlag(kQelPropertyFlagAnimatable));
        EXPECT_FALSE(light->CastShadows.GetFlag(kQelPropertyFlagAnimatable));
        for (QelProperty p = light->GetFirstProperty(); p.IsValid(); p = light->GetNextProperty(p))
            EXPECT_TRUE(p.GetFlag(kQelPropertyFlagDeclared)) << p.GetNameAsCStr();

        EXPECT_EQ(EnumTexts(light->LightType), (std::vector<std::string>{"Point Light", "Infinite Light",
                                                                         "Spot Light", "Area Light",
                                                                         "Volume Light"}));
        EXPECT_EQ(EnumTexts(light->DecayType), (std::vector<std::string>{"None", "Linear", "Quadratic", "Cubic"}));
        EXPECT_EQ(EnumTexts(light->AreaLightShape), (std::vector<std::string>{"Rectangle", "Sphere"}));

        for (QelProperty* door : {&light->LeftBarnDoor, &light->RightBarnDoor, &light->TopBarnDoor,
                                  &light->BottomBarnDoor}) {
            EXPECT_EQ(door->GetDataType(), QelGetStandardDataType(kQelDataTypeFloat));
            EXPECT_EQ(door->Get<float>(), 20.0f);
            EXPECT_TRUE(door->HasMinLimit() && door->HasMaxLimit());
            EXPECT_EQ(door->GetMinLimit(), -90.0);
            EXPECT_EQ(door->GetMaxLimit(), 90.0);
        }
    }
}

// Every property of a light as a later light of its class sees it: name, data type, flags, whether
// it holds a value of its own, the value's text, the enum texts and the limits.
std::vector<std::string> Describe(QelLight* light)
{
    std::vector<std::string> rows;
    for (QelProperty p = light->GetFirstProperty(); p.IsValid(); p = light->GetNextProperty(p)) {
        std::string row = std::string(p.GetNameAsCStr()) + " " + p.GetDataType().GetName() + " flags " +
                          std::to_string(unsigned(p.GetFlags())) + " own " + std::to_string(p.GetValueInheritType()) +
                          " value " + p.Get<QelString>().Buffer();
        for (const std::string& text : EnumTexts(p)) row += " |" + text;
        if (p.HasMinLimit()) row += " min " + std::to_string(p.GetMinLimit());
        if (p.HasMaxLimit()) row += " max " + std::to_string(p.GetMaxLimit());
        rows.push_back(row);
    }
    return rows;
}

// Lights made after the first take their properties from the class template; each manager builds
// the template again, and every light of it reads as the lights of the manager before.
TEST_F(LightTest, LaterLightsAndLaterManagersDeclareTheSame)
{
    NewLight("First");
    const std::vector<std::string> expected = Describe(NewLight("Second"));
    ASSERT_GE(expected.size(), size_t(kQelLightPropertyCount));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Describe(NewLight("Later")), expected);
    for (int round = 0; round < 2; ++round) {
        QelManager* other = QelManager::Create();
        ASSERT_NE(other, nullptr);
        QelLight* first = QelLight::Create(other, "First");
        ASSERT_NE(first, nullptr);
        for (int i = 0; i < 3; ++i) {
            QelLight* light = QelLight::Create(other, "Later");
            ASSERT_NE(light, nullptr);
            EXPECT_EQ(Describe(light), expected) << "manager " << round << ", light " << i;
        }
        other->Destroy();
    }
}

TEST_F(LightTest, ValuesAreOwnedPerLight)
{
    QelLight* first = NewLight("First");
    QelLight* second = NewLight("Second");
    EXPECT_TRUE(first->Intensity.Set(250.0));
    EXPECT_TRUE(first->DecayType.Set(int(kQelLightDecayQuadratic)));
    EXPECT_EQ(second->Intensity.Get<double>(), 100.0);
    EXPECT_EQ(second->DecayType.Get<int>(), kQelLightDecayNone);
    // A light made afterwards still starts from the defaults.
    EXPECT_EQ(NewLight("Third")->Intensity.Get<double>(), 100.0);
}

TEST_F(LightTest, TextureIsTheFirstTextureSource)
{
    QelLight* light = NewLight();
    EXPECT_EQ(light->GetTexture(), nullptr);
    EXPECT_FALSE(light->SetTexture(nullptr));

    // Any object is connected, but only a texture is handed out as one.
    QelNode* plain = NewNode("NotATexture");
    EXPECT_TRUE(light->SetTexture(plain));
    EXPECT_EQ(light->GetTexture(), nullptr);

    QelTexture* texture = QelTexture::Create(manager, "Texture");
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(light->SetTexture(texture));
    EXPECT_EQ(light->GetTexture(), texture);
    EXPECT_EQ(light->GetRootProperty().GetSourceObjectCount(), 2);
}

TEST_F(LightTest, NodeHandsItOutAsItsLight)
{
    QelLight* light = NewLight();
    QelNode* node = NewNode("LightNode");
    node->SetNodeAttribute(light);
    EXPECT_EQ(node->GetLight(), light);
    EXPECT_EQ(light->GetNode(), node);
}

TEST_F(LightTest, UnitConversionScalesAnimatedIntensityByTheDecayPower)
{
    QelScene* scene = QelScene::Create(manager, "Scene");
    ASSERT_NE(scene, nullptr);
    QelAnimStack* stack = QelAnimStack::CreateInContainer(scene, "Take");
    QelAnimLayer* layer = QelAnimLayer::CreateInContainer(scene, "Base");
    ASSERT_TRUE(stack && layer && stack->AddMember(layer));
    QelLight* light = QelLight::CreateInContainer(scene, "Light");
    QelNode* node = QelNode::CreateInContainer(scene, "LightNode");
    ASSERT_TRUE(light && node && scene->GetRootNode()->AddChild(node));
    node->SetNodeAttribute(light);

    QelAnimCurveNode* curveNode = light->Intensity.GetCurveNode(layer, true);
    ASSERT_NE(curveNode, nullptr);
    ASSERT_TRUE(curveNode->SetChannelValue(0, 2.0));
    QelAnimCurve* curve = curveNode->CreateCurve(curveNode->GetName(), 0);
    ASSERT_NE(curve, nullptr);
    for (int64_t seconds : {0, 1}) {
        const int key = curve->KeyAddDefault(QelTime(seconds * QelTime::kTicksPerSecond));
        curve->KeySetValue(key, float(3 + seconds));
    }
    ASSERT_EQ(curveNode->GetCurve(0, 0, "Intensity"), curve);

    struct Step {
        int decay;
        float channel, key0, key1;
    };
    // Millimetres to centimetres: factor 10, so linear 10, quadratic 100, none leaves it.
    const Step steps[] = {
        {kQelLightDecayNone, 2.0f, 3.0f, 4.0f},
        {kQelLightDecayLinear, 20.0f, 30.0f, 40.0f},
        {kQelLightDecayQuadratic, 2000.0f, 3000.0f, 4000.0f},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.decay);
        light->DecayType.Set(step.decay);
        ASSERT_TRUE(QelSystemUnit::Millimeter.ConvertChildren(scene->GetRootNode(), QelSystemUnit::Centimeter));
        EXPECT_EQ(curveNode->GetChannelValue(0, 0.0f), step.channel);
        EXPECT_EQ(curve->KeyGetValue(0), step.key0);
        EXPECT_EQ(curve->KeyGetValue(1), step.key1);
    }
    // The static value is not the animation's to change; and the option can be turned off.
    EXPECT_EQ(light->Intensity.Get<double>(), 100.0);
    QelSystemUnitConversionOptions options;
    options.AdjustLightIntensity = false;
    ASSERT_TRUE(QelSystemUnit::Millimeter.ConvertChildren(scene->GetRootNode(), QelSystemUnit::Centimeter, options));
    EXPECT_EQ(curveNode->GetChannelValue(0, 0.0f), 2000.0f);
}

} // namespace
