#include "sdk/scene/QelLibrary.h"

#include "sdk/core/QelFolder.h"
#include "sdk/core/QelLocalization.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/core/QelStringTable.h"
#include "sdk/io/QelXRefManager.h"
#include "sdk/io/processors/QelProcessorXRefCopy.h"
#include "sdk/object/QelCollection.h"
#include "sdk/object/QelCriteria.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelObjectServices.h"
#include "sdk/rigging/QelCloneManager.h"
#include "sdk/scene/QelGlobalSettings.h"

#include <new>

QelClassId QelLibrary::ClassId;

namespace {

constexpr const char* kLibrarySystemLibrary = "SystemLibrary";
constexpr const char* kLibraryLocalizationPrefix = "LocalizationPrefix";
constexpr const char* kLibraryDefaultPrefix = "QELASSET";
constexpr int kLibraryWalkDepth = 255;

// Shading classes are matched by their registered names: a class that is not registered takes
// nothing.
constexpr const char* kLibraryShadingClasses[] = {"QelLight", "QelSurfaceMaterial", "QelTexture"};

// The setting on the information object, created when missing; invalid without the object.
QelProperty LibrarySetting(const QelDocument* library, const char* name, QelStandardDataType dataType)
{
    QelDocumentInfo* info = library->GetDocumentInfo();
    if (!info) return QelProperty();
    QelProperty property = info->FindProperty(name);
    if (property.IsValid()) return property;
    return QelProperty::Create(info, QelGetStandardDataType(dataType), name, "", true);
}

// Assets: anything but global settings and plain collections.
QelCriteria LibraryAssetCriteria()
{
    return !QelCriteria::ObjectTypeStrict(QelGlobalSettings::ClassId) &&
           !QelCriteria::ObjectTypeStrict(QelCollection::ClassId);
}

// What an asset brings along: anything but binding tables and implementations.
QelCriteria LibraryDependencyCriteria()
{
    // Starts from "every object": an empty criteria would accept nothing in the walk.
    QelCriteria criteria = QelCriteria::ObjectType(QelObject::ClassId);
    for (const char* name : {"QelBindingTable", "QelImplementation"}) {
        const QelClassId id = QelManager::FindClass(name);
        if (id.IsValid()) criteria = criteria && !QelCriteria::ObjectType(id);
    }
    return criteria;
}

int LibraryCountAccepted(const QelProperty& root, const QelCriteria& criteria)
{
    return criteria.IsEmpty() ? root.GetSourceObjectCount() : root.GetSourceObjectCount(criteria);
}

QelObject* LibraryAcceptedAt(const QelProperty& root, const QelCriteria& criteria, int index)
{
    return criteria.IsEmpty() ? root.GetSourceObject(index) : root.GetSourceObject(criteria, index);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Creation and lifecycle

QelLibrary* QelLibrary::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelLibrary*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelLibrary* QelLibrary::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelLibrary*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelLibrary::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelLibrary));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelLibrary(manager, name), source);
}

void QelLibrary::Construct(const QelObject* source)
{
    QelDocument::Construct(source);
    mLocalization = nullptr;
    if (!GetDocumentInfo()) return;
    QelProperty system = LibrarySetting(this, kLibrarySystemLibrary, kQelDataTypeBool);
    const bool no = false;
    system.Set(&no, kQelValueBool, true);
    QelProperty prefix = LibrarySetting(this, kLibraryLocalizationPrefix, kQelDataTypeZString);
    const QelString empty;
    prefix.Set(&empty, kQelValueString, true);
}

void QelLibrary::Destruct(bool recursive)
{
    if (mLocalization) {
        if (GetManager()) GetManager()->RemoveLocalization(mLocalization);
        QelDelete(mLocalization);
        mLocalization = nullptr;
    }
    QelDocument::Destruct(recursive);
}

// ---------------------------------------------------------------------------------------------
// Library tree

QelLibrary* QelLibrary::GetParentLibrary() const { return GetDestinationObject<QelLibrary>(0); }

bool QelLibrary::AddSubLibrary(QelLibrary* library)
{
    return library && GetRootProperty().ConnectSourceObject(library, 0);
}

bool QelLibrary::RemoveSubLibrary(QelLibrary* library)
{
    return library && GetRootProperty().DisconnectSourceObject(library);
}

int QelLibrary::GetSubLibraryCount() const { return GetSourceObjectCount<QelLibrary>(); }

QelLibrary* QelLibrary::GetSubLibrary(int index) const
{
    return index < 0 ? nullptr : GetSourceObject<QelLibrary>(index);
}

// ---------------------------------------------------------------------------------------------
// Settings and localisation

void QelLibrary::SetSystemLibrary(bool systemLibrary)
{
    QelProperty property = LibrarySetting(this, kLibrarySystemLibrary, kQelDataTypeBool);
    if (property.IsValid()) property.Set(&systemLibrary, kQelValueBool, true);
}

bool QelLibrary::IsSystemLibrary() const
{
    const QelDocumentInfo* info = GetDocumentInfo();
    if (!info) return false;
    const QelProperty property = info->FindProperty(kLibrarySystemLibrary);
    return property.IsValid() && property.Get<bool>();
}

void QelLibrary::SetLocalizationPrefix(const char* prefix)
{
    QelProperty property = LibrarySetting(this, kLibraryLocalizationPrefix, kQelDataTypeZString);
    const QelString value(prefix ? prefix : "");
    if (property.IsValid()) property.Set(&value, kQelValueString, true);
}

QelString QelLibrary::GetLocalizationPrefix() const
{
    const QelDocumentInfo* info = GetDocumentInfo();
    if (!info) return QelString();
    const QelProperty property = info->FindProperty(kLibraryLocalizationPrefix);
    QelString prefix = property.IsValid() ? property.GetString() : QelString();
    return prefix.IsEmpty() ? QelString(kLibraryDefaultPrefix) : prefix;
}

QelLocalization* QelLibrary::GetLocalization() const
{
    if (!mLocalization) {
        mLocalization = QelNew<QelLocalization>();
        if (!mLocalization) return nullptr;
        if (GetManager()) GetManager()->AddLocalization(mLocalization);
    }
    const QelString prefix = GetLocalizationPrefix();
    if (prefix.IsEmpty() || !mLocalization->GetName().IsEmpty()) return mLocalization;

    mLocalization->SetName(QelPathUtils::GetFileName(prefix.Buffer(), true).Buffer());
    // The catalog's folder: the first external-reference folder holding a file of the catalog.
    QelString pattern = prefix;
    if (pattern.IsEmpty() || pattern.Buffer()[pattern.Length() - 1] != '-') pattern += "-";
    pattern += "*.xlf";
    if (QelManager* manager = GetManager()) {
        const QelXRefManager& xrefs = manager->GetXRefManager();
        for (int i = 0; i < xrefs.GetXRefProjectCount(); ++i) {
            const char* folderPath = xrefs.GetXRefProjectUrl(i);
            const QelString search = QelPathUtils::Join(folderPath, pattern.Buffer(), false);
            QelFolderEnumerator folder;
            bool found = false;
            if (folder.Open(search.Buffer())) {
                do {
                    found = !folder.IsFolder();
                } while (!found && folder.Next());
            }
            folder.Close();
            if (found) {
                const QelString location = QelPathUtils::Join(folderPath, "x.xlf", true);
                mLocalization->SetFolder(QelPathUtils::GetFolderName(location.Buffer()).Buffer());
                break;
            }
        }
    }
    mLocalization->GetCurrentTable(); // loads the catalog
    return mLocalization;
}

const char* QelLibrary::Localize(const char* text, const char* defaultText) const
{
    QelLocalization* localization = GetLocalization();
    const QelStringTable* table = localization ? localization->GetCurrentTable() : nullptr;
    if (table && QelStringTable::Has(table, text)) return QelStringTable::Translate(table, text, defaultText);
    return QelDocument::Localize(text, defaultText);
}

// ---------------------------------------------------------------------------------------------
// Shading objects

bool QelLibrary::IsShadingObject(const QelObject* object)
{
    if (!object) return false;
    for (const char* name : kLibraryShadingClasses) {
        const QelClassId id = QelManager::FindClass(name);
        if (id.IsValid() && object->GetClassId().Is(id)) return true;
    }
    return false;
}

bool QelLibrary::AddShadingObject(QelObject* object)
{
    return IsShadingObject(object) && GetRootProperty().ConnectSourceObject(object, 0);
}

bool QelLibrary::RemoveShadingObject(QelObject* object)
{
    return object && GetRootProperty().DisconnectSourceObject(object);
}

int QelLibrary::GetShadingObjectCount() const
{
    const QelProperty& root = GetRootProperty();
    const int count = root.GetSourceObjectCount();
    int shading = 0;
    for (int i = 0; i < count; ++i)
        if (IsShadingObject(root.GetSourceObject(i))) ++shading;
    return shading;
}

QelObject* QelLibrary::GetShadingObject(int index) const
{
    if (index < 0) return nullptr;
    const QelProperty& root = GetRootProperty();
    const int count = root.GetSourceObjectCount();
    for (int i = 0; i < count; ++i) {
        QelObject* object = root.GetSourceObject(i);
        if (IsShadingObject(object) && index-- == 0) return object;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Asset import

bool QelLibrary::ImportAssets(QelDocument* source)
{
    if (!source) return false;
    const QelCriteria assets = LibraryAssetCriteria();
    QelProperty& sourceRoot = source->GetRootProperty();
    const int count = LibraryCountAccepted(sourceRoot, assets);
    if (count == 0) return true;

    // The objects to move, ordered by address, each once.
    const QelCriteria dependencies = LibraryDependencyCriteria();
    QelObjectSet moving;
    for (int i = 0; i < count; ++i) {
        QelObject* asset = LibraryAcceptedAt(sourceRoot, assets, i);
        if (!asset) continue;
        moving.Insert(asset);
        QelCollectSourceObjects(moving, asset, dependencies, kLibraryWalkDepth);
    }

    // The media the moved objects name are copied next to the library's file.
    QelProcessorXRefCopyUserLibrary* media = nullptr;
    if (const QelDocumentInfo* info = GetDocumentInfo()) {
        const QelString url = info->SrcDocumentUrl.GetString();
        if (!url.IsEmpty()) media = QelProcessorXRefCopyUserLibrary::Create(GetManager(), "");
        if (media) {
            const QelString folder = QelPathUtils::ChangeExtension(url.Buffer(), ".qem");
            media->OutputDirectory.Set(folder);
            media->CopyExternalAssets.Set(false);
            QelPathUtils::CreateFolder(folder);
        }
    }

    for (auto* node = moving.First(); node; node = QelObjectSet::Next(node)) {
        QelObject* object = node->key;
        if (media) media->ProcessObject(object);
        GetRootProperty().ConnectSourceObject(object, 0);
        sourceRoot.DisconnectSourceObject(object);
    }
    const bool moved = LibraryCountAccepted(sourceRoot, assets) == 0;
    if (media) media->Destroy();
    return moved;
}

QelObject* QelLibrary::CloneAsset(const QelObject* asset, QelObject* container)
{
    if (!asset) return nullptr;
    QelCloneManager manager;
    QelCloneMap map;
    const QelCloneSetElement element(kQelCloneSourceClone, 0, 1);
    manager.AddDependents(map, const_cast<QelObject*>(asset), element, LibraryDependencyCriteria(),
                          QelCloneManager::MaximumCloneDepth);
    map.Add(asset, element);
    manager.CloneSet(map, container);
    return map.GetClone(asset);
}
