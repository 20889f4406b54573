#include "sdk/geometry/QelConverterElements.h"

#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerContainer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"

uint8_t* QelConverterLockItems(QelLayerElementArray* array, int flags, int& count)
{
    count = 0;
    if (!array) return nullptr;
    // Counted first: a write-locked array answers no count.
    const int n = array->GetCount();
    auto* items = static_cast<uint8_t*>(array->GetLocked(flags, array->GetValueType()));
    if (items) count = n > 0 ? n : 0;
    return items;
}

void QelConverterUnlockItems(QelLayerElementArray* array, uint8_t*& items)
{
    if (!array || !items) return;
    void* pointer = items;
    array->Release(&pointer, array->GetValueType());
    items = nullptr;
}

void QelConverterFillCounting(QelLayerElementArray* indices, int count)
{
    if (!indices) return;
    indices->Clear();
    indices->Resize(count);
    if (int* items = indices->GetLocked<int>(kQelArrayLockReadWrite)) {
        for (int i = 0; i < count; ++i) items[i] = i;
        indices->Release(&items);
    }
}

const QelConverterSlot kQelTriangulationSlots[] = {
    {1, false},  {2, false},  {3, false},  {4, false},  {5, false},  {7, false},  {8, false},
    {14, false}, {15, false}, {16, false}, {17, false}, {18, false}, {19, false}, {20, false},
    {21, false}, {22, false}, {23, false}, {24, false}, {25, false}, {26, false}, {27, false},
    {28, false}, {29, false}, {30, false}, {14, true},  {15, true},  {16, true},  {17, true},
    {18, true},  {19, true},  {20, true},  {21, true},  {22, true},  {23, true},  {24, true},
    {25, true},  {26, true},  {27, true},  {28, true},  {29, true},  {30, true},
};
const int kQelTriangulationSlotCount = int(sizeof(kQelTriangulationSlots) / sizeof(kQelTriangulationSlots[0]));

QelLayerElementArray* QelConverterValueArray(const QelLayerElement* element)
{
    if (!element) return nullptr;
    return element->GetReferenceMode() == QelReferenceMode::Direct ? element->GetDirectArray()
                                                                     : element->GetIndexArray();
}

void QelConverterElementPairs::Collect(QelLayerContainer& target, QelLayerContainer& source,
                                       const QelConverterSlot* slots, int slotCount)
{
    Release();
    const int layers = target.GetLayerCount() < source.GetLayerCount() ? target.GetLayerCount() : source.GetLayerCount();
    for (int l = 0; l < layers; ++l) {
        const QelLayer* to = target.GetLayer(l);
        const QelLayer* from = source.GetLayer(l);
        for (int k = 0; k < slotCount; ++k) {
            QelLayerElement* e = to->GetLayerElementOfType(slots[k].type, slots[k].uv);
            QelLayerElement* f = from->GetLayerElementOfType(slots[k].type, slots[k].uv);
            if (!e || !f) continue;
            const QelMappingMode mapping = e->GetMappingMode();
            if (mapping != QelMappingMode::ByPolygonVertex && mapping != QelMappingMode::ByPolygon) continue;
            bool listed = false;
            for (int i = 0; i < items.GetCount() && !listed; ++i) listed = items[i].target == e;
            if (listed) continue;
            QelConverterElementPair pair;
            pair.target = e;
            pair.source = f;
            pair.mapping = int(mapping);
            pair.targetArray = QelConverterValueArray(e);
            pair.sourceArray = QelConverterValueArray(f);
            if (!pair.targetArray || !pair.sourceArray) continue;
            pair.itemSize = pair.targetArray->GetItemSize();
            if (pair.itemSize <= 0 || pair.itemSize != pair.sourceArray->GetItemSize()) continue;
            pair.targetItems = QelConverterLockItems(pair.targetArray, kQelArrayLockReadWrite, pair.targetCount);
            pair.sourceItems = QelConverterLockItems(pair.sourceArray, kQelArrayLockRead, pair.sourceCount);
            if (items.Add(pair) < 0) {
                QelConverterUnlockItems(pair.targetArray, pair.targetItems);
                QelConverterUnlockItems(pair.sourceArray, pair.sourceItems);
                continue;
            }
            if (mapping == QelMappingMode::ByPolygonVertex) anyByPolygonVertex = true;
        }
    }
}

void QelConverterElementPairs::Release()
{
    for (int i = 0; i < items.GetCount(); ++i) {
        QelConverterUnlockItems(items[i].targetArray, items[i].targetItems);
        QelConverterUnlockItems(items[i].sourceArray, items[i].sourceItems);
    }
    items.Clear();
    anyByPolygonVertex = false;
}
