// QelFileTexture: the texture whose image comes from a file. On top of the texture it keeps the
// image's absolute and relative names and a media name (plain members: no notifications, not
// touched by Reset), and the "UseMaterial" and "UseMipMap" switches.
// File names are only text here: nothing opens them. A clip (QelVideo) connected as a source
// object shares the names: a changed name goes to the first clip when the clip's differs.
#pragma once

#include "sdk/core/QelString.h"
#include "sdk/shading/QelTexture.h"

// The value of SetMaterialUse / GetMaterialUse: 0 when "UseMaterial" is true.
enum QelTextureMaterialUse : int {
    kQelTextureMaterialUseMaterial = 0,
    kQelTextureMaterialDefault = 1,
};

// Field names of the older native file versions.
inline constexpr const char* kQelFileTextureFileNameField = "FileName";
inline constexpr const char* kQelFileTextureRelativeFileNameField = "RelativeFilename";
inline constexpr const char* kQelFileTextureMediaField = "Media";
inline constexpr const char* kQelFileTextureMaterialModeField = "MaterialMode";
inline constexpr const char* kQelFileTextureNameField = "TextureName";

class QelFileTexture : public QelTexture {
public:
    static QelClassId ClassId;

    static QelFileTexture* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelFileTexture* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    // Virtual operations.
    QelClassId GetClassId() const override { return ClassId; }
    // The texture's copy, then the three names and the model UV transform.
    QelObject& Copy(const QelObject& other) override;
    void Construct(const QelObject* source) override;
    void ConstructProperties(bool first) override;
    void Reset() override;

    // False and no change for a null or empty name; else stored and handed to the first clip
    // source when its name differs.
    bool SetFileName(const char* name);
    bool SetRelativeFileName(const char* name);
    const char* GetFileName() const { return mFileName.Buffer(); }
    const char* GetRelativeFileName() const { return mRelativeFileName.Buffer(); }
    // Null empties it; not passed on.
    void SetMediaName(const char* name) { mMediaName = name; }
    const QelString& GetMediaName() const { return mMediaName; }
    // "UseMaterial" = (use == 0).
    void SetMaterialUse(int use);
    int GetMaterialUse() const;

    // The texture's equality, then "UseMaterial", the absolute names and the media names; the
    // relative names are not compared.
    bool IsEqual(const QelFileTexture& other) const;

    QelProperty UseMaterial, UseMipMap;

protected:
    QelFileTexture(QelManager* manager, const char* name);
    ~QelFileTexture() override;

private:
    QelString mFileName;
    QelString mRelativeFileName;
    QelString mMediaName;
};
