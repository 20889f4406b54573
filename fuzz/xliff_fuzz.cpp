// Reads arbitrary bytes as an XLIFF translation file; whatever is read must write and read back
// to the same entries.
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelStringTable.h"

#include "platform/PlatformFileSystem.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Scratch {
    std::string folder;
    std::string input;
    std::string output;
    Scratch()
    {
        if (!Platform::CreateTemporaryFolder(Platform::GetTemporaryFolder().c_str(), "xlifffuzz", folder)) std::abort();
        input = folder + "/in.xlf";
        output = folder + "/out.xlf";
    }
    ~Scratch() { Platform::RemoveFolderTree(folder.c_str()); }
};

void Check(bool ok)
{
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Scratch scratch;
    if (size > 1 << 20) return 0;
    std::FILE* file = std::fopen(scratch.input.c_str(), "wb");
    Check(file != nullptr);
    Check(std::fwrite(data, 1, size, file) == size);
    std::fclose(file);

    QelStringTable* table = QelStringTable::CreateFromFile("fr", scratch.input.c_str());
    if (!table) return 0;
    const int count = QelStringTable::GetCount(table);
    for (int i = 0; i < count; ++i) {
        const char *id = nullptr, *target = nullptr;
        Check(QelStringTable::GetEntry(table, i, &id, nullptr, &target));
        Check(std::strcmp(QelStringTable::Translate(table, id, nullptr), target) == 0);
    }

    if (QelStringTable::WriteXliff(table, scratch.output.c_str())) {
        QelStringTable* back = QelStringTable::CreateFromFile("fr", scratch.output.c_str());
        Check(back != nullptr);
        Check(QelStringTable::GetCount(back) == count);
        for (int i = 0; i < count; ++i) {
            const char *id1, *target1, *id2, *target2;
            QelStringTable::GetEntry(table, i, &id1, nullptr, &target1);
            QelStringTable::GetEntry(back, i, &id2, nullptr, &target2);
            Check(std::strcmp(id1, id2) == 0 && std::strcmp(target1, target2) == 0);
        }
        QelDelete(back);
    }
    QelDelete(table);
    return 0;
}
