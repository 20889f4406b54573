#include "sdk/rigging/QelControlSetPlug.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelStringList.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelControlSet.h"
#include "sdk/rigging/QelCreateProperty.h"

#include <new>

QelClassId QelControlSetPlug::ClassId;

namespace {

constexpr const char* kControlSetTypeWords[] = {"Node", "FK IK", "IK Only"};

// HipsTranslation, the props, the game-mode parents and the two hand floor contacts have no place
// on a plug.
bool IsPlugNodeId(int id) { return !(id >= 70 && id <= 87) && id != 96 && id != 97; }

// An "object" property with the user tag 1000 + id, appended to the list.
void AddTaggedProperty(QelObject* plug, const char* name, int id, QelArray<QelProperty>& list)
{
    QelProperty property = QelProperty::Create(plug, QelGetStandardDataType(kQelDataTypeObject), name, "");
    property.SetUserTag(1000 + id);
    property.ModifyFlag(kQelPropertyFlagDeclared, true);
    list.Add(property);
}

} // namespace

QelObject* QelControlSetPlug::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelControlSetPlug));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelControlSetPlug(manager, name), source);
}

QelControlSetPlug::~QelControlSetPlug()
{
    mLinkProperties.Clear();
    mEffectorProperties.Clear();
}

void QelControlSetPlug::ConstructProperties(bool first)
{
    QelObject::ConstructProperties(first);
    const bool useAxis = true;
    const int type = kQelControlSetTypeNode;
    UseAxis = QelCreateBoolProperty(this, "UseAxis", kQelDataTypeBool, &useAxis, first, kQelPropertyFlagNone);
    ControlSetType = QelCreateEnumProperty(this, "ControlSetType", &type, first, kQelPropertyFlagNone,
                                           kControlSetTypeWords, 3);
    Character = QelCreateReferenceProperty(this, "Character", first, kQelPropertyFlagNone);
}

void QelControlSetPlug::Construct(const QelObject* source)
{
    QelObject::Construct(source);
    mLinkProperties.Clear();
    mEffectorProperties.Clear();
    for (int id = 0; id < kQelCharacterNodeIdCount; ++id) {
        const char* name = nullptr;
        if (IsPlugNodeId(id) && QelCharacter::GetCharacterGroupNameByNodeId(id, name))
            AddTaggedProperty(this, name, id, mLinkProperties);
    }
    for (int id = 0; id < kQelControlSetEffectorCount; ++id)
        AddTaggedProperty(this, QelControlSet::GetEffectorName(id), id, mEffectorProperties);
}

QelStringList QelControlSetPlug::GetTypeFlags() const
{
    QelStringList flags;
    flags.Add("ControlSetPlug");
    return flags;
}
