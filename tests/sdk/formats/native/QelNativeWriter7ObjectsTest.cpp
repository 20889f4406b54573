// The objects and connections sections of the version-7 writer: record headers, the order of the
// objects, the options and flags that leave objects out, and the connection records of every kind.
#include "QelWriter7TestSupport.h"

#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelObject.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelConstraintPosition.h"
#include "sdk/rigging/QelControlSetPlug.h"
#include "sdk/scene/QelLight.h"

#include <algorithm>

using namespace QelWriter7Test;

namespace {

using Values = std::vector<std::string>;

// The records that match the pattern, "*" matching any value.
int CountMatching(const std::vector<Values>& records, const Values& pattern)
{
    int count = 0;
    for (const Values& r : records) {
        if (r.size() != pattern.size()) continue;
        bool same = true;
        for (size_t i = 0; i < r.size(); ++i) same = same && (pattern[i] == "*" || pattern[i] == r[i]);
        count += same;
    }
    return count;
}

bool Has(const std::vector<Values>& records, const Values& record)
{
    return std::find(records.begin(), records.end(), record) != records.end();
}

int IndexOf(const std::vector<Values>& records, const Values& record)
{
    const auto it = std::find(records.begin(), records.end(), record);
    return it == records.end() ? -1 : int(it - records.begin());
}

} // namespace

TEST_F(Writer7Fixture, ObjectHeadersCarryIdNameSubTypeAndDocument)
{
    QelNode* cube = AddNode("Cube", QelMesh::Create(manager, "CubeMesh"));
    QelDocument* nested = QelDocument::Create(scene, "Nested");
    QelObject* inner = QelObject::Create(manager, "Inner");
    nested->AddMember(inner);
    ASSERT_TRUE(Write(scene, "headers.qel"));
    const FileRecord tree = Read("headers.qel");
    const FileRecord& objects = tree["Objects"];
    EXPECT_EQ(objects.Find("Model", "Model::Cube").values, (Values{FileId(tree, "Model", "Model::Cube"), "Model::Cube", "Mesh"}));
    EXPECT_EQ(objects.Find("Object", "Inner").values,
              (Values{FileId(tree, "Object", "Inner"), "Inner", "", "Doc", FileId(tree, "Document", "Nested")}));
    // Ids are numbers of their own, the same in every record.
    EXPECT_NE(FileId(tree, "Model", "Model::Cube"), std::to_string(cube->GetUniqueID()));
    (void)inner;
    (void)nested;
    // The root node is never a record of its own.
    EXPECT_TRUE(objects.Find("Model", "Model::RootNode").Empty());
}

TEST_F(Writer7Fixture, AnObjectFollowsTheObjectItReferences)
{
    QelDocument* library = QelDocument::Create(scene, "Library");
    QelNode* source = QelNode::Create(manager, "Source");
    auto* copy = static_cast<QelNode*>(manager->CreateObject(QelNode::ClassId, "Copy", nullptr, source));
    // The copy joins the scene before its source does.
    ASSERT_TRUE(scene->GetRootNode()->AddChild(copy));
    library->AddMember(source);
    ASSERT_TRUE(Write(scene, "order.qel"));
    const FileRecord objects = Read("order.qel")["Objects"];
    const std::vector<FileRecord>& models = objects.fields.at("Model");
    ASSERT_EQ(models.size(), 2u);
    EXPECT_EQ(models[0].values[1], "Model::Source");
    EXPECT_EQ(models[1].values[1], "Model::Copy");
}

TEST_F(Writer7Fixture, OptionsAndSaveFlagsLeaveObjectsOut)
{
    AddNode("Lamp", QelLight::Create(manager, "LampLight"));
    QelNode* skipped = AddNode("Skipped");
    skipped->SetObjectFlags(kQelObjectFlagSavable, false);
    QelObject* generic = QelObject::Create(manager, "Loose");
    scene->AddMember(generic);
    generic->SetObjectFlags(kQelObjectFlagSavable, false);

    ASSERT_TRUE(Write(scene, "all.qel"));
    FileRecord objects = Read("all.qel")["Objects"];
    EXPECT_FALSE(objects.Find("NodeAttribute", "NodeAttribute::LampLight").Empty());
    // The model loop does not look at the flag; the other loops do.
    EXPECT_FALSE(objects.Find("Model", "Model::Skipped").Empty());
    EXPECT_TRUE(objects.Find("Object", "Loose").Empty());

    settings->SetBoolProp("Export|AdvOptGrp|Qel|Model", false);
    ASSERT_TRUE(Write(scene, "nomodel.qel"));
    const FileRecord tree = Read("nomodel.qel");
    EXPECT_TRUE(tree["Objects"].Find("NodeAttribute", "NodeAttribute::LampLight").Empty());
    EXPECT_FALSE(tree["Objects"].Find("Model", "Model::Lamp").Empty());
    EXPECT_EQ(CountMatching(Connections(tree), {"OO", "*", FileId(tree, "Model", "Model::Lamp")}), 0);
    EXPECT_TRUE(Has(Connections(tree), {"OO", FileId(tree, "Model", "Model::Lamp"), "0"}));
}

TEST_F(Writer7Fixture, ConstraintsFollowTheirOptions)
{
    QelConstraintPosition* constraint = QelConstraintPosition::Create(manager, "Follow");
    scene->AddMember(constraint);
    ASSERT_EQ(scene->CreateControlSetPlug("Plug"), 0);
    ASSERT_TRUE(Write(scene, "both.qel"));
    FileRecord objects = Read("both.qel")["Objects"];
    EXPECT_EQ(objects.Count("Constraint"), 1);
    EXPECT_EQ(objects.Count("ControlSetPlug"), 1);

    settings->SetBoolProp("Export|AdvOptGrp|Qel|Character", false);
    ASSERT_TRUE(Write(scene, "nocharacter.qel"));
    objects = Read("nocharacter.qel")["Objects"];
    EXPECT_EQ(objects.Count("Constraint"), 1);
    EXPECT_EQ(objects.Count("ControlSetPlug"), 0);

    settings->SetBoolProp("Export|AdvOptGrp|Qel|Constraint", false);
    ASSERT_TRUE(Write(scene, "none.qel"));
    EXPECT_EQ(Read("none.qel")["Objects"].Count("Constraint"), 0);
}

TEST_F(Writer7Fixture, ConnectionsOfEveryKind)
{
    QelMesh* mesh = QelMesh::Create(manager, "CubeMesh");
    AddNode("Cube", mesh);
    QelObject* a = QelObject::Create(manager, "A");
    QelObject* b = QelObject::Create(manager, "B");
    scene->AddMember(a);
    scene->AddMember(b);
    const QelDataType& number = QelGetStandardDataType(kQelDataTypeNumber);
    QelProperty out = QelProperty::Create(a, number, "Out", "", false);
    QelProperty in = QelProperty::Create(b, number, "In", "", false);
    QelProperty target = QelProperty::Create(b, QelGetStandardDataType(kQelDataTypeObject), "Target", "", false);
    QelProperty group = QelProperty::Create(b, QelGetStandardDataType(kQelDataTypeCompound), "Group", "", false);
    QelProperty nested = QelProperty::Create(group, number, "Value", "", false);
    ASSERT_TRUE(in.ConnectSourceProperty(out));
    ASSERT_TRUE(target.ConnectSourceObject(a));
    ASSERT_TRUE(nested.ConnectSourceObject(scene));
    ASSERT_TRUE(b->GetRootProperty().ConnectSourceProperty(out));
    // Leaves nothing behind: a hidden property and an object that is not saved.
    QelProperty secret = QelProperty::Create(b, number, "Secret", "", false);
    secret.ModifyFlag(kQelPropertyFlagNotSavable, true);
    ASSERT_TRUE(secret.ConnectSourceProperty(out));
    QelObject* ghost = QelObject::Create(manager, "Ghost");
    scene->AddMember(ghost);
    ghost->SetObjectFlags(kQelObjectFlagSavable, false);
    ASSERT_TRUE(target.ConnectSourceObject(ghost));
    QelProperty ghostOut = QelProperty::Create(ghost, number, "GhostOut", "", false);
    ASSERT_TRUE(in.ConnectSourceProperty(ghostOut));
    ASSERT_TRUE(a->GetRootProperty().ConnectSourceProperty(ghostOut));

    ASSERT_TRUE(Write(scene, "connections.qel"));
    const FileRecord tree = Read("connections.qel");
    const std::vector<Values> records = Connections(tree);
    const std::string idA = FileId(tree, "Object", "A"), idB = FileId(tree, "Object", "B");
    const std::string idCube = FileId(tree, "Model", "Model::Cube");
    EXPECT_TRUE(Has(records, {"OO", idCube, "0"}));
    EXPECT_TRUE(Has(records, {"OO", FileId(tree, "Geometry", "Geometry::CubeMesh"), idCube}));
    EXPECT_TRUE(Has(records, {"PP", idA, "Out", idB, "In"}));
    EXPECT_TRUE(Has(records, {"OP", idA, idB, "Target"}));
    EXPECT_TRUE(Has(records, {"EP", idB, "Group|Value"}));
    EXPECT_TRUE(Has(records, {"PO", idA, "Out", idB}));
    // A property whose owner is not saved still feeds an object.
    EXPECT_EQ(CountMatching(records, {"PO", "*", "GhostOut", idA}), 1);
    EXPECT_EQ(CountMatching(records, {"PP", "*", "*", idB, "Secret"}), 0);
    EXPECT_EQ(CountMatching(records, {"OP", "*", idB, "Target"}), 1);
    EXPECT_EQ(CountMatching(records, {"PP", "*", "GhostOut", "*", "*"}), 0);
    EXPECT_TRUE(FileId(tree, "Object", "Ghost") == "?");
    // Memberships of the document give no record.
    for (const Values& r : records) EXPECT_NE(r.back(), FileId(tree, "Document", "Scene")) << r[0];
}

TEST_F(Writer7Fixture, AsciiConnectionsNameBothEnds)
{
    AddNode("Cube");
    ASSERT_TRUE(Write(scene, "comments.qel", 0));
    const std::string text = QelGetFile(Path("comments.qel"));
    const std::string id = FileId(Read("comments.qel"), "Model", "Model::Cube");
    EXPECT_NE(text.find("\t\n\t;Model::Cube, Model::RootNode\n\tC: \"OO\"," + id + ",0\n"), std::string::npos);
    ASSERT_TRUE(Write(scene, "nocomments.qel", 1));
    EXPECT_EQ(QelGetFile(Path("nocomments.qel")).find("Model::Cube, "), std::string::npos);
}

TEST_F(Writer7Fixture, CharacterOptionPutsPlugsAndCharactersFirst)
{
    QelObject* first = QelObject::Create(manager, "First");
    scene->AddMember(first);
    QelProperty p = QelProperty::Create(first, QelGetStandardDataType(kQelDataTypeObject), "Link", "", false);
    QelNode* node = AddNode("Node");
    ASSERT_TRUE(p.ConnectSourceObject(node));
    ASSERT_EQ(scene->CreateCharacter("Hero"), 0);
    QelCharacter* hero = scene->GetCharacter(0);
    ASSERT_NE(hero, nullptr);
    QelProperty heroLink =
        QelProperty::Create(hero, QelGetStandardDataType(kQelDataTypeObject), "ExtraLink", "", false);
    ASSERT_TRUE(heroLink.ConnectSourceObject(node));

    ASSERT_TRUE(Write(scene, "first.qel"));
    FileRecord tree = Read("first.qel");
    Values firstRecord{"OP", FileId(tree, "Model", "Model::Node"), FileId(tree, "Object", "First"), "Link"};
    Values heroRecord{"OP", FileId(tree, "Model", "Model::Node"), FileId(tree, "Constraint", "Constraint::Hero"),
                      "ExtraLink"};
    std::vector<Values> records = Connections(tree);
    ASSERT_GE(IndexOf(records, firstRecord), 0);
    EXPECT_LT(IndexOf(records, heroRecord), IndexOf(records, firstRecord));

    // Without characters in the file their connections keep the members' order.
    settings->SetBoolProp("Export|AdvOptGrp|Qel|Character", false);
    ASSERT_TRUE(Write(scene, "order.qel"));
    tree = Read("order.qel");
    EXPECT_TRUE(tree["Objects"].Find("Constraint", "Constraint::Hero").Empty());
    records = Connections(tree);
    int firstAt = -1, heroAt = -1;
    for (int i = 0; i < int(records.size()); ++i) {
        if (records[size_t(i)].back() == "Link") firstAt = i;
        if (records[size_t(i)].back() == "ExtraLink") heroAt = i;
    }
    ASSERT_GE(heroAt, 0);
    EXPECT_LT(firstAt, heroAt);
}
