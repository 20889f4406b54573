// A scene built from bytes (one node with a mesh, or a node and its child each with one, with two
// materials) written by one of the writers the registry offers to a file in a scratch folder:
// whatever the meshes hold (folded, repeated or missing corners, polygons of any size, stray
// material indices), a writer must end with a status and never crash, overrun, hang or leak. The
// bytes are read as FuzzSceneBuild reads them; byte 0 bit 3 asks for the child, and its bits 4-7
// and 0 (as a five-bit number, bit 0 lowest) pick the writer, modulo the number of writers.
// One writer a run, not all: a run costs one export, and libFuzzer's bookkeeping (which grows with
// the code a run reaches) one writer's, while every writer stays a byte's mutation away.
#include "sdk/io/QelExporter.h"
#include "sdk/io/QelIOPluginRegistry.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelStatus.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include "fuzz/FuzzSceneBuild.h"
#include "fuzz/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <string>

using FuzzSceneBuild::BuildMesh;
using FuzzSceneBuild::Fixture;
using FuzzSceneBuild::Manager;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 16384) return 0;
    const uint8_t flags = data[0];
    static Fixture fixture;
    static FuzzScratch scratch("scenewritersfuzz", "unused");
    // Made once: a settings tree is dear to build, and the writers only read it.
    static QelIOSettings* settings = QelIOSettings::Create(Manager(), "IOSRoot");
    QelScene* scene = fixture.scene;
    if (!scene || !settings) return 0;
    bool damaged = false;
    QelNode* parent = scene->GetRootNode();
    for (int i = 0; i < ((flags & 8) ? 2 : 1); ++i) {
        QelNode* node = QelNode::CreateInContainer(scene, i ? "b" : "a");
        parent->AddChild(node);
        node->AddNodeAttribute(BuildMesh(scene, data, size, flags, damaged));
        for (const char* name : {"m0", "m1"}) node->AddMaterial(QelSurfaceMaterial::CreateInContainer(scene, name));
        parent = node;
    }
    QelIOPluginRegistry* registry = Manager()->GetIOPluginRegistry();
    FuzzCheck(registry->GetWriterCount() > 0);
    const int id = ((flags >> 4) << 1 | (flags & 1)) % registry->GetWriterCount();
    if (const char* extension = registry->GetWriterExtension(id)) {
        const std::string path = scratch.PathOf(("out" + std::to_string(id) + "." + extension).c_str());
        QelExporter* exporter = QelExporter::Create(Manager(), "");
        FuzzCheck(exporter != nullptr);
        if (exporter->Initialize(path.c_str(), id, settings)) {
            const bool ok = exporter->Export(scene);
            FuzzCheck(ok || exporter->GetStatus().GetCode() != 0);
        }
        exporter->Destroy();
    }
    fixture.Empty();
    return 0;
}
