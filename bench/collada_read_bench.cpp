// A COLLADA document of 1M triangles (a quad grid split in two: positions, normals and UVs for
// every vertex, <triangles> with three indexed inputs): the whole read into a scene,
// libxml2's bare parse of the same bytes, and the version-7 import of the same mesh (the scene
// read from the document, written once in binary), each in bytes of its own file per second. A
// second document holds many small items, as exporters write scenes of many objects: 4,000 boxes,
// each its own geometry, material, effect and node with an animated rotation, so that every cost
// paid per item (lookups, names, connections) shows; its read reports the SDK heap's peak too.
// A stress document has the shape of exporters' scenes (several libraries of each kind, lights,
// cameras, one animation holding every item's channels), and a last one a mesh of thousands of
// primitives, each of its own material.
// The files are made once in a fresh mkdtemp folder and removed with it afterwards.
#include "BenchColladaGrid.h"
#include "BenchHeapCount.h"
#include "platform/PlatformFileSystem.h"
#include "sdk/core/QelXmlUtils.h"
#include "sdk/formats/collada/QelColladaReader.h"
#include "sdk/formats/native/QelNativeWriter7.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelImporter.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace BenchColladaGrid;

constexpr int kItems = 4000;
// The options the reader parses with.
constexpr int kReaderParseOptions = XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT;

// The many-items document; its size in bytes.
int64_t MakeManyItems(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fprintf(f, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<COLLADA version=\"1.4.1\">"
                    "<asset><unit meter=\"0.01\"/><up_axis>Y_UP</up_axis></asset>\n<library_effects>\n");
    for (int i = 0; i < kItems; ++i)
        std::fprintf(f, "<effect id=\"fx%d\"><profile_COMMON><technique sid=\"common\"><phong><diffuse><color>%.3f 0.5 0.25 "
                        "1</color></diffuse><shininess><float>20</float></shininess></phong></technique></profile_COMMON>"
                        "</effect>\n",
                     i, double(i % 100) / 100);
    std::fprintf(f, "</library_effects>\n<library_materials>\n");
    for (int i = 0; i < kItems; ++i)
        std::fprintf(f, "<material id=\"m%d\" name=\"Material%d\"><instance_effect url=\"#fx%d\"/></material>\n", i, i, i);
    std::fprintf(f, "</library_materials>\n<library_geometries>\n");
    static const int kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (int i = 0; i < kItems; ++i) {
        std::fprintf(f, "<geometry id=\"g%d\" name=\"Box%d\"><mesh><source id=\"g%d-p\"><float_array count=\"24\">", i, i, i);
        for (int k = 0; k < 8; ++k) std::fprintf(f, "%d %d %d ", k & 1, (k >> 1) & 1, (k >> 2) & 1);
        std::fprintf(f, "</float_array><technique_common><accessor count=\"8\" stride=\"3\"/></technique_common></source>"
                        "<source id=\"g%d-n\"><float_array count=\"18\">0 0 -1 0 0 1 0 -1 0 0 1 0 -1 0 0 1 0 0</float_array>"
                        "<technique_common><accessor count=\"6\" stride=\"3\"/></technique_common></source>"
                        "<vertices id=\"g%d-v\"><input semantic=\"POSITION\" source=\"#g%d-p\"/></vertices>"
                        "<triangles material=\"mat\" count=\"12\"><input semantic=\"VERTEX\" source=\"#g%d-v\" offset=\"0\"/>"
                        "<input semantic=\"NORMAL\" source=\"#g%d-n\" offset=\"1\"/><p>",
                     i, i, i, i, i);
        for (int face = 0; face < 6; ++face) {
            const int* q = kFaces[face];
            std::fprintf(f, "%d %d %d %d %d %d %d %d %d %d %d %d ", q[0], face, q[1], face, q[2], face, q[0], face, q[2],
                         face, q[3], face);
        }
        std::fprintf(f, "</p></triangles></mesh></geometry>\n");
    }
    std::fprintf(f, "</library_geometries>\n<library_animations>\n");
    for (int i = 0; i < kItems; ++i)
        std::fprintf(f, "<animation id=\"a%d\"><source id=\"a%d-in\"><float_array count=\"4\">0 1 2 3</float_array>"
                        "<technique_common><accessor count=\"4\"/></technique_common></source>"
                        "<source id=\"a%d-out\"><float_array count=\"4\">0 360 720 1080</float_array>"
                        "<technique_common><accessor count=\"4\"/></technique_common></source>"
                        "<sampler id=\"a%d-s\"><input semantic=\"INPUT\" source=\"#a%d-in\"/>"
                        "<input semantic=\"OUTPUT\" source=\"#a%d-out\"/></sampler>"
                        "<channel source=\"#a%d-s\" target=\"box%d/rotateY.ANGLE\"/></animation>\n",
                     i, i, i, i, i, i, i, i);
    std::fprintf(f, "</library_animations>\n<library_visual_scenes><visual_scene id=\"S\">\n");
    for (int i = 0; i < kItems; ++i)
        std::fprintf(f, "<node id=\"box%d\" name=\"Box%d\"><translate sid=\"translate\">%d 0 %d</translate>"
                        "<rotate sid=\"rotateY\">0 1 0 0</rotate><instance_geometry url=\"#g%d\"><bind_material>"
                        "<technique_common><instance_material symbol=\"mat\" target=\"#m%d\"/></technique_common>"
                        "</bind_material></instance_geometry></node>\n",
                     i, i, (i % 64) * 2, (i / 64) * 2, i, i);
    std::fprintf(f, "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#S\"/></scene></COLLADA>\n");
    const int64_t size = std::ftell(f);
    std::fclose(f);
    return size;
}

// The stress shape of scenes exported from other tools: 784 geometries (7 x 7 quad grids with
// normals and UVs), each instanced by a node of a group with its own material, the items spread
// over several libraries of each kind; lights and cameras instanced directly and through library
// nodes; the visual scene in the second of two visual-scene libraries. The groups have an
// animation each; the items' rotations and translations are all in one <animation>, as some
// exporters write them, which is the shape that makes a channel's sampler costly to find. Its
// root's child count.
constexpr int kStressGeometries = 784;
constexpr int kStressGroups = 28;
constexpr int kStressLights = 16;
constexpr int kStressCameras = 8;
constexpr int kStressLibraries = 4;
constexpr int kStressRootChildren = kStressGroups + kStressLights + kStressCameras;

// Items first..last of one library kind split into kStressLibraries libraries.
template <typename Write> void WriteLibraries(std::FILE* f, const char* library, int items, Write write)
{
    for (int part = 0; part < kStressLibraries; ++part) {
        std::fprintf(f, "<%s>\n", library);
        for (int i = part * items / kStressLibraries; i < (part + 1) * items / kStressLibraries; ++i) write(i);
        std::fprintf(f, "</%s>\n", library);
    }
}

int64_t MakeStress(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fprintf(f, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<COLLADA version=\"1.4.1\">"
                    "<asset><unit meter=\"0.01\"/><up_axis>Z_UP</up_axis></asset>\n");
    WriteLibraries(f, "library_images", 8, [&](int i) {
        std::fprintf(f, "<image id=\"img%d\"><init_from>textures/t%d.png</init_from></image>\n", i, i);
    });
    WriteLibraries(f, "library_effects", kStressGeometries, [&](int i) {
        std::fprintf(f, "<effect id=\"fx%d\"><profile_COMMON>", i);
        // One effect in eight samples a texture; the rest have a plain colour.
        if (i % 8 == 0)
            std::fprintf(f, "<newparam sid=\"s%d\"><surface type=\"2D\"><init_from>img%d</init_from></surface></newparam>"
                            "<newparam sid=\"p%d\"><sampler2D><source>s%d</source></sampler2D></newparam>"
                            "<technique sid=\"common\"><lambert><diffuse><texture texture=\"p%d\" texcoord=\"uv\"/>"
                            "</diffuse></lambert></technique>",
                         i, (i / 8) % 8, i, i, i);
        else
            std::fprintf(f, "<technique sid=\"common\"><phong><diffuse><color>%.3f 0.5 0.25 1</color></diffuse>"
                            "<specular><color>0.2 0.2 0.2 1</color></specular><shininess><float>20</float></shininess>"
                            "</phong></technique>",
                         double(i % 100) / 100);
        std::fprintf(f, "</profile_COMMON></effect>\n");
    });
    WriteLibraries(f, "library_materials", kStressGeometries, [&](int i) {
        std::fprintf(f, "<material id=\"m%d\" name=\"Material%d\"><instance_effect url=\"#fx%d\"/></material>\n", i, i, i);
    });
    constexpr int n = 8; // points a side
    WriteLibraries(f, "library_geometries", kStressGeometries, [&](int g) {
        std::fprintf(f, "<geometry id=\"g%d\" name=\"Grid%d\"><mesh><source id=\"g%d-p\"><float_array count=\"%d\">", g, g,
                     g, n * n * 3);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                std::fprintf(f, "%.4f %.4f %.4f ", i * 0.125, j * 0.125, 0.05 * std::sin((i + g) * 0.7) * std::cos(j * 0.5));
        std::fprintf(f, "</float_array><technique_common><accessor count=\"%d\" stride=\"3\"/></technique_common></source>"
                        "<source id=\"g%d-n\"><float_array count=\"%d\">",
                     n * n, g, n * n * 3);
        for (int k = 0; k < n * n; ++k) std::fprintf(f, "%.4f %.4f 0.9999 ", 0.01 * (k % n), -0.01 * (k / n));
        std::fprintf(f, "</float_array><technique_common><accessor count=\"%d\" stride=\"3\"/></technique_common></source>"
                        "<source id=\"g%d-t\"><float_array count=\"%d\">",
                     n * n, g, n * n * 2);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) std::fprintf(f, "%.3f %.3f ", i / double(n - 1), j / double(n - 1));
        std::fprintf(f, "</float_array><technique_common><accessor count=\"%d\" stride=\"2\"/></technique_common></source>"
                        "<vertices id=\"g%d-v\"><input semantic=\"POSITION\" source=\"#g%d-p\"/></vertices>"
                        "<triangles material=\"mat\" count=\"%d\"><input semantic=\"VERTEX\" source=\"#g%d-v\" offset=\"0\"/>"
                        "<input semantic=\"NORMAL\" source=\"#g%d-n\" offset=\"0\"/>"
                        "<input semantic=\"TEXCOORD\" source=\"#g%d-t\" offset=\"0\" set=\"0\"/><p>",
                     n * n, g, g, (n - 1) * (n - 1) * 2, g, g, g);
        for (int j = 0; j + 1 < n; ++j)
            for (int i = 0; i + 1 < n; ++i) {
                const int a = j * n + i;
                std::fprintf(f, "%d %d %d %d %d %d ", a, a + 1, a + n + 1, a, a + n + 1, a + n);
            }
        std::fprintf(f, "</p></triangles></mesh></geometry>\n");
    });
    WriteLibraries(f, "library_lights", kStressLights, [&](int i) {
        static const char* const kKinds[3] = {"point", "spot", "directional"};
        const char* kind = kKinds[i % 3];
        std::fprintf(f, "<light id=\"light%d\" name=\"Light%d\"><technique_common><%s><color>1 0.9 0.8</color>", i, i, kind);
        if (i % 3 != 2) std::fprintf(f, "<constant_attenuation>1</constant_attenuation><linear_attenuation>0.01</linear_attenuation>");
        if (i % 3 == 1) std::fprintf(f, "<falloff_angle>40</falloff_angle><falloff_exponent>0.5</falloff_exponent>");
        std::fprintf(f, "</%s></technique_common></light>\n", kind);
    });
    WriteLibraries(f, "library_cameras", kStressCameras, [&](int i) {
        std::fprintf(f, "<camera id=\"cam%d\" name=\"Camera%d\"><optics><technique_common><perspective><yfov>%d</yfov>"
                        "<aspect_ratio>1.5</aspect_ratio><znear>0.1</znear><zfar>1000</zfar></perspective>"
                        "</technique_common></optics></camera>\n",
                     i, i, 30 + i);
    });
    // Four keys of a sampler: its sources, sampler and channel.
    auto sampler = [&](const std::string& id, const std::string& target, const std::string& outputs, int stride) {
        std::fprintf(f, "<source id=\"%s-in\"><float_array count=\"4\">0 0.5 1 1.5</float_array><technique_common>"
                        "<accessor count=\"4\"/></technique_common></source><source id=\"%s-out\"><float_array count=\"%d\">"
                        "%s</float_array><technique_common><accessor count=\"4\" stride=\"%d\"/></technique_common></source>"
                        "<sampler id=\"%s-s\"><input semantic=\"INPUT\" source=\"#%s-in\"/><input semantic=\"OUTPUT\" "
                        "source=\"#%s-out\"/></sampler><channel source=\"#%s-s\" target=\"%s\"/>\n",
                     id.c_str(), id.c_str(), 4 * stride, outputs.c_str(), stride, id.c_str(), id.c_str(), id.c_str(),
                     id.c_str(), target.c_str());
    };
    std::fprintf(f, "<library_animations>\n");
    for (int group = 0; group < kStressGroups; ++group) {
        const std::string id = "group" + std::to_string(group);
        std::fprintf(f, "<animation id=\"%s-anim\">", id.c_str());
        sampler(id + "-ty", id + "/translate.Y", "0 1 2 3", 1);
        std::fprintf(f, "</animation>\n");
    }
    std::fprintf(f, "</library_animations>\n<library_animations><animation id=\"items\">\n");
    for (int i = 0; i < kStressGeometries; ++i) {
        const std::string id = "item" + std::to_string(i);
        sampler(id + "-rz", id + "/rotateZ.ANGLE", "0 90 180 270", 1);
        sampler(id + "-t", id + "/translate", "0 0 0 0 1 0 0 2 0 0 3 1", 3);
    }
    std::fprintf(f, "</animation></library_animations>\n");
    // Half the lights are placed through library nodes.
    WriteLibraries(f, "library_nodes", kStressLights / 2, [&](int i) {
        std::fprintf(f, "<node id=\"lamp%d\" name=\"Lamp%d\"><rotate sid=\"rotateX\">1 0 0 -45</rotate>"
                        "<instance_light url=\"#light%d\"/></node>\n",
                     i, i, i);
    });
    std::fprintf(f, "<library_visual_scenes><visual_scene id=\"Unused\"><node id=\"spare\"/></visual_scene>"
                    "</library_visual_scenes>\n<library_visual_scenes><visual_scene id=\"Scene\">\n");
    const int perGroup = kStressGeometries / kStressGroups;
    for (int group = 0; group < kStressGroups; ++group) {
        std::fprintf(f, "<node id=\"group%d\" name=\"Group%d\"><translate sid=\"translate\">%d 0 0</translate>\n", group,
                     group, group * 2);
        for (int k = 0; k < perGroup; ++k) {
            const int i = group * perGroup + k;
            std::fprintf(f, "<node id=\"item%d\" name=\"Item%d\"><translate sid=\"translate\">0 %d 0</translate>"
                            "<rotate sid=\"rotateZ\">0 0 1 %d</rotate><rotate sid=\"rotateY\">0 1 0 0</rotate>"
                            "<rotate sid=\"rotateX\">1 0 0 0</rotate><scale sid=\"scale\">1 1 1</scale>"
                            "<instance_geometry url=\"#g%d\"><bind_material><technique_common>"
                            "<instance_material symbol=\"mat\" target=\"#m%d\"><bind_vertex_input semantic=\"uv\" "
                            "input_semantic=\"TEXCOORD\" input_set=\"0\"/></instance_material></technique_common>"
                            "</bind_material></instance_geometry></node>\n",
                         i, i, k * 2, (i * 7) % 360, i, i);
        }
        std::fprintf(f, "</node>\n");
    }
    for (int i = 0; i < kStressLights; ++i) {
        if (i < kStressLights / 2)
            std::fprintf(f, "<node id=\"lampAt%d\"><translate sid=\"translate\">%d 0 10</translate>"
                            "<instance_node url=\"#lamp%d\"/></node>\n",
                         i, i * 4, i);
        else
            std::fprintf(f, "<node id=\"lightAt%d\"><translate sid=\"translate\">%d 5 10</translate>"
                            "<instance_light url=\"#light%d\"/></node>\n",
                         i, i * 4, i);
    }
    for (int i = 0; i < kStressCameras; ++i)
        std::fprintf(f, "<node id=\"view%d\"><lookat>%d -20 10 0 0 0 0 0 1</lookat><instance_camera url=\"#cam%d\"/></node>\n",
                     i, i * 3, i);
    std::fprintf(f, "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#Scene\"/></scene>"
                    "</COLLADA>\n");
    const int64_t size = std::ftell(f);
    std::fclose(f);
    return size;
}

// One mesh of many primitives, each a triangle of its own material, as CAD exporters write
// meshes: every primitive looks up its material's symbol and its sources.
constexpr int kPrimitives = 4000;

int64_t MakeManyPrimitives(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fprintf(f, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<COLLADA version=\"1.4.1\"><library_effects>\n");
    for (int i = 0; i < kPrimitives; ++i)
        std::fprintf(f, "<effect id=\"fx%d\"><profile_COMMON><technique sid=\"common\"><lambert><diffuse><color>%.3f 0.5 "
                        "0.5 1</color></diffuse></lambert></technique></profile_COMMON></effect>\n",
                     i, double(i % 100) / 100);
    std::fprintf(f, "</library_effects><library_materials>\n");
    for (int i = 0; i < kPrimitives; ++i)
        std::fprintf(f, "<material id=\"m%d\"><instance_effect url=\"#fx%d\"/></material>\n", i, i);
    std::fprintf(f, "</library_materials><library_geometries><geometry id=\"g\"><mesh><source id=\"p\">"
                    "<float_array count=\"%d\">",
                 9 * kPrimitives);
    for (int i = 0; i < 3 * kPrimitives; ++i) std::fprintf(f, "%d %d %d ", i % 64, i / 64, i % 7);
    std::fprintf(f, "</float_array><technique_common><accessor count=\"%d\" stride=\"3\"/></technique_common></source>"
                    "<source id=\"n\"><float_array count=\"6\">0 0 1 0 1 0</float_array><technique_common>"
                    "<accessor count=\"2\" stride=\"3\"/></technique_common></source>"
                    "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices>\n",
                 3 * kPrimitives);
    for (int i = 0; i < kPrimitives; ++i)
        std::fprintf(f, "<triangles material=\"s%d\" count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
                        "<input semantic=\"NORMAL\" source=\"#n\" offset=\"1\"/><p>%d 0 %d 0 %d 1</p></triangles>\n",
                     i, 3 * i, 3 * i + 1, 3 * i + 2);
    std::fprintf(f, "</mesh></geometry></library_geometries><library_visual_scenes><visual_scene id=\"S\"><node id=\"part\">"
                    "<instance_geometry url=\"#g\"><bind_material><technique_common>\n");
    for (int i = 0; i < kPrimitives; ++i) std::fprintf(f, "<instance_material symbol=\"s%d\" target=\"#m%d\"/>\n", i, i);
    std::fprintf(f, "</technique_common></bind_material></instance_geometry></node></visual_scene></library_visual_scenes>"
                    "<scene><instance_visual_scene url=\"#S\"/></scene></COLLADA>\n");
    const int64_t size = std::ftell(f);
    std::fclose(f);
    return size;
}

// The many-items, stress and many-primitives documents, in a folder of their own so that their
// cases write nothing larger.
struct ManyFile {
    std::string folder;
    std::string many;
    std::string stress;
    std::string primitives;
    int64_t manyBytes = 0;
    int64_t stressBytes = 0;
    int64_t primitivesBytes = 0;

    ManyFile()
    {
        if (!Platform::CreateTemporaryFolder(Platform::GetTemporaryFolder().c_str(), "daebench", folder)) std::abort();
        many = folder + "/many.dae";
        manyBytes = MakeManyItems(many);
        stress = folder + "/stress.dae";
        stressBytes = MakeStress(stress);
        primitives = folder + "/primitives.dae";
        primitivesBytes = MakeManyPrimitives(primitives);
    }
    ~ManyFile() { Platform::RemoveFolderTree(folder.c_str()); }
};

struct Files {
    std::string folder;
    std::string dae;
    std::string native;
    int64_t daeBytes = 0;
    int64_t nativeBytes = 0;

    Files()
    {
        if (!Platform::CreateTemporaryFolder(Platform::GetTemporaryFolder().c_str(), "daebench", folder)) std::abort();
        dae = folder + "/grid.dae";
        native = folder + "/grid.qel";
        daeBytes = MakeDocument(dae);
        QelManager* manager = QelManager::Create();
        QelScene* scene = QelScene::Create(manager, "File");
        QelStatus status;
        {
            QelColladaReader reader(manager, 0, &status);
            if (!reader.OpenFile(dae.c_str()) || !reader.Read(scene)) std::abort();
        }
        QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
        QelNativeWriter7 writer(manager, nullptr, 1, 0, &status);
        writer.SetIOSettings(settings);
        if (!writer.CreateOutputFile(native.c_str()) || !writer.Write(scene) || !writer.CloseOutputFile()) std::abort();
        manager->Destroy();
        nativeBytes = FileSize(native);
    }
    ~Files() { Platform::RemoveFolderTree(folder.c_str()); }

};

Files& TheFiles()
{
    HeapCount::Install();
    static Files files;
    return files;
}

ManyFile& TheManyFile()
{
    HeapCount::Install();
    static ManyFile file;
    return file;
}

// Reads one document whole per turn, its root's child count checked when one is given; the SDK
// heap's peak during a read beside the speed.
void ReadDocument(benchmark::State& state, const std::string& path, int64_t bytes, int children)
{
    auto read = [&] {
        QelManager* manager = QelManager::Create();
        QelScene* scene = QelScene::Create(manager, "File");
        QelStatus status;
        {
            QelColladaReader reader(manager, 0, &status);
            if (!reader.OpenFile(path.c_str()) || !reader.Read(scene)) std::abort();
            if (children >= 0 && scene->GetRootNode()->GetChildCount() != children) std::abort();
        }
        return manager;
    };
    // The first read of a process also pays for the heap's fresh pages, several times the read
    // itself on a virtual machine; it is left out, or a case of one iteration would report it.
    read()->Destroy();
    int64_t peak = 0;
    for (auto _ : state) {
        const int64_t before = HeapCount::StartPeak();
        QelManager* manager = read();
        peak = std::max(peak, HeapCount::peak - before);
        state.PauseTiming();
        manager->Destroy();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    ReportHeapPeak(state, peak, bytes);
}

// The whole read: parse, index, and the mesh with its normals and UVs.
void BM_ColladaReadScene(benchmark::State& state)
{
    Files& files = TheFiles();
    ReadDocument(state, files.dae, files.daeBytes, -1);
}
BENCHMARK(BM_ColladaReadScene)->Unit(benchmark::kMillisecond)->UseRealTime();

// The many-items document read whole.
void BM_ColladaReadManyItems(benchmark::State& state)
{
    ManyFile& file = TheManyFile();
    ReadDocument(state, file.many, file.manyBytes, kItems);
}
BENCHMARK(BM_ColladaReadManyItems)->Unit(benchmark::kMillisecond)->UseRealTime();

// The stress document read whole.
void BM_ColladaReadStress(benchmark::State& state)
{
    ManyFile& file = TheManyFile();
    ReadDocument(state, file.stress, file.stressBytes, kStressRootChildren);
}
BENCHMARK(BM_ColladaReadStress)->Unit(benchmark::kMillisecond)->UseRealTime();

// The mesh of many primitives read whole.
void BM_ColladaReadManyPrimitives(benchmark::State& state)
{
    ManyFile& file = TheManyFile();
    ReadDocument(state, file.primitives, file.primitivesBytes, 1);
}
BENCHMARK(BM_ColladaReadManyPrimitives)->Unit(benchmark::kMillisecond)->UseRealTime();

// libxml2's parse of the many-items document into a tree, with the reader's options: the floor
// under its whole read, and the tree's share of its peak.
void BM_XmlParseManyItems(benchmark::State& state)
{
    ManyFile& file = TheManyFile();
    int64_t peak = 0;
    for (auto _ : state) {
        const int64_t before = HeapCount::StartPeak();
        xmlNode* root = QelXmlReadBulkFile(file.many.c_str(), kReaderParseOptions);
        if (!root) std::abort();
        peak = std::max(peak, HeapCount::peak - before);
        QelXmlFreeDocumentOf(root);
    }
    state.SetBytesProcessed(state.iterations() * file.manyBytes);
    ReportHeapPeak(state, peak, file.manyBytes);
}
BENCHMARK(BM_XmlParseManyItems)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same parse as the reader holds its document, in an arena let go in one go.
void BM_XmlParseManyItemsInArena(benchmark::State& state)
{
    ManyFile& file = TheManyFile();
    int64_t peak = 0;
    for (auto _ : state) {
        const int64_t before = HeapCount::StartPeak();
        QelXmlBulkDocument document;
        if (!document.ReadFile(file.many.c_str(), kReaderParseOptions)) std::abort();
        peak = std::max(peak, HeapCount::peak - before);
    }
    state.SetBytesProcessed(state.iterations() * file.manyBytes);
    ReportHeapPeak(state, peak, file.manyBytes);
}
BENCHMARK(BM_XmlParseManyItemsInArena)->Unit(benchmark::kMillisecond)->UseRealTime();

// A small document read from its file as the reader holds it: what a read costs besides the parse.
void BM_XmlBulkReadSmallFile(benchmark::State& state)
{
    std::string folder;
    if (!Platform::CreateTemporaryFolder(Platform::GetTemporaryFolder().c_str(), "daebench", folder)) std::abort();
    const std::string path = folder + "/small.dae";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fprintf(f, "<?xml version=\"1.0\"?><COLLADA version=\"1.4.1\"><asset><up_axis>Y_UP</up_axis></asset>"
                    "<scene><instance_visual_scene url=\"#S\"/></scene></COLLADA>\n");
    const int64_t bytes = std::ftell(f);
    std::fclose(f);
    for (auto _ : state) {
        QelXmlBulkDocument document;
        if (!document.ReadFile(path.c_str(), kReaderParseOptions)) std::abort();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    Platform::RemoveFolderTree(folder.c_str());
}
BENCHMARK(BM_XmlBulkReadSmallFile)->Unit(benchmark::kMicrosecond)->UseRealTime();

// libxml2's parse of the same bytes into a tree, with the reader's options.
void BM_XmlParseOnly(benchmark::State& state)
{
    Files& files = TheFiles();
    for (auto _ : state) {
        xmlNode* root = QelXmlReadFileSilently(files.dae.c_str(), 0, nullptr);
        if (!root) std::abort();
        QelXmlFreeDocumentOf(root);
    }
    state.SetBytesProcessed(state.iterations() * files.daeBytes);
}
BENCHMARK(BM_XmlParseOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same mesh imported from a binary version-7 file.
void BM_NativeImportSameMesh(benchmark::State& state)
{
    Files& files = TheFiles();
    for (auto _ : state) {
        QelManager* manager = QelManager::Create();
        QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
        QelScene* scene = QelScene::Create(manager, "");
        QelImporter* importer = QelImporter::Create(manager, "");
        if (!importer->Initialize(files.native.c_str(), -1, settings) || !importer->Import(scene)) std::abort();
        importer->Destroy();
        state.PauseTiming();
        manager->Destroy();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * files.nativeBytes);
}
BENCHMARK(BM_NativeImportSameMesh)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
