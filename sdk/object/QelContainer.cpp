#include "sdk/object/QelContainer.h"

#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/core/QelXmlUtils.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <new>

QelClassId QelContainer::ClassId;
QelClassId QelContainerTemplate::ClassId;

namespace {

// Declares a text property with an empty default, as every property of both classes is.
QelProperty ContainerDeclareText(QelObject* object, const char* name, bool first)
{
    bool found = false;
    QelProperty property =
        QelProperty::Create(object, QelGetStandardDataType(kQelDataTypeZString), name, "", true, &found);
    if (first || !found) {
        const QelString empty;
        property.Set(&empty, kQelValueString, false);
    }
    property.ModifyFlag(kQelPropertyFlagDeclared, true);
    return property;
}

bool ContainerIsElement(const xmlNode* node, const char* name)
{
    return node && node->type == XML_ELEMENT_NODE && QelXmlIsElementNamed(node, name);
}

// The folder as an absolute, normalised path ending in "/"; empty when it has no usable form.
QelString ContainerFolderPrefix(const char* folder)
{
    if (QelString::IsEmpty(folder)) return QelString();
    QelString full = QelPathUtils::GetFullPath(folder);
    if (full.IsEmpty()) return full;
    if (full[full.Length() - 1] != '/') full += '/';
    return full;
}

// The candidate, normalised, when it lies strictly below the folder prefix; else empty.
QelString ContainerInside(const QelString& candidate, const QelString& prefix)
{
    if (candidate.IsEmpty() || prefix.IsEmpty()) return QelString();
    if (candidate.Length() <= prefix.Length()) return QelString();
    if (std::strncmp(candidate.Buffer(), prefix.Buffer(), prefix.Length()) != 0) return QelString();
    return candidate;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// QelContainer

QelContainer* QelContainer::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelContainer*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelContainer* QelContainer::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelContainer*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelContainer::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelContainer));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelContainer(manager, name), source);
}

void QelContainer::Construct(const QelObject* source)
{
    QelObject::Construct(source);
    // A container without a root is about to be freed again; a template made for it would be
    // left in the manager with nothing pointing at it.
    if (!GetRootProperty().IsValid()) return;
    mTemplate = QelContainerTemplate::Create(GetManager(), GetName());
}

void QelContainer::ConstructProperties(bool first)
{
    QelObject::ConstructProperties(first);
    TemplateName = ContainerDeclareText(this, "templateName", first);
    TemplatePath = ContainerDeclareText(this, "templatePath", first);
    TemplateVersion = ContainerDeclareText(this, "templateVersion", first);
    ViewName = ContainerDeclareText(this, "viewName", first);
}

QelProperty QelContainer::CreateProperty(const char* name, const QelDataType& dataType, const char* label)
{
    return QelProperty::Create(this, dataType, name, label, true);
}

// ---------------------------------------------------------------------------------------------
// QelContainerTemplate

struct QelContainerTemplate::DocumentHolder {
    xmlDoc* document = nullptr;
};

QelContainerTemplate* QelContainerTemplate::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelContainerTemplate*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelContainerTemplate* QelContainerTemplate::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelContainerTemplate*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelContainerTemplate::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelContainerTemplate));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelContainerTemplate(manager, name), source);
}

void QelContainerTemplate::Construct(const QelObject* source)
{
    QelObject::Construct(source);
    mDocument = QelNew<DocumentHolder>();
}

void QelContainerTemplate::ConstructProperties(bool first)
{
    QelObject::ConstructProperties(first);
    ContainerTemplateName = ContainerDeclareText(this, "containerTemplateName", first);
    ContainerTemplatePath = ContainerDeclareText(this, "containerTemplatePath", first);
    ContainerTemplatePackageName = ContainerDeclareText(this, "containerTemplatePackageName", first);
    ContainerTemplateVersion = ContainerDeclareText(this, "containerTemplateVersion", first);
}

void QelContainerTemplate::Destruct(bool recursive)
{
    ReleaseDocument();
    QelDelete(mDocument);
    mDocument = nullptr;
    ClearExtendedTemplates();
    QelObject::Destruct(recursive);
}

void QelContainerTemplate::ReleaseDocument()
{
    if (!mDocument) return;
    QelXmlFreeDocument(mDocument->document);
    mDocument->document = nullptr;
}

bool QelContainerTemplate::ParseTemplate(const char* filePath, QelArray<QelString*>& names)
{
    ReleaseDocument();
    // Silent, and with the SDK's safe options whatever is asked: no network, no entity
    // substitution, no external DTD.
    xmlNode* root = QelXmlReadFileSilently(filePath, XML_PARSE_NOERROR | XML_PARSE_NOWARNING, nullptr);
    if (!root) return false;
    if (ContainerIsElement(root, "templates")) {
        for (xmlNode* entry = root->children; entry; entry = entry->next) {
            if (!ContainerIsElement(entry, "template")) continue;
            for (xmlNode* extends = entry->children; extends; extends = extends->next) {
                if (!ContainerIsElement(extends, "extends")) continue;
                QelString* name = QelNew<QelString>(QelXmlGetAttribute(extends, "template"));
                if (name && names.Add(name) < 0) QelDelete(name);
            }
        }
    }
    // Without a holder the document cannot be kept.
    if (mDocument)
        mDocument->document = root->doc;
    else
        QelXmlFreeDocumentOf(root);
    return true;
}

bool QelContainerTemplate::ParseTemplateInFolders(const char* filePath, const QelArray<QelString*>& templateFolders,
                                                  QelArray<QelString*>& names)
{
    const QelString confined = ConfineTemplatePath(filePath, templateFolders);
    return !confined.IsEmpty() && ParseTemplate(confined.Buffer(), names);
}

QelString QelContainerTemplate::ConfineTemplatePath(const char* path, const QelArray<QelString*>& templateFolders)
{
    if (QelString::IsEmpty(path)) return QelString();
    const bool relative = QelPathUtils::IsRelative(path);
    QelString fallback;
    for (int i = 0; i < templateFolders.GetCount(); ++i) {
        const QelString* folder = templateFolders[i];
        const QelString prefix = ContainerFolderPrefix(folder ? folder->Buffer() : nullptr);
        if (prefix.IsEmpty()) continue;
        const QelString candidate = ContainerInside(
            relative ? QelPathUtils::Join(prefix.Buffer(), path, true) : QelPathUtils::Normalize(path), prefix);
        if (candidate.IsEmpty()) continue;
        if (!relative || QelFileUtils::Exists(candidate.Buffer())) return candidate;
        if (fallback.IsEmpty()) fallback = candidate;
    }
    return fallback;
}

QelString QelContainerTemplate::ConfineTemplatePath(const char* path, const char* templateFolder)
{
    QelString folder(templateFolder ? templateFolder : "");
    QelArray<QelString*> folders;
    if (folders.Add(&folder) < 0) return QelString();
    return ConfineTemplatePath(path, folders);
}

void QelContainerTemplate::AddExtendedTemplate(const char* fileName)
{
    QelString* name = QelNew<QelString>(fileName ? fileName : "");
    if (name && mExtendedTemplates.Add(name) < 0) QelDelete(name);
}

const char* QelContainerTemplate::GetExtendedTemplate(int index) const
{
    const QelString* name = mExtendedTemplates.GetAt(index);
    return name ? name->Buffer() : nullptr;
}

void QelContainerTemplate::ClearExtendedTemplates() { mExtendedTemplates.DestroyItemsAndClear(); }

QelString QelContainerTemplate::GetNodeContent(const xmlNode* node)
{
    if (!node) return QelString();
    xmlChar* content = xmlNodeGetContent(node);
    if (!content) return QelString();
    QelString text(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return text;
}
