// QelCameraManipulator: drives the camera connected to its "Camera" property from pointer input.
// Orbit, dolly and pan only move targets (position, interest, up-node position, orientation and
// orthographic zoom); Update, called every frame, moves the camera towards them, smoothly or at
// once, and writes the camera's node, its target node, its up node and "OrthoZoom" (node values
// together with the channel values of their curve nodes in the current animation layer).
// Invariants: the perspective dolly never passes within one unit of the interest, the target zoom
// never falls below 0.001, every operation does nothing while no camera is connected, and Update
// allocates nothing.
#pragma once

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelTime.h"
#include "sdk/core/QelVector4.h"
#include "sdk/object/QelObject.h"

class QelCamera;
class QelNode;

// The interactive operations.
enum QelCameraManipulatorOperation : int {
    kQelManipulateNone = 0,
    kQelManipulateOrbit = 1,
    kQelManipulateDolly = 2,
    kQelManipulatePan = 3,
    kQelManipulatePanAndDolly = 4,
};

class QelCameraManipulator : public QelObject {
public:
    static QelClassId ClassId;

    static QelCameraManipulator* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelCameraManipulator* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    // Virtual operations.
    QelClassId GetClassId() const override { return ClassId; }
    // Not savable; the targets start from the camera (none yet).
    void Construct(const QelObject* source) override;
    void ConstructProperties(bool first) override;
    // With "Restore" the camera gets back what it had when it was connected.
    void Destruct(bool recursive) override;
    // Refuses a camera that animation drives (its "Roll", or the transform of its node or of an
    // ancestor), and turns changes of "Camera" into its set request and value set.
    bool ConnectNotify(const QelConnectEvent& event) override;
    // "Camera": the set request restores the current camera ("Restore"); the value set saves a
    // new camera's values, turns it towards its interest and re-reads the targets.
    bool PropertyNotify(QelPropertyNotifyType type, QelProperty& property) override;

    // Pointer input. An orbit of an orthogonal camera pans and zooms instead.
    void BeginOperation(int operation, float x, float y);
    void Move(float x, float y, float z);
    void EndOperation() { mOperation = kQelManipulateNone; }
    int GetOperation() const { return mOperation; }
    // Begin at (0, 0), move to (dx, dy, dz), end.
    void Operate(int operation, float dx, float dy, float dz);

    // Moves the camera towards the targets; at once without "Smooth" or for an elapsed time of 0.
    void Update(const QelTime& elapsed);

    // Aim the targets at the bounding box of the shown (or the selected) nodes of the scene this
    // manipulator belongs to; false, with the targets unchanged, when there is no box.
    bool FrameAll(const QelTime& time);
    bool FrameSelected(const QelTime& time);
    // Moves the targets so that the nearest node hit under the pixel becomes the interest.
    void FocusOnPoint(float x, float y, bool flag, const QelTime& time);

    // Re-reads every target from the camera.
    void Reset();
    // Turns the camera node towards the interest, "UpVector" up.
    void AlignCameraToInterest();

    QelProperty Camera, ViewportWidth, ViewportHeight, Smooth, SmoothSpeed, InvertX, InvertY, Restore;

protected:
    QelCameraManipulator(QelManager* manager, const char* name);
    ~QelCameraManipulator() override;

private:
    QelCamera* GetCamera() const;
    bool Frame(const QelTime& time, bool selectedOnly);
    // The camera position framing the box from the direction of shifted, with the lens and clip
    // planes the camera has at the time.
    QelVector4 ComputeFramingPosition(QelCamera* camera, const QelVector4& lower, const QelVector4& upper,
                                      const QelVector4& centre, const QelVector4& shifted, const QelTime& time,
                                      bool& ok);
    // The perspective dolly's limit: a candidate past or within one unit of the interest becomes
    // one unit in front of it, on the side the operation started from.
    QelVector4 LimitDolly(const QelVector4& candidate) const;
    void SaveCamera(QelCamera* camera);
    void RestoreCamera(QelCamera* camera);

    int mOperation = kQelManipulateNone;
    float mStartX = 0.0f, mStartY = 0.0f, mStartZ = 0.0f;
    float mLastX = 0.0f, mLastY = 0.0f, mLastZ = 0.0f;
    QelVector4 mStartPosition;
    QelVector4 mSideAxis, mUpAxis, mBackAxis;
    bool mUpsideDown = false;
    double mTargetZoom = 0.0;
    QelVector4 mTargetPosition;
    QelVector4 mTargetInterest;
    QelVector4 mTargetUpPosition;
    QelAffineMatrix mTargetOrientation;
    QelVector4 mSavedPosition, mSavedRotation, mSavedInterest;
    // The camera the last value set of "Camera" took (not owned; compared only). A caller that
    // notifies around its own connection change is then not served twice.
    const QelCamera* mHandledCamera = nullptr;
    bool mDestructing = false; // connection changes made by the teardown are not camera changes
};
