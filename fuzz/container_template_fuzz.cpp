// Reads arbitrary bytes as a container template file; every extended-template name it lists must be a
// readable string, and reading again must give the same names.
#include "sdk/core/QelArray.h"
#include "sdk/core/QelString.h"
#include "sdk/object/QelContainer.h"
#include "sdk/object/QelManager.h"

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
    QelManager* manager = nullptr;
    Scratch()
    {
        if (!Platform::CreateTemporaryFolder(Platform::GetTemporaryFolder().c_str(), "templatefuzz", folder))
            std::abort();
        input = folder + "/in.xml";
        manager = QelManager::Create();
        if (!manager) std::abort();
    }
    ~Scratch()
    {
        manager->Destroy();
        Platform::RemoveFolderTree(folder.c_str());
    }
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

    QelContainerTemplate* object = QelContainerTemplate::Create(scratch.manager, "fuzz");
    Check(object != nullptr);
    QelArray<QelString*> first, second;
    const bool read = object->ParseTemplate(scratch.input.c_str(), first);
    if (!read) Check(first.GetCount() == 0);
    for (int i = 0; i < first.GetCount(); ++i) Check(first[i] && std::strlen(first[i]->Buffer()) == first[i]->Length());
    Check(object->ParseTemplate(scratch.input.c_str(), second) == read);
    Check(second.GetCount() == first.GetCount());
    for (int i = 0; i < first.GetCount(); ++i) Check(*first[i] == *second[i]);
    first.DestroyItemsAndClear();
    second.DestroyItemsAndClear();
    object->Destroy();
    return 0;
}
