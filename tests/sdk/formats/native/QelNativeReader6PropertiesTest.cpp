// Property blocks of version-6 files ("Properties60" and "Properties70" lines), definitions with
// their templates, binary and ASCII.
#include "QelReader6TestSupport.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/object/QelBlob.h"
#include "sdk/object/QelDistance.h"
#include "sdk/object/QelHalfFloat.h"
#include "sdk/object/QelProperty.h"
#include "sdk/rigging/QelConstraint.h"
#include "sdk/scene/QelScene.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNull.h"

#include <string>
#include <vector>

using namespace Reader6;

namespace {

using Reader6Properties = Reader6Test;

// One user property line written both ways: the value and, for "U" lines, its limits or items.
struct LineCase {
    const char* name;
    const char* type;
    const char* flags;
    std::function<void(QelNativeFile&)> values;
    std::function<void(const QelProperty&)> check;
};

} // namespace

TEST_P(Reader6Properties, LinesOfEveryValueTypeInBothBlockForms)
{
    const std::vector<LineCase> cases = {
        {"Count", "int", "U", [](QelNativeFile& f) { Reader7::Put(f, 7); Reader7::Put(f, 1); Reader7::Put(f, 9); },
         [](const QelProperty& p) {
             EXPECT_EQ(p.Get<int>(), 7);
             EXPECT_DOUBLE_EQ(p.GetMinLimit(), 1.0);
             EXPECT_DOUBLE_EQ(p.GetMaxLimit(), 9.0);
         }},
        {"Limited", "Number", "AU", [](QelNativeFile& f) { Reader7::Put(f, 1.5); Reader7::Put(f, 0.0); Reader7::Put(f, 10.0); },
         [](const QelProperty& p) {
             EXPECT_DOUBLE_EQ(p.Get<double>(), 1.5);
             EXPECT_DOUBLE_EQ(p.GetMinLimit(), 0.0);
             EXPECT_DOUBLE_EQ(p.GetMaxLimit(), 10.0);
             EXPECT_TRUE(p.GetFlag(kQelPropertyFlagAnimatable));
             EXPECT_TRUE(p.GetFlag(kQelPropertyFlagUserDefined));
         }},
        {"Flag", "bool", "H", [](QelNativeFile& f) { Reader7::Put(f, 1); },
         [](const QelProperty& p) {
             EXPECT_TRUE(p.Get<bool>());
             EXPECT_TRUE(p.GetFlag(kQelPropertyFlagHidden));
             EXPECT_FALSE(p.GetFlag(kQelPropertyFlagUserDefined));
         }},
        {"Where", "Vector3D", "A+", [](QelNativeFile& f) { Reader7::Put(f, 1.0); Reader7::Put(f, 2.0); },
         [](const QelProperty& p) {
             const QelDouble3 v = p.Get<QelDouble3>();
             EXPECT_DOUBLE_EQ(v[1], 2.0);
             EXPECT_DOUBLE_EQ(v[2], 0.0) << "a missing value reads as 0";
             EXPECT_TRUE(p.GetFlag(kQelPropertyFlagAnimated));
         }},
        {"Label", "ZString", "", [](QelNativeFile& f) { Reader7::Put(f, "hello"); },
         [](const QelProperty& p) { EXPECT_STREQ(p.Get<QelString>().Buffer(), "hello"); }},
        {"Choice", "enum", "U", [](QelNativeFile& f) { Reader7::Put(f, 1); Reader7::Put(f, "a~b~"); },
         [](const QelProperty& p) {
             EXPECT_EQ(p.GetEnumCount(), 2) << "a trailing separator adds no empty item";
             EXPECT_STREQ(p.GetEnumValue(1), "b");
             EXPECT_EQ(p.Get<int>(), 1);
         }},
        {"Leading", "enum", "U", [](QelNativeFile& f) { Reader7::Put(f, 0); Reader7::Put(f, "~x"); },
         [](const QelProperty& p) {
             EXPECT_EQ(p.GetEnumCount(), 2) << "a leading separator gives an empty first item";
             EXPECT_STREQ(p.GetEnumValue(0), "");
         }},
        {"Length", "Distance", "", [](QelNativeFile& f) { Reader7::Put(f, 2.5f); Reader7::Put(f, "m"); },
         [](const QelProperty& p) { EXPECT_FLOAT_EQ(p.Get<QelDistance>().GetValue(), 2.5f); }},
        {"Half", "HalfFloat", "", [](QelNativeFile& f) { Reader7::Put(f, 1.5f); },
         [](const QelProperty& p) { EXPECT_FLOAT_EQ(p.Get<QelHalfFloat>().ToFloat(), 1.5f); }},
        {"Big", "ULongLong", "", [](QelNativeFile& f) { Reader7::Put(f, int64_t(1) << 40); },
         [](const QelProperty& p) { EXPECT_EQ(p.Get<unsigned long long>(), 1ULL << 40); }},
        {"Pose", "Matrix", "", [](QelNativeFile& f) { for (int i = 0; i < 16; ++i) Reader7::Put(f, double(i)); },
         [](const QelProperty& p) { EXPECT_DOUBLE_EQ(p.Get<QelDouble4x4>().data[15], 15.0); }},
        {"Unknown", "NoSuchType", "U", [](QelNativeFile& f) { Reader7::Put(f, 1.0); },
         [](const QelProperty& p) { EXPECT_FALSE(p.IsValid()) << "a line of an unknown type is skipped"; }},
    };
    for (const bool seventy : {false, true}) {
        SCOPED_TRACE(seventy ? "Properties70" : "Properties60");
        Write6([&](QelNativeFile& f) {
            Definitions(f, {"Model"});
            Field(f, "Objects", [&] {
                Object(f, "Model", "Holder", "Null", [&] {
                    Field(f, seventy ? "Properties70" : "Properties60", [&] {
                        for (const LineCase& c : cases) {
                            f.BeginWriteField("Property");
                            f.WriteString(c.name);
                            f.WriteString(c.type);
                            if (seventy) f.WriteString("");
                            f.WriteString(c.flags);
                            c.values(f);
                            f.EndWriteField();
                        }
                    });
                });
            });
        });
        ASSERT_TRUE(Import()) << status.GetErrorString();
        QelNode* node = scene->FindNodeByName("Holder");
        ASSERT_NE(node, nullptr);
        for (const LineCase& c : cases) {
            SCOPED_TRACE(c.name);
            const QelProperty p = node->FindProperty(c.name);
            c.check(p);
            if (p.IsValid()) EXPECT_TRUE(p.GetFlag(kQelPropertyFlagCreatedByReader));
        }
    }
}

TEST_P(Reader6Properties, DataTypeWordHierarchyAttributeLinesAndBlobs)
{
    const unsigned char bytes[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    Write6([&](QelNativeFile& f) {
        Definitions(f, {"Model", "NodeAttribute"});
        Field(f, "Objects", [&] {
            Object(f, "NodeAttribute", "LampShape", "Light");
            Object(f, "Model", "Lamp", "Light", [&] {
                Properties70(f, [&] {
                    // The third word decides the type: a double, not a string.
                    Property70(f, "Typed", "ZString", "Number", "", 4.5);
                    Property70(f, "Group", "Compound", "", "");
                    Property70(f, "Group|Inner", "Number", "", "", 2.0);
                    Property70(f, "Missing|Child", "Number", "", "", 3.0);
                    // Attribute lines are skipped by the model's own block.
                    Property70(f, "Intensity", "Number", "", "N", 77.0);
                    Field(f, "Property", [&] {
                        Entry(f, "BinaryData", RawBytes{bytes, 7});
                        Entry(f, "BinaryData", RawBytes{bytes + 7, 5});
                    }, "Data", "Blob", "", "", 10);
                    Field(f, "Property", [] {}, "Empty", "Blob", "", "", 0);
                });
            });
        });
        Field(f, "Connections", [&] { Connect(f, "OO", "NodeAttribute::LampShape", "Model::Lamp"); });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelNode* node = scene->FindNodeByName("Lamp");
    ASSERT_NE(node, nullptr);
    EXPECT_DOUBLE_EQ(node->FindProperty("Typed").Get<double>(), 4.5);
    EXPECT_DOUBLE_EQ(node->FindPropertyHierarchical("Group|Inner").Get<double>(), 2.0);
    EXPECT_TRUE(node->FindProperty("Missing|Child").IsValid()) << "without its parent the whole name is one property";
    EXPECT_FALSE(node->FindProperty("Intensity").IsValid());
    const QelBlob blob = node->FindProperty("Data").Get<QelBlob>();
    ASSERT_EQ(blob.GetSize(), 10) << "the declared size bounds the chunks";
    EXPECT_EQ(static_cast<const unsigned char*>(blob.GetData())[9], 10);
    EXPECT_EQ(node->FindProperty("Empty").Get<QelBlob>().GetSize(), 0);
}

TEST_P(Reader6Properties, DefinitionsKeepTheFirstTemplateAndCharactersAreConstraints)
{
    Write6([&](QelNativeFile& f) {
        // "Character" stands for "Constraint": the later "Constraint" entry and its templates are skipped.
        Definitions(f, {"Model", "Character", "Constraint"}, [&](const char* type) {
            if (std::string(type) != "Model") return;
            Field(f, "PropertyTemplate", [&] {
                Properties60(f, [&] {
                    Property60(f, "Visibility", "Visibility", "", 0.25);
                    Property60(f, "FromTemplate", "Number", "U", 8.0, 0.0, 9.0);
                });
            }, "QelNode");
            Field(f, "PropertyTemplate", [&] {
                Properties60(f, [&] { Property60(f, "Visibility", "Visibility", "", 0.75); });
            }, "QelNode");
            Field(f, "PropertyTemplate", [&] {}, "NoSuchClass");
        });
        Field(f, "Objects", [&] {
            Object(f, "Model", "Plain", "Null");
            Object(f, "Constraint", "Hero", "Character");
            Object(f, "Model", "Own", "Null", [&] {
                Properties60(f, [&] { Property60(f, "Visibility", "Visibility", "", 0.5); });
            });
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelNode* plain = scene->FindNodeByName("Plain");
    QelNode* own = scene->FindNodeByName("Own");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_DOUBLE_EQ(plain->Visibility.Get<double>(), 0.25) << "the first template of a class wins";
    EXPECT_DOUBLE_EQ(own->Visibility.Get<double>(), 0.5) << "a value the object sets beats the template";
    EXPECT_DOUBLE_EQ(plain->FindProperty("FromTemplate").Get<double>(), 8.0) << "missing properties are made";
    EXPECT_EQ(scene->GetCharacterCount(), 1) << "character records are read as constraint records";
}

INSTANTIATE_TEST_SUITE_P(Encodings, Reader6Properties, ::testing::Bool(), Reader7EncodingName);
