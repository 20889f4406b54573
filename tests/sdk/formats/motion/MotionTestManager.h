// The motion tests' manager: a fresh one with a scene "File" and its import and export settings
// filled, for a fixture's set-up and for tests that read each file into a manager of its own.
#pragma once

#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelScene.h"

inline void RenewMotionManager(QelManager*& manager, QelScene*& scene, QelIOSettings*& settings)
{
    if (manager) manager->Destroy();
    manager = QelManager::Create();
    scene = QelScene::Create(manager, "File");
    settings = QelIOSettings::Create(manager, "IOSRoot");
    manager->FillIOSettings(settings, true);
    manager->FillIOSettings(settings, false);
}
