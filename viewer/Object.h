// The base of every draw object: the SDK object it was made for. A draw object is attached to its
// SDK object through the object's user data, keyed by the object's unique id, so each SDK object
// has at most one draw object and finding it is one lookup. The destructor clears the entry (the
// entry itself stays), so an SDK object never points at a dead draw object.
#pragma once

class QelObject;

namespace Tessarin {

class Object {
public:
    // Attaches itself to the SDK object when one is given.
    explicit Object(QelObject* sdkObject);
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    QelObject* GetSdkObject() const { return sdkObject; }

    // The draw object attached to the SDK object; null for none (or a null object).
    static Object* GetAttached(const QelObject* object);

protected:
    QelObject* sdkObject;
};

// Deletes the draw objects of the object and of everything reachable from it through source
// connections, each exactly once, and marks every visited object so that a cycle ends the walk
// and a later walk from another root skips what is already released. The SDK objects must be
// destroyed afterwards: the mark is not a draw object.
void ReleaseDrawObjects(QelObject* root);

} // namespace Tessarin
