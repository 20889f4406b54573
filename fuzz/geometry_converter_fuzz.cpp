// Bytes -> one or two meshes in a scene -> the viewer's preparation (triangulation, split per
// material, re-centring) and a merge of the nodes, through QelGeometryConverter. Whatever the
// meshes hold (folded, repeated or missing corners, polygons of any size, stray material indices),
// the converter must end with triangle meshes and never overrun, hang or blow up.
//   byte 0: bit 0 strip order, bit 1 smoothing by edge, bit 2 corner UVs, bit 3 a second node,
//           bit 4 no replace
//   byte 1: point count - 1 (mod 64), then three int8 coordinates per point
//   then polygons: a size byte (mod 48), a material byte, then one corner byte per corner
//   (mod points + 2, minus 1: -1 and one past the last point name nothing)
#include "sdk/geometry/QelGeometryConverter.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include "fuzz/FuzzSceneBuild.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using FuzzSceneBuild::BuildMesh;
using FuzzSceneBuild::Fixture;
using FuzzSceneBuild::Manager;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 16384) return 0;
    const uint8_t flags = data[0];
    static Fixture fixture;
    QelScene* scene = fixture.scene;
    if (!scene) return 0;
    bool damaged = false;
    QelArray<QelNode*> nodes;
    for (int i = 0; i < ((flags & 8) ? 2 : 1); ++i) {
        QelNode* node = QelNode::CreateInContainer(scene, i ? "b" : "a");
        scene->GetRootNode()->AddChild(node);
        node->AddNodeAttribute(BuildMesh(scene, data, size, flags, damaged));
        for (const char* name : {"m0", "m1"}) node->AddMaterial(QelSurfaceMaterial::CreateInContainer(scene, name));
        nodes.Add(node);
    }
    const bool replace = !(flags & 16);
    QelGeometryConverter converter(Manager());
    int skipped = 0;
    converter.TriangulateScene(scene, replace, flags & 1, &skipped);
    for (int i = 0; i < nodes.GetCount(); ++i) {
        const QelMesh* mesh = nodes[i]->GetMesh();
        if (replace && mesh && !damaged && !mesh->IsTriangleMesh()) std::abort();
    }
    converter.SplitSceneMeshesByMaterial(scene, replace);
    converter.RecenterScene(scene, 10.0);
    converter.MergeNodeMeshes(nodes, "merged", scene);
    fixture.Empty();
    return 0;
}
