// QelC3dBlockFile: the C3D file layer. A C3D file is 512-byte blocks: a header block, a parameter
// section of groups and parameters, and the point data (analog data after each frame), its numbers
// in one of three processor forms: Intel (IEEE, little-endian), DEC (DEC single floats,
// little-endian words) and MIPS (IEEE, big-endian). Reading checks every count and offset against
// the file in 64 bits; the parameter section is read whole (at most 255 blocks) and its entries
// are views into it. Writing produces DEC files with back-patched header words and offsets.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelString.h"

#include <cstdint>
#include <cstdio>

enum QelC3dProcessor : int { kQelC3dIntel = 1, kQelC3dDec = 2, kQelC3dMips = 3 };

// One parameter-section entry: a group (id negative) or a parameter of group id, with its value
// as a view into the section's bytes.
struct QelC3dParameter {
    char name[128] = {};
    bool locked = false;
    int id = 0;
    int type = 0; // file type byte: -1 character, 1 byte, 2 word, 4 float; 0 no value
    int dimensionCount = 0;
    int dimensions[255] = {};
    int64_t elementCount = 0; // the product of the dimensions (1 without any)
    const uint8_t* data = nullptr;

    int GroupNumber() const { return id < 0 ? -id : id; }
    // The first dimension (1 without dimensions).
    int FirstDimension() const { return dimensionCount > 0 ? dimensions[0] : 1; }
};

struct QelC3dPoint {
    double x = 0.0, y = 0.0, z = 0.0;
    double residual = 0.0;
    int camera = 0;
    bool valid = true;
};

class QelC3dBlockFile {
public:
    static constexpr int kBlock = 512;

    QelC3dBlockFile() = default;
    virtual ~QelC3dBlockFile() = default;

    // 4 bytes from one processor form to another (the host form is Intel).
    static void ConvertFloat(const uint8_t source[4], uint8_t destination[4], int from, int to);
    static int RoundUp(int64_t n, int block);

    void SetStream(std::FILE* file);
    std::FILE* GetStream() const { return mFile; }

    // The processor of the parameter section header word 1 names (its fourth byte minus 83);
    // outside 1..3 it reads as Intel. False when the header names no readable section.
    bool DetectProcessor();
    bool ReadHeader();
    // The parameter section into memory; entries come one by one until the section ends.
    bool LoadParameters();
    // False at the end of the section; ok false for an entry that does not fit its bytes.
    bool NextEntry(QelC3dParameter& entry, bool& ok);
    void RestartEntries() { mEntryPosition = 4; }
    // Positions the stream at the first frame.
    bool GoToData();
    // A frame's `count` points read in one piece, then taken one by one: a read per point costs
    // more than the point. False when the file ends before them.
    bool LoadPoints(int count);
    void TakePoint(int index, QelC3dPoint& point, double unitFactor) const;
    bool SkipAnalog();
    int16_t ValueWord(const QelC3dParameter& entry, int64_t index) const;
    int64_t FileSize() const { return mFileSize; }

    // Writing (DEC floats, host words).
    bool WriteWord(int value);
    bool WriteFloat(float value);
    bool WriteBytes(const void* bytes, size_t count);
    bool Pad(int64_t count);
    bool PadToBlock();
    int64_t Tell() const;
    bool Patch(int64_t offset, int value);
    bool PatchByte(int64_t offset, int value);
    // A one-element value when the dimensions are {1}.
    bool WriteEntry(const char* name, int id, int type, const int* dimensions, int dimensionCount, const void* data,
                    int64_t* valueOffset = nullptr);
    bool WritePoint(const QelC3dPoint& point, double scale, double unitFactor);
    bool WriteHeaderBlock();

    // Header values.
    int firstParameterBlock = 0;
    int pointCount = 0;
    int analogPerFrame = 0;
    int firstFrame = 0;
    int lastFrame = 0;
    int maxGap = 0;
    double scale = 0.0;
    int dataStartBlock = 0;
    int analogSamplesPerFrame = 0;
    double frameRate = 0.0;
    int eventCount = 0;
    // Reading state of the trajectory reader.
    int pointGroup = 1;
    bool usesPrefixes = false;
    double unitFactor = 0.1;
    int axisMap[3] = {1, 3, 2};
    int processor = kQelC3dIntel;
    int64_t headerPatch = -1;
    int64_t dataStartPatch = -1;

protected:
    bool ReadAt(int64_t offset, uint8_t* bytes, size_t count);
    int Word(const uint8_t* bytes) const;
    float Float(const uint8_t* bytes) const;
    int PointSize() const { return scale >= 0.0 ? 8 : 16; }
    void DecodePoint(const uint8_t* bytes, QelC3dPoint& point, double unitFactor) const;

    std::FILE* mFile = nullptr;
    int64_t mFileSize = 0;
    QelArray<uint8_t> mSection;
    QelArray<uint8_t> mPoints;
    int64_t mEntryPosition = 4;
    uint8_t mHeader[kBlock] = {};
};
