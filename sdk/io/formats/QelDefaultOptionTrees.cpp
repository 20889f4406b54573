// The default Import and Export option trees every IO settings object starts with. Each table row
// is one group or option below the group named by its parent path, in creation order; a row whose
// parent cannot be found adds nothing. Flags hold the hidden, not-saved and disabled switches as
// well as the display flags set on the new property.
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelSystemUnit.h"

#include "sdk/io/formats/QelOptionTable.h"

namespace QelDefaultOptionTrees {
namespace {

using namespace QelOptionTable;

constexpr const char* kPluginVersionsUrl = "https://www.halvoran.example/qel/plugin-versions";
constexpr const char* kMergeModeItems[] = {"Add", "Add and update animation", "Update animation", nullptr};
constexpr const char* kSamplingRateItems[] = {"Scene", "File", "Custom", nullptr};

// ---- Import ----------------------------------------------------------------------------------

constexpr OptionRow kImportTree[] = {
    // The root, its groups and their first options.
    Group(nullptr, "Import", "Import", Root),
    Group("Import", "FirstTimeRunNotice", "Welcome!", NotSaved | UIX),
    Group("Import", "PlugInGrp", "Plugin Information", Hidden),
    Group("Import", "PresetsGrp", "Presets", UIP),
    Group("Import", "StatisticsGrp", "Statistics", UIX),
    Group("Import", "IncludeGrp", "Include", UIX),
    Group("Import", "AdvOptGrp", "Advanced Options"),
    Group("Import", "QELExtentionsSDK", "QEL Extensions SDK", Hidden),
    Option("Import|FirstTimeRunNotice", "FirstTimeRunNotice", "FirstTimeRunNotice", kQelDataTypeWarning,
           Text("*** Welcome! ***")),
    Option("Import|PresetsGrp", "Presets", "Current Preset", kQelDataTypePresets, None()),
    Option("Import|StatisticsGrp", "Statistics", "Statistics", kQelDataTypeStatistics, None()),
    Option("Import|QELExtentionsSDK", "QELExtentionsSDKWarning", "QEL Extensions SDK Warning", kQelDataTypeWarning,
           Text("Add your custom properties here.")),
    Option("Import|IncludeGrp", "MergeMode", "File content", kQelDataTypeEnum, Int(1), 0, kMergeModeItems),
    Option("Import|IncludeGrp", "MergeModeDescription", "MergeModeDescription", kQelDataTypeTextLine, Text("---"),
           NotSaved),
    Option("Import|IncludeGrp", "OneClickMerge", "One Click Merge", kQelDataTypeBool, Bool(false), Hidden | NotSaved),
    Option("Import|IncludeGrp", "OneClickMergeTexture", "One Click Merge for Texture only", kQelDataTypeBool,
           Bool(false), Hidden | NotSaved),
    Group("Import|IncludeGrp", "Geometry", "Geometry"),
    Option("Import|IncludeGrp", "Animation", "Animation", kQelDataTypeBool, Bool(true), BoolGroup),
    Group("Import|IncludeGrp", "CameraGrp", "Cameras"),
    Group("Import|IncludeGrp", "LightGrp", "Lights"),
    Group("Import|IncludeGrp", "EmbedTexture", "Embed Media", Hidden | NotSaved),
    Option("Import|IncludeGrp|EmbedTexture", "ExtractFolder", "Extract Folder", kQelDataTypeZString, Text("")),
    Group("Import|AdvOptGrp", "UnitsGrp", "Units"),
    Group("Import|AdvOptGrp", "AxisConvGrp", "Axis Conversion", Hidden | NotSaved),
    Group("Import|AdvOptGrp", "UI", "UI"),
    Group("Import|AdvOptGrp", "Cache", "Cache", Hidden | NotSaved),
    // Plug-in, units, animation, camera, light, interface, deformation, axis and cache options.
    Option("Import|PlugInGrp", "PlugInUIWidth", "Plugin UI Width", kQelDataTypeInteger, Int(500), Hidden),
    Option("Import|PlugInGrp", "PlugInUIHeight", "Plugin UI Height", kQelDataTypeInteger, Int(500), Hidden),
    Option("Import|PlugInGrp", "PlugInUIXpos", "Plugin UI X Position", kQelDataTypeInteger, Int(100), Hidden),
    Option("Import|PlugInGrp", "PlugInUIYpos", "Plugin UI Y Position", kQelDataTypeInteger, Int(100), Hidden),
    Option("Import|PlugInGrp", "PresetSelected", "Preset Selected", kQelDataTypeZString, Text(""), Hidden),
    Option("Import|PlugInGrp", "UILIndex", "UI language", kQelDataTypeEnum, Int(0), Hidden, kLanguageItems),
    Option("Import|PlugInGrp", "PluginProductFamily", "Plugin product family", kQelDataTypeZString, Text("")),
    Option("Import|AdvOptGrp|UnitsGrp", "ScaleConversion", "Use Scale Conversion", kQelDataTypeBool, Bool(true),
           Hidden | NotSaved),
    Option("Import|AdvOptGrp|UnitsGrp", "TotalUnitsScale", "Total Units Scale", kQelDataTypeTextLine, None()),
    Option("Import|AdvOptGrp|UnitsGrp", "DynamicScaleConversion", "Automatic", kQelDataTypeBool, Bool(true),
           Flag200000),
    Option("Import|AdvOptGrp|UnitsGrp", "UnitsSelector", "File units converted to", kQelDataTypeEnum, Int(0),
           Disabled, kUnitItems),
    Option("Import|AdvOptGrp|UnitsGrp", "MasterScale", "Additional Scale Factor", kQelDataTypeNumber, Number(1.0),
           Hidden | NotSaved),
    Option("Import|AdvOptGrp|UnitsGrp", "UnitsScale", "Units Conversion Factor", kQelDataTypeNumber, Number(1.0),
           Hidden | NotSaved),
    Group("Import|IncludeGrp|Animation", "ExtraGrp", "Extra Options"),
    Option("Import|IncludeGrp|Animation", "Deformation", "Deformations", kQelDataTypeBool, Bool(true), BoolGroup),
    Group("Import|IncludeGrp|Animation", "SamplingPanel", "Sampling Rate", Hidden | NotSaved),
    Option("Import|IncludeGrp|Animation", "CurveFilter", "Curve Filters", kQelDataTypeBool, Bool(false),
           Hidden | BoolGroup),
    Option("Import|IncludeGrp|Animation|ExtraGrp", "Take", "Animation Take", kQelDataTypeEnum, Int(-1)),
    Option("Import|IncludeGrp|Animation|ExtraGrp", "KeepFrameRate", "Keep file frame", kQelDataTypeBool, Bool(false),
           Hidden | NotSaved),
    Option("Import|IncludeGrp|Animation|ExtraGrp", "TimeLine", "Fill Timeline", kQelDataTypeBool, Bool(false)),
    Option("Import|IncludeGrp|Animation|ExtraGrp", "TimeLineSpan", "Fill Timeline Span", kQelDataTypeBool,
           Bool(false), Hidden | NotSaved),
    Option("Import|IncludeGrp|Animation|ExtraGrp", "BakeAnimationLayers", "Bake Animation Layers", kQelDataTypeBool,
           Bool(true)),
    Option("Import|IncludeGrp|Animation|ExtraGrp", "Markers", "Optical Markers", kQelDataTypeBool, Bool(false)),
    Option("Import|IncludeGrp|Animation|SamplingPanel", "SamplingRateSelector", "Use sampling rate from",
           kQelDataTypeEnum, Int(0), 0, kSamplingRateItems),
    Option("Import|IncludeGrp|Animation|SamplingPanel", "CurveFilterSamplingRate", "Convert Animation Curves At: (fps)",
           kQelDataTypeNumber, Number(30.0)),
    Option("Import|IncludeGrp|CameraGrp", "Camera", "Cameras", kQelDataTypeBool, Bool(true)),
    Option("Import|IncludeGrp|LightGrp", "Light", "Lights", kQelDataTypeBool, Bool(true)),
    Option("Import|AdvOptGrp|UI", "ShowWarningsManager", "Show Warning Manager", kQelDataTypeBool, Bool(true)),
    Option("Import|AdvOptGrp|UI", "GenerateLogData", "Generate Log Data", kQelDataTypeBool, Bool(true)),
    Option("Import|AdvOptGrp|UI", "PluginVersionsURL", "Plugin Versions URL", kQelDataTypeZString,
           Text(kPluginVersionsUrl), Hidden),
    Option("Import|AdvOptGrp|UI", "ShowUIMode", "Show UI", kQelDataTypeBool, Bool(true), Hidden | NotSaved),
    Option("Import|IncludeGrp|Animation|Deformation", "Skins", "Skins", kQelDataTypeBool, Bool(true)),
    Option("Import|IncludeGrp|Animation|Deformation", "UseMatrixFromPose", "Use Matrix From Pose", kQelDataTypeBool,
           Bool(false), Hidden | NotSaved),
    Option("Import|AdvOptGrp|AxisConvGrp", "AxisConversion", "Axis Conversion", kQelDataTypeBool, Bool(true)),
    Option("Import|AdvOptGrp|AxisConvGrp", "AutoAxis", "Auto Axis Conversion", kQelDataTypeBool, Bool(true),
           Hidden | NotSaved),
    Option("Import|AdvOptGrp|Cache", "CacheSize", "Cache size", kQelDataTypeInteger, Int(8), Hidden | NotSaved),
    // The format group.
    Group("Import|AdvOptGrp", "FileFormat", "File Format", Hidden | NotSaved),
};

// ---- Export ----------------------------------------------------------------------------------

constexpr double kPrecisionMinimum = 0.0;
constexpr double kPrecisionMaximum = 1.0;

constexpr OptionRow kExportTree[] = {
    Group(nullptr, "Export", "Export", Root),
    Group("Export", "FirstTimeRunNotice", "Welcome!", NotSaved | UIX),
    Group("Export", "PlugInGrp", "Plugin Information", Hidden),
    Group("Export", "PresetsGrp", "Presets", UIP),
    Group("Export", "StatisticsGrp", "Statistics", UIX | Hidden),
    Group("Export", "IncludeGrp", "Include", UIX),
    Group("Export", "AdvOptGrp", "Advanced Options"),
    Group("Export", "QELExtentionsSDK", "QEL Extensions SDK", Hidden),
    Option("Export|FirstTimeRunNotice", "FirstTimeRunNotice", "FirstTimeRunNotice", kQelDataTypeWarning,
           Text("*** Welcome! ***")),
    Option("Export|PresetsGrp", "Presets", "Current Preset", kQelDataTypePresets, None()),
    Option("Export|StatisticsGrp", "Statistics", "Statistics", kQelDataTypeStatistics, None()),
    Option("Export|QELExtentionsSDK", "QELExtentionsSDKWarning", "QEL Extensions SDK Warning", kQelDataTypeWarning,
           Text("Add your custom properties here.")),
    Group("Export|IncludeGrp", "Geometry", "Geometry"),
    Option("Export|IncludeGrp", "Animation", "Animation", kQelDataTypeBool, Bool(true), BoolGroup),
    Group("Export|IncludeGrp", "CameraGrp", "Cameras"),
    Group("Export|IncludeGrp", "LightGrp", "Lights"),
    Group("Export|IncludeGrp", "EmbedTextureGrp", "Embed Media"),
    Option("Export|IncludeGrp", "BindPose", "Bind Pose", kQelDataTypeBool, Bool(true), Hidden),
    Option("Export|IncludeGrp", "PivotToNulls", "Pivot To Null", kQelDataTypeBool, Bool(false), Hidden),
    Option("Export|IncludeGrp|EmbedTextureGrp", "EmbedTexture", "Embed Media", kQelDataTypeBool, Bool(false)),
    Group("Export|AdvOptGrp", "UnitsGrp", "Units"),
    Group("Export|AdvOptGrp", "AxisConvGrp", "Axis Conversion"),
    Group("Export|AdvOptGrp", "UI", "UI"),
    Group("Export|AdvOptGrp", "Cache", "Cache", Hidden | NotSaved),
    Option("Export|PlugInGrp", "PlugInUIWidth", "Plugin UI Width", kQelDataTypeInteger, Int(500), Hidden),
    Option("Export|PlugInGrp", "PlugInUIHeight", "Plugin UI Height", kQelDataTypeInteger, Int(500), Hidden),
    Option("Export|PlugInGrp", "PlugInUIXpos", "Plugin UI X Position", kQelDataTypeInteger, Int(100), Hidden),
    Option("Export|PlugInGrp", "PlugInUIYpos", "Plugin UI Y Position", kQelDataTypeInteger, Int(100), Hidden),
    Option("Export|PlugInGrp", "UILIndex", "UI language", kQelDataTypeEnum, Int(0), Hidden, kLanguageItems),
    Option("Export|PlugInGrp", "PluginProductFamily", "Plugin product family", kQelDataTypeZString, Text("")),
    Option("Export|PlugInGrp", "PresetSelected", "Preset Selected", kQelDataTypeZString, Text(""), Hidden),
    Option("Export|PlugInGrp", "UseTmpFilePeripheral", "Use Offload Peripheral", kQelDataTypeBool, Bool(false),
           Hidden | NotSaved),
    Option("Export|AdvOptGrp|UnitsGrp", "TotalUnitsScale", "Total Units Scale", kQelDataTypeTextLine, None()),
    Option("Export|AdvOptGrp|UnitsGrp", "DynamicScaleConversion", "Automatic", kQelDataTypeBool, Bool(true),
           Flag200000),
    Option("Export|AdvOptGrp|UnitsGrp", "UnitsSelector", "Scene units converted to", kQelDataTypeEnum, Int(0),
           Disabled),
    Option("Export|AdvOptGrp|UnitsGrp", "UnitsScale", "Unit Scale Factor", kQelDataTypeNumber, Number(1.0),
           Hidden | NotSaved),
    Option("Export|AdvOptGrp|UnitsGrp", "MasterScale", "Additional Scale Factor", kQelDataTypeNumber, Number(1.0),
           Hidden | NotSaved),
    Group("Export|IncludeGrp|Animation", "ExtraGrp", "Extra Options"),
    Option("Export|IncludeGrp|Animation", "BakeComplexAnimation", "Bake Animation", kQelDataTypeBool, Bool(false),
           BoolGroup),
    Option("Export|IncludeGrp|Animation", "Deformation", "Deformations", kQelDataTypeBool, Bool(true), BoolGroup),
    Option("Export|IncludeGrp|Animation", "CurveFilter", "Curve Filters", kQelDataTypeBool, Bool(false), BoolGroup),
    Option("Export|IncludeGrp|Animation|ExtraGrp", "UseSceneName", "Use scene name", kQelDataTypeBool, Bool(false)),
    Option("Export|IncludeGrp|Animation|ExtraGrp", "RemoveSingleKey", "Remove single key", kQelDataTypeBool,
           Bool(false)),
    Option("Export|IncludeGrp|Animation|BakeComplexAnimation", "BakeFrameStart", "Start", kQelDataTypeInteger, Int(1)),
    Option("Export|IncludeGrp|Animation|BakeComplexAnimation", "BakeFrameEnd", "End", kQelDataTypeInteger, Int(200)),
    Option("Export|IncludeGrp|Animation|BakeComplexAnimation", "BakeFrameStep", "Step", kQelDataTypeInteger, Int(1)),
    Option("Export|IncludeGrp|Animation|BakeComplexAnimation", "ResampleAnimationCurves", "Resample All",
           kQelDataTypeBool, Bool(false)),
    Option("Export|IncludeGrp|Animation|BakeComplexAnimation", "BakeFrameStartNoReset", "Bake Frame Start No Reset",
           kQelDataTypeBool, Bool(false), Hidden | NotSaved),
    Option("Export|IncludeGrp|Animation|BakeComplexAnimation", "BakeFrameEndNoReset", "Bake Frame End No Reset",
           kQelDataTypeBool, Bool(false), Hidden | NotSaved),
    Option("Export|IncludeGrp|Animation|BakeComplexAnimation", "BakeFrameStepNoReset", "Bake Frame Step No Reset",
           kQelDataTypeBool, Bool(false), Hidden | NotSaved),
    Option("Export|IncludeGrp|Animation|Deformation", "Skins", "Skins", kQelDataTypeBool, Bool(true)),
    Option("Export|IncludeGrp|Animation|CurveFilter", "CurveFilterApplyCstKeyRed", "Constant Key Reducer",
           kQelDataTypeBool, Bool(false), BoolGroup),
    Option("Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed", "CurveFilterSamplingRate",
           "Resampling Rate (fps)", kQelDataTypeNumber, Number(30.0), Hidden | NotSaved),
    Limited("Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed", "CurveFilterCstKeyRedTPrec",
            "Translation Precision", Number(0.00009), kPrecisionMinimum, kPrecisionMaximum),
    Limited("Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed", "CurveFilterCstKeyRedRPrec",
            "Rotation Precision", Number(0.009), kPrecisionMinimum, kPrecisionMaximum),
    Limited("Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed", "CurveFilterCstKeyRedSPrec",
            "Scaling Precision", Number(0.004), kPrecisionMinimum, kPrecisionMaximum),
    Limited("Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed", "CurveFilterCstKeyRedOPrec",
            "Other Precision", Number(0.009), kPrecisionMinimum, kPrecisionMaximum),
    Option("Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed", "AutoTangentsOnly",
           "Auto tangents only", kQelDataTypeBool, Bool(true)),
    Option("Export|IncludeGrp|CameraGrp", "Camera", "Cameras", kQelDataTypeBool, Bool(true)),
    Option("Export|IncludeGrp|LightGrp", "Light", "Lights", kQelDataTypeBool, Bool(true)),
    Option("Export|AdvOptGrp|UI", "ShowWarningsManager", "Show Warning Manager", kQelDataTypeBool, Bool(true)),
    Option("Export|AdvOptGrp|UI", "GenerateLogData", "Generate Log Data", kQelDataTypeBool, Bool(true)),
    Option("Export|AdvOptGrp|UI", "PluginVersionsURL", "Plugin Versions URL", kQelDataTypeZString,
           Text(kPluginVersionsUrl), Hidden),
    Option("Export|AdvOptGrp|UI", "ShowUIMode", "Show UI", kQelDataTypeBool, Bool(true), Hidden | NotSaved),
    Option("Export|AdvOptGrp|Cache", "CacheSize", "Cache size", kQelDataTypeInteger, Int(8), Hidden | NotSaved),
    Group("Export|AdvOptGrp", "FileFormat", "File Format", Hidden | NotSaved),
};

} // namespace
} // namespace QelDefaultOptionTrees

void QelManager::FillIOSettings(QelIOSettings* settings, bool import)
{
    if (!settings) return;
    if (import)
        AddOptionRows(*settings, QelDefaultOptionTrees::kImportTree);
    else
        AddOptionRows(*settings, QelDefaultOptionTrees::kExportTree);
}
