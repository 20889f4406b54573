// QelCamera: the node attribute that makes a node a camera. Almost all of it is typed properties
// (105, declared from one table in QelCamera.cpp); besides them it keeps the names of the media
// and files of its back and front plates and the up direction it computed last.
// Cameras look along +X of their node; film sizes are inches, focal lengths millimetres.
// Invariants kept by the setters: "NearPlane" <= "FarPlane"; "FilmAspectRatio" is
// "FilmWidth" / "FilmHeight" after every film change made through them.
// The per-frame queries (EvaluatePosition, EvaluateLookAtPosition, EvaluateUpDirection,
// ComputeProjectionMatrix) allocate nothing.
#pragma once

#include "sdk/core/QelMatrix.h"
#include "sdk/core/QelString.h"
#include "sdk/core/QelTime.h"
#include "sdk/core/QelVector4.h"
#include "sdk/scene/QelNodeAttribute.h"

class QelStringList;
class QelTexture;

// "CameraFormat": 0 custom, 1 to 10 the resolution presets.
inline constexpr int kQelCameraFormatCustom = 0;
inline constexpr int kQelCameraFormatCount = 11;
// "AspectRatioMode".
enum QelCameraAspectRatioMode : int {
    kQelCameraWindowSize = 0,
    kQelCameraFixedRatio = 1,
    kQelCameraFixedResolution = 2,
    kQelCameraFixedWidth = 3,
    kQelCameraFixedHeight = 4,
};
// "ApertureMode".
enum QelCameraApertureMode : int {
    kQelCameraHorizontalAndVertical = 0,
    kQelCameraHorizontal = 1,
    kQelCameraVertical = 2,
    kQelCameraFocalLength = 3,
};
// "FilmFormatIndex": 0 the custom film, 1 to 11 the film presets.
inline constexpr int kQelCameraApertureCustom = 0;
inline constexpr int kQelCameraApertureFormatCount = 12;
// "CameraProjectionType".
enum QelCameraProjectionType : int {
    kQelCameraPerspective = 0,
    kQelCameraOrthogonal = 1,
};

inline constexpr int kQelCameraPropertyCount = 105;

class QelCamera : public QelNodeAttribute {
public:
    static QelClassId ClassId;

    static QelCamera* Create(QelManager* manager, const char* name);
    // In the container's manager and connected to the container; null for a null container or one
    // without manager. CreateInContainer is the same creation under the name every class has.
    static QelCamera* Create(QelObject* container, const char* name) { return CreateInContainer(container, name); }
    static QelCamera* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    // Virtual operations.
    QelClassId GetClassId() const override { return ClassId; }
    // From another camera only: names, property values, background media and file names.
    QelObject& Copy(const QelObject& other) override;
    void ConstructProperties(bool first) override;
    QelStringList GetTypeFlags() const override;
    QelAttributeType GetAttributeType() const override { return QelAttributeType::Camera; }

    // Class defaults onto every property; the last up direction becomes (0, 1, 0, 1).
    void Reset();

    // Resolution and pixel ratio.
    int GetFormat() const;
    // A preset 1 to 10 (any other value: "CameraFormat" 0 and nothing else); the aspect mode in
    // force before is kept where it holds ratios. The result of the last write.
    bool SetFormat(int format);
    int GetAspectRatioMode() const;
    // Writes the mode's width and height (kept above each mode's minimum), "CameraFormat" 0, mode.
    bool SetAspect(int mode, double width, double height);
    double GetAspectWidth() const;
    double GetAspectHeight() const;
    double GetPixelRatio() const;
    // Clamped to the property's limits; a changed ratio makes the format custom.
    void SetPixelRatio(double ratio);
    // screenRatio / (width / height), each dimension at least 1.
    static double ComputePixelRatio(unsigned width, unsigned height, double screenRatio);

    // Clipping planes, each clamped to its limits; the other plane follows so near <= far.
    double GetNearPlane() const;
    double GetFarPlane() const;
    void SetNearPlane(double distance);
    void SetFarPlane(double distance);

    // Film (aperture).
    int GetApertureFormat() const;
    // A preset 1 to 11 sets the film; any other value makes it custom. The aspect ratio follows.
    void SetApertureFormat(int format);
    int GetApertureMode() const;
    bool SetApertureMode(int mode);
    double GetFilmWidth() const;
    double GetFilmHeight() const;
    double GetFilmSqueezeRatio() const;
    // A changed value (at least 0.0001) makes the film custom.
    void SetFilmWidth(double width);
    void SetFilmHeight(double height);
    void SetFilmSqueezeRatio(double ratio);

    // Angle of view (degrees) and focal length (millimetres) for the camera's film and aperture
    // mode; 0 for an input of exactly 0. Neither touches "FieldOfView" or "FocalLength".
    double ComputeFieldOfView(double focalLength) const;
    double ComputeFocalLength(double angle) const;

    // Evaluation at a time: through the camera's node when it has one, else its own properties.
    QelVector4 EvaluatePosition(const QelTime& time) const;
    QelVector4 EvaluateLookAtPosition(const QelTime& time) const;
    // Also stored as the last up direction, which the next call compares against to keep the up
    // direction from flipping.
    QelVector4 EvaluateUpDirection(const QelVector4& position, const QelVector4& lookAt, const QelTime& time);
    const QelVector4& GetLastUpDirection() const { return mLastUpDirection; }

    // Projection for a viewport in pixels; the identity for an unusable viewport or camera.
    QelMatrix ComputeProjectionMatrix(int width, int height, bool landscape) const;
    // Depth is camera-space x. The box test rejects only boxes wholly beyond one plane.
    bool IsPointInFrustum(const QelMatrix& worldToScreen, const QelMatrix& worldToCamera,
                          const QelVector4& point) const;
    bool IsBoundingBoxInFrustum(const QelMatrix& worldToScreen, const QelMatrix& worldToCamera,
                                const QelVector4 points[8]) const;
    // world then the camera-axis turn then the projection; the identity when there is none.
    QelMatrix ComputeWorldToScreen(int width, int height, const QelMatrix& world) const;
    // The unit world direction through a pixel (origin at the top left).
    QelVector4 ScreenToWorldDirection(float x, float y, float width, float height, const QelTime& time);

    // Plain property accessors: setters store only a changed value and return the write's result.
    double GetBackgroundAlphaTreshold() const;
    bool SetBackgroundAlphaTreshold(double value);
    bool GetBackPlateFitImage() const;
    bool SetBackPlateFitImage(bool value);
    bool GetBackPlateCrop() const;
    bool SetBackPlateCrop(bool value);
    bool GetBackPlateCenter() const;
    bool SetBackPlateCenter(bool value);
    bool GetBackPlateKeepRatio() const;
    bool SetBackPlateKeepRatio(bool value);
    bool GetShowFrontPlate() const;
    bool SetShowFrontPlate(bool value);
    bool GetFrontPlateFitImage() const;
    bool SetFrontPlateFitImage(bool value);
    bool GetFrontPlateCrop() const;
    bool SetFrontPlateCrop(bool value);
    bool GetFrontPlateCenter() const;
    bool SetFrontPlateCenter(bool value);
    bool GetFrontPlateKeepRatio() const;
    bool SetFrontPlateKeepRatio(bool value);
    double GetForegroundOpacity() const;
    bool SetForegroundOpacity(double value);
    int GetBackPlaneDistanceMode() const;
    bool SetBackPlaneDistanceMode(int mode);
    double GetFrontPlaneDistance() const;
    bool SetFrontPlaneDistance(double value);
    int GetFrontPlaneDistanceMode() const;
    bool SetFrontPlaneDistanceMode(int mode);
    int GetViewFrustumFrontPlaneMode() const;
    bool SetViewFrustumFrontPlaneMode(int mode);
    int GetViewFrustumBackPlaneMode() const;
    bool SetViewFrustumBackPlaneMode(int mode);
    bool GetViewCameraToLookAt() const;
    bool SetViewCameraToLookAt(bool value);
    bool GetViewNearFarPlanes() const;
    bool SetViewNearFarPlanes(bool value);

    // Plate media and files; null empties, and an empty name reads as null.
    void SetBackgroundMediaName(const char* name) { mBackgroundMediaName = name; }
    void SetBackgroundFileName(const char* name) { mBackgroundFileName = name; }
    void SetForegroundMediaName(const char* name) { mForegroundMediaName = name; }
    void SetForegroundFileName(const char* name) { mForegroundFileName = name; }
    const char* GetBackgroundMediaName() const { return NullWhenEmpty(mBackgroundMediaName); }
    const char* GetBackgroundFileName() const { return NullWhenEmpty(mBackgroundFileName); }
    const char* GetForegroundMediaName() const { return NullWhenEmpty(mForegroundMediaName); }
    const char* GetForegroundFileName() const { return NullWhenEmpty(mForegroundFileName); }

    // Front-plate texture: the only source object of "Foreground Texture". False when the camera
    // refuses the change or the connection fails (null connects nothing and answers false).
    bool SetForegroundTexture(QelObject* texture);
    // The source when its class is the one registered as "QelTexture" or derives from it; the
    // cast is instantiated where the texture class is complete.
    template <typename T = QelTexture> T* GetForegroundTexture() const
    {
        return static_cast<T*>(GetForegroundTextureObject());
    }
    QelObject* GetForegroundTextureObject() const;

    // The 105 properties, in member order.
    QelProperty Position, UpVector, InterestPosition, Roll, OpticalCenterX, OpticalCenterY, BackgroundColor;
    QelProperty TurnTable, DisplayTurnTableIcon, UseMotionBlur, UseRealTimeMotionBlur, MotionBlurIntensity;
    QelProperty AspectRatioMode, AspectWidth, AspectHeight, PixelAspectRatio, ApertureMode, GateFit;
    QelProperty FieldOfView, FieldOfViewX, FieldOfViewY, FocalLength, CameraFormat, UseFrameColor, FrameColor;
    QelProperty ShowName, ShowInfoOnMoving, ShowGrid, ShowOpticalCenter, ShowAzimut, ShowTimeCode, ShowAudio;
    QelProperty AudioColor, NearPlane, FarPlane, AutoComputeClipPanes;
    QelProperty FilmWidth, FilmHeight, FilmAspectRatio, FilmSqueezeRatio, FilmFormatIndex, FilmOffsetX, FilmOffsetY;
    QelProperty PreScale, FilmTranslateX, FilmTranslateY, FilmRollPivotX, FilmRollPivotY, FilmRollValue;
    QelProperty FilmRollOrder, ViewCameraToLookAt, ViewFrustumNearFarPlane, ViewFrustumBackPlaneMode;
    QelProperty BackPlaneDistance, BackPlaneDistanceMode, ViewFrustumFrontPlaneMode, FrontPlaneDistance;
    QelProperty FrontPlaneDistanceMode, LockMode, LockInterestNavigation;
    QelProperty BackPlateFitImage, BackPlateCrop, BackPlateCenter, BackPlateKeepRatio, BackgroundAlphaTreshold;
    QelProperty BackPlaneOffsetX, BackPlaneOffsetY, BackPlaneRotation, BackPlaneScaleX, BackPlaneScaleY;
    QelProperty ShowBackplate, BackgroundTexture;
    QelProperty FrontPlateFitImage, FrontPlateCrop, FrontPlateCenter, FrontPlateKeepRatio, ShowFrontplate;
    QelProperty FrontPlaneOffsetX, FrontPlaneOffsetY, FrontPlaneRotation, FrontPlaneScaleX, FrontPlaneScaleY;
    QelProperty ForegroundTexture, ForegroundOpacity;
    QelProperty DisplaySafeArea, DisplaySafeAreaOnRender, SafeAreaDisplayStyle, SafeAreaAspectRatio;
    QelProperty Use2DMagnifierZoom, Magnifier2DZoom, Magnifier2DX, Magnifier2DY;
    QelProperty CameraProjectionType, OrthoZoom, UseRealTimeDOFAndAA, UseDepthOfField, FocusSource;
    QelProperty FocusAngle, FocusDistance, UseAntialiasing, AntialiasingIntensity, AntialiasingMethod;
    QelProperty UseAccumulationBuffer, FrameSamplingCount, FrameSamplingType;

protected:
    QelCamera(QelManager* manager, const char* name);
    ~QelCamera() override;

private:
    static const char* NullWhenEmpty(const QelString& s) { return s.IsEmpty() ? nullptr : s.Buffer(); }
    // The film extent in millimetres that the aperture mode measures angles across.
    double ApertureExtent() const;

    QelString mBackgroundMediaName;
    QelString mBackgroundFileName;
    QelString mForegroundMediaName;
    QelString mForegroundFileName;
    QelVector4 mLastUpDirection;
};

// Creates (or finds) an "Enum"-valued property under the object's root with an empty label; its
// flags and default index are written when forceSet is set or the property is new, and the
// class-declared flag in every case.
QelProperty QelCreateEnumProperty(QelObject* object, const char* name, const QelDataType& dataType,
                                  const int* defaultIndex, bool forceSet, QelPropertyFlags flags);
