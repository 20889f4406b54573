#include "sdk/io/processors/QelEmbeddedMediaCollector.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/io/QelXRefManager.h"
#include "sdk/object/QelCollection.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"

#include <cstring>
#include <new>

bool QelEmbeddedMediaReferenceLess::operator()(const QelEmbeddedMediaReference& a,
                                               const QelEmbeddedMediaReference& b) const
{
    const int order = std::strcmp(a.propertyName.Buffer(), b.propertyName.Buffer());
    return order != 0 ? order < 0 : a.urlIndex < b.urlIndex;
}

QelEmbeddedMediaCollector* QelEmbeddedMediaCollector::Create(QelManager* manager, const char* name,
                                                             const QelPropertyNameSet& skipped)
{
    if (!manager) return nullptr;
    void* block = QelMalloc(sizeof(QelEmbeddedMediaCollector));
    if (!block) return nullptr;
    QelEmbeddedMediaCollector* collector = static_cast<QelEmbeddedMediaCollector*>(
        CompleteAllocation(new (block) QelEmbeddedMediaCollector(manager, name), nullptr));
    if (!collector) return nullptr;
    manager->RegisterObject(collector);
    for (auto* node = skipped.First(); node; node = QelPropertyNameSet::Next(node)) collector->mSkipped.Insert(node->key);
    return collector;
}

bool QelEmbeddedMediaCollector::DoProcessObject(QelObject* object)
{
    if (!object) return true;
    for (QelProperty property = object->GetFirstProperty(); property.IsValid();
         property = object->GetNextProperty(property))
        if (std::strcmp(property.GetDataType().GetName(), "XRefUrl") == 0) CollectProperty(object, property);

    if (!object->GetClassId().Is(QelCollection::ClassId)) return true;
    if (mCollectionDepth >= kMaxCollectionDepth || !mVisitedCollections.Insert(object).inserted) return true;
    ++mCollectionDepth;
    const bool result = ProcessCollection(object);
    --mCollectionDepth;
    return result;
}

void QelEmbeddedMediaCollector::CollectProperty(QelObject* owner, const QelProperty& property)
{
    const QelString name = property.GetHierarchicalName();
    if (mSkipped.Find(name) || !GetManager()) return;
    const QelXRefManager& resolver = GetManager()->GetXRefManager();
    const int count = QelXRefManager::GetUrlCount(property);
    for (int i = 0; i < count; ++i) {
        QelString resolved;
        // Files only: a URL naming a folder has nothing to embed.
        if (!resolver.GetResolvedUrl(property, i, resolved) || QelPathUtils::FolderExists(resolved)) continue;
        const QelString path = QelPathUtils::GetFullPath(resolved);
        auto* file = mFiles.Find(path);
        if (!file) file = mFiles.Insert(path, QelEmbeddedMediaFile()).node;
        if (!file) continue;
        file->value.url = QelXRefManager::GetUrl(property, i);
        auto* user = file->value.users.Find(owner);
        if (!user) user = file->value.users.Insert(owner, QelEmbeddedMediaReferences()).node;
        if (user) user->value.Insert(QelEmbeddedMediaReference{name, i});
    }
}
