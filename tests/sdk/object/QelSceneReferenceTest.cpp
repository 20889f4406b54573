#include "QelObjectTestSupport.h"

#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelEnvironment.h"
#include "sdk/object/QelObjectMetaData.h"
#include "sdk/object/QelSceneReference.h"
#include "sdk/object/QelThumbnail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using SceneReferenceTest = ObjectModelTest;

} // namespace

TEST_F(SceneReferenceTest, NewReferenceHasEmptyTextsDepthZeroAndNoFlag)
{
    const char* const expectedOrder[] = {"ReferenceFilePath", "ReferenceNameSpace", "ReferenceNodeName",
                                         "ReferenceDepth",    "IsLoaded",           "IsLocked",
                                         "IsOriginalProxy",   "IsActiveProxy",      "ProxyManagerName",
                                         "ProxyTag"};
    // The second reference reads its defaults from the class template the first one built.
    QelSceneReference* first = QelSceneReference::Create(manager, "first");
    QelSceneReference* second = QelSceneReference::Create(manager, "second");
    ASSERT_TRUE(first && second);
    for (QelSceneReference* reference : {first, second}) {
        SCOPED_TRACE(reference->GetName());
        std::vector<std::string> order;
        for (QelProperty p = reference->GetFirstProperty(); p.IsValid(); p = reference->GetNextProperty(p))
            order.push_back(p.GetName().Buffer());
        ASSERT_EQ(order.size(), std::size(expectedOrder));
        for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], expectedOrder[i]);

        for (const QelProperty* text : {&reference->ReferenceFilePath, &reference->ReferenceNameSpace,
                                        &reference->ReferenceNodeName, &reference->ProxyManagerName,
                                        &reference->ProxyTag}) {
            EXPECT_EQ(text->GetDataType().GetType(), kQelValueString);
            EXPECT_TRUE(text->Get<QelString>().IsEmpty()) << text->GetName().Buffer();
        }
        EXPECT_EQ(reference->ReferenceDepth.GetDataType().GetType(), kQelValueInteger);
        EXPECT_EQ(reference->ReferenceDepth.Get<int>(), 0);
        for (const QelProperty* flag : {&reference->IsLoaded, &reference->IsLocked, &reference->IsOriginalProxy,
                                        &reference->IsActiveProxy}) {
            EXPECT_EQ(flag->GetDataType().GetType(), kQelValueBool);
            EXPECT_FALSE(flag->Get<bool>()) << flag->GetName().Buffer();
            EXPECT_TRUE(flag->GetFlag(kQelPropertyFlagDeclared));
        }
    }
    // Values are per object.
    ASSERT_TRUE(first->IsLoaded.Set(true));
    EXPECT_FALSE(second->IsLoaded.Get<bool>());
}

TEST_F(SceneReferenceTest, EnvironmentLightingFollowsAnAddedProperty)
{
    QelEnvironment* environment = QelEnvironment::Create(manager, "sky");
    ASSERT_NE(environment, nullptr);
    EXPECT_EQ(environment->CountProperties(), 0) << "it declares nothing of its own";
    EXPECT_FALSE(environment->ProvidesLighting());
    QelProperty lighting = QelProperty::Create(environment, QelGetStandardDataType(kQelDataTypeBool),
                                               "ProvidesLighting");
    ASSERT_TRUE(lighting.IsValid());
    EXPECT_FALSE(environment->ProvidesLighting());
    ASSERT_TRUE(lighting.Set(true));
    EXPECT_TRUE(environment->ProvidesLighting());
}

TEST_F(SceneReferenceTest, MetaDataHoldsOnlyWhatIsAddedToIt)
{
    QelObjectMetaData* metaData = QelObjectMetaData::Create(manager, "meta");
    ASSERT_NE(metaData, nullptr);
    EXPECT_EQ(metaData->CountProperties(), 0);
    QelProperty note =
        QelProperty::Create(metaData, QelGetStandardDataType(kQelDataTypeZString), "Note");
    ASSERT_TRUE(note.Set(QelString("kept")));
    EXPECT_STREQ(metaData->FindProperty("Note").Get<QelString>().Buffer(), "kept");
}

TEST_F(SceneReferenceTest, ClassesCarryTheirPrefixesAndCreateInContainers)
{
    QelTestObject* container = NewTestObject("box");
    ASSERT_NE(container, nullptr);
    struct Case {
        QelObject* object;
        const char* prefixed;
    };
    const Case cases[] = {
        {QelSceneReference::CreateInContainer(container, "r"), "SceneReference::r"},
        {QelEnvironment::CreateInContainer(container, "e"), "ZQelEnvironment::e"},
        {QelObjectMetaData::CreateInContainer(container, "m"), "ObjectMetaData::m"},
        {QelThumbnail::CreateInContainer(container, "t"), "Thumbnail::t"},
        {QelDocumentInfo::CreateInContainer(container, "i"), "i"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.object, nullptr) << c.prefixed;
        EXPECT_STREQ(c.object->GetNameWithTypePrefix().Buffer(), c.prefixed);
    }
    EXPECT_EQ(QelSceneReference::CreateInContainer(nullptr, "x"), nullptr);
    EXPECT_EQ(QelEnvironment::CreateInContainer(nullptr, "x"), nullptr);
    EXPECT_EQ(QelObjectMetaData::CreateInContainer(nullptr, "x"), nullptr);
    EXPECT_EQ(QelThumbnail::CreateInContainer(nullptr, "x"), nullptr);
    EXPECT_EQ(QelDocumentInfo::CreateInContainer(nullptr, "x"), nullptr);
}
