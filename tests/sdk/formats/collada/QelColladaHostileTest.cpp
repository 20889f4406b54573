// Hostile documents: each must end with a result and a consistent scene, a note where something
// was refused, and never a hang, a crash or an allocation the bytes do not back.
#include "QelColladaTestSupport.h"

#include "sdk/geometry/QelGeometry.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelSkin.h"

#include <functional>

namespace {

constexpr const char* kVertex = "<input semantic=\"VERTEX\" source=\"#g-vtx\" offset=\"0\"/>";

std::string SquareNode(const std::string& primitives)
{
    return ColladaTest::Doc("<library_geometries>" + ColladaTest::Square("g", primitives) + "</library_geometries>",
                            "<node id=\"n\"><instance_geometry url=\"#g\"/></node>");
}

// Library nodes each instancing the next one twice: 2^levels copies without a budget.
std::string DoublingLibraryNodes(int levels)
{
    std::string nodes;
    for (int i = 0; i < levels; ++i)
        nodes += "<node id=\"l" + std::to_string(i) + "\"><instance_node url=\"#l" + std::to_string(i + 1) +
                 "\"/><instance_node url=\"#l" + std::to_string(i + 1) + "\"/></node>";
    nodes += "<node id=\"l" + std::to_string(levels) + "\"/>";
    return ColladaTest::Doc("<library_nodes>" + nodes + "</library_nodes>", "<node id=\"start\"><instance_node url=\"#l0\"/></node>");
}

// The same doubling among nodes of the visual scene, which instances may name as well.
std::string DoublingSceneNodes(int levels)
{
    std::string nodes = "<node id=\"l" + std::to_string(levels) + "\"/>";
    for (int i = levels; i-- > 0;)
        nodes = "<node id=\"l" + std::to_string(i) + "\"><instance_node url=\"#l" + std::to_string(i + 1) +
                "\"/><instance_node url=\"#l" + std::to_string(i + 1) + "\"/></node>" + nodes;
    return ColladaTest::Doc("", nodes);
}

// A chain of library nodes each instancing the next: deeper than any scene nests.
std::string LongLibraryChain(int length)
{
    std::string nodes;
    for (int i = 0; i < length; ++i)
        nodes += "<node id=\"c" + std::to_string(i) + "\"><instance_node url=\"#c" + std::to_string(i + 1) + "\"/></node>";
    return ColladaTest::Doc("<library_nodes>" + nodes + "</library_nodes>", "<node id=\"start\"><instance_node url=\"#c0\"/></node>");
}

int CountNodes(QelNode* node)
{
    int count = 1;
    for (int i = 0; i < node->GetChildCount(); ++i) count += CountNodes(node->GetChild(i));
    return count;
}

struct HostileCase {
    const char* name;
    std::string text;
    bool readOk;                    // what Read answers
    const char* note;               // a note that must be there (prefix), or null
    std::function<void(ColladaTest&)> check; // more checks on the scene, or null
};

using ColladaHostileTest = ColladaTest;

TEST_F(ColladaHostileTest, EveryDocumentEndsWithAResultAndANote)
{
    const std::string selfNode = Doc("<library_nodes><node id=\"self\"><instance_node url=\"#self\"/></node>"
                                     "<node id=\"p\"><instance_node url=\"#q\"/></node><node id=\"q\"><instance_node url=\"#p\"/></node>"
                                     "</library_nodes>",
                                     "<node id=\"a\"><instance_node url=\"#self\"/></node><node id=\"b\"><instance_node url=\"#p\"/></node>");
    const std::string controllerCycle =
        Doc("<library_controllers><controller id=\"k1\"><skin source=\"#k2\"/></controller>"
            "<controller id=\"k2\"><morph source=\"#k1\"/></controller>"
            "<controller id=\"me\"><skin source=\"#me\"/></controller></library_controllers>",
            "<node id=\"a\"><instance_controller url=\"#k1\"/></node><node id=\"b\"><instance_controller url=\"#me\"/></node>");
    // A stack out of the node's order, sampled as a whole: its translation's channel named three
    // thousand times, and a matrix-sized channel on it that fits no element.
    std::string repeated = Animation("t", "n/translate.X", "0 1", "1 2", 1);
    std::string channels;
    for (int i = 0; i < 3000; ++i) channels += "<channel source=\"#t-s\" target=\"n/translate.X\"/>";
    repeated.insert(repeated.rfind("</animation>"), channels);
    const std::string outOfOrder =
        Doc("<library_animations>" + repeated + Animation("m", "n/translate", "0", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1", 16) +
                "</library_animations>",
            "<node id=\"n\"><rotate sid=\"rotateZ\">0 0 1 90</rotate><translate sid=\"translate\">1 0 0</translate></node>");
    const HostileCase cases[] = {
        {"an out-of-order stack's channel named thousands of times", outOfOrder, true,
         "Warning: The transform of node \"n\" is not compatible with QEL, so it is baked into TRS.",
         [](ColladaTest& t) {
             QelTime time;
             time.SetSeconds(1.0);
             const QelAffineMatrix& global = t.Find("n")->EvaluateGlobalTransform(time);
             EXPECT_NEAR(global.Get(3, 0), 0.0, 1e-6);
             EXPECT_NEAR(global.Get(3, 1), 2.0, 1e-6);
         }},
        {"self-instancing library nodes", selfNode, true, "ERROR: The <node> element with ID \"self\" instances itself",
         [](ColladaTest& t) { EXPECT_NE(t.Find("a"), nullptr); }},
        {"scene node instancing its ancestor",
         Doc("", "<node id=\"outer\"><node id=\"inner\"><instance_node url=\"#outer\"/></node></node>"), true,
         "ERROR: The <node> element with ID \"outer\" instances itself",
         [](ColladaTest& t) { EXPECT_LT(CountNodes(t.Root()), 10); }},
        {"scene nodes doubling", DoublingSceneNodes(40), true, "ERROR: The document nests or instances more nodes than can be read",
         nullptr},
        {"controller cycle", controllerCycle, true, "ERROR: The <controller> element with ID \"k1\" leads back to itself",
         [](ColladaTest& t) { EXPECT_EQ(t.Find("b")->GetGeometry(), nullptr); }},
        {"huge set", SquareNode(std::string("<triangles count=\"1\">") + kVertex +
                                "<input semantic=\"TEXCOORD\" source=\"#g-uv0\" offset=\"0\" set=\"2000000000\"/><p>0 1 2</p></triangles>"),
         true, "ERROR: The set 2000000000 of input TEXCOORD is out of range",
         [](ColladaTest& t) {
             QelMesh* mesh = t.Find("n")->GetMesh();
             ASSERT_NE(mesh, nullptr);
             EXPECT_LE(mesh->GetLayerCount(), QelColladaReader::kMaxInputSet);
         }},
        {"negative set", SquareNode(std::string("<triangles count=\"1\">") + kVertex +
                                    "<input semantic=\"TEXCOORD\" source=\"#g-uv0\" offset=\"0\" set=\"-1\"/><p>0 1 2</p></triangles>"),
         true, "ERROR: The set -1 of input TEXCOORD is out of range", nullptr},
        {"vertex index past the points", SquareNode(std::string("<triangles count=\"1\">") + kVertex + "<p>0 1 99</p></triangles>"),
         true, "ERROR: The mesh \"g\" has indices outside its sources",
         [](ColladaTest& t) { EXPECT_EQ(t.Find("n")->GetMesh(), nullptr); }},
        {"negative vertex index", SquareNode(std::string("<polylist count=\"1\">") + kVertex + "<vcount>3</vcount><p>0 -1 2</p></polylist>"),
         true, "ERROR: The mesh \"g\" has indices outside its sources", nullptr},
        {"normal index past its source",
         SquareNode(std::string("<triangles count=\"1\">") + kVertex +
                    "<input semantic=\"NORMAL\" source=\"#g-nrm\" offset=\"1\"/><p>0 0 1 1 2 6</p></triangles>"),
         true, "ERROR: The mesh \"g\" has indices outside its sources", nullptr},
        {"negative offset", SquareNode(std::string("<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#g-vtx\" offset=\"-3\"/>") +
                                       "<p>0 1 2</p></triangles>"),
         true, "ERROR: The offset of input VERTEX is out of range", nullptr},
        {"missing input source", SquareNode(std::string("<triangles count=\"1\">") + kVertex +
                                            "<input semantic=\"NORMAL\" source=\"#nowhere\" offset=\"0\"/><p>0 1 2</p></triangles>"),
         true, "ERROR: source \"nowhere\" not found as <source> for <input>", nullptr},
        {"huge vcount", SquareNode(std::string("<polylist count=\"1\">") + kVertex + "<vcount>2000000000</vcount><p>0 1 2 3</p></polylist>"),
         true, nullptr,
         [](ColladaTest& t) { EXPECT_EQ(t.Find("n")->GetMesh()->GetPolygonCount(), 1); }},
        {"huge accessor count",
         Doc("<library_geometries><geometry id=\"g\"><mesh><source id=\"p\"><float_array>0 0 0</float_array>"
             "<technique_common><accessor count=\"2147483647\" stride=\"3\"/></technique_common></source>"
             "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices></mesh></geometry></library_geometries>",
             "<node id=\"n\"><instance_geometry url=\"#g\"/></node>"),
         true, "Warning: The accessor of source \"p\" claims more items than its array holds; the source is not read.",
         [](ColladaTest& t) {
             QelMesh* mesh = t.Find("n")->GetMesh();
             EXPECT_EQ(mesh ? mesh->GetControlPointsCount() : 0, 0);
         }},
        // Two thousand million points declared, three held: no point is made up.
        {"accessor count past its array",
         Doc("<library_geometries><geometry id=\"g\"><mesh><source id=\"p\"><float_array count=\"3\">1 2 3</float_array>"
             "<technique_common><accessor count=\"2000000000\" stride=\"3\"/></technique_common></source>"
             "<source id=\"q\"><float_array count=\"6\">0 0 0 1 2 3</float_array>"
             "<technique_common><accessor count=\"4\" stride=\"3\"/></technique_common></source>"
             "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices>"
             "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
             "<input semantic=\"NORMAL\" source=\"#q\" offset=\"0\"/><p>0 0 0</p></triangles>"
             "</mesh></geometry></library_geometries>",
             "<node id=\"n\"><instance_geometry url=\"#g\"/></node>"),
         true, "Warning: The accessor of source \"p\" claims more items than its array holds; the source is not read.",
         [](ColladaTest& t) {
             EXPECT_TRUE(t.HasNote("Warning: The accessor of source \"q\" claims more items than its array holds; "
                                   "the source is not read."));
             QelMesh* mesh = t.Find("n")->GetMesh();
             EXPECT_EQ(mesh ? mesh->GetControlPointsCount() : 0, 0);
             EXPECT_TRUE(t.status.IsSuccess());
         }},
        {"animation output short of its keys",
         Doc("<library_animations><animation id=\"a\"><source id=\"i\"><float_array>0 1 2</float_array>"
             "<technique_common><accessor count=\"3\"/></technique_common></source>"
             "<source id=\"o\"><float_array>5</float_array><technique_common><accessor count=\"1\"/></technique_common></source>"
             "<sampler id=\"s\"><input semantic=\"INPUT\" source=\"#i\"/><input semantic=\"OUTPUT\" source=\"#o\"/></sampler>"
             "<channel source=\"#s\" target=\"n/translate.X\"/></animation></library_animations>",
             "<node id=\"n\"><translate sid=\"translate\">0 0 0</translate></node>"),
         true, "Warning: The animation \"a\" has fewer output values than keys; it is not read.", nullptr},
        {"huge animation stride",
         Doc("<library_animations><animation id=\"a\"><source id=\"i\"><float_array>0 1</float_array>"
             "<technique_common><accessor count=\"2\"/></technique_common></source>"
             "<source id=\"o\"><float_array>1 2</float_array><technique_common><accessor count=\"2\" stride=\"1000000000\"/></technique_common></source>"
             "<sampler id=\"s\"><input semantic=\"INPUT\" source=\"#i\"/><input semantic=\"OUTPUT\" source=\"#o\"/></sampler>"
             "<channel source=\"#s\" target=\"n/translate\"/></animation></library_animations>",
             "<node id=\"n\"><translate sid=\"translate\">0 0 0</translate></node>"),
         true, nullptr, nullptr},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE COLLADA [<!ENTITY leak SYSTEM \"file:///etc/passwd\">]>"
         "<COLLADA version=\"1.4.1\"><asset><title>&leak;</title><unit meter=\"1\"/></asset><library_visual_scenes><visual_scene id=\"S\">"
         "<node id=\"n\"/></visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#S\"/></scene></COLLADA>",
         true, nullptr,
         [](ColladaTest& t) {
             ASSERT_NE(t.scene->GetDocumentInfo(), nullptr);
             EXPECT_EQ(std::string(t.scene->GetDocumentInfo()->Title).find("root"), std::string::npos);
             EXPECT_NE(t.Find("n"), nullptr);
         }},
        {"entity expansion",
         "<?xml version=\"1.0\"?><!DOCTYPE COLLADA [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
         "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
         "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">]>"
         "<COLLADA version=\"1.4.1\"><library_visual_scenes><visual_scene id=\"S\"><node id=\"n\" name=\"&h;\"/>"
         "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#S\"/></scene></COLLADA>",
         false, nullptr, nullptr},
        {"entity expansion in text",
         "<?xml version=\"1.0\"?><!DOCTYPE COLLADA [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
         "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
         "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">]>"
         "<COLLADA version=\"1.4.1\"><asset><title>&h;</title></asset><library_visual_scenes><visual_scene id=\"S\">"
         "<node id=\"n\"><translate>&h;</translate></node></visual_scene></library_visual_scenes>"
         "<scene><instance_visual_scene url=\"#S\"/></scene></COLLADA>",
         false, nullptr,
         [](ColladaTest& t) {
             // Read or refused, nothing was expanded.
             if (t.scene->GetDocumentInfo()) EXPECT_LT(std::string(t.scene->GetDocumentInfo()->Title).size(), 100u);
         }},
        {"truncated", Doc("", "<node id=\"a\"/>").substr(0, 200), false, "ERROR: Unable to parse xml/dae file", nullptr},
        {"not xml at all", "\x01\x02 COLLADA", false, "ERROR: Unable to parse xml/dae file", nullptr},
        {"doubling library nodes", DoublingLibraryNodes(24), true, "ERROR: The document nests or instances more nodes",
         [](ColladaTest& t) {
             // The budget: 64 copies per node element of the document (75 here), not 2^24, and
             // not only the least budget either.
             EXPECT_LE(CountNodes(t.Root()), 75 * QelColladaReader::kInstanceFactor + 8);
             EXPECT_GT(CountNodes(t.Root()), 75 * QelColladaReader::kInstanceFactor - 8);
         }},
        {"long library chain", LongLibraryChain(3000), true, "ERROR: The document nests or instances more nodes", nullptr},
    };
    for (const HostileCase& c : cases) {
        Reset();
        // Entity expansion may be refused by the parser or read without expanding: both are fine.
        const bool ok = Read(c.text);
        if (std::string(c.name).rfind("entity expansion", 0) != 0) EXPECT_EQ(ok, c.readOk) << c.name;
        if (!ok) EXPECT_EQ(status.GetCode(), kQelStatusFailure) << c.name;
        if (c.note) EXPECT_TRUE(HasNoteStarting(c.note)) << c.name;
        if (c.check) c.check(*this);
    }
}

TEST_F(ColladaHostileTest, SkinInfluencesOutsideTheirArraysAreSkipped)
{
    const std::string text = Doc(
        "<library_geometries>" + Square("g", std::string("<triangles count=\"1\">") + kVertex + "<p>0 1 2</p></triangles>") +
            "</library_geometries><library_controllers><controller id=\"sk\"><skin source=\"#g\">"
            "<source id=\"j\"><IDREF_array>a</IDREF_array><technique_common><accessor count=\"1\"/></technique_common></source>"
            "<source id=\"w\"><float_array>1</float_array><technique_common><accessor count=\"1\"/></technique_common></source>"
            "<joints><input semantic=\"JOINT\" source=\"#j\"/></joints>"
            "<vertex_weights count=\"2000000000\"><input semantic=\"WEIGHT\" source=\"#w\"/>"
            "<vcount>3 1 1</vcount><v>0 0 0 7 5 0 0 -4 0 0</v></vertex_weights></skin></controller></library_controllers>",
        "<node id=\"a\"/><node id=\"body\"><instance_controller url=\"#sk\"/></node>");
    ASSERT_TRUE(Read(text));
    QelSkin* skin = QelCast<QelSkin>(Find("body")->GetGeometry()->GetDeformer(0));
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->GetClusterCount(), 1);
    // Point 0: weight 0 kept, weight 7 outside, joint 5 outside; point 1: weight -4 outside; point 2 kept.
    EXPECT_EQ(skin->GetCluster(0)->GetIndexCount(), 2);
    EXPECT_TRUE(HasNoteStarting("ERROR: Influences of skin \"sk\" outside its weights or control points were skipped."));
}

} // namespace
