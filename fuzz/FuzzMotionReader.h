// What the motion-capture reader targets share: one manager, option tree and scene for every run
// (making either costs far more than reading most inputs), the options a read depends on reset
// per run, the header scan and then the read as the importer runs them; a failure must come with
// status code 1 (or the format's own code for a refused file), and what a read adds to the scene
// goes after it. prepare runs once, on the shared manager and options, before the first read.
#pragma once

#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include "fuzz/FuzzScratch.h"

#include <cstddef>
#include <cstdint>

template <typename Reader>
void FuzzMotionRead(const uint8_t* data, size_t size, const FuzzScratch& scratch, int refusedCode = 1,
                    void (*prepare)(QelManager*, QelIOSettings*) = nullptr)
{
    static QelManager* manager = [] {
        QelManager* made = QelManager::Create();
        FuzzCheck(made != nullptr);
        return made;
    }();
    static QelIOSettings* settings = [] {
        QelIOSettings* made = QelIOSettings::Create(manager, "IOSRoot");
        manager->FillIOSettings(made, true);
        return made;
    }();
    static const bool prepared = [&] {
        if (prepare) prepare(manager, settings);
        return true;
    }();
    (void)prepared;
    static QelScene* const scene = QelScene::Create(manager, "File");
    static const int members = scene->GetSourceObjectCount<QelObject>();
    if (!scratch.WriteInput(data, size)) return;
    settings->SetIntProp("Import|AdvOptGrp|FileFormat|Motion_Base|MotionFrameCount", 0);
    settings->SetTimeProp("Import|AdvOptGrp|FileFormat|Motion_Base|MotionStart", QelTime());
    QelStatus status;
    {
        Reader reader(manager, 0, &status);
        reader.SetIOSettings(settings);
        if (reader.OpenFile(scratch.input.c_str())) {
            reader.GetReadOptions(false);
            status.Clear();
            const bool ok = reader.Read(scene);
            FuzzCheck(ok || status.GetCode() == 1 || status.GetCode() == refusedCode);
        }
    }
    // Under a list lock, as a scene's own teardown runs: one settling of the manager's list for
    // the thousands of markers a read may add.
    manager->LockObjectLists();
    while (scene->GetSourceObjectCount<QelObject>() > members)
        scene->GetSourceObject<QelObject>(scene->GetSourceObjectCount<QelObject>() - 1)->Destroy();
    manager->UnlockObjectLists();
    FuzzCheck(scene->GetRootNode()->GetChildCount() == 0);
}
