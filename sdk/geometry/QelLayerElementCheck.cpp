#include "sdk/geometry/QelLayerElementCheck.h"

#include "sdk/core/QelArray.h"
#include "sdk/geometry/QelGeometryBase.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerContainer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelMesh.h"

#include <algorithm>

int QelDropMismatchedLayerElements(QelLayerContainer* geometry, QelLayerElementReport report, void* context)
{
    if (!geometry) return 0;
    const QelMesh* mesh = QelCast<QelMesh>(geometry);
    const QelGeometryBase* base = QelCast<QelGeometryBase>(geometry);
    const int controlPoints = base ? base->GetControlPointsCount() : 0;
    // The items a mapping asks for; -1 where this geometry gives no count to hold it to.
    auto required = [&](QelMappingMode mapping) {
        switch (mapping) {
        case QelMappingMode::ByControlPoint: return controlPoints;
        case QelMappingMode::ByPolygonVertex: return mesh ? mesh->GetPolygonVertexCount() : -1;
        case QelMappingMode::ByPolygon: return mesh ? mesh->GetPolygonCount() : -1;
        case QelMappingMode::ByEdge: return mesh ? mesh->GetEdgeCount() : -1;
        case QelMappingMode::AllSame: return 1;
        default: return -1;
        }
    };
    QelArray<QelLayerElement*> refused;
    for (int l = 0; l < geometry->GetLayerCount(); ++l) {
        const QelLayer* layer = geometry->GetLayer(l);
        auto check = [&](QelLayerElement* element, int slot, bool materialOrTexture) {
            if (!element || refused.Find(element) >= 0) return;
            const int need = required(element->GetMappingMode());
            if (need < 0) return;
            QelLayerElementArray* direct = element->GetDirectArray();
            QelLayerElementArray* index = element->GetIndexArray();
            // User data keeps one array per column (all of one length) behind its direct array.
            if (slot == 12) direct = static_cast<QelLayerElementUserData*>(element)->GetColumnArray(0);
            const int directCount = direct ? direct->GetCount() : 0;
            bool fits = true;
            if (element->GetReferenceMode() == QelReferenceMode::Direct) {
                // Material and texture elements show their node's objects in the direct array.
                fits = materialOrTexture || element->GetMappingMode() == QelMappingMode::AllSame
                           ? true
                           : directCount >= need;
            } else {
                const int indexCount = index ? index->GetCount() : 0;
                fits = indexCount >= need;
                if (fits && !materialOrTexture && element->GetReferenceMode() == QelReferenceMode::IndexToDirect) {
                    int* indices = index ? index->GetLocked<int>(kQelArrayLockRead) : nullptr;
                    if (indices) {
                        // Held to the range by the extremes: a loop without an exit runs many
                        // indices a step, and a mismatch is rare.
                        int lowest = -1;
                        int highest = -1;
                        for (int i = 0; i < indexCount; ++i) {
                            lowest = std::min(lowest, indices[i]);
                            highest = std::max(highest, indices[i]);
                        }
                        fits = lowest >= -1 && highest < directCount;
                        index->Release(&indices);
                    }
                }
            }
            if (!fits) refused.Add(element);
        };
        // Materials and polygon groups hold their content in the index array alone.
        for (int slot = 1; slot <= kQelLayerElementTypeLast; ++slot)
            check(layer->GetLayerElementOfType(slot), slot, slot == 4 || slot == 5);
        for (int channel = kQelTextureChannelFirst; channel <= kQelTextureChannelLast; ++channel) {
            check(layer->GetUVs(channel), 0, false);
            check(layer->GetTextures(channel), 0, true);
        }
    }
    for (int i = 0; i < refused.GetCount(); ++i) {
        if (report) report(context, *refused[i]);
        geometry->ForgetElement(refused[i]);
        refused[i]->Destroy();
    }
    return refused.GetCount();
}
