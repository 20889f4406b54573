// The option groups of the built-in formats, added by their registrations' options callbacks after
// the default trees. The callbacks that run for several registry entries (native import and
// export, the two motion base groups) stop when their group exists already.
#include "sdk/core/QelTime.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/formats/QelBuiltInFormats.h"
#include "sdk/io/formats/QelOptionTable.h"

namespace QelFormatOptions {
namespace {

using namespace QelOptionTable;

constexpr const char* kImportFormats = "Import|AdvOptGrp|FileFormat";
constexpr const char* kExportFormats = "Export|AdvOptGrp|FileFormat";

// ---- Native ----------------------------------------------------------------------------------

constexpr const char* kNativeImport = "Import|AdvOptGrp|FileFormat|Qel";
constexpr int kHiddenNotSaved = Hidden | NotSaved;

constexpr OptionRow kNativeImportOptions[] = {
    Group("Import|AdvOptGrp|FileFormat", "Qel", "Qel"),
    Option(kNativeImport, "Current_Take_Name", "Current Take Name", kQelDataTypeZString, Text(""), kHiddenNotSaved),
    Option(kNativeImport, "Model", "Model", kQelDataTypeBool, Bool(true), kHiddenNotSaved),
    Option(kNativeImport, "Texture", "Texture", kQelDataTypeBool, Bool(true), kHiddenNotSaved),
    Option(kNativeImport, "Material", "Material", kQelDataTypeBool, Bool(true), kHiddenNotSaved),
    Option(kNativeImport, "Link", "Link", kQelDataTypeBool, Bool(true), kHiddenNotSaved),
    Option(kNativeImport, "Shape", "Shape", kQelDataTypeBool, Bool(true), kHiddenNotSaved),
    Option(kNativeImport, "Gobo", "Gobo", kQelDataTypeBool, Bool(true), kHiddenNotSaved),
    Option(kNativeImport, "Animation", "Animation", kQelDataTypeBool, Bool(true), kHiddenNotSaved),
    Option(kNativeImport, "Character", "Character", kQelDataTypeBool, Bool(true), kHiddenNotSaved),
    Option(kNativeImport, "Global_Settings", "Global Settings", kQelDataTypeBool, Bool(true), kHiddenNotSaved),
    Option(kNativeImport, "Pivot", "Pivot", kQelDataTypeBool, Bool(true), kHiddenNotSaved),
    Option(kNativeImport, "Merge_Layer_and_Timewarp", "Merge Layer and Timewarp", kQelDataTypeBool, Bool(false),
           kHiddenNotSaved),
    Option(kNativeImport, "Template", "Template", kQelDataTypeBool, Bool(false), kHiddenNotSaved),
    Option(kNativeImport, "Constraint", "Constraint", kQelDataTypeBool, Bool(true), kHiddenNotSaved),
    Option(kNativeImport, "ExtractEmbeddedData", "ExtractEmbeddedData", kQelDataTypeBool, Bool(true), kHiddenNotSaved),
    Option(kNativeImport, "Password_Enable", "Password Enable", kQelDataTypeBool, Bool(false), kHiddenNotSaved),
    Option(kNativeImport, "Password", "Password", kQelDataTypeZString, Text(""), kHiddenNotSaved),
    Option(kNativeImport, "Model_Count", "Model Count", kQelDataTypeInteger, Int(0), kHiddenNotSaved),
    Option(kNativeImport, "Device_Count", "Device Count", kQelDataTypeInteger, Int(0), kHiddenNotSaved),
    Option(kNativeImport, "Character_Count", "Character Count", kQelDataTypeInteger, Int(0), kHiddenNotSaved),
    Option(kNativeImport, "Actor_Count", "Actor Count", kQelDataTypeInteger, Int(0), kHiddenNotSaved),
    Option(kNativeImport, "Constraint_Count", "Constraint Count", kQelDataTypeInteger, Int(0), kHiddenNotSaved),
    Option(kNativeImport, "Media_Count", "Media Count", kQelDataTypeInteger, Int(0), kHiddenNotSaved),
};

constexpr const char* kNativeExport = "Export|AdvOptGrp|Qel";
constexpr const char* kAsciiItems[] = {"Binary", "ASCII", nullptr};

constexpr OptionRow kNativeExportOptions[] = {
    Group("Export|AdvOptGrp", "Qel", "QEL File Format"),
    Option(kNativeExport, "AsciiQel", "Type", kQelDataTypeEnum, Int(0), 0, kAsciiItems),
    // The three version enumerations get their items from the writers' version tables.
    Option(kNativeExport, "ExportFileVersion", "Version", kQelDataTypeAlias, None()),
    Option(kNativeExport, "VersionsUIAlias", "Labels", kQelDataTypeEnum, None(), kHiddenNotSaved),
    Option(kNativeExport, "VersionsCompDescriptions", "Desc", kQelDataTypeEnum, None(), kHiddenNotSaved),
    Option(kNativeExport, "Model", "Model", kQelDataTypeBool, Bool(true), kHiddenNotSaved),
    Option(kNativeExport, "Texture", "Texture", kQelDataTypeBool, Bool(true), kHiddenNotSaved),
    Option(kNativeExport, "Material", "Material", kQelDataTypeBool, Bool(true), kHiddenNotSaved),
    Option(kNativeExport, "Shape", "Shape", kQelDataTypeBool, Bool(true), kHiddenNotSaved),
    Option(kNativeExport, "Gobo", "Gobo", kQelDataTypeBool, Bool(true), kHiddenNotSaved),
    Option(kNativeExport, "Animation", "Animation", kQelDataTypeBool, Bool(true), kHiddenNotSaved),
    Option(kNativeExport, "Character", "Character", kQelDataTypeBool, Bool(true), kHiddenNotSaved),
    Option(kNativeExport, "Global_Settings", "Global settings", kQelDataTypeBool, Bool(true), kHiddenNotSaved),
    Option(kNativeExport, "Pivot", "Pivot", kQelDataTypeBool, Bool(true), kHiddenNotSaved),
    Option(kNativeExport, "Template", "Template", kQelDataTypeBool, Bool(false), kHiddenNotSaved),
    Option(kNativeExport, "Constraint", "Constraint", kQelDataTypeBool, Bool(true), kHiddenNotSaved),
    Option(kNativeExport, "EMBEDDED", "Embedded", kQelDataTypeBool, Bool(false), kHiddenNotSaved),
    Option(kNativeExport, "Password_Enable", "Password Enable", kQelDataTypeBool, Bool(false), kHiddenNotSaved),
    Option(kNativeExport, "Password", "Password", kQelDataTypeZString, Text(""), kHiddenNotSaved),
    Option(kNativeExport, "COLLAPSE EXTERNALS", "Collapse Externals", kQelDataTypeBool, Bool(true), kHiddenNotSaved),
    Option(kNativeExport, "Compress_Arrays", "Compress Arrays", kQelDataTypeBool, Bool(true), kHiddenNotSaved),
    Option(kNativeExport, "Compress_Level", "Compress Level", kQelDataTypeInteger, Int(1), kHiddenNotSaved),
    Option(kNativeExport, "Compress_Minsize", "Compress MinSize", kQelDataTypeInteger, Int(1024), kHiddenNotSaved),
    Option(kNativeExport, "Embedded_Skipped_Properties", "Skipped Properties", kQelDataTypeZString, Text(""),
           kHiddenNotSaved),
};

struct VersionEnumeration {
    const char* key;
    const char* const* current;
    const char* const* older;
};

constexpr VersionEnumeration kVersionEnumerations[] = {
    {"ExportFileVersion", kQelCurrentNativeVersions, kQelOlderNativeVersions},
    {"VersionsUIAlias", kQelCurrentNativeVersionLabels, kQelOlderNativeVersionLabels},
    {"VersionsCompDescriptions", kQelCurrentNativeCompatibility, kQelOlderNativeCompatibility},
};

// ---- DXF, OBJ, COLLADA, ULV ------------------------------------------------------------------

constexpr const char* kObjectDerivationItems[] = {"By layer", "By entity", "By block", nullptr};

constexpr OptionRow kDxfImportOptions[] = {
    Group("Import|AdvOptGrp", "Dxf", "Dxf", Hidden),
    Option("Import|AdvOptGrp|Dxf", "WeldVertices", "Weld Vertices", kQelDataTypeBool, Bool(true)),
    Option("Import|AdvOptGrp|Dxf", "ObjectDerivation", "Object Derivation", kQelDataTypeEnum, Int(0), 0,
           kObjectDerivationItems),
    Option("Import|AdvOptGrp|Dxf", "ReferenceNode", "Reference Node", kQelDataTypeBool, Bool(true)),
};

constexpr OptionRow kDxfExportOptions[] = {
    Group("Export|AdvOptGrp", "Dxf", "Dxf", Hidden),
    Option("Export|AdvOptGrp|Dxf", "Deformation", "Deformed Models", kQelDataTypeBool, Bool(true)),
    Option("Export|AdvOptGrp|Dxf", "Triangulate", "Triangulate", kQelDataTypeBool, Bool(true)),
};

constexpr OptionRow kObjImportOptions[] = {
    Group(kImportFormats, "Obj", "Obj"),
    Option("Import|AdvOptGrp|FileFormat|Obj", "ReferenceNode", "Reference Node", kQelDataTypeBool, Bool(true)),
};

constexpr OptionRow kObjExportOptions[] = {
    Group(kExportFormats, "Obj", "Obj"),
    Option("Export|AdvOptGrp|FileFormat|Obj", "Triangulate", "Triangulate", kQelDataTypeBool, Bool(true)),
    Option("Export|AdvOptGrp|FileFormat|Obj", "Deformation", "Deformation", kQelDataTypeBool, Bool(true)),
};

constexpr OptionRow kColladaExportOptions[] = {
    Group("Export|AdvOptGrp", "Collada", "Collada", Hidden),
    Option("Export|AdvOptGrp|Collada", "Triangulate", "Triangulate", kQelDataTypeBool, Bool(true)),
    Option("Export|AdvOptGrp|Collada", "SingleMatrix", "Single Matrix", kQelDataTypeBool, Bool(true)),
    Option("Export|AdvOptGrp|Collada", "FrameRate", "Frame Rate", kQelDataTypeNumber, Number(30.0)),
};

constexpr const char* kUlv = "Import|AdvOptGrp|FileFormat|Brasko_ulv";

constexpr OptionRow kUlvImportOptions[] = {
    Group(kImportFormats, "Brasko_ulv", "Brasko"),
    Option(kUlv, "ReferenceNode", "Reference node", kQelDataTypeBool, Bool(true)),
    Option(kUlv, "Texture", "Texture", kQelDataTypeBool, Bool(true)),
    Option(kUlv, "Material", "Material", kQelDataTypeBool, Bool(true)),
    Option(kUlv, "Animation", "Animation", kQelDataTypeBool, Bool(true)),
    Option(kUlv, "Mesh", "Mesh", kQelDataTypeBool, Bool(true)),
    Option(kUlv, "Light", "Light", kQelDataTypeBool, Bool(true)),
    Option(kUlv, "Camera", "Camera", kQelDataTypeBool, Bool(true)),
    Option(kUlv, "AmbientLight", "Ambien light", kQelDataTypeBool, Bool(true)),
    Option(kUlv, "Rescaling", "Rescaling light", kQelDataTypeBool, Bool(true)),
    Option(kUlv, "Filter", "Filter", kQelDataTypeBool, Bool(true)),
    Option(kUlv, "Smoothgroup", "Smoothgroup", kQelDataTypeBool, Bool(true)),
};

// ---- Motion capture --------------------------------------------------------------------------

constexpr const char* kMotionImport = "Import|AdvOptGrp|FileFormat|Motion_Base";
constexpr const char* kMotionExport = "Export|AdvOptGrp|FileFormat|Motion_Base";

constexpr OptionRow kMotionBaseImportOptions[] = {
    Group(kImportFormats, "Motion_Base", "Motion_Base"),
    Option(kMotionImport, "MotionStart", "Frame Start", kQelDataTypeTime, Time(0)),
    Option(kMotionImport, "MotionFrameCount", "Frame Count", kQelDataTypeInteger, Int(0)),
    Option(kMotionImport, "MotionFrameRate", "Frame Rate", kQelDataTypeNumber, Number(0.0)),
    Option(kMotionImport, "MotionActorPrefix", "Actor Prefix", kQelDataTypeBool, Bool(true)),
    Option(kMotionImport, "MotionRenameDuplicateNames", "Rename Duplicate Names", kQelDataTypeBool, Bool(true)),
    Option(kMotionImport, "MotionExactZeroAsOccluded", "Exact Zero As Occluded", kQelDataTypeBool, Bool(true)),
    Option(kMotionImport, "MotionSetOccludedToLastValidPos", "Set Occluded To Last Valid Pos", kQelDataTypeBool,
           Bool(true)),
    Option(kMotionImport, "MotionAsOpticalSegments", "As Optical Segments", kQelDataTypeBool, Bool(true)),
    Option(kMotionImport, "MotionASFSceneOwned", "ASF Scene Owned", kQelDataTypeBool, Bool(true)),
};

constexpr OptionRow kMotionBaseExportOptions[] = {
    Group(kExportFormats, "Motion_Base", "Motion_Base"),
    Option(kMotionExport, "MotionStart", "Frame Start", kQelDataTypeTime, Time(0)),
    Option(kMotionExport, "MotionFrameCount", "Frame Count", kQelDataTypeInteger, Int(0)),
    Option(kMotionExport, "MotionFromGlobalPosition", "From Global Position", kQelDataTypeBool, Bool(true)),
    // Its default, the global time mode's rate when the options are built, is stored below.
    Option(kMotionExport, "MotionFrameRate", "Frame Rate", kQelDataTypeNumber, None()),
    Option(kMotionExport, "MotionGapsAsValidData", "Gaps As Valid Data", kQelDataTypeBool, Bool(false)),
    Option(kMotionExport, "MotionC3DRealFormat", "C3d Real Format", kQelDataTypeBool, Bool(false)),
    Option(kMotionExport, "MotionASFSceneOwned", "ASF Scene Owned", kQelDataTypeBool, Bool(true)),
};

constexpr const char* kBvhImport = "Import|AdvOptGrp|FileFormat|Biovision_BVH";
constexpr const char* kBvhExport = "Export|AdvOptGrp|FileFormat|Biovision_BVH";

constexpr OptionRow kBvhImportOptions[] = {
    Group(kImportFormats, "Biovision_BVH", "Biovision .bvh", NotSaved),
    Option(kBvhImport, "MotionCreateReferenceNode", "Create Reference Node", kQelDataTypeBool, Bool(true)),
};

constexpr OptionRow kBvhExportOptions[] = {
    Group(kExportFormats, "Biovision_BVH", "Biovision .bvh", NotSaved),
    Option(kBvhExport, "MotionTranslation", "Translation", kQelDataTypeBool, Bool(true)),
};

constexpr const char* kHtrImport = "Import|AdvOptGrp|FileFormat|MotionAnalysis_HTR";

constexpr OptionRow kHtrImportOptions[] = {
    Group(kImportFormats, "MotionAnalysis_HTR", "Motionanalysis .htr", NotSaved),
    Option(kHtrImport, "MotionCreateReferenceNode", "Create reference node", kQelDataTypeBool, Bool(true)),
    Option(kHtrImport, "MotionBaseTInOffset", "Rename Base T in Offset", kQelDataTypeBool, Bool(true)),
    Option(kHtrImport, "MotionBaseRInPrerotation", "Rename Base R in Prerotation", kQelDataTypeBool, Bool(true)),
};

constexpr OptionRow kHtrExportOptions[] = {
    Group(kExportFormats, "MotionAnalysis_HTR", "Motionanalysis .htr", NotSaved),
};

constexpr OptionRow kTrcImportOptions[] = {
    Group(kImportFormats, "MotionAnalysis_TRC", "Motionanalysis .trc", NotSaved),
};

constexpr OptionRow kTrcExportOptions[] = {
    Group(kExportFormats, "MotionAnalysis_TRC", "Motionanalysis .trc", NotSaved),
};

// The ASF and AMC groups hold the same options; rows name the group through their parent path.
#define QEL_ACCLAIM_IMPORT_ROWS(group, label)                                                                     \
    Group(kImportFormats, group, label, NotSaved),                                                                \
        Option("Import|AdvOptGrp|FileFormat|" group, "MotionCreateReferenceNode", "Create reference node",       \
               kQelDataTypeBool, Bool(true)),                                                                     \
        Option("Import|AdvOptGrp|FileFormat|" group, "MotionDummyNodes", "Dummy nodes", kQelDataTypeBool,        \
               Bool(true)),                                                                                       \
        Option("Import|AdvOptGrp|FileFormat|" group, "MotionLimits", "Limits", kQelDataTypeBool, Bool(true)),     \
        Option("Import|AdvOptGrp|FileFormat|" group, "MotionBaseTInOffset", "Rename Base T in Offset",           \
               kQelDataTypeBool, Bool(true)),                                                                     \
        Option("Import|AdvOptGrp|FileFormat|" group, "MotionBaseRInPrerotation", "Rename Base R in Prerotation", \
               kQelDataTypeBool, Bool(true))
#define QEL_ACCLAIM_EXPORT_ROWS(group, label)                                                                     \
    Group(kExportFormats, group, label, NotSaved),                                                                \
        Option("Export|AdvOptGrp|FileFormat|" group, "MotionTranslation", "Translation", kQelDataTypeBool,       \
               Bool(true)),                                                                                       \
        Option("Export|AdvOptGrp|FileFormat|" group, "MotionFrameRateUsed", "Frame rate used", kQelDataTypeBool, \
               Bool(true)),                                                                                       \
        Option("Export|AdvOptGrp|FileFormat|" group, "MotionFrameRange", "Frame range", kQelDataTypeBool,        \
               Bool(true)),                                                                                       \
        Option("Export|AdvOptGrp|FileFormat|" group, "MotionWriteDefaultAsBaseTR", "Write default as base TR",   \
               kQelDataTypeBool, Bool(false))

constexpr OptionRow kAsfImportOptions[] = {QEL_ACCLAIM_IMPORT_ROWS("Acclaim_ASF", "Acclaim .asf")};
constexpr OptionRow kAmcImportOptions[] = {QEL_ACCLAIM_IMPORT_ROWS("Acclaim_AMC", "Acclaim .amc")};
constexpr OptionRow kAsfExportOptions[] = {QEL_ACCLAIM_EXPORT_ROWS("Acclaim_ASF", "Acclaim .asf")};
constexpr OptionRow kAmcExportOptions[] = {QEL_ACCLAIM_EXPORT_ROWS("Acclaim_AMC", "Acclaim .amc")};

#undef QEL_ACCLAIM_IMPORT_ROWS
#undef QEL_ACCLAIM_EXPORT_ROWS

// Adds the rows unless the group at guard exists already.
template <size_t N> bool AddOnce(QelIOSettings& settings, const char* guard, const OptionRow (&rows)[N])
{
    if (settings.GetProperty(guard).IsValid()) return false;
    AddOptionRows(settings, rows);
    return true;
}

} // namespace

void NativeImport(QelIOSettings* settings)
{
    if (settings) AddOnce(*settings, kNativeImport, kNativeImportOptions);
}

void NativeExport(QelIOSettings* settings)
{
    if (!settings || !AddOnce(*settings, kNativeExport, kNativeExportOptions)) return;
    const QelProperty group = settings->GetProperty(kNativeExport);
    for (const VersionEnumeration& enumeration : kVersionEnumerations) {
        QelProperty option = settings->GetProperty(group, enumeration.key);
        if (!option.IsValid()) continue;
        for (const char* const* table : {enumeration.current, enumeration.older})
            for (; *table; ++table)
                if (!QelIOSettings::IsEnumItem(option, *table)) option.AddEnumValue(*table);
        const int newest = 0;
        option.Set(&newest, kQelValueInteger, false);
    }
}

void DxfImport(QelIOSettings* settings)
{
    if (settings) AddOptionRows(*settings, kDxfImportOptions);
}

void DxfExport(QelIOSettings* settings)
{
    if (settings) AddOptionRows(*settings, kDxfExportOptions);
}

void ObjImport(QelIOSettings* settings)
{
    if (settings) AddOptionRows(*settings, kObjImportOptions);
}

void ObjExport(QelIOSettings* settings)
{
    if (settings) AddOptionRows(*settings, kObjExportOptions);
}

void UlvImport(QelIOSettings* settings)
{
    if (settings) AddOptionRows(*settings, kUlvImportOptions);
}

void ColladaExport(QelIOSettings* settings)
{
    if (settings) AddOptionRows(*settings, kColladaExportOptions);
}

void MotionBaseImport(QelIOSettings* settings)
{
    if (settings) AddOnce(*settings, kMotionImport, kMotionBaseImportOptions);
}

void MotionBaseExport(QelIOSettings* settings)
{
    if (!settings || !AddOnce(*settings, kMotionExport, kMotionBaseExportOptions)) return;
    const QelProperty group = settings->GetProperty(kMotionExport);
    QelProperty rate = settings->GetProperty(group, "MotionFrameRate");
    const double globalRate = QelTime::GetFrameRate(QelTime::GetGlobalTimeMode());
    rate.Set(&globalRate, kQelValueNumber, false);
}

#define QEL_MOTION_FORMAT_OPTIONS(name, base, rows)                                                               \
    void name(QelIOSettings* settings)                                                                            \
    {                                                                                                             \
        if (!settings) return;                                                                                    \
        base(settings);                                                                                           \
        AddOptionRows(*settings, rows);                                                                           \
    }
QEL_MOTION_FORMAT_OPTIONS(BvhImport, MotionBaseImport, kBvhImportOptions)
QEL_MOTION_FORMAT_OPTIONS(BvhExport, MotionBaseExport, kBvhExportOptions)
QEL_MOTION_FORMAT_OPTIONS(HtrImport, MotionBaseImport, kHtrImportOptions)
QEL_MOTION_FORMAT_OPTIONS(HtrExport, MotionBaseExport, kHtrExportOptions)
QEL_MOTION_FORMAT_OPTIONS(TrcImport, MotionBaseImport, kTrcImportOptions)
QEL_MOTION_FORMAT_OPTIONS(TrcExport, MotionBaseExport, kTrcExportOptions)
QEL_MOTION_FORMAT_OPTIONS(AsfImport, MotionBaseImport, kAsfImportOptions)
QEL_MOTION_FORMAT_OPTIONS(AsfExport, MotionBaseExport, kAsfExportOptions)
QEL_MOTION_FORMAT_OPTIONS(AmcImport, MotionBaseImport, kAmcImportOptions)
QEL_MOTION_FORMAT_OPTIONS(AmcExport, MotionBaseExport, kAmcExportOptions)
#undef QEL_MOTION_FORMAT_OPTIONS

} // namespace QelFormatOptions
