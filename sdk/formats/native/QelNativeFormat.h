// Fixed constants of the native file format shared by its readers and writers: header layout,
// record and footer sizes, the footer signature, the identity tables and the password scrambling
// key. Changing any of them makes files unreadable for every other reader. Internal to the native
// file layer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace QelNativeFormat {

// Header: 20 magic bytes, a 0, 0x1A, the byte-order flag, the 32-bit version.
constexpr int kHeaderSize = 27;
constexpr int kMagicSize = 21; // compared as a terminated text, the 0 included
constexpr char kMagic[] = "Sorvane QEL Binary  ";
constexpr char kOtherMagic[] = "Halvoran QEL Binary ";
constexpr int kByteOrderOffset = 22;
constexpr int kVersionOffset = 23;
// Files below version 6000 carry this in the header and their real version in the extension.
constexpr int kOldHeaderVersion = 3000;

constexpr int kRecordHeaderSize = 13;
constexpr int kArrayHeaderSize = 12;

// Section end: identity code, padding to 16, a footer block of 128 bytes, the signature.
constexpr int kFooterSize = 128;
constexpr int kSignatureSize = 16;
constexpr unsigned char kFooterSignature[kSignatureSize] = {0xF8, 0x5A, 0x8C, 0x6A, 0xDE, 0xF5, 0xD9, 0x7E,
                                                            0xEC, 0xE9, 0x0C, 0xE3, 0x75, 0x8F, 0x29, 0x0B};

// File identity: the tables mixed with the identity time text, and the mixing start value.
constexpr unsigned char kIdentityTable1[16] = {0x28, 0xB3, 0x2A, 0xEB, 0xB6, 0x24, 0xCC, 0xC2,
                                               0xBF, 0xC8, 0xB0, 0x2A, 0xA9, 0x2B, 0xFC, 0xF1};
constexpr unsigned char kIdentityTable2[16] = {0xE2, 0x4F, 0x7B, 0x5F, 0xCD, 0x79, 0xC8, 0x88,
                                               0x01, 0xE2, 0x34, 0x53, 0x9D, 0xE7, 0xE9, 0x3B};
constexpr unsigned char kIdentityStart = 0x40;

// Key block of an encrypted file: the cipher key lies at offsets 38 to 53.
constexpr int kKeyBlockSize = 160;
constexpr int kKeyOffset = 38;
constexpr int kKeySize = 16;

// Section password scrambling.
constexpr unsigned char kPasswordStart = 0x5D;
constexpr char kPasswordKey[6] = "Qr7Kv";

constexpr char kHeaderExtensionName[] = "QELHeaderExtension";
constexpr int kHeaderExtensionVersion = 1003;
constexpr int kTimeStampVersion = 1000;
// Sections of this version or later store times as ticks, earlier ones as seconds.
constexpr int kTicksSectionVersion = 2001;

// The three characters a value text of an ASCII file cannot hold as they are, and their entities.
struct Escape {
    char character;
    const char* entity;
    size_t length;
};
constexpr Escape kEscapes[] = {{'"', "&quot;", 6}, {'\n', "&lf;", 4}, {'\r', "&cr;", 4}};

} // namespace QelNativeFormat
