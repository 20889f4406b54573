#include "sdk/formats/ulv/toolkit/QelUlvDatabase.h"

#include "sdk/core/QelMemory.h"
#include "sdk/formats/ulv/toolkit/QelUlvErrors.h"
#include "sdk/formats/ulv/toolkit/QelUlvNodeList.h"

#include <cstring>
#include <string>
#include <unordered_map>

using namespace UlvTag;

struct DatabaseLookupulv {
    // The last answer of an index walk, so the next index counts on from there.
    bool (*filter)(Chunkulv*) = nullptr;
    uint32_t objectIndex = 0;
    uint32_t objectPosition = 0;
    bool objectValid = false;
    uint32_t nodeTag = 0;
    uint32_t nodeIndex = 0;
    uint32_t nodePosition = 0;
    bool nodeValid = false;
    // Tag (two bytes) and NODE_HDR name to the first node of that tag and name.
    std::unordered_map<std::string, Chunkulv*> nodesByName;
    bool nodesIndexed = false;
};

namespace {

DatabaseLookupulv* LookupOf(Databaseulv* database)
{
    if (!database->lookup) database->lookup = QelNew<DatabaseLookupulv>();
    return database->lookup;
}

void ForgetObjects(Databaseulv* database)
{
    if (database->lookup) database->lookup->objectValid = false;
}

void ForgetNodes(Databaseulv* database)
{
    if (!database->lookup) return;
    database->lookup->nodeValid = false;
    database->lookup->nodesIndexed = false;
    database->lookup->nodesByName.clear();
}

std::string NodeKey(uint32_t tag, const char* name)
{
    std::string key(2, '\0');
    key[0] = char(tag & 0xFF);
    key[1] = char(tag >> 8);
    return key + name;
}

// The values of the version chunks per version code 0..3.
constexpr int32_t kFileVersions[] = {1, 2, 3, 4};
constexpr int32_t kMeshVersions[] = {1, 2, 3, 4};
constexpr int16_t kKeyFramerRevisions[] = {1, 2, 5, 6};

int CodeOf(const int32_t* values, int32_t value)
{
    for (int code = 0; code < 3; ++code)
        if (values[code] == value) return code;
    return 3;
}

int ClampCode(int code) { return code < 0 || code > 3 ? 2 : code; }

// Rebuilds a directory of the chunks of the tag: the first one found depth first in the container
// and its following siblings of that tag. nameOf gives an entry's name (null: skipped).
template <typename NameOf>
void RebuildDirectory(ChunkDirectoryulv** directory, Chunkulv* container, uint32_t tag, NameOf nameOf)
{
    ReleaseChunkDirectoryulv(directory);
    Chunkulv* first = FindFirstulv(container, tag);
    uint32_t count = 0;
    for (Chunkulv* item = first; item; item = item->next)
        if (uint32_t(item->tag) == tag) ++count;
    InitChunkDirectoryulv(directory, count);
    if (!*directory) return;
    uint32_t filled = 0;
    for (Chunkulv* item = first; item && filled < count && !IsErrorPendingulv(); item = item->next) {
        if (uint32_t(item->tag) != tag) continue;
        char* name = nameOf(item);
        if (!name) continue;
        (*directory)->entries[filled++] = {name, item};
    }
    // A failed rebuild leaves an empty directory behind, never a half-filled one.
    if (IsErrorPendingulv()) {
        ReleaseChunkDirectoryulv(directory);
        InitChunkDirectoryulv(directory, 0);
        return;
    }
    (*directory)->count = filled;
}

uint32_t DirectoryCount(const ChunkDirectoryulv* directory) { return directory ? directory->count : 0; }

} // namespace

Chunkulv* FindFirstulv(Chunkulv* node, uint32_t tag)
{
    Chunkulv* found = nullptr;
    if (node) FindChunkulv(node, tag, &found);
    return found;
}

const char* GetChunkTextulv(Chunkulv* chunk)
{
    if (!chunk) return nullptr;
    const auto* text = static_cast<const ChunkStringulv*>(ReadChunkDataulv(chunk));
    return text ? text->text : nullptr;
}

void InitDatabaseulv(Databaseulv** database)
{
    if (!database) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (!*database) {
        *database = static_cast<Databaseulv*>(QelCalloc(1, sizeof(Databaseulv)));
        if (!*database) {
            PushErrorulv(kUlvErrNoMem);
            return;
        }
    }
    **database = Databaseulv{nullptr, 1, 1, 1, nullptr, nullptr, nullptr, nullptr};
}

void ReleaseDatabaseulv(Databaseulv** database)
{
    if (!database || !*database) return;
    ReleaseChunkulv(&(*database)->root);
    ReleaseChunkDirectoryulv(&(*database)->objects);
    ReleaseChunkDirectoryulv(&(*database)->materials);
    ReleaseChunkDirectoryulv(&(*database)->nodes);
    QelDeleteAndClear((*database)->lookup);
    QelFree(*database);
    *database = nullptr;
}

void CreateDatabaseulv(Databaseulv* database, int kind)
{
    if (!database) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    const uint32_t tag = kind == kUlvMeshFile ? M3DMAGIC : kind == kUlvProjectFile ? CMAGIC
                         : kind == kUlvMaterialLibrary ? MLIBMAGIC : NULL_CHUNK;
    if (!InitChunkTypeulv(&database->root, tag)) {
        PushErrorulv(kUlvErrCreatingDatabase);
        return;
    }
    SetDatabaseVersionulv(database, 2);
    if (IsErrorPendingulv()) PushErrorulv(kUlvErrCreatingDatabase);
}

void LoadDatabaseulv(Fileulv* file, Databaseulv* database)
{
    if (!file || !database) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (file->mode != 1 && file->mode != 3) return;
    Chunkulv* root = nullptr;
    if (!InitChunkulv(&root)) {
        PushErrorulv(kUlvErrCreatingDatabase);
        return;
    }
    root->readFile = file->index;
    database->root = root;
    database->objectsDirty = database->materialsDirty = database->nodesDirty = 1;
    SetCurrentFileulv(file);
    SeekFileulv(0);
    ReadChunkHeaderulv(root, &root->size);
    if (IsErrorPendingulv()) {
        PushErrorulv(kUlvErrCreatingDatabase);
        return;
    }
    if (root->tag != M3DMAGIC && root->tag != CMAGIC && root->tag != MLIBMAGIC) return;
    // The root must span at least its header and fit the file.
    if (root->size < 6 || root->size > GetFileSizeulv()) {
        PushErrorulv(kUlvErrInvalidChunk);
        PushErrorulv(kUlvErrCreatingDatabase);
        return;
    }
    ReadChunkChildrenulv(root);
    if (IsErrorPendingulv()) {
        PushErrorulv(kUlvErrCreatingDatabase);
        return;
    }
    ResolveParentNamesulv(&database->root);
    if (IsErrorPendingulv()) PushErrorulv(kUlvErrCreatingDatabase);
}

void WriteDatabaseulv(Fileulv* file, Databaseulv* database)
{
    if (!file || !database) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    SetDatabaseVersionulv(database, 2);
    if (file->mode != 2 || IsErrorPendingulv()) return;
    ResolveParentIdsulv(database);
    if (IsErrorPendingulv()) {
        PushErrorulv(kUlvErrWritingDatabase);
        return;
    }
    SetCurrentFileulv(file);
    SeekFileulv(0);
    if (!database->root) {
        PushErrorulv(kUlvErrInvalidDatabase);
        PushErrorulv(kUlvErrWritingDatabase);
        return;
    }
    database->root->writeFile = file->index;
    WriteChunkTreeulv(database->root, file->index);
    if (IsErrorPendingulv()) PushErrorulv(kUlvErrWritingDatabase);
}

int GetDatabaseTypeulv(const Databaseulv* database)
{
    if (!database || !database->root) return kUlvNoDatabase;
    switch (database->root->tag) {
    case M3DMAGIC: return kUlvMeshFile;
    case CMAGIC: return kUlvProjectFile;
    case MLIBMAGIC: return kUlvMaterialLibrary;
    default: return kUlvNoDatabase;
    }
}

void CopyDatabaseulv(Databaseulv* source, Databaseulv* destination)
{
    if (!source || !destination || !source->root) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    ReleaseChunkulv(&destination->root);
    CopyChunkulv(source->root, &destination->root);
    destination->objectsDirty = destination->materialsDirty = destination->nodesDirty = 1;
}

void DisconnectDatabaseulv(Databaseulv* database)
{
    if (!database) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (!database->root) {
        PushErrorulv(kUlvErrInvalidDatabase);
        return;
    }
    ReadChunkTreeDataulv(database->root);
}

int GetDatabaseVersionulv(Databaseulv* database)
{
    switch (GetDatabaseTypeulv(database)) {
    case kUlvMeshFile: return GetMeshFileVersionulv(database);
    case kUlvProjectFile: return GetMeshDataVersionulv(database);
    case kUlvMaterialLibrary: return 2;
    default: return 3;
    }
}

void SetDatabaseVersionulv(Databaseulv* database, int code)
{
    switch (GetDatabaseTypeulv(database)) {
    case kUlvMeshFile:
        SetMeshFileVersionulv(database, code);
        if (!IsErrorPendingulv()) SetMeshDataVersionulv(database, code);
        if (!IsErrorPendingulv()) SetKeyFramerVersionulv(database, code);
        break;
    case kUlvProjectFile:
        SetMeshDataVersionulv(database, code);
        if (!IsErrorPendingulv()) SetKeyFramerVersionulv(database, code);
        break;
    default: break;
    }
}

int GetMeshFileVersionulv(Databaseulv* database)
{
    if (GetDatabaseTypeulv(database) != kUlvMeshFile) return 3;
    Chunkulv* version = FindDirectChildulv(database->root, M3D_VERSION);
    const auto* value = version ? static_cast<const int32_t*>(ReadChunkDataulv(version)) : nullptr;
    return value ? CodeOf(kFileVersions, *value) : 3;
}

void SetMeshFileVersionulv(Databaseulv* database, int code)
{
    if (!database || !database->root) {
        PushErrorulv(kUlvErrInvalidData);
        return;
    }
    if (GetDatabaseTypeulv(database) != kUlvMeshFile) return;
    Chunkulv* version = nullptr;
    ReplaceChildChunkulv(database->root, M3D_VERSION, &version);
    if (!version || IsErrorPendingulv()) return;
    if (auto* value = static_cast<int32_t*>(AllocChunkDataulv(version))) *value = kFileVersions[ClampCode(code)];
}

int GetMeshDataVersionulv(Databaseulv* database)
{
    const int kind = GetDatabaseTypeulv(database);
    if (kind != kUlvMeshFile && kind != kUlvProjectFile) return 3;
    Chunkulv* version = FindFirstulv(FindFirstulv(database->root, MDATA), MESH_VERSION);
    const auto* value = version ? static_cast<const int32_t*>(ReadChunkDataulv(version)) : nullptr;
    return value ? CodeOf(kMeshVersions, *value) : 3;
}

void SetMeshDataVersionulv(Databaseulv* database, int code)
{
    if (!database || !database->root) {
        PushErrorulv(kUlvErrInvalidData);
        return;
    }
    const int kind = GetDatabaseTypeulv(database);
    if (kind != kUlvMeshFile && kind != kUlvProjectFile) return;
    Chunkulv* data = GetMeshDataChunkulv(database);
    if (!data) return;
    Chunkulv* version = nullptr;
    ReplaceChildChunkulv(data, MESH_VERSION, &version);
    if (!version || IsErrorPendingulv()) return;
    if (auto* value = static_cast<int32_t*>(AllocChunkDataulv(version))) *value = kMeshVersions[ClampCode(code)];
}

int GetKeyFramerVersionulv(Databaseulv* database)
{
    if (!database || !database->root) {
        PushErrorulv(kUlvErrInvalidDatabase);
        return 3;
    }
    Chunkulv* header = FindFirstulv(FindFirstulv(database->root, KFDATA), KFHDR);
    const auto* data = header ? static_cast<const ChunkKfHdrulv*>(ReadChunkDataulv(header)) : nullptr;
    if (!data) return 3;
    for (int code = 0; code < 3; ++code)
        if (kKeyFramerRevisions[code] == data->revision) return code;
    return 3;
}

void SetKeyFramerVersionulv(Databaseulv* database, int code)
{
    if (!database || !database->root) {
        PushErrorulv(kUlvErrInvalidDatabase);
        return;
    }
    Chunkulv* keyFramer = FindFirstulv(database->root, KFDATA);
    if (!keyFramer) keyFramer = AddDataChildulv(database->root, KFDATA);
    if (!keyFramer) return;
    Chunkulv* header = FindFirstulv(keyFramer, KFHDR);
    auto* data = header ? static_cast<ChunkKfHdrulv*>(ReadChunkDataulv(header)) : nullptr;
    if (!header) {
        header = AddDataChildulv(keyFramer, KFHDR);
        if (!header) return;
        data = static_cast<ChunkKfHdrulv*>(header->data);
        data->name = DuplicateStringulv("");
        data->length = 30;
    }
    if (data) data->revision = kKeyFramerRevisions[ClampCode(code)];
}

void SetNodeIdulv(Chunkulv* node, int16_t value)
{
    Chunkulv* id = FindFirstulv(node, NODE_ID);
    if (!id) return;
    if (auto* data = static_cast<int16_t*>(ReadChunkDataulv(id))) *data = value;
}

Chunkulv* GetMeshDataChunkulv(Databaseulv* database)
{
    Chunkulv* data = FindFirstulv(database->root, MDATA);
    if (!data) data = AddDataChildulv(database->root, MDATA);
    return data;
}

bool CheckPutDatabaseulv(Databaseulv* database, const void* record, unsigned kinds)
{
    if (!database || !record) {
        PushErrorulv(kUlvErrInvalidArg);
        return false;
    }
    if (!database->root) {
        PushErrorulv(kUlvErrInvalidDatabase);
        return false;
    }
    if (!(kinds & (1u << GetDatabaseTypeulv(database)))) {
        PushErrorulv(kUlvErrWrongDatabase);
        return false;
    }
    return !IsErrorPendingulv();
}

// ---- Directories -------------------------------------------------------------------------------

void MarkObjectDirectoryDirtyulv(Databaseulv* database)
{
    if (database) database->objectsDirty = 1;
}
void MarkMaterialDirectoryDirtyulv(Databaseulv* database)
{
    if (database) database->materialsDirty = 1;
}
void MarkKeyNodeDirectoryDirtyulv(Databaseulv* database)
{
    if (database) database->nodesDirty = 1;
}

void UpdateObjectDirectoryulv(Databaseulv* database)
{
    if (!database) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (!database->objectsDirty) return;
    database->objectsDirty = 0;
    ForgetObjects(database);
    RebuildDirectory(&database->objects, FindFirstulv(database->root, MDATA), NAMED_OBJECT, [](Chunkulv* item) {
        const char* name = GetChunkTextulv(item);
        return DuplicateStringulv(name ? name : "");
    });
}

void FindNamedObjectulv(Databaseulv* database, const char* name, Chunkulv** result)
{
    if (!database || !name || !result) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    *result = nullptr;
    UpdateObjectDirectoryulv(database);
    for (uint32_t i = 0; i < DirectoryCount(database->objects); ++i) {
        if (std::strcmp(database->objects->entries[i].name, name) == 0) {
            *result = database->objects->entries[i].chunk;
            return;
        }
    }
}

Chunkulv* FindObjectByIndexulv(Databaseulv* database, uint32_t tag, uint32_t index)
{
    if (!database) {
        PushErrorulv(kUlvErrInvalidArg);
        return nullptr;
    }
    UpdateObjectDirectoryulv(database);
    uint32_t counted = 0;
    for (uint32_t i = 0; i < DirectoryCount(database->objects); ++i) {
        Chunkulv* object = database->objects->entries[i].chunk;
        bool counts;
        if (tag == DL_SPOTLIGHT)
            counts = FindFirstulv(FindFirstulv(object, N_DIRECT_LIGHT), DL_SPOTLIGHT) != nullptr;
        else
            counts = FindFirstulv(object, tag) != nullptr;
        if (counts && counted++ == index) return object;
    }
    return nullptr;
}

void UpdateMaterialDirectoryulv(Databaseulv* database)
{
    if (!database) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (!database->materialsDirty) return;
    database->materialsDirty = 0;
    Chunkulv* container = FindFirstulv(database->root, MDATA);
    if (!container) container = FindFirstulv(database->root, MLIBMAGIC);
    RebuildDirectory(&database->materials, container, MAT_ENTRY, [](Chunkulv* item) {
        // An entry without MAT_NAME is listed under the empty name: no lookup reaches past it.
        const char* name = GetChunkTextulv(FindFirstulv(item, MAT_NAME));
        return DuplicateStringulv(name ? name : "");
    });
}

namespace {

bool CheckMaterialDatabase(Databaseulv* database)
{
    if (!database) {
        PushErrorulv(kUlvErrInvalidArg);
        return false;
    }
    if (!database->root) {
        PushErrorulv(kUlvErrInvalidDatabase);
        return false;
    }
    if (GetDatabaseTypeulv(database) == kUlvNoDatabase) {
        PushErrorulv(kUlvErrWrongDatabase);
        return false;
    }
    return true;
}

} // namespace

void FindMaterialulv(Databaseulv* database, const char* name, Chunkulv** result)
{
    if (!name || !result) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    *result = nullptr;
    if (!CheckMaterialDatabase(database)) return;
    UpdateMaterialDirectoryulv(database);
    for (uint32_t i = 0; i < DirectoryCount(database->materials); ++i) {
        if (std::strcmp(database->materials->entries[i].name, name) == 0) {
            *result = database->materials->entries[i].chunk;
            return;
        }
    }
}

Chunkulv* FindMaterialByIndexulv(Databaseulv* database, uint32_t index)
{
    if (!CheckMaterialDatabase(database)) return nullptr;
    UpdateMaterialDirectoryulv(database);
    return index < DirectoryCount(database->materials) ? database->materials->entries[index].chunk : nullptr;
}

void UpdateKeyNodeDirectoryulv(Databaseulv* database)
{
    if (!database) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (!database->nodesDirty) return;
    ForgetNodes(database);
    ReleaseChunkDirectoryulv(&database->nodes);
    Chunkulv* keyFramer = FindFirstulv(database->root, KFDATA);
    uint32_t count = 0;
    for (Chunkulv* node = keyFramer ? keyFramer->child : nullptr; node; node = node->next)
        if (node->tag >= AMBIENT_NODE_TAG && node->tag <= SPOTLIGHT_NODE_TAG) ++count;
    InitChunkDirectoryulv(&database->nodes, count);
    if (count == 0 || !database->nodes) return;
    uint32_t filled = 0;
    for (Chunkulv* node = keyFramer->child; node && !IsErrorPendingulv(); node = node->next) {
        if (node->tag < AMBIENT_NODE_TAG || node->tag > SPOTLIGHT_NODE_TAG) continue;
        // A node without NODE_HDR has no name to be found by: it is left out.
        const auto* header = static_cast<const ChunkNodeHdrulv*>(ReadChunkDataulv(FindDirectChildulv(node, NODE_HDR)));
        if (!header) continue;
        const char* name = header->name ? header->name : "";
        const char* instance = node->tag == OBJECT_NODE_TAG ? GetChunkTextulv(FindDirectChildulv(node, INSTANCE_NAME))
                                                            : nullptr;
        const size_t length = std::strlen(name) + (instance ? std::strlen(instance) + 1 : 0);
        char* entry = static_cast<char*>(QelMalloc(length + 1));
        if (!entry) {
            PushErrorulv(kUlvErrNoMem);
            break;
        }
        std::strcpy(entry, name);
        if (instance) {
            std::strcat(entry, ".");
            std::strcat(entry, instance);
        }
        database->nodes->entries[filled++] = {entry, node};
    }
    if (IsErrorPendingulv()) {
        ReleaseChunkDirectoryulv(&database->nodes);
        return;
    }
    database->nodes->count = filled;
    database->nodesDirty = 0;
}

Chunkulv* FindKeyNodeByNameulv(Databaseulv* database, const char* name, uint32_t tag)
{
    if (!database || !name) {
        PushErrorulv(kUlvErrInvalidArg);
        return nullptr;
    }
    UpdateKeyNodeDirectoryulv(database);
    for (uint32_t i = 0; i < DirectoryCount(database->nodes); ++i) {
        const ChunkDirectoryEntryulv& entry = database->nodes->entries[i];
        if (uint32_t(entry.chunk->tag) == tag && std::strcmp(entry.name, name) == 0) return entry.chunk;
    }
    return nullptr;
}

Chunkulv* FindKeyNodeByIndexulv(Databaseulv* database, uint32_t index, uint32_t tag)
{
    if (!database) {
        PushErrorulv(kUlvErrInvalidArg);
        return nullptr;
    }
    UpdateKeyNodeDirectoryulv(database);
    DatabaseLookupulv* lookup = LookupOf(database);
    uint32_t counted = 0;
    uint32_t start = 0;
    // The next index of the same walk goes on from the last answer.
    if (lookup && lookup->nodeValid && lookup->nodeTag == tag && lookup->nodeIndex <= index) {
        counted = lookup->nodeIndex;
        start = lookup->nodePosition;
    }
    for (uint32_t i = start; i < DirectoryCount(database->nodes); ++i) {
        const ChunkDirectoryEntryulv& entry = database->nodes->entries[i];
        if (uint32_t(entry.chunk->tag) != tag) continue;
        if (counted == index) {
            if (lookup) {
                lookup->nodeValid = true;
                lookup->nodeTag = tag;
                lookup->nodeIndex = index;
                lookup->nodePosition = i;
            }
            return entry.chunk;
        }
        ++counted;
    }
    return nullptr;
}

Chunkulv* FindKeyNodeByHeaderNameulv(Databaseulv* database, const char* name, uint32_t tag)
{
    if (!database || !name) {
        PushErrorulv(kUlvErrInvalidArg);
        return nullptr;
    }
    UpdateKeyNodeDirectoryulv(database);
    DatabaseLookupulv* lookup = LookupOf(database);
    if (!lookup) {
        PushErrorulv(kUlvErrNoMem);
        return nullptr;
    }
    if (!lookup->nodesIndexed) {
        Chunkulv* keyFramer = FindFirstulv(database->root, KFDATA);
        for (Chunkulv* node = keyFramer ? keyFramer->child : nullptr; node && !IsErrorPendingulv(); node = node->next) {
            if (node->tag < AMBIENT_NODE_TAG || node->tag > SPOTLIGHT_NODE_TAG) continue;
            Chunkulv* header = FindDirectChildulv(node, NODE_HDR);
            const auto* data = header ? static_cast<const ChunkNodeHdrulv*>(ReadChunkDataulv(header)) : nullptr;
            if (data && data->name) lookup->nodesByName.emplace(NodeKey(uint32_t(node->tag), data->name), node);
            UnloadChunkDataulv(header);
        }
        lookup->nodesIndexed = true;
    }
    const auto found = lookup->nodesByName.find(NodeKey(tag, name));
    return found == lookup->nodesByName.end() ? nullptr : found->second;
}

Chunkulv* FindFilteredObjectulv(Databaseulv* database, bool (*accepts)(Chunkulv*), uint32_t index)
{
    if (!database) {
        PushErrorulv(kUlvErrInvalidArg);
        return nullptr;
    }
    UpdateObjectDirectoryulv(database);
    DatabaseLookupulv* lookup = LookupOf(database);
    uint32_t counted = 0;
    uint32_t start = 0;
    if (lookup && lookup->objectValid && lookup->filter == accepts && lookup->objectIndex <= index) {
        counted = lookup->objectIndex;
        start = lookup->objectPosition;
    }
    for (uint32_t i = start; i < DirectoryCount(database->objects); ++i) {
        Chunkulv* object = database->objects->entries[i].chunk;
        if (!accepts(object)) continue;
        if (counted == index) {
            if (lookup) {
                lookup->objectValid = true;
                lookup->filter = accepts;
                lookup->objectIndex = index;
                lookup->objectPosition = i;
            }
            return object;
        }
        ++counted;
    }
    return nullptr;
}

uint32_t CountKeyNodesulv(Databaseulv* database, uint32_t tag)
{
    if (!database) {
        PushErrorulv(kUlvErrInvalidArg);
        return 0;
    }
    UpdateKeyNodeDirectoryulv(database);
    uint32_t count = 0;
    for (uint32_t i = 0; i < DirectoryCount(database->nodes); ++i)
        if (uint32_t(database->nodes->entries[i].chunk->tag) == tag) ++count;
    return count;
}

void GetKeyNodeNamesulv(Databaseulv* database, uint32_t tag, StringListulv** list)
{
    if (!database || !list) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    const uint32_t count = CountKeyNodesulv(database, tag);
    if (IsErrorPendingulv()) return;
    InitStringListulv(list, count);
    if (!*list) return;
    uint32_t filled = 0;
    for (uint32_t i = 0; i < DirectoryCount(database->nodes) && filled < count; ++i) {
        const ChunkDirectoryEntryulv& entry = database->nodes->entries[i];
        if (uint32_t(entry.chunk->tag) != tag) continue;
        (*list)->names[filled] = DuplicateStringulv(entry.name);
        if (!(*list)->names[filled++]) return;
    }
}

uint32_t GetCameraMotionCountulv(Databaseulv* database) { return CountKeyNodesulv(database, CAMERA_NODE_TAG); }
void GetCameraMotionNamesulv(Databaseulv* database, StringListulv** list)
{
    GetKeyNodeNamesulv(database, CAMERA_NODE_TAG, list);
}
uint32_t GetObjectMotionCountulv(Databaseulv* database) { return CountKeyNodesulv(database, OBJECT_NODE_TAG); }
void GetObjectMotionNamesulv(Databaseulv* database, StringListulv** list)
{
    GetKeyNodeNamesulv(database, OBJECT_NODE_TAG, list);
}
uint32_t GetOmnilightMotionCountulv(Databaseulv* database) { return CountKeyNodesulv(database, LIGHT_NODE_TAG); }
void GetOmnilightMotionNamesulv(Databaseulv* database, StringListulv** list)
{
    GetKeyNodeNamesulv(database, LIGHT_NODE_TAG, list);
}
uint32_t GetSpotlightMotionCountulv(Databaseulv* database) { return CountKeyNodesulv(database, SPOTLIGHT_NODE_TAG); }
void GetSpotlightMotionNamesulv(Databaseulv* database, StringListulv** list)
{
    GetKeyNodeNamesulv(database, SPOTLIGHT_NODE_TAG, list);
}
