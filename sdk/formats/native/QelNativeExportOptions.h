// The export options the native writers read from the IO settings.
#pragma once

namespace QelNativeExportOptions {

inline constexpr const char* kCacheSize = "Export|AdvOptGrp|Cache|CacheSize";
inline constexpr const char* kAnimation = "Export|AdvOptGrp|Qel|Animation";
inline constexpr const char* kCharacter = "Export|AdvOptGrp|Qel|Character";
inline constexpr const char* kConstraint = "Export|AdvOptGrp|Qel|Constraint";
inline constexpr const char* kModel = "Export|AdvOptGrp|Qel|Model";
inline constexpr const char* kGlobalSettings = "Export|AdvOptGrp|Qel|Global_Settings";
inline constexpr const char* kTexture = "Export|AdvOptGrp|Qel|Texture";
inline constexpr const char* kGobo = "Export|AdvOptGrp|Qel|Gobo";
inline constexpr const char* kPasswordEnable = "Export|AdvOptGrp|Qel|Password_Enable";
inline constexpr const char* kPassword = "Export|AdvOptGrp|Qel|Password";
inline constexpr const char* kCollapseExternals = "Export|AdvOptGrp|Qel|COLLAPSE EXTERNALS";
inline constexpr const char* kCompressArrays = "Export|AdvOptGrp|Qel|Compress_Arrays";
inline constexpr const char* kCompressMinSize = "Export|AdvOptGrp|Qel|Compress_Minsize";
inline constexpr const char* kCompressLevel = "Export|AdvOptGrp|Qel|Compress_Level";
inline constexpr const char* kEmbedded = "Export|AdvOptGrp|Qel|EMBEDDED";
inline constexpr const char* kTemplate = "Export|AdvOptGrp|Qel|Template";
inline constexpr const char* kEmbeddedSkippedProperties = "Export|AdvOptGrp|Qel|Embedded_Skipped_Properties";

} // namespace QelNativeExportOptions
