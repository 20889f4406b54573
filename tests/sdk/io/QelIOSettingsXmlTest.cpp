#include "QelIOTestSupport.h"

#include "sdk/core/QelFile.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelStringList.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr const char* kMergeMode = "Import|IncludeGrp|MergeMode";

class OptionFileTest : public IOTest {
protected:
    std::string Write(const char* name, const std::string& text)
    {
        const std::string path = PathIn(name);
        std::ofstream(path) << text;
        return path;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
};

TEST_F(OptionFileTest, WrittenTreeReadsBackIntoAFreshObject)
{
    QelIOSettings* source = NewSettings();
    source->SetBoolProp("Import|IncludeGrp|Animation", false);
    source->SetIntProp("Import|PlugInGrp|PlugInUIWidth", 812);
    source->SetStringProp("Import|PlugInGrp|PresetSelected", "Quick <&> \"preset\"");
    source->SetEnumProp(kMergeMode, 2);
    source->SetDoubleProp("Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRedRPrec",
                          0.1234567);
    source->SetLabel(source->GetProperty("Import|AdvOptGrp|UI|GenerateLogData"), "Write a log");
    source->SetFlag("Import|AdvOptGrp|UI|GenerateLogData", kQelIOOptionDisabled, true);
    const std::string path = PathIn("options.xml");
    ASSERT_TRUE(source->WriteXmlFile(path.c_str()));

    const std::string text = Read(path);
    EXPECT_NE(text.find("<?xml version=\"1.0\" encoding=\"utf-8\"?>"), std::string::npos);
    EXPECT_NE(text.find("<IOSRoot UIH=\"1\" UID=\"0\" UIG=\"1\""), std::string::npos);
    // Options that are not saved stay out with everything below them; hidden ones are written.
    EXPECT_EQ(text.find("CacheSize"), std::string::npos);
    EXPECT_EQ(text.find("ExtractFolder"), std::string::npos);
    EXPECT_EQ(text.find("Motion_Base"), std::string::npos);
    EXPECT_NE(text.find("<PlugInUIWidth"), std::string::npos);
    EXPECT_NE(text.find("v=\"0.123457\""), std::string::npos);

    QelIOSettings* target = NewSettings("Target");
    ASSERT_TRUE(target->ReadXmlFile(path.c_str()));
    EXPECT_FALSE(target->GetBoolProp("Import|IncludeGrp|Animation", true));
    EXPECT_EQ(target->GetIntProp("Import|PlugInGrp|PlugInUIWidth", 0), 812);
    EXPECT_STREQ(target->GetStringProp("Import|PlugInGrp|PresetSelected", "").Buffer(), "Quick <&> \"preset\"");
    EXPECT_EQ(target->GetEnumProp(kMergeMode, -1), 2);
    EXPECT_EQ(target->GetProperty(kMergeMode).GetEnumCount(), 3);
    EXPECT_DOUBLE_EQ(
        target->GetDoubleProp("Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRedRPrec", 0),
        0.123457);
    EXPECT_STREQ(target->GetLabel(target->GetProperty("Import|AdvOptGrp|UI|GenerateLogData")).Buffer(), "Write a log");
    EXPECT_TRUE(target->GetProperty("Import|AdvOptGrp|UI|GenerateLogData").GetFlag(QelPropertyFlags(kQelIOOptionDisabled)));
    EXPECT_TRUE(target->GetProperty("Import|PlugInGrp").GetFlag(QelPropertyFlags(kQelIOOptionHidden)));
    EXPECT_DOUBLE_EQ(target->GetProperty(
                         "Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRedTPrec")
                         .GetMaxLimit(),
                     1.0);
}

TEST_F(OptionFileTest, TimeValuesRoundTripAsTimeCodes)
{
    QelIOSettings* source = NewSettings();
    const QelProperty group = source->AddGroup(source->GetProperty("Import"), "Timing", QelGetStandardDataType(kQelDataTypeZString), "Timing");
    QelTime start;
    start.SetTime(0, 1, 2, 3, 0, QelTimeMode::Default);
    source->AddOption(group, "Start", QelGetStandardDataType(kQelDataTypeTime), "Start", &start);
    const std::string path = PathIn("time.xml");
    ASSERT_TRUE(source->WriteXmlFile(path.c_str(), "Import"));
    EXPECT_NE(Read(path).find("v=\"000:01:02:03\""), std::string::npos);

    QelIOSettings* target = NewSettings();
    target->AddGroup(target->GetProperty("Import"), "Timing", QelGetStandardDataType(kQelDataTypeZString), "Timing");
    const QelTime zero(0);
    target->AddOption(target->GetProperty("Import|Timing"), "Start", QelGetStandardDataType(kQelDataTypeTime), "Start", &zero);
    ASSERT_TRUE(target->ReadXmlFile(path.c_str()));
    EXPECT_EQ(target->GetTimeProp("Import|Timing|Start", QelTime(0)), start);
}

TEST_F(OptionFileTest, ReadingNeverCreatesOptionsAndSkipsUnknownElements)
{
    QelIOSettings* settings = NewSettings();
    const std::string path = Write("partial.xml", R"(<?xml version="1.0"?>
<Import lbENU="Importing">
  <IncludeGrp>
    <NoSuchOption dt="Bool" v="1"><Deeper dt="Integer" v="5"/></NoSuchOption>
    <Animation dt="Bool" v="true"/>
    <CameraGrp><Camera dt="Bool" v="0"/></CameraGrp>
  </IncludeGrp>
  <!-- a comment --> text
  <PlugInGrp><PlugInUIWidth dt="Integer" v="12abc" min="-4" max="x"/></PlugInGrp>
</Import>)");
    ASSERT_TRUE(settings->ReadXmlFile(path.c_str()));
    EXPECT_FALSE(settings->GetProperty("Import|IncludeGrp|NoSuchOption").IsValid());
    EXPECT_FALSE(settings->GetBoolProp("Import|IncludeGrp|Animation", true)); // only "1" is true
    EXPECT_FALSE(settings->GetBoolProp("Import|IncludeGrp|CameraGrp|Camera", true));
    EXPECT_EQ(settings->GetIntProp("Import|PlugInGrp|PlugInUIWidth", 0), 12);
    const QelProperty width = settings->GetProperty("Import|PlugInGrp|PlugInUIWidth");
    EXPECT_DOUBLE_EQ(width.GetMinLimit(), -4.0);
    EXPECT_DOUBLE_EQ(width.GetMaxLimit(), 0.0); // a malformed number reads as 0
    EXPECT_STREQ(QelIOSettings::GetLabelRecord(settings->GetProperty("Import"))->GetStringAt(0), "Importing");
}

TEST_F(OptionFileTest, EnumerationElementsAddItemsAndSelectByText)
{
    QelIOSettings* settings = NewSettings();
    const QelProperty parent = settings->GetProperty("Import");
    const QelProperty option = settings->AddOption(parent, "Choice", QelGetStandardDataType(kQelDataTypeEnum), "Choice");
    QelProperty(option).AddEnumValue("Add");
    const std::string path = Write("enum.xml", R"(<IOSRoot><Import>
  <Choice dt="Enum" enumSelected="New" v="0" enumItem_0="Add" enumItem_1="New" enumItem_3="Gap"/>
  <MergeMode dt="Enum" enumItem_0="Other"/>
</Import></IOSRoot>)");
    ASSERT_TRUE(settings->ReadXmlFile(path.c_str()));
    ASSERT_EQ(option.GetEnumCount(), 2); // enumItem_3 does not follow enumItem_1
    EXPECT_STREQ(option.GetEnumValue(1), "New");
    EXPECT_EQ(settings->GetEnumProp("Import|Choice", -1), 1);
    // Without "v" neither the items nor the value change.
    EXPECT_EQ(settings->GetProperty(kMergeMode).GetEnumCount(), 3);
    EXPECT_EQ(settings->GetEnumProp(kMergeMode, -1), 1);
}

TEST_F(OptionFileTest, BranchFilesMatchOnlyAtTheTop)
{
    QelIOSettings* settings = NewSettings();
    settings->SetBoolProp("Import|IncludeGrp|Animation", false);
    const std::string branch = PathIn("include.xml");
    ASSERT_TRUE(settings->WriteXmlFile(branch.c_str(), "Import|IncludeGrp"));
    EXPECT_NE(Read(branch).find("<IncludeGrp "), std::string::npos);
    EXPECT_FALSE(settings->WriteXmlFile(PathIn("none.xml").c_str(), "Import|Missing"));

    QelIOSettings* other = NewSettings();
    EXPECT_TRUE(other->ReadXmlFile(branch.c_str()));
    EXPECT_TRUE(other->GetBoolProp("Import|IncludeGrp|Animation", false));

    // A branch that is not saved writes nothing.
    EXPECT_FALSE(settings->WriteXmlFile(PathIn("cache.xml").c_str(), "Import|AdvOptGrp|Cache"));
}

TEST_F(OptionFileTest, BrokenFilesChangeNothing)
{
    QelIOSettings* settings = NewSettings();
    const std::string broken = Write("broken.xml", R"(<IOSRoot><Import><PlugInGrp><PlugInUIWidth dt="Integer" v="7"/>)");
    EXPECT_FALSE(settings->ReadXmlFile(broken.c_str()));
    EXPECT_EQ(settings->GetIntProp("Import|PlugInGrp|PlugInUIWidth", 0), 500);
    EXPECT_FALSE(settings->ReadXmlFile(PathIn("missing.xml").c_str()));
    EXPECT_FALSE(settings->ReadXmlFile(Write("empty.xml", "").c_str()));
    EXPECT_FALSE(settings->ReadXmlFile(nullptr));
    // Far larger than any option file: refused before it is parsed.
    std::string huge = "<IOSRoot><Import><PlugInGrp><PlugInUIWidth dt=\"Integer\" v=\"9\"/></PlugInGrp></Import>";
    huge += std::string(1024 * 1024, ' ') + "</IOSRoot>";
    EXPECT_FALSE(settings->ReadXmlFile(Write("huge.xml", huge).c_str()));
    EXPECT_EQ(settings->GetIntProp("Import|PlugInGrp|PlugInUIWidth", 0), 500);
    // External entities are never loaded: the value stays the entity reference's nothing.
    const std::string secret = Write("secret.txt", "42");
    const std::string entity = Write("entity.xml", "<!DOCTYPE IOSRoot [<!ENTITY s SYSTEM \"file://" + secret +
                                                       "\">]><IOSRoot><Import><PlugInGrp><PresetSelected dt=\"ZString\" "
                                                       "v=\"&s;\"/></PlugInGrp></Import></IOSRoot>");
    settings->ReadXmlFile(entity.c_str());
    EXPECT_STREQ(settings->GetStringProp("Import|PlugInGrp|PresetSelected", "x").Buffer(), "");
}

TEST_F(OptionFileTest, DocumentsFolderAndLanguageComeFromTheEnvironment)
{
    const char* oldDocuments = std::getenv("XDG_DOCUMENTS_DIR");
    const std::string savedDocuments = oldDocuments ? oldDocuments : "";
    const char* oldLang = std::getenv("LANG");
    const std::string savedLang = oldLang ? oldLang : "";

    setenv("XDG_DOCUMENTS_DIR", Folder().c_str(), 1);
    EXPECT_STREQ(QelIOSettings::GetDocumentsFolder().Buffer(), Folder().c_str());
    QelIOSettings* settings = NewSettings();
    settings->SetIntProp("Import|PlugInGrp|PlugInUIWidth", 640);
    EXPECT_FALSE(settings->WriteXmlFile("presets", "mine.xml", "Import")); // no such folder yet
    QelPathUtils::CreateFolder(PathIn("presets").c_str());
    ASSERT_TRUE(settings->WriteXmlFile("presets", "mine.xml", "Import"));
    EXPECT_NE(Read(PathIn("presets/mine.xml")).find("<Import "), std::string::npos);
    QelIOSettings* other = NewSettings();
    ASSERT_TRUE(other->ReadXmlFile("presets", "mine.xml"));
    EXPECT_EQ(other->GetIntProp("Import|PlugInGrp|PlugInUIWidth", 0), 640);

    // A folder (or a name) starting with a separator is still below the documents folder.
    ASSERT_TRUE(settings->WriteXmlFile("/presets", "/rooted.xml", "Import"));
    EXPECT_NE(Read(PathIn("presets/rooted.xml")).find("<Import "), std::string::npos);
    EXPECT_TRUE(other->ReadXmlFile("/presets", "rooted.xml"));

    struct LanguageCase {
        const char* lang;
        int index;
    };
    const LanguageCase cases[] = {{"en_US.UTF-8", 0}, {"de_DE.UTF-8", 1}, {"fr_CA", 2}, {"ja_JP.UTF-8", 3},
                                  {"ko_KR", 4},       {"zh_CN.UTF-8", 5}, {"zh_TW.UTF-8", 0}, {"C", 0},
                                  {"pt_BR", 0},       {"", 0}};
    for (const LanguageCase& c : cases) {
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(QelIOSettings::GetLanguageFromRegistry("SOFTWARE\\Halvoran"), c.index) << c.lang;
    }

    if (oldDocuments) setenv("XDG_DOCUMENTS_DIR", savedDocuments.c_str(), 1);
    else unsetenv("XDG_DOCUMENTS_DIR");
    if (oldLang) setenv("LANG", savedLang.c_str(), 1);
    else unsetenv("LANG");
}

} // namespace
