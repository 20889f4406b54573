#include "sdk/object/QelDataType.h"

#include "sdk/core/QelNamePool.h"
#include "sdk/core/QelString.h"

#include <gtest/gtest.h>

#include <set>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The registry as the first manager leaves it, and emptied again as the last one does.
class QelDataTypeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QelNamePool::Create();
        QelDataTypeRegistry::Initialize();
    }
    void TearDown() override
    {
        QelDataTypeRegistry::Terminate();
        QelNamePool::Destroy();
    }

    static std::string NameOf(const QelDataType& type) { return type.GetName(); }
};

} // namespace

TEST_F(QelDataTypeTest, TableIsRegisteredInOrderWithUniqueNames)
{
    ASSERT_EQ(QelDataTypeRegistry::GetCount(), 112);
    ASSERT_EQ(kQelStandardDataTypeCount, 112);
    std::set<std::string> lowerNames;
    for (int i = 0; i < QelDataTypeRegistry::GetCount(); ++i) {
        const QelDataType& listed = QelDataTypeRegistry::GetAt(i);
        ASSERT_TRUE(listed.IsValid()) << i;
        EXPECT_EQ(listed.GetId(), 0); // the root of its own page
        EXPECT_EQ(listed, QelGetStandardDataType(QelStandardDataType(i))) << i;
        EXPECT_TRUE(lowerNames.insert(QelString(listed.GetName()).ToLower().Buffer()).second) << listed.GetName();
        EXPECT_GE(int(listed.GetType()), 0);
        EXPECT_LT(int(listed.GetType()), int(kQelValueTypeCount));
    }
    struct Row {
        QelStandardDataType row;
        const char* name;
        QelValueType type;
    } const rows[] = {
        {kQelDataTypeByte, "Byte", kQelValueByte},
        {kQelDataTypeStringlist, "stringlist", kQelValueEnum},
        {kQelDataTypeTimeCode, "TimeCode", kQelValueVector}, // three doubles, not a time
        {kQelDataTypeAction, "Action", kQelValueBool},
        {kQelDataTypeEvent, "event", kQelValueUndefined},
        {kQelDataTypeCompound, "Compound", kQelValueUndefined},
        {kQelDataTypeColor, "Color", kQelValueVector},
        {kQelDataTypeLclTranslation, "Lcl Translation", kQelValueVector},
        {kQelDataTypeMatrixScaling, "Matrix Scaling", kQelValueMatrix},
        {kQelDataTypeUnknownTexture, "Unknown texture", kQelValueVector},
        {kQelDataTypeLayerElementUndefined, "LayerElementUndefined", kQelValueUndefined},
        {kQelDataTypeLayerElementUV, "LayerElementUV", kQelValueVector2},
        {kQelDataTypeLayerElementHole, "LayerElementHole", kQelValueBool},
        {kQelDataTypeConeAngle, "Cone angle", kQelValueNumber},
        {kQelDataTypeVisibility, "Visibility", kQelValueNumber},
        {kQelDataTypeVisibilityInheritance, "Visibility Inheritance", kQelValueBool},
        {kQelDataTypeLookAt, "Look at", kQelValueVector},
        {kQelDataTypePresets, "Presets", kQelValueEnum},
        {kQelDataTypeAlias, "Alias", kQelValueEnum},
    };
    for (const Row& r : rows) {
        const QelDataType& type = QelGetStandardDataType(r.row);
        EXPECT_EQ(NameOf(type), r.name);
        EXPECT_EQ(type.GetType(), r.type) << r.name;
    }
    EXPECT_EQ(NameOf(QelDataTypeRegistry::GetAt(111)), "Alias");
    // Out of range: the invalid type, not memory past the list.
    EXPECT_FALSE(QelDataTypeRegistry::GetAt(112).IsValid());
    EXPECT_FALSE(QelDataTypeRegistry::GetAt(-1).IsValid());
    EXPECT_FALSE(QelGetStandardDataType(QelStandardDataType(112)).IsValid());
    // Same value type, different data types.
    EXPECT_NE(QelGetStandardDataType(kQelDataTypeColor), QelGetStandardDataType(kQelDataTypeVector));
}

TEST_F(QelDataTypeTest, ValueTypeGivesItsBaseDataType)
{
    const char* const names[] = {nullptr,     "Byte",   "UByte",   "Short",   "UShort",   "UInteger",
                                 "LongLong",  "ULongLong", "HalfFloat", "Bool", "Integer", "Float",
                                 "Number",    "Vector2", "Vector",  "Vector4", "Matrix",   "Enum",
                                 "ZString",   "Time",   "Reference", "Blob",   "Distance", "DateTime"};
    for (int code = 1; code < kQelValueTypeCount; ++code) {
        const QelDataType& type = QelGetDataTypeFromValueType(QelValueType(code));
        EXPECT_EQ(NameOf(type), names[code]);
        EXPECT_EQ(int(type.GetType()), code);
        // The value-type name table agrees with the base data types.
        EXPECT_STREQ(QelValueTypeName(QelValueType(code)), names[code]);
    }
    EXPECT_FALSE(QelGetDataTypeFromValueType(kQelValueUndefined).IsValid());
    EXPECT_FALSE(QelGetDataTypeFromValueType(QelValueType(24)).IsValid());
    EXPECT_FALSE(QelGetDataTypeFromValueType(QelValueType(-3)).IsValid());
}

TEST_F(QelDataTypeTest, LookupByNameAndOldNames)
{
    struct Case {
        const char* name;
        const char* found; // null: invalid
    } const cases[] = {
        {"Vector", "Vector"},
        {"VECTOR", "Vector"},           // registered names ignore case
        {"lcl translation", "Lcl Translation"},
        {"bool", "Bool"},               // found in the registry itself
        {"enum", "Enum"},
        {"float", "Float"},
        {"int", "Integer"},             // older file names, exact case
        {"Int", nullptr},
        {"INT", nullptr},
        {"ColorRGB", "Color"},
        {"ColorRGBA", "ColorAndAlpha"},
        {"colorrgb", nullptr},
        {"ZTime", "Time"},
        {"ZTimeCode", "TimeCode"},
        {"double", "Number"},
        {"Vector2D", "Vector2"},
        {"Vector3D", "Vector"},
        {"Vector4D", "Vector4"},
        {"matrix4x4", "Matrix"},
        {"Matrix4x4", nullptr},
        {"NoSuchType", nullptr},
        {"", nullptr},
        {nullptr, nullptr},
    };
    // Asked for again and again, in both directions, as a file's records ask: every answer stays.
    std::vector<Case> asked(std::begin(cases), std::end(cases));
    asked.insert(asked.end(), std::rbegin(cases), std::rend(cases));
    asked.insert(asked.end(), std::begin(cases), std::end(cases));
    for (const Case& c : asked) {
        const QelDataType type = QelGetDataTypeFromName(nullptr, c.name);
        const char* label = c.name ? c.name : "(null)";
        if (!c.found) {
            EXPECT_FALSE(type.IsValid()) << label;
            EXPECT_EQ(type, QelDataType()) << label;
            continue;
        }
        ASSERT_TRUE(type.IsValid()) << label;
        EXPECT_EQ(NameOf(type), c.found) << label;
        EXPECT_EQ(type, QelDataTypeRegistry::FindByName(c.found)) << label;
    }
}

TEST_F(QelDataTypeTest, CreateDataTypeRegistersNewNamesOnly)
{
    const int count = QelDataTypeRegistry::GetCount();
    EXPECT_FALSE(QelGetDataTypeFromName(nullptr, "MyWeight").IsValid());
    QelDataType fresh = QelDataTypeRegistry::CreateDataType("MyWeight", kQelValueFloat);
    ASSERT_TRUE(fresh.IsValid());
    EXPECT_EQ(QelDataTypeRegistry::GetCount(), count + 1);
    EXPECT_EQ(QelDataTypeRegistry::GetAt(count), fresh);
    EXPECT_EQ(QelGetDataTypeFromName(nullptr, "myweight"), fresh);
    EXPECT_EQ(QelGetDataTypeFromName(nullptr, "MyWeight"), fresh);
    EXPECT_EQ(fresh.GetType(), kQelValueFloat);

    // A known name (in any case) builds a new, unregistered type that the caller owns.
    QelDataType again = QelDataTypeRegistry::CreateDataType("COLOR", kQelValueVector);
    ASSERT_TRUE(again.IsValid());
    EXPECT_NE(again, QelGetStandardDataType(kQelDataTypeColor));
    EXPECT_EQ(QelDataTypeRegistry::GetCount(), count + 1);
    EXPECT_EQ(QelGetDataTypeFromName(nullptr, "Color"), QelGetStandardDataType(kQelDataTypeColor));
    again.Destroy();
    EXPECT_FALSE(again.IsValid());

    // A type built over another takes its value type.
    QelDataType derived = QelDataType::Create("Tint", QelGetStandardDataType(kQelDataTypeColor));
    ASSERT_TRUE(derived.IsValid());
    EXPECT_EQ(NameOf(derived), "Tint");
    EXPECT_EQ(derived.GetType(), kQelValueVector);
    derived.Destroy();

    const QelDataType invalid;
    EXPECT_EQ(invalid.GetType(), kQelValueUndefined);
    EXPECT_STREQ(invalid.GetName(), "");
}

TEST_F(QelDataTypeTest, TextureChannelsFollowTheirRows)
{
    const char* const channels[kQelTextureChannelCount] = {
        "Diffuse",    "DiffuseFactor", "Emissive",    "EmissiveFactor",     "Ambient",    "AmbientFactor",
        "Specular",   "SpecularFactor", "Shininess",  "NormalMap",          "Bump",       "Transparent",
        "TransparencyFactor", "Reflection", "ReflectionFactor", "Displacement", "VectorDisplacement"};
    for (int i = 0; i < kQelTextureChannelCount; ++i) {
        EXPECT_EQ(QelGetTextureChannelDataType(i), QelGetDataTypeFromName(nullptr, channels[i])) << channels[i];
        EXPECT_TRUE(QelGetTextureChannelDataType(i).IsValid());
    }
    EXPECT_FALSE(QelGetTextureChannelDataType(kQelTextureChannelCount).IsValid());
    EXPECT_FALSE(QelGetTextureChannelDataType(-1).IsValid());
}

TEST_F(QelDataTypeTest, FileTypeNames)
{
    struct Case {
        QelStandardDataType row;
        const char* written;
    } const cases[] = {
        {kQelDataTypeBool, "bool"},
        {kQelDataTypeInteger, "int"},
        {kQelDataTypeColor, "ColorRGB"},
        {kQelDataTypeColorAndAlpha, "ColorRGBA"},
        {kQelDataTypeTime, "ZTime"},
        {kQelDataTypeNumber, "double"},
        {kQelDataTypeVector, "Vector3D"},
        {kQelDataTypeMatrix, "matrix4x4"},
        {kQelDataTypeVisibilityInheritance, "Visibility Inheritance"},
        // Not listed: the first listed type of the same value type.
        {kQelDataTypeLayerElementHole, "Action"},
        {kQelDataTypeLclTranslation, "ColorRGB"},
        {kQelDataTypeVisibility, "double"},
        {kQelDataTypeReference, "ReferenceProperty"},
        {kQelDataTypeUrl, "ZString"},
        {kQelDataTypeLayerElementUndefined, "event"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(QelGetStandardDataType(c.row).GetFileTypeName(), c.written)
            << QelGetStandardDataType(c.row).GetName();
    EXPECT_STREQ(QelDataType().GetFileTypeName(), "unknown");
}

TEST_F(QelDataTypeTest, TerminateEmptiesAndInitializeRefills)
{
    EXPECT_TRUE(QelGetDataTypeFromName(nullptr, "Vector").IsValid());
    QelDataTypeRegistry::Terminate();
    EXPECT_EQ(QelDataTypeRegistry::GetCount(), 0);
    EXPECT_FALSE(QelGetStandardDataType(kQelDataTypeVector).IsValid());
    EXPECT_FALSE(QelGetTextureChannelDataType(0).IsValid());
    // Neither registered names nor older names resolve while the table is empty.
    EXPECT_FALSE(QelGetDataTypeFromName(nullptr, "Vector").IsValid());
    EXPECT_FALSE(QelGetDataTypeFromName(nullptr, "Vector3D").IsValid());
    EXPECT_FALSE(QelGetDataTypeFromValueType(kQelValueVector).IsValid());

    QelDataTypeRegistry::Initialize();
    EXPECT_EQ(QelDataTypeRegistry::GetCount(), 112);
    EXPECT_EQ(NameOf(QelGetDataTypeFromName(nullptr, "Vector3D")), "Vector");
    // Filling again is a no-op for known names.
    QelDataTypeRegistry::Initialize();
    EXPECT_EQ(QelDataTypeRegistry::GetCount(), 112);
}
