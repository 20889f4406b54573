// Reads arbitrary bytes as a container template file; every extended-template name it lists must be a
// readable string, and reading again must give the same names.
#include "sdk/core/QelArray.h"
#include "sdk/core/QelString.h"
#include "sdk/object/QelContainer.h"
#include "sdk/object/QelManager.h"

#include "fuzz/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzScratch scratch("templatefuzz", "in.xml");
    static QelManager* const manager = QelManager::Create();
    FuzzCheck(manager != nullptr);
    if (!scratch.WriteInput(data, size)) return 0;

    QelContainerTemplate* object = QelContainerTemplate::Create(manager, "fuzz");
    FuzzCheck(object != nullptr);
    QelArray<QelString*> first, second;
    const bool read = object->ParseTemplate(scratch.input.c_str(), first);
    if (!read) FuzzCheck(first.GetCount() == 0);
    for (int i = 0; i < first.GetCount(); ++i) FuzzCheck(first[i] && std::strlen(first[i]->Buffer()) == first[i]->Length());
    FuzzCheck(object->ParseTemplate(scratch.input.c_str(), second) == read);
    FuzzCheck(second.GetCount() == first.GetCount());
    for (int i = 0; i < first.GetCount(); ++i) FuzzCheck(*first[i] == *second[i]);
    first.DestroyItemsAndClear();
    second.DestroyItemsAndClear();
    object->Destroy();
    return 0;
}
