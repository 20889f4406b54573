// QelTemplateMap: the property templates a version-7 file declares, one object per class. Each
// template object belongs to the map: it is no member of the manager's object list or of any
// document, and DestroyTemplates (or the map's destruction) destroys it. With each template the
// map keeps, once asked, the list of its properties that a template passes on (a value or flags
// of their own), so that applying a template to many objects visits only those.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelRedBlackTree.h"
#include "sdk/core/QelString.h"
#include "sdk/object/QelProperty.h"

class QelObject;
struct QelClassIdInfo;

class QelTemplateMap {
public:
    // One property of a template that matters to the objects the template is applied to.
    struct Setting {
        QelProperty property;
        QelString* path;       // hierarchical name, owned
        QelString* parentPath; // the parent's hierarchical name; null when the parent is the root
        bool ownValue;
        int ownFlags;          // the flag bits the template sets itself
    };
    struct Template {
        QelObject* object = nullptr;
        bool scanned = false;
        QelArray<Setting> settings;
    };

    QelTemplateMap() = default;
    ~QelTemplateMap() { DestroyTemplates(); }
    QelTemplateMap(const QelTemplateMap&) = delete;
    QelTemplateMap& operator=(const QelTemplateMap&) = delete;

    // False (the template not taken) when the class has one already or the entry cannot be made.
    bool Add(QelClassIdInfo* classInfo, QelObject* templateObject);
    // The class's own template object; null when it has none.
    QelObject* Find(const QelClassIdInfo* classInfo) const;
    // The class's own template with its settings; null when it has none.
    const Template* FindTemplate(const QelClassIdInfo* classInfo) const;
    int GetCount() const { return mTemplates.GetCount(); }
    void DestroyTemplates();

private:
    static void Scan(Template& entry);
    static void ClearSettings(Template& entry);

    // Settings are found on first use, also through a const map.
    mutable QelRedBlackTree<const QelClassIdInfo*, Template*> mTemplates;
};
