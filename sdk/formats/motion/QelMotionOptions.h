// The option keys of the motion-capture readers and writers in the IO settings, and the defaults
// their code passes when an option is missing.
#pragma once

namespace QelMotionOptions {

inline constexpr const char* kImportStart = "Import|AdvOptGrp|FileFormat|Motion_Base|MotionStart";
inline constexpr const char* kImportFrameCount = "Import|AdvOptGrp|FileFormat|Motion_Base|MotionFrameCount";
inline constexpr const char* kImportFrameRate = "Import|AdvOptGrp|FileFormat|Motion_Base|MotionFrameRate";
inline constexpr const char* kBvhReferenceNode = "Import|AdvOptGrp|FileFormat|Biovision_BVH|MotionCreateReferenceNode";
inline constexpr const char* kHtrReferenceNode =
    "Import|AdvOptGrp|FileFormat|MotionAnalysis_HTR|MotionCreateReferenceNode";
inline constexpr const char* kHtrBaseTInOffset = "Import|AdvOptGrp|FileFormat|MotionAnalysis_HTR|MotionBaseTInOffset";
inline constexpr const char* kHtrBaseRInPrerotation =
    "Import|AdvOptGrp|FileFormat|MotionAnalysis_HTR|MotionBaseRInPrerotation";

inline constexpr const char* kExportStart = "Export|AdvOptGrp|FileFormat|Motion_Base|MotionStart";
inline constexpr const char* kExportFrameCount = "Export|AdvOptGrp|FileFormat|Motion_Base|MotionFrameCount";
inline constexpr const char* kExportFromGlobalPosition =
    "Export|AdvOptGrp|FileFormat|Motion_Base|MotionFromGlobalPosition";
inline constexpr const char* kBvhTranslation = "Export|AdvOptGrp|FileFormat|Biovision_BVH|MotionTranslation";

inline constexpr const char* kImportBase = "Import|AdvOptGrp|FileFormat|Motion_Base|";
inline constexpr const char* kExportBase = "Export|AdvOptGrp|FileFormat|Motion_Base|";
inline constexpr const char* kExportFrameRate = "Export|AdvOptGrp|FileFormat|Motion_Base|MotionFrameRate";
inline constexpr const char* kAsfImportGroup = "Import|AdvOptGrp|FileFormat|Acclaim_ASF|";
inline constexpr const char* kAmcImportGroup = "Import|AdvOptGrp|FileFormat|Acclaim_AMC|";
inline constexpr const char* kAsfExportGroup = "Export|AdvOptGrp|FileFormat|Acclaim_ASF|";
inline constexpr const char* kAmcExportGroup = "Export|AdvOptGrp|FileFormat|Acclaim_AMC|";

// The directions of the IO settings' motion records.
inline constexpr int kImport = 0;
inline constexpr int kExport = 1;

} // namespace QelMotionOptions
