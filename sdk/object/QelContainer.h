// Containers: a QelContainer describes a packaged group whose layout comes from an XML template
// file, read by its QelContainerTemplate. The container makes its template object in the same
// manager when it is constructed and keeps a pointer to it; the template is not connected to the
// container and goes with the manager, not with the container.
// Template files come from outside: they are read with network access, entity substitution and
// DTD loading off, and a path taken from scene data is only read when it lies inside one of the
// template folders the caller names (ParseTemplateInFolders).
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/object/QelObject.h"

struct _xmlNode;
typedef struct _xmlNode xmlNode;
class QelContainerTemplate;

class QelContainer : public QelObject {
public:
    static QelClassId ClassId;

    static QelContainer* Create(QelManager* manager, const char* name);
    static QelContainer* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    // The base, then a template object named like the container, in the same manager.
    void Construct(const QelObject* source) override;
    void ConstructProperties(bool first) override;

    // Finds the property of that name under the root, or creates it with the data type and label.
    QelProperty CreateProperty(const char* name, const QelDataType& dataType, const char* label);
    // Owned by the manager; null when it could not be made.
    QelContainerTemplate* GetContainerTemplate() const { return mTemplate; }

    // Data type "ZString" each, empty by default.
    QelProperty TemplateName;    // "templateName"
    QelProperty TemplatePath;    // "templatePath"
    QelProperty TemplateVersion; // "templateVersion"
    QelProperty ViewName;        // "viewName"

protected:
    QelContainer(QelManager* manager, const char* name) : QelObject(manager, name) {}
    ~QelContainer() override = default;

private:
    QelContainerTemplate* mTemplate = nullptr;
};

class QelContainerTemplate : public QelObject {
public:
    static QelClassId ClassId;

    static QelContainerTemplate* Create(QelManager* manager, const char* name);
    static QelContainerTemplate* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    // The base, then an empty document holder.
    void Construct(const QelObject* source) override;
    void ConstructProperties(bool first) override;
    // Releases the document and its holder and destroys the extended-template names.
    void Destruct(bool recursive) override;

    // Releases the earlier document, reads the file and keeps its document; under a root element
    // named "templates", appends the "template" attribute of every "extends" element of every
    // "template" element to names (new QelStrings the caller destroys), in document order.
    // False, with names unchanged, when the file cannot be read or has no root element.
    bool ParseTemplate(const char* filePath, QelArray<QelString*>& names);
    bool ParseTemplateFile(const char* filePath, QelArray<QelString*>& names) { return ParseTemplate(filePath, names); }
    // ParseTemplate for a path taken from scene data: refused (false, nothing changed) unless
    // ConfineTemplatePath places it inside one of the folders.
    bool ParseTemplateInFolders(const char* filePath, const QelArray<QelString*>& templateFolders,
                                QelArray<QelString*>& names);
    // The normalised path when it names something inside one of the folders, else empty. A
    // relative path is taken below each folder in turn (the first one where it exists wins); an
    // absolute one must already lie inside a folder. ".." may not climb out. The check is on the
    // text of the paths: links inside a template folder are trusted.
    static QelString ConfineTemplatePath(const char* path, const QelArray<QelString*>& templateFolders);
    static QelString ConfineTemplatePath(const char* path, const char* templateFolder);

    // The template's own list of the template files it extends.
    void AddExtendedTemplate(const char* fileName);
    // Null outside 0..GetExtendedTemplateCount()-1.
    const char* GetExtendedTemplate(int index) const;
    int GetExtendedTemplateCount() const { return mExtendedTemplates.GetCount(); }
    void ClearExtendedTemplates();
    int GetExtendTemplateCount() const { return GetExtendedTemplateCount(); }
    const char* GetExtendTemplatePath(int index) const { return GetExtendedTemplate(index); }

    // The node's text content; empty for null.
    static QelString GetNodeContent(const xmlNode* node);

    // Data type "ZString" each, empty by default.
    QelProperty ContainerTemplateName;        // "containerTemplateName"
    QelProperty ContainerTemplatePath;        // "containerTemplatePath"
    QelProperty ContainerTemplatePackageName; // "containerTemplatePackageName"
    QelProperty ContainerTemplateVersion;     // "containerTemplateVersion"

protected:
    QelContainerTemplate(QelManager* manager, const char* name) : QelObject(manager, name) {}
    ~QelContainerTemplate() override = default;

private:
    struct DocumentHolder;
    void ReleaseDocument();

    DocumentHolder* mDocument = nullptr;
    QelArray<QelString*> mExtendedTemplates;
};
