// Reads arbitrary bytes as an XLIFF translation file; whatever is read must write and read back
// to the same entries.
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelStringTable.h"

#include "fuzz/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzScratch scratch("xlifffuzz", "in.xlf");
    static const std::string output = scratch.PathOf("out.xlf");
    if (!scratch.WriteInput(data, size)) return 0;

    QelStringTable* table = QelStringTable::CreateFromFile("fr", scratch.input.c_str());
    if (!table) return 0;
    const int count = QelStringTable::GetCount(table);
    for (int i = 0; i < count; ++i) {
        const char *id = nullptr, *target = nullptr;
        FuzzCheck(QelStringTable::GetEntry(table, i, &id, nullptr, &target));
        FuzzCheck(std::strcmp(QelStringTable::Translate(table, id, nullptr), target) == 0);
    }

    if (QelStringTable::WriteXliff(table, output.c_str())) {
        QelStringTable* back = QelStringTable::CreateFromFile("fr", output.c_str());
        FuzzCheck(back != nullptr);
        FuzzCheck(QelStringTable::GetCount(back) == count);
        for (int i = 0; i < count; ++i) {
            const char *id1, *target1, *id2, *target2;
            QelStringTable::GetEntry(table, i, &id1, nullptr, &target1);
            QelStringTable::GetEntry(back, i, &id2, nullptr, &target2);
            FuzzCheck(std::strcmp(id1, id2) == 0 && std::strcmp(target1, target2) == 0);
        }
        QelDelete(back);
    }
    QelDelete(table);
    return 0;
}
