#include "sdk/scene/QelDocument.h"

#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelMemory.h"
#include "sdk/object/QelConnectEvent.h"
#include "sdk/object/QelCriteria.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/object/QelTakeInfo.h"

#include <cstring>
#include <new>

QelClassId QelDocument::ClassId;

namespace {

const char* DocumentText(const char* text) { return text ? text : ""; }

QelDocument* DocumentCast(QelObject* object)
{
    return object && object->GetClassId().Is(QelDocument::ClassId) ? static_cast<QelDocument*>(object) : nullptr;
}

template <typename T> void DocumentAddOnce(QelArray<T*>& array, T* item)
{
    if (item && array.Find(item) < 0) array.Add(item);
}

template <typename T> void DocumentMerge(QelArray<T*>& array, const QelArray<T*>& more)
{
    for (int i = 0; i < more.GetCount(); ++i) DocumentAddOnce(array, more[i]);
}

} // namespace

QelDocument::QelDocument(QelManager* manager, const char* name) : QelCollection(manager, name) {}

QelDocument::~QelDocument() { mTakeInfos.Clear(); }

QelDocument* QelDocument::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelDocument*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelDocument* QelDocument::Create(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelDocument*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelDocument::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelDocument));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelDocument(manager, name), source);
}

void QelDocument::ConstructProperties(bool first)
{
    QelCollection::ConstructProperties(first);
    bool found = false;
    SourceObject =
        QelProperty::Create(this, QelGetStandardDataType(kQelDataTypeObject), "SourceObject", "", true, &found);
    if (first || !found) SourceObject.DisconnectAllSourceObjects();
    SourceObject.ModifyFlag(kQelPropertyFlagDeclared, true);

    found = false;
    ActiveAnimStackName =
        QelProperty::Create(this, QelGetStandardDataType(kQelDataTypeZString), "ActiveAnimStackName", "", true, &found);
    if (first || !found) {
        const QelString empty;
        ActiveAnimStackName.Set(&empty, kQelValueString, false);
    }
    ActiveAnimStackName.ModifyFlag(kQelPropertyFlagDeclared, true);
}

void QelDocument::Construct(const QelObject* source)
{
    QelCollection::Construct(source);
    mPeripheral = nullptr;
    QelManager* manager = GetManager();
    mDocumentInfo = QelDocumentInfo::Create(manager, "");
    // The information object belongs to the document alone.
    if (mDocumentInfo && manager) manager->UnregisterObject(mDocumentInfo);
    const QelDocument* reference =
        source && source->GetClassId().Is(ClassId) ? static_cast<const QelDocument*>(source) : nullptr;
    if (mDocumentInfo && reference && reference->mDocumentInfo) {
        mDocumentInfo->Copy(*reference->mDocumentInfo);
        mDocumentInfo->SetSceneThumbnail(reference->mDocumentInfo->GetSceneThumbnail());
    }
}

void QelDocument::Destruct(bool recursive)
{
    DestroyTakeInfos();
    DestroyDocumentInfo();
    QelCollection::Destruct(recursive);
}

void QelDocument::DestroyTakeInfos() { mTakeInfos.DestroyItemsAndClear(); }

void QelDocument::DestroyDocumentInfo()
{
    QelDocumentInfo* info = mDocumentInfo;
    mDocumentInfo = nullptr;
    if (info) info->Destroy(false);
}

QelObject& QelDocument::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    QelCollection::Copy(other);
    const QelDocument& document = static_cast<const QelDocument&>(other);
    mPeripheral = document.mPeripheral;
    ActiveAnimStackName.Set(document.ActiveAnimStackName.Get<QelString>());
    for (int i = 0; i < document.mTakeInfos.GetCount(); ++i) {
        QelTakeInfo* copy = QelNew<QelTakeInfo>(*document.mTakeInfos[i]);
        if (copy && mTakeInfos.Add(copy) < 0) QelDelete(copy);
    }
    if (mDocumentInfo) {
        mDocumentInfo->Clear();
        if (document.mDocumentInfo) mDocumentInfo->Copy(*document.mDocumentInfo);
    }
    return *this;
}

void QelDocument::Compact()
{
    const QelProperty& root = GetRootProperty();
    const int count = root.GetSourceObjectCount();
    for (int i = 0; i < count; ++i)
        if (QelObject* member = root.GetSourceObject(i)) member->Compact();
    mTakeInfos.Resize(mTakeInfos.GetCount());
    QelCollection::Compact();
}

QelPeripheral* QelDocument::GetPeripheral() const { return mPeripheral; }

bool QelDocument::SetDocument(QelDocument* document)
{
    QelDocument* current = GetDocument();
    if (!document) return current && current->GetRootProperty().DisconnectSourceObject(this);
    if (document == this) return false;
    if (current && current != document) current->GetRootProperty().DisconnectSourceObject(this);
    if (document->GetRootProperty().IsConnectedSourceObject(this)) return true;
    return document->GetRootProperty().ConnectSourceObject(this, 0);
}

bool QelDocument::ConnectNotify(const QelConnectEvent& event)
{
    if (event.kind == kQelConnectRequest && event.source && event.destination &&
        event.source->GetHandle() == GetRootProperty().GetHandle()) {
        if (GetRootProperty().IsConnectedSourceProperty(*event.destination)) return false;
        // Nor may it go into a document that it encloses, however deep: document walks (path
        // names, chains, reference searches) must end.
        QelDocument* outer = DocumentCast(event.destination->GetOwner());
        for (int steps = 0; outer && steps < (1 << 20); ++steps) {
            if (outer == this) return false;
            outer = outer->GetDocument();
        }
    }
    return QelCollection::ConnectNotify(event);
}

bool QelDocument::Clear()
{
    DestroyDocumentInfo();
    return QelCollection::Clear();
}

bool QelDocument::IsConnectedToSourceObject(const QelObject* object) const
{
    return object && SourceObject.IsConnectedSourceObject(object);
}

int QelDocument::GetRootCount(const QelCriteria& criteria) const { return SourceObject.GetSourceObjectCount(criteria); }

int QelDocument::GetRootCount() const { return SourceObject.GetSourceObjectCount(); }

QelObject* QelDocument::GetRoot(const QelCriteria& criteria, int index) const
{
    return index < 0 ? nullptr : SourceObject.GetSourceObject(criteria, index);
}

QelObject* QelDocument::GetRoot(int index) const { return index < 0 ? nullptr : SourceObject.GetSourceObject(index); }

void QelDocument::SetDocumentInfo(QelDocumentInfo* info)
{
    // Installing the current object again must not destroy it.
    if (info != mDocumentInfo) DestroyDocumentInfo();
    mDocumentInfo = info;
}

// ---------------------------------------------------------------------------------------------
// Content

int QelDocument::UnloadContent(QelStatus* status) { return MoveContent(status, true); }

int QelDocument::LoadContent(QelStatus* status) { return MoveContent(status, false); }

int QelDocument::MoveContent(QelStatus* status, bool unload)
{
    const QelProperty& root = GetRootProperty();
    const int count = root.GetSourceObjectCount();
    if (count == 0) return 0;
    if (status) status->Clear();
    if (!GetPeripheral()) {
        if (status) status->SetCodeAndMessage(1, "There is no Off-load peripheral associated to the Document");
        return 0;
    }
    int done = 0;
    for (int i = 0; i < count; ++i) {
        QelObject* member = root.GetSourceObject(i);
        if (!member) continue;
        const int result = unload ? member->ContentUnload() : member->ContentLoad();
        if (result == 1) {
            ++done;
        } else if (result == 0 && status) {
            status->SetCodeAndMessage(1, unload ? "Failed to off-load one or more objects"
                                                : "Failed to load one or more objects");
        }
    }
    return done;
}

// ---------------------------------------------------------------------------------------------
// Animation stacks and takes

bool QelDocument::CreateAnimStack(const char* name, QelStatus* status)
{
    if (status) status->Clear();
    const char* text = DocumentText(name);
    if (FindAnimStack(text)) {
        if (status) status->SetCode(1, "An AnimStack with this name already exists: %s", text);
        return false;
    }
    QelAnimStack* stack = QelAnimStack::CreateInContainer(this, text);
    QelAnimLayer* layer = stack ? QelAnimLayer::CreateInContainer(this, "Layer0") : nullptr;
    if (!stack || !layer) {
        if (status) status->SetCode(1, "Unable to create the the animation stack: %s", text);
        return false;
    }
    stack->AddMember(layer);
    return true;
}

bool QelDocument::DestroyAnimStack(const char* name)
{
    QelAnimStack* stack = FindAnimStack(name);
    if (!stack) return false;
    stack->Destroy(false);
    return true;
}

void QelDocument::FillAnimStackNameArray(QelArray<QelString*>& names) const
{
    names.DestroyItemsAndClear();
    const QelProperty& root = GetRootProperty();
    const int count = root.GetSourceObjectCount(QelAnimStack::ClassId);
    for (int i = 0; i < count; ++i) {
        QelObject* stack = root.GetSourceObject(QelAnimStack::ClassId, i);
        QelString* name = stack ? QelNew<QelString>(stack->GetName()) : nullptr;
        if (name && names.Add(name) < 0) QelDelete(name);
    }
}

bool QelDocument::HasAnimStack(const char* name) const { return FindAnimStack(name) != nullptr; }

QelAnimStack* QelDocument::FindAnimStack(const char* name) const
{
    return static_cast<QelAnimStack*>(GetRootProperty().FindSourceObject(QelAnimStack::ClassId, DocumentText(name), 0));
}

bool QelDocument::SetTakeInfo(const QelTakeInfo& take)
{
    QelAnimStack* stack = FindAnimStack(take.mName.Buffer());
    if (!stack) return false;
    QelTakeInfo* stored = GetTakeInfo(take.mName.Buffer());
    if (stored) {
        if (stored != &take) *stored = take;
    } else {
        stored = QelNew<QelTakeInfo>(take);
        if (!stored) return false;
        if (mTakeInfos.Add(stored) < 0) {
            QelDelete(stored);
            return false;
        }
    }
    stack->Reset(stored);
    return true;
}

QelTakeInfo* QelDocument::GetTakeInfo(const char* name) const
{
    const char* text = DocumentText(name);
    for (int i = 0; i < mTakeInfos.GetCount(); ++i)
        if (std::strcmp(mTakeInfos[i]->mName.Buffer(), text) == 0) return mTakeInfos[i];
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// References between documents

int QelDocument::GetReferencingDocuments(QelArray<QelDocument*>& documents) const
{
    documents.Clear();
    const QelProperty& root = GetRootProperty();
    const int count = root.GetSourceObjectCount();
    for (int i = 0; i < count; ++i) {
        QelObject* member = root.GetSourceObject(i);
        if (!member) continue;
        for (int j = 0; j < member->GetReferencedByCount(); ++j)
            if (QelObject* referencing = member->GetReferencedBy(j))
                DocumentAddOnce(documents, referencing->GetDocument());
        if (QelDocument* inner = DocumentCast(member)) {
            QelArray<QelDocument*> more;
            inner->GetReferencingDocuments(more);
            DocumentMerge(documents, more);
        }
    }
    for (int j = 0; j < GetReferencedByCount(); ++j) {
        QelObject* referencing = GetReferencedBy(j);
        QelDocument* document = referencing ? referencing->GetDocument() : nullptr;
        if (document != this) DocumentAddOnce(documents, document);
    }
    return documents.GetCount();
}

int QelDocument::GetReferencingObjects(const QelDocument* other, QelArray<QelObject*>& objects) const
{
    objects.Clear();
    if (!other) return 0;
    const QelProperty& root = other->GetRootProperty();
    const int count = root.GetSourceObjectCount();
    for (int i = 0; i < count; ++i) {
        QelObject* member = root.GetSourceObject(i);
        if (!member) continue;
        const QelObject* source = member->GetReferenceSource();
        if (source && source->GetDocument() == this) DocumentAddOnce(objects, member);
        if (QelDocument* inner = DocumentCast(member)) {
            QelArray<QelObject*> more;
            GetReferencingObjects(inner, more);
            DocumentMerge(objects, more);
        }
    }
    for (int j = 0; j < GetReferencedByCount(); ++j) {
        QelObject* referencing = GetReferencedBy(j);
        if (referencing && referencing->GetDocument() == other) DocumentAddOnce(objects, referencing);
    }
    return objects.GetCount();
}

int QelDocument::GetReferencedDocuments(QelArray<QelDocument*>& documents) const
{
    documents.Clear();
    const QelProperty& root = GetRootProperty();
    const int count = root.GetSourceObjectCount();
    for (int i = 0; i < count; ++i) {
        QelObject* member = root.GetSourceObject(i);
        if (!member) continue;
        if (const QelObject* source = member->GetReferenceSource()) DocumentAddOnce(documents, source->GetDocument());
        if (QelDocument* inner = DocumentCast(member)) {
            QelArray<QelDocument*> more;
            inner->GetReferencedDocuments(more);
            DocumentMerge(documents, more);
        }
    }
    if (const QelObject* source = GetReferenceSource()) DocumentAddOnce(documents, source->GetDocument());
    return documents.GetCount();
}

int QelDocument::GetReferencedObjects(const QelDocument* other, QelArray<QelObject*>& objects) const
{
    objects.Clear();
    if (!other) return 0;
    const QelProperty& root = GetRootProperty();
    const int count = root.GetSourceObjectCount();
    for (int i = 0; i < count; ++i) {
        QelObject* member = root.GetSourceObject(i);
        if (!member) continue;
        QelObject* source = member->GetReferenceSource();
        if (source && source->GetDocument() == other) DocumentAddOnce(objects, source);
        if (QelDocument* inner = DocumentCast(member)) {
            QelArray<QelObject*> more;
            inner->GetReferencedObjects(other, more);
            DocumentMerge(objects, more);
        }
    }
    QelObject* source = GetReferenceSource();
    if (source && source->GetDocument() == other) DocumentAddOnce(objects, source);
    return objects.GetCount();
}

QelString QelDocument::GetPathName() const
{
    QelString path;
    if (const QelDocument* outer = GetDocument()) {
        path = outer->GetPathName();
        if (!path.IsEmpty()) path += "::";
    }
    path += GetNameWithoutNameSpace();
    return path;
}

void QelDocument::GetDocumentChain(QelArray<QelDocument*>& chain, bool clearFirst) const
{
    QelDocument* self = const_cast<QelDocument*>(this);
    if (clearFirst) {
        chain.Clear();
        chain.Add(self);
    } else {
        chain.InsertAt(0, self);
    }
    for (QelDocument* outer = GetDocument(); outer; outer = outer->GetDocument()) chain.InsertAt(0, outer);
}
