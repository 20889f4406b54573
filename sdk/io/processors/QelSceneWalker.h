// QelSceneWalker: walks a node tree depth-first (a node before its children, children in index
// order, the child count read again at every step) and keeps, in visiting order, the nodes its
// subclass accepts. The walk keeps its own stack, so trees of any depth are walked. A plain object,
// not an SDK object.
#pragma once

#include "sdk/core/QelArray.h"

class QelNode;

class QelSceneWalker {
public:
    QelSceneWalker() = default;
    virtual ~QelSceneWalker();
    QelSceneWalker(const QelSceneWalker&) = delete;
    QelSceneWalker& operator=(const QelSceneWalker&) = delete;

    // Forgets what earlier walks gathered.
    virtual void Reset() = 0;
    // Walks the node and everything below it.
    virtual void VisitNode(QelNode* node);
    // Whether the walk keeps the node.
    virtual bool Accept(QelNode* node) = 0;

    // Records the start node, walks from it and returns the accepted nodes (of every walk since
    // the last Reset).
    const QelArray<QelNode*>& Walk(QelNode* start);

    QelNode* GetStartNode() const { return mStartNode; }
    const QelArray<QelNode*>& GetAcceptedNodes() const { return mAcceptedNodes; }

protected:
    QelNode* mStartNode = nullptr;
    QelArray<QelNode*> mAcceptedNodes;
};
