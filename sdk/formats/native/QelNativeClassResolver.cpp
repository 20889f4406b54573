#include "sdk/formats/native/QelNativeClassResolver.h"

#include "sdk/core/QelString.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/object/QelManager.h"
#include "sdk/rigging/QelConstraint.h"
#include "sdk/rigging/QelDeformer.h"

#include <cstring>

QelClassId QelResolveNativeClass(QelManager* manager, const char* type, const char* subType, const QelClassId& base)
{
    if (!manager || !type) return QelClassId();
    if (!subType) subType = "";
    static constexpr const char* kDefinitions[][2] = {
        {"ZQelProceduralGeometry", "HLVRProceduralGeometryDefinition"},
        {"ZQelEnvironment", "HLVREnvironmentDefinition"},
        {"ZQelSwatchScene", "HLVRSwatchSceneDefinition"},
    };
    for (const auto& row : kDefinitions) {
        if (std::strcmp(type, row[0]) != 0) continue;
        const QelClassId classId = QelManager::FindClass(row[1]);
        if (classId.IsValid()) return classId;
    }
    QelClassId classId = manager->FindClassByFileType(type, subType);
    if (classId.IsValid()) return classId;
    if (*subType) classId = QelManager::FindClass(subType);
    if (classId.IsValid()) return classId;
    classId = QelManager::FindClass(type);
    if (classId.IsValid()) return classId;
    if (!base.IsValid()) return QelClassId();
    const QelString runtimeName = QelString(type) + "_" + subType;
    return manager->RegisterRuntimeClass(runtimeName, base, base.GetInfo()->allocate, type, subType);
}

QelClassId QelResolveClassForConstraint(const char* type, const char* subType, QelManager* manager)
{
    return QelResolveNativeClass(manager, type, subType, QelConstraint::ClassId);
}

QelClassId QelResolveClassForDeformer(const char* type, const char* subType, QelManager* manager)
{
    return QelResolveNativeClass(manager, type, subType, QelDeformer::ClassId);
}

QelClassId QelResolveClassForGeometry(const char* type, const char* subType, QelManager* manager)
{
    return QelResolveNativeClass(manager, type, subType, QelGeometry::ClassId);
}

QelClassId QelResolveClassForObject(const char* type, const char* subType, QelManager* manager)
{
    return QelResolveNativeClass(manager, type, subType, QelObject::ClassId);
}
