#include "QelIOTestSupport.h"

#include "sdk/io/formats/QelBuiltInFormats.h"
#include "sdk/object/QelDataType.h"

#include <string>
#include <vector>

namespace {

using OptionTreeTest = IOTest;

int CountTree(const QelProperty& top)
{
    int count = 1;
    for (QelProperty child = top.GetChild(); child.IsValid(); child = child.GetSibling()) count += CountTree(child);
    return count;
}

std::vector<std::string> ChildNames(const QelProperty& group)
{
    std::vector<std::string> names;
    for (QelProperty child = group.GetChild(); child.IsValid(); child = child.GetSibling())
        names.emplace_back(child.GetName().Buffer());
    return names;
}

bool HasFlag(const QelProperty& property, int flag) { return property.GetFlag(QelPropertyFlags(flag)); }

TEST_F(OptionTreeTest, TwoRootsWithTheirGroupsInOrder)
{
    QelIOSettings* settings = NewSettings();
    EXPECT_EQ(ChildNames(settings->GetRootProperty()), (std::vector<std::string>{"Import", "Export"}));
    const std::vector<std::string> groups = {"FirstTimeRunNotice", "PlugInGrp", "PresetsGrp", "StatisticsGrp",
                                             "IncludeGrp", "AdvOptGrp", "QELExtentionsSDK"};
    for (const char* root : {"Import", "Export"}) {
        const QelProperty property = settings->GetProperty(root);
        EXPECT_TRUE(HasFlag(property, kQelIOOptionRoot)) << root;
        EXPECT_TRUE(HasFlag(property, kQelIOOptionGroup)) << root;
        EXPECT_EQ(ChildNames(property), groups) << root;
    }
    // Default trees plus every built-in format's options.
    EXPECT_EQ(CountTree(settings->GetProperty("Import")), 134);
    EXPECT_EQ(CountTree(settings->GetProperty("Export")), 122);
    EXPECT_EQ(ChildNames(settings->GetProperty("Import|AdvOptGrp")),
              (std::vector<std::string>{"UnitsGrp", "AxisConvGrp", "UI", "Cache", "FileFormat", "Dxf"}));
    EXPECT_EQ(ChildNames(settings->GetProperty("Export|AdvOptGrp")),
              (std::vector<std::string>{"UnitsGrp", "AxisConvGrp", "UI", "Cache", "FileFormat", "Qel", "Dxf",
                                        "Collada"}));
    EXPECT_EQ(ChildNames(settings->GetProperty("Import|AdvOptGrp|FileFormat")),
              (std::vector<std::string>{"Qel", "Obj", "Brasko_ulv", "Motion_Base", "Biovision_BVH",
                                        "MotionAnalysis_HTR", "MotionAnalysis_TRC", "Acclaim_ASF", "Acclaim_AMC"}));
    EXPECT_EQ(ChildNames(settings->GetProperty("Export|AdvOptGrp|FileFormat")),
              (std::vector<std::string>{"Obj", "Motion_Base", "Biovision_BVH", "MotionAnalysis_HTR",
                                        "MotionAnalysis_TRC", "Acclaim_ASF", "Acclaim_AMC"}));
}

struct FlagCase {
    const char* path;
    int set;
    int clear;
};

TEST_F(OptionTreeTest, FlagsFollowTheTables)
{
    QelIOSettings* settings = NewSettings();
    const FlagCase cases[] = {
        {"Import|FirstTimeRunNotice", kQelIOOptionNotSaved | kQelIOOptionUIX, kQelIOOptionHidden},
        {"Import|PlugInGrp", kQelIOOptionHidden, kQelIOOptionNotSaved},
        {"Import|PresetsGrp", kQelIOOptionUIP, kQelIOOptionHidden},
        {"Import|StatisticsGrp", kQelIOOptionUIX, kQelIOOptionHidden},
        {"Export|StatisticsGrp", kQelIOOptionUIX | kQelIOOptionHidden, 0},
        {"Import|IncludeGrp|Animation", kQelIOOptionBoolGroup, kQelIOOptionGroup},
        {"Import|IncludeGrp|Animation|CurveFilter", kQelIOOptionHidden | kQelIOOptionBoolGroup, 0},
        {"Import|AdvOptGrp|UnitsGrp|DynamicScaleConversion", kQelIOOption200000, kQelIOOptionHidden},
        {"Import|AdvOptGrp|UnitsGrp|UnitsSelector", kQelIOOptionDisabled, kQelIOOptionHidden},
        {"Import|AdvOptGrp|Cache|CacheSize", kQelIOOptionHidden | kQelIOOptionNotSaved, 0},
        {"Import|AdvOptGrp|FileFormat", kQelIOOptionHidden | kQelIOOptionNotSaved | kQelIOOptionGroup, 0},
        {"Import|AdvOptGrp|AxisConvGrp", kQelIOOptionHidden | kQelIOOptionNotSaved, 0},
        {"Export|AdvOptGrp|AxisConvGrp", kQelIOOptionGroup, kQelIOOptionHidden | kQelIOOptionNotSaved},
        {"Import|IncludeGrp|EmbedTexture", kQelIOOptionHidden | kQelIOOptionNotSaved, 0},
        {"Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed", kQelIOOptionBoolGroup,
         kQelIOOptionHidden},
        {"Export|AdvOptGrp|Dxf", kQelIOOptionHidden, kQelIOOptionNotSaved},
        {"Export|AdvOptGrp|Dxf|Triangulate", 0, kQelIOOptionHidden},
        {"Export|AdvOptGrp|Collada", kQelIOOptionHidden, 0},
        {"Export|AdvOptGrp|Collada|FrameRate", 0, kQelIOOptionHidden},
        {"Export|AdvOptGrp|Qel|AsciiQel", 0, kQelIOOptionHidden | kQelIOOptionNotSaved},
        {"Export|AdvOptGrp|Qel|VersionsUIAlias", kQelIOOptionHidden | kQelIOOptionNotSaved, 0},
        {"Import|AdvOptGrp|FileFormat|Qel|Password", kQelIOOptionHidden | kQelIOOptionNotSaved, 0},
        {"Import|AdvOptGrp|FileFormat|Biovision_BVH", kQelIOOptionNotSaved, kQelIOOptionHidden},
    };
    for (const FlagCase& c : cases) {
        const QelProperty property = settings->GetProperty(c.path);
        ASSERT_TRUE(property.IsValid()) << c.path;
        EXPECT_EQ(int(property.GetFlags()) & c.set, c.set) << c.path;
        EXPECT_EQ(int(property.GetFlags()) & c.clear, 0) << c.path;
    }
}

TEST_F(OptionTreeTest, DefaultsItemsAndLimits)
{
    QelIOSettings* settings = NewSettings();
    EXPECT_EQ(settings->GetEnumProp("Import|IncludeGrp|MergeMode", -2), 1);
    EXPECT_STREQ(settings->GetEnumPropText("Import|IncludeGrp|MergeMode", "").Buffer(), "Add and update animation");
    EXPECT_EQ(settings->GetEnumProp("Import|IncludeGrp|Animation|ExtraGrp|Take", 0), -1);
    EXPECT_EQ(settings->GetProperty("Import|IncludeGrp|Animation|ExtraGrp|Take").GetEnumCount(), 0);

    const QelProperty units = settings->GetProperty("Import|AdvOptGrp|UnitsGrp|UnitsSelector");
    ASSERT_EQ(units.GetEnumCount(), 9);
    EXPECT_STREQ(units.GetEnumValue(0), "Millimeters");
    EXPECT_STREQ(units.GetEnumValue(8), "Miles");
    EXPECT_EQ(settings->GetProperty("Export|AdvOptGrp|UnitsGrp|UnitsSelector").GetEnumCount(), 0);
    const QelProperty language = settings->GetProperty("Export|PlugInGrp|UILIndex");
    ASSERT_EQ(language.GetEnumCount(), 6);
    EXPECT_STREQ(language.GetEnumValue(5), "CHS");

    EXPECT_STREQ(settings->GetStringProp("Import|FirstTimeRunNotice|FirstTimeRunNotice", "").Buffer(),
                 "*** Welcome! ***");
    EXPECT_STREQ(settings->GetProperty("Import|QELExtentionsSDK|QELExtentionsSDKWarning").GetDataType().GetName(),
                 "Warning");
    EXPECT_EQ(settings->GetIntProp("Export|IncludeGrp|Animation|BakeComplexAnimation|BakeFrameEnd", 0), 200);
    EXPECT_EQ(settings->GetIntProp("Export|AdvOptGrp|Cache|CacheSize", 0), 8);
    EXPECT_STREQ(settings->GetProperty("Import|AdvOptGrp|UnitsGrp|TotalUnitsScale").GetDataType().GetName(),
                 "TextLine");

    // The Import tree has no key-reducer precisions; the Export ones are held within 0..1.
    EXPECT_EQ(settings->GetDoubleProp(
                  "Import|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRedRPrec", -1.0),
              -1.0);
    const char* const precisions[] = {"TPrec", "RPrec", "SPrec", "OPrec"};
    const double defaults[] = {0.00009, 0.009, 0.004, 0.009};
    for (int i = 0; i < 4; ++i) {
        const std::string path =
            std::string("Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRed") +
            precisions[i];
        const QelProperty option = settings->GetProperty(path.c_str());
        ASSERT_TRUE(option.IsValid()) << path;
        EXPECT_DOUBLE_EQ(settings->GetDoubleProp(path.c_str(), -1.0), defaults[i]);
        EXPECT_TRUE(option.HasMinLimit());
        EXPECT_DOUBLE_EQ(option.GetMinLimit(), 0.0);
        EXPECT_DOUBLE_EQ(option.GetMaxLimit(), 1.0);
    }
}

TEST_F(OptionTreeTest, FormatGroupsAreMadeOnceWithTheirOptions)
{
    QelIOSettings* settings = NewSettings();
    const QelProperty version = settings->GetProperty("Export|AdvOptGrp|Qel|ExportFileVersion");
    ASSERT_EQ(version.GetEnumCount(), 7);
    EXPECT_STREQ(version.GetDataType().GetName(), "Alias");
    EXPECT_STREQ(version.GetEnumValue(0), "QEL201400");
    EXPECT_STREQ(version.GetEnumValue(6), "QEL200611");
    EXPECT_EQ(settings->GetEnumProp("Export|AdvOptGrp|Qel|ExportFileVersion", -1), 0);
    const QelProperty labels = settings->GetProperty("Export|AdvOptGrp|Qel|VersionsUIAlias");
    ASSERT_EQ(labels.GetEnumCount(), 7);
    EXPECT_STREQ(labels.GetEnumValue(4), "QEL 2010");
    EXPECT_EQ(settings->GetProperty("Export|AdvOptGrp|Qel|VersionsCompDescriptions").GetEnumCount(), 7);
    EXPECT_EQ(settings->GetIntProp("Export|AdvOptGrp|Qel|Compress_Minsize", 0), 1024);
    EXPECT_TRUE(settings->GetBoolProp("Export|AdvOptGrp|Qel|COLLAPSE EXTERNALS", false));
    EXPECT_STREQ(settings->GetLabel(settings->GetProperty("Export|AdvOptGrp|Qel")).Buffer(), "QEL File Format");

    EXPECT_DOUBLE_EQ(settings->GetDoubleProp("Import|AdvOptGrp|FileFormat|Motion_Base|MotionFrameRate", -1.0), 0.0);
    EXPECT_DOUBLE_EQ(settings->GetDoubleProp("Export|AdvOptGrp|FileFormat|Motion_Base|MotionFrameRate", -1.0),
                     QelTime::GetFrameRate(QelTime::GetGlobalTimeMode()));
    EXPECT_EQ(ChildNames(settings->GetProperty("Import|AdvOptGrp|FileFormat|Acclaim_AMC")),
              (std::vector<std::string>{"MotionCreateReferenceNode", "MotionDummyNodes", "MotionLimits",
                                        "MotionBaseTInOffset", "MotionBaseRInPrerotation"}));
    EXPECT_TRUE(ChildNames(settings->GetProperty("Export|AdvOptGrp|FileFormat|MotionAnalysis_TRC")).empty());
    EXPECT_EQ(settings->GetEnumPropText("Import|AdvOptGrp|Dxf|ObjectDerivation", "").Compare("By layer"), 0);
    EXPECT_STREQ(settings->GetLabel(settings->GetProperty("Import|AdvOptGrp|FileFormat|Brasko_ulv|AmbientLight")).Buffer(),
                 "Ambien light");

    // Running a callback again adds nothing.
    const int before = CountTree(settings->GetRootProperty());
    QelFormatOptions::NativeExport(settings);
    QelFormatOptions::MotionBaseImport(settings);
    QelFormatOptions::AmcExport(settings);
    EXPECT_EQ(CountTree(settings->GetRootProperty()), before);
    EXPECT_EQ(settings->GetProperty("Export|AdvOptGrp|Qel|ExportFileVersion").GetEnumCount(), 7);
}

TEST_F(OptionTreeTest, CallbacksWithoutTheirParentGroupAddNothing)
{
    QelIOSettings* settings = NewSettings();
    settings->GetProperty("Import|AdvOptGrp|FileFormat").DestroyRecursively();
    settings->GetProperty("Export|AdvOptGrp").DestroyRecursively();
    const int before = CountTree(settings->GetRootProperty());
    QelFormatOptions::NativeImport(settings);
    QelFormatOptions::ObjImport(settings);
    QelFormatOptions::BvhImport(settings);
    QelFormatOptions::NativeExport(settings);
    QelFormatOptions::ColladaExport(settings);
    QelFormatOptions::AsfExport(settings);
    EXPECT_EQ(CountTree(settings->GetRootProperty()), before);
    QelFormatOptions::DxfImport(settings); // its parent is still there
    EXPECT_TRUE(settings->GetProperty("Import|AdvOptGrp|Dxf|WeldVertices").IsValid());
}

TEST_F(OptionTreeTest, EveryRegisteredFormatHasItsGroup)
{
    QelIOSettings* settings = NewSettings();
    const char* const groups[] = {
        "Import|AdvOptGrp|FileFormat|Qel",     "Import|AdvOptGrp|Dxf",
        "Import|AdvOptGrp|FileFormat|Obj",     "Import|AdvOptGrp|FileFormat|Brasko_ulv",
        "Import|AdvOptGrp|FileFormat|Biovision_BVH", "Import|AdvOptGrp|FileFormat|MotionAnalysis_HTR",
        "Import|AdvOptGrp|FileFormat|MotionAnalysis_TRC", "Import|AdvOptGrp|FileFormat|Acclaim_ASF",
        "Import|AdvOptGrp|FileFormat|Acclaim_AMC", "Import|AdvOptGrp|FileFormat|Motion_Base",
        "Export|AdvOptGrp|Qel",                "Export|AdvOptGrp|Dxf",
        "Export|AdvOptGrp|FileFormat|Obj",     "Export|AdvOptGrp|Collada",
        "Export|AdvOptGrp|FileFormat|Biovision_BVH", "Export|AdvOptGrp|FileFormat|MotionAnalysis_HTR",
        "Export|AdvOptGrp|FileFormat|MotionAnalysis_TRC", "Export|AdvOptGrp|FileFormat|Acclaim_ASF",
        "Export|AdvOptGrp|FileFormat|Acclaim_AMC", "Export|AdvOptGrp|FileFormat|Motion_Base",
    };
    for (const char* group : groups) {
        const QelProperty property = settings->GetProperty(group);
        ASSERT_TRUE(property.IsValid()) << group;
        EXPECT_TRUE(HasFlag(property, kQelIOOptionGroup)) << group;
        EXPECT_NE(QelIOSettings::GetLabelRecord(property), nullptr) << group;
    }
}

} // namespace
