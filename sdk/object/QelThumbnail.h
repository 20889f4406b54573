// QelThumbnail: a small preview image of a scene, kept by a document's information object as its
// "SceneThumbnail". The pixels live in an image record made at construction: data format (0 three
// bytes per pixel, anything else four), size code (64, 128, -1 custom, 0 none) and the pixel
// bytes, owned by the record. The custom height and width come from the properties "CustomHeight"
// and "CustomWidth" and are taken into the record only when the size is set to -1.
// Invariant: the image never receives more bytes than it was allocated with, whatever the format
// or the custom size properties were changed to afterwards.
#pragma once

#include "sdk/object/QelObject.h"

#include <cstdint>

class QelThumbnail : public QelObject {
public:
    static QelClassId ClassId;
    static constexpr int kDefaultCustomSize = 100;

    // Size codes.
    static constexpr int kSizeNone = 0;
    static constexpr int kSize64 = 64;
    static constexpr int kSize128 = 128;
    static constexpr int kSizeCustom = -1;

    static QelThumbnail* Create(QelManager* manager, const char* name);
    // Null without container or manager.
    static QelThumbnail* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    // Names and values, then format, size and pixels of a different thumbnail.
    QelObject& Copy(const QelObject& other) override;
    void Construct(const QelObject* source) override;
    void ConstructProperties(bool first) override;
    void Destruct(bool recursive) override;

    // Any value is stored; an image already allocated keeps its size.
    void SetDataFormat(uint32_t format);
    uint32_t GetDataFormat() const;
    // Frees the image, stores the code and allocates a new (unfilled) image of the table's size.
    // Codes other than 64, 128 and -1 are stored but get no image.
    void SetSize(int size);
    int GetSize() const;
    // The byte count the record's format, size code and custom size give; 0 without an image size
    // (and for a custom size whose byte count is negative or does not fit an int).
    int GetSizeInBytes() const;
    // Copies GetSizeInBytes bytes (never more than the image holds) from the caller's buffer;
    // false without a size code, without an image or for a null buffer.
    bool SetThumbnailImage(const uint8_t* image);
    // Null when there is no image.
    uint8_t* GetThumbnailImage() const;

    QelProperty CustomHeight;
    QelProperty CustomWidth;

protected:
    QelThumbnail(QelManager* manager, const char* name) : QelObject(manager, name) {}
    ~QelThumbnail() override;

private:
    struct ImageRecord;
    // Frees the pixels (the record stays).
    void FreeImage();

    ImageRecord* mImage = nullptr; // null only when it could not be allocated
};
