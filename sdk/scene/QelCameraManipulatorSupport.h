// What the camera manipulator reads and writes of its camera: the camera node's translation and
// rotation (the camera's own "Position" without a node), the interest (the target node's
// translation, else "InterestPosition"), the up node's translation and the orientation built from
// the rotation and the node's "PostRotation". Internal to the manipulator's files; allocates nothing.
#pragma once

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelVector4.h"

class QelCamera;
class QelNode;

struct QelCameraManipulatorView {
    QelCamera* camera = nullptr;
    QelNode* node = nullptr;       // the first node holding the camera
    QelNode* targetNode = nullptr; // the node's look-at target
    QelNode* upNode = nullptr;     // the node's up-vector target

    explicit QelCameraManipulatorView(QelCamera* camera);

    bool IsOrthogonal() const;
    double GetZoom() const;
    void SetZoom(double zoom) const;

    QelVector4 GetPosition() const; // w = 1
    void SetPosition(const QelVector4& position) const;
    QelVector4 GetRotation() const;
    void SetRotation(const QelVector4& rotation) const;
    QelVector4 GetInterest() const; // w = 1
    void SetInterest(const QelVector4& interest) const;
    // The zero vector without up node.
    QelVector4 GetUpPosition() const;
    void SetUpPosition(const QelVector4& position) const;
    QelVector4 GetUpVector() const;

    // Gives every property that Update writes a value of its own, so that no later write has to
    // allocate the entry.
    void HoldDrivenValues() const;

    QelAffineMatrix GetOrientation() const;
    void SetOrientation(const QelAffineMatrix& orientation) const;
};

// Rows 0, 1, 2 of the result: back (from the interest towards the position), up and side.
// Returns the distance from position to interest.
double QelCameraManipulatorLookAt(const QelVector4& position, const QelVector4& interest, const QelVector4& up,
                                  QelAffineMatrix& result);

// Each of x, y, z within the tolerance.
inline bool QelCameraManipulatorNear(const QelVector4& a, const QelVector4& b, double tolerance)
{
    return a.Compare(b, tolerance) == 0;
}
