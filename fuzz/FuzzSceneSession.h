// One manager and one scene serving many runs of a scene reader's fuzz target: making them (the
// scene's producer cameras included) costs far more than reading a small input. After each read
// every object the read added to the scene is destroyed, and both are made anew every
// kRunsPerManager runs so that nothing a run leaves outside the scene can pile up. The scene's
// units, axes and ambient colour, which a read may set, go back to what a new scene has, so that
// no run reads under settings an earlier one left.
#pragma once

#include "sdk/object/QelColor.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/object/QelProperty.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include "fuzz/FuzzScratch.h"

struct FuzzSceneSession {
    static constexpr int kRunsPerManager = 4096;

    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
    int runs = 0;
    QelAxisSystem axes;
    QelSystemUnit unit{1.0};
    QelColor ambient;

    void Renew()
    {
        if (manager && ++runs % kRunsPerManager != 0) return;
        if (manager) manager->Destroy();
        manager = QelManager::Create();
        FuzzCheck(manager != nullptr);
        scene = QelScene::Create(manager, "File");
        FuzzCheck(scene != nullptr && scene->GetGlobalSettings() != nullptr);
        axes = scene->GetGlobalSettings()->GetAxisSystem();
        unit = scene->GetGlobalSettings()->GetSystemUnit();
        ambient = scene->GetGlobalSettings()->GetAmbientColor();
    }
    // Destroys what the scene gained since it held count sources, last first. Under a list lock,
    // as a scene's own teardown runs: the manager settles its list once rather than searching and
    // shifting it for every object of a large read.
    void TrimTo(int count)
    {
        const QelProperty& root = scene->GetRootProperty();
        manager->LockObjectLists();
        for (int n = root.GetSourceObjectCount(); n > count; n = root.GetSourceObjectCount())
            root.GetSourceObject(n - 1)->Destroy(true);
        manager->UnlockObjectLists();
        FuzzCheck(scene->GetRootNode() != nullptr && scene->GetRootNode()->GetChildCount() == 0);
        QelGlobalSettings* settings = scene->GetGlobalSettings();
        FuzzCheck(settings != nullptr);
        settings->SetAxisSystem(axes);
        settings->SetSystemUnit(unit);
        settings->SetAmbientColor(ambient);
    }
};
