#include "sdk/shading/QelFileTexture.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelVideo.h"

#include <new>

QelClassId QelFileTexture::ClassId;

namespace {

QelProperty FileTextureDeclareBool(QelFileTexture* texture, const char* name, bool first)
{
    bool found = false;
    QelProperty property =
        QelProperty::Create(texture, QelGetStandardDataType(kQelDataTypeBool), name, "", true, &found);
    if (first || !found) {
        const bool off = false;
        property.Set(&off, kQelValueBool, false);
    }
    property.ModifyFlag(kQelPropertyFlagDeclared, true);
    return property;
}

// Stores a valid name and hands it to the first clip source when the clip's differs. The clip
// hands it back only when the texture's differs, which it no longer does, so the exchange stops.
bool FileTextureStoreName(QelFileTexture& texture, QelString& member, const char* name, bool relative)
{
    if (QelString::IsEmpty(name)) return false;
    member = name;
    if (texture.GetSourceObjectCount<QelVideo>() == 0) return true;
    QelVideo* video = texture.GetSourceObject<QelVideo>(0);
    if (!video) return true;
    if (relative) {
        if (QelStringCompare(video->GetRelativeFileName(), name) != 0) video->SetRelativeFileName(name);
    } else if (video->GetFileName() != name) {
        video->SetFileName(name);
    }
    return true;
}

} // namespace

QelFileTexture::QelFileTexture(QelManager* manager, const char* name) : QelTexture(manager, name) {}

QelFileTexture::~QelFileTexture()
{
    UseMaterial = QelProperty();
    UseMipMap = QelProperty();
}

QelFileTexture* QelFileTexture::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelFileTexture*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelFileTexture* QelFileTexture::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelFileTexture*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelFileTexture::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelFileTexture));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelFileTexture(manager, name), source);
}

void QelFileTexture::Construct(const QelObject* source)
{
    QelTexture::Construct(source);
    QelTexture::Reset();
}

void QelFileTexture::ConstructProperties(bool first)
{
    QelTexture::ConstructProperties(first);
    UseMaterial = FileTextureDeclareBool(this, "UseMaterial", first);
    UseMipMap = FileTextureDeclareBool(this, "UseMipMap", first);
}

// The names are not part of the reset.
void QelFileTexture::Reset() { QelTexture::Reset(); }

QelObject& QelFileTexture::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    QelTexture::Copy(other);
    const QelFileTexture& texture = static_cast<const QelFileTexture&>(other);
    mFileName = texture.mFileName;
    mRelativeFileName = texture.mRelativeFileName;
    mMediaName = texture.mMediaName;
    SetUVScaling(texture.GetUVScaling());
    SetUVTranslation(texture.GetUVTranslation());
    return *this;
}

bool QelFileTexture::SetFileName(const char* name) { return FileTextureStoreName(*this, mFileName, name, false); }

bool QelFileTexture::SetRelativeFileName(const char* name)
{
    return FileTextureStoreName(*this, mRelativeFileName, name, true);
}

void QelFileTexture::SetMaterialUse(int use) { UseMaterial.Set(use == kQelTextureMaterialUseMaterial); }

int QelFileTexture::GetMaterialUse() const
{
    return UseMaterial.Get<bool>() ? kQelTextureMaterialUseMaterial : kQelTextureMaterialDefault;
}

bool QelFileTexture::IsEqual(const QelFileTexture& other) const
{
    return QelTexture::IsEqual(other) && UseMaterial.Get<bool>() == other.UseMaterial.Get<bool>() &&
           mFileName == other.mFileName && mMediaName == other.mMediaName;
}
