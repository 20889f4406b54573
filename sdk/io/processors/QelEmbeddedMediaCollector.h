// QelEmbeddedMediaCollector: the processor a native writer runs over a scene before it embeds
// media. For every property of the URL data type ("XRefUrl") it resolves each URL to a file with
// the manager's QelXRefManager and records, per file (by full path), the URL as written and which
// properties of which objects name it. Properties whose hierarchical names are listed as skipped
// are left out; URLs that resolve to no file (or to a folder) are not collected.
// Collections met among the members are walked in turn, each once per collector (so membership
// cycles end), and no deeper than kMaxCollectionDepth.
// The collector belongs to no class of its own: it is made by Create, listed in its manager and
// destroyed with QelObject::Destroy.
#pragma once

#include "sdk/core/QelRedBlackTree.h"
#include "sdk/core/QelString.h"
#include "sdk/io/processors/QelProcessor.h"

// One use of a file: the naming property's hierarchical name and the URL's position in it.
struct QelEmbeddedMediaReference {
    QelString propertyName;
    int urlIndex = 0;
};
// By name, then by index.
struct QelEmbeddedMediaReferenceLess {
    bool operator()(const QelEmbeddedMediaReference& a, const QelEmbeddedMediaReference& b) const;
};
using QelEmbeddedMediaReferences = QelRedBlackTree<QelEmbeddedMediaReference, void, QelEmbeddedMediaReferenceLess>;
// Per object, by address.
using QelEmbeddedMediaUsers = QelRedBlackTree<QelObject*, QelEmbeddedMediaReferences>;

struct QelEmbeddedMediaFile {
    QelString url; // as the property holds it (normalised); the one read last
    QelEmbeddedMediaUsers users;
};
// By full path, byte-wise.
using QelEmbeddedMediaFiles = QelRedBlackTree<QelString, QelEmbeddedMediaFile>;
using QelPropertyNameSet = QelRedBlackTree<QelString>;

class QelEmbeddedMediaCollector : public QelProcessor {
public:
    static constexpr int kMaxCollectionDepth = 512;

    // A new collector in the manager (null without one); the skipped names are copied.
    static QelEmbeddedMediaCollector* Create(QelManager* manager, const char* name, const QelPropertyNameSet& skipped);

    bool DoProcessObject(QelObject* object) override;

    const QelEmbeddedMediaFiles& GetFiles() const { return mFiles; }
    const QelPropertyNameSet& GetSkippedPropertyNames() const { return mSkipped; }

protected:
    QelEmbeddedMediaCollector(QelManager* manager, const char* name) : QelProcessor(manager, name) {}
    ~QelEmbeddedMediaCollector() override = default;

private:
    void CollectProperty(QelObject* owner, const QelProperty& property);

    QelEmbeddedMediaFiles mFiles;
    QelPropertyNameSet mSkipped;
    QelRedBlackTree<QelObject*> mVisitedCollections;
    int mCollectionDepth = 0;
};
