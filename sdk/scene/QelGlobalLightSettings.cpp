#include "sdk/scene/QelGlobalLightSettings.h"

#include "sdk/core/QelArray.h"
#include "sdk/core/QelMemory.h"
#include "sdk/object/QelStatus.h"

#include <cstring>

struct QelGlobalLightSettings::Record {
    QelColor ambientColor;
    bool fogEnable = false;
    QelColor fogColor;
    int fogMode = 0;
    double fogStart = 0.0;
    double fogEnd = 0.0;
    double fogDensity = 0.0;
    bool shadowEnable = false;
    double shadowIntensity = 0.0;
    QelArray<QelShadowPlane> planes;

    void WriteDefaults()
    {
        ambientColor.Set(0.4, 0.4, 0.4, 0.0);
        fogEnable = false;
        fogColor.Set(1.0, 1.0, 1.0, 0.0);
        fogMode = 0;
        fogStart = 0.3;
        fogEnd = 1000.0;
        fogDensity = 0.002;
        shadowEnable = false;
        shadowIntensity = 0.0;
        planes.Clear();
    }
};

QelGlobalLightSettings::QelGlobalLightSettings()
{
    mRecord = QelNew<Record>();
    RestoreDefaultSettings();
}

QelGlobalLightSettings::~QelGlobalLightSettings() { QelDeleteAndClear(mRecord); }

void QelGlobalLightSettings::RestoreDefaultSettings()
{
    if (mRecord) mRecord->WriteDefaults();
}

QelGlobalLightSettings& QelGlobalLightSettings::operator=(const QelGlobalLightSettings& other)
{
    if (!mRecord || mRecord == other.mRecord) return *this;
    const Record& from = other.mRecord ? *other.mRecord : *Defaults();
    Record& to = *mRecord;
    to.ambientColor = QelColor(from.ambientColor[0], from.ambientColor[1], from.ambientColor[2], from.ambientColor[3]);
    to.fogEnable = from.fogEnable;
    to.fogColor = QelColor(from.fogColor[0], from.fogColor[1], from.fogColor[2], from.fogColor[3]);
    to.fogMode = from.fogMode;
    to.fogStart = from.fogStart;
    to.fogEnd = from.fogEnd;
    to.fogDensity = from.fogDensity;
    to.shadowEnable = from.shadowEnable;
    to.shadowIntensity = from.shadowIntensity;
    const int count = from.planes.GetCount();
    // A list that cannot take the other's planes is left empty rather than half copied.
    if (!to.planes.Resize(count)) {
        to.planes.Clear();
        return *this;
    }
    if (count > 0)
        std::memcpy(static_cast<void*>(to.planes.GetArray()), from.planes.GetArray(),
                    size_t(count) * sizeof(QelShadowPlane));
    return *this;
}

// -------------------------------------------------------------------------------------------------
// Ambient and fog

void QelGlobalLightSettings::SetAmbientColor(const QelColor& color)
{
    if (mRecord) mRecord->ambientColor.Set(color[0], color[1], color[2], color[3]);
}

QelColor QelGlobalLightSettings::GetAmbientColor() const
{
    return (mRecord ? mRecord : Defaults())->ambientColor;
}

void QelGlobalLightSettings::SetFogEnable(bool enable)
{
    if (mRecord) mRecord->fogEnable = enable;
}

bool QelGlobalLightSettings::GetFogEnable() const { return (mRecord ? mRecord : Defaults())->fogEnable; }

void QelGlobalLightSettings::SetFogColor(const QelColor& color)
{
    if (mRecord) mRecord->fogColor.Set(color[0], color[1], color[2], color[3]);
}

QelColor QelGlobalLightSettings::GetFogColor() const { return (mRecord ? mRecord : Defaults())->fogColor; }

void QelGlobalLightSettings::SetFogMode(int mode)
{
    if (mRecord) mRecord->fogMode = mode;
}

int QelGlobalLightSettings::GetFogMode() const { return (mRecord ? mRecord : Defaults())->fogMode; }

void QelGlobalLightSettings::SetFogDensity(double density)
{
    if (mRecord) mRecord->fogDensity = density;
}

double QelGlobalLightSettings::GetFogDensity() const
{
    return (mRecord ? mRecord : Defaults())->fogDensity;
}

void QelGlobalLightSettings::SetFogStart(double start)
{
    if (!mRecord) return;
    if (start > mRecord->fogEnd)
        mRecord->fogStart = mRecord->fogEnd;
    else if (start < 0.0)
        mRecord->fogStart = 0.0;
    else
        mRecord->fogStart = start;
}

double QelGlobalLightSettings::GetFogStart() const { return (mRecord ? mRecord : Defaults())->fogStart; }

void QelGlobalLightSettings::SetFogEnd(double end)
{
    if (!mRecord) return;
    mRecord->fogEnd = mRecord->fogStart > end ? mRecord->fogStart : end;
}

double QelGlobalLightSettings::GetFogEnd() const { return (mRecord ? mRecord : Defaults())->fogEnd; }

// -------------------------------------------------------------------------------------------------
// Shadows

void QelGlobalLightSettings::SetShadowEnable(bool enable)
{
    if (mRecord) mRecord->shadowEnable = enable;
}

bool QelGlobalLightSettings::GetShadowEnable() const
{
    return (mRecord ? mRecord : Defaults())->shadowEnable;
}

void QelGlobalLightSettings::SetShadowIntensity(double intensity)
{
    if (!mRecord) return;
    if (intensity < 0.0)
        intensity = 0.0;
    else if (intensity > 300.0)
        intensity = 300.0;
    mRecord->shadowIntensity = intensity;
}

double QelGlobalLightSettings::GetShadowIntensity() const
{
    return (mRecord ? mRecord : Defaults())->shadowIntensity;
}

int QelGlobalLightSettings::GetShadowPlaneCount() const { return mRecord ? mRecord->planes.GetCount() : 0; }

QelShadowPlane* QelGlobalLightSettings::GetShadowPlane(int index, QelStatus* status)
{
    if (status) status->Clear();
    if (mRecord && index >= 0 && index < mRecord->planes.GetCount()) return &mRecord->planes[index];
    if (status) status->SetCode(kQelStatusIndexOutOfRange);
    return nullptr;
}

int QelGlobalLightSettings::AddShadowPlane(const QelShadowPlane& plane)
{
    return mRecord ? mRecord->planes.Add(plane) : -1;
}

void QelGlobalLightSettings::RemoveAllShadowPlanes()
{
    if (mRecord) mRecord->planes.Clear();
}

const QelGlobalLightSettings::Record* QelGlobalLightSettings::Defaults()
{
    // Built on first use and never grows a plane list, so it owns no storage.
    static const QelGlobalLightSettings::Record defaults = [] {
        QelGlobalLightSettings::Record record;
        record.WriteDefaults();
        return record;
    }();
    return &defaults;
}
