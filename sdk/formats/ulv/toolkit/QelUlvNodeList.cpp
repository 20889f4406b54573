#include "sdk/formats/ulv/toolkit/QelUlvNodeList.h"

#include "sdk/core/QelMemory.h"
#include "sdk/formats/ulv/toolkit/QelUlvChunk.h"
#include "sdk/formats/ulv/toolkit/QelUlvDatabase.h"
#include "sdk/formats/ulv/toolkit/QelUlvErrors.h"

#include <cstring>
#include <vector>

using namespace UlvTag;

namespace {

NodeListEntryulv* gNodeList = nullptr;
// While parent names are set: the first entry of each id, so a lookup costs one step.
std::vector<NodeListEntryulv*> gIdIndex;

constexpr uint32_t kHierarchyTags[] = {TARGET_NODE_TAG, OBJECT_NODE_TAG, CAMERA_NODE_TAG,
                                       LIGHT_NODE_TAG, L_TARGET_NODE_TAG, SPOTLIGHT_NODE_TAG};

Chunkulv* FindKeyFramerData(Chunkulv* root)
{
    Chunkulv* found = nullptr;
    FindChunkulv(root, KFDATA, &found);
    return found;
}

// The parent name of an entry: its name, or name.instance.
char* ParentNameOf(const NodeListEntryulv* entry)
{
    const size_t name = std::strlen(entry->name ? entry->name : "");
    const size_t instance = entry->instance ? std::strlen(entry->instance) : 0;
    char* text = static_cast<char*>(QelMalloc(name + instance + 2));
    if (!text) {
        PushErrorulv(kUlvErrNoMem);
        return nullptr;
    }
    std::memcpy(text, entry->name ? entry->name : "", name);
    text[name] = '\0';
    if (entry->instance) {
        text[name] = '.';
        std::memcpy(text + name + 1, entry->instance, instance + 1);
    }
    return text;
}

void PrintSubtree(std::FILE* stream, NodeListEntryulv* entry, int depth, std::vector<NodeListEntryulv*>& path)
{
    for (NodeListEntryulv* seen : path)
        if (seen == entry) return;
    for (int i = 0; i < depth; ++i) std::fputc('-', stream);
    std::fprintf(stream, "%s\n", entry->name ? entry->name : "");
    path.push_back(entry);
    for (NodeListEntryulv* child = gNodeList; child; child = child->next)
        if (child->parent == entry->id && child != entry) PrintSubtree(stream, child, depth + 1, path);
    path.pop_back();
}

} // namespace

NodeListEntryulv* GetNodeListulv() { return gNodeList; }

bool IsNodeTagulv(uint32_t tag)
{
    for (uint32_t node : kHierarchyTags)
        if (node == tag) return true;
    return false;
}

NodeListEntryulv* AddNodeEntryulv(NodeListEntryulv** entry)
{
    auto* added = static_cast<NodeListEntryulv*>(QelCalloc(1, sizeof(NodeListEntryulv)));
    if (!added) {
        PushErrorulv(kUlvErrNoMem);
        return nullptr;
    }
    added->id = -1;
    added->parent = -1;
    NodeListEntryulv** link = &gNodeList;
    while (*link) link = &(*link)->next;
    *link = added;
    if (entry) *entry = added;
    return added;
}

uint16_t GetNodeIdulv(Chunkulv* node)
{
    Chunkulv* id = nullptr;
    FindChunkulv(node, NODE_ID, &id);
    if (!id) return 0xFFFF;
    const auto* value = static_cast<const int16_t*>(ReadChunkDataulv(id));
    const uint16_t result = value ? uint16_t(*value) : 0xFFFF;
    UnloadChunkDataulv(id);
    return result;
}

void AddNodeToListulv(Chunkulv* node)
{
    Chunkulv* header = nullptr;
    FindChunkulv(node, NODE_HDR, &header);
    if (!header) return;
    const auto* data = static_cast<const ChunkNodeHdrulv*>(ReadChunkDataulv(header));
    if (!data || IsErrorPendingulv()) return;
    NodeListEntryulv* entry = AddNodeEntryulv(nullptr);
    if (!entry) return;
    entry->name = DuplicateStringulv(data->name ? data->name : "");
    entry->parent = data->parent;
    entry->tag = node->tag;
    entry->id = int16_t(GetNodeIdulv(node));
    UnloadChunkDataulv(header);
    if (node->tag == OBJECT_NODE_TAG) {
        Chunkulv* instance = nullptr;
        FindChunkulv(node, INSTANCE_NAME, &instance);
        if (instance) {
            const auto* text = static_cast<const ChunkStringulv*>(ReadChunkDataulv(instance));
            if (text && text->text) entry->instance = DuplicateStringulv(text->text);
            UnloadChunkDataulv(instance);
        }
    }
}

void RenumberNodeListulv()
{
    bool missing = false;
    for (NodeListEntryulv* entry = gNodeList; entry; entry = entry->next) missing = missing || entry->id == -1;
    if (!missing) return;
    int16_t id = 0;
    for (NodeListEntryulv* entry = gNodeList; entry; entry = entry->next) entry->id = id++;
}

NodeListEntryulv* FindNodeEntryByIdulv(int16_t id)
{
    if (!gIdIndex.empty()) return gIdIndex[size_t(int32_t(id) + 32768)];
    for (NodeListEntryulv* entry = gNodeList; entry; entry = entry->next)
        if (entry->id == id) return entry;
    return nullptr;
}

NodeListEntryulv* FindNodeEntryByNameulv(const char* name)
{
    if (!name) return nullptr;
    const char* dot = std::strchr(name, '.');
    for (NodeListEntryulv* entry = gNodeList; entry; entry = entry->next) {
        const char* own = entry->name ? entry->name : "";
        if (dot) {
            const size_t length = size_t(dot - name);
            if (entry->instance && std::strlen(own) == length && std::strncmp(own, name, length) == 0 &&
                std::strcmp(entry->instance, dot + 1) == 0)
                return entry;
        } else if (std::strcmp(own, name) == 0 && (!entry->instance || !entry->instance[0])) {
            return entry;
        }
    }
    return nullptr;
}

void ReleaseNodeListulv()
{
    while (gNodeList) {
        NodeListEntryulv* next = gNodeList->next;
        QelFree(gNodeList->name);
        QelFree(gNodeList->instance);
        QelFree(gNodeList);
        gNodeList = next;
    }
}

void ClearNodeListulv()
{
    if (gNodeList) ReleaseNodeListulv();
}

void BuildNodeListulv(Chunkulv** root)
{
    Chunkulv* keyFramer = root ? FindKeyFramerData(*root) : nullptr;
    if (!keyFramer) return;
    for (Chunkulv* node = keyFramer->child; node && !IsErrorPendingulv(); node = node->next)
        if (IsNodeTagulv(uint32_t(node->tag))) AddNodeToListulv(node);
    RenumberNodeListulv();
}

void SetParentNamesulv(Chunkulv** root)
{
    Chunkulv* keyFramer = root ? FindKeyFramerData(*root) : nullptr;
    if (!keyFramer) return;
    gIdIndex.assign(65536, nullptr);
    for (NodeListEntryulv* entry = gNodeList; entry; entry = entry->next)
        if (!gIdIndex[size_t(int32_t(entry->id) + 32768)]) gIdIndex[size_t(int32_t(entry->id) + 32768)] = entry;
    struct Done {
        ~Done() { gIdIndex.clear(); }
    } done;
    for (uint32_t tag : kHierarchyTags) {
        for (Chunkulv* node = keyFramer->child; node && !IsErrorPendingulv(); node = node->next) {
            if (uint32_t(node->tag) != tag) continue;
            Chunkulv* header = nullptr;
            Chunkulv* id = nullptr;
            FindChunkulv(node, NODE_HDR, &header);
            FindChunkulv(node, NODE_ID, &id);
            if (!header || !id) continue;
            const auto* idValue = static_cast<const int16_t*>(ReadChunkDataulv(id));
            if (!idValue || IsErrorPendingulv()) continue;
            const NodeListEntryulv* entry = FindNodeEntryByIdulv(*idValue);
            if (!entry || entry->parent == -1) continue;
            const NodeListEntryulv* parent = FindNodeEntryByIdulv(entry->parent);
            if (!parent) continue;
            char* parentName = ParentNameOf(parent);
            if (!parentName) return;
            Chunkulv* existing = nullptr;
            FindChunkulv(header, PARENT_NAME, &existing);
            if (existing) {
                auto* text = static_cast<ChunkStringulv*>(existing->data);
                if (!text) text = static_cast<ChunkStringulv*>(AllocChunkDataulv(existing));
                if (!text) {
                    QelFree(parentName);
                    return;
                }
                QelFree(text->text);
                text->text = parentName;
            } else {
                Chunkulv* added = AddDataChildulv(header, PARENT_NAME);
                if (!added) {
                    QelFree(parentName);
                    return;
                }
                static_cast<ChunkStringulv*>(added->data)->text = parentName;
            }
        }
    }
}

void NumberNodesulv(Databaseulv* database)
{
    ReleaseNodeListulv();
    Chunkulv* keyFramer = database ? FindKeyFramerData(database->root) : nullptr;
    if (!keyFramer || !keyFramer->child) return;
    int16_t counter = 0;
    for (Chunkulv* node = keyFramer->child; node && !IsErrorPendingulv(); node = node->next) {
        if (node->tag == AMBIENT_NODE_TAG) {
            SetNodeIdulv(node, -1);
        } else if (IsNodeTagulv(uint32_t(node->tag))) {
            // Listed first: listing unloads the NODE_ID record, which must keep the new id.
            AddNodeToListulv(node);
            SetNodeIdulv(node, counter);
            // The entry carries the new id even for a node without NODE_ID.
            NodeListEntryulv* last = gNodeList;
            while (last && last->next) last = last->next;
            if (last) last->id = counter;
            ++counter;
        }
    }
    for (Chunkulv* node = keyFramer->child; node && !IsErrorPendingulv(); node = node->next) {
        if (!IsNodeTagulv(uint32_t(node->tag))) continue;
        Chunkulv* header = nullptr;
        FindChunkulv(node, NODE_HDR, &header);
        if (!header) continue;
        auto* data = static_cast<ChunkNodeHdrulv*>(ReadChunkDataulv(header));
        if (!data) continue;
        Chunkulv* parentName = nullptr;
        FindChunkulv(header, PARENT_NAME, &parentName);
        const auto* text = parentName ? static_cast<const ChunkStringulv*>(parentName->data) : nullptr;
        if (text && text->text) {
            const NodeListEntryulv* parent = FindNodeEntryByNameulv(text->text);
            data->parent = parent ? parent->id : -1;
        } else {
            data->parent = -1;
        }
    }
}

void ResolveParentNamesulv(Chunkulv** root)
{
    if (!root) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    ReleaseNodeListulv();
    BuildNodeListulv(root);
    if (!IsErrorPendingulv()) SetParentNamesulv(root);
    ReleaseNodeListulv();
}

void ResolveParentIdsulv(Databaseulv* database)
{
    if (!database) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    ReleaseNodeListulv();
    NumberNodesulv(database);
    ReleaseNodeListulv();
}

void PrintNodeListulv(std::FILE* stream)
{
    if (!stream) return;
    for (NodeListEntryulv* entry = gNodeList; entry; entry = entry->next) {
        if (entry->instance)
            std::fprintf(stream, "ID:%d\tName:%s.%s\tParent:%d\n", entry->id, entry->name, entry->instance,
                         entry->parent);
        else
            std::fprintf(stream, "ID:%d\tName:%s\tParent:%d\n", entry->id, entry->name, entry->parent);
    }
}

void PrintNodeSubtreeulv(std::FILE* stream, NodeListEntryulv* entry, int depth)
{
    if (!stream || !entry) return;
    std::vector<NodeListEntryulv*> path;
    PrintSubtree(stream, entry, depth, path);
}

void PrintNodeTreeulv(std::FILE* stream)
{
    if (!stream) return;
    for (NodeListEntryulv* entry = gNodeList; entry; entry = entry->next)
        if (entry->parent == -1) PrintNodeSubtreeulv(stream, entry, 0);
}
