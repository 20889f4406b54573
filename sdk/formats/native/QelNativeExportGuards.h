// Guards the native writers put around a write so that the caller's scene is left as it was: the
// clips made for the documents' media, and the material and texture elements made indexed for the
// file.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/object/QelVideo.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/scene/QelScene.h"

// Gives the documents' media their clips for the write (QelDocument::CreateMediaVideos) and
// destroys the clips made that way afterwards, so that the caller's scene is left as it was.
class QelMediaVideosGuard {
public:
    explicit QelMediaVideosGuard(const QelArray<QelDocument*>& documents) : mDocuments(documents)
    {
        for (int i = 0; i < mDocuments.GetCount(); ++i) {
            QelDocument* document = mDocuments[i];
            for (int v = 0; v < document->GetSourceObjectCount<QelVideo>(); ++v)
                mBefore.Add(document->GetSourceObject<QelVideo>(v));
            document->CreateMediaVideos();
        }
    }
    ~QelMediaVideosGuard()
    {
        QelArray<QelVideo*> made;
        for (int i = 0; i < mDocuments.GetCount(); ++i) {
            QelDocument* document = mDocuments[i];
            for (int v = 0; v < document->GetSourceObjectCount<QelVideo>(); ++v) {
                QelVideo* video = document->GetSourceObject<QelVideo>(v);
                if (video && mBefore.Find(video) < 0 && made.Find(video) < 0) made.Add(video);
            }
        }
        for (int i = 0; i < made.GetCount(); ++i) made[i]->Destroy();
    }
    QelMediaVideosGuard(const QelMediaVideosGuard&) = delete;
    QelMediaVideosGuard& operator=(const QelMediaVideosGuard&) = delete;

private:
    const QelArray<QelDocument*>& mDocuments;
    QelArray<QelVideo*> mBefore;
};

// The layer preparation turns direct material and texture elements into indexed ones for the
// file; afterwards they are direct again, with the index arrays they had, so writing leaves the
// caller's elements as they were. Elements are found again by walking the scene: the preparation
// may have destroyed some (those of geometries no node holds), which are then skipped.
class QelDirectElementsGuard {
public:
    explicit QelDirectElementsGuard(QelScene* scene) : mScene(scene)
    {
        ForEachElement([this](QelLayerElement* element) {
            if (element->GetReferenceMode() != QelReferenceMode::Direct || Find(element)) return;
            QelLayerElementArray* indices = element->GetIndexArray();
            const int count = indices ? indices->GetCount() : 0;
            mSaved.Add(Saved{element, mIndices.GetCount(), count});
            for (int i = 0; i < count; ++i) mIndices.Add(indices->GetAt<int>(i));
        });
    }
    ~QelDirectElementsGuard()
    {
        if (mSaved.GetCount() == 0) return;
        ForEachElement([this](QelLayerElement* element) {
            const Saved* saved = Find(element);
            if (!saved || element->GetReferenceMode() == QelReferenceMode::Direct) return;
            element->SetReferenceMode(QelReferenceMode::Direct);
            QelLayerElementArray* indices = element->GetIndexArray();
            if (!indices) return;
            indices->Clear();
            indices->SetCount(saved->count);
            for (int i = 0; i < saved->count; ++i) indices->SetAt<int>(i, mIndices[saved->first + i]);
        });
    }
    QelDirectElementsGuard(const QelDirectElementsGuard&) = delete;
    QelDirectElementsGuard& operator=(const QelDirectElementsGuard&) = delete;

private:
    struct Saved {
        QelLayerElement* element;
        int first; // in mIndices
        int count;
    };
    const Saved* Find(const QelLayerElement* element) const
    {
        for (int i = 0; i < mSaved.GetCount(); ++i)
            if (mSaved[i].element == element) return &mSaved[i];
        return nullptr;
    }
    template <typename Visit> void ForEachElement(Visit visit) const
    {
        if (!mScene) return;
        for (int g = 0; g < mScene->GetGeometryCount(); ++g) {
            const QelGeometry* geometry = mScene->GetGeometry(g);
            if (!geometry) continue;
            for (int l = 0; l < geometry->GetLayerCount(); ++l) {
                const QelLayer* layer = geometry->GetLayer(l);
                if (!layer) continue;
                if (QelLayerElement* element = layer->GetMaterials()) visit(element);
                for (int t = QelLayer::kFirstChannel; t <= QelLayer::kLastChannel; ++t)
                    if (QelLayerElement* element = layer->GetTextures(t)) visit(element);
            }
        }
    }

    QelScene* mScene;
    QelArray<Saved> mSaved;
    QelArray<int> mIndices; // every saved index array, one after the other
};

