// QelNativeReader6: the scene-wide settings of the "Version5" block: ambient light, fog, shadow
// planes, time settings and the renderer's default camera. Every field is optional; a missing one
// leaves the setting as it is.
#include "sdk/formats/native/QelNativeReader6.h"

#include "sdk/core/QelTimeMode.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeReader6Impl.h"
#include "sdk/object/QelColor.h"
#include "sdk/scene/QelGlobalCameraSettings.h"
#include "sdk/scene/QelGlobalLightSettings.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelScene.h"

#include <cstring>

namespace {

// The names version-6 files store producer cameras under, after their "Model::" prefix.
constexpr const char* kProducer6Names[] = {"Producer Perspective", "Producer Top",  "Producer Bottom",
                                          "Producer Front",       "Producer Back", "Producer Right",
                                          "Producer Left",        "Camera Switcher"};

QelString NormalizeProducer6Name(const QelString& name)
{
    static constexpr char kPrefix[] = "Model::";
    const size_t prefix = sizeof(kPrefix) - 1;
    if (name.Length() <= prefix || std::strncmp(name.Buffer(), kPrefix, prefix) != 0) return name;
    const QelString rest = name.Mid(prefix);
    for (const char* producer : kProducer6Names)
        if (rest == producer) return rest;
    return name;
}

// The text after the first "::" (the whole text without one).
QelString AfterFirst6Separator(const char* text)
{
    const char* separator = text ? std::strstr(text, "::") : nullptr;
    return QelString(separator ? separator + 2 : (text ? text : ""));
}

} // namespace

void QelNativeReader6::ReadGlobalSettingsBlock(QelScene* scene)
{
    scene->GetGlobalLightSettings().RestoreDefaultSettings();
    ReadAmbientSettings(scene);
    ReadFogOptions(scene);
    ReadShadowPlanes(scene);
    ReadTimeSettings(scene);
    ReadRendererSetting(scene);
}

void QelNativeReader6::ReadAmbientSettings(QelScene* scene)
{
    QelNativeFile& file = *GetFile();
    if (!file.BeginReadField("AmbientRenderSettings")) return;
    double color[4] = {0.0, 0.0, 0.0, 0.0};
    if (file.BeginReadBlock()) {
        file.ReadDouble4Field("AmbientLightColor", color);
        file.EndReadBlock();
    }
    file.EndReadField();
    scene->GetGlobalLightSettings().SetAmbientColor(QelColor(color[0], color[1], color[2], color[3]));
    if (QelGlobalSettings* settings = scene->GetGlobalSettings())
        settings->SetAmbientColor(QelColor(color[0], color[1], color[2]));
}

void QelNativeReader6::ReadFogOptions(QelScene* scene)
{
    QelNativeFile& file = *GetFile();
    if (!file.BeginReadField("FogOptions")) return;
    QelGlobalLightSettings& light = scene->GetGlobalLightSettings();
    bool enable = false;
    int mode = 0;
    double density = 0.0;
    double start = 0.0;
    double end = 0.0;
    double color[4] = {0.0, 0.0, 0.0, 0.0};
    if (file.BeginReadBlock()) {
        enable = file.ReadBoolField("FlogEnable", false);
        mode = file.ReadIntField("FogMode", 0);
        density = file.ReadDoubleField("FogDensity", 0.0);
        start = file.ReadDoubleField("FogStart", 0.0);
        end = file.ReadDoubleField("FogEnd", 0.0);
        file.ReadDouble4Field("FogColor", color);
        file.EndReadBlock();
    }
    file.EndReadField();
    // The setters keep 0 <= start <= end in the order they run.
    light.SetFogEnable(enable);
    light.SetFogMode(mode);
    light.SetFogDensity(density);
    light.SetFogStart(start);
    light.SetFogEnd(end);
    light.SetFogColor(QelColor(color[0], color[1], color[2], 1.0));
}

void QelNativeReader6::ReadShadowPlanes(QelScene* scene)
{
    QelNativeFile& file = *GetFile();
    QelGlobalLightSettings& light = scene->GetGlobalLightSettings();
    light.RemoveAllShadowPlanes();
    if (!file.BeginReadField("ShadowPlanes")) return;
    if (file.BeginReadBlock()) {
        const int count = file.ReadIntField("Count", 0);
        if (count > 0) {
            // Missing "Plane" fields add nothing, so a large count costs no more than the planes held.
            for (int i = 0; i < count && file.BeginReadField("Plane"); ++i) {
                QelShadowPlane plane;
                plane.origin.x = file.ReadDouble();
                plane.origin.y = file.ReadDouble();
                plane.origin.z = file.ReadDouble();
                plane.normal.x = file.ReadDouble();
                plane.normal.y = file.ReadDouble();
                plane.normal.z = file.ReadDouble();
                plane.enable = file.ReadInt() != 0;
                light.AddShadowPlane(plane);
                file.EndReadField();
            }
            light.SetShadowEnable(file.ReadBoolField("UseShadow", false));
            light.SetShadowIntensity(file.ReadDoubleField("ShadowIntensity", 0.0));
        }
        file.EndReadBlock();
    }
    file.EndReadField();
}

void QelNativeReader6::ReadRendererSetting(QelScene* scene)
{
    QelNativeFile& file = *GetFile();
    QelGlobalSettings* settings = scene->GetGlobalSettings();
    if (!settings || !file.BeginReadField("RendererSetting")) return;
    QelGlobalCameraSettings& cameras = scene->GetGlobalCameraSettings();
    if (file.BeginReadBlock()) {
        const QelString current = settings->GetDefaultCamera();
        const QelString stored = file.ReadStringField("DefaultCamera", current.Buffer());
        const QelString name = NormalizeProducer6Name(AfterFirst6Separator(stored));
        settings->SetDefaultCamera(name);
        cameras.SetDefaultCamera(name);
        cameras.SetDefaultViewingMode(file.ReadIntField("DefaultViewingMode", cameras.GetDefaultViewingMode()));
        file.EndReadBlock();
    }
    file.EndReadField();
}

void QelNativeReader6::ReadTimeSettings(QelScene* scene)
{
    QelNativeFile& file = *GetFile();
    QelGlobalSettings* settings = scene->GetGlobalSettings();
    if (!settings || !file.BeginReadField("Settings")) return;
    if (file.BeginReadBlock()) {
        const QelString rate = file.ReadStringField("FrameRate", "0.0");
        QelTimeMode mode;
        if (rate == "0.0") {
            const int current = QelGetTimeModeFileCode(settings->GetTimeMode());
            mode = QelGetTimeModeFromFileCode(file.ReadIntField("TimeMode", current));
        } else {
            mode = QelGetTimeModeFromName(rate);
        }
        settings->SetTimeMode(mode);
        settings->SetTimeProtocol(file.ReadIntField("TimeFormat", settings->GetTimeProtocol()));
        settings->SetSnapOnFrameMode(file.ReadIntField("SnapOnFrames", settings->GetSnapOnFrameMode()));
        const QelTime start(file.ReadLongLongField("TimeLineStartTime", 0));
        const QelTime stop(file.ReadLongLongField("TimeLineStopTime", QelTime::kTicksPerSecond));
        settings->SetTimeSpan(QelTimeSpan(start, stop));

        const int markers = file.GetFieldInstanceCount("TimeMarker");
        settings->RemoveAllTimeMarkers();
        for (int i = 0; i < markers; ++i) {
            if (!file.BeginReadField("TimeMarker")) break;
            QelTimeMarker marker;
            marker.mName = AfterFirst6Separator(file.ReadString());
            if (file.BeginReadBlock()) {
                marker.mTime = file.ReadTimeField("Time");
                marker.mLoop = file.ReadIntField("Loop", marker.mLoop ? 1 : 0) != 0;
                file.EndReadBlock();
                settings->AddTimeMarker(marker);
            }
            file.EndReadField();
        }
        // The reference index is taken once every marker is there, so that it may name any of
        // them; an index outside the markers is refused by the settings.
        if (settings->GetTimeMarkerCount() > 0)
            settings->SetCurrentTimeMarker(file.ReadIntField("ReferenceTimeIndex", settings->GetCurrentTimeMarker()));
        file.EndReadBlock();
    }
    file.EndReadField();
}
