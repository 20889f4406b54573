#include "QelObjTestSupport.h"

#include "sdk/geometry/QelNurbs.h"
#include "sdk/io/QelIOPluginRegistry.h"
#include "sdk/io/QelImporter.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "sdk/shading/QelTexture.h"

#include <algorithm>
#include <cctype>
#include <random>
#include <tuple>

namespace {

using Polys = std::vector<std::vector<int>>;

constexpr const char* kQuad = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

TEST_F(ObjTest, GroupsBecomeMeshNodesWithPositionsUVsAndNormals)
{
    ASSERT_TRUE(Read("# a quad\n"
                     "v 0 0 0\nv 1 0 0\nv 1 1 0 0.5\nv 0 1 0\n"
                     "vt 0 0\nvt 1 0\nvt 1 1 7\nvt 0.5\n"
                     "vn 0 0 1\n"
                     "g quad\n"
                     "f 1/1/1 2/2/1 3/3/1 4/4/1\n"));
    EXPECT_TRUE(status.IsSuccess());
    ASSERT_EQ(ChildNames(Root()), std::vector<std::string>{"quad"});
    QelMesh* mesh = MeshOf("quad");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetName(), std::string());
    EXPECT_EQ(Xs(mesh), (std::vector<double>{0, 1, 1, 0}));
    EXPECT_EQ(mesh->GetControlPoints()[2].w, 0.5);
    EXPECT_EQ(mesh->GetControlPoints()[0].w, 1.0);
    EXPECT_EQ(Polygons(mesh), (Polys{{0, 1, 2, 3}}));

    QelLayer* layer = mesh->GetLayer(0);
    ASSERT_NE(layer, nullptr);
    QelLayerElementUV* uvs = layer->GetUVs(14);
    ASSERT_NE(uvs, nullptr);
    EXPECT_EQ(uvs->GetMappingMode(), QelMappingMode::ByPolygonVertex);
    EXPECT_EQ(uvs->GetReferenceMode(), QelReferenceMode::IndexToDirect);
    const auto uvItems = Items<QelVector2>(uvs->GetDirectArray());
    ASSERT_EQ(uvItems.size(), 4u);
    EXPECT_EQ(uvItems[2].x, 1.0);
    EXPECT_EQ(uvItems[2].y, 1.0);
    EXPECT_EQ(uvItems[3].x, 0.5);
    EXPECT_EQ(uvItems[3].y, 0.0); // v defaults to 0
    EXPECT_EQ(Items<int>(uvs->GetIndexArray()), (std::vector<int>{0, 1, 2, 3}));

    QelLayerElementNormal* normals = layer->GetNormals();
    ASSERT_NE(normals, nullptr);
    EXPECT_EQ(normals->GetMappingMode(), QelMappingMode::ByPolygonVertex);
    // The one "vn" the corners share is stored once; each corner names it.
    EXPECT_EQ(normals->GetReferenceMode(), QelReferenceMode::IndexToDirect);
    const auto normalItems = Items<QelVector4>(normals->GetDirectArray());
    ASSERT_EQ(normalItems.size(), 1u);
    EXPECT_EQ(normalItems[0].z, 1.0);
    EXPECT_EQ(normalItems[0].w, 0.0);
    EXPECT_EQ(Items<int>(normals->GetIndexArray()), (std::vector<int>{0, 0, 0, 0}));
    QelVector4 corner;
    ASSERT_TRUE(mesh->GetPolygonVertexNormal(0, 3, corner));
    EXPECT_EQ(corner.z, 1.0);
    // Without a material library the material mapping is all-same and no material is connected.
    EXPECT_EQ(layer->GetMaterials()->GetMappingMode(), QelMappingMode::AllSame);
    EXPECT_EQ(Find("quad")->GetMaterialCount(), 0);
}

TEST_F(ObjTest, IndicesResolveRelativeAndOutOfRangeCornersAreLeftOut)
{
    ASSERT_TRUE(Read(std::string(kQuad) +
                     "f -1 -2 -3\n"          // the fourth, third and second position
                     "f 1 2 3 99\n"          // 99 is left out, the face keeps three corners
                     "f 1/5 2/5 3/5\n"       // no "vt": no UV index
                     "f 4//9 3//9 2//9\n"    // double slash: position and normal only
                     "f +1 +2 +4\n"));
    QelMesh* mesh = MeshOf("default");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(Polygons(mesh), (Polys{{3, 2, 1}, {0, 1, 2}, {0, 1, 2}, {3, 2, 1}, {0, 1, 3}}));
    // No corner had a normal index that resolved, so no normals; no "vt" at all, so no UVs.
    EXPECT_EQ(mesh->GetLayer(0)->GetNormals(), nullptr);
    EXPECT_EQ(mesh->GetLayer(0)->GetUVs(14), nullptr);
}

TEST_F(ObjTest, UnusableFacesAreDroppedAndAGroupWithoutFacesFailsTheRead)
{
    // A zero or unreadable position index drops the whole face; so do faces left with fewer than
    // three usable corners.
    ASSERT_TRUE(Read(std::string(kQuad) + "f 1 2 3\nf 0 1 2\nf 1 x 2\nf 1 2\nf 1 2 50 60\nf /1 2 3\n"));
    EXPECT_EQ(Polygons(MeshOf("default")), (Polys{{0, 1, 2}}));

    // The group exists once an "f" names it, even when no face of it is kept.
    EXPECT_FALSE(Read(std::string(kQuad) + "g good\nf 1 2 3\ng bad\nf 1 2\n", "bad.obj"));
    EXPECT_EQ(status.GetCode(), kQelStatusFailure);
    EXPECT_STREQ(status.GetErrorString(), "File is corrupted (or invalid)");
    EXPECT_EQ(Find("bad"), nullptr);
}

TEST_F(ObjTest, ControlPointsCoverOnlyTheUsedPositionRange)
{
    std::string text;
    for (int i = 1; i <= 12; ++i) text += "v " + std::to_string(i) + " 0 0\n";
    ASSERT_TRUE(Read(text + "f 5 6 7\nf 9 8 7\n"));
    QelMesh* mesh = MeshOf("default");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(Xs(mesh), (std::vector<double>{5, 6, 7, 8, 9}));
    EXPECT_EQ(Polygons(mesh), (Polys{{0, 1, 2}, {4, 3, 2}}));
}

// A group naming a few positions far apart keeps only those, in index order, so a small file of
// many such groups cannot make each mesh as large as the whole position table.
TEST_F(ObjTest, GroupsOfFarApartPositionsKeepOnlyThePositionsTheyUse)
{
    std::string text;
    for (int i = 1; i <= 3000; ++i) text += "v " + std::to_string(i) + " 0 0\n";
    ASSERT_TRUE(Read(text + "g near\nf 5 6 7\ng far\nf 1 3000 2999\nf 1 2 3000\n"));
    QelMesh* near = MeshOf("near");
    QelMesh* far = MeshOf("far");
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(Xs(near), (std::vector<double>{5, 6, 7}));
    EXPECT_EQ(Xs(far), (std::vector<double>{1, 2, 2999, 3000}));
    EXPECT_EQ(Polygons(far), (Polys{{0, 3, 2}, {0, 1, 3}}));
}

// What each corner of the mesh reads through an element's index array, in polygon order.
template <typename T> std::vector<T> CornerValues(QelLayerElement* element)
{
    std::vector<T> values;
    QelLayerElementArray* direct = element->GetDirectArray();
    QelLayerElementArray* index = element->GetIndexArray();
    for (int i = 0; i < index->GetCount(); ++i) {
        const int at = index->GetAt<int>(i);
        EXPECT_TRUE(at >= 0 && at < direct->GetCount()) << "corner " << i;
        values.push_back(direct->GetAt<T>(at));
    }
    return values;
}

TEST_F(ObjTest, CornersReadTheUVsAndNormalsTheyName)
{
    // UVs and normals are stored once and named per corner; the table shows what each corner
    // reads in polygon order: a corner without UV repeats the one before it ((0, 0) first), a group
    // naming two far-apart entries stores values per corner, polygons sorted by smoothing group
    // carry their corners' values along.
    std::string table;
    for (int i = 1; i <= 40; ++i) table += "vt " + std::to_string(i) + " 0\nvn 0 0 " + std::to_string(i) + "\n";
    struct Case {
        const char* faces;
        std::vector<double> us;
        std::vector<double> normalZs; // empty: the group has no normals
        int directUVs;
    } cases[] = {
        {"f 1 2/3 3/4\n", {0, 3, 4}, {}, 3},
        {"f 1 2/1 3/2\n", {0, 1, 2}, {}, 3},
        {"f 1/2/5 2/2/6 3//7\nf 1/4/8 2/3/9 3/2/10\n", {2, 2, 2, 4, 3, 2}, {5, 6, 7, 8, 9, 10}, 3},
        {"f 1/1/1 2/40/40 3/1/1\n", {1, 40, 1}, {1, 40, 1}, 3},
        {"s 2\nf 1/7/7 2/7/7 3/7/7\ns 1\nf 1/9/9 2/8/8 3/8/8\n", {9, 8, 8, 7, 7, 7}, {9, 8, 8, 7, 7, 7}, 3},
        // UVs and normals numbered like their positions, then a corner that is not.
        {"f 1/1/1 2/2/2 3/3/3\n", {1, 2, 3}, {1, 2, 3}, 3},
        {"f 1/1/1 2/2/2 3/3/3\nf 3/3/3 2/2/2 1/9/1\n", {1, 2, 3, 3, 2, 9}, {1, 2, 3, 3, 2, 1}, 6},
        // A face dropped after its corners parted from the positions leaves nothing behind.
        {"f 1/1/1 2/2/2 3/3/3\nf 1/1/1 2/5/7 x\nf 2/2/2 3/3/3 1/1/1\n", {1, 2, 3, 2, 3, 1}, {1, 2, 3, 2, 3, 1}, 3},
        // Corners naming no UV in a file that has them, before UVs, and around a dropped face.
        {"f 1 2 3\n", {0, 0, 0}, {}, 3},
        {"f 1 2 3\nf 1/5 2/6 3/7\n", {0, 0, 0, 5, 6, 7}, {}, 4},
        {"f 1 2 3\nf 1/1 2/2 x\nf 1 2 3\n", {0, 0, 0, 0, 0, 0}, {}, 6},
        {"f 1//4 2//5 3//6\n", {0, 0, 0}, {4, 5, 6}, 3},
    };
    int file = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faces);
        const std::string name = "corners" + std::to_string(file++) + ".obj";
        ASSERT_TRUE(Read("v 0 0 0\nv 1 0 0\nv 0 1 0\n" + table + "g g" + name.substr(7, 1) + "\n" + c.faces, name.c_str()));
        QelMesh* mesh = Child(Root()->GetChildCount() - 1)->GetMesh();
        ASSERT_NE(mesh, nullptr);
        QelLayerElementUV* uvs = mesh->GetLayer(0)->GetUVs(14);
        ASSERT_NE(uvs, nullptr);
        std::vector<double> us;
        for (const QelVector2& uv : CornerValues<QelVector2>(uvs)) us.push_back(uv.x);
        EXPECT_EQ(us, c.us);
        EXPECT_EQ(uvs->GetDirectArray()->GetCount(), c.directUVs);
        QelLayerElementNormal* normals = mesh->GetLayer(0)->GetNormals();
        if (c.normalZs.empty()) {
            EXPECT_EQ(normals, nullptr);
            continue;
        }
        ASSERT_NE(normals, nullptr);
        std::vector<double> zs;
        for (const QelVector4& n : CornerValues<QelVector4>(normals)) zs.push_back(n.z);
        EXPECT_EQ(zs, c.normalZs);
    }
}

TEST_F(ObjTest, LargeTablesOfUVsAndNormalsReachEveryCorner)
{
    // Tables of thousands of values, split between two groups: "z" (built last) uses the first
    // values, "a" the rest; each corner must read the value its index names.
    constexpr int kTriangles = 1500;
    constexpr int kSplit = 700;
    std::string text;
    for (int i = 1; i <= 3 * kTriangles; ++i) {
        const std::string n = std::to_string(i);
        text += "v " + n + " 0 0\nvt " + n + " 0\nvn 0 0 " + n + "\n";
    }
    for (int t = 0; t < kTriangles; ++t) {
        if (t == 0 || t == kSplit) text += t == 0 ? "g z\n" : "g a\n";
        text += "f";
        for (int c = 1; c <= 3; ++c) {
            const std::string n = std::to_string(3 * t + c);
            text += " " + n + "/" + n + "/" + n;
        }
        text += "\n";
    }
    ASSERT_TRUE(Read(text, "large.obj"));
    const std::tuple<const char*, int, int> groups[] = {{"z", 1, 3 * kSplit},
                                                        {"a", 3 * kSplit + 1, 3 * (kTriangles - kSplit)}};
    for (const auto& [group, first, count] : groups) {
        SCOPED_TRACE(group);
        QelNode* node = Find(group);
        ASSERT_NE(node, nullptr);
        QelMesh* mesh = node->GetMesh();
        ASSERT_NE(mesh, nullptr);
        std::vector<double> expected;
        for (int i = 0; i < count; ++i) expected.push_back(first + i);
        QelLayerElementUV* uvs = mesh->GetLayer(0)->GetUVs(14);
        QelLayerElementNormal* normals = mesh->GetLayer(0)->GetNormals();
        ASSERT_TRUE(uvs && normals);
        std::vector<double> us;
        for (const QelVector2& uv : CornerValues<QelVector2>(uvs)) us.push_back(uv.x);
        std::vector<double> zs;
        for (const QelVector4& n : CornerValues<QelVector4>(normals)) zs.push_back(n.z);
        EXPECT_EQ(us, expected);
        EXPECT_EQ(zs, expected);
    }
}

TEST_F(ObjTest, GroupNamesAreJoinedCaseInsensitiveSortedAndUnique)
{
    ASSERT_TRUE(Read(std::string(kQuad) +
                     "g Beta\nf 1 2 3\n"
                     "g two words\nf 1 2 3\n"
                     "g BETA\nf 2 3 4\n"
                     "g\nf 1 3 4\n"
                     "g alpha\nf 1 2 4\n"));
    // Name order ignoring case; the empty name is "default"; both spellings of beta are one group.
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"alpha", "Beta", "default", "two_words"}));
    EXPECT_EQ(Polygons(MeshOf("Beta")), (Polys{{0, 1, 2}, {1, 2, 3}}));
}

// Many groups named in a scrambled order, each named again later in capitals: one node a group, in
// name order ignoring case, under the spelling met first, holding the faces of both spellings.
TEST_F(ObjTest, ManyGroupsInAnyOrderAreJoinedAndSortedIgnoringCase)
{
    std::vector<std::string> names;
    for (int i = 0; i < 120; ++i) names.push_back((i % 3 ? "part" : "Part") + std::to_string(i));
    std::vector<std::string> firstOrder = names;
    std::shuffle(firstOrder.begin(), firstOrder.end(), std::mt19937(11));
    std::vector<std::string> secondOrder = names;
    std::shuffle(secondOrder.begin(), secondOrder.end(), std::mt19937(12));
    const auto upper = [](std::string text) {
        for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
        return text;
    };
    std::string text = kQuad;
    for (const std::string& name : firstOrder) text += "g " + name + "\nf 1 2 3\n";
    for (const std::string& name : secondOrder) text += "g " + upper(name) + "\nf 2 3 4\n";
    ASSERT_TRUE(Read(text));

    std::vector<std::string> expected = names;
    const auto lower = [](std::string text) {
        for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    std::sort(expected.begin(), expected.end(),
              [&](const std::string& a, const std::string& b) { return lower(a) < lower(b); });
    EXPECT_EQ(ChildNames(Root()), expected);
    for (const std::string& name : names) {
        QelMesh* mesh = MeshOf(name.c_str());
        ASSERT_NE(mesh, nullptr) << name;
        EXPECT_EQ(mesh->GetPolygonCount(), 2) << name;
    }
}

TEST_F(ObjTest, SmoothingGroupsOrderThePolygonsAndFillTheSmoothingElement)
{
    ASSERT_TRUE(Read(std::string(kQuad) +
                     "s 2\nf 1 2 3\n"
                     "s 1\nf 2 3 4\n"
                     "s off\nf 1 3 4\n"
                     "s 2\nf 4 3 2\n"
                     "s banana\nf 3 2 1\n"   // any other word keeps smoothing group 2
                     "s 0\nf 1 2 4\n"));
    QelMesh* mesh = MeshOf("default");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(Polygons(mesh), (Polys{{0, 2, 3}, {0, 1, 3}, {1, 2, 3}, {0, 1, 2}, {3, 2, 1}, {2, 1, 0}}));
    QelLayerElementSmoothing* smoothing = mesh->GetLayer(0)->GetSmoothing();
    ASSERT_NE(smoothing, nullptr);
    EXPECT_EQ(smoothing->GetMappingMode(), QelMappingMode::ByPolygon);
    EXPECT_EQ(Items<int>(smoothing->GetDirectArray()), (std::vector<int>{0, 0, 1, 2, 2, 2}));

    ASSERT_TRUE(Read(std::string(kQuad) + "s 0\nf 1 2 3\n", "flat.obj"));
    ASSERT_EQ(Root()->GetChildCount(), 2);
    EXPECT_EQ(Child(1)->GetMesh()->GetLayer(0)->GetSmoothing(), nullptr);
}

TEST_F(ObjTest, LineEndsContinuationsAndTheLastLineAreReadAlike)
{
    // CR LF, LF and lone CR line ends; backslash continuations with both styles; a last statement
    // without line end; blank lines and trailing blanks.
    const std::string text = "v 0 0 0\r\nv 1 0 0\rv 1 1 0\n\n\n   v 0 1 \\\r\n 0\r\n"
                             "g joined \\\n name\r\n"
                             "f 1 2 \\\n 3 \\\r\n 4   ";
    ASSERT_TRUE(Read(text));
    // The backslash becomes a blank of its own, next to the blanks around it.
    QelMesh* mesh = MeshOf("joined___name");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(Xs(mesh), (std::vector<double>{0, 1, 1, 0}));
    EXPECT_EQ(mesh->GetControlPoints()[3].y, 1.0);
    EXPECT_EQ(Polygons(mesh), (Polys{{0, 1, 2, 3}}));
}

TEST_F(ObjTest, UnsupportedStatementsAreNotedOnceAndReadingGoesOn)
{
    CollectNotes();
    ASSERT_TRUE(Read(std::string(kQuad) +
                     "o object\nmg 1\nl 1 2\nl 2 3\np 1\n"
                     "curv 0 1 1 2\nparm u 0 1\nend\n"
                     "averyveryverylongkeywordindeed 1\n"
                     "f 1 2 3\n"));
    EXPECT_EQ(Notes(), (std::vector<std::string>{"Object not supported : l\n", "Object not supported : p\n",
                                                 "Object not supported : averyveryverylongkey\n"}));
    // A repeated statement is reported once.
    EXPECT_EQ(manager->GetUserNotification()->GetDetailRefCount(), 3);
    EXPECT_EQ(Polygons(MeshOf("default")), (Polys{{0, 1, 2}}));
}

// The text as UTF-16 of the given byte order, after its byte-order mark.
std::string Utf16(const std::u16string& text, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        const char high = char(unit >> 8);
        const char low = char(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

TEST_F(ObjTest, TextWithAByteOrderMarkIsDecoded)
{
    // UTF-16 in both byte orders (with a name outside ASCII and one outside the first plane) and
    // UTF-8 with its mark read like plain text.
    const std::u16string text = u"v 0 0 0\r\nv 1 0 0\r\nv 1 1 0\r\ng gr\u00FC\u00DFe\U0001F600\r\nf 1 2 3\r\n";
    const std::string utf8Name = "gr\xC3\xBC\xC3\x9F" "e\xF0\x9F\x98\x80";
    const std::string files[] = {Utf16(text, false), Utf16(text, true),
                                 "\xEF\xBB\xBFv 0 0 0\nv 1 0 0\nv 1 1 0\ng " + utf8Name + "\nf 1 2 3\n"};
    int n = 0;
    for (const std::string& bytes : files) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(Read(bytes, ("bom" + std::to_string(n++) + ".obj").c_str()));
        ASSERT_EQ(Root()->GetChildCount(), n);
        QelNode* node = Child(n - 1);
        EXPECT_EQ(std::string(node->GetName()), utf8Name);
        ASSERT_NE(node->GetMesh(), nullptr);
        EXPECT_EQ(Xs(node->GetMesh()), (std::vector<double>{0, 1, 1}));
        EXPECT_EQ(Polygons(node->GetMesh()), (Polys{{0, 1, 2}}));
    }
}

TEST_F(ObjTest, AFileWithoutFacesGivesAnEmptySceneAndSaysSo)
{
    CollectNotes();
    // The default set-up adds the file's empty reference node; the note comes all the same.
    ASSERT_TRUE(Read(std::string(kQuad) + "vt 0 0\n# nothing else\n", "bare.obj", true));
    EXPECT_TRUE(status.IsSuccess());
    ASSERT_EQ(ChildNames(Root()), std::vector<std::string>{"bare_root"});
    EXPECT_EQ(Child(0)->GetChildCount(), 0);
    EXPECT_EQ(Notes(), (std::vector<std::string>{"The file holds no faces or surfaces: the scene is empty\n"}));
    QelUserNotification::Destroy(manager);
    CollectNotes();
    Child(0)->Destroy();

    ASSERT_TRUE(Read(std::string(kQuad) + "vt 0 0\n# nothing else\n"));
    EXPECT_TRUE(status.IsSuccess());
    EXPECT_EQ(Root()->GetChildCount(), 0);
    EXPECT_EQ(Notes(), (std::vector<std::string>{"The file holds no faces or surfaces: the scene is empty\n"}));
    // Odd UTF-16 (a lone surrogate, an odd last byte) still reads; it holds no face either.
    std::string odd = Utf16(u"v 1 2 3\n\xD800x\n", false) + "\x41";
    ASSERT_TRUE(Read(odd, "odd.obj"));
    EXPECT_EQ(Root()->GetChildCount(), 0);
}

TEST_F(ObjTest, AFileOfNothingAnObjHoldsFailsClearly)
{
    struct Case {
        std::string bytes;
        bool ok;
    };
    // A PNG signature and the start of its header chunk, zero bytes included.
    static const char kPng[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10";
    const Case cases[] = {
        {"This is a letter, not a model.\nKind regards\n", false},
        {std::string(kPng, sizeof kPng - 1), false},
        // OBJ statements the reader passes over, comments and blank text are still OBJ files.
        {"l 1 2\n", true},
        {"# only a comment\n", true},
        {"", true},
    };
    for (const Case& c : cases) {
        status = QelStatus();
        EXPECT_EQ(Read(c.bytes, "junk.obj"), c.ok) << c.bytes;
        if (!c.ok)
            EXPECT_STREQ(status.GetErrorString(), "Not an OBJ file: none of its statements is one an OBJ file holds")
                << c.bytes;
        EXPECT_EQ(Root()->GetChildCount(), 0) << c.bytes;
    }
}

struct BadStatement {
    const char* text;
};

TEST_F(ObjTest, MalformedVertexDataFailsTheReadWithoutGroupNodes)
{
    const char* const cases[] = {
        "v 1 2\n", "v 1 x 3\n", "vn 0 1\n", "vt\n", "vt u\n", "vp\n", "v 1e999 0 0\n",
        // A surface before any curve type.
        "surf 0 1 0 1 1 2 3 4\n",
    };
    int n = 0;
    for (const char* bad : cases) {
        SCOPED_TRACE(bad);
        status.Clear();
        const std::string name = "bad" + std::to_string(n++) + ".obj";
        EXPECT_FALSE(Read(std::string(kQuad) + "f 1 2 3\n" + bad + "f 2 3 4\n", name.c_str()));
        EXPECT_EQ(status.GetCode(), kQelStatusFailure);
    }
    EXPECT_EQ(Root()->GetChildCount(), 0);
}

TEST_F(ObjTest, ReferenceNodeHoldsTheGroupsAndIsNamedAfterTheFile)
{
    ASSERT_TRUE(Read(std::string(kQuad) + "g a\nf 1 2 3\ng b\nf 2 3 4\n", "box.obj", true));
    ASSERT_EQ(ChildNames(Root()), std::vector<std::string>{"box_root"});
    EXPECT_EQ(ChildNames(Child(0)), (std::vector<std::string>{"a", "b"}));
}

TEST_F(ObjTest, ReaderWithoutSettingsUsesTheReferenceNodeDefault)
{
    Put("plain.obj", std::string(kQuad) + "f 1 2 3\n");
    QelObjReader reader(manager, 0, &status);
    ASSERT_TRUE(reader.OpenFile(PathIn("plain.obj").c_str()));
    ASSERT_TRUE(reader.Read(scene));
    EXPECT_EQ(ChildNames(Root()), std::vector<std::string>{"plain_root"});
}

TEST_F(ObjTest, BadDocumentsAndUnopenedFilesGiveTheirStatus)
{
    QelObjReader reader(manager, 0, &status);
    EXPECT_FALSE(reader.OpenFile(PathIn("missing.obj").c_str()));
    EXPECT_STREQ(status.GetErrorString(), "File not opened");
    EXPECT_FALSE(reader.IsFileOpen());
    EXPECT_FALSE(reader.Read(nullptr));
    EXPECT_STREQ(status.GetErrorString(), "Invalid document handle");
    QelDocument* notAScene = QelDocument::Create(manager, "document");
    EXPECT_FALSE(reader.Read(notAScene));
    EXPECT_STREQ(status.GetErrorString(), "Document not supported");
    EXPECT_TRUE(reader.GetReadOptions(true));
    EXPECT_TRUE(reader.CloseFile());
}

// ---- Free-form surfaces ------------------------------------------------------------------------

std::string SurfaceFile(const char* cstype)
{
    // A 3 x 2 grid of control points (u fastest), degree 1 in u and v.
    std::string text;
    for (int i = 1; i <= 6; ++i) text += "v " + std::to_string(i) + " 0 0 1\n";
    text += std::string("cstype ") + cstype + "\ndeg 1 1\n";
    text += "surf 0 2 0 1 1 2 3 4 5 6 99\n"
            "parm u 0 0 1 2 2\n"
            "parm v 0 0 1 1\n"
            "end\n";
    return text;
}

TEST_F(ObjTest, RationalBSplineSurfacesBecomeNurbsWithSwappedDirections)
{
    ASSERT_TRUE(Read(SurfaceFile("rat bspline") + "f 1 2 3\n", "surf.obj", true));
    // The surface hangs below the root at once; the mesh of the same group takes the next name.
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"default", "surf_root"}));
    EXPECT_EQ(ChildNames(Child(1)), std::vector<std::string>{"default1"});
    QelNurbs* nurbs = QelCast<QelNurbs>(Child(0)->GetNodeAttribute());
    ASSERT_NE(nurbs, nullptr);
    // U along the file's v: 4 v knots, degree 1 -> count 2; V along u: 5 knots -> count 3.
    EXPECT_EQ(nurbs->GetUOrder(), 2);
    EXPECT_EQ(nurbs->GetVOrder(), 2);
    EXPECT_EQ(nurbs->GetUCount(), 2);
    EXPECT_EQ(nurbs->GetVCount(), 3);
    EXPECT_EQ(nurbs->GetUStep(), 3);
    EXPECT_EQ(nurbs->GetUKnotVector()[2], 1.0);
    EXPECT_EQ(nurbs->GetVKnotVector()[3], 2.0);
    // File point k sits at U = k / 3, V = k % 3, stored U fastest; the 99 reference is skipped.
    ASSERT_EQ(nurbs->GetControlPointsCount(), 6);
    std::vector<double> xs;
    for (int i = 0; i < 6; ++i) xs.push_back(nurbs->GetControlPoints()[i].x);
    EXPECT_EQ(xs, (std::vector<double>{1, 4, 2, 5, 3, 6}));
}

TEST_F(ObjTest, SurfaceTexturesAreSwappedAndEndOnTheSurfaceMaterial)
{
    Put("surf.mtl", "newmtl skin\nKd 0.5 0.5 0.5\nmap_Kd skin.png\n");
    ASSERT_TRUE(Read("mtllib surf.mtl\nusemtl skin\n" + SurfaceFile("rat bspline")));
    QelNode* node = Find("default");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->GetMaterialCount(), 1);
    EXPECT_STREQ(node->GetMaterial(0)->GetName(), "skin");
    auto* texture = QelCast<QelTexture>(
        node->GetMaterial(0)->FindProperty("DiffuseColor").GetSourceObject(QelTexture::ClassId, 0));
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->GetSwapUV());
}

TEST_F(ObjTest, OtherSurfacesAndIncompleteBlocksMakeNoNode)
{
    ASSERT_TRUE(Read(SurfaceFile("bspline") + "f 1 2 3\n", "plain.obj"));
    // The surface's node took the name "default" before it was dropped.
    EXPECT_EQ(ChildNames(Root()), std::vector<std::string>{"default1"});

    // Once "rat" was seen, later blocks stay rational; a block without "end" is dropped.
    std::string text = SurfaceFile("rat bezier") + "cstype bspline\n" + SurfaceFile("bspline").substr(0);
    ASSERT_TRUE(Read(text + "surf 0 1 0 1 1 2\n", "later.obj"));
    int surfaces = 0;
    for (int i = 0; i < Root()->GetChildCount(); ++i) surfaces += QelCast<QelNurbs>(Child(i)->GetNodeAttribute()) != nullptr;
    EXPECT_EQ(surfaces, 1);

    // Knots too few for the degree, or too few control points for the grid: no node.
    ASSERT_TRUE(Read("v 0 0 0\ncstype rat bspline\ndeg 3 3\nsurf 0 1 0 1 1 1 1\nparm u 0 1\nparm v 0 1\nend\n"
                     "deg 1 1\nsurf 0 1 0 1 1\nparm u 0 0 1 1\nparm v 0 0 1 1\nend\n",
                     "thin.obj"));
    EXPECT_EQ(Root()->GetChildCount(), 2);
}

TEST_F(ObjTest, DegreesAtTheEndsOfTheIntRangeMakeNoSurface)
{
    // The order is the degree plus one and the count the knots less the order: neither may wrap.
    for (const char* degrees : {"2147483647 1", "1 2147483647", "-2147483648 1", "1 -2147483648", "-1 1"}) {
        SCOPED_TRACE(degrees);
        std::string text = SurfaceFile("rat bspline");
        text.replace(text.find("deg 1 1"), 7, std::string("deg ") + degrees);
        ASSERT_TRUE(Read(text, "wide.obj"));
    }
    // Every surface was dropped; their nodes were never attached.
    EXPECT_EQ(Root()->GetChildCount(), 0);
}

// ---- Through the importer ----------------------------------------------------------------------

TEST_F(ObjTest, TheImporterFindsTheReaderByExtension)
{
    Put("scene.OBJ", std::string(kQuad) + "g face\nf 1 2 3 4\n");
    int id = -1;
    ASSERT_TRUE(manager->GetIOPluginRegistry()->DetectReaderFileFormat("scene.OBJ", id));
    QelImporter* importer = QelImporter::Create(manager, "");
    ASSERT_NE(importer, nullptr);
    ASSERT_TRUE(importer->Initialize(PathIn("scene.OBJ").c_str(), id));
    ASSERT_TRUE(importer->Import(scene));
    importer->Destroy();
    // The manager's default settings keep the reference node on.
    ASSERT_NE(Find("scene_root"), nullptr);
    ASSERT_NE(MeshOf("face"), nullptr);
    EXPECT_EQ(MeshOf("face")->GetPolygonCount(), 1);
}

} // namespace
