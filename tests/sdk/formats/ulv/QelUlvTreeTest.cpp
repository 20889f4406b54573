// The chunk catalogue and tree: records on disk, prefixes, ordered insertion, round trips, and
// hand-made hostile trees.
#include "QelUlvTestSupport.h"

#include "sdk/formats/ulv/toolkit/QelUlvMesh.h"
#include "sdk/formats/ulv/toolkit/QelUlvNodeList.h"

#include <cstring>
#include <filesystem>

using namespace ulv;
using namespace UlvTag;

namespace {

class UlvChunkTest : public UlvTest {
protected:
    // A file of the root chunk and the children given, loaded; the database stays file-backed.
    Databaseulv* LoadBytes(const Bytes& children, uint16_t rootTag = M3DMAGIC)
    {
        return Load(WriteBytes("tree.ulv", Chunk(rootTag, children)));
    }

    std::vector<uint32_t> ChildTags(const Chunkulv* parent)
    {
        std::vector<uint32_t> tags;
        for (const Chunkulv* child = parent->child; child; child = child->next) tags.push_back(uint32_t(child->tag));
        return tags;
    }
};

} // namespace

TEST_F(UlvChunkTest, InsertionFollowsRanks)
{
    struct Case {
        std::vector<uint32_t> inserted;
        std::vector<uint32_t> order;
    };
    const Case cases[] = {
        {{M3D_VERSION, KFDATA, MDATA}, {M3D_VERSION, MDATA, KFDATA}},
        {{KFDATA, MDATA, M3D_VERSION}, {M3D_VERSION, MDATA, KFDATA}},
        {{NAMED_OBJECT, 0x4185, NAMED_OBJECT, MASTER_SCALE}, {MASTER_SCALE, NAMED_OBJECT, NAMED_OBJECT, 0x4185}},
        {{LIGHT_NODE_TAG, OBJECT_NODE_TAG, AMBIENT_NODE_TAG, KFHDR},
         {KFHDR, OBJECT_NODE_TAG, AMBIENT_NODE_TAG, LIGHT_NODE_TAG}},
    };
    for (const Case& c : cases) {
        Chunkulv* parent = nullptr;
        InitChunkTypeulv(&parent, M3DMAGIC);
        for (uint32_t tag : c.inserted) {
            Chunkulv* child = nullptr;
            InsertChildChunkulv(parent, InitChunkTypeulv(&child, tag));
        }
        EXPECT_EQ(ChildTags(parent), c.order);
        EXPECT_EQ(GetChunkOrderulv(LIGHT_NODE_TAG), 0);
        ReleaseChunkulv(&parent);
    }
}

TEST_F(UlvChunkTest, RecordsHaveTheirLayoutOnDisk)
{
    // Hand-made records, each read through the tree and checked field by field.
    Bytes view;
    PutFloat(view, 5.0f); // the width comes first on disk
    PutFloat(view, 1.0f);
    PutFloat(view, 2.0f);
    PutFloat(view, 3.0f);
    Bytes smooth;
    for (uint32_t i = 0; i < 5; ++i) Put32(smooth, 1u << i);
    Bytes faces;
    Put16(faces, 3);
    for (int i = 0; i < 3; ++i) {
        Put16(faces, 0);
        Put16(faces, 1);
        Put16(faces, 2);
        Put16(faces, 7);
    }
    Bytes group;
    PutText(group, "Red");
    Put16(group, 2);
    Put16(group, 0);
    Put16(group, 2);
    const Bytes raw = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    Bytes header;
    PutText(header, "Box");
    Put16(header, 1);
    Put16(header, 2);
    Put16(header, 0xFFFF);
    Bytes id;
    Put16(id, 4);
    Databaseulv* database = LoadBytes(Join({Chunk(MDATA, Join({Chunk(0x3050, view),
                                                                 Chunk(N_TRI_OBJECT, Join({Chunk(FACE_ARRAY, Join({faces, Chunk(MSH_MAT_GROUP, group), Chunk(SMOOTH_GROUP, smooth), Chunk(SMOOTH_GROUP, {})})),
                                                                                           Chunk(0x4185, raw)}))})),
                                            Chunk(KFDATA, Chunk(OBJECT_NODE_TAG, Join({Chunk(NODE_ID, id), Chunk(NODE_HDR, header)})))}));
    ASSERT_NE(database, nullptr);
    ASSERT_FALSE(IsErrorPendingulv()) << ErrorCodes().size();
    Chunkulv* front = FindFirstulv(database->root, 0x3050);
    ASSERT_NE(front, nullptr);
    const auto* values = static_cast<const float*>(ReadChunkDataulv(front));
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values[0], 1.0f);
    EXPECT_EQ(values[2], 3.0f);
    EXPECT_EQ(values[3], 5.0f);
    Chunkulv* faceArray = FindFirstulv(database->root, FACE_ARRAY);
    ASSERT_NE(faceArray, nullptr);
    ASSERT_NE(faceArray->child, nullptr);
    EXPECT_EQ(faceArray->child->position, faceArray->position + 6 + 2 + 24);
    const auto* groupData = static_cast<const ChunkMatGroupulv*>(ReadChunkDataulv(faceArray->child));
    ASSERT_NE(groupData, nullptr);
    EXPECT_STREQ(groupData->name, "Red");
    EXPECT_EQ(groupData->count, 2);
    EXPECT_EQ(groupData->faces[1], 2);
    Chunkulv* smoothing = faceArray->child->next;
    const auto* groups = static_cast<const ChunkSmoothGroupulv*>(ReadChunkDataulv(smoothing));
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(groups->count, 5);
    EXPECT_EQ(groups->groups[4], 16u);
    const auto* empty = static_cast<const ChunkSmoothGroupulv*>(ReadChunkDataulv(smoothing->next));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->count, 0);
    const auto* block = static_cast<const ChunkBlockulv*>(ReadChunkDataulv(FindFirstulv(database->root, 0x4185)));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Bytes(block->bytes, block->bytes + block->size), raw);
    // The node header's sub-chunks start after the name's NUL and 6 more bytes: the loaded tree
    // gave it no children, and the key-framer node list read its fields.
    Chunkulv* nodeHeader = FindFirstulv(database->root, NODE_HDR);
    ASSERT_NE(nodeHeader, nullptr);
    EXPECT_EQ(nodeHeader->child, nullptr);
    EXPECT_FALSE(IsErrorPendingulv());
    ReleaseDatabaseulv(&database);
}

TEST_F(UlvChunkTest, ReadingAndWritingBackGivesTheSameBytes)
{
    Databaseulv* built = NewMeshDatabase();
    Meshulv* mesh = nullptr;
    InitMeshulv(&mesh, 3, 1, kUlvMeshTextureVertices | kUlvMeshSmoothingGroups);
    std::strcpy(mesh->name, "Tri");
    mesh->vertices[1] = {1, 0, 0};
    mesh->vertices[2] = {0, 1, 0};
    mesh->smoothingGroups[0] = 3;
    mesh->hidden = 1;
    PutMeshulv(built, mesh);
    ReleaseMeshulv(&mesh);
    // An XDATA entry with its items and a raw chunk ride along unchanged.
    Chunkulv* data = FindFirstulv(built->root, MDATA);
    Chunkulv* raw = nullptr;
    InitChunkTypeulv(&raw, 0x2201);
    InsertChildChunkulv(data, raw);
    const std::string first = Path("first.ulv");
    Save(built, first);
    ReleaseDatabaseulv(&built);
    ASSERT_TRUE(ErrorCodes().empty()) << ErrorCodes().front();

    Databaseulv* loaded = Load(first);
    ASSERT_NE(loaded, nullptr);
    const std::string second = Path("second.ulv");
    Save(loaded, second);
    ReleaseDatabaseulv(&loaded);
    EXPECT_FALSE(IsErrorPendingulv());
    EXPECT_EQ(ReadBytes(second), ReadBytes(first));

    // A length field that does not match what is written is patched: the root read from a file
    // grows by a flag chunk and is written with its new length.
    Databaseulv* grown = Load(first);
    ASSERT_NE(grown, nullptr);
    Chunkulv* flag = nullptr;
    InsertChildChunkulv(grown->root, InitChunkTypeulv(&flag, 0x2201));
    const std::string third = Path("third.ulv");
    Save(grown, third);
    ReleaseDatabaseulv(&grown);
    const Bytes written = ReadBytes(third);
    ASSERT_EQ(written.size(), ReadBytes(first).size() + 6);
    EXPECT_EQ(uint32_t(written[2] | written[3] << 8 | written[4] << 16 | written[5] << 24), uint32_t(written.size()));
    EXPECT_FALSE(IsErrorPendingulv());
}

TEST_F(UlvChunkTest, DeletedAndParentNameChunksAreNotWritten)
{
    Databaseulv* database = NewMeshDatabase();
    Meshulv* mesh = nullptr;
    InitMeshulv(&mesh, 0, 0, 0);
    std::strcpy(mesh->name, "Gone");
    PutMeshulv(database, mesh);
    ReleaseMeshulv(&mesh);
    Chunkulv* object = nullptr;
    FindNamedObjectulv(database, "Gone", &object);
    ASSERT_NE(object, nullptr);
    DeleteChunkulv(object);
    EXPECT_EQ(object->tag, NULL_CHUNK);
    const std::string path = Path("deleted.ulv");
    Save(database, path);
    ReleaseDatabaseulv(&database);
    Databaseulv* loaded = Load(path);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(FindFirstulv(loaded->root, NULL_CHUNK), nullptr);
    EXPECT_EQ(FindFirstulv(loaded->root, NAMED_OBJECT), nullptr);
    ReleaseDatabaseulv(&loaded);
}

TEST_F(UlvChunkTest, CopyingAFileBackedNodeMovesItsData)
{
    Bytes name;
    PutText(name, "Box");
    Databaseulv* database = LoadBytes(Chunk(MDATA, Chunk(NAMED_OBJECT, name)));
    ASSERT_NE(database, nullptr);
    Chunkulv* object = FindFirstulv(database->root, NAMED_OBJECT);
    ASSERT_NE(ReadChunkDataulv(object), nullptr);
    Chunkulv* copy = nullptr;
    CopyChunkulv(object, &copy);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(object->data, nullptr);
    EXPECT_STREQ(static_cast<ChunkStringulv*>(copy->data)->text, "Box");
    EXPECT_STREQ(GetChunkTextulv(object), "Box"); // read again from the file
    ReleaseChunkulv(&copy);
    ReleaseDatabaseulv(&database);
}

TEST_F(UlvChunkTest, XDataEntriesDropForeignItems)
{
    Bytes app;
    PutText(app, "app");
    Bytes foreign;
    PutText(foreign, "x");
    const Bytes entry = Chunk(XDATA_ENTRY, Join({Chunk(XDATA_APPNAME, app), Chunk(NAMED_OBJECT, foreign),
                                                 Chunk(XDATA_STRING, app)}));
    Databaseulv* database = LoadBytes(Chunk(MDATA, Chunk(XDATA_SECTION, entry)));
    ASSERT_NE(database, nullptr);
    EXPECT_FALSE(IsErrorPendingulv());
    Chunkulv* xdata = FindFirstulv(database->root, XDATA_ENTRY);
    ASSERT_NE(xdata, nullptr);
    EXPECT_EQ(ChildTags(xdata), std::vector<uint32_t>{XDATA_APPNAME});
    ReleaseDatabaseulv(&database);
}

TEST_F(UlvChunkTest, NumberArraysReadInOneGoAsNumberByNumber)
{
    // Every byte of a number differs, so a word in the wrong order or at the wrong offset shows.
    Bytes points;
    Put16(points, 2);
    for (float v : {1.5f, -2.25e7f, 3.0e-5f, 4.0f, 5.5f, -6.0f}) PutFloat(points, v);
    Bytes faces;
    Put16(faces, 3);
    for (uint16_t v : {0x0102, 0x0304, 0x0506, 0x0708, 0x1112, 0x1314, 0x1516, 0x1718, 0x2122, 0x2324, 0x2526, 0x2728})
        Put16(faces, v);
    Bytes uvs;
    Put16(uvs, 2);
    for (float v : {0.125f, 0.75f, -1.0e3f, 2.0f}) PutFloat(uvs, v);
    Bytes smooth;
    for (uint32_t v : {0x89ABCDEFu, 0x01020304u}) Put32(smooth, v);
    Bytes group;
    PutText(group, "G");
    Put16(group, 2);
    Put16(group, 0xA1B2);
    Put16(group, 0x0003);
    const Bytes mesh = Chunk(N_TRI_OBJECT, Join({Chunk(POINT_ARRAY, points), Chunk(TEX_VERTS, uvs),
                                                 Chunk(FACE_ARRAY, Join({faces, Chunk(MSH_MAT_GROUP, group),
                                                                         Chunk(SMOOTH_GROUP, smooth)}))}));
    // Padding after the mesh keeps the faces out of what the tree's load left buffered.
    const Bytes file = Chunk(M3DMAGIC, Chunk(MDATA, Join({mesh, Chunk(0x4185, Bytes(1 << 17, 0))})));
    const int64_t faceStart = 6 + 6 + 6 + 6 + 2 + 24 + 6 + 2 + 16 + 6 + 2; // the first face's first byte

    // Whole, then cut inside the second face (after its first word, and inside its second word):
    // the faces before stay, the cut face keeps what it read and the element read's 0, 1, 2 for
    // the rest, the faces after are zero, and the read is the same error.
    struct Case {
        const char* name;
        int64_t size; // 0: the whole file
        Faceulv second;
        Faceulv third;
    };
    const Case cases[] = {
        {"whole", 0, {0x1112, 0x1314, 0x1516, 0x1718}, {0x2122, 0x2324, 0x2526, 0x2728}},
        {"cut after a word", faceStart + 8 + 2, {0x1112, 1, 2, 0}, {0, 0, 0, 0}},
        {"cut inside a word", faceStart + 8 + 3, {0x1112, 1, 2, 0}, {0, 0, 0, 0}},
        {"cut before the face", faceStart + 8, {0, 1, 2, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ClearErrorsulv();
        CloseAllFilesulv();
        const std::string path = WriteBytes("arrays.ulv", file);
        Databaseulv* database = Load(path);
        ASSERT_NE(database, nullptr) << c.name;
        ASSERT_FALSE(IsErrorPendingulv()) << c.name;
        if (c.size > 0) std::filesystem::resize_file(path, uintmax_t(c.size)); // the file shrinks under the open tree

        if (c.size == 0) {
            const auto* p = static_cast<const ChunkPointArrayulv*>(ReadChunkDataulv(FindFirstulv(database->root, POINT_ARRAY)));
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(p->count, 2);
            EXPECT_EQ(p->points[0].y, -2.25e7f);
            EXPECT_EQ(p->points[0].z, 3.0e-5f);
            EXPECT_EQ(p->points[1].z, -6.0f);
            const auto* t = static_cast<const ChunkTexVertsulv*>(ReadChunkDataulv(FindFirstulv(database->root, TEX_VERTS)));
            ASSERT_NE(t, nullptr);
            ASSERT_EQ(t->count, 2);
            EXPECT_EQ(t->vertices[0].v, 0.75f);
            EXPECT_EQ(t->vertices[1].u, -1.0e3f);
            const auto* g = static_cast<const ChunkMatGroupulv*>(ReadChunkDataulv(FindFirstulv(database->root, MSH_MAT_GROUP)));
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->faces[0], 0xA1B2);
            EXPECT_EQ(g->faces[1], 3);
            const auto* s = static_cast<const ChunkSmoothGroupulv*>(ReadChunkDataulv(FindFirstulv(database->root, SMOOTH_GROUP)));
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->groups[0], 0x89ABCDEFu);
            EXPECT_EQ(s->groups[1], 0x01020304u);
        }
        const auto* f = static_cast<const ChunkFaceArrayulv*>(ReadChunkDataulv(FindFirstulv(database->root, FACE_ARRAY)));
        ASSERT_NE(f, nullptr) << c.name;
        ASSERT_EQ(f->count, 3) << c.name;
        const Faceulv& first = f->faces[0];
        EXPECT_EQ(first.a, 0x0102) << c.name;
        EXPECT_EQ(first.flags, 0x0708) << c.name;
        for (const auto& [got, want] : {std::pair{f->faces[1], c.second}, std::pair{f->faces[2], c.third}}) {
            EXPECT_EQ(got.a, want.a) << c.name;
            EXPECT_EQ(got.b, want.b) << c.name;
            EXPECT_EQ(got.c, want.c) << c.name;
            EXPECT_EQ(got.flags, want.flags) << c.name;
        }
        if (c.size == 0) {
            EXPECT_TRUE(ErrorCodes().empty()) << c.name;
        } else {
            ASSERT_FALSE(ErrorCodes().empty()) << c.name;
            EXPECT_EQ(ErrorCodes().front(), kUlvErrReadingFile) << c.name;
        }
        ReleaseDatabaseulv(&database);
    }
}

TEST_F(UlvChunkTest, HostileTreesEndWithAnError)
{
    Bytes deep = Chunk(0x4185, {});
    for (int i = 0; i < 80; ++i) deep = Chunk(MDATA, deep);
    Bytes shortChild;
    Put16(shortChild, MDATA);
    Put32(shortChild, 3);
    Bytes pastParent = Chunk(MDATA, {});
    pastParent[2] = 40;
    Bytes points;
    Put16(points, 1000); // 1000 points in a 14-byte chunk
    Put32(points, 0);
    Bytes track;
    Put16(track, 0);
    Put32(track, 0);
    Put32(track, 0);
    Put32(track, 0x7FFFFFFF);
    Bytes name(100, 'n');
    struct Case {
        const char* name;
        Bytes children;
        bool loads;
        int32_t cause;
    };
    const Case cases[] = {
        {"length below 6", shortChild, false, kUlvErrInvalidChunk},
        {"child past its parent", pastParent, false, kUlvErrInvalidChunk},
        {"nesting too deep", deep, false, kUlvErrInvalidChunk},
        {"name without NUL", Chunk(MDATA, Chunk(NAMED_OBJECT, name)), false, kUlvErrReadingFile},
        {"count past the chunk", Chunk(MDATA, Chunk(N_TRI_OBJECT, Chunk(POINT_ARRAY, points))), true, kUlvErrReadingFile},
        {"key count past the chunk", Chunk(KFDATA, Chunk(OBJECT_NODE_TAG, Chunk(POS_TRACK_TAG, track))), true, kUlvErrInvalidChunk},
    };
    for (const Case& c : cases) {
        ClearErrorsulv();
        CloseAllFilesulv();
        Databaseulv* database = LoadBytes(c.children);
        ASSERT_NE(database, nullptr) << c.name;
        EXPECT_EQ(IsErrorPendingulv(), !c.loads) << c.name;
        if (c.loads) {
            // The record is refused when read.
            Chunkulv* points = FindFirstulv(database->root, POINT_ARRAY);
            Chunkulv* tracked = FindFirstulv(database->root, POS_TRACK_TAG);
            ReadChunkDataulv(points ? points : tracked);
            EXPECT_TRUE(IsErrorPendingulv()) << c.name;
        }
        ASSERT_FALSE(ErrorCodes().empty()) << c.name;
        EXPECT_EQ(ErrorCodes().front(), c.cause) << c.name;
        ReleaseDatabaseulv(&database);
    }
    // A root longer than the file is refused.
    ClearErrorsulv();
    Bytes root = Chunk(M3DMAGIC, {});
    root[2] = 200;
    Databaseulv* database = Load(WriteBytes("root.ulv", root));
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(ErrorCodes(), (std::vector<int32_t>{kUlvErrInvalidChunk, kUlvErrCreatingDatabase}));
    ReleaseDatabaseulv(&database);
}

TEST_F(UlvChunkTest, EachRecordReadsAndWritesTheSameBytes)
{
    auto floats = [](std::initializer_list<float> values) {
        Bytes bytes;
        for (float v : values) PutFloat(bytes, v);
        return bytes;
    };
    auto text = [](const char* t) {
        Bytes bytes;
        PutText(bytes, t);
        return bytes;
    };
    Bytes track; // two keys: the second with tension and bias
    Put16(track, 0);
    Put32(track, 7);
    Put32(track, 9);
    Put32(track, 2);
    Put32(track, 0);
    Put16(track, 0);
    track = Join({track, floats({1, 2, 3})});
    Put32(track, 10);
    Put16(track, 5);
    track = Join({track, floats({0.5f, -0.5f, 4, 5, 6})});
    Bytes morph;
    Put16(morph, 0);
    Put32(morph, 0);
    Put32(morph, 0);
    Put32(morph, 1);
    Put32(morph, 3);
    Put16(morph, 0);
    PutText(morph, "Smile");
    Bytes header;
    Put16(header, 5);
    PutText(header, "scene");
    Put32(header, 100);
    Bytes viewport;
    for (int i = 0; i < 7; ++i) Put16(viewport, uint16_t(i));
    viewport = Join({viewport, floats({1, 2, 3, 4, 5, 6})});
    Bytes name(64, 0);
    name[0] = 'V';
    viewport = Join({viewport, name});
    Bytes info;
    Put16(info, 3);
    for (int i = 0; i < 21; ++i) PutFloat(info, float(i));
    Bytes acubic = {1, 2};
    Put16(acubic, 0x19);
    Put32(acubic, 100);
    Put32(acubic, 1);
    struct Case {
        uint16_t tag;
        Bytes body;
    };
    const Case cases[] = {
        {M3D_VERSION, {3, 0, 0, 0}},
        {MASTER_SCALE, floats({2.5f})},
        {INT_PERCENTAGE, {50, 0}},
        {MAT_MAP_TILING, {0x11, 0x02}},
        {MESH_COLOR, {7}},
        {COLOR_F, floats({0.1f, 0.2f, 0.3f})},
        {COLOR_24, {1, 2, 3}},
        {NAMED_OBJECT, text("Box")},
        {XDATA_STRING, text("extra")},
        {O_CONSTS, floats({1, 2, 3})},
        {FOG, floats({1, 2, 3, 4})},
        {LAYER_FOG, Join({floats({1, 2, 3}), {4, 0, 0, 0}})},
        {0x3050, floats({5, 1, 2, 3})},
        {VIEW_USER, floats({1, 2, 3, 4, 5, 6, 7})},
        {MESH_MATRIX, floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 4, 5, 6})},
        {MESH_TEXTURE_INFO, info},
        {PROC_DATA, {9, 8, 7}},
        {MSH_BOXMAP, Join({text("a"), text("b"), text("c"), text("d"), text("e"), text("f")})},
        {DL_SPOTLIGHT, floats({1, 2, 3, 30, 45})},
        {DL_LOCAL_SHADOW2, Join({floats({1, 3}), {0, 2}})},
        {N_CAMERA, floats({0, -10, 0, 0, 0, 0, 0, 50})},
        {VIEWPORT_LAYOUT, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0}},
        {VIEWPORT_DATA, viewport},
        {MAT_ACUBIC, acubic},
        {KFSEG, {0, 0, 0, 0, 30, 0, 0, 0}},
        {KFHDR, header},
        {BOUNDBOX, floats({0, 0, 0, 1, 1, 1})},
        {POS_TRACK_TAG, track},
        {MORPH_TRACK_TAG, morph},
        {0x4185, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {XDATA_GROUP, Join({Chunk(XDATA_STRING, text("kept"))})},
    };
    for (const Case& c : cases) {
        ClearErrorsulv();
        CloseAllFilesulv();
        const Bytes file = Chunk(M3DMAGIC, Chunk(c.tag, c.body));
        Databaseulv* database = LoadBytes(Chunk(c.tag, c.body));
        ASSERT_NE(database, nullptr);
        Chunkulv* chunk = FindFirstulv(database->root, c.tag);
        ASSERT_NE(chunk, nullptr) << std::hex << c.tag;
        // The record is in memory, independent of the file, before it is written.
        DisconnectDatabaseulv(database);
        EXPECT_FALSE(IsErrorPendingulv()) << std::hex << c.tag;
        const std::string path = Path("record.ulv");
        Fileulv* out = OpenFileulv(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        SetCurrentFileulv(out);
        WriteChunkTreeulv(database->root, out->index);
        CloseFileulv(out);
        EXPECT_FALSE(IsErrorPendingulv()) << std::hex << c.tag;
        EXPECT_EQ(ReadBytes(path), file) << std::hex << c.tag;
        ReleaseDatabaseulv(&database);
    }
}

TEST_F(UlvChunkTest, AMeshWithArraysGivenTwiceKeepsTheLaterOnesAndLosesNothing)
{
    // Each array chunk twice in one triangle object: the first of each, taken and then replaced,
    // must be freed (LeakSanitizer sees it otherwise).
    auto points = [](uint16_t count) {
        Bytes b;
        Put16(b, count);
        for (uint16_t i = 0; i < count; ++i)
            for (int k = 0; k < 3; ++k) PutFloat(b, float(i + k));
        return b;
    };
    auto uvs = [](uint16_t count) {
        Bytes b;
        Put16(b, count);
        for (uint16_t i = 0; i < 2 * count; ++i) PutFloat(b, 0.5f);
        return b;
    };
    auto flags = [](uint16_t count) {
        Bytes b;
        Put16(b, count);
        for (uint16_t i = 0; i < count; ++i) Put16(b, i);
        return b;
    };
    auto faces = [](uint16_t count, bool grouped) {
        Bytes b;
        Put16(b, count);
        for (uint16_t i = 0; i < count; ++i)
            for (uint16_t v : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(7)}) Put16(b, v);
        if (!grouped) return b;
        Bytes group;
        PutText(group, "Red");
        Put16(group, 1);
        Put16(group, 0);
        Bytes smooth;
        for (uint16_t i = 0; i < count; ++i) Put32(smooth, 1);
        return Join({b, Chunk(MSH_MAT_GROUP, group), Chunk(SMOOTH_GROUP, smooth)});
    };
    Bytes object;
    PutText(object, "Twice");
    const Bytes triangles = Join({Chunk(POINT_ARRAY, points(3)), Chunk(TEX_VERTS, uvs(3)), Chunk(POINT_FLAG_ARRAY, flags(3)),
                                  Chunk(FACE_ARRAY, faces(1, true)), Chunk(PROC_DATA, {1, 2, 3}),
                                  Chunk(POINT_ARRAY, points(4)), Chunk(TEX_VERTS, uvs(4)), Chunk(POINT_FLAG_ARRAY, flags(4)),
                                  Chunk(FACE_ARRAY, faces(2, false)), Chunk(PROC_DATA, {4, 5})});
    Databaseulv* database = LoadBytes(Chunk(MDATA, Chunk(NAMED_OBJECT, Join({object, Chunk(N_TRI_OBJECT, triangles)}))));
    ASSERT_NE(database, nullptr);
    ASSERT_FALSE(IsErrorPendingulv()) << ErrorCodes().size();
    Meshulv* mesh = nullptr;
    GetMeshByNameulv(database, "Twice", &mesh);
    ASSERT_NE(mesh, nullptr);
    EXPECT_FALSE(IsErrorPendingulv());
    EXPECT_EQ(mesh->vertexCount, 4);
    EXPECT_EQ(mesh->vertices[3].x, 3.0f);
    EXPECT_EQ(mesh->textureVertexCount, 4);
    EXPECT_EQ(mesh->vertexFlagCount, 4);
    EXPECT_EQ(mesh->vertexFlags[3], 3);
    EXPECT_EQ(mesh->faceCount, 2);
    EXPECT_EQ(mesh->materialGroupCount, 0) << "the later face array has no groups";
    EXPECT_EQ(mesh->smoothingGroups, nullptr);
    EXPECT_EQ(mesh->proceduralDataSize, 2u);
    ReleaseMeshulv(&mesh);
    ReleaseDatabaseulv(&database);
}
