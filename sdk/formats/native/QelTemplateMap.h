// QelTemplateMap: the property templates a version-7 file declares, one object per class. Each
// template object belongs to the map: it is no member of the manager's object list or of any
// document, and DestroyTemplates (or the map's destruction) destroys it.
#pragma once

#include "sdk/core/QelRedBlackTree.h"

class QelObject;
struct QelClassIdInfo;

class QelTemplateMap {
public:
    QelTemplateMap() = default;
    ~QelTemplateMap() { DestroyTemplates(); }
    QelTemplateMap(const QelTemplateMap&) = delete;
    QelTemplateMap& operator=(const QelTemplateMap&) = delete;

    // False (the template not taken) when the class has one already or the entry cannot be made.
    bool Add(QelClassIdInfo* classInfo, QelObject* templateObject);
    // The class's own template; null when it has none.
    QelObject* Find(const QelClassIdInfo* classInfo) const;
    int GetCount() const { return mTemplates.GetCount(); }
    void DestroyTemplates();

private:
    QelRedBlackTree<const QelClassIdInfo*, QelObject*> mTemplates;
};
