// The scene's typed member queries for shading objects and media clips.
#include "sdk/object/QelVideo.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "sdk/shading/QelTexture.h"

int QelScene::GetTextureCount() const { return GetSourceObjectCount<QelTexture>(); }

QelTexture* QelScene::GetTexture(int index) const { return GetSourceObject<QelTexture>(index); }

QelTexture* QelScene::GetTextureByName(const char* name) const
{
    if (!name) return nullptr;
    return static_cast<QelTexture*>(GetRootProperty().FindSourceObject(QelTexture::ClassId, name, 0));
}

bool QelScene::AddTexture(QelTexture* texture) { return GetRootProperty().ConnectSourceObject(texture); }

bool QelScene::RemoveTexture(QelTexture* texture) { return GetRootProperty().DisconnectSourceObject(texture); }

void QelScene::FillTextureArray(QelArray<QelTexture*>& textures) const
{
    textures.Clear();
    const int count = GetTextureCount();
    if (!textures.Resize(count)) return;
    for (int i = 0; i < count; ++i) textures[i] = GetTexture(i);
}

int QelScene::GetVideoCount() const { return GetSourceObjectCount<QelVideo>(); }

QelVideo* QelScene::GetVideo(int index) const { return GetSourceObject<QelVideo>(index); }

bool QelScene::AddVideo(QelVideo* video) { return GetRootProperty().ConnectSourceObject(video); }

bool QelScene::RemoveVideo(QelVideo* video) { return GetRootProperty().DisconnectSourceObject(video); }

int QelScene::GetMaterialCount() const { return GetSourceObjectCount<QelSurfaceMaterial>(); }

QelSurfaceMaterial* QelScene::GetMaterial(int index) const { return GetSourceObject<QelSurfaceMaterial>(index); }

QelSurfaceMaterial* QelScene::GetMaterialByName(const char* name) const
{
    if (!name) return nullptr;
    return static_cast<QelSurfaceMaterial*>(GetRootProperty().FindSourceObject(QelSurfaceMaterial::ClassId, name, 0));
}

bool QelScene::AddMaterial(QelSurfaceMaterial* material) { return GetRootProperty().ConnectSourceObject(material); }

bool QelScene::RemoveMaterial(QelSurfaceMaterial* material)
{
    return GetRootProperty().DisconnectSourceObject(material);
}

void QelScene::FillMaterialArray(QelArray<QelSurfaceMaterial*>& materials) const
{
    materials.Clear();
    const int count = GetMaterialCount();
    if (!materials.Resize(count)) return;
    for (int i = 0; i < count; ++i) materials[i] = GetMaterial(i);
}
