// Property blocks of version-6 files: a "Properties60" block (or "Properties70" for the templated
// version name) in every object record, also when empty, holding one "Property" record per
// written property; a node's block goes on with the properties of the attribute written inside
// its record, each marked "N".
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativePropertyRecord.h"
#include "sdk/formats/native/QelNativeWriter6.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/geometry/QelNurbs.h"
#include "sdk/geometry/QelPatch.h"
#include "sdk/io/QelProgress.h"
#include "sdk/object/QelObject.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNodeAttribute.h"

bool QelNativeWriter6::IsSeparateGeometry(const QelObject* object)
{
    if (!object) return false;
    const QelClassId id = object->GetClassId();
    return id.Is(QelGeometry::ClassId) && !id.Is(QelMesh::ClassId) && !id.Is(QelPatch::ClassId) &&
           !id.Is(QelNurbs::ClassId);
}

bool QelNativeWriter6::IsWrittenAsOwnObject(const QelObject* object)
{
    const auto* attribute = QelCast<QelNodeAttribute>(object);
    if (!attribute) return true;
    return !attribute->GetNode(0) || IsSeparateGeometry(attribute);
}

QelObject* QelNativeWriter6::GetCarrierObject(QelObject* object)
{
    auto* attribute = QelCast<QelNodeAttribute>(object);
    if (!attribute || IsSeparateGeometry(attribute)) return object;
    QelNode* node = attribute->GetNode(0);
    return node ? static_cast<QelObject*>(node) : object;
}

bool QelNativeWriter6::StepAndWriteObjectProperties(QelObject* object)
{
    // A version-6 export is never stopped from the progress callback.
    if (mProgress && !mProgressSuspended) mProgress->Update(1.0f, object ? object->GetName() : "");
    return WriteObjectPropertyBlock(object);
}

bool QelNativeWriter6::WriteObjectPropertyBlock(QelObject* object)
{
    if (!object) return true;
    const QelObject* source = object->GetReferenceSource();
    QelNodeAttribute* attribute = nullptr;
    if (auto* node = QelCast<QelNode>(object)) {
        attribute = node->GetNodeAttribute();
        if (attribute == static_cast<QelObject*>(node) || IsSeparateGeometry(attribute)) attribute = nullptr;
    }
    mFile->BeginWriteField(mProperties70 ? "Properties70" : "Properties60");
    mFile->BeginWriteBlock();
    auto walk = [&](QelObject* owner, bool fromAttribute) {
        for (QelProperty p = owner->GetFirstProperty(); p.IsValid();) {
            const QelProperty property = p;
            p = owner->GetNextProperty(p);
            if (property.GetFlag(kQelPropertyFlagNotSavable)) continue;
            if (source) {
                // The same property of the reference source, by its place in the hierarchy.
                const QelProperty same = source->FindPropertyHierarchical(property.GetHierarchicalName(), true);
                if (same.IsValid() && property.CompareValue(same)) continue;
            }
            if (mProperties70 && property.GetValueInheritType() == 1) continue;
            WriteProperty(property, fromAttribute);
        }
    };
    walk(object, false);
    if (attribute) walk(attribute, true);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}

void QelNativeWriter6::WriteProperty(const QelProperty& property, bool fromNodeAttribute)
{
    if (!property.IsValid() || property.GetFlag(kQelPropertyFlagNotSavable)) return;
    const QelDataType dataType = property.GetDataType();
    const bool animatable = property.GetFlag(kQelPropertyFlagAnimatable);
    const char* typeName = animatable ? dataType.GetName() : dataType.GetFileTypeName();
    const char* ownName = dataType.GetName();
    QelNativeFile& f = *mFile;
    f.BeginWriteField("Property");
    f.WriteString(property.GetHierarchicalName());
    f.WriteString(typeName);
    if (mProperties70) f.WriteString(QelStringCompareNoCase(ownName, typeName) != 0 ? ownName : "");
    QelString flags = QelNativePropertyFlagLetters(property, false);
    if (fromNodeAttribute) flags += 'N';
    f.WriteString(flags);
    QelNativePropertyEncoding encoding;
    encoding.lockAndMuteLetters = false;
    encoding.narrowAsInt = true;
    QelWriteNativePropertyValues(f, property, encoding);
    f.EndWriteField();
}
