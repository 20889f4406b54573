// The ULV reader's name indexes, so that every lookup by name during a read costs one step and a
// file of many objects reads in time proportional to its size. First entries win, as in the
// linear searches they stand for.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

class QelNode;
class QelSurfaceMaterial;

struct QelUlvReaderIndex {
    std::unordered_map<std::string, QelNode*> nodes; // scene member nodes by name
    bool nodesBuilt = false;
    std::unordered_map<std::string, QelNode*> madeNodes; // the read's own nodes by name, attached or not
    bool madeNodesBuilt = false;
    std::unordered_map<std::string, QelSurfaceMaterial*> materials; // scene member materials by name
    bool materialsBuilt = false;
    std::unordered_map<std::string, int> materialRecords; // material record index by name
    std::unordered_set<std::string> textures;             // names of the scene's file textures
};
