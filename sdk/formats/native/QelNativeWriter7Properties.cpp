// Property blocks of version-7 files: which properties of an object go into its "Properties70"
// block, one "P" record per property (name, type names, flag letters, values), and binary values
// written in pieces.
#include "sdk/formats/native/QelBinaryDataSource.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativePropertyRecord.h"
#include "sdk/formats/native/QelNativeWriter7Impl.h"
#include "sdk/io/QelProgress.h"
#include "sdk/object/QelObject.h"

bool QelNativeWriter7Impl::WriteObjectProperties(QelObject* object)
{
    if (!object) return true;
    const QelObject* source = object->GetReferenceSource();
    const QelObjectTypeEntry* type = mObjectTypes.Find(object->GetRuntimeClassId().GetFileTypeName(true));
    const bool templated = type && type->writeTemplate;
    constexpr int kLockAndMuteBits = 0x7f80;
    bool opened = false;
    for (QelProperty p = object->GetFirstProperty(); p.IsValid();) {
        const QelProperty property = p;
        p = object->GetNextProperty(p);
        // The cheap tests first: the look-up in the reference source builds the property's name.
        if (property.GetFlag(kQelPropertyFlagNotSavable)) continue;
        if (templated && property.HasDefaultValue() && (int(property.GetFlags()) & kLockAndMuteBits) == 0) continue;
        if (source) {
            // The same property of the reference source, by its place in the hierarchy.
            const QelProperty same = source->FindPropertyHierarchical(property.GetHierarchicalName(), true);
            if (same.IsValid() && property.CompareValue(same)) continue;
        }
        if (!opened) {
            mFile->BeginWriteField("Properties70");
            mFile->BeginWriteBlock();
            opened = true;
        }
        WriteProperty(property);
    }
    if (opened) {
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
    return true;
}

void QelNativeWriter7Impl::StepProgress(QelObject* object)
{
    if (!mProgress || mProgressSuspended) return;
    mProgress->Update(1.0f, object ? object->GetName() : "");
    mAborted = mProgress->IsStopped();
}

bool QelNativeWriter7Impl::StepAndWriteObjectProperties(QelObject* object)
{
    StepProgress(object);
    return WriteObjectProperties(object);
}

void QelNativeWriter7Impl::WriteProperty(const QelProperty& property)
{
    if (!property.IsValid() || property.GetFlag(kQelPropertyFlagNotSavable)) return;
    const QelDataType dataType = property.GetDataType();
    const bool animatable = property.GetFlag(kQelPropertyFlagAnimatable);
    const char* typeName = animatable ? dataType.GetName() : dataType.GetFileTypeName();
    const char* ownName = dataType.GetName();
    QelNativeFile& f = *mFile;
    f.BeginWriteField("P");
    f.WriteString(property.GetHierarchicalName());
    f.WriteString(typeName);
    f.WriteString(QelStringCompareNoCase(ownName, typeName) != 0 ? ownName : "");
    f.WriteString(QelNativePropertyFlagLetters(property, true));

    QelWriteNativePropertyValues(f, property, QelNativePropertyEncoding{});
    f.EndWriteField();
}

void QelNativeWriter7Impl::WriteBinaryData(QelBinaryDataSource& source) { QelWriteNativeBinaryData(*mFile, source); }
