#include "sdk/formats/native/QelTemplateMap.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelObject.h"

bool QelTemplateMap::Add(QelClassIdInfo* classInfo, QelObject* templateObject)
{
    if (!classInfo || !templateObject || mTemplates.Find(classInfo)) return false;
    Template* entry = QelNew<Template>();
    if (!entry) return false;
    entry->object = templateObject;
    const auto result = mTemplates.Insert(classInfo, entry);
    if (!result.node || !result.inserted) {
        QelDelete(entry);
        return false;
    }
    return true;
}

QelObject* QelTemplateMap::Find(const QelClassIdInfo* classInfo) const
{
    const auto* node = mTemplates.Find(classInfo);
    return node ? node->value->object : nullptr;
}

const QelTemplateMap::Template* QelTemplateMap::FindTemplate(const QelClassIdInfo* classInfo) const
{
    const auto* node = mTemplates.Find(classInfo);
    if (!node) return nullptr;
    if (!node->value->scanned) Scan(*node->value);
    return node->value;
}

void QelTemplateMap::Scan(Template& entry)
{
    entry.scanned = true;
    const QelProperty& root = entry.object->GetRootProperty();
    for (QelProperty p = root.GetFirstDescendant(); p.IsValid(); p = root.GetNextDescendant(p)) {
        const bool ownValue = p.GetValueInheritType() == 0;
        int ownFlags = 0;
        if (p.GetFlagInheritType(kQelPropertyFlagAll) == 0)
            for (int bit = 0; bit < 23; ++bit)
                if (p.GetFlagInheritType(QelPropertyFlags(1 << bit)) == 0) ownFlags |= 1 << bit;
        if (!ownValue && !ownFlags) continue;
        const QelProperty parent = p.GetParent();
        Setting setting{p, QelNew<QelString>(p.GetHierarchicalName()),
                        parent == root ? nullptr : QelNew<QelString>(parent.GetHierarchicalName()), ownValue, ownFlags};
        if (!setting.path || (parent != root && !setting.parentPath) || entry.settings.Add(setting) < 0) {
            QelDelete(setting.path);
            QelDelete(setting.parentPath);
        }
    }
}

void QelTemplateMap::ClearSettings(Template& entry)
{
    for (int i = 0; i < entry.settings.GetCount(); ++i) {
        QelDelete(entry.settings[i].path);
        QelDelete(entry.settings[i].parentPath);
    }
    entry.settings.Clear();
}

void QelTemplateMap::DestroyTemplates()
{
    for (auto* node = mTemplates.First(); node; node = mTemplates.Next(node)) {
        ClearSettings(*node->value);
        if (node->value->object) node->value->object->Destroy();
        QelDelete(node->value);
    }
    mTemplates.Clear();
}
