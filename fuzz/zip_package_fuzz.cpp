// Opens arbitrary bytes as a zip package: the archive is walked, its entries checked and extracted
// into a folder of the package's own below the scratch folder, and a chosen scene is imported.
// Nothing may crash, hang or read out of bounds, no file may appear outside that folder, and the
// folder must be gone once the reader is. A package whose entry CRCs do not hold is read a second
// time with them mended, so that changed entries reach the extraction and the import behind it.
#include "sdk/core/QelMemory.h"
#include "sdk/io/QelIOPluginRegistry.h"
#include "sdk/io/formats/QelZipReader.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelScene.h"

#include "fuzz/FuzzChecksums.h"
#include "fuzz/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The names directly in the folder, "." and ".." left out.
int CountEntries(const char* folder)
{
    Platform::FolderSearch search;
    int count = 0;
    if (!search.Open(folder)) return -1;
    do {
        const char* name = search.GetName();
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) ++count;
    } while (search.Next());
    return count;
}

void ReadPackage(const uint8_t* data, size_t size)
{
    static FuzzScratch scratch("zipfuzz", "in.zip");
    static QelManager* const manager = QelManager::Create();
    FuzzCheck(manager != nullptr);
    if (!scratch.WriteInput(data, size)) return;
    static const std::string extractTo = scratch.PathOf("extract");
    FuzzCheck(Platform::CreateFolder(extractTo.c_str()));

    QelStatus status;
    const int zip = manager->GetIOPluginRegistry()->FindReaderByExtension("zip");
    QelZipReader* reader = QelNew<QelZipReader>(manager, zip, &status, extractTo.c_str());
    const bool opened = reader->OpenFile(scratch.input.c_str());
    if (!opened) FuzzCheck(!status.IsSuccess());
    // The scratch folder holds the input and the extraction folder; the latter only the package.
    FuzzCheck(CountEntries(scratch.folder.c_str()) == 2);
    FuzzCheck(CountEntries(extractTo.c_str()) == (reader->GetPackageFolder().IsEmpty() ? 0 : 1));
    for (int i = 0; i < reader->GetExtractedFileCount(); ++i)
        FuzzCheck(std::strncmp(reader->GetExtractedFile(i), reader->GetPackageFolder().Buffer(),
                               reader->GetPackageFolder().Length()) == 0);
    if (opened) {
        QelScene* scene = QelScene::Create(manager, "fuzz");
        reader->Read(scene);
        scene->Destroy();
    }
    QelDelete(reader);
    FuzzCheck(CountEntries(extractTo.c_str()) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadPackage(data, size);
    std::vector<uint8_t> mended(data, data + size);
    FuzzChecksums::MendZip(mended.data(), mended.size());
    if (size && std::memcmp(mended.data(), data, size) != 0) ReadPackage(mended.data(), mended.size());
    return 0;
}
