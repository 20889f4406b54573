#include "sdk/rigging/QelCloneManager.h"

#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerContainer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/object/QelCriteria.h"
#include "sdk/object/QelObject.h"
#include "sdk/object/QelObjectServices.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelDeformer.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "sdk/shading/QelTexture.h"

#include <cstring>

namespace {

constexpr int kTextureLayerCount = 17;

// The property flags a clone property takes from its pattern, in this order.
constexpr QelPropertyFlags kClonedFlags[] = {
    kQelPropertyFlagDeclared,       kQelPropertyFlagAnimatable, kQelPropertyFlagAnimated,
    kQelPropertyFlagCreatedByReader, kQelPropertyFlagUserDefined, kQelPropertyFlagNotSavable,
    kQelPropertyFlagHidden,
};

QelObject* Mutable(const QelObject* object) { return const_cast<QelObject*>(object); }

bool InList(const QelArray<QelObject*>& list, const QelObject* object) { return list.Find(Mutable(object)) >= 0; }

// Shapes, blend shapes and channels are connected by their owners' clones.
bool ConnectedByOwner(const QelObject* object)
{
    const QelClassId id = object->GetClassId();
    return id.Is(QelShape::ClassId) || id.Is(QelBlendShape::ClassId) || id.Is(QelBlendShapeChannel::ClassId);
}

bool HeldByGeometry(const QelObject* blendShape)
{
    return blendShape && blendShape->GetDestinationObjectCount<QelGeometry>() > 0;
}

// Item j of the clone's array becomes the clone recorded for the pattern's item j, cast to T (null
// for another class); an item without clone keeps pointing where the pattern's does.
template <typename T>
bool RelinkArray(QelLayerElement* pattern, QelLayerElement* clone, const QelCloneMap& map)
{
    QelLayerElementArray* from = pattern ? pattern->GetDirectArray() : nullptr;
    if (!from || from->GetCount() < 1) return true;
    QelLayerElementArray* to = clone ? clone->GetDirectArray() : nullptr;
    if (!to || to->GetCount() != from->GetCount()) return false;
    const int count = from->GetCount();
    for (int j = 0; j < count; ++j) {
        QelObject* item = from->GetAt<QelObject*>(j);
        QelObject* cloned = item ? map.GetClone(item) : nullptr;
        QelObject* target = cloned ? static_cast<QelObject*>(QelCast<T>(cloned)) : item;
        to->SetAt<QelObject*>(j, target);
    }
    return true;
}

// The property of the clone at the same place as the pattern's property, for property-to-property
// sources owned by a pattern that has a clone; invalid when the clone has none.
QelProperty CloneProperty(const QelProperty& patternProperty, const QelCloneMap& map)
{
    QelObject* owner = patternProperty.GetOwner();
    QelObject* clone = owner ? map.GetClone(owner) : nullptr;
    if (!clone) return {};
    return clone->FindPropertyHierarchical(patternProperty.GetHierarchicalName().Buffer(), true);
}

// Whether the two properties have the same hierarchical name, without building it: equal names at
// every level of equally deep parent chains make equal names; only a difference on the way up
// (a name holding the separator could still end up equal) builds both to compare.
bool SameHierarchicalName(const QelProperty& a, const QelProperty& b)
{
    QelProperty x = a;
    QelProperty y = b;
    while (x.IsValid() && y.IsValid()) {
        const char* xName = x.GetNameAsCStr();
        const char* yName = y.GetNameAsCStr();
        if (xName != yName && (!xName || !yName || std::strcmp(xName, yName) != 0)) break;
        const QelProperty xParent = x.GetParent();
        const QelProperty yParent = y.GetParent();
        const bool xTop = !xParent.IsValid() || xParent.GetHandle().GetId() == 0;
        const bool yTop = !yParent.IsValid() || yParent.GetHandle().GetId() == 0;
        if (xTop && yTop) return true;
        if (xTop || yTop) break;
        x = xParent;
        y = yParent;
    }
    return a.GetHierarchicalName() == b.GetHierarchicalName();
}

} // namespace

bool QelCloneManager::CheckIfCloneOnSameDocument(const QelObject* object, const QelObject* container)
{
    if (!object || mSameDocument) return true;
    mSameDocument = container == nullptr;
    if (!container) return true;
    const QelDocument* document = QelCast<QelDocument>(container);
    const QelProperty& root = object->GetRootProperty();
    const int count = root.GetDestinationObjectCount(QelDocument::ClassId);
    for (int i = 0; i < count && !mSameDocument; ++i) {
        const QelObject* d = root.GetDestinationObject(QelDocument::ClassId, i);
        if (document)
            mSameDocument = d == document;
        else
            mSameDocument = container->GetRootProperty().IsConnectedDestinationObject(d);
    }
    return mSameDocument;
}

void QelCloneManager::AddDependents(QelCloneMap& map, QelObject* object, const QelCloneSetElement& element,
                                    const QelCriteria& criteria, int depth)
{
    // Outside the same document a curve node needs its layer and stack there too; that holds
    // for a curve node cloned by itself as much as for one reached as a dependent.
    auto addAnimation = [&](const QelObject* o) {
        if (mSameDocument || !QelCast<QelAnimCurveNode>(o)) return;
        if (QelAnimLayer* layer = o->GetDestinationObject<QelAnimLayer>(0)) {
            map.Add(layer, element);
            if (QelAnimStack* stack = layer->GetDestinationObject<QelAnimStack>(0)) map.Add(stack, element);
        }
    };
    addAnimation(object);
    QelObjectSet found;
    QelCollectSourceObjects(found, object, criteria, depth);
    for (auto* node = found.First(); node; node = found.Next(node)) {
        addAnimation(node->key);
        map.Add(node->key, element);
    }
}

void QelCloneManager::LookForIndirectDependent(QelObject* object, const QelCloneMap& map, QelArray<QelObject*>& list)
{
    if (!object) return;
    const QelProperty& root = object->GetRootProperty();
    const int count = root.GetDestinationPropertyCount();
    for (int i = 0; i < count; ++i) {
        QelObject* owner = root.GetDestinationProperty(i).GetOwner();
        if (!owner || map.Find(owner) || InList(list, owner)) continue;
        auto* character = QelCast<QelCharacter>(owner);
        if (!character) continue;
        QelObject* input = character->GetInputObject();
        if (input && !map.Find(input) && !InList(list, input)) list.Add(input);
        list.Add(character);
    }
}

bool QelCloneManager::NeedToBeExpanded(const QelObject* object) const
{
    if (!object) return false;
    if (QelCast<QelDeformer>(object)) return object->GetDestinationObjectCount<QelGeometry>() > 0;
    if (QelCast<QelCluster>(object)) return object->GetDestinationObjectCount<QelDeformer>() > 0;
    if (QelCast<QelShape>(object)) {
        const int channels = object->GetDestinationObjectCount<QelBlendShapeChannel>();
        for (int i = 0; i < channels; ++i) {
            const QelBlendShapeChannel* channel = object->GetDestinationObject<QelBlendShapeChannel>(i);
            if (channel && HeldByGeometry(channel->GetDestinationObject<QelBlendShape>(0))) return true;
        }
        return false;
    }
    if (QelCast<QelBlendShapeChannel>(object)) return HeldByGeometry(object->GetDestinationObject<QelBlendShape>(0));
    return false;
}

bool QelCloneManager::RelinkLayerElements(const QelCloneMap::Node& entry, const QelCloneMap& map)
{
    const QelObject* key = entry.key;
    QelObject* clone = entry.value.clone;
    if (!key || !clone) return false;
    const auto* pattern = QelCast<QelLayerContainer>(key);
    if (!pattern) return true;
    auto* copy = QelCast<QelLayerContainer>(clone);
    if (!copy) return false;

    const int material = int(QelLayerElementType::Material);
    const int materialLayers = pattern->GetLayerCountOfType(material);
    for (int i = 0; i < materialLayers; ++i) {
        const QelLayer* layer = pattern->GetLayerOfType(i, material);
        QelLayerElement* element = layer ? layer->GetMaterials() : nullptr;
        const QelLayerElementArray* direct = element ? element->GetDirectArray() : nullptr;
        if (!direct || const_cast<QelLayerElementArray*>(direct)->GetCount() < 1) continue;
        const QelLayer* target = copy->GetLayerOfType(i, material);
        if (!target || !RelinkArray<QelSurfaceMaterial>(element, target->GetMaterials(), map)) return false;
    }
    for (int k = 0; k < kTextureLayerCount; ++k) {
        const QelLayer* layer = pattern->GetLayer(k);
        if (!layer) continue;
        const QelLayer* target = copy->GetLayer(k);
        if (!target) return false;
        QelLayerElement* element = layer->GetTextures(kQelTextureChannelFirst + k);
        if (!element) continue;
        QelLayerElement* targetElement = target->GetTextures(kQelTextureChannelFirst + k);
        if (!targetElement || !RelinkArray<QelTexture>(element, targetElement, map)) return false;
    }
    return true;
}

bool QelCloneManager::CloneConnections(const QelCloneMap::Node& entry, const QelCloneMap& map)
{
    const QelObject* pattern = entry.key;
    QelObject* clone = entry.value.clone;
    if (!pattern || !clone) return false;
    const int sourcePolicy = entry.value.sourcePolicy;
    const int destinationPolicy = entry.value.destinationPolicy;
    if (sourcePolicy == 0 && destinationPolicy == 0) return true;

    bool result = true;
    QelProperty from = pattern->GetRootProperty();
    QelProperty to = clone->GetRootProperty();
    while (from.IsValid() && to.IsValid()) {
        // Pairs whose names differ are passed over without looking for the pattern's elsewhere.
        if (SameHierarchicalName(from, to)) {
            // Source objects.
            const int sourceCount = from.GetSourceObjectCount();
            for (int i = 0; i < sourceCount; ++i) {
                QelObject* source = from.GetSourceObject(i);
                if (!source || ConnectedByOwner(source)) continue;
                const QelCloneMap::Node* sourceEntry =
                    (sourcePolicy & kQelCloneSourceClone) ? map.Find(source) : nullptr;
                if (sourceEntry) {
                    QelObject* sourceClone = sourceEntry->value.clone;
                    if (!sourceClone) {
                        result = false;
                        continue;
                    }
                    // A class's Copy may have connected the pattern's own source (a cluster's
                    // link): the clone takes the source's clone in its place.
                    if (!(sourcePolicy & kQelCloneSourcePattern) && to.IsConnectedSourceObject(source))
                        to.DisconnectSourceObject(source);
                    if (!to.IsConnectedSourceObject(sourceClone))
                        result = to.ConnectSourceObject(sourceClone) && result;
                } else if (sourcePolicy & kQelCloneSourcePattern) {
                    if (!to.IsConnectedSourceObject(source)) result = to.ConnectSourceObject(source) && result;
                }
            }
            // Source properties (property to property).
            const int sourcePropertyCount = from.GetSourcePropertyCount();
            for (int i = 0; i < sourcePropertyCount; ++i) {
                const QelProperty source = from.GetSourceProperty(i);
                QelObject* owner = source.GetOwner();
                const QelCloneMap::Node* ownerEntry =
                    (sourcePolicy & kQelCloneSourceClone) && owner ? map.Find(owner) : nullptr;
                QelProperty connect;
                if (ownerEntry) {
                    if (!ownerEntry->value.clone) {
                        result = false;
                        continue;
                    }
                    // The matching property of the owner's clone, so that the clone is not driven
                    // by the pattern's owner.
                    connect = CloneProperty(source, map);
                    if (!connect.IsValid()) connect = source;
                } else if (sourcePolicy & kQelCloneSourcePattern) {
                    connect = source;
                }
                if (connect.IsValid() && !to.IsConnectedSourceProperty(connect))
                    result = to.ConnectSourceProperty(connect) && result;
            }
            if (destinationPolicy & kQelCloneDestinationRepeat) {
                QelArray<QelObject*> present; // the clone property's destinations before this step
                QelArray<QelObject*> cloned;  // clones of destinations that are in the map
                for (int i = 0; i < to.GetDestinationObjectCount(); ++i) present.Add(to.GetDestinationObject(i));
                const QelObject* sceneRoot = nullptr;
                const int destinationCount = from.GetDestinationObjectCount();
                for (int i = 0; i < destinationCount; ++i) {
                    QelObject* d = from.GetDestinationObject(i);
                    if (!d) continue;
                    if (auto* scene = QelCast<QelScene>(d)) {
                        sceneRoot = scene->GetRootNode();
                        continue;
                    }
                    if (d == sceneRoot || InList(present, d)) continue;
                    if (const QelCloneMap::Node* dEntry = map.Find(d)) {
                        if (dEntry->value.clone) cloned.Add(dEntry->value.clone);
                        continue;
                    }
                    if (InList(cloned, d)) continue;
                    result = to.ConnectDestinationObject(d) && result;
                }
                const int destinationPropertyCount = from.GetDestinationPropertyCount();
                for (int i = 0; i < destinationPropertyCount; ++i) {
                    const QelProperty d = from.GetDestinationProperty(i);
                    QelObject* owner = d.GetOwner();
                    if (owner && map.Find(owner)) continue;
                    if (!to.FindDestinationProperty(d.GetName().Buffer()).IsValid()) to.ConnectDestinationProperty(d);
                }
            }
            if (result) {
                // The pattern's flags read once; every bit is set apart from the others, so the
                // bits to set and the bits to clear each go in one change.
                const QelPropertyFlags flags = from.GetFlags();
                QelPropertyFlags set = kQelPropertyFlagNone;
                QelPropertyFlags clear = kQelPropertyFlagNone;
                for (QelPropertyFlags flag : kClonedFlags) {
                    if (flags & flag)
                        set = set | flag;
                    else
                        clear = clear | flag;
                }
                if (set != kQelPropertyFlagNone) to.ModifyFlag(set, true);
                if (clear != kQelPropertyFlagNone) to.ModifyFlag(clear, false);
            }
        }
        from = pattern->GetNextProperty(from);
        to = clone->GetNextProperty(to);
    }
    return result;
}

bool QelCloneManager::CloneSet(QelCloneMap& map, QelObject* container)
{
    bool result = true;
    // Clones may insert entries while the pass runs: the walk goes on from the current entry to
    // its successor in key order, so an inserted entry is visited when its key lies behind it.
    for (QelCloneMap::Node* entry = map.First(); entry; entry = QelCloneMap::Next(entry)) {
        CheckIfCloneOnSameDocument(entry->key, container);
        if (!entry->key || entry->value.clone) continue;
        QelObject* clone = entry->key->Clone(entry->value.cloneType, container, &map);
        // The tree may have been rebalanced, never its nodes moved: the entry is still this one.
        entry->value.clone = clone;
        if (!clone) result = false;
    }
    for (QelCloneMap::Node* entry = map.First(); entry; entry = QelCloneMap::Next(entry)) {
        const bool relinked = RelinkLayerElements(*entry, map);
        const bool connected = CloneConnections(*entry, map);
        result = result && relinked && connected;
    }
    return result;
}

void QelCloneManager::CollectWeb(QelCloneMap& map, const QelArray<QelObject*>& roots, const QelCloneSetElement& element)
{
    const QelCriteria everything = QelCriteria::ObjectType(QelObject::ClassId);
    for (int i = 0; i < roots.GetCount(); ++i) {
        if (!roots[i] || map.Find(roots[i])) continue;
        AddDependents(map, roots[i], element, everything, MaximumCloneDepth);
        map.Add(roots[i], element);
    }
    QelArray<QelObject*> indirect;
    for (QelCloneMap::Node* entry = map.First(); entry; entry = QelCloneMap::Next(entry))
        if (!NeedToBeExpanded(entry->key)) LookForIndirectDependent(Mutable(entry->key), map, indirect);
    for (int i = 0; i < indirect.GetCount(); ++i) {
        AddDependents(map, indirect[i], element, everything, MaximumCloneDepth);
        map.Add(indirect[i], element);
    }
    // Checked over every entry, not only the roots: a deformer reached as a dependent and cloned
    // by itself as well would leave the geometry's clone with a second, unconnected copy.
    QelArray<QelObject*> expanded;
    for (QelCloneMap::Node* entry = map.First(); entry; entry = QelCloneMap::Next(entry))
        if (!entry->value.clone && NeedToBeExpanded(entry->key)) expanded.Add(Mutable(entry->key));
    for (int i = 0; i < expanded.GetCount(); ++i) map.RemoveKey(expanded[i]);
}

QelObject* QelCloneManager::Clone(const QelObject* object, QelCloneMap* map, QelObject* container)
{
    if (!object) return nullptr;
    QelCloneManager manager;
    manager.CheckIfCloneOnSameDocument(object, container);
    QelCloneMap local;
    QelCloneMap& clones = map ? *map : local;
    QelArray<QelObject*> roots;
    roots.Add(Mutable(object));
    manager.CollectWeb(clones, roots, QelCloneSetElement(kQelCloneSourceClone, kQelCloneDestinationRepeat, 0));
    QelObject* result = Mutable(object);
    if (manager.CloneSet(clones, container))
        if (QelObject* clone = clones.GetClone(object)) result = clone;
    return result;
}
