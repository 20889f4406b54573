// QelVertexCacheDeformer: binds a point cache to a geometry. Data only: four properties naming the
// cache channel to play and what it holds, and the cache object, the deformer's first source of
// the cache class ("QelCache", looked up by name: the cache subsystem registers it). Playback
// belongs to the cache subsystem and the viewer. The cache is not owned.
#pragma once

#include "sdk/rigging/QelDeformer.h"

// "ChannelType" values.
enum QelVertexCacheChannelType : int {
    kQelVertexCachePositions = 0,
    kQelVertexCacheNormals = 1,
    kQelVertexCacheUVs = 2,
    kQelVertexCacheUserDefined = 3,
};

class QelVertexCacheDeformer : public QelDeformer {
public:
    static QelClassId ClassId;

    static QelVertexCacheDeformer* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelVertexCacheDeformer* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    // Virtual operations.
    QelClassId GetClassId() const override { return ClassId; }
    // From another vertex-cache deformer: names, the four values, and its cache when it has one.
    QelObject& Copy(const QelObject& other) override;
    void ConstructProperties(bool first) override;
    QelStringList GetTypeFlags() const override;
    int GetDeformerType() const override { return kQelDeformerVertexCache; }

    // Disconnects every cache, then connects this one. Null, or an object that is not of the
    // cache class, changes nothing and gives false.
    bool SetCache(QelObject* cache);
    // The first source object of the cache class; null without one.
    QelObject* GetCache() const;

    QelProperty Active;      // "Bool", true: the deformation is applied
    QelProperty ChannelName; // "ZString": the cache channel that drives the geometry
    QelProperty CacheSet;    // "ZString", "QelCacheExport"
    QelProperty ChannelType; // "Enum": QelVertexCacheChannelType

protected:
    QelVertexCacheDeformer(QelManager* manager, const char* name) : QelDeformer(manager, name) {}
    ~QelVertexCacheDeformer() override;
};
