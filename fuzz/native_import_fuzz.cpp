// Imports arbitrary bytes as a whole native file from memory through the importer into a scene,
// with embedded files going to a scratch folder. Nothing may crash, hang, leak or read out of
// bounds, and nothing may be written outside the scratch folder.
// The manager and the settings are made once: every run clears the objects the last one made
// (the settings are a system object and stay), so a run costs its import, not a manager, nor the
// class defaults of what a new scene holds.
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelMemoryFile.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelImporter.h"
#include "sdk/object/QelManager.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include "fuzz/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr uint64_t kBudget = uint64_t(64) << 20;

struct ImportSetUp {
    FuzzScratch scratch{"nativeimportfuzz", "unused"};
    QelManager* manager = QelManager::Create();
    QelIOSettings* settings = nullptr;

    ImportSetUp()
    {
        FuzzCheck(manager != nullptr);
        settings = QelIOSettings::Create(manager, "IOSRoot");
        FuzzCheck(settings != nullptr);
        settings->SetStringProp("Import|IncludeGrp|EmbedTexture|ExtractFolder", QelString(scratch.folder.c_str()));
        // An input of a megabyte may ask for a gigabyte; a small budget keeps every run cheap and
        // sends such inputs down the refusal path.
        settings->GetImportBudget().SetLimit(kBudget);
        // A class keeps its defaults while an instance of it lives: a camera, a node, global
        // settings and a character kept through ClearObjects as system objects save every run
        // building the defaults of the producer cameras and their nodes, which each new scene
        // makes, of the global settings, which a scene makes again when the read clears it and a
        // reader opening a file makes for its axes, and of the characters most files' poses and
        // constraints make.
        for (QelObject* kept : {static_cast<QelObject*>(QelCamera::Create(manager, "KeptCamera")),
                                static_cast<QelObject*>(QelNode::Create(manager, "KeptNode")),
                                static_cast<QelObject*>(QelGlobalSettings::Create(manager, "KeptGlobalSettings")),
                                static_cast<QelObject*>(QelCharacter::Create(manager, "KeptCharacter"))}) {
            FuzzCheck(kept != nullptr);
            kept->SetObjectFlags(kQelObjectFlagSystem, true);
        }
    }
    ~ImportSetUp() { manager->Destroy(); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ImportSetUp setUp;
    if (size > (1 << 20)) return 0;
    QelManager* manager = setUp.manager;
    void* block = QelMalloc(size ? size : 1);
    FuzzCheck(block != nullptr);
    if (size) std::memcpy(block, data, size);
    {
        QelMemoryFile* file = QelNew<QelMemoryFile>();
        FuzzCheck(file != nullptr && file->Open(block, size));
        QelImporter* importer = QelImporter::Create(manager, "");
        importer->SetReadGlobalSettingsOnOpen(true);
        // The importer owns the file object from here on.
        if (importer->Initialize(file, setUp.settings)) {
            QelScene* scene = QelScene::Create(manager, "");
            if (!importer->Import(scene)) FuzzCheck(importer->GetStatus().GetCode() != 0);
        } else {
            FuzzCheck(importer->GetStatus().GetCode() != 0);
        }
        importer->Destroy();
    }
    // Everything the run made goes; the settings stay.
    manager->ClearObjects();
    QelFree(block);
    return 0;
}
