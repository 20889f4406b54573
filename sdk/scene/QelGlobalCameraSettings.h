// QelGlobalCameraSettings: a scene's seven producer cameras (fixed views every scene has), its
// camera switcher, the name of its default camera and its default viewing mode. A plain record
// owned by its scene, no SDK object. The cameras and their nodes are made in the scene's manager
// without container, so they are no members of the scene: destroying the scene's members never
// reaches them; the record destroys their nodes (and with them the cameras) itself.
// Every operation skips producer cameras that are missing.
#pragma once

#include "sdk/core/QelString.h"

class QelCamera;
class QelCameraSwitcher;
class QelObject;
class QelScene;
class QelStatus;
struct QelVector4;

class QelGlobalCameraSettings {
public:
    // The producer slots, in creation order.
    enum Producer : int {
        kPerspective,
        kFront,
        kBack,
        kLeft,
        kRight,
        kTop,
        kBottom,
        kProducerCount,
    };

    // Creates the producer cameras in the scene's manager.
    explicit QelGlobalCameraSettings(QelScene* scene);
    ~QelGlobalCameraSettings();
    QelGlobalCameraSettings(const QelGlobalCameraSettings&) = delete;
    // Default camera name and viewing mode, and each producer camera present on both sides copies
    // the other's. Neither the switcher nor any camera is created or replaced.
    QelGlobalCameraSettings& operator=(const QelGlobalCameraSettings& other);

    // Null once destroyed.
    QelCamera* GetCameraProducerPerspective() const { return mProducers[kPerspective]; }
    QelCamera* GetCameraProducerFront() const { return mProducers[kFront]; }
    QelCamera* GetCameraProducerBack() const { return mProducers[kBack]; }
    QelCamera* GetCameraProducerLeft() const { return mProducers[kLeft]; }
    QelCamera* GetCameraProducerRight() const { return mProducers[kRight]; }
    QelCamera* GetCameraProducerTop() const { return mProducers[kTop]; }
    QelCamera* GetCameraProducerBottom() const { return mProducers[kBottom]; }
    QelCamera* GetCameraProducer(Producer slot) const;
    QelCameraSwitcher* GetCameraSwitcher() const { return mSwitcher; }
    // The node of the switcher being replaced is destroyed (not recursively).
    void SetCameraSwitcher(QelCameraSwitcher* switcher);

    // Makes the seven cameras, each on its own node, then restores the defaults. Cameras already
    // there are not destroyed first: callers only ask again once all seven getters answer null.
    void CreateProducerCameras();
    // Destroys the nodes of the producer cameras and of the switcher; every pointer ends null.
    void DestroyProducerCameras();
    // Default camera "Producer Perspective", viewing mode 0, and every producer camera back at
    // the table's placement.
    void RestoreDefaultSettings();
    bool IsProducerCamera(const QelCamera* camera) const;
    // A producer camera or the node that holds one.
    bool IsProducerObject(const QelObject* object) const;
    // The named producer camera copies the given camera; false for an unknown name, a null or
    // empty name, a null camera or a missing producer camera.
    bool CopyProducerCamera(const char* name, const QelCamera* camera);

    // Accepts a producer name, "Camera Switcher" or the exact name of a member node of the scene.
    bool SetDefaultCamera(const char* name, QelStatus* status = nullptr);
    const char* GetDefaultCamera() const { return mDefaultCamera.Buffer(); }
    void SetDefaultViewingMode(int mode) { mDefaultViewingMode = mode; }
    int GetDefaultViewingMode() const { return mDefaultViewingMode; }

    // The node names of the producer cameras, by slot.
    static const char* GetProducerName(Producer slot);

private:
    // Reset to class defaults, then the producer values; nothing for a null camera.
    static void SetupProducerCamera(QelCamera* camera, int projection, const QelVector4& position,
                                    const QelVector4& up);

    QelScene* mScene;
    QelString mDefaultCamera;
    int mDefaultViewingMode = 0;
    QelCamera* mProducers[kProducerCount] = {};
    QelCameraSwitcher* mSwitcher = nullptr;
};
