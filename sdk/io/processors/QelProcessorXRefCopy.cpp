#include "sdk/io/processors/QelProcessorXRefCopy.h"

#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelLogMsg.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/io/QelXRefManager.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStringList.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/scene/QelLibrary.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

QelClassId QelProcessorXRefCopy::ClassId;
QelClassId QelProcessorXRefCopyUserLibrary::ClassId;

namespace {

constexpr const char* kXRefUrlDataType = "XRefUrl";
constexpr const char* kXRefUrlSeparator = "|";
// Reference chains cannot loop, but a bound costs nothing.
constexpr int kXRefReferenceChainLimit = 4096;

bool XRefIsUrlProperty(const QelProperty& property)
{
    return std::strcmp(property.GetDataType().GetName(), kXRefUrlDataType) == 0;
}

bool XRefIsSystemLibrary(const QelDocument* document)
{
    const QelLibrary* library = QelCast<QelLibrary>(document);
    return library && library->IsSystemLibrary();
}

// Whether the URL is found in the document's own folders alone (no project folders).
bool XRefResolvesInDocument(const QelString& url, QelDocument* document)
{
    const QelXRefManager bare{};
    QelString resolved;
    return bare.GetResolvedUrl(url, document, resolved);
}

} // namespace

bool QelUpdatedPropertyLess::operator()(const QelUpdatedProperty& a, const QelUpdatedProperty& b) const
{
    return std::strcmp(a.property.GetHierarchicalName().Buffer(), b.property.GetHierarchicalName().Buffer()) < 0;
}

// ---- Creation ----------------------------------------------------------------------------------

QelProcessorXRefCopy* QelProcessorXRefCopy::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelProcessorXRefCopy*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelProcessorXRefCopy* QelProcessorXRefCopy::Create(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelProcessorXRefCopy*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelProcessorXRefCopy::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelProcessorXRefCopy));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelProcessorXRefCopy(manager, name), source);
}

void QelProcessorXRefCopy::Construct(const QelObject* source)
{
    QelProcessor::Construct(source);
    mMissingUrlHandler = nullptr;
}

void QelProcessorXRefCopy::ConstructProperties(bool first)
{
    QelProcessor::ConstructProperties(first);
    OutputDirectory = DeclareSetting("OutputDirectory", "", first);
    UpdateProperties = DeclareSetting("UpdateProperties", true, first);
    TrackUpdatedProperties = DeclareSetting("TrackUpdatedProperties", false, first);
    ForceCopy = DeclareSetting("ForceCopy", true, first);
    CopyFileTimes = DeclareSetting("CopyFileTimes", true, first);
}

const QelXRefManager& QelProcessorXRefCopy::Resolver() const
{
    static const QelXRefManager kNone;
    return GetManager() ? GetManager()->GetXRefManager() : kNone;
}

// ---- Processing --------------------------------------------------------------------------------

bool QelProcessorXRefCopy::BeginCollection(QelObject*)
{
    const QelString folder = OutputDirectory.GetString();
    QelPathUtils::CreateFolder(folder);
    return QelPathUtils::FolderExists(folder);
}

bool QelProcessorXRefCopy::EndCollection(QelObject*) { return true; }

bool QelProcessorXRefCopy::DoProcessObject(QelObject* object)
{
    if (!object) return true;
    for (QelProperty property = object->GetFirstProperty(); property.IsValid();
         property = object->GetNextProperty(property))
        if (IsPropertyToCopy(object, property)) ProcessProperty(property);
    return true;
}

bool QelProcessorXRefCopy::IsPropertyToCopy(QelObject*, const QelProperty& property)
{
    return property.IsValid() && XRefIsUrlProperty(property) && !property.GetString().IsEmpty();
}

void QelProcessorXRefCopy::ProcessProperty(QelProperty& property)
{
    if (!property.IsValid()) return;
    const QelXRefManager& resolver = Resolver();
    const QelString value = property.GetString();
    const QelObject* owner = property.GetOwner();
    QelDocument* document = owner ? owner->GetDocument() : nullptr;
    QelStringList written;
    QelXRefManager::SplitUrls(value, written);
    // Built in a growing buffer: QelString reallocates exactly on every append, which made a
    // property of many URLs quadratic.
    std::string joined;
    joined.reserve(size_t(value.Length()) + size_t(written.GetCount()));
    for (int i = 0; i < written.GetCount(); ++i) {
        const QelString url = QelPathUtils::Normalize(written[i]);
        QelString copyName = QelPathUtils::IsRelative(url) ? url : QelPathUtils::GetFileName(url, true);
        QelString source;
        if (!resolver.GetResolvedUrl(url, document, source)) {
            copyName = url;
            if (mMissingUrlHandler) mMissingUrlHandler->MissingUrl(copyName, property);
        } else {
            QelString destination;
            if (QelPathUtils::ResolveInFolder(OutputDirectory.GetString(), copyName, destination)) {
                if (destination != source) CopyOne(property, source, destination);
            } else {
                // The copy would land outside the output folder: nothing is written and the URL
                // is left as it was written.
                LogCopyFailure(property, source, QelPathUtils::Join(OutputDirectory.GetString(), copyName, true));
                copyName = written[i];
            }
        }
        if (i > 0) joined += kXRefUrlSeparator;
        joined.append(copyName.Buffer(), size_t(copyName.Length()));
    }
    QelString rewritten;
    rewritten.Assign(joined.data(), joined.size());
    if (!UpdateProperties.Get<bool>()) return;
    if (TrackUpdatedProperties.Get<bool>()) {
        QelObject* owner = property.GetOwner();
        auto entry = mUpdatedProperties.Find(owner);
        if (!entry) entry = mUpdatedProperties.Insert(owner, QelUpdatedPropertySet()).node;
        if (entry) entry->value.Insert(QelUpdatedProperty{property, value});
    }
    property.Set(&rewritten, kQelValueString, true);
}

void QelProcessorXRefCopy::CopyOne(const QelProperty& property, const QelString& source, const QelString& destination)
{
    QelFileStatus from;
    QelFileUtils::Stat(from, source);
    if (!ForceCopy.Get<bool>()) {
        // The file system's 32-bit view of both, as copies made elsewhere were compared.
        QelFileStatus to;
        if (QelFileUtils::Stat(to, destination) && uint32_t(to.modificationTime) == uint32_t(from.modificationTime) &&
            uint32_t(to.size) == uint32_t(from.size))
            return;
    }
    QelPathUtils::CreateFolder(QelPathUtils::GetFolderName(destination));
    if (!QelFileUtils::Copy(destination, source)) {
        LogCopyFailure(property, source, destination);
        return;
    }
    if (CopyFileTimes.Get<bool>()) QelFileUtils::SetTimes(destination, QelFileTimes{from.modificationTime, from.modificationTime});
}

void QelProcessorXRefCopy::LogCopyFailure(const QelProperty& property, const QelString& source,
                                          const QelString& destination)
{
    QelLogMsg* message = QelLogMsg::CreateError("{object}.{property}: Unable to copy copy \"{source}\" to \"{dest}\".", nullptr);
    if (!message) return;
    const QelObject* owner = property.GetOwner();
    message->AddArgument("object", owner ? owner->GetName() : "");
    message->AddArgument("property", property.GetHierarchicalName());
    message->AddArgument("source", source);
    message->AddArgument("dest", destination);
    EmitMessage(message);
}

void QelProcessorXRefCopy::RevertUpdatedProperties()
{
    for (auto* object = mUpdatedProperties.First(); object; object = QelUpdatedPropertyMap::Next(object))
        for (auto* entry = object->value.First(); entry; entry = QelUpdatedPropertySet::Next(entry)) {
            QelProperty property = entry->key.property;
            property.Set(&entry->key.previousValue, kQelValueString, true);
        }
}

// ---- User-library copy -------------------------------------------------------------------------

QelProcessorXRefCopyUserLibrary* QelProcessorXRefCopyUserLibrary::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelProcessorXRefCopyUserLibrary*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelProcessorXRefCopyUserLibrary* QelProcessorXRefCopyUserLibrary::Create(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelProcessorXRefCopyUserLibrary*>(
        container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelProcessorXRefCopyUserLibrary::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelProcessorXRefCopyUserLibrary));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelProcessorXRefCopyUserLibrary(manager, name), source);
}

void QelProcessorXRefCopyUserLibrary::ConstructProperties(bool first)
{
    QelProcessorXRefCopy::ConstructProperties(first);
    CopyAllAssets = DeclareSetting("CopyAllAssets", false, first);
    CopyExternalAssets = DeclareSetting("CopyExternalAssets", true, first);
    CopyAbsoluteUrlAssets = DeclareSetting("CopyAbsoluteUrlAssets", false, first);
}

bool QelProcessorXRefCopyUserLibrary::IsPropertyToCopy(QelObject* object, const QelProperty& property)
{
    if (!QelProcessorXRefCopy::IsPropertyToCopy(object, property) || !object) return false;
    if (CopyAllAssets.Get<bool>()) return true;
    if (!QelXRefManager::IsRelativeUrl(property, 0)) return CopyAbsoluteUrlAssets.Get<bool>();
    const QelString url = QelXRefManager::GetUrl(property, 0);
    QelDocument* document = object->GetDocument();
    if (!CopyExternalAssets.Get<bool>()) return XRefResolvesInDocument(url, document);
    if (XRefIsSystemLibrary(document)) return false;
    const QelString name = property.GetHierarchicalName();
    QelObject* source = object->GetReferenceSource();
    for (int depth = 0; source && depth < kXRefReferenceChainLimit; ++depth, source = source->GetReferenceSource()) {
        const QelProperty same = source->FindPropertyHierarchical(name);
        if (!same.IsValid() || same.GetDataType() != property.GetDataType()) return true;
        QelDocument* library = source->GetDocument();
        if (XRefIsSystemLibrary(library) && XRefResolvesInDocument(url, library)) return false;
    }
    return true;
}
