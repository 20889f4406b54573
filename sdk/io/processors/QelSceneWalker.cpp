#include "sdk/io/processors/QelSceneWalker.h"

#include "sdk/io/QelNodeWalk.h"

QelSceneWalker::~QelSceneWalker() = default;

const QelArray<QelNode*>& QelSceneWalker::Walk(QelNode* start)
{
    mStartNode = start;
    VisitNode(start);
    return mAcceptedNodes;
}

void QelSceneWalker::VisitNode(QelNode* node)
{
    QelWalkNodeTree(node, [this](QelNode* visited) {
        if (Accept(visited)) mAcceptedNodes.Add(visited);
    });
}
