#include "sdk/scene/QelGlobalSettings.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMemory.h"
#include "sdk/object/QelColor.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"

#include <cmath>
#include <cstdint>
#include <new>

namespace {

enum PropertyIndex {
    kUpAxis,
    kUpAxisSign,
    kFrontAxis,
    kFrontAxisSign,
    kCoordAxis,
    kCoordAxisSign,
    kOriginalUpAxis,
    kOriginalUpAxisSign,
    kUnitScaleFactor,
    kOriginalUnitScaleFactor,
    kAmbientColor,
    kDefaultCamera,
    kTimeMode,
    kTimeProtocol,
    kSnapOnFrameMode,
    kTimeSpanStart,
    kTimeSpanStop,
    kCustomFrameRate,
};

const char* const kTimeModeTexts[] = {
    "Default", "Frames120", "Frames100",      "Frames60",       "Frames50",      "Frames48", "Frames30",
    "Frames30_DROP", "NTSC_DropFrame", "NTSC_FullFrame", "PAL", "Frames24", "Frames1000", "Film_FullFrame",
    "Custom", "Frames96", "Frames72", "Frames5994", "TimeModeCount",
};
const char* const kTimeProtocolTexts[] = {"SMPTE", "FrameCount", "DefaultProtocol"};
const char* const kSnapTexts[] = {"NoSnap", "SnapOnFrame", "PlayOnFrame", "SnapAndPlayOnFrame"};

struct SettingsProperty {
    const char* name;
    QelStandardDataType dataType;
    QelValueType valueType; // of the default
    int64_t integer;        // Integer, Enum and Time defaults
    double number;          // Number defaults; every component of a Color default
    const char* text;       // ZString default
    const char* const* enumTexts;
    int enumCount;
};

constexpr SettingsProperty Integer(const char* name, int value)
{
    return {name, kQelDataTypeInteger, kQelValueInteger, value, 0.0, nullptr, nullptr, 0};
}
constexpr SettingsProperty Number(const char* name, double value)
{
    return {name, kQelDataTypeNumber, kQelValueNumber, 0, value, nullptr, nullptr, 0};
}
template <int N> constexpr SettingsProperty Enum(const char* name, int value, const char* const (&texts)[N])
{
    return {name, kQelDataTypeEnum, kQelValueInteger, value, 0.0, nullptr, texts, N};
}
constexpr SettingsProperty Time(const char* name, int64_t ticks)
{
    return {name, kQelDataTypeTime, kQelValueTime, ticks, 0.0, nullptr, nullptr, 0};
}

// Declaration order; the defaults make the default axis system and the centimetre.
constexpr SettingsProperty kSettingsProperties[] = {
    Integer("UpAxis", 1),
    Integer("UpAxisSign", 1),
    Integer("FrontAxis", 2),
    Integer("FrontAxisSign", 1),
    Integer("CoordAxis", 0),
    Integer("CoordAxisSign", 1),
    Integer("OriginalUpAxis", -1),
    Integer("OriginalUpAxisSign", 1),
    Number("UnitScaleFactor", 1.0),
    Number("OriginalUnitScaleFactor", 1.0),
    {"AmbientColor", kQelDataTypeColor, kQelValueVector, 0, 0.0, nullptr, nullptr, 0},
    {"DefaultCamera", kQelDataTypeZString, kQelValueString, 0, 0.0, "Producer Perspective", nullptr, 0},
    Enum("TimeMode", 0, kTimeModeTexts),
    Enum("TimeProtocol", 2, kTimeProtocolTexts),
    Enum("SnapOnFrameMode", 0, kSnapTexts),
    Time("TimeSpanStart", 0),
    Time("TimeSpanStop", QelTime::kTicksPerSecond),
    Number("CustomFrameRate", -1.0),
};
static_assert(sizeof kSettingsProperties / sizeof kSettingsProperties[0] == 18);

// Writes the default of the row into the property, without the unchanged-value check.
void WriteDefault(QelProperty& property, const SettingsProperty& row)
{
    switch (row.valueType) {
    case kQelValueInteger: {
        const int value = int(row.integer);
        property.Set(&value, kQelValueInteger, false);
        break;
    }
    case kQelValueNumber: property.Set(&row.number, kQelValueNumber, false); break;
    case kQelValueVector: {
        const QelDouble3 value(row.number, row.number, row.number);
        property.Set(&value, kQelValueVector, false);
        break;
    }
    case kQelValueString: {
        const QelString value(row.text);
        property.Set(&value, kQelValueString, false);
        break;
    }
    case kQelValueTime: {
        const QelTime value(row.integer);
        property.Set(&value, kQelValueTime, false);
        break;
    }
    default: break;
    }
}

double Unit01(double value) { return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value); }

// Marker times come from file text: out-of-range and NaN values must not reach the conversion.
int64_t TicksFromNumber(double value)
{
    if (std::isnan(value)) return 0;
    if (value >= 9223372036854775807.0) return INT64_MAX;
    if (value <= -9223372036854775808.0) return INT64_MIN;
    return int64_t(value);
}

QelString MarkerName(int index)
{
    char buffer[16];
    QelSnprintf(buffer, sizeof buffer, "%d", index);
    return QelString(buffer);
}

QelString MarkerText(const QelTimeMarker& marker)
{
    char tail[48];
    QelSnprintf(tail, sizeof tail, "|%lld|%d", static_cast<long long>(marker.mTime.Get()), marker.mLoop ? 1 : 0);
    return marker.mName + tail;
}

// name|ticks|loop, cut at the last two "|" so a name may hold "|" itself.
bool ParseMarkerText(const QelString& text, QelTimeMarker& marker)
{
    if (text.Length() <= 3) return false;
    const int loopBar = text.ReverseFind('|');
    if (loopBar < 0) return false;
    int loop = 0;
    QelTextToValue(loop, text.Mid(size_t(loopBar) + 1));
    const QelString rest = text.Left(size_t(loopBar));
    const int timeBar = rest.ReverseFind('|');
    if (timeBar < 0) return false;
    double ticks = 0.0;
    QelTextToValue(ticks, rest.Mid(size_t(timeBar) + 1));
    marker.mName = rest.Left(size_t(timeBar));
    marker.mTime = QelTime(TicksFromNumber(ticks));
    marker.mLoop = loop == 1;
    return true;
}

void SetStatus(QelStatus* status, int code)
{
    if (status) status->SetCode(code);
}

} // namespace

QelClassId QelGlobalSettings::ClassId;

QelGlobalSettings* QelGlobalSettings::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelGlobalSettings*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelGlobalSettings* QelGlobalSettings::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelGlobalSettings*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelGlobalSettings::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelGlobalSettings));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelGlobalSettings(manager, name), source);
}

void QelGlobalSettings::ConstructProperties(bool first)
{
    QelObject::ConstructProperties(first);
    for (int i = 0; i < kPropertyCount; ++i) {
        const SettingsProperty& row = kSettingsProperties[i];
        bool found = false;
        QelProperty& property = mProperties[i];
        property = QelProperty::Create(this, QelGetStandardDataType(row.dataType), row.name, "", true, &found);
        if (first || !found) {
            property.ModifyFlag(kQelPropertyFlagNone, true);
            WriteDefault(property, row);
        }
        property.ModifyFlag(kQelPropertyFlagDeclared, true);
        for (int t = 0; t < row.enumCount; ++t) property.AddEnumValue(row.enumTexts[t]);
    }
    mTimeMarker = QelProperty::Create(this, QelGetStandardDataType(kQelDataTypeCompound), "TimeMarker", "", true);
    bool found = false;
    mCurrentTimeMarker =
        QelProperty::Create(this, QelGetStandardDataType(kQelDataTypeInteger), "CurrentTimeMarker", "", true, &found);
    if (first || !found) {
        mCurrentTimeMarker.ModifyFlag(kQelPropertyFlagNone, true);
        const int none = -1;
        mCurrentTimeMarker.Set(&none, kQelValueInteger, false);
    }
    mCurrentTimeMarker.ModifyFlag(kQelPropertyFlagDeclared, true);
}

void QelGlobalSettings::Construct(const QelObject* source)
{
    QelObject::Construct(source);
    mAxisSystem = QelAxisSystem();
    mTimeMarkerCount = 0;
    if (!source) {
        ResetPropertiesToDefault();
        WriteAxisSystem();
        if (-1 < GetTimeMarkerCount()) SetCurrentTimeMarker(-1);
        mTimeMarker.DestroyChildren();
        mTimeMarkerCount = 0;
        SetCurrentTimeMarker(-1);
        return;
    }
    if (!source->GetClassId().Is(ClassId)) return;
    const QelGlobalSettings& other = static_cast<const QelGlobalSettings&>(*source);
    mAxisSystem = other.mAxisSystem;
    SetCurrentTimeMarker(other.GetCurrentTimeMarker());
    const int count = other.GetTimeMarkerCount();
    for (int i = 0; i < count; ++i) AddTimeMarker(other.GetTimeMarker(i));
}

QelObject& QelGlobalSettings::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    QelObject::Copy(other);
    const QelGlobalSettings& settings = static_cast<const QelGlobalSettings&>(other);
    mAxisSystem = settings.mAxisSystem;
    SetAmbientColor(settings.GetAmbientColor());
    const QelString camera = settings.GetDefaultCamera();
    SetDefaultCamera(camera.Buffer());
    SetTimeMode(settings.GetTimeMode());
    SetTimeSpan(settings.GetTimeSpan());
    SetCustomFrameRate(settings.GetCustomFrameRate());
    RemoveAllTimeMarkers();
    const int count = settings.GetTimeMarkerCount();
    for (int i = 0; i < count; ++i) AddTimeMarker(settings.GetTimeMarker(i));
    SetCurrentTimeMarker(settings.GetCurrentTimeMarker());
    return *this;
}

void QelGlobalSettings::WriteAxisSystem()
{
    const int values[6] = {mAxisSystem.mUpAxis,    mAxisSystem.mUpSign,    mAxisSystem.mFrontAxis,
                           mAxisSystem.mFrontSign, mAxisSystem.mCoordAxis, mAxisSystem.mCoordSign};
    for (int i = 0; i < 6; ++i) mProperties[kUpAxis + i].Set(&values[i], kQelValueInteger, true);
}

void QelGlobalSettings::SetAxisSystem(const QelAxisSystem& axisSystem)
{
    mAxisSystem = axisSystem;
    WriteAxisSystem();
}

QelAxisSystem QelGlobalSettings::GetAxisSystem() const
{
    int* fields[6] = {&mAxisSystem.mUpAxis,    &mAxisSystem.mUpSign,    &mAxisSystem.mFrontAxis,
                      &mAxisSystem.mFrontSign, &mAxisSystem.mCoordAxis, &mAxisSystem.mCoordSign};
    for (int i = 0; i < 6; ++i) *fields[i] = mProperties[kUpAxis + i].Get<int>();
    return mAxisSystem;
}

void QelGlobalSettings::SetOriginalUpAxis(const QelAxisSystem& axisSystem)
{
    mProperties[kOriginalUpAxis].Set(axisSystem.GetUpAxis());
    mProperties[kOriginalUpAxisSign].Set(axisSystem.GetUpSign());
}

int QelGlobalSettings::GetOriginalUpAxis() const
{
    const int axis = mProperties[kOriginalUpAxis].Get<int>();
    return axis >= 0 && axis <= 2 ? axis : -1;
}

bool QelGlobalSettings::SetSystemUnit(const QelSystemUnit& unit)
{
    if (!QelSystemUnit::IsUsableScaleFactor(unit.GetScaleFactor())) return false;
    mProperties[kUnitScaleFactor].Set(unit.GetScaleFactor());
    return true;
}

QelSystemUnit QelGlobalSettings::GetSystemUnit() const
{
    // A reader may have written the property directly; a scene is never converted by a bad factor.
    const double scaleFactor = mProperties[kUnitScaleFactor].Get<double>();
    return QelSystemUnit(QelSystemUnit::IsUsableScaleFactor(scaleFactor) ? scaleFactor : 1.0);
}

bool QelGlobalSettings::SetOriginalSystemUnit(const QelSystemUnit& unit)
{
    if (!QelSystemUnit::IsUsableScaleFactor(unit.GetScaleFactor())) return false;
    mProperties[kOriginalUnitScaleFactor].Set(unit.GetScaleFactor());
    return true;
}

QelSystemUnit QelGlobalSettings::GetOriginalSystemUnit() const
{
    const double scaleFactor = mProperties[kOriginalUnitScaleFactor].Get<double>();
    return QelSystemUnit(QelSystemUnit::IsUsableScaleFactor(scaleFactor) ? scaleFactor : 1.0);
}

void QelGlobalSettings::SetAmbientColor(const QelColor& color)
{
    const QelDouble3 rgb(color[0], color[1], color[2]);
    mProperties[kAmbientColor].Set(&rgb, kQelValueVector, false);
}

QelColor QelGlobalSettings::GetAmbientColor() const
{
    const QelDouble3 rgb = mProperties[kAmbientColor].Get<QelDouble3>();
    return QelColor(Unit01(rgb[0]), Unit01(rgb[1]), Unit01(rgb[2]), 1.0);
}

bool QelGlobalSettings::SetDefaultCamera(const char* name)
{
    if (!name) return false;
    const QelString value(name);
    mProperties[kDefaultCamera].Set(&value, kQelValueString, false);
    return true;
}

QelString QelGlobalSettings::GetDefaultCamera() const { return mProperties[kDefaultCamera].Get<QelString>(); }

void QelGlobalSettings::SetTimeMode(QelTimeMode mode) { mProperties[kTimeMode].Set(int(mode)); }

QelTimeMode QelGlobalSettings::GetTimeMode() const
{
    QelTimeMode mode = QelTimeMode(mProperties[kTimeMode].Get<int>());
    if (mode == QelTimeMode::Default) mode = QelTime::GetGlobalTimeMode();
    return mode == QelTimeMode::Default ? QelTimeMode::Frames30 : mode;
}

void QelGlobalSettings::SetTimeProtocol(int protocol) { mProperties[kTimeProtocol].Set(protocol); }

int QelGlobalSettings::GetTimeProtocol() const
{
    int protocol = mProperties[kTimeProtocol].Get<int>();
    if (protocol == int(QelTimeProtocol::DefaultProtocol)) protocol = int(QelTime::GetGlobalTimeProtocol());
    return protocol == int(QelTimeProtocol::DefaultProtocol) ? int(QelTimeProtocol::FrameCount) : protocol;
}

void QelGlobalSettings::SetSnapOnFrameMode(int mode) { mProperties[kSnapOnFrameMode].Set(mode); }

int QelGlobalSettings::GetSnapOnFrameMode() const { return mProperties[kSnapOnFrameMode].Get<int>(); }

void QelGlobalSettings::SetTimeSpan(const QelTimeSpan& span)
{
    const QelTime start = span.GetStart();
    const QelTime stop = span.GetStop();
    mProperties[kTimeSpanStart].Set(&start, kQelValueTime, false);
    mProperties[kTimeSpanStop].Set(&stop, kQelValueTime, false);
}

QelTimeSpan QelGlobalSettings::GetTimeSpan() const
{
    return QelTimeSpan(mProperties[kTimeSpanStart].Get<QelTime>(), mProperties[kTimeSpanStop].Get<QelTime>());
}

void QelGlobalSettings::SetCustomFrameRate(double rate) { mProperties[kCustomFrameRate].Set(&rate, kQelValueNumber, false); }

double QelGlobalSettings::GetCustomFrameRate() const
{
    QelTimeMode mode = QelTimeMode(mProperties[kTimeMode].Get<int>());
    if (mode == QelTimeMode::Default) mode = QelTime::GetGlobalTimeMode();
    if (mode != QelTimeMode::Custom) return -1.0;
    return mProperties[kCustomFrameRate].Get<double>();
}

int QelGlobalSettings::GetTimeMarkerCount() const
{
    if (mTimeMarkerCount != 0) return mTimeMarkerCount;
    int count = 0;
    for (QelProperty child = mTimeMarker.GetChild(); child.IsValid(); child = child.GetSibling()) ++count;
    mTimeMarkerCount = count;
    return count;
}

QelTimeMarker QelGlobalSettings::GetTimeMarker(int index, QelStatus* status) const
{
    if (status) status->Clear();
    QelTimeMarker marker;
    if (!mTimeMarker.IsValid()) {
        SetStatus(status, kQelStatusFailure);
        return marker;
    }
    // Against the stored count, without a recount.
    if (index < 0 || index >= mTimeMarkerCount) {
        SetStatus(status, kQelStatusIndexOutOfRange);
        return marker;
    }
    const QelProperty child = mTimeMarker.Find(MarkerName(index).Buffer(), true);
    if (!child.IsValid()) return marker;
    if (!ParseMarkerText(child.Get<QelString>(), marker)) {
        SetStatus(status, kQelStatusFailure);
        return QelTimeMarker();
    }
    return marker;
}

void QelGlobalSettings::WriteMarker(int index, const QelTimeMarker& marker, QelStatus* status, bool add)
{
    if (status) status->Clear();
    if (!mTimeMarker.IsValid()) {
        SetStatus(status, kQelStatusFailure);
        return;
    }
    if (index < 0 || (!add && index >= mTimeMarkerCount)) {
        SetStatus(status, kQelStatusIndexOutOfRange);
        return;
    }
    const QelString text = MarkerText(marker);
    const QelString name = MarkerName(index);
    QelProperty child = mTimeMarker.Find(name.Buffer(), true);
    if (!child.IsValid() && add) {
        child = QelProperty::Create(mTimeMarker, QelGetStandardDataType(kQelDataTypeZString), name.Buffer(), "", false);
        if (!child.IsValid()) {
            SetStatus(status, kQelStatusFailure);
            return;
        }
        ++mTimeMarkerCount;
    }
    if (!child.IsValid()) {
        SetStatus(status, kQelStatusFailure);
        return;
    }
    child.Set(&text, kQelValueString, true);
}

void QelGlobalSettings::AddTimeMarker(const QelTimeMarker& marker, QelStatus* status)
{
    // The count is recounted first: a settings object filled by a reader has children but no
    // count yet, and its marker 0 must not be overwritten.
    WriteMarker(GetTimeMarkerCount(), marker, status, true);
}

void QelGlobalSettings::SetTimeMarker(int index, const QelTimeMarker& marker, QelStatus* status)
{
    WriteMarker(index, marker, status, false);
}

void QelGlobalSettings::RemoveAllTimeMarkers()
{
    mTimeMarker.DestroyChildren();
    mTimeMarkerCount = 0;
    SetCurrentTimeMarker(-1);
}

bool QelGlobalSettings::SetCurrentTimeMarker(int index, QelStatus* status)
{
    if (status) status->Clear();
    if (index < -1 || index >= GetTimeMarkerCount()) {
        SetStatus(status, kQelStatusIndexOutOfRange);
        return false;
    }
    mCurrentTimeMarker.Set(index);
    return true;
}

int QelGlobalSettings::GetCurrentTimeMarker() const { return mCurrentTimeMarker.Get<int>(); }
