// QelNativeReader5State: what one QelNativeReader5 collects while it reads (internal to the
// version-5 reader): the models by name, the child and target names the model records named, to
// be linked once every model exists.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelString.h"

#include <vector>

class QelNode;

class QelNativeReader5State {
public:
    struct NamedNode {
        QelString name;
        QelNode* node;
    };
    void Clear()
    {
        models.clear();
        children.clear();
        childNames.clear();
        lookAtTargets.clear();
        upVectorTargets.clear();
    }

    std::vector<NamedNode> models;          // node name to node, in creation order
    std::vector<NamedNode> children;        // parent name and node, one entry per child named
    std::vector<QelString> childNames;      // the child each entry of children names
    std::vector<NamedNode> lookAtTargets;   // target name to the node that names it
    std::vector<NamedNode> upVectorTargets; // target name to the node that names it
};
