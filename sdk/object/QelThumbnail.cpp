#include "sdk/object/QelThumbnail.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"

#include <climits>
#include <cstring>
#include <new>

QelClassId QelThumbnail::ClassId;

struct QelThumbnail::ImageRecord {
    uint32_t format = 0;
    int size = kSizeNone;
    uint8_t* data = nullptr;
    int customHeight = 0;
    int customWidth = 0;
    int dataBytes = 0; // what data was allocated with
};

namespace {

// The byte count for a format and size code; 0 for a code without an image and for a custom size
// that is negative or too large (the properties may come from a file).
int QelThumbnailByteCount(uint32_t format, int size, int height, int width)
{
    const int64_t pixelBytes = format == 0 ? 3 : 4;
    int64_t pixels = 0;
    switch (size) {
    case QelThumbnail::kSize64: pixels = 64 * 64; break;
    case QelThumbnail::kSize128: pixels = 128 * 128; break;
    case QelThumbnail::kSizeCustom:
        if (height < 0 || width < 0) return 0;
        pixels = int64_t(height) * int64_t(width);
        break;
    default: return 0;
    }
    const int64_t bytes = pixels * pixelBytes;
    return bytes > INT_MAX ? 0 : int(bytes);
}

} // namespace

QelThumbnail* QelThumbnail::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelThumbnail*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelThumbnail* QelThumbnail::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelThumbnail*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelThumbnail::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelThumbnail));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelThumbnail(manager, name), source);
}

QelThumbnail::~QelThumbnail()
{
    CustomHeight = QelProperty();
    CustomWidth = QelProperty();
}

void QelThumbnail::Construct(const QelObject* source)
{
    QelObject::Construct(source);
    // Without a record every image operation answers its neutral result.
    mImage = QelNew<ImageRecord>();
}

void QelThumbnail::ConstructProperties(bool first)
{
    QelObject::ConstructProperties(first);
    const QelDataType& integer = QelGetStandardDataType(kQelDataTypeInteger);
    QelProperty* const members[] = {&CustomHeight, &CustomWidth};
    const char* const names[] = {"CustomHeight", "CustomWidth"};
    for (int i = 0; i < 2; ++i) {
        bool found = false;
        QelProperty property = QelProperty::Create(this, integer, names[i], "", true, &found);
        if (first || !found) {
            property.ModifyFlag(kQelPropertyFlagNone, true);
            const int value = kDefaultCustomSize;
            property.Set(&value, kQelValueInteger, false);
        }
        property.ModifyFlag(kQelPropertyFlagDeclared, true);
        *members[i] = property;
    }
}

void QelThumbnail::Destruct(bool recursive)
{
    FreeImage();
    QelDelete(mImage);
    mImage = nullptr;
    QelObject::Destruct(recursive);
}

QelObject& QelThumbnail::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    const QelThumbnail& source = static_cast<const QelThumbnail&>(other);
    QelObject::Copy(other);
    SetDataFormat(source.GetDataFormat());
    SetSize(source.GetSize());
    // The copy's custom size comes from the copied properties, which may have changed since the
    // source's image was made: take no more than the source image holds.
    if (mImage && mImage->data && source.mImage && source.mImage->data) {
        const int bytes = mImage->dataBytes < source.mImage->dataBytes ? mImage->dataBytes : source.mImage->dataBytes;
        std::memcpy(mImage->data, source.mImage->data, size_t(bytes));
    }
    return *this;
}

void QelThumbnail::FreeImage()
{
    if (!mImage) return;
    QelFree(mImage->data);
    mImage->data = nullptr;
    mImage->dataBytes = 0;
}

void QelThumbnail::SetDataFormat(uint32_t format)
{
    if (mImage) mImage->format = format;
}

uint32_t QelThumbnail::GetDataFormat() const { return mImage ? mImage->format : 0; }

void QelThumbnail::SetSize(int size)
{
    if (!mImage) return;
    FreeImage();
    mImage->size = size;
    if (size == kSizeCustom) {
        mImage->customHeight = CustomHeight.Get<int>();
        mImage->customWidth = CustomWidth.Get<int>();
    }
    const int bytes = GetSizeInBytes();
    if (bytes == 0) return;
    mImage->data = static_cast<uint8_t*>(QelMalloc(size_t(bytes)));
    if (mImage->data) mImage->dataBytes = bytes;
}

int QelThumbnail::GetSize() const { return mImage ? mImage->size : kSizeNone; }

int QelThumbnail::GetSizeInBytes() const
{
    if (!mImage) return 0;
    return QelThumbnailByteCount(mImage->format, mImage->size, mImage->customHeight, mImage->customWidth);
}

bool QelThumbnail::SetThumbnailImage(const uint8_t* image)
{
    if (!mImage || mImage->size == kSizeNone || !mImage->data || !image) return false;
    // A format changed after SetSize makes the table's count larger than the image.
    int bytes = GetSizeInBytes();
    if (bytes > mImage->dataBytes) bytes = mImage->dataBytes;
    std::memcpy(mImage->data, image, size_t(bytes));
    return true;
}

uint8_t* QelThumbnail::GetThumbnailImage() const { return mImage ? mImage->data : nullptr; }
