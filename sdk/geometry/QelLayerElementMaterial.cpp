// The material element and its storage, whose hooks keep the direct array and the materials of
// the owner's instance-th node in step.
#include "sdk/core/QelMemory.h"
#include "sdk/geometry/QelLayerContainer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/scene/QelNode.h"

namespace {

class QelLayerElementMaterialStorage : public QelLayerElementArrayStorage {
public:
    QelLayerElementMaterialStorage() : QelLayerElementArrayStorage(8) {}
    ~QelLayerElementMaterialStorage() override { mInstance = -1; }

    void Bind(QelLayerContainer* owner, int instance)
    {
        mOwner = owner;
        mInstance = instance;
    }

    // An empty array shows the node's materials.
    void BeforeAccess() override
    {
        if (QelObject::IsBulkTeardown() || GetCount() > 0 || !mOwner) return;
        QelNode* node = mOwner->GetNode(mInstance);
        if (!node) return;
        const int count = node->GetMaterialCount();
        if (!Resize(count)) return;
        auto** items = reinterpret_cast<QelObject**>(GetItems());
        for (int i = 0; i < count; ++i) items[i] = node->GetMaterial(i);
    }

    // The node's material connections follow the array; materials it lacks are kept after.
    void AfterWrite() override
    {
        if (QelObject::IsBulkTeardown() || !mOwner) return;
        QelNode* node = mOwner->GetNode(mInstance);
        if (!node) return;
        QelArray<QelObject*> previous;
        const int before = node->GetMaterialCount();
        for (int i = 0; i < before; ++i) previous.Add(node->GetMaterial(i));
        node->RemoveAllMaterials();
        QelProperty& root = node->GetRootProperty();
        const int count = GetCount();
        auto** items = reinterpret_cast<QelObject**>(GetItems());
        for (int i = 0; i < count; ++i) {
            if (items[i]) root.ConnectSourceObject(items[i]);
        }
        for (int i = 0; i < previous.GetCount(); ++i) {
            if (previous[i] && !root.IsConnectedSourceObject(previous[i])) root.ConnectSourceObject(previous[i]);
        }
    }

private:
    QelLayerContainer* mOwner = nullptr;
    int mInstance = 0;
};

} // namespace

bool QelLayerElementMaterial::AllocateArrays()
{
    if (!QelLayerElement::AllocateArrays()) return false;
    auto* storage = QelNew<QelLayerElementMaterialStorage>();
    if (!storage) {
        DestroyArrays();
        return false;
    }
    storage->Bind(mOwner, mInstance);
    mDirectArray->SetStorage(storage);
    return true;
}

void QelLayerElementMaterial::SetOwner(QelLayerContainer* owner, int instance)
{
    QelLayerElement::SetOwner(owner, instance);
    mInstance = instance;
    if (mDirectArray) {
        // Only our own storage is rebound; a caller may have installed another.
        if (auto* storage = dynamic_cast<QelLayerElementMaterialStorage*>(mDirectArray->GetStorage()))
            storage->Bind(owner, instance);
    }
}

void QelLayerElementMaterial::SetInstance(int instance) { SetOwner(mOwner, instance); }
