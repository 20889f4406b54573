// Loads arbitrary bytes from memory as a ULV database and runs the database edits on it: every kind
// of object, material entry and key-framer node copied by index into a new mesh database and then
// deleted from the loaded one, by index and by the names the copies carry. Whatever the chunks say,
// each edit must end with a result (an error on the stack at worst), never overrun or hang.
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelMemoryFile.h"
#include "sdk/formats/ulv/toolkit/QelUlvChunk.h"
#include "sdk/formats/ulv/toolkit/QelUlvDatabase.h"
#include "sdk/formats/ulv/toolkit/QelUlvEdit.h"
#include "sdk/formats/ulv/toolkit/QelUlvErrors.h"
#include "sdk/formats/ulv/toolkit/QelUlvFile.h"

#include "fuzz/FuzzScratch.h"

#include <new>
#include <string>

using namespace UlvTag;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20)) return 0;
    ClearErrorsulv();
    void* storage = QelMalloc(sizeof(QelMemoryFile));
    FuzzCheck(storage != nullptr);
    auto* stream = new (storage) QelMemoryFile();
    FuzzCheck(stream->Open(const_cast<uint8_t*>(data), size));
    Fileulv* file = OpenStreamFileulv("input.ulv", stream);
    FuzzCheck(file != nullptr);
    Databaseulv* source = nullptr;
    Databaseulv* destination = nullptr;
    InitDatabaseulv(&source);
    LoadDatabaseulv(file, source);
    InitDatabaseulv(&destination);
    CreateDatabaseulv(destination, size % 3 == 0 ? kUlvMaterialLibrary : kUlvMeshFile);
    const uint32_t kinds[] = {N_TRI_OBJECT, N_DIRECT_LIGHT, DL_SPOTLIGHT, N_CAMERA};
    const uint32_t nodes[] = {OBJECT_NODE_TAG, CAMERA_NODE_TAG, LIGHT_NODE_TAG, SPOTLIGHT_NODE_TAG, TARGET_NODE_TAG};
    for (uint32_t index = 0; index < 3; ++index) {
        // Each edit runs from a clear stack: the next one must cope with what the last one left.
        for (uint32_t tag : kinds) {
            ClearErrorsulv();
            CopyObjectByIndexulv(destination, source, tag, index);
            ClearErrorsulv();
            if (Chunkulv* object = FindObjectByIndexulv(source, tag, index)) {
                const char* name = GetChunkTextulv(object);
                const std::string kept(name ? name : "");
                ClearErrorsulv();
                CopyObjectByNameulv(destination, source, kept.c_str());
                ClearErrorsulv();
                DeleteObjectByNameulv(source, kept.c_str());
            }
            ClearErrorsulv();
            DeleteObjectByIndexulv(source, tag, index);
        }
        for (uint32_t tag : nodes) {
            ClearErrorsulv();
            CopyKeyNodeByIndexulv(destination, source, index, tag);
            ClearErrorsulv();
            DeleteKeyNodeByIndexulv(source, index, tag);
        }
        ClearErrorsulv();
        CopyMaterialByIndexulv(destination, source, index);
        ClearErrorsulv();
        DeleteMaterialByIndexulv(source, index);
    }
    ClearErrorsulv();
    ReleaseDatabaseulv(&destination);
    ReleaseDatabaseulv(&source);
    CloseFileulv(file);
    ClearErrorsulv();
    return 0;
}
