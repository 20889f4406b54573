#include "sdk/formats/ulv/toolkit/QelUlvChunk.h"

#include "sdk/core/QelFile.h"
#include "sdk/core/QelMemory.h"
#include "sdk/formats/ulv/toolkit/QelUlvErrors.h"

#include <cstring>
#include <type_traits>
#include <vector>

using namespace UlvTag;

namespace {

// ---- The record table ------------------------------------------------------------------------

enum class Kind {
    Container, // no record: only sub-chunks
    Fixed,     // fields of a layout string
    String63,
    StringChunk, // a string limited by the chunk's length
    ParentName,  // in memory only
    PointArray,
    FlagArray,
    FaceArray,
    MatGroup,
    TexVerts,
    SmoothGroup,
    Block, // length - 6 bytes with a record of their own
    BoxMap,
    ViewportData,
    KfHdr,
    NodeHdr,
    Track,
    Raw, // every other tag: its bytes, kept and written back unchanged
};

struct Record {
    Kind kind;
    const char* layout = nullptr; // Fixed: memory field order; 'i' i32, 'I' u32, 'f' float, 'h' i16, 'H' u16, 'B' u8
    int rotate = 0; // Fixed: that many leading fields on disk are the last ones in memory
};

bool IsMapChunk(uint32_t tag)
{
    switch (tag) {
    case MAT_TEXMAP: case MAT_SPECMAP: case MAT_OPACMAP: case MAT_REFLMAP: case MAT_BUMPMAP:
    case MAT_TEX2MAP: case MAT_SHINMAP: case MAT_SELFIMAP:
        return true;
    default:
        return tag >= MAT_TEXMASK && tag <= MAT_REFLMASK && (tag % 2) == 0;
    }
}

bool IsSxpBlock(uint32_t tag)
{
    switch (tag) {
    case MAT_SXP_TEXT_DATA: case MAT_SXP_TEXT2_DATA: case MAT_SXP_OPAC_DATA: case MAT_SXP_BUMP_DATA:
    case MAT_SXP_SPEC_DATA: case MAT_SXP_SHIN_DATA: case MAT_SXP_SELFI_DATA:
        return true;
    default:
        return tag >= MAT_SXP_TEXT_MASKDATA && tag <= MAT_SXP_REFL_MASKDATA && (tag % 2) == 0;
    }
}

Record Describe(uint32_t tag)
{
    switch (tag) {
    case SOLID_BGND: case AMBIENT_LIGHT: case DEFAULT_VIEW: case MDATA: case MLIBMAGIC: case N_TRI_OBJECT:
    case M3DMAGIC: case XDATA_SECTION: case MAT_AMBIENT: case MAT_DIFFUSE: case MAT_SPECULAR: case MAT_SHININESS:
    case MAT_SHIN2PCT: case MAT_SHIN3PCT: case MAT_TRANSPARENCY: case MAT_XPFALL: case MAT_REFBLUR:
    case MAT_SELF_ILPCT: case MAT_ENTRY: case KFDATA: case CMAGIC:
        return {Kind::Container};
    case M3D_VERSION: case SHADOW_RANGE: case MESH_VERSION: case KFCURTIME:
        return {Kind::Fixed, "i"};
    case FLOAT_PERCENTAGE: case MASTER_SCALE: case V_GRADIENT: case LO_SHADOW_BIAS: case HI_SHADOW_BIAS:
    case SHADOW_FILTER: case RAY_BIAS: case MAT_WIRESIZE: case MAT_MAP_TEXBLUR: case MAT_MAP_USCALE:
    case MAT_MAP_VSCALE: case MAT_MAP_UOFFSET: case MAT_MAP_VOFFSET: case MAT_MAP_ANG: case MORPH_SMOOTH:
        return {Kind::Fixed, "f"};
    case INT_PERCENTAGE: case SHADOW_MAP_SIZE: case SHADOW_SAMPLES: case MAT_SHADING: case MAT_BUMP_PERCENT:
    case NODE_ID:
        return {Kind::Fixed, "h"};
    case MAT_MAP_TILING: return {Kind::Fixed, "H"};
    case MESH_COLOR: return {Kind::Fixed, "B"};
    case COLOR_F: case LIN_COLOR_F: case O_CONSTS: case N_DIRECT_LIGHT: case PIVOT:
        return {Kind::Fixed, "fff"};
    case COLOR_24: case LIN_COLOR_24: case MAT_MAP_COL1: case MAT_MAP_COL2: case MAT_MAP_RCOL: case MAT_MAP_GCOL:
    case MAT_MAP_BCOL:
        return {Kind::Fixed, "BBB"};
    case FOG: case DISTANCE_CUE: return {Kind::Fixed, "ffff"};
    case LAYER_FOG: return {Kind::Fixed, "fffI"};
    case VIEW_USER: return {Kind::Fixed, "fffffff", 4};
    case MESH_MATRIX: return {Kind::Fixed, "ffffffffffff"};
    case MESH_TEXTURE_INFO: return {Kind::Fixed, "Hfffffffffffffffffffff"};
    case DL_SPOTLIGHT: return {Kind::Fixed, "fffff"};
    case DL_LOCAL_SHADOW2: return {Kind::Fixed, "ffh"};
    case N_CAMERA: return {Kind::Fixed, "ffffffff"};
    case CAM_RANGES: return {Kind::Fixed, "ff"};
    case VIEWPORT_LAYOUT: return {Kind::Fixed, "hhhhhhh"};
    case VIEWPORT_SIZE: return {Kind::Fixed, "HHHH"};
    case MAT_ACUBIC: return {Kind::Fixed, "BBhII"};
    case KFSEG: return {Kind::Fixed, "ii"};
    case BOUNDBOX: return {Kind::Fixed, "ffffff"};
    case BIT_MAP: case VIEW_CAMERA: case NAMED_OBJECT: case PROC_NAME: case DL_SPOT_PROJECTOR: case DL_EXCLUDE:
    case MAT_NAME: case MAT_MAPNAME: case INSTANCE_NAME:
        return {Kind::String63};
    case XDATA_APPNAME: case XDATA_STRING: return {Kind::StringChunk};
    case PARENT_NAME: return {Kind::ParentName};
    case POINT_ARRAY: return {Kind::PointArray};
    case POINT_FLAG_ARRAY: return {Kind::FlagArray};
    case FACE_ARRAY: return {Kind::FaceArray};
    case MSH_MAT_GROUP: return {Kind::MatGroup};
    case TEX_VERTS: return {Kind::TexVerts};
    case SMOOTH_GROUP: return {Kind::SmoothGroup};
    case PROC_DATA: case XDATA_ENTRY: return {Kind::Block};
    case MSH_BOXMAP: return {Kind::BoxMap};
    case VIEWPORT_DATA: case VIEWPORT_DATA_3: return {Kind::ViewportData};
    case KFHDR: return {Kind::KfHdr};
    case NODE_HDR: return {Kind::NodeHdr};
    default:
        break;
    }
    if (tag >= VIEW_TOP && tag <= VIEW_BACK && tag % 0x10 == 0) return {Kind::Fixed, "ffff", 1};
    if (tag >= DL_SPOT_ROLL && tag <= DL_MULTIPLIER) return {Kind::Fixed, "f"};
    if (IsMapChunk(tag) || (tag >= AMBIENT_NODE_TAG && tag <= SPOTLIGHT_NODE_TAG)) return {Kind::Container};
    if (IsSxpBlock(tag)) return {Kind::Block};
    if (tag >= POS_TRACK_TAG && tag <= HIDE_TRACK_TAG) return {Kind::Track};
    return {Kind::Raw};
}

size_t FieldSize(char field) { return field == 'h' || field == 'H' ? 2 : field == 'B' ? 1 : 4; }

size_t Align(size_t offset, size_t alignment) { return (offset + alignment - 1) / alignment * alignment; }

// The memory offsets of a layout's fields and the record's size.
size_t FieldOffsets(const char* layout, size_t* offsets)
{
    size_t offset = 0, widest = 1;
    for (int i = 0; layout[i]; ++i) {
        const size_t size = FieldSize(layout[i]);
        offset = Align(offset, size);
        offsets[i] = offset;
        offset += size;
        if (size > widest) widest = size;
    }
    return Align(offset, widest);
}

size_t DiskSize(const char* layout)
{
    size_t size = 0;
    for (int i = 0; layout[i]; ++i) size += FieldSize(layout[i]);
    return size;
}

size_t RecordSize(Kind kind, const char* layout)
{
    size_t offsets[32];
    switch (kind) {
    case Kind::Fixed: return FieldOffsets(layout, offsets);
    case Kind::String63: case Kind::StringChunk: case Kind::ParentName: return sizeof(ChunkStringulv);
    case Kind::PointArray: return sizeof(ChunkPointArrayulv);
    case Kind::FlagArray: return sizeof(ChunkFlagArrayulv);
    case Kind::FaceArray: return sizeof(ChunkFaceArrayulv);
    case Kind::MatGroup: return sizeof(ChunkMatGroupulv);
    case Kind::TexVerts: return sizeof(ChunkTexVertsulv);
    case Kind::SmoothGroup: return sizeof(ChunkSmoothGroupulv);
    case Kind::Block: case Kind::Raw: return sizeof(ChunkBlockulv);
    case Kind::BoxMap: return sizeof(ChunkBoxMapulv);
    case Kind::ViewportData: return sizeof(ChunkViewportDataulv);
    case Kind::KfHdr: return sizeof(ChunkKfHdrulv);
    case Kind::NodeHdr: return sizeof(ChunkNodeHdrulv);
    case Kind::Track: return sizeof(ChunkTrackulv);
    case Kind::Container: break;
    }
    return 0;
}

uint32_t TrackValueSize(uint32_t tag)
{
    if (tag == MORPH_TRACK_TAG) return kUlvMorphNameSize;
    return GetTrackFloatCountulv(tag) * 4;
}

// ---- Prefixes: what lies between a chunk's header and its sub-chunks -------------------------

enum class Prefix { None, String, Fixed, FaceArray, KfHdr, NodeHdr, Whole };

Prefix DescribePrefix(uint32_t tag, uint32_t* bytes)
{
    *bytes = 0;
    switch (tag) {
    case SMAGIC: case LMAGIC: case MATMAGIC: case XDATA_ENTRY: return Prefix::None;
    case BIT_MAP: case VIEW_CAMERA: case NAMED_OBJECT: case PROC_NAME: case MAT_NAME: case MAT_MAPNAME:
    case INSTANCE_NAME:
        return Prefix::String;
    case INT_PERCENTAGE: case SHADOW_MAP_SIZE: case SHADOW_SAMPLES: case NODE_ID: *bytes = 2; return Prefix::Fixed;
    case COLOR_24: *bytes = 3; return Prefix::Fixed;
    case M3D_VERSION: case FLOAT_PERCENTAGE: case MASTER_SCALE: case V_GRADIENT: case LO_SHADOW_BIAS:
    case HI_SHADOW_BIAS: case MESH_VERSION: case KFCURTIME: case MORPH_SMOOTH: case VPDATA:
        *bytes = 4;
        return Prefix::Fixed;
    case KFSEG: *bytes = 8; return Prefix::Fixed;
    case DL_LOCAL_SHADOW2: *bytes = 10; return Prefix::Fixed;
    case COLOR_F: case O_CONSTS: case N_DIRECT_LIGHT: case MAT_ACUBIC: case PIVOT: *bytes = 12; return Prefix::Fixed;
    case VIEWPORT_LAYOUT: *bytes = 14; return Prefix::Fixed;
    case FOG: case DISTANCE_CUE: case LAYER_FOG: *bytes = 16; return Prefix::Fixed;
    case DL_SPOTLIGHT: *bytes = 20; return Prefix::Fixed;
    case BOUNDBOX: *bytes = 24; return Prefix::Fixed;
    case VIEW_USER: *bytes = 28; return Prefix::Fixed;
    case N_CAMERA: *bytes = 32; return Prefix::Fixed;
    case MESH_MATRIX: *bytes = 48; return Prefix::Fixed;
    case FACE_ARRAY: return Prefix::FaceArray;
    case KFHDR: return Prefix::KfHdr;
    case NODE_HDR: return Prefix::NodeHdr;
    default:
        break;
    }
    if (tag >= VIEW_TOP && tag <= VIEW_BACK && tag % 0x10 == 0) {
        *bytes = 16;
        return Prefix::Fixed;
    }
    // Containers hold sub-chunks right after their header; XDATA_GROUP keeps its items as bytes.
    if (tag != XDATA_GROUP && Describe(tag).kind == Kind::Container) return Prefix::None;
    return Prefix::Whole;
}

// ---- Bounded reading of one chunk's data ------------------------------------------------------

uint32_t ChunkEnd(const Chunkulv* node) { return node->position + node->size; }

// The bytes left in the chunk from the current position.
uint32_t Remaining(uint32_t end)
{
    const uint32_t here = TellFileulv();
    return here < end ? end - here : 0;
}

// Pushes 13 when the chunk holds fewer than bytes more bytes.
bool Fits(uint32_t end, uint64_t bytes)
{
    if (bytes <= Remaining(end)) return true;
    PushErrorulv(kUlvErrReadingFile);
    return false;
}

// A NUL-terminated string of at most limit characters inside the chunk; the copy is exact-size.
char* ReadBoundedString(uint32_t end, uint32_t limit)
{
    const uint32_t available = Remaining(end);
    if (available == 0) {
        PushErrorulv(kUlvErrReadingFile);
        return nullptr;
    }
    const uint32_t bytes = available < limit + 1 ? available : limit + 1;
    char* text = nullptr;
    ReadNewStringulv(&text, bytes - 1);
    return IsErrorPendingulv() ? (QelFree(text), nullptr) : text;
}

template <typename T> T* AllocArray(uint64_t count)
{
    if (count == 0) return nullptr;
    T* items = static_cast<T*>(QelCalloc(size_t(count), sizeof(T)));
    if (!items) PushErrorulv(kUlvErrNoMem);
    return items;
}

// An array of little-endian words (each element a run of `Word`s) in one read of the file, not one
// read per number: the elements come out as the element reads give them, and a short read keeps
// the whole words that arrived, leaves the rest as the element reads would, and is the same error.
// Returns how many whole words arrived.
template <typename Word> uint32_t ReadWords(Word* words, uint32_t count)
{
    if (count == 0) return 0;
    QelFile* stream = GetCurrentStreamulv();
    const size_t bytes = size_t(count) * sizeof(Word);
    const size_t got = stream ? stream->Read(words, bytes) : 0;
    const uint32_t whole = uint32_t(got / sizeof(Word));
    using Bits = std::conditional_t<sizeof(Word) == 2, uint16_t, uint32_t>;
    unsigned char* at = reinterpret_cast<unsigned char*>(words);
    for (uint32_t i = 0; i < whole; ++i, at += sizeof(Word)) {
        uint64_t value = 0;
        for (int b = int(sizeof(Word)) - 1; b >= 0; --b) value = (value << 8) | at[b];
        const Bits native = Bits(value);
        std::memcpy(at, &native, sizeof(Word));
    }
    if (whole < count) {
        // The word cut short and those after it were never read: zero, as the array was made.
        std::memset(words + whole, 0, (count - whole) * sizeof(Word));
        PushErrorulv(kUlvErrReadingFile);
    }
    return whole;
}

void ReadFixed(const Record& record, void* data, uint32_t end)
{
    size_t offsets[32];
    FieldOffsets(record.layout, offsets);
    const int count = int(std::strlen(record.layout));
    if (!Fits(end, DiskSize(record.layout))) return;
    auto* bytes = static_cast<uint8_t*>(data);
    for (int disk = 0; disk < count && !IsErrorPendingulv(); ++disk) {
        const int field = (disk + count - record.rotate) % count;
        void* at = bytes + offsets[field];
        switch (record.layout[field]) {
        case 'i': { const int32_t v = ReadLongulv(); std::memcpy(at, &v, 4); break; }
        case 'I': { const uint32_t v = ReadULongulv(); std::memcpy(at, &v, 4); break; }
        case 'f': { const float v = ReadFloatulv(); std::memcpy(at, &v, 4); break; }
        case 'h': { const int16_t v = ReadShortulv(); std::memcpy(at, &v, 2); break; }
        case 'H': { const uint16_t v = ReadUShortulv(); std::memcpy(at, &v, 2); break; }
        default: *static_cast<uint8_t*>(at) = ReadUByteulv(); break;
        }
    }
}

void WriteFixed(const Record& record, const void* data)
{
    size_t offsets[32];
    FieldOffsets(record.layout, offsets);
    const int count = int(std::strlen(record.layout));
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (int disk = 0; disk < count && !IsErrorPendingulv(); ++disk) {
        const int field = (disk + count - record.rotate) % count;
        const void* at = bytes + offsets[field];
        switch (record.layout[field]) {
        case 'i': { int32_t v; std::memcpy(&v, at, 4); WriteLongulv(v); break; }
        case 'I': { uint32_t v; std::memcpy(&v, at, 4); WriteULongulv(v); break; }
        case 'f': { float v; std::memcpy(&v, at, 4); WriteFloatulv(v); break; }
        case 'h': { int16_t v; std::memcpy(&v, at, 2); WriteShortulv(v); break; }
        case 'H': { uint16_t v; std::memcpy(&v, at, 2); WriteUShortulv(v); break; }
        default: WriteUByteulv(*static_cast<const uint8_t*>(at)); break;
        }
    }
}

void ReadTrack(uint32_t tag, ChunkTrackulv* track, uint32_t end)
{
    if (!Fits(end, 14)) return;
    ReadTrackHeaderulv(&track->header);
    if (IsErrorPendingulv()) return;
    const uint32_t valueSize = TrackValueSize(tag);
    const uint64_t count = track->header.keyCount;
    // Each key takes at least its 6-byte header and its value (a morph name at least its NUL).
    const uint64_t least = 6 + (tag == MORPH_TRACK_TAG ? 1 : valueSize);
    if (count * least > Remaining(end)) {
        track->header.keyCount = 0;
        PushErrorulv(kUlvErrInvalidChunk);
        return;
    }
    track->keys = AllocArray<KeyHeaderulv>(count);
    if (count && !track->keys) return;
    if (valueSize) {
        track->values = AllocArray<uint8_t>(count * valueSize);
        if (count && !track->values) return;
    }
    auto* values = static_cast<uint8_t*>(track->values);
    for (uint64_t k = 0; k < count && !IsErrorPendingulv(); ++k) {
        if (!Fits(end, 6)) return;
        ReadKeyHeaderulv(&track->keys[k]);
        if (IsErrorPendingulv()) return;
        if (tag == MORPH_TRACK_TAG) {
            // A longer name is cut to its slot; the file's bytes are read to the NUL all the same.
            char* name = ReadBoundedString(end, 63);
            if (name) CopyFixedNameulv(reinterpret_cast<char*>(values + k * valueSize), kUlvMorphNameSize, name);
            QelFree(name);
        } else if (valueSize) {
            if (!Fits(end, valueSize)) return;
            auto* floats = reinterpret_cast<float*>(values + k * valueSize);
            for (uint32_t i = 0; i < valueSize / 4 && !IsErrorPendingulv(); ++i) floats[i] = ReadFloatulv();
        }
    }
}

void WriteTrack(uint32_t tag, const ChunkTrackulv* track)
{
    WriteTrackHeaderulv(&track->header);
    const uint32_t valueSize = TrackValueSize(tag);
    const auto* values = static_cast<const uint8_t*>(track->values);
    for (uint32_t k = 0; k < track->header.keyCount && track->keys && !IsErrorPendingulv(); ++k) {
        WriteKeyHeaderulv(&track->keys[k]);
        if (!values || !valueSize) continue;
        if (tag == MORPH_TRACK_TAG) {
            char slot[kUlvMorphNameSize];
            CopyFixedNameulv(slot, kUlvMorphNameSize, reinterpret_cast<const char*>(values + k * valueSize));
            WriteStringulv(slot);
        } else {
            const auto* floats = reinterpret_cast<const float*>(values + k * valueSize);
            for (uint32_t i = 0; i < valueSize / 4; ++i) WriteFloatulv(floats[i]);
        }
    }
}

void ReadRecord(Chunkulv* node, const Record& record, void* data)
{
    const uint32_t end = ChunkEnd(node);
    switch (record.kind) {
    case Kind::Fixed: ReadFixed(record, data, end); break;
    case Kind::String63: static_cast<ChunkStringulv*>(data)->text = ReadBoundedString(end, 63); break;
    case Kind::StringChunk:
        static_cast<ChunkStringulv*>(data)->text = ReadBoundedString(end, node->size > 6 ? node->size - 7 : 0);
        break;
    case Kind::PointArray: {
        auto* array = static_cast<ChunkPointArrayulv*>(data);
        if (!Fits(end, 2)) break;
        const uint16_t count = ReadUShortulv();
        if (IsErrorPendingulv() || !Fits(end, uint64_t(count) * 12)) break;
        array->points = AllocArray<Point3ulv>(count);
        if (count && !array->points) break;
        array->count = count;
        static_assert(sizeof(Point3ulv) == 3 * sizeof(float), "points are three floats");
        ReadWords(reinterpret_cast<float*>(array->points), count * 3u);
        break;
    }
    case Kind::FlagArray: {
        auto* array = static_cast<ChunkFlagArrayulv*>(data);
        if (!Fits(end, 2)) break;
        const uint16_t count = ReadUShortulv();
        if (IsErrorPendingulv() || !Fits(end, uint64_t(count) * 2)) break;
        array->flags = AllocArray<uint16_t>(count);
        if (count && !array->flags) break;
        array->count = count;
        ReadWords(array->flags, count);
        break;
    }
    case Kind::FaceArray: {
        auto* array = static_cast<ChunkFaceArrayulv*>(data);
        if (!Fits(end, 2)) break;
        const uint16_t count = ReadUShortulv();
        if (IsErrorPendingulv() || !Fits(end, uint64_t(count) * 8)) break;
        array->faces = AllocArray<Faceulv>(count);
        if (count && !array->faces) break;
        array->count = count;
        static_assert(sizeof(Faceulv) == 4 * sizeof(uint16_t), "faces are four 16-bit words");
        const uint32_t whole = ReadWords(reinterpret_cast<uint16_t*>(array->faces), count * 4u);
        if (whole < count * 4u) {
            // The face cut short keeps what it read; its other corners are the element read's 0, 1, 2.
            Faceulv& cut = array->faces[whole / 4];
            uint16_t* fields[] = {&cut.a, &cut.b, &cut.c, &cut.flags};
            const uint16_t defaults[] = {0, 1, 2, 0};
            for (uint32_t k = whole % 4; k < 4; ++k) *fields[k] = defaults[k];
        }
        break;
    }
    case Kind::MatGroup: {
        auto* group = static_cast<ChunkMatGroupulv*>(data);
        group->name = ReadBoundedString(end, 63);
        if (IsErrorPendingulv() || !Fits(end, 2)) break;
        const uint16_t count = ReadUShortulv();
        if (IsErrorPendingulv() || !Fits(end, uint64_t(count) * 2)) break;
        group->faces = AllocArray<uint16_t>(count);
        if (count && !group->faces) break;
        group->count = count;
        ReadWords(group->faces, count);
        break;
    }
    case Kind::TexVerts: {
        auto* array = static_cast<ChunkTexVertsulv*>(data);
        if (!Fits(end, 2)) break;
        const uint16_t count = ReadUShortulv();
        if (IsErrorPendingulv() || !Fits(end, uint64_t(count) * 8)) break;
        array->vertices = AllocArray<TexVertulv>(count);
        if (count && !array->vertices) break;
        array->count = count;
        static_assert(sizeof(TexVertulv) == 2 * sizeof(float), "texture vertices are two floats");
        ReadWords(reinterpret_cast<float*>(array->vertices), count * 2u);
        break;
    }
    case Kind::SmoothGroup: {
        auto* array = static_cast<ChunkSmoothGroupulv*>(data);
        const uint32_t count = node->size > 6 ? (node->size - 6) / 4 : 0;
        if (count > 0xFFFF) {
            PushErrorulv(kUlvErrInvalidChunk);
            break;
        }
        array->groups = AllocArray<uint32_t>(count);
        if (count && !array->groups) break;
        array->count = uint16_t(count);
        ReadWords(array->groups, count);
        break;
    }
    case Kind::Block: case Kind::Raw: {
        auto* block = static_cast<ChunkBlockulv*>(data);
        const uint32_t size = node->size > 6 ? node->size - 6 : 0;
        if (!Fits(end, size)) break;
        block->bytes = AllocArray<uint8_t>(size);
        if (size && !block->bytes) break;
        block->size = size;
        ReadBytesulv(size, block->bytes);
        break;
    }
    case Kind::BoxMap: {
        auto* map = static_cast<ChunkBoxMapulv*>(data);
        for (int i = 0; i < 6 && !IsErrorPendingulv(); ++i) map->names[i] = ReadBoundedString(end, 63);
        break;
    }
    case Kind::ViewportData: {
        auto* view = static_cast<ChunkViewportDataulv*>(data);
        if (!Fits(end, 14 + 24 + 64)) break;
        for (int i = 0; i < 7; ++i) view->values[i] = ReadShortulv();
        view->value1 = ReadFloatulv();
        ReadPoint3ulv(&view->point);
        view->value2 = ReadFloatulv();
        view->value3 = ReadFloatulv();
        if (!IsErrorPendingulv()) ReadNewFixedStringulv(&view->name, 63);
        break;
    }
    case Kind::KfHdr: {
        auto* header = static_cast<ChunkKfHdrulv*>(data);
        if (!Fits(end, 2)) break;
        header->revision = ReadShortulv();
        if (!IsErrorPendingulv()) header->name = ReadBoundedString(end, 512);
        if (!IsErrorPendingulv() && Fits(end, 4)) header->length = ReadLongulv();
        break;
    }
    case Kind::NodeHdr: {
        auto* header = static_cast<ChunkNodeHdrulv*>(data);
        header->parent = -1;
        header->name = ReadBoundedString(end, 63);
        if (IsErrorPendingulv() || !Fits(end, 6)) break;
        header->flags1 = ReadUShortulv();
        header->flags2 = ReadUShortulv();
        header->parent = ReadShortulv();
        break;
    }
    case Kind::Track: ReadTrack(uint32_t(node->tag), static_cast<ChunkTrackulv*>(data), end); break;
    case Kind::ParentName: case Kind::Container: break;
    }
}

void FreeChunkRecord(uint32_t tag, Kind kind, void* data)
{
    switch (kind) {
    case Kind::String63: case Kind::StringChunk: case Kind::ParentName:
        QelFree(static_cast<ChunkStringulv*>(data)->text);
        break;
    case Kind::PointArray: QelFree(static_cast<ChunkPointArrayulv*>(data)->points); break;
    case Kind::FlagArray: QelFree(static_cast<ChunkFlagArrayulv*>(data)->flags); break;
    case Kind::FaceArray: QelFree(static_cast<ChunkFaceArrayulv*>(data)->faces); break;
    case Kind::MatGroup:
        QelFree(static_cast<ChunkMatGroupulv*>(data)->name);
        QelFree(static_cast<ChunkMatGroupulv*>(data)->faces);
        break;
    case Kind::TexVerts: QelFree(static_cast<ChunkTexVertsulv*>(data)->vertices); break;
    case Kind::SmoothGroup: QelFree(static_cast<ChunkSmoothGroupulv*>(data)->groups); break;
    case Kind::Block: case Kind::Raw: QelFree(static_cast<ChunkBlockulv*>(data)->bytes); break;
    case Kind::BoxMap:
        for (char* name : static_cast<ChunkBoxMapulv*>(data)->names) QelFree(name);
        break;
    case Kind::ViewportData: QelFree(static_cast<ChunkViewportDataulv*>(data)->name); break;
    case Kind::KfHdr: QelFree(static_cast<ChunkKfHdrulv*>(data)->name); break;
    case Kind::NodeHdr: QelFree(static_cast<ChunkNodeHdrulv*>(data)->name); break;
    case Kind::Track:
        QelFree(static_cast<ChunkTrackulv*>(data)->keys);
        QelFree(static_cast<ChunkTrackulv*>(data)->values);
        break;
    case Kind::Fixed: case Kind::Container: break;
    }
    (void)tag;
    QelFree(data);
}

char* CopyText(const char* text) { return text ? DuplicateStringulv(text) : nullptr; }

template <typename T> T* CopyArray(const T* items, uint64_t count)
{
    if (!items || count == 0) return nullptr;
    T* copy = AllocArray<T>(count);
    if (copy) std::memcpy(copy, items, size_t(count) * sizeof(T));
    return copy;
}

// Deep copy of a record of the kind; the destination is a fresh block of the record's size.
void CopyRecord(uint32_t tag, Kind kind, const void* source, void* destination, size_t size)
{
    std::memcpy(destination, source, size);
    switch (kind) {
    case Kind::String63: case Kind::StringChunk: case Kind::ParentName: {
        auto* to = static_cast<ChunkStringulv*>(destination);
        to->text = CopyText(to->text);
        break;
    }
    case Kind::PointArray: {
        auto* to = static_cast<ChunkPointArrayulv*>(destination);
        to->points = CopyArray(to->points, to->count);
        break;
    }
    case Kind::FlagArray: {
        auto* to = static_cast<ChunkFlagArrayulv*>(destination);
        to->flags = CopyArray(to->flags, to->count);
        break;
    }
    case Kind::FaceArray: {
        auto* to = static_cast<ChunkFaceArrayulv*>(destination);
        to->faces = CopyArray(to->faces, to->count);
        break;
    }
    case Kind::MatGroup: {
        auto* to = static_cast<ChunkMatGroupulv*>(destination);
        to->name = CopyText(to->name);
        to->faces = CopyArray(to->faces, to->count);
        break;
    }
    case Kind::TexVerts: {
        auto* to = static_cast<ChunkTexVertsulv*>(destination);
        to->vertices = CopyArray(to->vertices, to->count);
        break;
    }
    case Kind::SmoothGroup: {
        auto* to = static_cast<ChunkSmoothGroupulv*>(destination);
        to->groups = CopyArray(to->groups, to->count);
        break;
    }
    case Kind::Block: case Kind::Raw: {
        auto* to = static_cast<ChunkBlockulv*>(destination);
        to->bytes = CopyArray(to->bytes, to->size);
        break;
    }
    case Kind::BoxMap:
        for (char*& name : static_cast<ChunkBoxMapulv*>(destination)->names) name = CopyText(name);
        break;
    case Kind::ViewportData: {
        auto* to = static_cast<ChunkViewportDataulv*>(destination);
        to->name = CopyText(to->name);
        break;
    }
    case Kind::KfHdr: {
        auto* to = static_cast<ChunkKfHdrulv*>(destination);
        to->name = CopyText(to->name);
        break;
    }
    case Kind::NodeHdr: {
        auto* to = static_cast<ChunkNodeHdrulv*>(destination);
        to->name = CopyText(to->name);
        break;
    }
    case Kind::Track: {
        auto* to = static_cast<ChunkTrackulv*>(destination);
        to->keys = CopyArray(to->keys, to->keys ? to->header.keyCount : 0);
        to->values = CopyArray(static_cast<uint8_t*>(to->values),
                               to->values ? uint64_t(to->header.keyCount) * TrackValueSize(tag) : 0);
        break;
    }
    case Kind::Fixed: case Kind::Container: break;
    }
}

void WriteRecord(const Chunkulv* node, const Record& record, const void* data)
{
    const uint32_t tag = uint32_t(node->tag);
    switch (record.kind) {
    case Kind::Fixed: WriteFixed(record, data); break;
    case Kind::String63: case Kind::StringChunk: WriteStringulv(static_cast<const ChunkStringulv*>(data)->text); break;
    case Kind::PointArray: {
        const auto* array = static_cast<const ChunkPointArrayulv*>(data);
        const uint16_t count = array->points ? array->count : 0;
        WriteUShortulv(count);
        for (uint32_t i = 0; i < count && !IsErrorPendingulv(); ++i) WritePoint3ulv(&array->points[i]);
        break;
    }
    case Kind::FlagArray: {
        const auto* array = static_cast<const ChunkFlagArrayulv*>(data);
        const uint16_t count = array->flags ? array->count : 0;
        WriteUShortulv(count);
        for (uint32_t i = 0; i < count && !IsErrorPendingulv(); ++i) WriteUShortulv(array->flags[i]);
        break;
    }
    case Kind::FaceArray: {
        const auto* array = static_cast<const ChunkFaceArrayulv*>(data);
        const uint16_t count = array->faces ? array->count : 0;
        WriteUShortulv(count);
        for (uint32_t i = 0; i < count && !IsErrorPendingulv(); ++i) WriteFaceulv(&array->faces[i]);
        break;
    }
    case Kind::MatGroup: {
        const auto* group = static_cast<const ChunkMatGroupulv*>(data);
        WriteStringulv(group->name);
        const uint16_t count = group->faces ? group->count : 0;
        WriteUShortulv(count);
        for (uint32_t i = 0; i < count && !IsErrorPendingulv(); ++i) WriteUShortulv(group->faces[i]);
        break;
    }
    case Kind::TexVerts: {
        const auto* array = static_cast<const ChunkTexVertsulv*>(data);
        const uint16_t count = array->vertices ? array->count : 0;
        WriteUShortulv(count);
        for (uint32_t i = 0; i < count && !IsErrorPendingulv(); ++i) WriteTexVertulv(&array->vertices[i]);
        break;
    }
    case Kind::SmoothGroup: {
        const auto* array = static_cast<const ChunkSmoothGroupulv*>(data);
        for (uint32_t i = 0; array->groups && i < array->count && !IsErrorPendingulv(); ++i)
            WriteULongulv(array->groups[i]);
        break;
    }
    case Kind::Block: case Kind::Raw: {
        const auto* block = static_cast<const ChunkBlockulv*>(data);
        uint32_t size = block->bytes ? block->size : 0;
        // Whole-content records of chunks whose sub-chunks were read as nodes too: only the part
        // before the sub-chunks is written here, the sub-chunks follow as nodes.
        uint32_t prefix = 0;
        const Prefix kind = DescribePrefix(tag, &prefix);
        if (node->child && kind != Prefix::Whole && prefix < size) size = prefix;
        WriteBytesulv(size, block->bytes);
        break;
    }
    case Kind::BoxMap:
        for (const char* name : static_cast<const ChunkBoxMapulv*>(data)->names) WriteStringulv(name);
        break;
    case Kind::ViewportData: {
        const auto* view = static_cast<const ChunkViewportDataulv*>(data);
        for (int16_t value : view->values) WriteShortulv(value);
        WriteFloatulv(view->value1);
        WritePoint3ulv(&view->point);
        WriteFloatulv(view->value2);
        WriteFloatulv(view->value3);
        WriteFixedStringulv(view->name, 64);
        break;
    }
    case Kind::KfHdr: {
        const auto* header = static_cast<const ChunkKfHdrulv*>(data);
        WriteShortulv(header->revision);
        WriteStringulv(header->name);
        WriteLongulv(header->length);
        break;
    }
    case Kind::NodeHdr: {
        const auto* header = static_cast<const ChunkNodeHdrulv*>(data);
        WriteStringulv(header->name);
        WriteUShortulv(header->flags1);
        WriteUShortulv(header->flags2);
        WriteShortulv(header->parent);
        break;
    }
    case Kind::Track: WriteTrack(tag, static_cast<const ChunkTrackulv*>(data)); break;
    case Kind::ParentName: case Kind::Container: break;
    }
}

Chunkulv* NewNode()
{
    auto* node = static_cast<Chunkulv*>(QelMalloc(sizeof(Chunkulv)));
    if (!node) {
        PushErrorulv(kUlvErrNoMem);
        return nullptr;
    }
    *node = Chunkulv{0, 0, 0, nullptr, nullptr, nullptr, kUlvNoFile, kUlvNoFile};
    return node;
}

// Frees the node's descendants, without recursion.
void FreeChildren(Chunkulv* node)
{
    Chunkulv* chain = node->child;
    node->child = nullptr;
    if (chain) ReleaseChunkulv(&chain);
}

int RankOf(uint32_t tag)
{
    switch (tag) {
    case NULL_CHUNK: return 35;
    case SMAGIC: return 34;
    case LMAGIC: return 33;
    case M3DMAGIC: return 32;
    case M3D_VERSION: return 31;
    case MDATA: return 30;
    case KFDATA: return 29;
    case COLOR_24: return 28;
    case LIN_COLOR_24: return 27;
    case MESH_VERSION: return 26;
    case MAT_ENTRY: return 25;
    case KFHDR: return 24;
    case MASTER_SCALE: return 23;
    case VIEWPORT_LAYOUT: return 22;
    case LO_SHADOW_BIAS: return 21;
    case SHADOW_MAP_SIZE: return 20;
    case SHADOW_FILTER: return 19;
    case RAY_BIAS: return 18;
    case O_CONSTS: return 17;
    case AMBIENT_LIGHT: return 16;
    case SOLID_BGND: return 15;
    case BIT_MAP: return 14;
    case V_GRADIENT: return 13;
    case USE_BIT_MAP: case USE_SOLID_BGND: case USE_V_GRADIENT: return 12;
    case FOG: return 11;
    case LAYER_FOG: return 10;
    case DISTANCE_CUE: return 9;
    case DEFAULT_VIEW: return 8;
    case NAMED_OBJECT: return 7;
    case KFSEG: return 6;
    case KFCURTIME: return 5;
    case OBJECT_NODE_TAG: case CAMERA_NODE_TAG: case TARGET_NODE_TAG: case L_TARGET_NODE_TAG:
    case SPOTLIGHT_NODE_TAG:
        return 4;
    case AMBIENT_NODE_TAG: return 3;
    case N_TRI_OBJECT: case N_DIRECT_LIGHT: case N_CAMERA: return 2;
    case OBJ_HIDDEN: return 1;
    default: return 0;
    }
}

// Reads the sub-chunk headers of a node whose own header was just read.
void ReadChildren(Chunkulv* node, bool xdata, int depth)
{
    SetCurrentFileByIndexulv(node->readFile);
    if (depth > kUlvMaxChunkDepth) {
        PushErrorulv(kUlvErrInvalidChunk);
        PushErrorulv(kUlvErrReadingDatabase);
        return;
    }
    SkipChunkDataulv(node);
    if (IsErrorPendingulv()) {
        PushErrorulv(kUlvErrReadingDatabase);
        return;
    }
    const uint32_t end = ChunkEnd(node);
    Chunkulv* last = nullptr;
    while (TellFileulv() < end) {
        Chunkulv* child = NewNode();
        if (!child) {
            PushErrorulv(kUlvErrReadingDatabase);
            return;
        }
        child->position = TellFileulv();
        child->readFile = GetCurrentFileIndexulv();
        ReadChunkHeaderulv(child, &child->size);
        if (IsErrorPendingulv()) {
            QelFree(child);
            PushErrorulv(kUlvErrReadingDatabase);
            return;
        }
        const uint64_t childEnd = uint64_t(child->position) + child->size;
        if (xdata) {
            if (child->tag < XDATA_APPNAME || child->tag > XDATA_RFU1 || child->size < 6) {
                // Anything else ends the entry: its rest is skipped.
                QelFree(child);
                SeekFileulv(end);
                return;
            }
            if (childEnd > end) {
                QelFree(child); // dropped; reading goes on behind its header
                continue;
            }
        } else if (child->size < 6 || childEnd > end) {
            QelFree(child);
            PushErrorulv(kUlvErrInvalidChunk);
            PushErrorulv(kUlvErrReadingDatabase);
            return;
        }
        if (last)
            last->next = child;
        else
            node->child = child;
        last = child;
        ReadChildren(child, xdata || child->tag == XDATA_ENTRY, depth + 1);
        if (IsErrorPendingulv()) {
            PushErrorulv(kUlvErrReadingDatabase);
            return;
        }
        SeekFileulv(uint32_t(childEnd));
    }
}

} // namespace

uint32_t GetTrackFloatCountulv(uint32_t tag)
{
    switch (tag) {
    case POS_TRACK_TAG: case SCL_TRACK_TAG: case COL_TRACK_TAG: return 3;
    case ROT_TRACK_TAG: return 4;
    case FOV_TRACK_TAG: case ROLL_TRACK_TAG: case HOT_TRACK_TAG: case FALL_TRACK_TAG: return 1;
    default: return 0;
    }
}

Chunkulv* InitChunkulv(Chunkulv** node)
{
    if (!node) {
        PushErrorulv(kUlvErrInvalidArg);
        return nullptr;
    }
    *node = NewNode();
    return *node;
}

Chunkulv* InitChunkTypeulv(Chunkulv** node, uint32_t tag)
{
    if (InitChunkulv(node)) (*node)->tag = int32_t(tag);
    return node ? *node : nullptr;
}

void* InitChunkDataulv(Chunkulv** node, uint32_t tag)
{
    if (!InitChunkTypeulv(node, tag)) return nullptr;
    return AllocChunkDataulv(*node);
}

void ReleaseChunkulv(Chunkulv** node)
{
    if (!node) return;
    std::vector<Chunkulv*> pending;
    if (*node) pending.push_back(*node);
    while (!pending.empty()) {
        Chunkulv* item = pending.back();
        pending.pop_back();
        while (item) {
            Chunkulv* next = item->next;
            if (item->child) pending.push_back(item->child);
            FreeChunkDataulv(item);
            QelFree(item);
            item = next;
        }
    }
    *node = nullptr;
}

void ReleaseChunkChainulv(Chunkulv** node) { ReleaseChunkulv(node); }

void DeleteChunkulv(Chunkulv* node)
{
    if (!node) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    FreeChildren(node);
    FreeChunkDataulv(node);
    node->tag = NULL_CHUNK;
    node->size = 0;
    node->position = 0;
    node->readFile = node->writeFile = kUlvNoFile;
}

void* AllocChunkDataulv(Chunkulv* node)
{
    if (!node) {
        PushErrorulv(kUlvErrInvalidArg);
        return nullptr;
    }
    const Record record = Describe(uint32_t(node->tag));
    if (record.kind == Kind::Container) return nullptr;
    if (record.kind == Kind::Raw && node->size < 7) return nullptr;
    const size_t size = RecordSize(record.kind, record.layout);
    // Records start cleared: a field nobody sets writes as 0, never as leftover memory.
    node->data = QelCalloc(1, size);
    if (!node->data) {
        PushErrorulv(kUlvErrNoMem);
        return nullptr;
    }
    if (record.kind == Kind::Raw) {
        auto* block = static_cast<ChunkBlockulv*>(node->data);
        block->bytes = AllocArray<uint8_t>(node->size - 6);
        if (block->bytes) block->size = node->size - 6;
    }
    if (record.kind == Kind::NodeHdr) static_cast<ChunkNodeHdrulv*>(node->data)->parent = -1;
    return node->data;
}

void FreeChunkDataulv(Chunkulv* node)
{
    if (!node || !node->data) return;
    FreeChunkRecord(uint32_t(node->tag), Describe(uint32_t(node->tag)).kind, node->data);
    node->data = nullptr;
}

void UnloadChunkDataulv(Chunkulv* node)
{
    if (node && IsFileIndexValidulv(node->readFile)) FreeChunkDataulv(node);
}

void FindChunkulv(Chunkulv* node, uint32_t tag, Chunkulv** result)
{
    if (!result) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    *result = nullptr;
    if (!node) return;
    // Pre-order over the node's own subtree, with an explicit stack of next siblings to visit.
    if (uint32_t(node->tag) == tag) {
        *result = node;
        return;
    }
    std::vector<Chunkulv*> pending;
    if (node->child) pending.push_back(node->child);
    while (!pending.empty()) {
        Chunkulv* item = pending.back();
        pending.pop_back();
        if (uint32_t(item->tag) == tag) {
            *result = item;
            return;
        }
        if (item->next) pending.push_back(item->next);
        if (item->child) pending.push_back(item->child);
    }
}

Chunkulv* FindNextChunkulv(Chunkulv* node, uint32_t tag, Chunkulv** result)
{
    Chunkulv* found = node;
    while (found && uint32_t(found->tag) != tag) found = found->next;
    if (result) *result = found;
    return found;
}

void AddChildChunkulv(Chunkulv* parent, Chunkulv* child)
{
    if (!parent || !child) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (!parent->child) {
        parent->child = child;
        return;
    }
    Chunkulv* last = parent->child;
    while (last->next) last = last->next;
    last->next = child;
}

void InsertChildChunkulv(Chunkulv* parent, Chunkulv* child)
{
    if (!parent || !child) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    const int rank = GetChunkOrderulv(uint32_t(child->tag));
    child->next = nullptr;
    Chunkulv** link = &parent->child;
    while (*link && GetChunkOrderulv(uint32_t((*link)->tag)) >= rank) link = &(*link)->next;
    if (rank == 0)
        while (*link) link = &(*link)->next;
    child->next = *link;
    *link = child;
}

void ReplaceChildChunkulv(Chunkulv* parent, uint32_t tag, Chunkulv** result)
{
    if (!parent || !result) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    *result = FindDirectChildulv(parent, tag);
    if (*result) {
        FreeChildren(*result);
        FreeChunkDataulv(*result);
        (*result)->size = 0;
        (*result)->position = 0;
        (*result)->readFile = (*result)->writeFile = kUlvNoFile;
        return;
    }
    if (InitChunkTypeulv(result, tag)) InsertChildChunkulv(parent, *result);
}

void CopyChunkulv(Chunkulv* source, Chunkulv** destination)
{
    if (!source || !destination) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    Chunkulv* copy = NewNode();
    *destination = copy;
    if (!copy) return;
    copy->tag = source->tag;
    copy->size = source->size;
    copy->position = source->position;
    copy->readFile = source->readFile;
    copy->writeFile = source->writeFile;
    if (source->readFile == kUlvNoFile) {
        CopyChunkDataulv(source, copy);
    } else {
        // File-backed data moves: the source reads it again from its file when asked.
        copy->data = source->data;
        source->data = nullptr;
    }
    Chunkulv* last = nullptr;
    for (Chunkulv* child = source->child; child && !IsErrorPendingulv(); child = child->next) {
        Chunkulv* childCopy = nullptr;
        CopyChunkulv(child, &childCopy);
        if (!childCopy) return;
        if (last)
            last->next = childCopy;
        else
            copy->child = childCopy;
        last = childCopy;
    }
}

void CopyChunkDataulv(Chunkulv* source, Chunkulv* destination)
{
    if (!source || !destination) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (destination->data || !source->data) return;
    const Record record = Describe(uint32_t(source->tag));
    const size_t size = RecordSize(record.kind, record.layout);
    if (size == 0) return;
    destination->data = QelMalloc(size);
    if (!destination->data) {
        PushErrorulv(kUlvErrNoMem);
        return;
    }
    CopyRecord(uint32_t(source->tag), record.kind, source->data, destination->data, size);
}

void* ReadChunkDataulv(Chunkulv* node)
{
    if (!node) {
        PushErrorulv(kUlvErrInvalidArg);
        return nullptr;
    }
    if (node->data || !IsFileIndexValidulv(node->readFile)) return node->data;
    const Record record = Describe(uint32_t(node->tag));
    if (record.kind == Kind::Container || record.kind == Kind::ParentName) return nullptr;
    if (record.kind == Kind::Raw && node->size <= 6) return nullptr;
    SetCurrentFileByIndexulv(node->readFile);
    SeekFileulv(node->position + 6);
    void* data = QelCalloc(1, RecordSize(record.kind, record.layout));
    if (!data) {
        PushErrorulv(kUlvErrNoMem);
        return nullptr;
    }
    node->data = data;
    ReadRecord(node, record, data);
    return node->data;
}

void WriteChunkDataulv(Chunkulv* node)
{
    if (!node) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (!node->data || node->tag == NULL_CHUNK || node->tag == PARENT_NAME) return;
    SetCurrentFileByIndexulv(node->writeFile);
    WriteRecord(node, Describe(uint32_t(node->tag)), node->data);
}

void ReadChunkTreeDataulv(Chunkulv* node)
{
    if (!node) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    std::vector<Chunkulv*> pending{node};
    while (!pending.empty() && !IsErrorPendingulv()) {
        Chunkulv* item = pending.back();
        pending.pop_back();
        ReadChunkDataulv(item);
        item->readFile = item->writeFile = kUlvNoFile;
        if (item != node && item->next) pending.push_back(item->next);
        if (item->child) pending.push_back(item->child);
    }
}

uint32_t ChecksumChunkulv(Chunkulv* node)
{
    if (!node || !IsFileIndexValidulv(node->readFile)) {
        PushErrorulv(kUlvErrInvalidArg);
        return 0;
    }
    SetCurrentFileByIndexulv(node->readFile);
    SeekFileulv(node->position);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < node->size && !IsErrorPendingulv(); i += 2) {
        uint8_t bytes[2] = {};
        ReadBytesulv(node->size - i >= 2 ? 2 : 1, bytes);
        sum += uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8);
    }
    return sum;
}

void InitChunkDirectoryulv(ChunkDirectoryulv** directory, uint32_t count)
{
    if (!directory) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (!*directory) {
        *directory = static_cast<ChunkDirectoryulv*>(QelCalloc(1, sizeof(ChunkDirectoryulv)));
        if (!*directory) {
            PushErrorulv(kUlvErrNoMem);
            return;
        }
    }
    (*directory)->count = 0;
    (*directory)->entries = AllocArray<ChunkDirectoryEntryulv>(count);
    if ((*directory)->entries) (*directory)->count = count;
}

void ReleaseChunkDirectoryulv(ChunkDirectoryulv** directory)
{
    if (!directory || !*directory) return;
    for (uint32_t i = 0; i < (*directory)->count; ++i) QelFree((*directory)->entries[i].name);
    QelFree((*directory)->entries);
    QelFree(*directory);
    *directory = nullptr;
}

void SkipChunkDataulv(Chunkulv* node)
{
    if (!node) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    const uint32_t end = ChunkEnd(node);
    uint32_t bytes = 0;
    auto skipString = [&](uint32_t limit) {
        char* text = ReadBoundedString(end, limit);
        QelFree(text);
    };
    auto skip = [&](uint64_t count) {
        if (Fits(end, count)) SkipBytesulv(uint32_t(count));
    };
    switch (DescribePrefix(uint32_t(node->tag), &bytes)) {
    case Prefix::None: break;
    case Prefix::String: skipString(63); break;
    case Prefix::Fixed: skip(bytes); break;
    case Prefix::FaceArray: {
        if (!Fits(end, 2)) break;
        const uint16_t count = ReadUShortulv();
        if (!IsErrorPendingulv()) skip(uint64_t(count) * 8);
        break;
    }
    case Prefix::KfHdr:
        skip(2);
        if (!IsErrorPendingulv()) skipString(512);
        if (!IsErrorPendingulv()) skip(4);
        break;
    case Prefix::NodeHdr:
        skipString(63);
        if (!IsErrorPendingulv()) skip(6);
        break;
    case Prefix::Whole: skip(node->size - 6); break;
    }
}

void ReadChunkChildrenulv(Chunkulv* node)
{
    if (!node) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    ReadChildren(node, false, 0);
}

void ReadXDataChildrenulv(Chunkulv* node)
{
    if (!node) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    ReadChildren(node, true, 0);
}

void WriteChunkTreeulv(Chunkulv* node, uint8_t fileIndex)
{
    if (!node) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (node->tag == NULL_CHUNK || node->tag == PARENT_NAME) return;
    SetCurrentFileByIndexulv(fileIndex);
    node->writeFile = fileIndex;
    const uint32_t start = TellFileulv();
    ReadChunkDataulv(node);
    if (IsErrorPendingulv()) return;
    SetCurrentFileByIndexulv(fileIndex);
    SeekFileulv(start);
    WriteChunkHeaderulv(uint16_t(node->tag), node->size);
    if (IsErrorPendingulv()) return;
    WriteChunkDataulv(node);
    if (IsErrorPendingulv()) return;
    for (Chunkulv* child = node->child; child; child = child->next) {
        WriteChunkTreeulv(child, fileIndex);
        if (IsErrorPendingulv()) return;
    }
    SetCurrentFileByIndexulv(fileIndex);
    const uint32_t end = TellFileulv();
    if (end - start != node->size) {
        FinishChunkulv(start, end);
        node->size = end - start;
    }
    if (IsFileIndexValidulv(node->readFile)) FreeChunkDataulv(node);
}

int GetChunkOrderulv(uint32_t tag) { return RankOf(tag); }

Chunkulv* AddDataChildulv(Chunkulv* parent, uint32_t tag)
{
    Chunkulv* child = nullptr;
    if (!InitChunkTypeulv(&child, tag)) return nullptr;
    AllocChunkDataulv(child);
    if (IsErrorPendingulv()) {
        ReleaseChunkulv(&child);
        return nullptr;
    }
    InsertChildChunkulv(parent, child);
    return child;
}

Chunkulv* FindDirectChildulv(Chunkulv* parent, uint32_t tag)
{
    for (Chunkulv* child = parent ? parent->child : nullptr; child; child = child->next)
        if (uint32_t(child->tag) == tag) return child;
    return nullptr;
}
