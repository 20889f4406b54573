// What the camera manipulator reads and writes of its camera: the camera node's translation and
// rotation (the camera's own "Position" without a node), the interest (the target node's
// translation, else "InterestPosition"), the up node's translation and the orientation built from
// the rotation and the node's "PostRotation". Node values are written together with the channel
// values of their curve node in the first layer of the scene's current animation stack, when there
// is one, so that evaluation sees what was written. Internal to the camera's and the manipulator's
// files.
#pragma once

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelVector4.h"

class QelAnimCurveNode;
class QelCamera;
class QelNode;
class QelProperty;
class QelTime;

// The property's curve node in the first layer of the current animation stack (the first stack
// when none is current) of its owner's scene; never made. Null when the owner is in no scene or
// nothing animates the property there.
QelAnimCurveNode* QelCameraCurrentCurveNode(const QelProperty& property);
// The number property's value at the time through its owner's evaluator (its scene's, else the
// manager's default one), all layers of the current stack blended, evaluated afresh; the stored
// value when there is no evaluator.
double QelCameraEvaluateNumber(const QelProperty& property, const QelTime& time);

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

    // Gives every property that Update writes a value of its own, and looks up their curve nodes
    // once, so that no later write has to allocate the entry or the evaluator's record.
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
