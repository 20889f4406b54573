#include "sdk/io/processors/QelNameClashCollector.h"

#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/io/QelNodeWalk.h"
#include "sdk/object/QelGenericNode.h"
#include "sdk/object/QelVideo.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "sdk/shading/QelTexture.h"

namespace {

bool Usable(const QelLayerElement* element) { return element && element->GetReferenceMode() != QelReferenceMode::Index; }

// Calls visit(element) for every texture element of every layer and channel that the checks read.
template <typename Visit> void ForEachTextureElement(QelGeometry* geometry, Visit&& visit)
{
    for (int l = 0; l < geometry->GetLayerCount(); ++l) {
        const QelLayer* layer = geometry->GetLayer(l);
        if (!layer) continue;
        for (int channel = QelLayer::kFirstChannel; channel <= QelLayer::kLastChannel; ++channel) {
            QelLayerElementTexture* element = layer->GetTextures(channel);
            if (Usable(element)) visit(element);
        }
    }
}

// The objects held by a texture element's direct array, in index order.
template <typename Visit> void ForEachTexture(QelLayerElementTexture* element, Visit&& visit)
{
    for (int i = 0; i < element->GetDirectCount(); ++i)
        if (auto* texture = static_cast<QelObject*>(element->GetDirectItem(i))) visit(texture);
}

void IndexName(QelNameRecordTable& names, const char* name)
{
    if (QelNameRecord* record = names.Find(name))
        ++record->clashCount;
    else
        names.Add(name, 1);
}

} // namespace

void QelNameClashCollector::Kind::Clear()
{
    seen.Clear();
    clashing.Clear();
    present.Clear();
    seenNames.Clear();
    targetNames.Clear();
}

QelNameClashCollector::QelNameClashCollector(QelScene* targetScene) : mTargetScene(targetScene) {}

QelNameClashCollector::~QelNameClashCollector() = default;

void QelNameClashCollector::Reset()
{
    mNodes.Clear();
    mMaterials.Clear();
    mTextures.Clear();
    mVideos.Clear();
    mGenericNodes.Clear();
    mAcceptedNodes.Clear();
}

bool QelNameClashCollector::GetOption(int position) const
{
    return position >= 0 && position < kOptionCount && mOptions[position];
}

void QelNameClashCollector::SetOption(int position, bool value)
{
    if (position >= 0 && position < kOptionCount) mOptions[position] = value;
}

void QelNameClashCollector::RefreshNameIndexes()
{
    // Names may have changed since the objects were listed, so the indexes start again from the
    // names as they are.
    for (Kind* kind : {&mNodes, &mMaterials, &mTextures, &mVideos}) {
        kind->seenNames.Clear();
        for (auto* n = kind->present.First(); n; n = QelRedBlackTree<QelObject*>::Next(n))
            IndexName(kind->seenNames, n->key->GetName());
        kind->targetNames.Clear();
    }
    if (!mTargetScene) return;
    if (QelNode* root = mTargetScene->GetRootNode()) {
        // The root's descendants, not the root itself.
        QelWalkNodeTree(root, [&](QelNode* node) {
            if (node != root) IndexName(mNodes.targetNames, node->GetName());
        });
    }
    for (int i = 0; i < mTargetScene->GetMaterialCount(); ++i)
        if (QelObject* material = mTargetScene->GetMaterial(i)) IndexName(mMaterials.targetNames, material->GetName());
    for (int i = 0; i < mTargetScene->GetTextureCount(); ++i)
        if (QelObject* texture = mTargetScene->GetTexture(i)) IndexName(mTextures.targetNames, texture->GetName());
    for (int i = 0; i < mTargetScene->GetVideoCount(); ++i)
        if (QelObject* video = mTargetScene->GetVideo(i)) IndexName(mVideos.targetNames, video->GetName());
}

void QelNameClashCollector::VisitNode(QelNode* node)
{
    RefreshNameIndexes();
    QelSceneWalker::VisitNode(node);
}

void QelNameClashCollector::AddSeen(Kind& kind, QelObject* object, bool unlessPresent)
{
    if (unlessPresent && kind.present.Find(object)) return;
    kind.seen.Add(object);
    if (kind.present.Insert(object).inserted) IndexName(kind.seenNames, object->GetName());
}

bool QelNameClashCollector::CheckName(QelObject* object, bool option, Kind& kind, bool canMark)
{
    if (!option) {
        AddSeen(kind, object, false);
        return false;
    }
    const char* name = object->GetName();
    bool clash = false;
    if (mTargetScene && kind.targetNames.Find(name)) {
        clash = true;
    } else if (canMark) {
        const QelNameRecord* seen = kind.seenNames.Find(name);
        // Another object of that name: the object itself, when seen before, is one of the count.
        const int others = (seen ? seen->clashCount : 0) - (kind.present.Find(object) ? 1 : 0);
        clash = others > 0;
    }
    if (clash) kind.clashing.Add(object);
    AddSeen(kind, object, true);
    return clash;
}

bool QelNameClashCollector::CheckMaterials(QelGeometry* geometry, QelNode* node)
{
    bool marked = false;
    for (int l = 0; l < geometry->GetLayerCount(); ++l) {
        const QelLayer* layer = geometry->GetLayer(l);
        if (!layer || !Usable(layer->GetMaterials())) continue;
        for (int m = 0; m < node->GetMaterialCount(); ++m)
            if (QelObject* material = node->GetMaterial(m))
                marked = CheckName(material, mOptions[kCheckMaterialNames], mMaterials, !marked) || marked;
    }
    return marked;
}

bool QelNameClashCollector::CheckTextureElement(QelLayerElementTexture* element)
{
    bool marked = false;
    ForEachTexture(element, [&](QelObject* texture) {
        marked = CheckName(texture, mOptions[kCheckTextureNames], mTextures, !marked) || marked;
    });
    return marked;
}

bool QelNameClashCollector::CheckTextures(QelGeometry* geometry)
{
    bool any = false;
    ForEachTextureElement(geometry, [&](QelLayerElementTexture* element) { any = CheckTextureElement(element) || any; });
    return any;
}

void QelNameClashCollector::CheckVideos(QelGeometry* geometry)
{
    ForEachTextureElement(geometry, [&](QelLayerElementTexture* element) {
        bool marked = false;
        ForEachTexture(element, [&](QelObject* object) {
            const QelTexture* texture = QelCast<QelTexture>(object);
            if (QelVideo* video = texture ? texture->GetSourceObject<QelVideo>(0) : nullptr)
                marked = CheckName(video, mOptions[kCheckVideoNames], mVideos, !marked) || marked;
        });
    });
}

bool QelNameClashCollector::Accept(QelNode* node)
{
    bool clash = CheckName(node, mOptions[kCheckNodeNames], mNodes, true);
    if (QelGeometry* geometry = node->GetGeometry()) {
        clash = CheckMaterials(geometry, node) || clash;
        clash = CheckTextures(geometry) || clash;
        CheckVideos(geometry);
    }
    return clash;
}

bool QelNameClashCollector::CheckGenericNodeName(const char* name)
{
    if (!mOptions[kCheckGenericNodeNames]) return false;
    QelObject* found = mTargetScene ? mTargetScene->GetGenericNodeByName(name) : nullptr;
    const QelString wanted(name);
    for (int i = 0; i < mGenericNodes.seen.GetCount() && !found; ++i)
        if (wanted == mGenericNodes.seen[i]->GetName()) found = mGenericNodes.seen[i];
    if (!found) return false;
    mGenericNodes.clashing.Add(found);
    return true;
}
