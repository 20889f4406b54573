// Cameras and lights of a ULV database: named objects holding an N_CAMERA, or an N_DIRECT_LIGHT
// (a spotlight when it holds a DL_SPOTLIGHT). Names from a file are cut to 10 characters. A lens or
// field of view of 0 (a division by zero either way) keeps the record's default of 45 degrees.
#pragma once

#include <cstdint>

struct Chunkulv;
struct Databaseulv;
struct StringListulv;

struct Cameraulv {
    char name[11];
    float position[3];
    float target[3];
    float roll;
    float fieldOfView;
    uint8_t showCone;
    float nearRange;
    float farRange;
};

struct Spotulv {
    float target[3];
    float hotspot;
    float falloff;
    float roll;
    float aspect;
    uint8_t shadowed;
    uint32_t rayTraced;
    uint8_t localShadow;
    float shadowBias;
    float shadowFilter;
    uint16_t shadowMapSize;
    float rayBias;
    uint32_t rectangular;
    uint8_t seeCone;
    uint8_t overshoot;
    uint8_t projector;
    char* projectorBitmap;
};

struct Lightulv {
    char name[11];
    float position[3];
    float color[3];
    float multiplier;
    uint8_t off;
    uint8_t attenuate;
    float innerRange;
    float outerRange;
    StringListulv* exclude;
    Spotulv* spot;
};

void InitCameraulv(Cameraulv** camera);
void ReleaseCameraulv(Cameraulv** camera);
uint32_t GetCameraCountulv(Databaseulv* database);
void GetCameraNamesulv(Databaseulv* database, StringListulv** list);
void GetCameraByIndexulv(Databaseulv* database, int index, Cameraulv** camera);
void GetCameraByNameulv(Databaseulv* database, const char* name, Cameraulv** camera);
void ReadCameraulv(Chunkulv* object, Cameraulv** camera);
void PutCameraulv(Databaseulv* database, const Cameraulv* camera);

void InitOmnilightulv(Lightulv** light);
void InitSpotlightulv(Lightulv** light);
void ReleaseLightulv(Lightulv** light);
uint32_t GetOmnilightCountulv(Databaseulv* database);
uint32_t GetSpotlightCountulv(Databaseulv* database);
void GetOmnilightNamesulv(Databaseulv* database, StringListulv** list);
void GetSpotlightNamesulv(Databaseulv* database, StringListulv** list);
void GetOmnilightByIndexulv(Databaseulv* database, int index, Lightulv** light);
void GetSpotlightByIndexulv(Databaseulv* database, int index, Lightulv** light);
void GetOmnilightByNameulv(Databaseulv* database, const char* name, Lightulv** light);
void GetSpotlightByNameulv(Databaseulv* database, const char* name, Lightulv** light);
void ReadLightulv(Chunkulv* object, Lightulv** light);
void PutOmnilightulv(Databaseulv* database, const Lightulv* light);
void PutSpotlightulv(Databaseulv* database, const Lightulv* light);
void PutLightulv(Databaseulv* database, const Lightulv* light);
void AddValueChunkulv(Chunkulv* chunk, uint32_t tag, const void* value);
