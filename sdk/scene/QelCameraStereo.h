// QelCameraStereo: a camera that drives a rig of two eye cameras, held as the source objects of
// "LeftCamera" and "RightCamera". From the stereo mode, the interaxial separation, the
// zero-parallax distance and the toe-in it computes each eye's offset from the rig and each eye's
// horizontal film offset; it can tie the eyes' optical properties to its own. The eye cameras are
// separate objects of the manager: destroying one only leaves its property without source.
#pragma once

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/scene/QelCamera.h"

// "Stereo".
enum QelCameraStereoMode : int {
    kQelCameraStereoNone = 0,
    kQelCameraStereoConverged = 1,
    kQelCameraStereoOffAxis = 2,
    kQelCameraStereoParallel = 3,
};

inline constexpr int kQelCameraStereoPropertyCount = 10;

class QelCameraStereo : public QelCamera {
public:
    static QelClassId ClassId;

    static QelCameraStereo* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelCameraStereo* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    // Virtual operations; copying is the camera's (every property value, the stereo ones too).
    QelClassId GetClassId() const override { return ClassId; }
    void ConstructProperties(bool first) override;
    QelStringList GetTypeFlags() const override;
    QelAttributeType GetAttributeType() const override { return QelAttributeType::CameraStereo; }

    // Class defaults onto every property; unlike the camera's, the last up direction stays.
    void Reset();

    // Each makes the camera the property's only source when the change is allowed. True in every
    // case, as callers of the rig never look at the answer.
    bool SetLeftCamera(QelObject* camera);
    bool SetRightCamera(QelObject* camera);
    // The first source when it is a camera (or derives from one); null otherwise.
    QelCamera* GetLeftCamera() const;
    QelCamera* GetRightCamera() const;

    // The eye's offset from the rig: shifted along X by half the separation, turned about Y by the
    // toe-in (and, converged, by the angle that meets at the zero-parallax distance).
    QelAffineMatrix GetLeftCameraLocalMatrix() const;
    QelAffineMatrix GetRightCameraLocalMatrix() const;
    // The local matrix, then the node's global transform at time 0; the identity without node.
    QelAffineMatrix GetLeftCameraGlobalMatrix() const;
    QelAffineMatrix GetRightCameraGlobalMatrix() const;
    // The eye's horizontal film offset (inches) for the mode; 0 without that eye's camera.
    double ComputeLeftFilmOffsetX() const;
    double ComputeRightFilmOffsetX() const;

    // Connects this camera's focal length, clip planes and film properties as sources of the same
    // properties of both eyes (left first). False, nothing connected, when an eye is missing.
    bool ConnectProperties();

    // The 10 properties, in member order.
    QelProperty Stereo, InteraxialSeparation, ZeroParallax, ToeInAdjust, FilmOffsetRightCam, FilmOffsetLeftCam;
    QelProperty RightCamera, LeftCamera, PrecompFileName, RelativePrecompFileName;

protected:
    QelCameraStereo(QelManager* manager, const char* name) : QelCamera(manager, name) {}
    ~QelCameraStereo() override;

private:
    bool SetEye(QelProperty& property, QelObject* camera);
    QelCamera* GetEye(const QelProperty& property) const;
    QelAffineMatrix EyeLocalMatrix(double side) const;
    QelAffineMatrix EyeGlobalMatrix(double side) const;
};
