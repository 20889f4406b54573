// Property blocks, definitions and templates of version-7 files, binary and ASCII.
#include "QelReader7TestSupport.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/object/QelBlob.h"
#include "sdk/object/QelDateTime.h"
#include "sdk/object/QelDistance.h"
#include "sdk/object/QelHalfFloat.h"
#include "sdk/object/QelProperty.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace Reader7;

namespace {

using Reader7Properties = Reader7Test;

QelDateTime SampleDate() { return QelDateTime(24, 12, 2013, 18, 30, 15, 250); }

} // namespace

TEST_P(Reader7Properties, RecordsSetValuesFlagsLimitsAndEnumItems)
{
    const std::string date = SampleDate().ToString().Buffer();
    const unsigned char blob[5] = {1, 2, 3, 4, 5};
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"NodeAttribute"});
        Field(f, "Objects", [&] {
            Object(f, "NodeAttribute", 10, "Lamp", "Light", [&] {
                Properties(f, [&] {
                    P(f, "Intensity", "Number", "", "A+", 50.0);
                    P(f, "Bogus", "NoSuchType", "NoSuchEither", "A", 1.0);
                    P(f, "Missing|Child", "Number", "", "", 1.0);
                    P(f, "LockAll", "Number", "", "L", 1.0);
                    P(f, "Lock3", "Number", "", "L3M1", 1.0);
                    P(f, "Choice", "enum", "", "U", 2, "a~b~c");
                    P(f, "Group", "Compound", "", "");
                    P(f, "Group|Inner", "Number", "", "H", 4.5);
                    P(f, "Count", "int", "Integer", "", 7);
                    P(f, "Flag", "bool", "", "", true);
                    P(f, "Where", "Vector3D", "Vector", "", 1.0, 2.0, 3.0);
                    P(f, "Label", "ZString", "", "", "hello");
                    P(f, "Weird", "UnknownWord", "Number", "", 6.5);
                    P(f, "Limited", "Number", "", "U", 3.0, -1.0, 10.0);
                    P(f, "Length", "Distance", "", "", 2.5f, "m");
                    P(f, "Stamp", "DateTime", "", "", date);
                    P(f, "BadStamp", "DateTime", "", "", "not a date");
                    P(f, "Half", "HalfFloat", "", "", 1.5f);
                    P(f, "Big", "ULongLong", "", "", int64_t(1) << 40);
                    P(f, "When", "KTime", "Time", "", int64_t(46186158000LL));
                    P(f, "Pose", "Matrix", "", "", 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0, 11.0, 12.0,
                      13.0, 14.0, 15.0, 16.0);
                    Field(f, "P", [&] {
                        Entry(f, "BinaryData", RawBytes{blob, 3});
                        Entry(f, "BinaryData", RawBytes{blob + 3, 2});
                    }, "Data", "Blob", "", "", 5);
                });
            });
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelLight* light = QelCast<QelLight>(Member("Lamp"));
    ASSERT_NE(light, nullptr);

    EXPECT_DOUBLE_EQ(light->Intensity.Get<double>(), 50.0);
    EXPECT_TRUE(light->Intensity.GetFlag(kQelPropertyFlagAnimatable));
    EXPECT_TRUE(light->Intensity.GetFlag(kQelPropertyFlagAnimated));
    EXPECT_FALSE(light->Intensity.GetFlag(kQelPropertyFlagUserDefined));
    EXPECT_FALSE(light->Intensity.GetFlag(kQelPropertyFlagHidden));

    EXPECT_FALSE(light->FindProperty("Bogus").IsValid());
    EXPECT_FALSE(light->FindPropertyHierarchical("Missing|Child").IsValid());
    EXPECT_FALSE(light->FindProperty("Missing").IsValid());

    EXPECT_EQ(int(light->FindProperty("LockAll").GetFlags()) & 0x7F80, 0x780);
    EXPECT_EQ(int(light->FindProperty("Lock3").GetFlags()) & 0x7F80, 0x180 | 0x800);
    EXPECT_TRUE(light->FindProperty("LockAll").GetFlag(kQelPropertyFlagCreatedByReader));

    const QelProperty choice = light->FindProperty("Choice");
    ASSERT_TRUE(choice.IsValid());
    ASSERT_EQ(choice.GetEnumCount(), 3);
    EXPECT_STREQ(choice.GetEnumValue(0), "a");
    EXPECT_STREQ(choice.GetEnumValue(2), "c");
    EXPECT_EQ(choice.Get<int>(), 2);
    EXPECT_EQ(int(choice.GetFlags()) & 0x18, 0x18);

    const QelProperty inner = light->FindPropertyHierarchical("Group|Inner");
    ASSERT_TRUE(inner.IsValid());
    EXPECT_DOUBLE_EQ(inner.Get<double>(), 4.5);
    EXPECT_TRUE(inner.GetFlag(kQelPropertyFlagHidden));

    EXPECT_EQ(light->FindProperty("Count").Get<int>(), 7);
    EXPECT_TRUE(light->FindProperty("Flag").Get<bool>());
    const QelDouble3 where = light->FindProperty("Where").Get<QelDouble3>();
    EXPECT_EQ(where, QelDouble3(1.0, 2.0, 3.0));
    EXPECT_STREQ(light->FindProperty("Label").Get<QelString>().Buffer(), "hello");
    EXPECT_DOUBLE_EQ(light->FindProperty("Weird").Get<double>(), 6.5);

    const QelProperty limited = light->FindProperty("Limited");
    EXPECT_DOUBLE_EQ(limited.Get<double>(), 3.0);
    EXPECT_DOUBLE_EQ(limited.GetMinLimit(), -1.0);
    EXPECT_DOUBLE_EQ(limited.GetMaxLimit(), 10.0);

    const QelDistance length = light->FindProperty("Length").Get<QelDistance>();
    EXPECT_FLOAT_EQ(length.GetValue(), 2.5f);
    EXPECT_STREQ(length.GetUnitName().Buffer(), "m");
    EXPECT_EQ(light->FindProperty("Stamp").Get<QelDateTime>(), SampleDate());
    EXPECT_FALSE(light->FindProperty("BadStamp").Get<QelDateTime>().IsValid());
    EXPECT_FLOAT_EQ(light->FindProperty("Half").Get<QelHalfFloat>().ToFloat(), 1.5f);
    EXPECT_EQ(light->FindProperty("Big").Get<unsigned long long>(), 1ULL << 40);
    EXPECT_EQ(light->FindProperty("When").Get<QelTime>().Get(), 46186158000LL);
    const QelDouble4x4 pose = light->FindProperty("Pose").Get<QelDouble4x4>();
    EXPECT_DOUBLE_EQ(pose.data[0], 1.0);
    EXPECT_DOUBLE_EQ(pose.data[15], 16.0);

    const QelBlob data = light->FindProperty("Data").Get<QelBlob>();
    ASSERT_EQ(data.GetSize(), 5);
    EXPECT_EQ(std::memcmp(data.GetData(), blob, 5), 0);
}

// Names, type words and flag words of every length read whole, a compound's child under its
// parent whatever either name's length.
TEST_P(Reader7Properties, RecordTextsOfAnyLengthReadWhole)
{
    std::vector<std::string> names;
    for (size_t length : {1, 62, 63, 64, 65, 200})
        names.push_back(std::string(length - 1, char('a' + names.size())) + "Z");
    // A flag word padded with letters that mean nothing, so that it is long too.
    const std::string flags = std::string(90, 'x') + "AH";
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"NodeAttribute"});
        Field(f, "Objects", [&] {
            Object(f, "NodeAttribute", 10, "Lamp", "Light", [&] {
                Properties(f, [&] {
                    double value = 1.0;
                    for (const std::string& name : names) {
                        P(f, name.c_str(), "Compound", "", "");
                        for (const std::string& child : names)
                            P(f, (name + "|" + child).c_str(), "Number", "", flags.c_str(), value++);
                    }
                });
            });
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelLight* light = QelCast<QelLight>(Member("Lamp"));
    ASSERT_NE(light, nullptr);
    double value = 1.0;
    for (const std::string& name : names) {
        EXPECT_TRUE(light->FindProperty(name.c_str()).IsValid()) << name.size();
        for (const std::string& child : names) {
            const std::string path = name + "|" + child;
            const QelProperty property = light->FindPropertyHierarchical(path.c_str());
            ASSERT_TRUE(property.IsValid()) << name.size() << " " << child.size();
            EXPECT_DOUBLE_EQ(property.Get<double>(), value++);
            EXPECT_STREQ(property.GetNameAsCStr(), child.c_str());
            EXPECT_TRUE(property.GetFlag(kQelPropertyFlagAnimatable));
            EXPECT_TRUE(property.GetFlag(kQelPropertyFlagHidden));
            EXPECT_TRUE(property.GetFlag(kQelPropertyFlagCreatedByReader));
        }
    }
}

TEST_P(Reader7Properties, EnumListsLongerThanAnyRealOneAreCutWithAStatus)
{
    // Each item is checked against the ones before it: a list of thousands of items is cut.
    std::string many;
    for (int i = 0; i < 5000; ++i) many += "~~i" + std::to_string(i);
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"NodeAttribute"});
        Field(f, "Objects", [&] {
            Object(f, "NodeAttribute", 10, "Lamp", "Light", [&] {
                Properties(f, [&] {
                    P(f, "Few", "enum", "", "U", 1, "~a~~b~");
                    P(f, "Many", "enum", "", "U", 3, many);
                });
            });
        });
    });
    ASSERT_TRUE(Import());
    QelLight* light = QelCast<QelLight>(Member("Lamp"));
    ASSERT_NE(light, nullptr);
    const QelProperty few = light->FindProperty("Few");
    ASSERT_EQ(few.GetEnumCount(), 2);
    EXPECT_STREQ(few.GetEnumValue(0), "a");
    EXPECT_STREQ(few.GetEnumValue(1), "b");
    const QelProperty cut = light->FindProperty("Many");
    ASSERT_EQ(cut.GetEnumCount(), 4096);
    EXPECT_STREQ(cut.GetEnumValue(4095), "i4095");
    EXPECT_EQ(cut.Get<int>(), 3);
    EXPECT_EQ(status.GetCode(), 1);
    EXPECT_STREQ(status.GetErrorString(), "Property Many: more than 4096 enum items, the rest left out");
}

TEST_P(Reader7Properties, BlobSizesTheirChunksDoNotHoldAreRefusedBeforeAllocating)
{
    // A blob is made at its declared size: a large size must be held by its chunks.
    const int large = (1 << 20) + 10;
    const std::vector<unsigned char> bytes(size_t(large), 7);
    const unsigned char few[3] = {1, 2, 3};
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"NodeAttribute"});
        Field(f, "Objects", [&] {
            Object(f, "NodeAttribute", 10, "Lamp", "Light", [&] {
                Properties(f, [&] {
                    Field(f, "P", [&] { Entry(f, "BinaryData", RawBytes{few, 3}); }, "Huge", "Blob", "", "", 1 << 30);
                    Field(f, "P", [&] {
                        // In pieces an ASCII file takes.
                        for (int at = 0; at < large; at += 2048)
                            Entry(f, "BinaryData", RawBytes{bytes.data() + at, std::min(2048, large - at)});
                    }, "Held", "Blob", "", "", large);
                    // Small sizes keep their zero-filled tail, as before.
                    Field(f, "P", [&] { Entry(f, "BinaryData", RawBytes{few, 3}); }, "Short", "Blob", "", "", 5);
                });
            });
        });
    });
    ASSERT_TRUE(Import());
    EXPECT_EQ(status.GetCode(), 1);
    EXPECT_STREQ(status.GetErrorString(), "Error decoding binary data chunk");
    QelObject* light = Member("Lamp");
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->FindProperty("Huge").Get<QelBlob>().GetSize(), 0);
    const QelBlob held = light->FindProperty("Held").Get<QelBlob>();
    ASSERT_EQ(held.GetSize(), large);
    EXPECT_EQ(static_cast<const unsigned char*>(held.GetData())[large - 1], 7);
    const QelBlob shortBlob = light->FindProperty("Short").Get<QelBlob>();
    ASSERT_EQ(shortBlob.GetSize(), 5);
    EXPECT_EQ(static_cast<const unsigned char*>(shortBlob.GetData())[2], 3);
}

TEST_P(Reader7Properties, TemplatesGiveDefaultsThatRecordsOverride)
{
    auto templates = [&](QelNativeFile& f, double visibility, double extra) {
        Field(f, "PropertyTemplate", [&] {
            Properties(f, [&] {
                P(f, "Visibility", "Visibility", "", "A", visibility);
                P(f, "Extra", "Number", "", "", extra);
                P(f, "Show", "bool", "", "", true);
            });
        }, "QelNode");
    };
    Write([&](QelNativeFile& f) {
        Documents(f);
        Field(f, "Definitions", [&] {
            Entry(f, "Version", 100);
            Field(f, "ObjectType", [&] { Entry(f, "Count", 0); }, "Character");
            // Passed over with its template: the word is "Constraint" already.
            Field(f, "ObjectType", [&] { templates(f, 0.9, 1.0); }, "Constraint");
            Field(f, "ObjectType", [&] {
                Entry(f, "Count", 2);
                templates(f, 0.25, 9.0);
                templates(f, 0.5, 2.0); // a second template of the class is not used
                Field(f, "PropertyTemplate", [&] { Properties(f, [&] {}); }, "NoSuchClass");
            }, "Model");
        });
        Field(f, "Objects", [&] {
            Object(f, "Model", 1, "Plain", "Null");
            Object(f, "Model", 2, "Own", "Null", [&] {
                Properties(f, [&] { P(f, "Visibility", "Visibility", "", "", 0.75); });
            });
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelNode* plain = scene->FindNodeByName("Plain");
    QelNode* own = scene->FindNodeByName("Own");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_DOUBLE_EQ(plain->Visibility.Get<double>(), 0.25);
    EXPECT_TRUE(plain->Visibility.GetFlag(kQelPropertyFlagAnimatable));
    EXPECT_DOUBLE_EQ(plain->FindProperty("Extra").Get<double>(), 9.0);
    EXPECT_DOUBLE_EQ(own->Visibility.Get<double>(), 0.75);
    EXPECT_DOUBLE_EQ(own->FindProperty("Extra").Get<double>(), 9.0);
    // A template value equal to the class default changes nothing visible either way.
    EXPECT_TRUE(plain->Show.Get<bool>());
}

TEST_P(Reader7Properties, TemplateOfAnotherClassOrInheritedValuesChangeNothing)
{
    Write([&](QelNativeFile& f) {
        Documents(f);
        Field(f, "Definitions", [&] {
            Field(f, "ObjectType", [&] {
                // A template for the base class only: nodes have a template of their own class or none.
                Field(f, "PropertyTemplate", [&] {
                    Properties(f, [&] { P(f, "Extra", "Number", "", "", 3.0); });
                }, "QelObject");
            }, "Model");
        });
        Field(f, "Objects", [&] { Object(f, "Model", 1, "Cube", "Mesh"); });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelNode* cube = scene->FindNodeByName("Cube");
    ASSERT_NE(cube, nullptr);
    EXPECT_FALSE(cube->FindProperty("Extra").IsValid());
}

INSTANTIATE_TEST_SUITE_P(Encodings, Reader7Properties, ::testing::Values(true, false), Reader7EncodingName);
