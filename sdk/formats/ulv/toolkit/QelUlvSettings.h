// Scene-wide settings held as direct children of MDATA: MeshSettingsulv (master scale, shadow and
// ray settings, ambient light, constants) and Backgroundulv (bitmap, solid colour, gradient and
// which of them is used).
#pragma once

#include <cstdint>

struct Databaseulv;

struct MeshSettingsulv {
    float masterScale;
    uint32_t reserved;
    float shadowBias;
    float rayBias;
    int16_t shadowMapSize;
    float shadowFilter;
    float ambientLight[3];
    float constants[3];
};

struct Backgroundulv {
    char* bitmap;
    float solidColor[3];
    float gradientMidpoint;
    float gradientColor1[3];
    float gradientColor2[3];
    float gradientColor3[3];
    uint32_t used; // 0 none, 1 solid colour, 2 gradient, 3 bitmap
};

void InitMeshSettingsulv(MeshSettingsulv** settings);
void ReleaseMeshSettingsulv(MeshSettingsulv** settings);
void GetMeshSettingsulv(Databaseulv* database, MeshSettingsulv** settings);
void PutMeshSettingsulv(Databaseulv* database, const MeshSettingsulv* settings);
void CopyMeshSettingsulv(Databaseulv* destination, Databaseulv* source);
void InitBackgroundulv(Backgroundulv** background);
void ReleaseBackgroundulv(Backgroundulv** background);
void GetBackgroundulv(Databaseulv* database, Backgroundulv** background);
// A used value above 3 writes no use chunk, as 0 does.
void PutBackgroundulv(Databaseulv* database, const Backgroundulv* background);
void CopyBackgroundulv(Databaseulv* destination, Databaseulv* source);
