#include "QelObjectTestSupport.h"

#include "sdk/core/QelPath.h"
#include "sdk/core/QelXmlUtils.h"
#include "sdk/object/QelContainer.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelProperty.h"
#include "tests/sdk/core/QelFileTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A caller-owned name list that destroys what the template appended.
struct ContainerTestNames {
    QelArray<QelString*> list;
    ~ContainerTestNames() { list.DestroyItemsAndClear(); }
    std::vector<std::string> Values() const
    {
        std::vector<std::string> values;
        for (int i = 0; i < list.GetCount(); ++i) values.push_back(list[i]->Buffer());
        return values;
    }
};

class QelContainerTest : public ObjectModelTest {
protected:
    QelContainerTemplate* NewTemplate(const char* name = "Template")
    {
        QelContainerTemplate* created = QelContainerTemplate::Create(manager, name);
        EXPECT_NE(created, nullptr);
        return created;
    }

    QelScratchFolder scratch;
};

TEST_F(QelContainerTest, NewContainerOwnsAnUnconnectedTemplateOfItsName)
{
    QelContainer* container = QelContainer::Create(manager, "Rig");
    ASSERT_NE(container, nullptr);
    EXPECT_STREQ(container->GetNameWithTypePrefix().Buffer(), "Container::Rig");
    const QelProperty containerProperties[] = {container->TemplateName, container->TemplatePath,
                                               container->TemplateVersion, container->ViewName};
    const char* const containerNames[] = {"templateName", "templatePath", "templateVersion", "viewName"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(containerProperties[i].IsValid()) << containerNames[i];
        EXPECT_EQ(containerProperties[i], container->FindProperty(containerNames[i]));
        EXPECT_STREQ(containerProperties[i].GetDataType().GetName(), "ZString");
        EXPECT_TRUE(containerProperties[i].Get<QelString>().IsEmpty());
    }

    QelContainerTemplate* owned = container->GetContainerTemplate();
    ASSERT_NE(owned, nullptr);
    EXPECT_STREQ(owned->GetName(), "Rig");
    EXPECT_EQ(owned->GetManager(), manager);
    // The template has no prefix of its own.
    EXPECT_STREQ(owned->GetNameWithTypePrefix().Buffer(), "Rig");
    const QelProperty templateProperties[] = {owned->ContainerTemplateName, owned->ContainerTemplatePath,
                                              owned->ContainerTemplatePackageName, owned->ContainerTemplateVersion};
    const char* const templateNames[] = {"containerTemplateName", "containerTemplatePath",
                                         "containerTemplatePackageName", "containerTemplateVersion"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(templateProperties[i].IsValid()) << templateNames[i];
        EXPECT_EQ(templateProperties[i], owned->FindProperty(templateNames[i]));
        EXPECT_STREQ(templateProperties[i].GetDataType().GetName(), "ZString");
        EXPECT_TRUE(templateProperties[i].Get<QelString>().IsEmpty());
    }
    EXPECT_EQ(container->GetRootProperty().GetSrcCount() + container->GetRootProperty().GetDstCount(), 0);
    EXPECT_EQ(owned->GetRootProperty().GetSrcCount() + owned->GetRootProperty().GetDstCount(), 0);

    // The container does not take its template with it; the manager does, at the end.
    container->Destroy();
    EXPECT_STREQ(owned->GetName(), "Rig");
    EXPECT_NE(QelManagerTestAccess::Objects(manager).Find(owned), -1);
}

TEST_F(QelContainerTest, CreatePropertyFindsOrCreates)
{
    QelContainer* container = QelContainer::Create(manager, "Rig");
    const QelDataType number = QelGetStandardDataType(kQelDataTypeNumber);
    QelProperty weight = container->CreateProperty("weight", number, "Weight");
    ASSERT_TRUE(weight.IsValid());
    EXPECT_STREQ(weight.GetDataType().GetName(), number.GetName());
    EXPECT_STREQ(weight.GetLabel().Buffer(), "Weight");
    EXPECT_EQ(container->CreateProperty("weight", number, "Weight"), weight);
    EXPECT_EQ(container->FindProperty("weight"), weight);
    // The declared ones are found too, not doubled.
    EXPECT_EQ(container->CreateProperty("viewName", QelGetStandardDataType(kQelDataTypeZString), ""),
              container->ViewName);
}

TEST_F(QelContainerTest, ExtendedTemplateListOwnsItsNames)
{
    QelContainerTemplate* owned = NewTemplate();
    EXPECT_EQ(owned->GetExtendedTemplateCount(), 0);
    std::string name = "base.template";
    owned->AddExtendedTemplate(name.c_str());
    owned->AddExtendedTemplate(nullptr);
    name = "changed"; // the list keeps its own copy
    ASSERT_EQ(owned->GetExtendedTemplateCount(), 2);
    EXPECT_STREQ(owned->GetExtendedTemplate(0), "base.template");
    EXPECT_STREQ(owned->GetExtendedTemplate(1), "");
    EXPECT_EQ(owned->GetExtendedTemplate(2), nullptr);
    EXPECT_EQ(owned->GetExtendedTemplate(-1), nullptr);
    EXPECT_STREQ(owned->GetExtendTemplatePath(0), "base.template");
    owned->ClearExtendedTemplates();
    EXPECT_EQ(owned->GetExtendTemplateCount(), 0);
    owned->AddExtendedTemplate("kept until the template goes"); // released by Destruct
}

TEST_F(QelContainerTest, ParseTemplateListsExtendedTemplatesInDocumentOrder)
{
    struct Case {
        const char* what;
        const char* text; // null: no file at all
        bool read;
        std::vector<std::string> names; // after the "earlier" entry
    };
    const Case cases[] = {
        {"templates with extends", R"(<?xml version="1.0"?>
<templates>
  <!-- comment -->
  <template name="rig">
    text
    <extends template="base.template"/>
    <other template="ignored.template"/>
    <extends template="arms.template"><extends template="nested.template"/></extends>
  </template>
  <skipped><extends template="outside.template"/></skipped>
  <template><extends template="legs.template"/></template>
</templates>)",
         true,
         {"base.template", "arms.template", "legs.template"}},
        {"root named template", R"(<template><extends template="base.template"/></template>)", true, {}},
        {"extends without attribute", R"(<templates><template><extends/></template></templates>)", true, {""}},
        {"names compared exactly", R"(<Templates><template><extends template="x"/></template></Templates>)", true,
         {}},
        {"truncated", R"(<templates><template><extends template="base.template"/>)", false, {}},
        {"not XML", "\x01\x02 binary \xff\xfe", false, {}},
        {"empty file", "", false, {}},
        {"missing file", nullptr, false, {}},
    };
    QelContainerTemplate* owned = NewTemplate();
    int index = 0;
    for (const Case& c : cases) {
        const std::string path = scratch / ("case" + std::to_string(index++) + ".template");
        if (c.text) QelPutFile(path, c.text);
        ContainerTestNames names;
        names.list.Add(QelNew<QelString>("earlier"));
        EXPECT_EQ(owned->ParseTemplate(path.c_str(), names.list), c.read) << c.what;
        std::vector<std::string> expected{"earlier"};
        expected.insert(expected.end(), c.names.begin(), c.names.end());
        EXPECT_EQ(names.Values(), expected) << c.what;
        // Parsing leaves the template's own list alone.
        EXPECT_EQ(owned->GetExtendedTemplateCount(), 0) << c.what;
    }
    ContainerTestNames none;
    EXPECT_FALSE(owned->ParseTemplate(nullptr, none.list));
    EXPECT_FALSE(owned->ParseTemplate("", none.list));
    EXPECT_EQ(none.list.GetCount(), 0);
}

TEST_F(QelContainerTest, ParseTemplateNeverLoadsOutsideContent)
{
    const std::string secret = scratch / "secret.txt";
    QelPutFile(secret, "TOPSECRET");
    // An external DTD that would give every extends element a default template name.
    const std::string dtd = scratch / "defaults.dtd";
    QelPutFile(dtd, R"(<!ATTLIST extends template CDATA "FROMDTD">)");

    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"external entity in an attribute",
         "<!DOCTYPE templates [<!ENTITY xxe SYSTEM \"file://" + secret +
             "\">]><templates><template><extends template=\"&xxe;\"/></template></templates>"},
        {"external DTD defaults",
         "<!DOCTYPE templates SYSTEM \"" + dtd + "\"><templates><template><extends/></template></templates>"},
        {"network DTD", "<!DOCTYPE templates SYSTEM \"http://127.0.0.1:9/x.dtd\"><templates><template>"
                        "<extends template=\"a\"/></template></templates>"},
        {"entity expansion bomb",
         "<!DOCTYPE templates [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
         "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
         "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
         "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">"
         "<!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\"><!ENTITY i \"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">]>"
         "<templates><template><extends template=\"&i;\"/></template></templates>"},
        {"deep nesting", std::string("<templates>") + [] {
             std::string deep;
             for (int i = 0; i < 100000; ++i) deep += "<x>";
             return deep;
         }()},
    };
    QelContainerTemplate* owned = NewTemplate();
    int index = 0;
    for (const Case& c : cases) {
        const std::string path = scratch / ("hostile" + std::to_string(index++) + ".template");
        QelPutFile(path, c.text);
        ContainerTestNames names;
        owned->ParseTemplate(path.c_str(), names.list);
        size_t total = 0;
        for (const std::string& name : names.Values()) {
            EXPECT_EQ(name.find("TOPSECRET"), std::string::npos) << c.what;
            EXPECT_EQ(name.find("FROMDTD"), std::string::npos) << c.what;
            total += name.size();
        }
        EXPECT_LT(total, size_t(100000)) << c.what;
    }
}

TEST_F(QelContainerTest, NodeContentIsTheTextBelowTheNode)
{
    EXPECT_TRUE(QelContainerTemplate::GetNodeContent(nullptr).IsEmpty());
    xmlNode* root = QelXmlReadText("<view>front <b>and</b> back</view>", 0, nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(QelContainerTemplate::GetNodeContent(root).Buffer(), "front and back");
    QelXmlFreeDocumentOf(root);
}

TEST_F(QelContainerTest, TemplatePathsFromSceneDataStayInTheTemplateFolders)
{
    const std::string folder = scratch / "templates";
    ASSERT_TRUE(QelPathUtils::CreateFolder((folder + "/rigs").c_str()));
    ASSERT_TRUE(QelPathUtils::CreateFolder((scratch / "templates-other").c_str()));
    const char* valid = R"(<templates><template><extends template="base.template"/></template></templates>)";
    QelPutFile(folder + "/rigs/arm.template", valid);
    QelPutFile(scratch / "outside.template", valid);
    QelPutFile(scratch / "templates-other/arm.template", valid);

    struct Case {
        const char* what;
        std::string path;
        std::string confined; // empty: refused
    };
    const std::string inside = folder + "/rigs/arm.template";
    const Case cases[] = {
        {"relative", "rigs/arm.template", inside},
        {"relative with backslashes", "rigs\\arm.template", inside},
        {"relative through dot-dot that stays inside", "rigs/../rigs/./arm.template", inside},
        {"absolute inside", inside, inside},
        {"absolute with dot-dot back inside", folder + "/rigs/../rigs/arm.template", inside},
        {"dot-dot out", "../outside.template", ""},
        {"dot-dot out with backslashes", "rigs\\..\\..\\outside.template", ""},
        {"deep dot-dot out", "rigs/../../../../../../../../etc/passwd", ""},
        {"absolute outside", "/etc/passwd", ""},
        {"absolute climbing out", folder + "/../outside.template", ""},
        {"sibling folder sharing the prefix", scratch / "templates-other/arm.template", ""},
        {"relative into the sibling", "../templates-other/arm.template", ""},
        {"the folder itself", folder, ""},
        {"drive path", "C:\\templates\\arm.template", ""},
        {"network path", "//server/share/arm.template", ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(QelContainerTemplate::ConfineTemplatePath(c.path.c_str(), folder.c_str()).Buffer(),
                     c.confined.c_str())
            << c.what;
    }
    EXPECT_TRUE(QelContainerTemplate::ConfineTemplatePath(nullptr, folder.c_str()).IsEmpty());
    EXPECT_TRUE(QelContainerTemplate::ConfineTemplatePath("rigs/arm.template", nullptr).IsEmpty());

    // Several folders: a relative path is looked for in each, in order.
    QelString first((scratch / "empty-folder").c_str()), second(folder.c_str());
    QelArray<QelString*> folders;
    folders.Add(&first);
    folders.Add(&second);
    EXPECT_STREQ(QelContainerTemplate::ConfineTemplatePath("rigs/arm.template", folders).Buffer(), inside.c_str());

    // A refused path is not read at all.
    QelContainerTemplate* owned = NewTemplate();
    ContainerTestNames names;
    EXPECT_FALSE(owned->ParseTemplateInFolders("../outside.template", folders, names.list));
    EXPECT_FALSE(owned->ParseTemplateInFolders((scratch / "outside.template").c_str(), folders, names.list));
    EXPECT_EQ(names.list.GetCount(), 0);
    EXPECT_TRUE(owned->ParseTemplateInFolders("rigs/arm.template", folders, names.list));
    EXPECT_EQ(names.Values(), (std::vector<std::string>{"base.template"}));
}

} // namespace
