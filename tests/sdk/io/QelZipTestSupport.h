// Zip packages made by the tests themselves with minizip's writing half: ordinary entries, folder
// entries, entries that claim to be symbolic links, and stored entries whose declared size lies.
#pragma once

#include "QelIOTestSupport.h"

#include <zip.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

struct TestZipEntry {
    std::string name;
    std::string content;
    enum Kind { File, Link, LyingSize } kind = File;
    // LyingSize: the uncompressed size written in the headers.
    uint64_t declaredSize = 0;
};

// Writes the package; false when minizip refuses any step.
inline bool WriteTestZip(const std::string& path, const std::vector<TestZipEntry>& entries)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = true;
    for (const TestZipEntry& entry : entries) {
        zip_fileinfo info{};
        const char* name = entry.name.c_str();
        const unsigned len = unsigned(entry.content.size());
        switch (entry.kind) {
        case TestZipEntry::File:
            ok = zipOpenNewFileInZip64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                       Z_DEFAULT_COMPRESSION, 0) == ZIP_OK &&
                 zipWriteInFileInZip(zip, entry.content.data(), len) == ZIP_OK && zipCloseFileInZip(zip) == ZIP_OK;
            break;
        case TestZipEntry::Link:
            // Made on a Unix host, mode 0120777: a symbolic link whose content is its target.
            info.external_fa = 0120777UL << 16;
            ok = zipOpenNewFileInZip4_64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0, -MAX_WBITS,
                                         DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, (3 << 8) | 20, 0, 0) == ZIP_OK &&
                 zipWriteInFileInZip(zip, entry.content.data(), len) == ZIP_OK && zipCloseFileInZip(zip) == ZIP_OK;
            break;
        case TestZipEntry::LyingSize: {
            // Stored raw, with the size and CRC the test chooses.
            const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(entry.content.data()), len);
            ok = zipOpenNewFileInZip2_64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1, 1) == ZIP_OK &&
                 zipWriteInFileInZip(zip, entry.content.data(), len) == ZIP_OK &&
                 zipCloseFileInZipRaw64(zip, entry.declaredSize, crc) == ZIP_OK;
            break;
        }
        }
        if (!ok) break;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}
