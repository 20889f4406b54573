// Reads arbitrary bytes as a BVH file, header scan first as the importer does: whatever the text
// says, the read ends with a result and a status, never overruns, recurses without bound or sizes
// key buffers beyond what the bytes can fill. One manager serves every run.
#include "sdk/formats/motion/QelBvhReader.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include "fuzz/FuzzScratch.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzScratch scratch("bvhfuzz.", "input.bvh");
    static QelManager* manager = [] {
        QelManager* made = QelManager::Create();
        FuzzCheck(made != nullptr);
        return made;
    }();
    // The option tree is large: it is built once, and the options a read depends on are reset.
    static QelIOSettings* settings = [] {
        QelIOSettings* made = QelIOSettings::Create(manager, "IOSRoot");
        manager->FillIOSettings(made, true);
        return made;
    }();
    if (!scratch.WriteInput(data, size)) return 0;
    settings->SetIntProp("Import|AdvOptGrp|FileFormat|Motion_Base|MotionFrameCount", 0);
    settings->SetTimeProp("Import|AdvOptGrp|FileFormat|Motion_Base|MotionStart", QelTime());
    QelScene* scene = QelScene::Create(manager, "File");
    QelStatus status;
    {
        QelBvhReader reader(manager, 0, &status);
        reader.SetIOSettings(settings);
        if (reader.OpenFile(scratch.input.c_str())) {
            reader.GetReadOptions(false);
            status.Clear();
            const bool ok = reader.Read(scene);
            FuzzCheck(ok || status.GetCode() == 1);
        }
    }
    scene->Destroy();
    return 0;
}
