// The key-framer hierarchy: in a file each node under KFDATA carries a NODE_ID and its NODE_HDR the
// id of its parent; in memory the toolkit names parents instead, in a PARENT_NAME sub-chunk of the
// NODE_HDR that never reaches a file. This temporary, process-wide list translates between the two
// after a load and before a write, and prints the hierarchy for diagnostics.
#pragma once

#include <cstdint>
#include <cstdio>

struct Chunkulv;
struct Databaseulv;

struct NodeListEntryulv {
    int16_t id;
    int32_t tag;
    char* name;
    char* instance;
    int16_t parent;
    NodeListEntryulv* next;
};

void ResolveParentNamesulv(Chunkulv** root);
void ResolveParentIdsulv(Databaseulv* database);
void BuildNodeListulv(Chunkulv** root);
void SetParentNamesulv(Chunkulv** root);
void NumberNodesulv(Databaseulv* database);
void AddNodeToListulv(Chunkulv* node);
uint16_t GetNodeIdulv(Chunkulv* node);
NodeListEntryulv* AddNodeEntryulv(NodeListEntryulv** entry);
bool IsNodeTagulv(uint32_t tag);
void RenumberNodeListulv();
NodeListEntryulv* FindNodeEntryByIdulv(int16_t id);
NodeListEntryulv* FindNodeEntryByNameulv(const char* name);
void ReleaseNodeListulv();
void ClearNodeListulv();
NodeListEntryulv* GetNodeListulv();
void PrintNodeListulv(std::FILE* stream);
// Parent cycles are printed once round: a node already on the printed path is not entered again.
void PrintNodeTreeulv(std::FILE* stream);
void PrintNodeSubtreeulv(std::FILE* stream, NodeListEntryulv* entry, int depth);
