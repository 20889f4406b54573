#include "sdk/animation/ZFCurveNodeType.h"
#include "sdk/core/QelTime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(ZFCurveNodeType, RegistryHoldsTheBuiltInTypesInByteOrder)
{
    ASSERT_EQ(ZFCurveNodeType::GetTypeCount(), 47);
    EXPECT_STREQ(ZFCurveNodeType::GetType(0)->GetName(), "Action");
    EXPECT_STREQ(ZFCurveNodeType::GetType(46)->GetName(), "Weight");
    EXPECT_EQ(ZFCurveNodeType::GetType(-1), nullptr);
    EXPECT_EQ(ZFCurveNodeType::GetType(47), nullptr);
    for (int i = 1; i < 47; ++i)
        EXPECT_LT(std::strcmp(ZFCurveNodeType::GetType(i - 1)->GetName(), ZFCurveNodeType::GetType(i)->GetName()), 0)
            << i;
    // Every registered type is found under its own name, and the constants are the registered objects.
    for (int i = 0; i < 47; ++i) {
        const ZFCurveNodeType* t = ZFCurveNodeType::GetType(i);
        EXPECT_EQ(ZFCurveNodeType::Find(t->GetName()), t);
    }
    EXPECT_EQ(ZFCurveNodeType::Find("Lcl Rotation"), kZFTypeLclRotation);
    EXPECT_EQ(ZFCurveNodeType::Find("Cone angle"), kZFTypeConeAngle);
}

TEST(ZFCurveNodeType, FindIsExactExceptForTrigger)
{
    EXPECT_EQ(ZFCurveNodeType::Find("Trigger"), kZFTypeAction);
    EXPECT_EQ(ZFCurveNodeType::Find("trigger"), nullptr);
    EXPECT_EQ(ZFCurveNodeType::Find("Trigger "), nullptr);
    EXPECT_EQ(ZFCurveNodeType::Find("Trig"), nullptr);
    EXPECT_EQ(ZFCurveNodeType::Find("number"), nullptr);
    EXPECT_EQ(ZFCurveNodeType::Find("Vector "), nullptr);
    EXPECT_EQ(ZFCurveNodeType::Find(""), nullptr);
    EXPECT_EQ(ZFCurveNodeType::Find(nullptr), nullptr);
    // Shorter prefix first.
    int vector = -1, vector4 = -1, color = -1, cone = -1;
    for (int i = 0; i < 47; ++i) {
        const std::string n = ZFCurveNodeType::GetType(i)->GetName();
        if (n == "Vector") vector = i;
        if (n == "Vector4") vector4 = i;
        if (n == "ColorAndAlpha") color = i;
        if (n == "Cone angle") cone = i;
    }
    EXPECT_LT(vector, vector4);
    EXPECT_LT(color, cone);
}

struct KindCase {
    const ZFCurveNodeType* const* type;
    int channels;
    int size;
    const char* base;
    bool discrete;
};

TEST(ZFCurveNodeType, KindsSizesBasesAndDiscreteTypes)
{
    const KindCase cases[] = {
        {&kZFTypeAction, 1, 8, "Number", true},        {&kZFTypeBool, 1, 8, "Number", true},
        {&kZFTypeEnum, 1, 8, "Number", true},          {&kZFTypeVisibility, 1, 8, "Number", true},
        {&kZFTypeInteger, 1, 8, "Number", true},       {&kZFTypeCameraIndex, 1, 8, "Number", true},
        {&kZFTypeFloat, 1, 8, "Number", false},        {&kZFTypeNumber, 1, 8, "Number", false},
        {&kZFTypeTime, 0, 8, "Time", false},           {&kZFTypeColor, 3, 24, "Vector", false},
        {&kZFTypeTranslationUV, 3, 24, "Vector", false}, {&kZFTypeVector, 3, 24, "Vector", false},
        {&kZFTypeQuaternion, 4, 32, "Vector4", false}, {&kZFTypeVector4, 4, 32, "Vector4", false},
        {&kZFTypeMatrix, 16, 128, "Matrix", false},    {&kZFTypeMatrixRotation, 16, 128, "Matrix", false},
    };
    for (const KindCase& c : cases) {
        const ZFCurveNodeType* t = *c.type;
        SCOPED_TRACE(t->GetName());
        EXPECT_EQ(t->GetChannelCount(), c.channels);
        EXPECT_EQ(t->GetValueSize(), c.size);
        EXPECT_STREQ(t->GetBaseType()->GetName(), c.base);
        EXPECT_EQ(t->IsDiscrete(), c.discrete);
    }
    int discrete = 0;
    for (int i = 0; i < 47; ++i) discrete += ZFCurveNodeType::GetType(i)->IsDiscrete();
    EXPECT_EQ(discrete, 6);
    EXPECT_EQ(kZFTypeNumber->GetBaseType(), kZFTypeNumber);
    EXPECT_EQ(kZFTypeTime->GetChannelType(), kZFTypeTime);
    EXPECT_EQ(kZFTypeLclRotation->GetChannelType(), kZFTypeNumber);
    EXPECT_EQ(kZFTypeMatrix->GetChannelType(), kZFTypeNumber);
}

TEST(ZFCurveNodeType, ChannelNames)
{
    EXPECT_STREQ(kZFTypeColor->GetChannelName(0), "r");
    EXPECT_STREQ(kZFTypeColor->GetChannelName(2), "b");
    EXPECT_STREQ(kZFTypeColor->GetChannelName(3), "?");
    EXPECT_STREQ(kZFTypeColor->GetChannelName(-1), "?");
    EXPECT_STREQ(kZFTypeColorAndAlpha->GetChannelName(3), "a");
    EXPECT_STREQ(kZFTypeTranslationUV->GetChannelName(1), "V");
    EXPECT_STREQ(kZFTypeTranslationUV->GetChannelName(2), "?");
    EXPECT_STREQ(kZFTypeHSB->GetChannelName(0), "H");
    EXPECT_STREQ(kZFTypeLclQuaternion->GetChannelName(3), "w");
    EXPECT_STREQ(kZFTypeTime->GetChannelName(0), "?");
    EXPECT_EQ(kZFTypeNumber->GetChannelName(0), nullptr);
    EXPECT_EQ(kZFTypeMatrixTranslation->GetChannelName(0), nullptr);
}

TEST(ZFCurveNodeType, VectorTextRoundTripAndCutting)
{
    const double v[3] = {1, 2, 3};
    char text[64];
    ASSERT_TRUE(kZFTypeVector->ToText(text, sizeof(text), v));
    EXPECT_STREQ(text, "{1.00,2.00,3.00}");
    EXPECT_EQ(std::strlen(text), 16u);
    char small[5];
    ASSERT_TRUE(kZFTypeVector->ToText(small, sizeof(small), v));
    EXPECT_STREQ(small, "{1.0");
    EXPECT_FALSE(kZFTypeVector->ToText(small, 0, v));

    const double m[16] = {1e300, -1e300, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    char matrix[32];
    ASSERT_TRUE(kZFTypeMatrix->ToText(matrix, sizeof(matrix), m)); // huge numbers are cut, not overrun
    EXPECT_EQ(std::strlen(matrix), 31u);

    double n = 7;
    ASSERT_TRUE(kZFTypeFloat->ToText(text, sizeof(text), &n));
    EXPECT_STREQ(text, "7.00");
}

struct ParseCase {
    const char* text;
    bool ok;
    double x, y, z;
};

TEST(ZFCurveNodeType, VectorParsing)
{
    const ParseCase cases[] = {
        {"{1,2,3}", true, 1, 2, 3},      {"{1, 2, 3}trailing", true, 1, 2, 3},
        {"{1 ,2,3}", false, 1, 9, 9},    {"{1,2}", false, 1, 2, 9},
        {"{1,2,3,}", false, 1, 2, 3},    {"1,2,3}", false, 9, 9, 9},
        {"{a,2,3}", false, 0, 9, 9},     {"{1,2,3", false, 1, 2, 3},
        {"", false, 9, 9, 9},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        double v[3] = {9, 9, 9};
        EXPECT_EQ(kZFTypeVector->FromText(c.text, v), c.ok);
        EXPECT_EQ(v[0], c.x);
        EXPECT_EQ(v[1], c.y);
        EXPECT_EQ(v[2], c.z);
    }
    double v[3] = {9, 9, 9};
    EXPECT_FALSE(kZFTypeVector->FromText(nullptr, v));
    double n = 5;
    EXPECT_TRUE(kZFTypeNumber->FromText("no number", &n));
    EXPECT_EQ(n, 0.0);
    EXPECT_TRUE(kZFTypeNumber->FromText("2.5", &n));
    EXPECT_EQ(n, 2.5);
}

TEST(ZFCurveNodeType, EqualityAndDefaults)
{
    const double a[3] = {0, 0, 0}, b[3] = {0.5, 0, 0};
    EXPECT_TRUE(kZFTypeLclTranslation->IsEqual(a, b, 0.5));
    EXPECT_FALSE(kZFTypeLclTranslation->IsEqual(a, b, 0.4));
    const QelTime t1(100), t2(101);
    EXPECT_FALSE(kZFTypeTime->IsEqual(&t1, &t2, 1e9));
    EXPECT_TRUE(kZFTypeTime->IsEqual(&t1, &t1, 0));
    double v[16];
    for (double& x : v) x = 3;
    EXPECT_TRUE(kZFTypeMatrix->GetDefaultValue(v));
    for (double x : v) EXPECT_EQ(x, 0.0);
    QelTime t(5);
    EXPECT_TRUE(kZFTypeTime->GetDefaultValue(&t));
    EXPECT_EQ(t.Get(), 0);
}

TEST(ZFCurveNodeType, BaseBehaviourAndTimeText)
{
    ZFCurveNodeType plain("Unregistered", false);
    double v = 4;
    char text[32] = "x";
    EXPECT_FALSE(plain.GetDefaultValue(&v));
    EXPECT_FALSE(plain.FromText("1", &v));
    EXPECT_FALSE(plain.ToText(text, sizeof(text), &v));
    EXPECT_EQ(plain.GetChannelName(0), nullptr);
    EXPECT_EQ(plain.GetChannelCount(), 0);
    EXPECT_EQ(plain.GetBaseType(), &plain);
    EXPECT_EQ(v, 4);
    EXPECT_EQ(ZFCurveNodeType::GetTypeCount(), 47);

    QelTime t;
    t.SetTime(0, 0, 1, 0);
    ASSERT_TRUE(kZFTypeTime->ToText(text, sizeof(text), &t));
    QelTime back(0);
    EXPECT_TRUE(kZFTypeTime->FromText(text, &back));
    EXPECT_EQ(back.Get(), t.Get()) << text;
}

} // namespace
