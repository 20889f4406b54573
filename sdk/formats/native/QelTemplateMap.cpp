#include "sdk/formats/native/QelTemplateMap.h"

#include "sdk/object/QelObject.h"

bool QelTemplateMap::Add(QelClassIdInfo* classInfo, QelObject* templateObject)
{
    if (!classInfo || !templateObject) return false;
    const auto result = mTemplates.Insert(classInfo, templateObject);
    return result.node && result.inserted;
}

QelObject* QelTemplateMap::Find(const QelClassIdInfo* classInfo) const
{
    const auto* node = mTemplates.Find(classInfo);
    return node ? node->value : nullptr;
}

void QelTemplateMap::DestroyTemplates()
{
    for (auto* node = mTemplates.First(); node; node = mTemplates.Next(node))
        if (node->value) node->value->Destroy();
    mTemplates.Clear();
}
