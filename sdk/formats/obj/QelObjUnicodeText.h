// QelObjUnicodeText: how the OBJ reader sees a text file that starts with a byte-order mark. Some
// editors save OBJ files as UTF-16; read byte by byte such a file has no keyword the reader knows,
// and used to come out as an empty scene reported as success. A UTF-16 file (either byte order) is
// decoded once into a UTF-8 copy in memory, which the scanner then reads like any file; a UTF-8
// mark is skipped. Unpaired surrogates become U+FFFD, an odd last byte is dropped.
#pragma once

#include "sdk/core/QelMemoryFile.h"

class QelObjUnicodeText {
public:
    QelObjUnicodeText() = default;
    ~QelObjUnicodeText();
    QelObjUnicodeText(const QelObjUnicodeText&) = delete;
    QelObjUnicodeText& operator=(const QelObjUnicodeText&) = delete;

    // The file to scan, positioned at its text: the file itself (rewound, past a UTF-8 mark) or
    // the decoded copy. Null when the copy cannot be made (memory) or the file cannot be read.
    QelFile* Open(QelFile& file);
    // Decodes UTF-16 bytes (without their mark) into UTF-8; false without memory. The result is
    // the caller's, freed with QelFree.
    static bool Decode(QelFile& file, bool bigEndian, char*& text, size_t& length);

private:
    QelMemoryFile mCopy;
    char* mText = nullptr;
};
