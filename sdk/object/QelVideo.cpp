#include "sdk/object/QelVideo.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelConnectEvent.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStringList.h"
#include "sdk/scene/QelLight.h"
#include "sdk/shading/QelBindingTable.h"
#include "sdk/shading/QelFileTexture.h"

#include <new>

QelClassId QelVideo::ClassId;

namespace {

enum class VideoKind : uint8_t { Bool, Integer, Number, String, Time, Enum };

constexpr const char* kVideoInterlaceTexts[] = {"None",    "Fields",  "HalfEven",   "HalfOdd",
                                                "FullEven", "FullOdd", "FullEvenOdd"};
constexpr const char* kVideoAccessTexts[] = {"Disk", "Memory", "DiskAsync"};

using VideoMember = QelProperty QelVideo::*;

struct VideoPropertyRow {
    const char* name;
    QelStandardDataType dataType;
    VideoKind kind;
    const char* const* enumTexts;
    int enumCount;
    VideoMember member;
};

constexpr VideoPropertyRow VideoRow(const char* name, QelStandardDataType type, VideoKind kind, VideoMember member)
{
    return {name, type, kind, nullptr, 0, member};
}
template <int N>
constexpr VideoPropertyRow VideoEnum(const char* name, const char* const (&texts)[N], VideoMember member)
{
    return {name, kQelDataTypeEnum, VideoKind::Enum, texts, N, member};
}

// Declaration order; every default is zero, false or empty.
constexpr VideoPropertyRow kVideoProperties[] = {
    VideoRow("ImageSequence", kQelDataTypeBool, VideoKind::Bool, &QelVideo::ImageSequence),
    VideoRow("ImageSequenceOffset", kQelDataTypeInteger, VideoKind::Integer, &QelVideo::ImageSequenceOffset),
    VideoRow("FrameRate", kQelDataTypeNumber, VideoKind::Number, &QelVideo::FrameRate),
    VideoRow("LastFrame", kQelDataTypeInteger, VideoKind::Integer, &QelVideo::LastFrame),
    VideoRow("Width", kQelDataTypeInteger, VideoKind::Integer, &QelVideo::Width),
    VideoRow("Height", kQelDataTypeInteger, VideoKind::Integer, &QelVideo::Height),
    VideoRow("Path", kQelDataTypeXRefUrl, VideoKind::String, &QelVideo::Path),
    VideoRow("StartFrame", kQelDataTypeInteger, VideoKind::Integer, &QelVideo::StartFrame),
    VideoRow("StopFrame", kQelDataTypeInteger, VideoKind::Integer, &QelVideo::StopFrame),
    VideoRow("PlaySpeed", kQelDataTypeNumber, VideoKind::Number, &QelVideo::PlaySpeed),
    VideoRow("Offset", kQelDataTypeTime, VideoKind::Time, &QelVideo::Offset),
    VideoEnum("InterlaceMode", kVideoInterlaceTexts, &QelVideo::InterlaceMode),
    VideoRow("FreeRunning", kQelDataTypeBool, VideoKind::Bool, &QelVideo::FreeRunning),
    VideoRow("Loop", kQelDataTypeBool, VideoKind::Bool, &QelVideo::Loop),
    VideoEnum("AccessMode", kVideoAccessTexts, &QelVideo::AccessMode),
};
static_assert(sizeof kVideoProperties / sizeof kVideoProperties[0] == kQelVideoPropertyCount);

void VideoWriteDefault(QelProperty& property, VideoKind kind)
{
    switch (kind) {
    case VideoKind::Bool: {
        const bool v = false;
        property.Set(&v, kQelValueBool, false);
        break;
    }
    case VideoKind::Integer: {
        const int v = 0;
        property.Set(&v, kQelValueInteger, false);
        break;
    }
    case VideoKind::Enum: {
        const int v = 0;
        property.Set(&v, kQelValueEnum, false);
        break;
    }
    case VideoKind::Number: {
        const double v = 0.0;
        property.Set(&v, kQelValueNumber, false);
        break;
    }
    case VideoKind::String: {
        const QelString v;
        property.Set(&v, kQelValueString, false);
        break;
    }
    case VideoKind::Time: {
        const QelTime v;
        property.Set(&v, kQelValueTime, false);
        break;
    }
    }
}

bool VideoWriteEnum(QelProperty& property, int v) { return property.Set(&v, kQelValueEnum, true); }

QelFileTexture* VideoFirstFileTexture(const QelVideo& video)
{
    return video.GetDestinationObjectCount<QelFileTexture>() > 0 ? video.GetDestinationObject<QelFileTexture>(0)
                                                                   : nullptr;
}

} // namespace

// -------------------------------------------------------------------------------------------------
// Creation and life

QelVideo::QelVideo(QelManager* manager, const char* name) : QelObject(manager, name) {}

QelVideo::~QelVideo()
{
    for (const VideoPropertyRow& row : kVideoProperties) this->*row.member = QelProperty();
}

QelVideo* QelVideo::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelVideo*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelVideo* QelVideo::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelVideo*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelVideo::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelVideo));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelVideo(manager, name), source);
}

void QelVideo::Construct(const QelObject* source)
{
    QelObject::Construct(source);
    Reset();
}

void QelVideo::ConstructProperties(bool first)
{
    QelObject::ConstructProperties(first);
    for (const VideoPropertyRow& row : kVideoProperties) {
        bool found = false;
        QelProperty property =
            QelProperty::Create(this, QelGetStandardDataType(row.dataType), row.name, "", true, &found);
        if (first || !found) VideoWriteDefault(property, row.kind);
        property.ModifyFlag(kQelPropertyFlagDeclared, true);
        for (int i = 0; i < row.enumCount; ++i) property.AddEnumValue(row.enumTexts[i]);
        this->*row.member = property;
    }
}

void QelVideo::Reset()
{
    mUseMipMap = false;
    mOriginalFormat = true;
    mOriginalFilename.Clear();
}

QelObject& QelVideo::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    QelObject::Copy(other);
    const QelVideo& video = static_cast<const QelVideo&>(other);
    mUseMipMap = video.mUseMipMap;
    mOriginalFormat = video.mOriginalFormat;
    mOriginalFilename = video.mOriginalFilename;
    mRelativeFileName = video.mRelativeFileName;
    return *this;
}

QelStringList QelVideo::GetTypeFlags() const
{
    QelStringList flags;
    flags.Add("Clip");
    return flags;
}

bool QelVideo::ConnectNotify(const QelConnectEvent& event)
{
    if (event.kind == kQelConnectEnd && event.side == kQelConnectSideDestination && event.source &&
        event.destination && *event.source == GetRootProperty()) {
        QelObject* user = event.destination->GetOwner();
        const bool atRoot = user && *event.destination == user->GetRootProperty();
        if (atRoot && user->GetRuntimeClassId().Is(QelFileTexture::ClassId)) {
            QelFileTexture* texture = static_cast<QelFileTexture*>(user);
            const QelString fileName = GetFileName();
            texture->SetFileName(fileName.Buffer());
            texture->SetRelativeFileName(GetRelativeFileName());
            texture->SetMediaName(GetName());
        } else if (atRoot && user->GetRuntimeClassId().Is(QelLight::ClassId)) {
            static_cast<QelLight*>(user)->FileName.Set(GetFileName());
        } else if (user && user->GetRuntimeClassId().Is(QelBindingTable::ClassId) &&
                   event.destination->GetName() == QelBindingTable::kDescAbsoluteURL) {
            QelBindingTable* table = static_cast<QelBindingTable*>(user);
            table->DescAbsoluteURL.Set(GetFileName());
            table->DescRelativeURL.Set(QelString(GetRelativeFileName()));
        }
    }
    return QelObject::ConnectNotify(event);
}

// -------------------------------------------------------------------------------------------------
// File names

QelString QelVideo::GetFileName() const { return Path.Get<QelString>(); }

bool QelVideo::SetFileName(const char* name)
{
    if (QelString::IsEmpty(name)) return false;
    if (GetFileName() == name) return true;
    Path.Set(QelString(name));
    // A write that did not land must not be handed on: the texture would hand it straight back.
    if (GetFileName() != name) return false;
    if (QelFileTexture* texture = VideoFirstFileTexture(*this)) texture->SetFileName(name);
    return true;
}

bool QelVideo::SetRelativeFileName(const char* name)
{
    if (QelString::IsEmpty(name)) return false;
    if (mRelativeFileName == name) return true;
    mRelativeFileName = name;
    if (mRelativeFileName != name) return false;
    if (QelFileTexture* texture = VideoFirstFileTexture(*this)) texture->SetRelativeFileName(name);
    return true;
}

// -------------------------------------------------------------------------------------------------
// Typed properties

bool QelVideo::GetImageSequence() const { return ImageSequence.Get<bool>(); }
void QelVideo::SetImageSequence(bool value) { ImageSequence.Set(value); }
int QelVideo::GetImageSequenceOffset() const { return ImageSequenceOffset.Get<int>(); }
void QelVideo::SetImageSequenceOffset(int value) { ImageSequenceOffset.Set(value); }
double QelVideo::GetFrameRate() const { return FrameRate.Get<double>(); }
int QelVideo::GetLastFrame() const { return LastFrame.Get<int>(); }
int QelVideo::GetWidth() const { return Width.Get<int>(); }
int QelVideo::GetHeight() const { return Height.Get<int>(); }
int QelVideo::GetStartFrame() const { return StartFrame.Get<int>(); }
void QelVideo::SetStartFrame(int value) { StartFrame.Set(value); }
int QelVideo::GetStopFrame() const { return StopFrame.Get<int>(); }
void QelVideo::SetStopFrame(int value) { StopFrame.Set(value); }
double QelVideo::GetPlaySpeed() const { return PlaySpeed.Get<double>(); }
void QelVideo::SetPlaySpeed(double value) { PlaySpeed.Set(value); }
QelTime QelVideo::GetOffset() const { return Offset.Get<QelTime>(); }
void QelVideo::SetOffset(const QelTime& value) { Offset.Set(value); }
bool QelVideo::GetFreeRunning() const { return FreeRunning.Get<bool>(); }
void QelVideo::SetFreeRunning(bool value) { FreeRunning.Set(value); }
bool QelVideo::GetLoop() const { return Loop.Get<bool>(); }
void QelVideo::SetLoop(bool value) { Loop.Set(value); }
int QelVideo::GetInterlaceMode() const { return InterlaceMode.Get<int>(); }
void QelVideo::SetInterlaceMode(int value) { VideoWriteEnum(InterlaceMode, value); }
int QelVideo::GetAccessMode() const { return AccessMode.Get<int>(); }
void QelVideo::SetAccessMode(int value) { VideoWriteEnum(AccessMode, value); }
