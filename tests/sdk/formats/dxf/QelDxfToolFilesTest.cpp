// Drawings written the way CAD programs write them, release 12 and release 2000 alike: handles,
// subclass markers, tables the reader does not use, true colours, blocks inserted with scale,
// rotation and extrusion. What they hold comes back in the counts read, and a drawing written
// from what was read reads back with the same counts.
#include "QelDxfTestSupport.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelTime.h"
#include "sdk/formats/dxf/QelDxfWriter.h"

#include <cmath>
#include <set>

namespace {

using namespace dxf;

struct Counts {
    int meshNodes = 0;
    int polygons = 0;
    int corners = 0;
    int triangles = 0; // what the polygons make as triangles
    int points = 0;
    int materials = 0;
    std::vector<std::string> names; // the mesh nodes, depth first

    bool operator==(const Counts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Counts& c)
{
    out << "{nodes " << c.meshNodes << ", polygons " << c.polygons << ", corners " << c.corners << ", triangles " << c.triangles << ", points "
        << c.points << ", materials " << c.materials << ", names";
    for (const std::string& name : c.names) out << " " << name;
    return out << "}";
}

// A release-2000 drawing as a CAD program writes it: every pair with its code right-aligned in
// three columns, CR LF, handles and owners, subclass markers, extended data.
std::string R2000(const std::string& text)
{
    std::string out;
    size_t at = 0;
    bool code = true;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (code && line.size() < 3) line = std::string(3 - line.size(), ' ') + line;
        out += line + "\r\n";
        code = !code;
    }
    return out;
}

std::string Header2000()
{
    return Pair(0, "SECTION") + Pair(2, "HEADER") + Pair(9, "$ACADVER") + Pair(1, "AC1015") + Pair(9, "$HANDSEED") +
           Pair(5, "2A0") + Pair(9, "$INSUNITS") + Pair(70, 4) + Pair(9, "$MENU") + Pair(1, ".") + Pair(9, "$DIMBLK") +
           Pair(1, "") + Pair(9, "$PROJECTNAME") + Pair(1, "") + Pair(0, "ENDSEC") + Pair(0, "SECTION") +
           Pair(2, "CLASSES") + Pair(0, "CLASS") + Pair(1, "ACDBDICTIONARYWDFLT") + Pair(2, "AcDbDictionaryWithDefault") +
           Pair(3, "ObjectDBX Classes") + Pair(90, 0) + Pair(280, 0) + Pair(281, 0) + Pair(0, "ENDSEC");
}

std::string Tables2000()
{
    return Pair(0, "SECTION") + Pair(2, "TABLES") + Pair(0, "TABLE") + Pair(2, "VPORT") + Pair(5, "8") +
           Pair(330, "0") + Pair(100, "AcDbSymbolTable") + Pair(70, 1) + Pair(0, "VPORT") + Pair(5, "29") +
           Pair(330, "8") + Pair(100, "AcDbSymbolTableRecord") + Pair(100, "AcDbViewportTableRecord") +
           Pair(2, "*Active") + Pair(70, 0) + Pair(0, "ENDTAB") + Pair(0, "TABLE") + Pair(2, "LTYPE") + Pair(5, "5") +
           Pair(330, "0") + Pair(100, "AcDbSymbolTable") + Pair(70, 1) + Pair(0, "LTYPE") + Pair(5, "14") +
           Pair(330, "5") + Pair(100, "AcDbSymbolTableRecord") + Pair(100, "AcDbLinetypeTableRecord") +
           Pair(2, "CONTINUOUS") + Pair(70, 0) + Pair(3, "Solid line") + Pair(72, 65) + Pair(73, 0) + Pair(40, "0.0") +
           Pair(0, "ENDTAB") + Pair(0, "TABLE") + Pair(2, "LAYER") + Pair(5, "2") + Pair(330, "0") +
           Pair(100, "AcDbSymbolTable") + Pair(70, 3) + Pair(0, "LAYER") + Pair(5, "10") + Pair(330, "2") +
           Pair(100, "AcDbSymbolTableRecord") + Pair(100, "AcDbLayerTableRecord") + Pair(2, "0") + Pair(70, 0) +
           Pair(62, 7) + Pair(6, "CONTINUOUS") + Pair(370, -3) + Pair(390, "F") + Pair(0, "LAYER") + Pair(5, "2E") +
           Pair(330, "2") + Pair(100, "AcDbSymbolTableRecord") + Pair(100, "AcDbLayerTableRecord") + Pair(2, "WALLS") +
           Pair(70, 0) + Pair(62, 1) + Pair(420, 16711680) + Pair(6, "CONTINUOUS") + Pair(290, 1) + Pair(370, -3) +
           Pair(390, "F") + Pair(0, "LAYER") + Pair(5, "2F") + Pair(330, "2") + Pair(100, "AcDbSymbolTableRecord") +
           Pair(100, "AcDbLayerTableRecord") + Pair(2, "ROOF") + Pair(70, 0) + Pair(62, -5) + Pair(6, "CONTINUOUS") +
           Pair(370, -3) + Pair(390, "F") + Pair(0, "ENDTAB") + Pair(0, "TABLE") + Pair(2, "BLOCK_RECORD") +
           Pair(5, "1") + Pair(330, "0") + Pair(100, "AcDbSymbolTable") + Pair(70, 1) + Pair(0, "BLOCK_RECORD") +
           Pair(5, "1F") + Pair(330, "1") + Pair(100, "AcDbSymbolTableRecord") + Pair(100, "AcDbBlockTableRecord") +
           Pair(2, "*Model_Space") + Pair(0, "ENDTAB") + Pair(0, "ENDSEC");
}

std::string Face2000(const std::string& handle, const std::string& layer, const std::vector<Point>& corners,
                     int edgeFlags = 0)
{
    std::string text = Pair(0, "3DFACE") + Pair(5, handle) + Pair(330, "1F") + Pair(100, "AcDbEntity") +
                       Pair(8, layer) + Pair(100, "AcDbFace");
    for (size_t k = 0; k < 4; ++k) text += Coordinates(10 + int(k), corners[k < corners.size() ? k : corners.size() - 1]);
    if (edgeFlags) text += Pair(70, edgeFlags);
    return text;
}

std::string Polyface2000(const std::string& layer, const std::vector<Point>& points,
                         const std::vector<std::vector<int>>& faces)
{
    std::string text = Pair(0, "POLYLINE") + Pair(5, "50") + Pair(330, "1F") + Pair(100, "AcDbEntity") +
                       Pair(8, layer) + Pair(100, "AcDbPolyFaceMesh") + Pair(66, 1) + Coordinates(10, {0, 0, 0}) +
                       Pair(70, 64) + Pair(71, int(points.size())) + Pair(72, int(faces.size()));
    for (const Point& p : points)
        text += Pair(0, "VERTEX") + Pair(5, "51") + Pair(330, "50") + Pair(100, "AcDbEntity") + Pair(8, layer) +
                Pair(100, "AcDbVertex") + Pair(100, "AcDbPolyFaceMeshVertex") + Coordinates(10, p) + Pair(70, 192);
    for (const auto& face : faces) {
        text += Pair(0, "VERTEX") + Pair(5, "52") + Pair(330, "50") + Pair(100, "AcDbEntity") + Pair(8, layer) +
                Pair(100, "AcDbFaceRecord") + Coordinates(10, {0, 0, 0}) + Pair(70, 128);
        for (size_t k = 0; k < face.size(); ++k) text += Pair(71 + int(k), face[k]);
    }
    return text + Pair(0, "SEQEND") + Pair(5, "53") + Pair(330, "50") + Pair(100, "AcDbEntity") + Pair(8, layer);
}

// A polygon mesh of m x n vertices (flag 16), closed in n when asked.
std::string PolygonMesh(const std::string& layer, int m, int n, bool closedN)
{
    std::string text = Pair(0, "POLYLINE") + Pair(8, layer) + Pair(66, 1) + Pair(70, 16 | (closedN ? 32 : 0)) +
                       Pair(71, m) + Pair(72, n);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) text += Pair(0, "VERTEX") + Pair(8, layer) + Coordinates(10, {double(i), double(j), 0}) + Pair(70, 64);
    return text + Pair(0, "SEQEND");
}

std::string LwPolyline(const std::string& layer)
{
    return Pair(0, "LWPOLYLINE") + Pair(5, "60") + Pair(100, "AcDbEntity") + Pair(8, layer) +
           Pair(100, "AcDbPolyline") + Pair(90, 3) + Pair(70, 1) + Pair(10, "0.0") + Pair(20, "0.0") +
           Pair(42, "0.5") + Pair(10, "1.0") + Pair(20, "0.0") + Pair(10, "1.0") + Pair(20, "1.0") + Pair(42, "-1.0");
}

std::string Insert2000(const std::string& block, const Point& at, const Point& scale, double rotation,
                       const Point& extrusion)
{
    return Pair(0, "INSERT") + Pair(5, "70") + Pair(330, "1F") + Pair(100, "AcDbEntity") + Pair(8, "0") +
           Pair(100, "AcDbBlockReference") + Pair(2, block) + Coordinates(10, at) + Pair(41, Number(scale[0])) +
           Pair(42, Number(scale[1])) + Pair(43, Number(scale[2])) + Pair(50, Number(rotation)) +
           Coordinates(210, extrusion);
}

std::string Block2000(const std::string& name, const std::string& content, const Point& base = {0, 0, 0})
{
    return Pair(0, "BLOCK") + Pair(5, "20") + Pair(330, "1F") + Pair(100, "AcDbEntity") + Pair(8, "0") +
           Pair(100, "AcDbBlockBegin") + Pair(2, name) + Pair(70, 0) + Coordinates(10, base) + Pair(3, name) +
           Pair(1, "") + content + Pair(0, "ENDBLK") + Pair(5, "21") + Pair(330, "1F") + Pair(100, "AcDbEntity") +
           Pair(8, "0") + Pair(100, "AcDbBlockEnd");
}

const std::vector<Point> kToolSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const std::vector<Point> kToolTriangle = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}};

std::string Drawing2000(const std::string& entities, const std::string& blocks)
{
    return R2000(Header2000() + Tables2000() + Pair(0, "SECTION") + Pair(2, "BLOCKS") +
                 Block2000("*Model_Space", "") + Block2000("*Paper_Space", "") + blocks + Pair(0, "ENDSEC") +
                 Pair(0, "SECTION") + Pair(2, "ENTITIES") + entities + Pair(0, "ENDSEC") + Pair(0, "SECTION") +
                 Pair(2, "OBJECTS") + Pair(0, "DICTIONARY") + Pair(5, "C") + Pair(330, "0") +
                 Pair(100, "AcDbDictionary") + Pair(3, "ACAD_GROUP") + Pair(350, "D") + Pair(0, "ENDSEC") +
                 Pair(0, "EOF"));
}

// Where the faces stand in the world: their area and their distinct corners, rounded.
struct Placement {
    double area = 0.0;
    std::set<std::array<double, 3>> corners;
};

class DxfToolFilesTest : public DxfTest {
protected:
    Placement Place() const
    {
        Placement placement;
        PlaceNode(Root(), placement);
        return placement;
    }
    static void PlaceNode(QelNode* node, Placement& placement)
    {
        if (QelMesh* mesh = node->GetMesh()) {
            const QelAffineMatrix global = node->EvaluateGlobalTransform(QelTime(QelTime::kInfinite));
            for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
                std::vector<QelVector4> corners;
                for (int v = 0; v < mesh->GetPolygonSize(p); ++v)
                    corners.push_back(global.TransformPoint(mesh->GetControlPoints()[mesh->GetPolygonVertex(p, v)]));
                double nx = 0.0, ny = 0.0, nz = 0.0;
                for (size_t v = 0; v < corners.size(); ++v) {
                    const QelVector4& a = corners[v];
                    const QelVector4& b = corners[(v + 1) % corners.size()];
                    nx += (a.y - b.y) * (a.z + b.z);
                    ny += (a.z - b.z) * (a.x + b.x);
                    nz += (a.x - b.x) * (a.y + b.y);
                    auto r = [](double value) { return std::round(value * 1e4) / 1e4 + 0.0; };
                    placement.corners.insert({r(a.x), r(a.y), r(a.z)});
                }
                placement.area += 0.5 * std::sqrt(nx * nx + ny * ny + nz * nz);
            }
        }
        for (int i = 0; i < node->GetChildCount(); ++i) PlaceNode(node->GetChild(i), placement);
    }
    Counts Count() const
    {
        Counts counts;
        std::set<const void*> materials;
        Visit(Root(), counts, materials);
        counts.materials = int(materials.size());
        return counts;
    }
    static void Visit(QelNode* node, Counts& counts, std::set<const void*>& materials)
    {
        if (QelMesh* mesh = node->GetMesh()) {
            ++counts.meshNodes;
            counts.names.push_back(node->GetName());
            counts.polygons += mesh->GetPolygonCount();
            counts.points += mesh->GetControlPointsCount();
            for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
                counts.corners += mesh->GetPolygonSize(p);
                counts.triangles += mesh->GetPolygonSize(p) - 2;
            }
            for (int i = 0; i < node->GetMaterialCount(); ++i) materials.insert(node->GetMaterial(i));
        }
        for (int i = 0; i < node->GetChildCount(); ++i) Visit(node->GetChild(i), counts, materials);
    }
    bool Write(const std::string& name)
    {
        QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
        QelDxfWriter writer(manager, 0, &status);
        writer.SetIOSettings(settings);
        const bool ok = writer.CreateOutputFile(PathIn(name).c_str()) && writer.Write(scene);
        writer.CloseOutputFile();
        settings->Destroy();
        return ok;
    }
};

struct ToolDrawing {
    const char* what;
    std::string text;
    Counts counts; // by layer
};

TEST_F(DxfToolFilesTest, DrawingsOfCadProgramsReadWithTheCountsTheyHold)
{
    const ToolDrawing drawings[] = {
        {"release 12: faces with invisible edges and a polyface mesh on coloured layers",
         Drawing(Face("WALLS", kToolSquare, 0) + Pair(70, 5) + Face("WALLS", kToolTriangle) + Pair(70, 15) +
                     Polyface("ROOF", {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0.5, 0.5, 2}},
                              {{{1, 2, -5}}, {{2, 3, -5}}, {{3, 4, 5}}, {{-4, 1, 5}}}),
                 Layers({{"0", 7}, {"WALLS", 1}, {"ROOF", -5}})),
         {2, 6, 19, 7, 9, 2, {"ROOF", "WALLS"}}},
        {"release 2000: handles, subclass markers, true colours, empty strings and unused tables",
         Drawing2000(Face2000("40", "WALLS", kToolSquare, 3) + Face2000("41", "WALLS", kToolTriangle) + LwPolyline("WALLS") +
                         Polyface2000("ROOF", {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, {{1, 2, 3, 4}}),
                     ""),
         {2, 3, 11, 5, 8, 2, {"ROOF", "WALLS"}}},
        {"release 2000: blocks inserted with scale, rotation and extrusion, and nested",
         Drawing2000(Insert2000("CHAIR", {5, 0, 0}, {2, 2, 2}, 90, {0, 0, 1}) +
                         Insert2000("TABLE", {0, 5, 0}, {1, 1, 1}, 0, {0, 0, 1}),
                     Block2000("LEG", Face2000("80", "0", kToolSquare)) +
                         Block2000("CHAIR", Face2000("81", "0", kToolSquare) + Insert2000("LEG", {0, 0, 0}, {1, 1, 1}, 0, {0, 0, 1})) +
                         Block2000("TABLE", Face2000("82", "0", kToolTriangle) +
                                                Insert2000("LEG", {1, 0, 0}, {1, 1, 1}, 0, {0, 0, 1}) +
                                                Insert2000("LEG", {0, 1, 0}, {1, 1, 1}, 0, {0, 0, 1}))),
         {5, 5, 19, 9, 19, 1, {"CHAIR", "LEG", "TABLE", "LEG1", "LEG2"}}},
        {"polygon meshes of m x n vertices",
         Drawing(PolygonMesh("GRID", 3, 4, false) + PolygonMesh("TUBE", 3, 4, true)), {0, 0, 0, 0, 0, 0, {}}},
        {"release 2000 with no section but ENTITIES",
         R2000(Pair(0, "SECTION") + Pair(2, "ENTITIES") + Face2000("40", "WALLS", kToolSquare) +
               Polyface2000("ROOF", {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, {{1, 2, 3, 4}}) + Pair(0, "ENDSEC") +
               Pair(0, "EOF")),
         {2, 2, 8, 4, 8, 0, {"ROOF", "WALLS"}}},
        {"release 12 with codes in three columns and CR LF",
         R2000(Drawing(Face("A", kToolSquare), Layers({{"A", 3}}))), {1, 1, 4, 2, 4, 1, {"A"}}},
        {"lines, circles, arcs and texts among the faces",
         Drawing(Pair(0, "LINE") + Pair(8, "A") + Coordinates(10, {0, 0, 0}) + Coordinates(11, {5, 5, 0}) +
                 Pair(0, "CIRCLE") + Pair(8, "A") + Coordinates(10, {1, 1, 0}) + Pair(40, "2.0") + Pair(0, "ARC") +
                 Pair(8, "A") + Coordinates(10, {1, 1, 0}) + Pair(40, "2.0") + Pair(50, "0.0") + Pair(51, "90.0") +
                 Pair(0, "TEXT") + Pair(8, "A") + Coordinates(10, {0, 0, 0}) + Pair(40, "1.0") + Pair(1, "3DFACE") +
                 Face("A", kToolTriangle)),
         {1, 1, 3, 1, 3, 0, {"A"}}},
        {"polyface triangles written as four numbers, colours by face, an ACI colour with a true colour",
         Drawing(Polyface("P", kToolSquare, {{{1, 2, 3, 3}, 1}, {{1, 3, 4, 4}, 3}}) + Face("P", kToolSquare, 5) +
                 Pair(420, 255)),
         {1, 3, 10, 4, 4, 3, {"P"}}},
        {"blocks with base points inserted with uneven scale and rotation inside a rotated block",
         Drawing2000(Insert2000("PLATE", {10, 0, 0}, {1, 1, 1}, 45, {0, 0, 1}),
                     Block2000("BOLT", Face2000("83", "0", kToolTriangle), {1, 1, 0}) +
                         Block2000("PLATE", Face2000("84", "0", kToolSquare) +
                                                Insert2000("BOLT", {2, 0, 0}, {2, 1, 1}, 30, {0, 0, 1}))),
         {2, 2, 7, 3, 7, 1, {"PLATE", "BOLT"}}},
        {"entities only in blocks that nothing inserts, and an empty ENTITIES",
         Drawing2000("", Block2000("UNUSED", Face2000("90", "0", kToolSquare))), {0, 0, 0, 0, 0, 0, {}}},
    };
    for (const ToolDrawing& drawing : drawings) {
        SCOPED_TRACE(drawing.what);
        scene = QelScene::Create(manager, drawing.what);
        // Below the reference node, whose turn makes the scene's axes the drawing's again.
        if (!Read(drawing.text, {0, true, true})) {
            ADD_FAILURE() << Status();
            continue;
        }
        const Counts read = Count();
        EXPECT_EQ(read, drawing.counts);
        if (read.meshNodes == 0) continue;
        const Placement placed = Place();
        // Written and read again, by layer: the same nodes, points and materials, and the same faces
        // as triangles (the writer makes triangles).
        if (!Write("back.dxf")) {
            ADD_FAILURE() << Status();
            continue;
        }
        scene = QelScene::Create(manager, "back");
        if (!ReadFile(PathIn("back.dxf"), {0, true, true})) {
            ADD_FAILURE() << Status();
            continue;
        }
        const Counts back = Count();
        const Placement placedBack = Place();
        EXPECT_NEAR(placedBack.area, placed.area, 1e-6);
        EXPECT_EQ(placedBack.corners, placed.corners);
        EXPECT_EQ(back.meshNodes, read.meshNodes);
        EXPECT_EQ(back.triangles, read.triangles);
        EXPECT_EQ(back.points, read.points);
        // Every written layer has a colour: faces without a material come back with the grey of
        // black's colour number.
        EXPECT_EQ(back.materials, read.materials ? read.materials : 1);
    }
}

} // namespace
