// The ULV chunk tree and its data records. A file is one root chunk; each chunk is a 6-byte header
// (u16 tag, u32 length of the whole chunk), its own data, then its sub-chunks. Opening a file reads
// every header into a Chunkulv node; a node's data record is read from its file on first request.
// Nodes made in memory carry their records from the start. Writing walks the tree and patches every
// length that changed. Reading treats the bytes as hostile: a length below 6, a sub-chunk past its
// parent, nesting deeper than kUlvMaxChunkDepth, a record longer than its chunk or a count that
// the chunk cannot hold ends the read with an error instead of a loop or an overrun.
#pragma once

#include "sdk/formats/ulv/toolkit/QelUlvFile.h"

#include <cstdint>

namespace UlvTag {
enum : uint16_t {
    NULL_CHUNK = 0x0000,
    M3D_VERSION = 0x0002,
    COLOR_F = 0x0010,
    COLOR_24 = 0x0011,
    LIN_COLOR_24 = 0x0012,
    LIN_COLOR_F = 0x0013,
    INT_PERCENTAGE = 0x0030,
    FLOAT_PERCENTAGE = 0x0031,
    MASTER_SCALE = 0x0100,
    BIT_MAP = 0x1100,
    USE_BIT_MAP = 0x1101,
    SOLID_BGND = 0x1200,
    USE_SOLID_BGND = 0x1201,
    V_GRADIENT = 0x1300,
    USE_V_GRADIENT = 0x1301,
    LO_SHADOW_BIAS = 0x1400,
    HI_SHADOW_BIAS = 0x1410,
    SHADOW_MAP_SIZE = 0x1420,
    SHADOW_SAMPLES = 0x1430,
    SHADOW_RANGE = 0x1440,
    SHADOW_FILTER = 0x1450,
    RAY_BIAS = 0x1460,
    O_CONSTS = 0x1500,
    AMBIENT_LIGHT = 0x2100,
    FOG = 0x2200,
    DISTANCE_CUE = 0x2300,
    LAYER_FOG = 0x2302,
    SMAGIC = 0x2D2D,
    LMAGIC = 0x2D3D,
    DEFAULT_VIEW = 0x3000,
    VIEW_TOP = 0x3010,
    VIEW_BACK = 0x3060,
    VIEW_USER = 0x3070,
    VIEW_CAMERA = 0x3080,
    MDATA = 0x3D3D,
    MESH_VERSION = 0x3D3E,
    MLIBMAGIC = 0x3DAA,
    MATMAGIC = 0x3DFF,
    NAMED_OBJECT = 0x4000,
    OBJ_HIDDEN = 0x4010,
    OBJ_VIS_LOFTER = 0x4011,
    OBJ_DOESNT_CAST = 0x4012,
    OBJ_MATTE = 0x4013,
    OBJ_FAST = 0x4014,
    OBJ_PROCEDURAL = 0x4015,
    OBJ_FROZEN = 0x4016,
    OBJ_DONT_RCVSHADOW = 0x4017,
    N_TRI_OBJECT = 0x4100,
    POINT_ARRAY = 0x4110,
    POINT_FLAG_ARRAY = 0x4111,
    FACE_ARRAY = 0x4120,
    MSH_MAT_GROUP = 0x4130,
    TEX_VERTS = 0x4140,
    SMOOTH_GROUP = 0x4150,
    MESH_MATRIX = 0x4160,
    MESH_COLOR = 0x4165,
    MESH_TEXTURE_INFO = 0x4170,
    PROC_NAME = 0x4181,
    PROC_DATA = 0x4182,
    MSH_BOXMAP = 0x4190,
    N_DIRECT_LIGHT = 0x4600,
    DL_SPOTLIGHT = 0x4610,
    DL_OFF = 0x4620,
    DL_ATTENUATE = 0x4625,
    DL_RAYSHAD = 0x4627,
    DL_SHADOWED = 0x4630,
    DL_LOCAL_SHADOW = 0x4640,
    DL_LOCAL_SHADOW2 = 0x4641,
    DL_SEE_CONE = 0x4650,
    DL_SPOT_RECTANGULAR = 0x4651,
    DL_SPOT_OVERSHOOT = 0x4652,
    DL_SPOT_PROJECTOR = 0x4653,
    DL_EXCLUDE = 0x4654,
    DL_SPOT_ROLL = 0x4656,
    DL_SPOT_ASPECT = 0x4657,
    DL_RAY_BIAS = 0x4658,
    DL_INNER_RANGE = 0x4659,
    DL_OUTER_RANGE = 0x465A,
    DL_MULTIPLIER = 0x465B,
    N_CAMERA = 0x4700,
    CAM_SEE_CONE = 0x4710,
    CAM_RANGES = 0x4720,
    M3DMAGIC = 0x4D4D,
    VIEWPORT_LAYOUT = 0x7001,
    VIEWPORT_DATA = 0x7011,
    VIEWPORT_DATA_3 = 0x7012,
    VIEWPORT_SIZE = 0x7020,
    XDATA_SECTION = 0x8000,
    XDATA_ENTRY = 0x8001,
    XDATA_APPNAME = 0x8002,
    XDATA_STRING = 0x8003,
    XDATA_GROUP = 0x8009,
    XDATA_RFU1 = 0x800F,
    PARENT_NAME = 0x80F0,
    MAT_NAME = 0xA000,
    MAT_AMBIENT = 0xA010,
    MAT_DIFFUSE = 0xA020,
    MAT_SPECULAR = 0xA030,
    MAT_SHININESS = 0xA040,
    MAT_SHIN2PCT = 0xA041,
    MAT_SHIN3PCT = 0xA042,
    MAT_TRANSPARENCY = 0xA050,
    MAT_XPFALL = 0xA052,
    MAT_REFBLUR = 0xA053,
    MAT_SELF_ILLUM = 0xA080,
    MAT_TWO_SIDE = 0xA081,
    MAT_DECAL = 0xA082,
    MAT_ADDITIVE = 0xA083,
    MAT_SELF_ILPCT = 0xA084,
    MAT_WIRE = 0xA085,
    MAT_SUPERSMP = 0xA086,
    MAT_WIRESIZE = 0xA087,
    MAT_FACEMAP = 0xA088,
    MAT_XPFALLIN = 0xA08A,
    MAT_PHONGSOFT = 0xA08C,
    MAT_WIREABS = 0xA08E,
    MAT_SHADING = 0xA100,
    MAT_TEXMAP = 0xA200,
    MAT_SPECMAP = 0xA204,
    MAT_OPACMAP = 0xA210,
    MAT_REFLMAP = 0xA220,
    MAT_BUMPMAP = 0xA230,
    MAT_USE_XPFALL = 0xA240,
    MAT_USE_REFBLUR = 0xA250,
    MAT_BUMP_PERCENT = 0xA252,
    MAT_MAPNAME = 0xA300,
    MAT_ACUBIC = 0xA310,
    MAT_SXP_TEXT_DATA = 0xA320,
    MAT_SXP_TEXT2_DATA = 0xA321,
    MAT_SXP_OPAC_DATA = 0xA322,
    MAT_SXP_BUMP_DATA = 0xA324,
    MAT_SXP_SPEC_DATA = 0xA325,
    MAT_SXP_SHIN_DATA = 0xA326,
    MAT_SXP_SELFI_DATA = 0xA328,
    MAT_SXP_TEXT_MASKDATA = 0xA32A,
    MAT_SXP_TEXT2_MASKDATA = 0xA32C,
    MAT_SXP_OPAC_MASKDATA = 0xA32E,
    MAT_SXP_BUMP_MASKDATA = 0xA330,
    MAT_SXP_SPEC_MASKDATA = 0xA332,
    MAT_SXP_SHIN_MASKDATA = 0xA334,
    MAT_SXP_SELFI_MASKDATA = 0xA336,
    MAT_SXP_REFL_MASKDATA = 0xA338,
    MAT_TEX2MAP = 0xA33A,
    MAT_SHINMAP = 0xA33C,
    MAT_SELFIMAP = 0xA33D,
    MAT_TEXMASK = 0xA33E,
    MAT_TEX2MASK = 0xA340,
    MAT_OPACMASK = 0xA342,
    MAT_BUMPMASK = 0xA344,
    MAT_SHINMASK = 0xA346,
    MAT_SPECMASK = 0xA348,
    MAT_SELFIMASK = 0xA34A,
    MAT_REFLMASK = 0xA34C,
    MAT_MAP_TILINGOLD = 0xA350,
    MAT_MAP_TILING = 0xA351,
    MAT_MAP_TEXBLUR_OLD = 0xA352,
    MAT_MAP_TEXBLUR = 0xA353,
    MAT_MAP_USCALE = 0xA354,
    MAT_MAP_VSCALE = 0xA356,
    MAT_MAP_UOFFSET = 0xA358,
    MAT_MAP_VOFFSET = 0xA35A,
    MAT_MAP_ANG = 0xA35C,
    MAT_MAP_COL1 = 0xA360,
    MAT_MAP_COL2 = 0xA362,
    MAT_MAP_RCOL = 0xA364,
    MAT_MAP_GCOL = 0xA366,
    MAT_MAP_BCOL = 0xA368,
    MAT_ENTRY = 0xAFFF,
    KFDATA = 0xB000,
    AMBIENT_NODE_TAG = 0xB001,
    OBJECT_NODE_TAG = 0xB002,
    CAMERA_NODE_TAG = 0xB003,
    TARGET_NODE_TAG = 0xB004,
    LIGHT_NODE_TAG = 0xB005,
    L_TARGET_NODE_TAG = 0xB006,
    SPOTLIGHT_NODE_TAG = 0xB007,
    KFSEG = 0xB008,
    KFCURTIME = 0xB009,
    KFHDR = 0xB00A,
    NODE_HDR = 0xB010,
    INSTANCE_NAME = 0xB011,
    PRESCALE = 0xB012,
    PIVOT = 0xB013,
    BOUNDBOX = 0xB014,
    MORPH_SMOOTH = 0xB015,
    POS_TRACK_TAG = 0xB020,
    ROT_TRACK_TAG = 0xB021,
    SCL_TRACK_TAG = 0xB022,
    FOV_TRACK_TAG = 0xB023,
    ROLL_TRACK_TAG = 0xB024,
    COL_TRACK_TAG = 0xB025,
    MORPH_TRACK_TAG = 0xB026,
    HOT_TRACK_TAG = 0xB027,
    FALL_TRACK_TAG = 0xB028,
    HIDE_TRACK_TAG = 0xB029,
    NODE_ID = 0xB030,
    CMAGIC = 0xC23D,
    VPDATA = 0xD000,
};
} // namespace UlvTag

struct Chunkulv {
    int32_t tag;
    uint32_t size;
    uint32_t position;
    void* data;
    Chunkulv* next;
    Chunkulv* child;
    uint8_t readFile;
    uint8_t writeFile;
};

struct ChunkDirectoryEntryulv {
    char* name;
    Chunkulv* chunk; // not owned
};

struct ChunkDirectoryulv {
    uint32_t count;
    ChunkDirectoryEntryulv* entries;
};

// Data records. Strings and arrays are owned by the record.
struct ChunkStringulv {
    char* text;
};
struct ChunkPointArrayulv {
    uint16_t count;
    Point3ulv* points;
};
struct ChunkFlagArrayulv {
    uint16_t count;
    uint16_t* flags;
};
struct ChunkFaceArrayulv {
    uint16_t count;
    Faceulv* faces;
};
struct ChunkMatGroupulv {
    char* name;
    uint16_t count;
    uint16_t* faces;
};
struct ChunkTexVertsulv {
    uint16_t count;
    TexVertulv* vertices;
};
struct ChunkSmoothGroupulv {
    uint16_t count;
    uint32_t* groups;
};
// PROC_DATA, the MAT_SXP_ blocks, XDATA_ENTRY and every tag without a record of its own.
struct ChunkBlockulv {
    uint32_t size;
    uint8_t* bytes;
};
struct ChunkBoxMapulv {
    char* names[6];
};
struct ChunkMeshTextureInfoulv {
    uint16_t mapType;
    float values[21];
};
struct ChunkDlSpotlightulv {
    Point3ulv target;
    float hotspot;
    float falloff;
};
struct ChunkLocalShadow2ulv {
    float bias;
    float filter;
    int16_t mapSize;
};
struct ChunkCameraulv {
    Point3ulv position;
    Point3ulv target;
    float roll;
    float lens;
};
struct ChunkAcubiculv {
    uint8_t reserved1;
    uint8_t reserved2;
    int16_t flags;
    uint32_t value1;
    uint32_t value2;
};
struct ChunkViewportDataulv {
    int16_t values[7];
    float value1;
    Point3ulv point;
    float value2;
    float value3;
    char* name;
};
struct ChunkKfSegulv {
    int32_t first;
    int32_t last;
};
struct ChunkKfHdrulv {
    int16_t revision;
    char* name;
    int32_t length;
};
struct ChunkNodeHdrulv {
    char* name;
    uint16_t flags1;
    uint16_t flags2;
    int16_t parent;
};
// Tracks: the header, then per key its header and its value. Values are floats (3 for position,
// scale and colour, 4 for rotation, 1 for the others), 13-byte name slots for morph tracks and
// nothing for hide tracks.
struct ChunkTrackulv {
    TrackHeaderulv header;
    KeyHeaderulv* keys;
    void* values;
};

inline constexpr int kUlvMaxChunkDepth = 64;
inline constexpr uint32_t kUlvMorphNameSize = 13;

// Floats per key of a track tag; 0 for morph and hide tracks and other tags.
uint32_t GetTrackFloatCountulv(uint32_t tag);

Chunkulv* InitChunkulv(Chunkulv** node);
Chunkulv* InitChunkTypeulv(Chunkulv** node, uint32_t tag);
void* InitChunkDataulv(Chunkulv** node, uint32_t tag);
void ReleaseChunkulv(Chunkulv** node);
void ReleaseChunkChainulv(Chunkulv** node);
void DeleteChunkulv(Chunkulv* node);
void* AllocChunkDataulv(Chunkulv* node);
void FreeChunkDataulv(Chunkulv* node);
void UnloadChunkDataulv(Chunkulv* node);

void FindChunkulv(Chunkulv* node, uint32_t tag, Chunkulv** result);
Chunkulv* FindNextChunkulv(Chunkulv* node, uint32_t tag, Chunkulv** result);

void AddChildChunkulv(Chunkulv* parent, Chunkulv* child);
void InsertChildChunkulv(Chunkulv* parent, Chunkulv* child);
void ReplaceChildChunkulv(Chunkulv* parent, uint32_t tag, Chunkulv** result);

void CopyChunkulv(Chunkulv* source, Chunkulv** destination);
void CopyChunkDataulv(Chunkulv* source, Chunkulv* destination);

void* ReadChunkDataulv(Chunkulv* node);
void WriteChunkDataulv(Chunkulv* node);
void ReadChunkTreeDataulv(Chunkulv* node);
uint32_t ChecksumChunkulv(Chunkulv* node);

void InitChunkDirectoryulv(ChunkDirectoryulv** directory, uint32_t count);
void ReleaseChunkDirectoryulv(ChunkDirectoryulv** directory);

void SkipChunkDataulv(Chunkulv* node);
void ReadChunkChildrenulv(Chunkulv* node);
void ReadXDataChildrenulv(Chunkulv* node);
void WriteChunkTreeulv(Chunkulv* node, uint8_t fileIndex);
int GetChunkOrderulv(uint32_t tag);

// Convenience for the record layers: a new child of the tag with a fresh, zeroed record,
// inserted by rank; null (with an error pushed) on failure.
Chunkulv* AddDataChildulv(Chunkulv* parent, uint32_t tag);
// The direct child of the tag, or null.
Chunkulv* FindDirectChildulv(Chunkulv* parent, uint32_t tag);
