// Reads arbitrary bytes as an IO settings option file into a fresh option tree, then writes the tree
// and reads the written file into another fresh tree: what one option file makes of a tree must
// always be writable and readable again. A file may flag a value option as a group ("UIG"), and
// groups are written without a value, so the value is compared only where it is still written.
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelManager.h"

#include "fuzz/FuzzScratch.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzScratch scratch("iosettingsfuzz", "out.xml");
    static QelManager* const manager = QelManager::Create();
    FuzzCheck(manager != nullptr);
    if (size > 1 << 20) return 0;

    QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
    FuzzCheck(settings != nullptr);
    const bool read = settings->ReadXmlMemory(data, size);
    if (read) {
        FuzzCheck(settings->WriteXmlFile(scratch.input.c_str()));
        QelIOSettings* again = QelIOSettings::Create(manager, "IOSRoot");
        FuzzCheck(again != nullptr);
        FuzzCheck(again->ReadXmlFile(scratch.input.c_str()));
        const char* width = "Import|PlugInGrp|PlugInUIWidth";
        if (!settings->GetProperty(width).GetFlag(QelPropertyFlags(kQelIOOptionGroup)))
            FuzzCheck(again->GetIntProp(width, -7) == settings->GetIntProp(width, -7));
        again->Destroy();
    }
    settings->Destroy();
    return 0;
}
