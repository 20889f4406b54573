// What the file-reading fuzz targets share: a scratch folder removed at exit, the input written to a
// file in it, and an abort that libFuzzer reports as a finding.
#pragma once

#include "platform/PlatformFileSystem.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

inline void FuzzCheck(bool ok)
{
    if (!ok) std::abort();
}

struct FuzzScratch {
    std::string folder;
    std::string input;

    FuzzScratch(const char* prefix, const char* inputName)
    {
        FuzzCheck(Platform::CreateTemporaryFolder(Platform::GetTemporaryFolder().c_str(), prefix, folder));
        input = folder + "/" + inputName;
    }
    ~FuzzScratch() { Platform::RemoveFolderTree(folder.c_str()); }

    std::string PathOf(const char* name) const { return folder + "/" + name; }

    // The bytes become the input file; false for inputs above 1 MiB, which the targets skip.
    bool WriteInput(const uint8_t* data, size_t size) const
    {
        if (size > 1 << 20) return false;
        std::FILE* file = std::fopen(input.c_str(), "wb");
        FuzzCheck(file != nullptr);
        FuzzCheck(std::fwrite(data, 1, size, file) == size);
        std::fclose(file);
        return true;
    }
};
