// QelWalkNodeTree: the depth-first walk of a node tree that the naming code shares: a node
// before its children, children in index order, the child count read again at every step (so a
// visit may add or rename children). enter(node) runs when a node is reached, leave(node) after
// its subtree. The walk keeps its own stack: files can describe hierarchies of any depth.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/scene/QelNode.h"

template <typename Enter, typename Leave> void QelWalkNodeTree(QelNode* start, Enter&& enter, Leave&& leave)
{
    if (!start) return;
    struct Frame {
        QelNode* node;
        int next;
    };
    QelArray<Frame> stack;
    enter(start);
    stack.Add(Frame{start, 0});
    while (stack.GetCount() > 0) {
        Frame& top = stack[stack.GetCount() - 1];
        if (top.next < top.node->GetChildCount()) {
            QelNode* child = top.node->GetChild(top.next++);
            if (!child) continue;
            enter(child);
            // When the stack cannot grow the child's subtree is skipped, never walked past its end.
            if (stack.Add(Frame{child, 0}) < 0) leave(child);
        } else {
            leave(top.node);
            stack.RemoveLast();
        }
    }
}

template <typename Enter> void QelWalkNodeTree(QelNode* start, Enter&& enter)
{
    QelWalkNodeTree(start, enter, [](QelNode*) {});
}
