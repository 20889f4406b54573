#include "QelNameTestSupport.h"

#include "sdk/io/QelSceneNameConverter.h"
#include "sdk/io/QelSceneRenamingStrategy.h"
#include "sdk/object/QelObjectName.h"

#include <algorithm>

namespace {

using SceneNameConverterTest = NamedSceneTest;

class NodeTree {
public:
    explicit NodeTree(QelScene* scene) : mScene(scene) {}
    QelNode* Add(const char* name, QelNode* parent = nullptr)
    {
        QelNode* node = QelNode::CreateInContainer(mScene, name);
        (parent ? parent : mScene->GetRootNode())->AddChild(node);
        return node;
    }

private:
    QelScene* mScene;
};

TEST_F(SceneNameConverterTest, CaseClashesAreMarkedBeforeExactRepeatsAreNumbered)
{
    AddNamedObjects({"Cube", "cube", "Cube"});
    QelSceneNameConverter(scene).Convert(3);
    EXPECT_EQ(Names(nodes), (std::vector<std::string>{"Cube", "Cube_ncl2_ul1", "Cube_ncl1_1"}));
    // Materials are another class: their names clash only among themselves.
    EXPECT_EQ(Names(materials), (std::vector<std::string>{"Cube", "Cube_ncl2_ul1", "Cube_ncl1_1"}));
    QelSceneNameConverter(scene).Convert(7);
    EXPECT_EQ(Names(nodes), (std::vector<std::string>{"Cube", "cube", "Cube"}));
}

TEST_F(SceneNameConverterTest, ModesSetSeparatorsCharactersAndLeadingDigits)
{
    NodeTree tree(scene);
    QelNode* spaced = tree.Add("ns:1box");
    QelNode* digit = tree.Add("7up");
    QelNode* blank = tree.Add("my mesh.001");
    QelNode* marked = tree.Add("a_NSclash2_b");
    QelSceneNameConverter converter(scene);
    converter.Convert(5); // not a mode
    EXPECT_STREQ(spaced->GetName(), "ns:1box");
    converter.Convert(17);
    EXPECT_STREQ(spaced->GetName(), "ns_1box");
    EXPECT_STREQ(spaced->GetNameSpaceOnly().Buffer(), "ns");
    EXPECT_STREQ(digit->GetName(), "_7up");
    EXPECT_STREQ(blank->GetName(), "my mesh.001"); // mode 17 keeps other characters
    EXPECT_STREQ(marked->GetName(), "a_b");
    converter.Convert(3);
    EXPECT_STREQ(blank->GetName(), "my_mesh_001");
}

TEST_F(SceneNameConverterTest, NameSpacesIntroducedTwiceAreMarkedAndUnmarked)
{
    NodeTree tree(scene);
    QelNode* a = tree.Add("ns:a");
    QelNode* a1 = tree.Add("ns:a1", a);
    QelNode* b = tree.Add("ns:b");
    QelNode* b1 = tree.Add("ns:b1", b);
    QelNode* other = tree.Add("other:x", b);
    // 'ns' also sits inside 'transform': only the whole component is renamed.
    QelNode* c = tree.Add("transform:ns:c");
    QelSceneNameConverter converter(scene);
    converter.Convert(3);
    EXPECT_STREQ(a->GetName(), "ns:a");
    EXPECT_STREQ(a1->GetName(), "ns:a1");
    EXPECT_STREQ(b->GetName(), "ns_NSclash1:b");
    EXPECT_STREQ(b->GetNameSpaceOnly().Buffer(), "ns_NSclash1");
    EXPECT_STREQ(b1->GetName(), "ns_NSclash1:b1");
    EXPECT_STREQ(other->GetName(), "other:x");
    EXPECT_STREQ(c->GetName(), "transform:ns_NSclash2:c");
    converter.Convert(7);
    EXPECT_STREQ(b->GetName(), "ns:b");
    EXPECT_STREQ(b->GetNameSpaceOnly().Buffer(), "ns");
    EXPECT_STREQ(b1->GetName(), "ns:b1");
    EXPECT_STREQ(c->GetName(), "transform:ns:c");
}

TEST_F(SceneNameConverterTest, MarksWithoutASeparatorAfterThemStopOnlyTheirOwnNode)
{
    NodeTree tree(scene);
    QelNode* top = tree.Add("top_NSclash");
    QelNode* below = tree.Add("ns_NSclash4:x", top);
    QelSceneNameConverter(scene).Convert(13);
    EXPECT_STREQ(top->GetName(), "top_NSclash");
    EXPECT_STREQ(below->GetName(), "ns:x");
}

TEST_F(SceneNameConverterTest, DecodingCutsAtTheClashSuffixWhateverStandsBeforeIt)
{
    AddNamedObjects({"f(x)_ncl1_1", "Box(2)_ncl1_3", "Arm(12)", "_ncl1_1"});
    QelSceneNameConverter(scene).Convert(13);
    EXPECT_EQ(Names(nodes), (std::vector<std::string>{"f(x)", "Box(2)", "Arm(12)", ""}));
}

TEST_F(SceneNameConverterTest, StrategySettersAndPassesBehaveAsConfigured)
{
    QelSceneRenamingStrategy strategy(0);
    EXPECT_EQ(strategy.CreateNew(), nullptr);
    auto rename = [&](const char* name) {
        QelObjectName record(name);
        strategy.Rename(record);
        return std::string(record.GetCurrentName());
    };
    strategy.SetMode(QelSceneRenamingStrategy::kPassBoth);
    EXPECT_EQ(rename("Cube"), "Cube");
    EXPECT_EQ(rename("cube"), "Cube_ncl2_ul1");
    EXPECT_EQ(rename("Cube"), "Cube_ncl1_1");
    strategy.SetMode(QelSceneRenamingStrategy::kPassBoth); // the same pass keeps the names in use
    EXPECT_EQ(rename("Cube"), "Cube_ncl1_2");
    strategy.SetMode(QelSceneRenamingStrategy::kPassExactClashes);
    EXPECT_EQ(rename("Cube"), "Cube");
    EXPECT_EQ(rename("cube"), "cube");

    QelSceneRenamingStrategy decoder(1);
    decoder.SetToSeparator(".");
    QelObjectName record("a.b c_ncl1_2");
    EXPECT_TRUE(decoder.Rename(record));
    EXPECT_STREQ(record.GetCurrentName(), "a.b_c");
    EXPECT_STREQ(record.GetNameSpace(), "a");
    EXPECT_STREQ(decoder.GetNameSpacePrefix(), "a");

    QelSceneRenamingStrategy anyFrom(0);
    anyFrom.SetFromSeparator("::");
    anyFrom.SetToSeparator(":::");
    QelObjectName grown("a::b::c");
    anyFrom.Rename(grown); // a replacement holding the separator must not loop
    EXPECT_STREQ(grown.GetCurrentName(), "a:::b:::c");
}

TEST_F(SceneNameConverterTest, CollectAncestorNameSpacesListsEachComponentOnce)
{
    NodeTree tree(scene);
    QelNode* a = tree.Add("x:y:a");
    a->SetNameSpace("x:y");
    QelNode* b = tree.Add("y:z:b", a);
    b->SetNameSpace("y:z");
    QelNode* c = tree.Add("c", b);
    QelSceneRenamingStrategy strategy(0);
    QelArray<QelString*> list;
    strategy.CollectAncestorNameSpaces(c, list);
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i) names.emplace_back(list[i]->Buffer());
    list.DestroyItemsAndClear();
    EXPECT_EQ(names, (std::vector<std::string>{"y", "z", "x"}));
}

// What a name becomes through an encoding mode and its decoding partner: the clash suffixes and
// escapes always come off again; the character rules of the mode itself stay (they are what the
// format can store).
struct RoundTrip {
    int encode;
    int decode;
};

std::string CharacterRule(const std::string& name, int mode)
{
    std::string out;
    for (unsigned char c : name) {
        const bool alnum = (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
        switch (mode) {
        case 1: case 2: case 3: case 6:
            out += alnum || c == ':' ? char(c) : '_';
            break;
        case 10:
            out += c == ':' || c == '.' ? '.' : alnum ? char(c) : '_';
            break;
        case 17:
            out += c == ':' ? '_' : char(c);
            break;
        default:
            out += char(c);
        }
    }
    if (mode == 17 && !out.empty() && out[0] >= '0' && out[0] <= '9') out = "_" + out;
    return out;
}

TEST_F(SceneNameConverterTest, EveryModeGivesBackEveryHardNameUpToItsCharacterRules)
{
    for (const RoundTrip& pair : {RoundTrip{1, 7}, RoundTrip{2, 7}, RoundTrip{3, 7}, RoundTrip{6, 7},
                                  RoundTrip{4, 13}, RoundTrip{12, 13}, RoundTrip{16, 13}, RoundTrip{17, 13},
                                  RoundTrip{10, 11}}) {
        SCOPED_TRACE(pair.encode);
        std::vector<std::string> names = HardNames();
        if (pair.encode == 10) {
            // Decoding with mode 11 marks every name space met twice; keep one of them.
            names.erase(std::remove_if(names.begin(), names.end(),
                                       [](const std::string& n) { return n.find_first_of(":.") != std::string::npos; }),
                        names.end());
            names.push_back("p.q");
        }
        nodes.clear();
        materials.clear();
        scene = QelScene::Create(manager, "Scene");
        AddNamedObjects(names);

        QelSceneNameConverter(scene).Convert(pair.encode);
        const std::vector<std::string> written = Names(nodes);
        EXPECT_NE(written, names); // repeats at least were renamed
        EXPECT_TRUE(Repeats(written, false).empty()) << Repeats(written, false).front();
        const bool foldsCase = pair.encode <= 3 || pair.encode == 6;
        if (foldsCase) {
            EXPECT_TRUE(Repeats(written, true).empty()) << Repeats(written, true).front();
        }

        QelSceneNameConverter(scene).Convert(pair.decode);
        std::vector<std::string> expected;
        for (const std::string& name : names) expected.push_back(CharacterRule(name, pair.encode));
        EXPECT_EQ(Names(nodes), expected);
        EXPECT_EQ(Names(materials), expected);
    }
}

TEST_F(SceneNameConverterTest, NamesHoldingTheNameSpaceMarkComeBackBesideRealMarks)
{
    // The modes that take marks off after encoding (10, 17) remove them from names by design.
    for (const RoundTrip& pair : {RoundTrip{3, 7}, RoundTrip{1, 7}, RoundTrip{2, 7}, RoundTrip{6, 7},
                                  RoundTrip{4, 13}, RoundTrip{12, 13}, RoundTrip{16, 13}}) {
        SCOPED_TRACE(std::to_string(pair.encode) + " then " + std::to_string(pair.decode));
        scene = QelScene::Create(manager, "Scene");
        NodeTree tree(scene);
        QelNode* held = tree.Add("ns_NSclash1:x");
        QelNode* trailing = tree.Add("a_NSclash", held);
        // Two nodes introducing one name space: the second gets a real mark.
        QelNode* first = tree.Add("ns:y");
        QelNode* second = tree.Add("ns:z");
        QelSceneNameConverter(scene).Convert(pair.encode);
        QelSceneNameConverter(scene).Convert(pair.decode);
        EXPECT_STREQ(held->GetName(), "ns_NSclash1:x");
        EXPECT_STREQ(held->GetNameSpaceOnly().Buffer(), "ns_NSclash1");
        EXPECT_STREQ(trailing->GetName(), "a_NSclash");
        EXPECT_STREQ(first->GetName(), "ns:y");
        EXPECT_STREQ(second->GetName(), "ns:z");
        EXPECT_STREQ(second->GetNameSpaceOnly().Buffer(), "ns");
    }
}

TEST_F(SceneNameConverterTest, DeepHierarchiesAreWalkedWithoutRecursion)
{
    NodeTree tree(scene);
    QelNode* parent = nullptr;
    QelNode* deepest = nullptr;
    for (int i = 0; i < 5000; ++i) {
        const std::string name = "ns" + std::to_string(i % 3) + ":n";
        deepest = parent = tree.Add(name.c_str(), parent);
    }
    QelSceneNameConverter(scene).Convert(3);
    EXPECT_STREQ(deepest->GetName(), "ns1:n_ncl1_1666"); // the 1667th node named so
    QelSceneNameConverter(scene).Convert(7);
    EXPECT_STREQ(deepest->GetName(), "ns1:n");
}

} // namespace
