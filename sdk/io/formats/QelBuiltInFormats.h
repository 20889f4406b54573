// The built-in formats' shared data: the native writers' version tables (versions, labels and
// compatibility texts, parallel, newest first) and the options callbacks every built-in
// registration carries. Internal to the registry and the IO settings code.
#pragma once

class QelIOSettings;

// Null-terminated.
extern const char* const kQelCurrentNativeVersions[];
extern const char* const kQelCurrentNativeVersionLabels[];
extern const char* const kQelCurrentNativeCompatibility[];
extern const char* const kQelOlderNativeVersions[];
extern const char* const kQelOlderNativeVersionLabels[];
extern const char* const kQelOlderNativeCompatibility[];

// Options callbacks, one per format group.
namespace QelFormatOptions {
void NativeImport(QelIOSettings* settings);
void NativeExport(QelIOSettings* settings);
void DxfImport(QelIOSettings* settings);
void DxfExport(QelIOSettings* settings);
void ObjImport(QelIOSettings* settings);
void ObjExport(QelIOSettings* settings);
void UlvImport(QelIOSettings* settings);
void ColladaExport(QelIOSettings* settings);
// The motion base groups; the format groups below run them first.
void MotionBaseImport(QelIOSettings* settings);
void MotionBaseExport(QelIOSettings* settings);
void BvhImport(QelIOSettings* settings);
void BvhExport(QelIOSettings* settings);
void HtrImport(QelIOSettings* settings);
void HtrExport(QelIOSettings* settings);
void TrcImport(QelIOSettings* settings);
void TrcExport(QelIOSettings* settings);
void AsfImport(QelIOSettings* settings);
void AsfExport(QelIOSettings* settings);
void AmcImport(QelIOSettings* settings);
void AmcExport(QelIOSettings* settings);
} // namespace QelFormatOptions
