// Reads arbitrary bytes as an MTL material library from memory and looks up the materials a
// library usually names: the parse must end, every record must be whole, nothing may overrun.
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelMemoryFile.h"
#include "sdk/formats/obj/QelObjMaterialLibrary.h"

#include "fuzz/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20)) return 0;
    void* block = QelMalloc(size ? size : 1);
    FuzzCheck(block != nullptr);
    if (size) std::memcpy(block, data, size);
    {
        QelMemoryFile file;
        FuzzCheck(file.Open(block, size));
        QelObjMaterialLibrary library;
        library.Read(file);
        for (const char* name : {"a", "material", "Material", "default", ""}) {
            if (const QelObjMaterialRecord* record = library.Find(name)) {
                FuzzCheck(record->diffuseMap.Length() <= size);
            }
        }
    }
    QelFree(block);
    return 0;
}
