// QelNativeReader5State: what one QelNativeReader5 collects while it reads (internal to the
// version-5 reader): the models by name, the child and target names the model records named, to
// be linked once every model exists.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelString.h"

#include <string>
#include <unordered_map>
#include <vector>

class QelFileTexture;
class QelNode;

class QelNativeReader5State {
public:
    struct NamedNode {
        QelString name;
        QelNode* node;
    };
    void AddModel(const QelString& name, QelNode* node)
    {
        models.push_back({name, node});
        modelIndex.emplace(std::string(name.Buffer()), node);
    }
    QelNode* FindModel(const QelString& name) const
    {
        const auto found = modelIndex.find(std::string(name.Buffer()));
        return found != modelIndex.end() ? found->second : nullptr;
    }
    void Clear()
    {
        models.clear();
        modelIndex.clear();
        children.clear();
        childNames.clear();
        lookAtTargets.clear();
        upVectorTargets.clear();
        legacyTextures.clear();
    }

    std::vector<NamedNode> models;          // node name to node, in creation order
    std::unordered_map<std::string, QelNode*> modelIndex; // the first node of each name
    std::vector<NamedNode> children;        // parent name and node, one entry per child named
    std::vector<QelString> childNames;      // the child each entry of children names
    std::vector<NamedNode> lookAtTargets;   // target name to the node that names it
    std::vector<NamedNode> upVectorTargets; // target name to the node that names it
    // The textures of the legacy geometry record being read, in file order; emptied after each
    // model's attribute.
    std::vector<QelFileTexture*> legacyTextures;
};
