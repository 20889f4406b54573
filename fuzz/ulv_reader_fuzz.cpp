// Loads arbitrary bytes from memory as a ULV database and reads it into a scene, with the options
// the input's size picks: whatever the chunks say, the read must end with a result (a failure with
// its status and no error left pending), never overrun, hang or build meshes that name points they
// do not have.
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelMemoryFile.h"
#include "sdk/formats/ulv/QelUlvReader.h"
#include "sdk/formats/ulv/toolkit/QelUlvErrors.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include "fuzz/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void CheckNode(QelNode* node, int depth)
{
    FuzzCheck(depth < 2000);
    if (QelMesh* mesh = node->GetMesh()) FuzzCheck(mesh->ValidatePolygonVertices());
    for (int i = 0; i < node->GetChildCount(); ++i) CheckNode(node->GetChild(i), depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20)) return 0;
    static QelManager* const manager = QelManager::Create();
    FuzzCheck(manager != nullptr);
    static QelIOSettings* const settings = QelIOSettings::Create(manager, "IOSRoot");
    static QelScene* const scene = QelScene::Create(manager, "File");
    static const int members = scene->GetSourceObjectCount<QelObject>();
    settings->SetBoolProp(QelUlvReader::kReferenceNodeOption, size % 2 == 0);
    settings->SetBoolProp(QelUlvReader::kSmoothgroupOption, (size / 2) % 2 == 0);
    settings->SetBoolProp(QelUlvReader::kFilterOption, false);

    void* block = QelMalloc(size ? size : 1);
    FuzzCheck(block != nullptr);
    if (size) std::memcpy(block, data, size);
    {
        QelMemoryFile file;
        FuzzCheck(file.Open(block, size));
        QelStatus status;
        QelUlvReader reader(manager, 0, &status);
        reader.SetIOSettings(settings);
        FuzzCheck(reader.OpenFile(&file));
        const bool ok = reader.Read(scene);
        FuzzCheck(ok || status.GetCode() != 0);
        FuzzCheck(!IsErrorPendingulv());
    }
    CheckNode(scene->GetRootNode(), 0);
    while (scene->GetSourceObjectCount<QelObject>() > members)
        scene->GetSourceObject<QelObject>(scene->GetSourceObjectCount<QelObject>() - 1)->Destroy();
    QelFree(block);
    return 0;
}
