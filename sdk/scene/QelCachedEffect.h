// QelCachedEffect: the node attribute of a node whose content (particles, fluids...) plays back
// from a point cache. It holds a "Category" and, as the first source object of the cache class
// ("QelCache", found by name) on its root property, the cache itself; the cache is no member.
#pragma once

#include "sdk/scene/QelNodeAttribute.h"

class QelCache;

class QelCachedEffect : public QelNodeAttribute {
public:
    static QelClassId ClassId;

    static QelCachedEffect* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelCachedEffect* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    // From another cached effect only: names, values, then the source's cache and category.
    QelObject& Copy(const QelObject& other) override;
    void ConstructProperties(bool first) override;
    // "CachedEffect" / "Cached_Effect" while savable, "Null" otherwise.
    QelString GetTypeName() const override;
    QelStringList GetTypeFlags() const override;
    QelAttributeType GetAttributeType() const override { return QelAttributeType::CachedEffect; }

    int GetCategory() const;
    // Writes the category; a non-null cache then replaces every connected cache. The result of
    // the connection, or of the category write when the cache is null.
    bool SetCache(QelObject* cache, int category);
    // The first connected source of the cache class (or derived); null when there is none or the
    // cache class is not registered. The cast is instantiated where the cache class is complete.
    template <typename T = QelCache> T* GetCache() const { return static_cast<T*>(GetCacheObject()); }
    QelObject* GetCacheObject() const;
    void DisconnectAllCaches();

    QelProperty Category;

protected:
    QelCachedEffect(QelManager* manager, const char* name) : QelNodeAttribute(manager, name) {}
    ~QelCachedEffect() override;
};
