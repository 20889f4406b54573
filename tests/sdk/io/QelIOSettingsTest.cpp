#include "QelIOTestSupport.h"

#include "sdk/object/QelDataType.h"
#include "sdk/object/QelStringList.h"
#include "sdk/scene/QelScene.h"

#include <cmath>

namespace {

constexpr const char* kMergeMode = "Import|IncludeGrp|MergeMode";
constexpr const char* kCacheSize = "Import|AdvOptGrp|Cache|CacheSize";

const QelDataType& Type(QelStandardDataType row) { return QelGetStandardDataType(row); }

using IOSettingsTest = IOTest;

TEST_F(IOSettingsTest, PathsStartBelowTheRootAndMatchExactly)
{
    QelIOSettings* settings = NewSettings();
    const QelProperty root = settings->GetRootProperty();
    EXPECT_EQ(settings->GetProperty("IOSRoot"), root);
    EXPECT_TRUE(root.GetFlag(QelPropertyFlags(kQelIOOptionGroup)));
    EXPECT_TRUE(root.GetFlag(QelPropertyFlags(kQelIOOptionHidden)));

    const QelProperty import = settings->GetProperty("IOSRoot|Import");
    ASSERT_TRUE(import.IsValid());
    EXPECT_EQ(import, settings->GetProperty("Import"));
    EXPECT_EQ(settings->GetProperty("IOSRoot|Import|AdvOptGrp"), settings->GetProperty("Import|AdvOptGrp"));
    for (const char* missing : {"IOSRoot|", "import", "Import|", "Import||AdvOptGrp", "", "Import|Nothing"})
        EXPECT_FALSE(settings->GetProperty(missing).IsValid()) << missing;
    EXPECT_FALSE(settings->GetProperty(nullptr).IsValid());
    EXPECT_EQ(settings->GetProperty(import, "AdvOptGrp|Cache|CacheSize"), settings->GetProperty(kCacheSize));
}

TEST_F(IOSettingsTest, TypedAccessFallsBackQuietlyOnMissingOptions)
{
    QelIOSettings* settings = NewSettings();
    EXPECT_EQ(settings->GetIntProp(kCacheSize, -1), 8);
    settings->SetIntProp(kCacheSize, 16);
    EXPECT_EQ(settings->GetIntProp(kCacheSize, -1), 16);
    EXPECT_EQ(settings->GetIntProp("Import|AdvOptGrp|Cache|Missing", 42), 42);
    settings->SetIntProp("Import|AdvOptGrp|Cache|Missing", 7);
    EXPECT_FALSE(settings->GetProperty("Import|AdvOptGrp|Cache|Missing").IsValid());

    EXPECT_TRUE(settings->GetBoolProp("Import|IncludeGrp|Animation", false));
    settings->SetBoolProp("Import|IncludeGrp|Animation", false);
    EXPECT_FALSE(settings->GetBoolProp("Import|IncludeGrp|Animation", true));
    EXPECT_DOUBLE_EQ(settings->GetDoubleProp("Import|IncludeGrp|Animation|SamplingPanel|CurveFilterSamplingRate", 0),
                     30.0);
    settings->SetStringProp("Import|IncludeGrp|EmbedTexture|ExtractFolder", "/tmp/media");
    EXPECT_STREQ(settings->GetStringProp("Import|IncludeGrp|EmbedTexture|ExtractFolder", "x").Buffer(),
                 "/tmp/media");
    EXPECT_STREQ(settings->GetStringProp("Import|Nowhere", "fallback").Buffer(), "fallback");
    const QelTime start(12345);
    settings->SetTimeProp("Import|AdvOptGrp|FileFormat|Motion_Base|MotionStart", start);
    EXPECT_EQ(settings->GetTimeProp("Import|AdvOptGrp|FileFormat|Motion_Base|MotionStart", QelTime(0)), start);
}

TEST_F(IOSettingsTest, AddingTwiceReturnsTheSamePropertyWithTheNewDefault)
{
    QelIOSettings* settings = NewSettings();
    const QelProperty group = settings->AddGroup(settings->GetProperty("Import"), "Custom", Type(kQelDataTypeZString),
                                                 "Custom options");
    const int first = 3;
    const int second = 9;
    const QelProperty a = settings->AddOption(group, "Count", Type(kQelDataTypeInteger), "Count", &first);
    const QelProperty b = settings->AddOption(group, "Count", Type(kQelDataTypeInteger), "Count", &second, false);
    EXPECT_EQ(a, b);
    EXPECT_EQ(settings->GetIntProp("Import|Custom|Count", 0), 9);
    EXPECT_TRUE(b.GetFlag(QelPropertyFlags(kQelIOOptionHidden)));
    EXPECT_TRUE(group.GetFlag(QelPropertyFlags(kQelIOOptionGroup)));

    const double low = -1.0;
    const double high = 2.5;
    const double value = 0.5;
    const QelProperty limited = settings->AddOptionWithLimits(group, "Weight", Type(kQelDataTypeNumber), "Weight",
                                                              &value, &low, &high, true, false, false);
    EXPECT_DOUBLE_EQ(limited.GetMinLimit(), -1.0);
    EXPECT_DOUBLE_EQ(limited.GetMaxLimit(), 2.5);
    EXPECT_TRUE(limited.GetFlag(QelPropertyFlags(kQelIOOptionNotSaved)));
    EXPECT_TRUE(limited.GetFlag(QelPropertyFlags(kQelIOOptionDisabled)));
}

TEST_F(IOSettingsTest, EnumerationTextsIgnoreCaseOnlyWhereTheyShould)
{
    QelIOSettings* settings = NewSettings();
    EXPECT_EQ(settings->GetEnumProp(kMergeMode, -1), 1);
    EXPECT_STREQ(settings->GetEnumPropText(kMergeMode, "none").Buffer(), "Add and update animation");
    settings->SetEnumProp(kMergeMode, "add");
    EXPECT_EQ(settings->GetEnumProp(kMergeMode, -1), 0);
    EXPECT_EQ(settings->GetEnumIndex(kMergeMode, "add"), -1);
    EXPECT_EQ(settings->GetEnumIndex(kMergeMode, "Add"), 0);
    settings->SetEnumProp(kMergeMode, "no such item");
    EXPECT_EQ(settings->GetEnumProp(kMergeMode, -1), 0);
    EXPECT_TRUE(QelIOSettings::IsEnumItem(settings->GetProperty(kMergeMode), "UPDATE ANIMATION"));
    EXPECT_EQ(QelIOSettings::FindEnumItem(settings->GetProperty(kMergeMode), "UPDATE ANIMATION", false), -1);
    // Take has no item selected.
    EXPECT_STREQ(settings->GetEnumPropText("Import|IncludeGrp|Animation|ExtraGrp|Take", "none").Buffer(), "none");
    EXPECT_STREQ(settings->GetEnumPropText("Import|Missing", "none").Buffer(), "none");
}

TEST_F(IOSettingsTest, RemovingItemsResetsOnlyTheSelectedOne)
{
    QelIOSettings* settings = NewSettings();
    settings->SetEnumProp(kMergeMode, 2);
    settings->RemoveEnumPropItem(kMergeMode, "ADD");
    // Indices are not adjusted: the value now points at the item after the selected one.
    EXPECT_EQ(settings->GetEnumProp(kMergeMode, -1), 2);
    EXPECT_EQ(settings->GetProperty(kMergeMode).GetEnumCount(), 2);

    settings->SetEnumProp(kMergeMode, 1);
    settings->RemoveEnumPropItem(kMergeMode, "update animation");
    EXPECT_EQ(settings->GetEnumProp(kMergeMode, -1), 0);

    settings->EmptyEnumProp(kMergeMode);
    EXPECT_EQ(settings->GetProperty(kMergeMode).GetEnumCount(), 0);
    EXPECT_EQ(settings->GetEnumProp(kMergeMode, -1), 0);
}

TEST_F(IOSettingsTest, EachObjectHasATreeOfItsOwn)
{
    QelIOSettings* first = NewSettings();
    QelIOSettings* second = NewSettings();
    first->EmptyEnumProp(kMergeMode);
    first->SetIntProp(kCacheSize, 1);
    first->SetLabel(first->GetProperty(kCacheSize), "Changed");
    EXPECT_EQ(second->GetProperty(kMergeMode).GetEnumCount(), 3);
    EXPECT_EQ(second->GetIntProp(kCacheSize, 0), 8);
    EXPECT_STREQ(second->GetLabel(second->GetProperty(kCacheSize)).Buffer(), "Cache size");
    first->Destroy();
    // The second object's label records outlive the first object.
    ASSERT_NE(QelIOSettings::GetLabelRecord(second->GetProperty(kCacheSize)), nullptr);
    EXPECT_STREQ(second->GetLabel(second->GetProperty(kCacheSize)).Buffer(), "Cache size");
}

TEST_F(IOSettingsTest, LabelsFollowTheLanguageIndex)
{
    QelIOSettings* settings = NewSettings();
    const QelProperty option = settings->GetProperty(kCacheSize);
    QelStringList* record = QelIOSettings::GetLabelRecord(option);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->GetCount(), kQelIOLanguageCount);
    EXPECT_STREQ(record->GetStringAt(0), "Cache size");
    record->SetStringAt(1, "Cachegrösse");
    settings->SetLanguageIndex(1);
    EXPECT_STREQ(settings->GetLabel(option).Buffer(), "Cachegrösse");
    settings->SetLanguageIndex(2); // no French label: the first one
    EXPECT_STREQ(settings->GetLabel(option).Buffer(), "Cache size");
    settings->SetLanguageIndex(9); // out of range: unchanged
    EXPECT_EQ(settings->GetLanguageIndex(), 2);

    settings->SetLabel(option, "Size of the cache");
    EXPECT_STREQ(record->GetStringAt(0), "Size of the cache");
    EXPECT_STREQ(option.GetLabel().Buffer(), "Size of the cache");

    // An option made without a label takes its name as label 0.
    const QelProperty bare = settings->AddOption(settings->GetProperty("Import"), "Bare", Type(kQelDataTypeBool), "");
    EXPECT_STREQ(QelIOSettings::GetLabelRecord(bare)->GetStringAt(0), "Bare");

    settings->DetachAllLabels(settings->GetProperty("Import|AdvOptGrp"));
    EXPECT_EQ(QelIOSettings::GetLabelRecord(option), nullptr);
    EXPECT_NE(QelIOSettings::GetLabelRecord(settings->GetProperty("Import")), nullptr);
}

TEST_F(IOSettingsTest, FlagsAndVisibility)
{
    QelIOSettings* settings = NewSettings();
    EXPECT_TRUE(settings->SetFlag(kCacheSize, kQelIOOptionDisabled, true));
    EXPECT_TRUE(settings->GetProperty(kCacheSize).GetFlag(QelPropertyFlags(kQelIOOptionDisabled)));
    EXPECT_FALSE(settings->SetFlag("Import|Missing", kQelIOOptionDisabled, true));

    const QelProperty cache = settings->GetProperty("Import|AdvOptGrp|Cache");
    QelIOSettings::SetVisible(cache, false, true);
    EXPECT_FALSE(cache.GetFlag(QelPropertyFlags(kQelIOOptionHidden)));
    EXPECT_TRUE(settings->GetProperty(kCacheSize).GetFlag(QelPropertyFlags(kQelIOOptionHidden)));
    QelIOSettings::SetVisible(cache, true, true);
    EXPECT_FALSE(settings->GetProperty(kCacheSize).GetFlag(QelPropertyFlags(kQelIOOptionHidden)));
}

TEST_F(IOSettingsTest, MergeModeDescriptions)
{
    EXPECT_STREQ(QelIOSettings::GetMergeModeDescription(0), "Adds content to the scene.");
    EXPECT_STREQ(QelIOSettings::GetMergeModeDescription(2), "Updates only animation on matching objects in the scene.");
    EXPECT_EQ(QelIOSettings::GetMergeModeDescription(3), nullptr);
    EXPECT_EQ(QelIOSettings::GetMergeModeDescription(-1), nullptr);
}

// ---- Motion records --------------------------------------------------------------------------

constexpr const char* kImportRate = "Import|AdvOptGrp|FileFormat|Motion_Base|MotionFrameRate";
constexpr const char* kImportOwned = "Import|AdvOptGrp|FileFormat|Motion_Base|MotionASFSceneOwned";

TEST_F(IOSettingsTest, ResetMotionOptionsDestroysOnlyAnOwnedScene)
{
    QelIOSettings* settings = NewSettings();
    QelMotionBaseSettings& record = settings->GetImportMotionSettings();
    EXPECT_EQ(record.mSettings, settings);
    EXPECT_EQ(settings->GetExportMotionSettings().mDirection, 1);

    QelScene* kept = QelScene::Create(manager, "Asf");
    settings->SetMotionAsfScene(record, kept, false);
    EXPECT_FALSE(settings->GetBoolProp(kImportOwned, true));
    settings->ResetMotionOptions(record, 0);
    EXPECT_EQ(record.mAsfScene, kept);
    EXPECT_EQ(record.mTimeMode, int(QelTime::GetGlobalTimeMode()));
    EXPECT_DOUBLE_EQ(settings->GetDoubleProp(kImportRate, 0.0), QelTime::GetFrameRate(QelTime::GetGlobalTimeMode()));

    settings->SetMotionAsfScene(record, kept, true);
    const int documents = manager->GetDocumentCount();
    settings->ResetMotionOptions(record, 0);
    EXPECT_EQ(record.mAsfScene, nullptr);
    EXPECT_EQ(manager->GetDocumentCount(), documents - 1);
}

TEST_F(IOSettingsTest, FrameRateAndPeriod)
{
    QelIOSettings* settings = NewSettings();
    QelMotionBaseSettings& record = settings->GetImportMotionSettings();

    ASSERT_TRUE(settings->SetMotionFrameRate(record, 0, 30.0));
    EXPECT_EQ(record.mTimeMode, int(QelTimeMode::Frames30));
    EXPECT_DOUBLE_EQ(settings->GetDoubleProp(kImportRate, 0.0), 30.0);

    ASSERT_TRUE(settings->SetMotionFrameRate(record, int(QelTimeMode::Frames24), 99.0));
    EXPECT_EQ(record.mTimeMode, int(QelTimeMode::Frames24));
    EXPECT_DOUBLE_EQ(settings->GetDoubleProp(kImportRate, 0.0), 24.0);

    // A rate of no known mode keeps the rate itself.
    ASSERT_TRUE(settings->SetMotionFrameRate(record, 0, 30.0));
    record.mTimeMode = 0;
    QelTime expected;
    expected.SetSeconds(1.0 / 30.0);
    EXPECT_EQ(settings->GetMotionFramePeriod(record), expected);

    QelTime oneFrame;
    oneFrame.SetTime(0, 0, 0, 1, 0, QelTimeMode::Default);
    for (double rate : {0.0, -25.0, std::nan("")}) {
        settings->SetDoubleProp(kImportRate, rate);
        EXPECT_EQ(settings->GetMotionFramePeriod(record), oneFrame) << rate;
    }
    record.mDirection = 1;
    settings->GetProperty("Export|AdvOptGrp|FileFormat|Motion_Base|MotionFrameRate").Destroy();
    EXPECT_EQ(settings->GetMotionFramePeriod(record), oneFrame);
    EXPECT_FALSE(settings->SetMotionFrameRate(record, 0, 12.5));
}

} // namespace
