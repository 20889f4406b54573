// QelGlobalSettings: what applies to a scene as a whole: its axis system, its unit and the unit
// and up axis it had before conversion, the ambient colour, the default camera, the time settings
// and a list of named time markers. Everything lives in properties (file type "GlobalSettings");
// the typed operations are thin layers over them. Marker i is the "ZString" child "i" of
// "TimeMarker", holding name|ticks|loop; the marker count is a cache kept in step by the marker
// operations and recounted from the children when it reads 0. A unit scale factor that is zero,
// negative or not finite is never handed out: setters refuse it and getters report centimetres.
#pragma once

#include "sdk/core/QelString.h"
#include "sdk/core/QelTime.h"
#include "sdk/core/QelTimeSpan.h"
#include "sdk/object/QelObject.h"
#include "sdk/scene/QelAxisSystem.h"
#include "sdk/scene/QelSystemUnit.h"

class QelColor;
class QelStatus;

struct QelTimeMarker {
    QelString mName;
    QelTime mTime;
    bool mLoop = false;
};

class QelGlobalSettings : public QelObject {
public:
    static QelClassId ClassId;

    static QelGlobalSettings* Create(QelManager* manager, const char* name);
    // Null without container or manager.
    static QelGlobalSettings* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    // Values, axis system and markers of a different settings object of exactly this class.
    QelObject& Copy(const QelObject& other) override;
    void Construct(const QelObject* source) override;
    void ConstructProperties(bool first) override;

    // Axis system and units.
    void SetAxisSystem(const QelAxisSystem& axisSystem);
    QelAxisSystem GetAxisSystem() const;
    void SetOriginalUpAxis(const QelAxisSystem& axisSystem);
    // 0, 1 or 2; -1 when none is recorded (or the stored value is out of range).
    int GetOriginalUpAxis() const;
    // Only the scale factor is stored; false (and nothing written) for one that is zero,
    // negative or not finite.
    bool SetSystemUnit(const QelSystemUnit& unit);
    QelSystemUnit GetSystemUnit() const;
    bool SetOriginalSystemUnit(const QelSystemUnit& unit);
    QelSystemUnit GetOriginalSystemUnit() const;

    // Other settings.
    // Red, green and blue as given (alpha is not stored).
    void SetAmbientColor(const QelColor& color);
    // Each component limited to 0..1, alpha 1.
    QelColor GetAmbientColor() const;
    bool SetDefaultCamera(const char* name);
    QelString GetDefaultCamera() const;
    void SetTimeMode(QelTimeMode mode);
    // A stored 0 gives the process-wide mode, and Frames30 when that is 0 too.
    QelTimeMode GetTimeMode() const;
    void SetTimeProtocol(int protocol);
    // A stored 2 gives the process-wide protocol, and 1 (frame count) when that is 2 too.
    int GetTimeProtocol() const;
    void SetSnapOnFrameMode(int mode);
    int GetSnapOnFrameMode() const;
    void SetTimeSpan(const QelTimeSpan& span);
    QelTimeSpan GetTimeSpan() const;
    void SetCustomFrameRate(double rate);
    // The stored rate when the mode (0 resolved to the process-wide one) is Custom, else -1.
    double GetCustomFrameRate() const;

    // Time markers. Status codes: 1 no "TimeMarker" property, an unreadable marker or a child
    // that cannot be made; 4 an index out of range.
    int GetTimeMarkerCount() const;
    QelTimeMarker GetTimeMarker(int index, QelStatus* status = nullptr) const;
    void AddTimeMarker(const QelTimeMarker& marker, QelStatus* status = nullptr);
    void SetTimeMarker(int index, const QelTimeMarker& marker, QelStatus* status = nullptr);
    void RemoveAllTimeMarkers();
    // -1 (none) up to the marker count - 1; code 4 and false otherwise.
    bool SetCurrentTimeMarker(int index, QelStatus* status = nullptr);
    int GetCurrentTimeMarker() const;

protected:
    QelGlobalSettings(QelManager* manager, const char* name) : QelObject(manager, name) {}
    ~QelGlobalSettings() override = default;

private:
    enum { kPropertyCount = 18 };
    void WriteAxisSystem();
    void WriteMarker(int index, const QelTimeMarker& marker, QelStatus* status, bool add);

    // "UpAxis" ... "CustomFrameRate", in declaration order.
    QelProperty mProperties[kPropertyCount];
    mutable QelAxisSystem mAxisSystem;
    mutable int mTimeMarkerCount = 0;
    QelProperty mTimeMarker;
    QelProperty mCurrentTimeMarker;
};
