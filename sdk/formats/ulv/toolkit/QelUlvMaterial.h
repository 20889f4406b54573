// Materials of a ULV database: MAT_ENTRY chunks under MDATA, or under the root of a material
// library. Materialulv holds the colours, percentages (fractions, 1 = 100 %), flags and sixteen
// TextureMapulv records; names from a file are cut to their fields (16 and 12 characters).
#pragma once

#include <cstdint>

struct Chunkulv;
struct Databaseulv;
struct StringListulv;

struct TextureMapulv {
    char fileName[13];
    float percentage;
    uint32_t tiling; // 1 tile, 2 bit 0x10, 3 bit 0x01 without 0x10
    uint8_t tilingBit100;
    uint32_t tilingBit20;
    float blur;
    uint8_t tilingBit02;
    uint8_t tilingBit08;
    float uScale, vScale;
    float uOffset, vOffset;
    float angle;
    uint32_t tintMode;
    float tint1[3];
    float tint2[3];
    float redTint[3];
    float greenTint[3];
    float blueTint[3];
    uint32_t proceduralSize;
    uint8_t* proceduralData;
};

struct Materialulv {
    char name[17];
    float ambient[3];
    float diffuse[3];
    float specular[3];
    float shininess;
    float shininessStrength;
    float reflectionBlur;
    float transparency;
    float falloff;
    float selfIllumination;
    float wireSize;
    int32_t shading;
    uint8_t useReflectionBlur;
    uint8_t useFalloff;
    uint8_t twoSided;
    uint8_t selfIlluminated;
    uint8_t additive;
    uint8_t wire;
    uint8_t wireAbsolute;
    uint8_t faceMap;
    uint8_t soften;
    TextureMapulv texture;
    TextureMapulv textureMask;
    TextureMapulv texture2;
    TextureMapulv texture2Mask;
    TextureMapulv opacity;
    TextureMapulv opacityMask;
    TextureMapulv bump;
    TextureMapulv bumpMask;
    TextureMapulv specularMap;
    TextureMapulv specularMask;
    TextureMapulv shininessMap;
    TextureMapulv shininessMask;
    TextureMapulv selfIlluminationMap;
    TextureMapulv selfIlluminationMask;
    TextureMapulv reflection;
    uint8_t autoCubic;
    uint8_t cubicFlag08;
    uint8_t cubicFlag10;
    int32_t cubicValue1;
    int32_t cubicValue2;
    TextureMapulv reflectionMask;
};

void InitTextureMapulv(TextureMapulv* map);
void InitMaterialulv(Materialulv** material);
void ReleaseMaterialulv(Materialulv** material);
uint32_t GetMaterialCountulv(Databaseulv* database);
void GetMaterialNamesulv(Databaseulv* database, StringListulv** list);
void GetMaterialByIndexulv(Databaseulv* database, uint32_t index, Materialulv** material);
void GetMaterialByNameulv(Databaseulv* database, const char* name, Materialulv** material);
void ReadMaterialulv(Chunkulv* entry, Materialulv** material);
void PutMaterialulv(Databaseulv* database, const Materialulv* material);
void ReadTextureMapulv(Chunkulv* mapChunk, TextureMapulv* map);
void WriteTextureMapulv(Chunkulv* mapChunk, const TextureMapulv* map);
float ReadPercentageulv(Chunkulv* chunk);
