// QelGlobalLightSettings: a scene's ambient colour, fog and shadow settings with its shadow planes.
// Plain data behind one pointer to a record from the SDK allocator: no properties, no connections.
// Invariants kept by the setters: colour components within 0..1, 0 <= fog start <= fog end as far as
// each setter sees, 0 <= shadow intensity <= 300. When the record could not be allocated the
// getters answer the defaults and the setters do nothing.
#pragma once

#include "sdk/core/QelVector4.h"
#include "sdk/object/QelColor.h"

class QelStatus;

struct QelShadowPlane {
    bool enable = true;
    QelVector4 origin{0.0, 0.0, 0.0, 0.0};
    QelVector4 normal{0.0, 1.0, 0.0, 0.0};
};

class QelGlobalLightSettings {
public:
    QelGlobalLightSettings();
    ~QelGlobalLightSettings();
    // Two instances never share a record: only assignment copies.
    QelGlobalLightSettings(const QelGlobalLightSettings&) = delete;
    // Colours through the limiting set, the other values as they stand, planes resized to exactly
    // the other's count and copied.
    QelGlobalLightSettings& operator=(const QelGlobalLightSettings& other);

    // Defaults, and no shadow planes (the list's storage is freed).
    void RestoreDefaultSettings();

    void SetAmbientColor(const QelColor& color);
    QelColor GetAmbientColor() const;

    void SetFogEnable(bool enable);
    bool GetFogEnable() const;
    void SetFogColor(const QelColor& color);
    QelColor GetFogColor() const;
    void SetFogMode(int mode);
    int GetFogMode() const;
    void SetFogDensity(double density);
    double GetFogDensity() const;
    // Above the end gives the end; negative gives 0.
    void SetFogStart(double start);
    double GetFogStart() const;
    // Below the start gives the start.
    void SetFogEnd(double end);
    double GetFogEnd() const;

    void SetShadowEnable(bool enable);
    bool GetShadowEnable() const;
    // Limited to 0..300.
    void SetShadowIntensity(double intensity);
    double GetShadowIntensity() const;

    int GetShadowPlaneCount() const;
    // The stored plane, valid until the list changes; null (and status code 4) out of range.
    QelShadowPlane* GetShadowPlane(int index, QelStatus* status = nullptr);
    // The new plane's index, -1 when the list cannot grow.
    int AddShadowPlane(const QelShadowPlane& plane);
    void RemoveAllShadowPlanes();

private:
    struct Record;
    // What the getters answer when the record could not be allocated.
    static const Record* Defaults();
    Record* mRecord = nullptr;
};
