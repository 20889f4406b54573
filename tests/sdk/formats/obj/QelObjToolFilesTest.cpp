// OBJ and MTL files written the way modelling and sculpting tools write them: what each holds comes
// back in the counts read (nodes, polygons, points, UVs, normals, materials, textures), and a read,
// write and read again gives the same counts.
#include "QelObjTestSupport.h"

#include "sdk/formats/obj/QelObjWriter.h"
#include "sdk/io/QelExporter.h"
#include "sdk/io/QelImporter.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

struct Counts {
    int meshNodes = 0;
    int polygons = 0;
    int corners = 0;
    int points = 0;
    int uvs = 0;     // UV entries the corners reach
    int normals = 0; // corners with a normal
    int materials = 0;
    int textures = 0; // image textures
    double pointSum = 0.0;  // x + y + z over every control point
    double weightSum = 0.0; // w over every control point

    bool operator==(const Counts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Counts& c)
{
    return out << "{nodes " << c.meshNodes << ", polygons " << c.polygons << ", corners " << c.corners << ", points "
               << c.points << ", uvs " << c.uvs << ", normals " << c.normals << ", materials " << c.materials
               << ", textures " << c.textures << ", point sum " << c.pointSum << ", weights " << c.weightSum << "}";
}

// What counts cannot tell: the polygons' area (a concave polygon cut into triangles that spill
// over its outline gains area), the normals and UVs the corners reach, and which material covers
// how much area with which values.
struct Shape {
    std::vector<std::string> nodes; // mesh nodes, sorted
    double area = 0.0;
    std::set<std::string> corners; // distinct position, UV and normal of the corners
    std::map<std::string, double> areaByMaterial;
    std::map<std::string, std::vector<double>> materialValues; // Ka Kd Ks Ns transparency

    void ExpectNear(const Shape& o) const
    {
        EXPECT_EQ(nodes, o.nodes);
        EXPECT_NEAR(area, o.area, 1e-4);
        EXPECT_EQ(corners, o.corners);
        ASSERT_EQ(areaByMaterial.size(), o.areaByMaterial.size());
        for (auto a = areaByMaterial.begin(), b = o.areaByMaterial.begin(); a != areaByMaterial.end(); ++a, ++b) {
            EXPECT_EQ(a->first, b->first);
            EXPECT_NEAR(a->second, b->second, 1e-4) << a->first;
        }
        ASSERT_EQ(materialValues.size(), o.materialValues.size());
        for (auto a = materialValues.begin(), b = o.materialValues.begin(); a != materialValues.end(); ++a, ++b) {
            EXPECT_EQ(a->first, b->first);
            ASSERT_EQ(a->second.size(), b->second.size());
            for (size_t i = 0; i < a->second.size(); ++i) EXPECT_NEAR(a->second[i], b->second[i], 1e-4) << a->first << " " << i;
        }
    }
};

class ObjToolFilesTest : public ObjTest {
protected:
    Shape Measure() const
    {
        Shape shape;
        MeasureNode(Root(), shape);
        std::sort(shape.nodes.begin(), shape.nodes.end());
        return shape;
    }
    static void MeasureNode(QelNode* node, Shape& shape)
    {
        if (QelMesh* mesh = node->GetMesh()) {
            shape.nodes.push_back(node->GetName());
            QelLayer* layer = mesh->GetLayer(0);
            QelLayerElementUV* uvs = layer ? layer->GetUVs() : nullptr;
            QelLayerElementMaterial* materials = layer ? layer->GetMaterials() : nullptr;
            const QelVector4* points = mesh->GetControlPoints();
            for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
                // Newell's vector area holds for concave outlines too.
                double nx = 0.0, ny = 0.0, nz = 0.0;
                const int size = mesh->GetPolygonSize(p);
                for (int v = 0; v < size; ++v) {
                    const QelVector4& a = points[mesh->GetPolygonVertex(p, v)];
                    const QelVector4& b = points[mesh->GetPolygonVertex(p, (v + 1) % size)];
                    nx += (a.y - b.y) * (a.z + b.z);
                    ny += (a.z - b.z) * (a.x + b.x);
                    nz += (a.x - b.x) * (a.y + b.y);
                    QelVector4 normal;
                    const bool hasNormal = mesh->GetPolygonVertexNormal(p, v, normal);
                    QelVector2 uv;
                    int entry = -1;
                    const bool hasUV = uvs && mesh->ResolveElementIndex(uvs, p, v, entry);
                    if (hasUV) uv = uvs->GetDirectArray()->GetAt<QelVector2>(entry);
                    // Rounded, and -0 made 0: a writer's "-0.000000" is the same number.
                    auto r = [](double value) { return std::round(value * 1e4) / 1e4 + 0.0; };
                    char corner[200];
                    std::snprintf(corner, sizeof corner, "%.4f %.4f %.4f | %d %.4f %.4f | %d %.4f %.4f %.4f", r(a.x),
                                  r(a.y), r(a.z), hasUV, r(uv.x), r(uv.y), hasNormal, r(normal.x), r(normal.y),
                                  r(normal.z));
                    shape.corners.insert(corner);
                }
                const double area = 0.5 * std::sqrt(nx * nx + ny * ny + nz * nz);
                shape.area += area;
                int index = -1;
                if (materials && node->GetMaterialCount() > 0) mesh->ResolveElementIndex(materials, p, 0, index);
                if (index >= 0 && index < node->GetMaterialCount()) shape.areaByMaterial[node->GetMaterial(index)->GetName()] += area;
            }
            for (int i = 0; i < node->GetMaterialCount(); ++i) {
                auto* lambert = QelCast<QelSurfaceLambert>(node->GetMaterial(i));
                if (!lambert) continue;
                std::vector<double> values;
                for (const QelProperty* colour : {&lambert->AmbientColor, &lambert->DiffuseColor})
                    for (double c : colour->Get<QelDouble3>().data) values.push_back(c);
                if (auto* phong = QelCast<QelSurfacePhong>(lambert)) {
                    for (double c : phong->SpecularColor.Get<QelDouble3>().data) values.push_back(c);
                    values.push_back(phong->ShininessExponent.Get<double>());
                }
                const QelDouble3 clear = lambert->TransparentColor.Get<QelDouble3>();
                values.push_back((clear.data[0] + clear.data[1] + clear.data[2]) / 3.0 *
                                 lambert->TransparencyFactor.Get<double>());
                shape.materialValues[lambert->GetName()] = values;
            }
        }
        for (int i = 0; i < node->GetChildCount(); ++i) MeasureNode(node->GetChild(i), shape);
    }
    Counts Count() const
    {
        Counts counts;
        std::set<const void*> materials;
        std::set<const void*> textures;
        Visit(Root(), counts, materials, textures);
        counts.materials = int(materials.size());
        counts.textures = int(textures.size());
        return counts;
    }
    static void Visit(QelNode* node, Counts& counts, std::set<const void*>& materials, std::set<const void*>& textures)
    {
        if (QelMesh* mesh = node->GetMesh()) {
            ++counts.meshNodes;
            counts.polygons += mesh->GetPolygonCount();
            counts.points += mesh->GetControlPointsCount();
            for (int i = 0; i < mesh->GetControlPointsCount(); ++i) {
                const QelVector4& p = mesh->GetControlPoints()[i];
                counts.pointSum += p.x + p.y + p.z;
                counts.weightSum += p.w;
            }
            QelLayer* layer = mesh->GetLayer(0);
            QelLayerElementUV* uvs = layer ? layer->GetUVs() : nullptr;
            std::set<std::pair<double, double>> distinct;
            for (int p = 0; p < mesh->GetPolygonCount(); ++p)
                for (int v = 0; v < mesh->GetPolygonSize(p); ++v) {
                    ++counts.corners;
                    int entry = -1;
                    if (uvs && mesh->ResolveElementIndex(uvs, p, v, entry)) {
                        const QelVector2 uv = uvs->GetDirectArray()->GetAt<QelVector2>(entry);
                        distinct.insert({uv.x, uv.y});
                    }
                    QelVector4 normal;
                    if (mesh->GetPolygonVertexNormal(p, v, normal)) ++counts.normals;
                }
            counts.uvs += int(distinct.size());
            for (int i = 0; i < node->GetMaterialCount(); ++i) {
                auto* material = node->GetMaterial(i);
                materials.insert(material);
                if (auto* lambert = QelCast<QelSurfaceLambert>(material))
                    // Image textures only: faces without one show a placeholder, which has no image.
                    if (QelObject* texture = lambert->DiffuseColor.GetSourceObject(QelFileTexture::ClassId, 0))
                        textures.insert(texture);
            }
        }
        for (int i = 0; i < node->GetChildCount(); ++i) Visit(node->GetChild(i), counts, materials, textures);
    }

    // Writes the scene in the native format and imports the file into the current scene.
    bool Import(QelScene* from, const std::string& name)
    {
        const std::string path = PathIn(name);
        QelExporter* exporter = QelExporter::Create(manager, "");
        const bool written = exporter->Initialize(path.c_str(), -1, nullptr) && exporter->Export(from);
        exporter->Destroy();
        if (!written) return false;
        QelImporter* importer = QelImporter::Create(manager, "");
        const bool read = importer->Initialize(path.c_str()) && importer->Import(scene);
        importer->Destroy();
        return read;
    }

    bool Write(const std::string& name)
    {
        QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
        QelObjWriter writer(manager, 0, &status);
        writer.SetIOSettings(settings);
        const bool ok = writer.CreateOutputFile(PathIn(name).c_str()) && writer.Write(scene) && writer.CloseOutputFile();
        settings->Destroy();
        return ok;
    }
};

struct Library {
    const char* name;
    const char* text;
};

struct ToolFile {
    const char* what;
    const char* obj;
    std::vector<Library> libraries; // written beside the file
    Counts counts;
};

// Cube: eight corners of the unit box around the origin.
#define CUBE_POINTS                                                                                                   \
    "v 1.000000 1.000000 -1.000000\nv 1.000000 -1.000000 -1.000000\nv 1.000000 1.000000 1.000000\n"                  \
    "v 1.000000 -1.000000 1.000000\nv -1.000000 1.000000 -1.000000\nv -1.000000 -1.000000 -1.000000\n"               \
    "v -1.000000 1.000000 1.000000\nv -1.000000 -1.000000 1.000000\n"

const ToolFile kToolFiles[] = {
    {"quads with position, UV and normal per corner, materials by usemtl",
     "# tool OBJ File\nmtllib lib.mtl\no Cube\n" CUBE_POINTS
     "vt 0.625 0.5\nvt 0.875 0.5\nvt 0.875 0.75\nvt 0.625 0.75\n"
     "vn 0.0 1.0 0.0\nvn 0.0 0.0 1.0\nvn -1.0 0.0 0.0\nvn 0.0 -1.0 0.0\nvn 1.0 0.0 0.0\nvn 0.0 0.0 -1.0\n"
     "usemtl Red\ns off\n"
     "f 1/1/1 5/2/1 7/3/1 3/4/1\nf 4/1/2 3/2/2 7/3/2 8/4/2\nf 8/1/3 7/2/3 5/3/3 6/4/3\n"
     "usemtl Blue\n"
     "f 6/1/4 2/2/4 4/3/4 8/4/4\nf 2/1/5 1/2/5 3/3/5 4/4/5\nf 6/1/6 5/2/6 1/3/6 2/4/6\n",
     {{"lib.mtl", "# Material Count: 2\n\nnewmtl Red\nNs 225.000000\nKa 1.000000 1.000000 1.000000\nKd 0.800000 0.000000 0.000000\n"
     "Ks 0.500000 0.500000 0.500000\nKe 0.000000 0.000000 0.000000\nNi 1.450000\nd 1.000000\nillum 2\n\n"
     "newmtl Blue\nNs 225.000000\nKa 1.000000 1.000000 1.000000\nKd 0.000000 0.000000 0.800000\nillum 2\n"}},
     {1, 6, 24, 8, 4, 24, 2, 0, 0.0, 8.0}},
    {"relative indices, groups with several names, vt with three numbers",
     "# 8 vertices\n" CUBE_POINTS "\ng Box001 Group01\nvt 0 0 0\nvt 1 0 0\nvt 1 1 0\nvt 0 1 0\n# 4 texture coords\n"
     "s 1\nf -8/-4 -7/-3 -5/-2 -6/-1\nf -4/-4 -3/-3 -1/-2 -2/-1\n"
     "s 2\nf -8/-4 -7/-3 -3/-2 -4/-1\nf -6/-4 -5/-3 -1/-2 -2/-1\n# 4 polygons\n",
     {},
     {1, 4, 16, 8, 4, 0, 0, 0, 0.0, 8.0}},
    {"corners with position and normal only, and triangles",
     "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\ng tris\nf 1//1 2//1 3//1\nf 1//1 3//1 4//1\n",
     {},
     {1, 2, 6, 4, 0, 6, 0, 0, 4.0, 4.0}},
    {"positions with vertex colours and a w",
     "v 0 0 0 1 0 0\nv 1 0 0 0 1 0\nv 1 1 0 0 0 1\nv 0 1 0 0.5\ng coloured\nf 1 2 3 4\n",
     {},
     {1, 1, 4, 4, 0, 0, 0, 0, 4.0, 3.5}},
    {"comments at line ends",
     "v 0 0 0 # first\nv 1 0 0\nv 1 1 0\nv 0 1 0\ng plate # the plate\nf 1 2 3 4 # a quad\nf 1 2 3 # a triangle\n",
     {},
     {1, 2, 7, 4, 0, 0, 0, 0, 4.0, 4.0}},
    {"CRLF, continued lines and polygons of many corners",
     "v 0 0 0\r\nv 1 0 0\r\nv 2 1 0\r\nv 1 2 0\r\nv 0 2 0\r\nv -1 1 0\r\ng hex\r\nf 1 2 3 \\\r\n 4 5 6\r\n"
     "f 1 2 \\\r\n3\r\n",
     {},
     {1, 2, 9, 6, 0, 0, 0, 0, 9.0, 6.0}},
    {"usemtl before mtllib and a material missing from the library",
     "usemtl Early\nmtllib lib.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\ng a\nusemtl Early\nf 1 2 3\ng b\nusemtl Missing\nf 1 2 3\n",
     {{"lib.mtl", "newmtl Early\nKd 1 0 0\n"}},
     {2, 2, 6, 6, 0, 0, 0, 0, 6.0, 6.0}},
    {"texture maps with options, bump and opacity maps",
     "mtllib lib.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\ng t\nusemtl Wood\nf 1/1 2/2 3/3\n"
     "usemtl Glass\nf 3/3 2/2 1/1\n",
     {{"lib.mtl", "newmtl Wood\nKa 0.2 0.2 0.2\nKd 0.6 0.4 0.2\nmap_Kd -s 1 1 1 -o 0 0 0 -clamp on textures/wood.png\n"
     "map_Bump -bm 0.5 textures/wood_n.png\nbump textures/wood_n.png\n"
     "newmtl Glass\nTr 0.6\nd 0.4\nmap_d glass_a.png\nrefl -type sphere sky.png\nmap_Kd textures\\glass tint.png\n"}},
     {1, 2, 6, 3, 3, 0, 2, 2, 3.0, 3.0}},
    {"several libraries on one line, a library name with blanks",
     "mtllib first.mtl second.mtl\nmtllib my scene.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\ng a\nusemtl One\nf 1 2 3\n"
     "g b\nusemtl Two\nf 1 2 3\ng c\nusemtl Three\nf 1 2 3\n",
     {{"first.mtl", "newmtl One\nKd 1 0 0\n"}, {"second.mtl", "newmtl Two\nKd 0 1 0\n"},
      {"my scene.mtl", "newmtl Three\nKd 0 0 1\n"}},
     {3, 3, 9, 9, 0, 0, 3, 0, 9.0, 9.0}},
    {"a default group before the named ones, shading groups as materials",
     "mtllib cube.mtl\ng default\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
     "vn 0 0 1\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\ng pPlane1\nusemtl initialShadingGroup\n"
     "f 1/1/1 2/2/2 3/3/3 4/4/4\n",
     {{"cube.mtl", "newmtl initialShadingGroup\nillum 4\nKd 0.50 0.50 0.50\nKa 0.00 0.00 0.00\n"
                   "Tf 1.00 1.00 1.00\nNi 1.00\n"}},
     {1, 1, 4, 4, 4, 4, 1, 0, 4.0, 4.0}},
    {"a library named with a folder separated by a backslash",
     "mtllib .\\sub\\lib.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\ng a\nusemtl Red\nf 1 2 3\n",
     {{"sub/lib.mtl", "newmtl Red\r\nKd 1 0 0\r\n"}},
     {1, 1, 3, 3, 0, 0, 1, 0, 3.0, 3.0}},
    {"texture coordinates of one number",
     "v 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0.25\nvt 0.5\nvt 0.75\ng strip\nf 1/1 2/2 3/3\n",
     {},
     {1, 1, 3, 3, 3, 0, 0, 0, 3.0, 3.0}},
    {"line and point elements beside faces",
     "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 2 2 0\ng wire\nl 1 2 3\np 4\ng face\nf 1 2 3\n",
     {},
     {1, 1, 3, 3, 0, 0, 0, 0, 3.0, 3.0}},
    {"byte-order mark, lone CR line ends and tabs between the words",
     "\xEF\xBB\xBF# scan\rv\t0 0 0\rv 1\t0 0\rv 1 1 0\rv 0 1 0\rg\tplate\rf\t1 2\t3 4\r",
     {},
     {1, 1, 4, 4, 0, 0, 0, 0, 4.0, 4.0}},
    {"corner forms mixed within a file and within a face",
     "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\ng m\n"
     "f 1/1/1 2/2/1 3/3/1\nf 1//1 3//1 4//1\nf 1/1 3/3/1 4\n",
     {},
     {1, 3, 9, 4, 3, 0, 0, 0, 4.0, 4.0}},
    {"indices of 0 and past the end among good faces",
     "v 0 0 0\nv 1 0 0\nv 1 1 0\ng a\nf 1 2 3 7\nf 0 1 2\nf 1 2\nf 3 2 1\n",
     {},
     {1, 2, 6, 3, 0, 0, 0, 0, 3.0, 3.0}},
    {"usemtl before any g, an empty g, colours of one value and a material named twice",
     "mtllib m.mtl\nusemtl A\nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\ng\nusemtl B\nf 3 2 1\n",
     {{"m.mtl", "newmtl A\nKd 0.5\nKa 0.1\nd 0.5\nnewmtl B\nKd 0 1 0\nTr 0.2\nnewmtl A\nKd 1 0 0\n"}},
     {1, 2, 6, 3, 0, 0, 2, 0, 3.0, 3.0}},
    {"a library saved with a byte-order mark",
     "mtllib marked.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\ng a\nusemtl First\nf 1 2 3\n",
     {{"marked.mtl", "\xEF\xBB\xBFnewmtl First\r\nKd 1 0 0\r\n"}},
     {1, 1, 3, 3, 0, 0, 1, 0, 3.0, 3.0}},
    {"an exporter's indented library with Tr, d and Tf, textured and untextured faces in one group",
     "# 3ds Max Wavefront OBJ Exporter\n# File Created: 01.01.2020\nmtllib max.mtl\n#\n# object Box001\n#\n"
     "v  -1.0000 0.0000 1.0000\nv  1.0000 0.0000 1.0000\nv  -1.0000 0.0000 -1.0000\nv  1.0000 0.0000 -1.0000\n# 4 vertices\n\n"
     "vn 0.0000 1.0000 -0.0000\n# 1 vertex normals\n\nvt 0.0000 0.0000 0.0000\nvt 1.0000 0.0000 0.0000\nvt 0.0000 1.0000 0.0000\nvt 1.0000 1.0000 0.0000\n"
     "# 4 texture coords\n\ng Box001\nusemtl wire_028089177\ns 2\nf 1/1/1 2/2/1 4/4/1 \nusemtl Brick\ns 4\nf 4/4/1 3/3/1 1/1/1 \n# 2 faces\n\n",
     {{"max.mtl", "# 3ds Max Wavefront OBJ Exporter\n\nnewmtl wire_028089177\n\tNs 32\n\td 1\n\tTr 0\n\tTf 1 1 1 \n\tillum 2\n"
      "\tKa 0.1098 0.5255 0.6941\n\tKd 0.1098 0.5255 0.6941\n\tKs 0.3500 0.3500 0.3500\n\nnewmtl Brick\n\tNs 10\n\tKd 0 0 0\n\tmap_Kd C:\\maps\\brick.jpg\n"}},
     {1, 2, 6, 4, 4, 6, 2, 1, 0.0, 4.0}},
    {"relative indices of all three kinds, with points declared between the faces",
     "v 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\ng neg\nf -3/-3/-1 -2/-2/-1 -1/-1/-1\n"
     "v 0 1 0\nvt 0 1\nf -4/-4/-1 -2/-2/-1 -1/-1/-1\n",
     {},
     {1, 2, 6, 4, 4, 6, 0, 0, 4.0, 4.0}},
    {"polygons of three to eight corners, concave ones among them",
     "v 0 0 0\nv 1 0 0\nv 0 1 0\n"
     "v 0 0 0\nv 2 1 0\nv 0 2 0\nv 0.5 1 0\n"
     "v 0 0 0\nv 2 0 0\nv 2 2 0\nv 1 1 0\nv 0 2 0\n"
     "v 0 0 0\nv 2 0 0\nv 2 1 0\nv 1 1 0\nv 1 2 0\nv 0 2 0\n"
     "v 0 0 0\nv 3 0 0\nv 3 2 0\nv 2 2 0\nv 2 1 0\nv 1 1 0\nv 0 2 0\n"
     "v 0 0 0\nv 4 0 0\nv 4 1 0\nv 3 1 0\nv 3 3 0\nv 1 3 0\nv 1 1 0\nv 0 1 0\n"
     "g shapes\nf 1 2 3\nf 4 5 6 7\nf 8 9 10 11 12\nf 13 14 15 16 17 18\nf 19 20 21 22 23 24 25\n"
     "f 26 27 28 29 30 31 32 33\n",
     {},
     {1, 6, 33, 33, 0, 0, 0, 0, 75.5, 33.0}},
    {"o and g naming several words, smoothing groups switched on and off",
     "o Body Mesh\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\ng Left Arm\ns 1\nf 1 2 3\ns off\nf 1 3 4\ng Right Arm\ns 2\n"
     "f 1 2 4\n",
     {},
     {2, 3, 9, 8, 0, 0, 0, 0, 8.0, 8.0}},
    {"materials switched inside a group, one material in two groups",
     "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\ng a\nusemtl Red\nf 1 2 3\nusemtl Blue\nf 1 3 4\n"
     "usemtl Red\nf 2 3 4\ng b\nusemtl Red\nf 1 2 4\n",
     {{"m.mtl", "newmtl Red\nKa 0.1 0.1 0.1\nKd 0.8 0 0\nKs 0.5 0.5 0.5\nNs 96.1\nd 0.75\nillum 2\n"
                "newmtl Blue\nKd 0 0 0.8\nTr 0.25\nillum 1\n"}},
     {2, 4, 12, 8, 0, 0, 2, 0, 8.0, 8.0}},
    {"one library of two missing: the geometry is read without materials",
     "mtllib here.mtl gone.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\ng a\nusemtl Red\nf 1 2 3\n",
     {{"here.mtl", "newmtl Red\nKd 1 0 0\n"}},
     {1, 1, 3, 3, 0, 0, 0, 0, 3.0, 3.0}},
    {"numbers with exponents, signs and bare points, and no newline at the end",
     "v 1e-3 -.5 +2\nv 1.5E+1 0 -0\nv +.25 2. 0\ng n\nf 1 2 3",
     {},
     {1, 1, 3, 3, 0, 0, 0, 0, 18.751, 3.0}},
    {"a library that is not there",
     "mtllib gone.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\ng a\nusemtl X\nf 1 2 3\n",
     {},
     {1, 1, 3, 3, 0, 0, 0, 0, 3.0, 3.0}},
};

TEST_F(ObjToolFilesTest, FilesOfModellingToolsReadWithTheCountsTheyHold)
{
    for (const ToolFile& file : kToolFiles) {
        SCOPED_TRACE(file.what);
        CollectNotes();
        scene = QelScene::Create(manager, file.what);
        for (const Library& library : file.libraries) Put(library.name, library.text);
        if (!Read(file.obj)) {
            ADD_FAILURE() << status.GetErrorString();
            continue;
        }
        const Counts read = Count();
        EXPECT_EQ(read, file.counts);
        if (read.meshNodes == 0) continue;
        const Shape shape = Measure();
        // Through the native format everything comes back as it was read, but the weights: the
        // format keeps no fourth component.
        QelScene* read1 = scene;
        scene = QelScene::Create(manager, "native");
        if (!Import(read1, "back.qel")) {
            ADD_FAILURE() << "native round trip";
            continue;
        }
        Counts native = Count();
        native.weightSum = read.weightSum;
        EXPECT_EQ(native, read);
        scene = read1;
        // Read, write, read again: the counts come back (the writer makes triangles).
        if (!Write("back.obj")) {
            ADD_FAILURE() << status.GetErrorString();
            continue;
        }
        QelScene* first = scene;
        scene = QelScene::Create(manager, "back");
        if (!ReadFile(PathIn("back.obj"))) {
            ADD_FAILURE() << status.GetErrorString();
            continue;
        }
        Counts back = Count();
        {
            SCOPED_TRACE("written and read again");
            shape.ExpectNear(Measure());
        }
        EXPECT_EQ(back.meshNodes, read.meshNodes);
        EXPECT_EQ(back.points, read.points);
        EXPECT_EQ(back.materials, read.materials);
        EXPECT_EQ(back.textures, read.textures);
        EXPECT_EQ(back.uvs, read.uvs);
        EXPECT_NEAR(back.pointSum, read.pointSum, 1e-4);
        // A polygon of n corners comes back as n - 2 triangles, each corner with its normal.
        EXPECT_EQ(back.polygons, read.corners - 2 * read.polygons);
        EXPECT_EQ(back.normals, read.normals ? back.corners : 0);
        (void)first;
    }
}

TEST_F(ObjToolFilesTest, TextureMapsNameTheirImageWhateverOptionsAndFolderSeparatorsTheyCarry)
{
    Put("lib.mtl", "newmtl A\nmap_Kd -s 1 1 1 -o 0 0 0 -clamp on textures/wood.png\n"
                   "newmtl B\nmap_Kd -bm 0.5 textures\\glass tint.png # tinted\n"
                   "newmtl C\nmap_Kd C:\\art\\maps\\stone.tga\n");
    ASSERT_TRUE(Read("mtllib lib.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\ng a\nusemtl A\nf 1 2 3\nusemtl B\nf 1 2 3\n"
                     "usemtl C\nf 1 2 3\n"));
    std::vector<std::string> names;
    for (int i = 0; i < scene->GetTextureCount(); ++i)
        if (auto* texture = QelCast<QelFileTexture>(scene->GetTexture(i))) names.push_back(texture->GetFileName());
    // Backslashes separate folders; a drive path stays as the tool wrote it.
    EXPECT_EQ(names, (std::vector<std::string>{PathIn("textures/wood.png"), PathIn("textures/glass tint.png"),
                                               "C:/art/maps/stone.tga"}));
}

} // namespace
