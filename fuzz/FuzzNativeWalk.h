// What the native-file fuzz targets share: reading every section of an open native file, every
// field, every value as the type it claims (arrays of every element type included) and every
// nested block, touching each element so the address checker sees any short array; a target adds
// its own reading of each block through a visitor.
#pragma once

#include "sdk/formats/native/QelFileHeaderInfo.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/object/QelStatus.h"

#include "fuzz/FuzzScratch.h"

#include <cstring>

namespace FuzzNative {

// Touches every element, so the address checker sees any short array.
template <typename T> inline void Touch(const T* values, int count)
{
    FuzzCheck(values != nullptr && count >= 0);
    volatile unsigned char sink = 0;
    for (int i = 0; i < count; ++i) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &values[i], sizeof(T));
        sink = sink ^ bytes[0];
    }
}

inline void ReadValues(QelNativeFile& file)
{
    while (file.GetRemainingValueCount() > 0) {
        int n = -1;
        size_t size = 0;
        switch (file.GetValueType()) {
        case 'C': file.ReadChar(); break;
        case 'Z': file.ReadUByte(); break;
        case 'Y': file.ReadShort(); break;
        case 'I': file.ReadUInt(); break;
        case 'L': file.ReadTime(); break;
        case 'F': file.ReadFloat(); break;
        case 'D': file.ReadDouble(); break;
        case 'S': FuzzCheck(std::strlen(file.ReadString()) < (size_t(1) << 32)); break;
        case 'R': {
            const auto* bytes = static_cast<const unsigned char*>(file.ReadBinaryBuffer(size));
            Touch(bytes ? bytes : reinterpret_cast<const unsigned char*>(""), bytes ? int(size) : 0);
            break;
        }
        case 'b': Touch(file.ReadArrayBool(n), n); break;
        case 'c': Touch(file.ReadArrayUChar(n), n); break;
        case 'h': Touch(file.ReadArrayShort(n), n); break;
        case 'i': Touch(file.ReadArrayInt(n), n); break;
        case 'f': Touch(file.ReadArrayFloat(n), n); break;
        case 'd': Touch(file.ReadArrayDouble(n), n); break;
        case 'l': Touch(file.ReadArrayLongLong(n), n); break;
        default: file.ReadInt(); break;
        }
        // An array that does not decode leaves the cursor on it.
        if (n == 0) file.ReadChar();
    }
}

// visit (file) runs first in every block, with the block's cursor at its start.
template <typename Visit> void Walk(QelNativeFile& file, Visit& visit)
{
    visit(file);
    file.RewindBlock();
    for (int i = 0; i < file.GetFieldCount(); ++i) {
        for (int j = 0; file.BeginReadFieldByIndex(i, j); ++j) {
            ReadValues(file);
            if (file.BeginReadBlock()) {
                Walk(file, visit);
                file.EndReadBlock();
            }
        }
    }
}

// Every section the file lists.
template <typename Visit> void WalkSections(QelNativeFile& file, Visit& visit)
{
    for (int section = 0; section <= file.GetExtraSectionCount(); ++section) {
        if (!file.OpenSection(section)) continue;
        file.IsPasswordProtected();
        Walk(file, visit);
        file.CloseSection();
    }
}

// Opens the bytes (a QelMalloc block) as a native file and walks every section; a file that does
// not open must say why. Checks the encoding when one is expected (-1: either).
template <typename Visit> void OpenAndWalk(void* block, size_t size, int binary, Visit visit)
{
    QelStatus status;
    QelNativeFile file(&status);
    QelFileHeaderInfo info;
    file.SetVersion7Mode(true);
    if (file.ProjectOpenMemory(block, size, nullptr, false, false, &info)) {
        FuzzCheck(binary < 0 || file.IsBinary() == (binary != 0));
        WalkSections(file, visit);
    } else {
        FuzzCheck(status.GetCode() != 0);
    }
}

} // namespace FuzzNative