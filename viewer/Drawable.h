// The draw-object interface the renderer works with: evaluate at a time, draw in the current pass,
// and the four questions that sort an object into the renderer's lists. `valid` says construction
// found nothing it cannot draw (it never becomes true again); `ready` says a texture or material
// has something to bind. `parents` are the node draw objects holding this object as an attribute,
// in the order the nodes were built; a shared object is drawn once per parent.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelTime.h"
#include "viewer/Object.h"

namespace Tessarin {

class Node;
class Renderer;
class Viewport;

class Drawable : public Object {
public:
    Drawable(QelObject* sdkObject, Viewport* viewport);
    ~Drawable() override;

    virtual bool Evaluate(const QelTime& time) = 0;
    virtual bool Draw() = 0;
    // Called once by the factory after construction.
    virtual bool Initialize() { return valid; }
    virtual bool IsLight() const { return false; }
    virtual bool IsGeometry() const { return false; }
    virtual bool IsOverlay() const { return false; }
    virtual bool IsTransparent() const { return false; }

    bool IsValid() const { return valid; }
    bool IsReady() const { return ready; }
    Viewport* GetViewport() const { return viewport; }
    // The viewport's renderer; null without viewport.
    Renderer* GetRenderer() const;

    int GetParentCount() const { return parents.GetCount(); }
    Node* GetParent(int index) const { return parents.GetAt(index); }
    bool AddParent(Node* node) { return parents.Add(node) >= 0; }

protected:
    bool valid = true;
    bool ready = true;
    Viewport* viewport;
    QelArray<Node*> parents;
};

} // namespace Tessarin
