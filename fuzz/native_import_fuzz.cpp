// Imports arbitrary bytes as a whole native file from memory through the importer into a scene,
// with embedded files going to a scratch folder. Nothing may crash, hang, leak or read out of
// bounds, and nothing may be written outside the scratch folder.
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelMemoryFile.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelImporter.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelScene.h"

#include "fuzz/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzScratch scratch("nativeimportfuzz", "unused");
    if (size > (1 << 20)) return 0;
    QelManager* manager = QelManager::Create();
    FuzzCheck(manager != nullptr);
    void* block = QelMalloc(size ? size : 1);
    FuzzCheck(block != nullptr);
    if (size) std::memcpy(block, data, size);
    {
        QelMemoryFile* file = QelNew<QelMemoryFile>();
        FuzzCheck(file != nullptr && file->Open(block, size));
        QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
        settings->SetStringProp("Import|IncludeGrp|EmbedTexture|ExtractFolder", QelString(scratch.folder.c_str()));
        QelImporter* importer = QelImporter::Create(manager, "");
        importer->SetReadGlobalSettingsOnOpen(true);
        // The importer owns the file object from here on.
        if (importer->Initialize(file, settings)) {
            QelScene* scene = QelScene::Create(manager, "");
            if (!importer->Import(scene)) FuzzCheck(importer->GetStatus().GetCode() != 0);
        } else {
            FuzzCheck(importer->GetStatus().GetCode() != 0);
        }
        importer->Destroy();
    }
    manager->Destroy();
    QelFree(block);
    return 0;
}
