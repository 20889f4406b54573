// Scene-wide records the native writers write alike: the light settings (ambient light, fog,
// shadow planes), the renderer setting, the "Summary" record, and a character pose's scene written
// in the version-5 layout into the open file.
#pragma once

#include <functional>

class QelAnimStack;
class QelIOSettings;
class QelManager;
class QelNativeFile;
class QelNativeObjectRecords;
class QelNode;
class QelScene;
class QelTakeInfo;
class QelTimeSpan;

// Whether a take's span was given (either end non-zero).
bool QelNativeTakeSpanSet(const QelTimeSpan& span);
// The node holding the scene's camera switcher, or null.
QelNode* QelNativeSwitcherNode(QelScene* scene);

// A take record's "FileName" (its name with blanks and tabs as "_"), "LocalTime" and
// "ReferenceTime" (a span not given is the animation interval of the root and the switcher's node,
// one second when there is none, and is stored in the take) and its "Comments".
void QelWriteNativeTakeTimes(QelNativeFile& file, QelScene* scene, QelAnimStack* stack, QelTakeInfo& take);

// "AmbientRenderSettings", "FogOptions", and "ShadowPlanes" when the scene has a shadow plane.
void QelWriteNativeGlobalLightSettings(QelNativeFile& file, QelScene* scene);
// The contents of "ShadowPlanes": count, planes, use-shadow flag and intensity.
void QelWriteNativeShadowPlanes(QelNativeFile& file, QelScene* scene);
// "RendererSetting": the default camera and viewing mode.
void QelWriteNativeRendererSetting(QelNativeFile& file, QelScene* scene);
// The "Summary" record: template detection (stored into the "Template" option), password flag,
// content counts, scene information and the selected takes as the take finder gives them (null:
// none written for that name).
void QelWriteNativeSummary(QelNativeObjectRecords& records, QelScene* scene, QelIOSettings* settings,
                           int constraintCount, int mediaCount,
                           const std::function<const QelTakeInfo*(const char*)>& findTake);
// The pose's scene as a version-5 export into the file's current block, through a temporary
// exporter sharing the settings: the nine options a pose scene is written without are switched off
// and the file's nested-scene mode on for the write, and all of them restored afterwards, also
// when it fails. False when the export fails or pose scenes nest too deep.
bool QelWriteNativeNestedPoseScene(QelManager* manager, QelIOSettings* settings, QelNativeFile& file,
                                   QelScene* scene);
