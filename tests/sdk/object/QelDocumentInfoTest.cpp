#include "QelObjectTestSupport.h"

#include "sdk/object/QelDateTime.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelThumbnail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DocumentInfoTest : public ObjectModelTest {
protected:
    QelDocumentInfo* NewInfo(const char* name)
    {
        QelDocumentInfo* info = QelDocumentInfo::Create(manager, name);
        EXPECT_NE(info, nullptr);
        return info;
    }

    static void SetText(QelProperty property, const char* text)
    {
        const QelString value(text);
        ASSERT_TRUE(property.Set(&value, kQelValueString, false));
    }
};

struct ExpectedProperty {
    const char* path;
    QelValueType type;
    bool notSavable;
};

// Declaration order; the compounds carry no flag and no value.
constexpr ExpectedProperty kExpected[] = {
    {"DocumentUrl", kQelValueString, false},
    {"SrcDocumentUrl", kQelValueString, false},
    {"Original", kQelValueUndefined, false},
    {"Original|ApplicationVendor", kQelValueString, false},
    {"Original|ApplicationName", kQelValueString, false},
    {"Original|ApplicationVersion", kQelValueString, false},
    {"Original|DateTime_GMT", kQelValueDateTime, false},
    {"Original|FileName", kQelValueString, false},
    {"LastSaved", kQelValueUndefined, false},
    {"LastSaved|ApplicationVendor", kQelValueString, false},
    {"LastSaved|ApplicationName", kQelValueString, false},
    {"LastSaved|ApplicationVersion", kQelValueString, false},
    {"LastSaved|DateTime_GMT", kQelValueDateTime, false},
    {"DocumentEmbeddedUrl", kQelValueString, true},
    {"SceneThumbnail", kQelValueReference, true},
};

void ExpectDefaults(const QelDocumentInfo& info)
{
    std::vector<std::string> order;
    for (QelProperty p = info.GetFirstProperty(); p.IsValid(); p = info.GetNextProperty(p))
        order.push_back(p.GetHierarchicalName().Buffer());
    ASSERT_EQ(order.size(), std::size(kExpected));
    for (size_t i = 0; i < std::size(kExpected); ++i) {
        const ExpectedProperty& row = kExpected[i];
        SCOPED_TRACE(row.path);
        EXPECT_EQ(order[i], row.path);
        const QelProperty property = info.FindPropertyHierarchical(row.path);
        ASSERT_TRUE(property.IsValid());
        EXPECT_EQ(property.GetDataType().GetType(), row.type);
        EXPECT_EQ(property.GetFlag(kQelPropertyFlagNotSavable), row.notSavable);
        EXPECT_EQ(property.GetFlag(kQelPropertyFlagDeclared), row.type != kQelValueUndefined);
        if (row.type == kQelValueString) {
            EXPECT_TRUE(property.Get<QelString>().IsEmpty());
        }
        if (row.type == kQelValueDateTime) {
            EXPECT_FALSE(property.Get<QelDateTime>().IsValid());
        }
    }
    EXPECT_EQ(info.FindProperty("DocumentUrl").GetDataType().GetName(), std::string("Url"));
    EXPECT_EQ(info.SceneThumbnail.GetSourceObjectCount(), 0);
    EXPECT_EQ(info.GetSceneThumbnail(), nullptr);
    for (const QelString* text : {&info.Title, &info.Subject, &info.Author, &info.Keywords, &info.Revision,
                                  &info.Comment})
        EXPECT_TRUE(text->IsEmpty());
}

} // namespace

TEST_F(DocumentInfoTest, NewInfoHasTheFifteenPropertiesWithEmptyValues)
{
    // The first object builds the class template, the second inherits from it.
    QelDocumentInfo* first = NewInfo("first");
    QelDocumentInfo* second = NewInfo("second");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetClassId(), QelDocumentInfo::ClassId);
    EXPECT_STREQ(QelDocumentInfo::ClassId.GetFileTypeName(false), "SceneInfo");
    {
        SCOPED_TRACE("first");
        ExpectDefaults(*first);
    }
    {
        SCOPED_TRACE("second");
        ExpectDefaults(*second);
    }
    EXPECT_EQ(first->Original_DateTime_GMT.GetParent(), first->Original);
    EXPECT_EQ(first->LastSaved_DateTime_GMT.GetParent(), first->LastSaved);
}

TEST_F(DocumentInfoTest, SceneThumbnailIsSetReplacedAndCleared)
{
    QelDocumentInfo* info = NewInfo("info");
    QelThumbnail* a = QelThumbnail::Create(manager, "a");
    QelThumbnail* b = QelThumbnail::Create(manager, "b");
    ASSERT_TRUE(info && a && b);

    info->SetSceneThumbnail(a);
    EXPECT_EQ(info->GetSceneThumbnail(), a);
    EXPECT_EQ(info->SceneThumbnail.GetValueInheritType(), 0);
    info->SetSceneThumbnail(b);
    EXPECT_EQ(info->GetSceneThumbnail(), b);
    EXPECT_EQ(info->SceneThumbnail.GetSourceObjectCount(), 1) << "the previous thumbnail is dropped";
    info->SetSceneThumbnail(nullptr);
    EXPECT_EQ(info->GetSceneThumbnail(), nullptr);
    EXPECT_EQ(info->SceneThumbnail.GetSourceObjectCount(), 0);
}

TEST_F(DocumentInfoTest, AnObjectThatIsNoThumbnailIsNotHandedOut)
{
    QelDocumentInfo* info = NewInfo("info");
    QelTestObject* other = NewTestObject("other");
    ASSERT_TRUE(info && other);
    ASSERT_TRUE(info->SceneThumbnail.ConnectSourceObject(other));
    EXPECT_EQ(info->GetSceneThumbnail(), nullptr);
}

TEST_F(DocumentInfoTest, ClearKeepsTheUrlsAndEmptiesTheRest)
{
    QelDocumentInfo* info = NewInfo("info");
    QelThumbnail* thumbnail = QelThumbnail::Create(manager, "thumb");
    ASSERT_TRUE(info && thumbnail);
    SetText(info->DocumentUrl, "/scenes/a.fbx");
    SetText(info->SrcDocumentUrl, "/incoming/a.fbx");
    SetText(info->DocumentEmbeddedUrl, "/scenes/a.fbm");
    SetText(info->Original_ApplicationName, "Maker");
    SetText(info->Original_FileName, "a.fbx");
    SetText(info->LastSaved_ApplicationVersion, "2.0");
    const QelDateTime when(1, 2, 2020, 3, 4, 5, 6);
    ASSERT_TRUE(info->LastSaved_DateTime_GMT.Set(&when, kQelValueDateTime, false));
    info->Title = "title";
    info->Comment = "comment";
    info->SetSceneThumbnail(thumbnail);

    info->Clear();

    EXPECT_STREQ(info->DocumentUrl.Get<QelString>().Buffer(), "/scenes/a.fbx");
    EXPECT_STREQ(info->SrcDocumentUrl.Get<QelString>().Buffer(), "/incoming/a.fbx");
    EXPECT_TRUE(info->DocumentEmbeddedUrl.Get<QelString>().IsEmpty());
    EXPECT_TRUE(info->Original_ApplicationName.Get<QelString>().IsEmpty());
    EXPECT_TRUE(info->Original_FileName.Get<QelString>().IsEmpty());
    EXPECT_TRUE(info->LastSaved_ApplicationVersion.Get<QelString>().IsEmpty());
    EXPECT_FALSE(info->LastSaved_DateTime_GMT.Get<QelDateTime>().IsValid());
    EXPECT_TRUE(info->Title.IsEmpty());
    EXPECT_TRUE(info->Comment.IsEmpty());
    EXPECT_EQ(info->GetSceneThumbnail(), nullptr);
    EXPECT_STREQ(thumbnail->GetName(), "thumb") << "clearing drops the thumbnail, it does not destroy it";
}

TEST_F(DocumentInfoTest, CopyTakesValuesAndTextsFromAnotherInfoOnly)
{
    QelDocumentInfo* source = NewInfo("source");
    QelDocumentInfo* copy = NewInfo("copy");
    QelTestObject* stranger = NewTestObject("stranger");
    ASSERT_TRUE(source && copy && stranger);
    SetText(source->DocumentUrl, "/a.fbx");
    SetText(source->LastSaved_ApplicationName, "Saver");
    const QelDateTime when(9, 8, 2021, 7, 6, 5, 4);
    ASSERT_TRUE(source->Original_DateTime_GMT.Set(&when, kQelValueDateTime, false));
    source->Title = "T";
    source->Subject = "S";
    source->Author = "A";
    source->Keywords = "K";
    source->Revision = "R";
    source->Comment = "C";

    copy->Copy(*stranger);
    EXPECT_TRUE(copy->DocumentUrl.Get<QelString>().IsEmpty()) << "another class is not copied";
    copy->Copy(*copy);
    EXPECT_TRUE(copy->Title.IsEmpty());

    copy->Copy(*source);
    EXPECT_STREQ(copy->DocumentUrl.Get<QelString>().Buffer(), "/a.fbx");
    EXPECT_STREQ(copy->LastSaved_ApplicationName.Get<QelString>().Buffer(), "Saver");
    EXPECT_EQ(copy->Original_DateTime_GMT.Get<QelDateTime>(), when);
    EXPECT_STREQ(copy->Title.Buffer(), "T");
    EXPECT_STREQ(copy->Subject.Buffer(), "S");
    EXPECT_STREQ(copy->Author.Buffer(), "A");
    EXPECT_STREQ(copy->Keywords.Buffer(), "K");
    EXPECT_STREQ(copy->Revision.Buffer(), "R");
    EXPECT_STREQ(copy->Comment.Buffer(), "C");
    // The texts are the copy's own.
    source->Title = "changed";
    EXPECT_STREQ(copy->Title.Buffer(), "T");
}

TEST_F(DocumentInfoTest, DestroyingTheInfoLeavesItsThumbnailAlive)
{
    QelDocumentInfo* info = NewInfo("info");
    QelThumbnail* thumbnail = QelThumbnail::Create(manager, "thumb");
    ASSERT_TRUE(info && thumbnail);
    info->SetSceneThumbnail(thumbnail);
    info->Destroy();
    EXPECT_EQ(thumbnail->GetRootProperty().GetDestinationObjectCount(), 0);
    EXPECT_STREQ(thumbnail->GetName(), "thumb");
    thumbnail->Destroy();
}
