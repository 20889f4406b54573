// QelVideo: a media clip (a movie file or an image sequence) used as the picture of a file
// texture, the image of a light or the description of a binding table. File name, frame range,
// rate, play settings and image size are properties; the relative file name, the mip-map and
// original-format switches and the original file name are plain members.
// A clip is a source object of what uses it. Its file names and those of the first file texture
// it feeds stay equal in both directions: each side hands a changed name to the other only when
// the other's differs, so an exchange ends as soon as both hold the same name.
#pragma once

#include "sdk/core/QelString.h"
#include "sdk/core/QelTime.h"
#include "sdk/object/QelObject.h"

// "InterlaceMode".
enum QelVideoInterlaceMode : int {
    kQelVideoInterlaceNone = 0,
    kQelVideoInterlaceFields = 1,
    kQelVideoInterlaceHalfEven = 2,
    kQelVideoInterlaceHalfOdd = 3,
    kQelVideoInterlaceFullEven = 4,
    kQelVideoInterlaceFullOdd = 5,
    kQelVideoInterlaceFullEvenOdd = 6,
};
// "AccessMode".
enum QelVideoAccessMode : int {
    kQelVideoAccessDisk = 0,
    kQelVideoAccessMemory = 1,
    kQelVideoAccessDiskAsync = 2,
};

inline constexpr int kQelVideoPropertyCount = 15;

class QelVideo : public QelObject {
public:
    static QelClassId ClassId;

    static QelVideo* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelVideo* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    // Virtual operations.
    QelClassId GetClassId() const override { return ClassId; }
    // From another clip of exactly this class: names, values and the plain members.
    QelObject& Copy(const QelObject& other) override;
    void Construct(const QelObject* source) override;
    void ConstructProperties(bool first) override;
    // "Clip".
    QelStringList GetTypeFlags() const override;
    // Once connected from the user's side, hands the clip's names to the file texture, light or
    // binding-table description it now feeds.
    bool ConnectNotify(const QelConnectEvent& event) override;

    // File names. False (nothing changed) for a null or empty name; a changed name is passed on
    // to the first file texture the clip feeds.
    QelString GetFileName() const;
    bool SetFileName(const char* name);
    const char* GetRelativeFileName() const { return mRelativeFileName.Buffer(); }
    bool SetRelativeFileName(const char* name);

    // Typed properties; setters store only a changed value.
    bool GetImageSequence() const;
    void SetImageSequence(bool value);
    int GetImageSequenceOffset() const;
    void SetImageSequenceOffset(int value);
    // Written by the file readers through the properties themselves.
    double GetFrameRate() const;
    int GetLastFrame() const;
    int GetWidth() const;
    int GetHeight() const;
    int GetStartFrame() const;
    void SetStartFrame(int value);
    int GetStopFrame() const;
    void SetStopFrame(int value);
    double GetPlaySpeed() const;
    void SetPlaySpeed(double value);
    QelTime GetOffset() const;
    void SetOffset(const QelTime& value);
    bool GetFreeRunning() const;
    void SetFreeRunning(bool value);
    bool GetLoop() const;
    void SetLoop(bool value);
    int GetInterlaceMode() const;
    void SetInterlaceMode(int value);
    int GetAccessMode() const;
    void SetAccessMode(int value);

    // Plain members.
    bool GetUseMipMap() const { return mUseMipMap; }
    void SetUseMipMap(bool value) { mUseMipMap = value; }
    bool GetOriginalFormat() const { return mOriginalFormat; }
    void SetOriginalFormat(bool value) { mOriginalFormat = value; }
    const char* GetOriginalFilename() const { return mOriginalFilename.Buffer(); }
    void SetOriginalFilename(const char* name) { mOriginalFilename = name; }
    // Mip-map off, original format on, no original file name.
    void Reset();

    QelProperty ImageSequence, ImageSequenceOffset, FrameRate, LastFrame, Width, Height;
    QelProperty Path; // the absolute file name
    QelProperty StartFrame, StopFrame, PlaySpeed, Offset, InterlaceMode, FreeRunning, Loop, AccessMode;

protected:
    QelVideo(QelManager* manager, const char* name);
    ~QelVideo() override;

private:
    bool mUseMipMap = false;
    bool mOriginalFormat = true;
    QelString mOriginalFilename;
    QelString mRelativeFileName;
};
