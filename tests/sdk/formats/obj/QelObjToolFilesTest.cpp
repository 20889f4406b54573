// OBJ and MTL files written the way modelling and sculpting tools write them: what each holds comes
// back in the counts read (nodes, polygons, points, UVs, normals, materials, textures), and a read,
// write and read again gives the same counts.
#include "QelObjTestSupport.h"

#include "sdk/formats/obj/QelObjWriter.h"
#include "sdk/io/QelExporter.h"
#include "sdk/io/QelImporter.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <fstream>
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

class ObjToolFilesTest : public ObjTest {
protected:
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
