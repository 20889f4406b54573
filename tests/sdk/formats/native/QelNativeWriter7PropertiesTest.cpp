// Property records of the version-7 writer: names, type names, flag letters, values and limits by
// value type, enum lists, binary data in pieces, and which properties a block leaves out.
#include "QelWriter7TestSupport.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/object/QelBlob.h"

#include <cmath>

using namespace QelWriter7Test;

namespace {

using Values = std::vector<std::string>;

class Writer7Properties : public Writer7Fixture {
protected:
    void SetUp() override
    {
        Writer7Fixture::SetUp();
        holder = QelObject::Create(manager, "Holder");
        ASSERT_TRUE(scene->AddMember(holder));
    }
    QelProperty Add(const char* name, QelStandardDataType type, int flags = 0)
    {
        QelProperty p = QelProperty::Create(holder, QelGetStandardDataType(type), name, "", false);
        EXPECT_TRUE(p.IsValid());
        if (flags) p.ModifyFlag(QelPropertyFlags(flags), true);
        return p;
    }
    // The holder's record of the file, in binary (mode 1) or ASCII (mode 0).
    FileRecord Holder(int mode = 1)
    {
        EXPECT_TRUE(Write(scene, "props.qel", mode)) << status.GetErrorString();
        const FileRecord tree = Read("props.qel");
        return tree["Objects"].Find("Object", "Holder");
    }

    QelObject* holder = nullptr;
};

} // namespace

TEST_F(Writer7Properties, RecordsNameTheirTypesFlagsAndValues)
{
    Add("Size", kQelDataTypeVector).Set(QelDouble3(1, 2, 3));
    Add("Lcl Translation", kQelDataTypeLclTranslation, kQelPropertyFlagAnimatable).Set(QelDouble3(4, 5, 6));
    Add("Moving", kQelDataTypeLclRotation, kQelPropertyFlagAnimatable | kQelPropertyFlagAnimated);
    Add("Flag", kQelDataTypeBool).Set(true);
    Add("Locked", kQelDataTypeInteger, 0x780).Set(3);
    Add("Lock10", kQelDataTypeInteger, 10 << 7);
    Add("Muted", kQelDataTypeNumber, 3 << 11 | kQelPropertyFlagHidden);
    Add("Count", kQelDataTypeUShort).Set<unsigned short>(1234);
    Add("Big", kQelDataTypeULongLong).Set<unsigned long long>(18446744073709551615ull);
    Add("Label", kQelDataTypeZString).Set(QelString("text with \"quotes\""));
    Add("Path", kQelDataTypeUrl).Set(QelString("/a/b"));
    Add("Object", kQelDataTypeObject);
    Add("Group", kQelDataTypeCompound);
    // Not in the table of file type names: the first row of the same value type names it.
    QelDataType custom = manager->CreateDataType("MyToggle", kQelValueBool);
    QelProperty toggle = QelProperty::Create(holder, custom, "Toggle", "", false);
    toggle.Set(true);

    const FileRecord record = Holder();
    struct Row {
        const char* name;
        Values values;
    };
    const Row rows[] = {
        {"Size", {"Size", "Vector3D", "Vector", "", "1", "2", "3"}},
        {"Lcl Translation", {"Lcl Translation", "Lcl Translation", "", "A", "4", "5", "6"}},
        {"Moving", {"Moving", "Lcl Rotation", "", "A+", "0", "0", "0"}},
        {"Flag", {"Flag", "bool", "", "", "1"}},
        {"Locked", {"Locked", "int", "Integer", "L", "3"}},
        {"Lock10", {"Lock10", "int", "Integer", "La", "0"}},
        {"Muted", {"Muted", "double", "Number", "HM3", "0"}},
        {"Count", {"Count", "UShort", "", "", "1234"}},
        {"Label", {"Label", "ZString", "", "", "text with \"quotes\""}},
        {"Path", {"Path", "ZString", "Url", "", "/a/b"}},
        {"Object", {"Object", "object", "", ""}},
        {"Group", {"Group", "Compound", "", ""}},
        {"Toggle", {"Toggle", "Action", "MyToggle", "", "1"}},
    };
    for (const Row& row : rows) EXPECT_EQ(record.Property(row.name).values, row.values) << row.name;
    EXPECT_EQ(record.Property("Big").values.size(), 5u);
    EXPECT_EQ(record.Property("Big").types, "SSSSL");
    EXPECT_EQ(record.Property("Flag").types, "SSSSI");
    EXPECT_EQ(record.Property("Count").types, "SSSSY");
}

TEST_F(Writer7Properties, ASCIIRecordsCarryTheSameValues)
{
    Add("Size", kQelDataTypeVector).Set(QelDouble3(0.1, -2.5, 1e300));
    Add("Label", kQelDataTypeZString).Set(QelString("a \"b\" c"));
    Add("Ratio", kQelDataTypeFloat).Set(0.3f);
    const FileRecord binary = Holder(1);
    const FileRecord ascii = Holder(0);
    for (const char* name : {"Size", "Label", "Ratio"})
        EXPECT_EQ(binary.Property(name).values, ascii.Property(name).values) << name;
}

TEST_F(Writer7Properties, OwnLimitsFollowTheValueAndTheScaleKeepsItsLimits)
{
    const int flags = kQelPropertyFlagAnimatable | kQelPropertyFlagUserDefined;
    QelProperty open = Add("Open", kQelDataTypeNumber, flags);
    open.Set(2.5);
    QelProperty bounded = Add("Bounded", kQelDataTypeNumber, flags);
    bounded.Set(1.0);
    bounded.SetMinLimit(-1.0);
    QelProperty small = Add("Small", kQelDataTypeInteger, flags);
    small.Set(7);
    small.SetLimits(-3.9, 100.0);
    QelProperty ratio = Add("Ratio", kQelDataTypeFloat, flags);
    ratio.Set(0.5f);
    QelProperty plain = Add("Plain", kQelDataTypeNumber, kQelPropertyFlagUserDefined);
    plain.Set(4.0);

    const FileRecord record = Holder();
    EXPECT_EQ(record.Property("Open").values, (Values{"Open", "Number", "", "AU", "2.5", "2.5", "2.5"}));
    // One finite limit: the limits as the property holds them.
    const Values boundedValues = record.Property("Bounded").values;
    ASSERT_EQ(boundedValues.size(), 7u);
    EXPECT_EQ(boundedValues[5], "-1");
    // Integer limits are integers.
    EXPECT_EQ(record.Property("Small").values, (Values{"Small", "Integer", "", "AU", "7", "-3", "100"}));
    EXPECT_EQ(record.Property("Ratio").values, (Values{"Ratio", "Float", "", "AU", "0.5"}));
    EXPECT_EQ(record.Property("Plain").values, (Values{"Plain", "double", "Number", "U", "4"}));
    // Writing does not give the property limits it did not have.
    EXPECT_FALSE(open.HasMinLimit());
    EXPECT_FALSE(open.HasMaxLimit());
}

TEST_F(Writer7Properties, EnumsWithOwnTextsListThem)
{
    QelProperty listed = Add("Listed", kQelDataTypeEnum, kQelPropertyFlagUserDefined);
    listed.AddEnumValue("a");
    listed.AddEnumValue("b");
    listed.Set(1);
    Add("Empty", kQelDataTypeEnum, kQelPropertyFlagUserDefined);
    QelProperty bare = Add("Bare", kQelDataTypeEnum);
    bare.AddEnumValue("x");
    const FileRecord record = Holder();
    EXPECT_EQ(record.Property("Listed").values, (Values{"Listed", "enum", "", "U", "1", "a~b"}));
    EXPECT_EQ(record.Property("Empty").values, (Values{"Empty", "enum", "", "U", "0", ""}));
    EXPECT_EQ(record.Property("Bare").values, (Values{"Bare", "enum", "", "", "0"}));
}

TEST_F(Writer7Properties, BlobsGoInPiecesTheFileTakes)
{
    QelProperty empty = Add("Nothing", kQelDataTypeBlob);
    empty.Set(QelBlob());
    std::vector<unsigned char> bytes(5000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7);
    Add("Data", kQelDataTypeBlob).Set(QelBlob(bytes.data(), int(bytes.size())));

    for (int mode : {1, 0}) {
        const FileRecord record = Holder(mode);
        const FileRecord& nothing = record.Property("Nothing");
        EXPECT_EQ(nothing.values.back(), "0");
        EXPECT_TRUE(nothing.fields.empty());
        const FileRecord& data = record.Property("Data");
        EXPECT_EQ(data.values.back(), "5000");
        const FileRecord& pieces = data["BinaryData"];
        // One raw value in binary files, pieces of at most the file's raw size in ASCII files.
        EXPECT_EQ(pieces.values.size(), mode == 1 ? 1u : 2u) << mode;
    }
    // The bytes come back whole.
    ASSERT_TRUE(Open("props.qel"));
    ASSERT_TRUE(Write(scene, "props.qel", 1));
    ASSERT_TRUE(Open("props.qel"));
    const FileRecord tree = ReadTree(reader);
    EXPECT_EQ(tree["Objects"].Find("Object", "Holder").Property("Data")["BinaryData"].values,
              Values{"raw:5000"});
}

TEST_F(Writer7Properties, HiddenAndUnchangedPropertiesAreLeftOut)
{
    QelProperty hidden = Add("Hidden", kQelDataTypeNumber, kQelPropertyFlagNotSavable);
    (void)hidden;
    ASSERT_TRUE(Write(scene, "hidden.qel"));
    // Its only property is not written: no property block at all.
    EXPECT_EQ(Read("hidden.qel")["Objects"].Find("Object", "Holder").Count("Properties70"), 0);

    // A node writes only what differs from its class template, and what is locked or muted.
    QelNode* node = AddNode("Node");
    node->FindProperty("Lcl Translation").Set(QelDouble3(1, 0, 0));
    node->FindProperty("Lcl Scaling").ModifyFlag(QelPropertyFlags(1 << 7), true);
    ASSERT_TRUE(Write(scene, "node.qel"));
    const FileRecord model = Read("node.qel")["Objects"].Find("Model", "Model::Node");
    EXPECT_FALSE(model.Property("Lcl Translation").Empty());
    EXPECT_FALSE(model.Property("Lcl Scaling").Empty());
    EXPECT_TRUE(model.Property("Lcl Rotation").Empty());
    EXPECT_TRUE(model.Property("Visibility").Empty());
}

TEST_F(Writer7Properties, AReferenceWritesWhatDiffersFromItsSource)
{
    QelDocument* library = QelDocument::Create(scene, "Library");
    QelNode* source = QelNode::Create(manager, "Source");
    library->AddMember(source);
    source->FindProperty("Lcl Translation").Set(QelDouble3(1, 2, 3));
    source->FindProperty("Lcl Rotation").Set(QelDouble3(0, 90, 0));
    auto* copy = static_cast<QelNode*>(manager->CreateObject(QelNode::ClassId, "Copy", nullptr, source));
    ASSERT_TRUE(scene->GetRootNode()->AddChild(copy));
    copy->FindProperty("Lcl Rotation").Set(QelDouble3(0, 45, 0));
    ASSERT_TRUE(Write(scene, "reference.qel"));
    const FileRecord objects = Read("reference.qel")["Objects"];
    const FileRecord& written = objects.Find("Model", "Model::Copy");
    EXPECT_TRUE(written.Property("Lcl Translation").Empty());
    EXPECT_EQ(written.Property("Lcl Rotation").values.back(), "0");
    EXPECT_EQ(written.Property("Lcl Rotation").values[5], "45");
    EXPECT_FALSE(objects.Find("Model", "Model::Source").Property("Lcl Translation").Empty());
}
