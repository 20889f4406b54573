// The scene's deep clone, through the clone manager.
#include "sdk/object/QelManager.h"
#include "sdk/object/QelObjectServices.h"
#include "sdk/rigging/QelCloneManager.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

QelObject* QelScene::Clone(int /*cloneType*/, QelObject* container, QelCloneMap* cloneMap) const
{
    QelScene* scene = Create(GetManager(), GetName());
    if (!scene) return nullptr;
    scene->Copy(*this);
    if (scene->mRootNode) scene->mRootNode->Destroy(false);
    scene->mRootNode = nullptr;

    // Every member but the first global settings (the new scene has its own, copied above).
    const QelGlobalSettings* settings = GetGlobalSettings();
    QelArray<QelObject*> members;
    const QelProperty& root = GetRootProperty();
    for (int i = 0; i < root.GetSourceObjectCount(); ++i) {
        QelObject* member = root.GetSourceObject(i);
        if (member && member != settings) members.Add(member);
    }

    QelCloneManager manager;
    QelCloneMap local;
    QelCloneMap& map = cloneMap ? *cloneMap : local;
    manager.CollectWeb(map, members, QelCloneSetElement(kQelCloneSourceClone, 0, 0));
    QelObjectSet cloned; // entries a caller's map held clones for already
    for (QelCloneMap::Node* entry = map.First(); entry; entry = QelCloneMap::Next(entry))
        if (entry->value.clone) cloned.Insert(const_cast<QelObject*>(entry->key));
    if (!manager.CloneSet(map, scene)) {
        // The clones made here go with the scene: a caller's map must not keep them.
        scene->Destroy();
        for (QelCloneMap::Node* entry = map.First(); entry; entry = QelCloneMap::Next(entry))
            if (!cloned.Find(const_cast<QelObject*>(entry->key))) entry->value.clone = nullptr;
        return nullptr;
    }
    if (container) container->GetRootProperty().ConnectSourceObject(scene);
    scene->mRootNode = QelCast<QelNode>(scene->GetRootProperty().FindSourceObject("RootNode", 0));
    return scene;
}
