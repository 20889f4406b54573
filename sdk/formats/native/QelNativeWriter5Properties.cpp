// How version-5 records describe properties: the "Properties" block of non-animatable values, the
// "AnimatedProperty"/"Animated" lists naming a node's animated properties in the format's two
// vocabularies, the "UserProperty" records, and the small helpers the other records share.
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/formats/native/QelLegacyAnim.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeWriter5.h"
#include "sdk/object/QelDistance.h"
#include "sdk/scene/QelMarker.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNodeAttribute.h"

#include <cmath>
#include <cstring>
#include <vector>

void QelNativeWriter5::StripTypeSuffix(QelString& name)
{
    static constexpr const char* kTypes[] = {"Bool", "Number", "Color", "Integer", "Vector"};
    for (const char* type : kTypes) {
        QelString suffix(" (");
        suffix += type;
        suffix += ")";
        const int length = int(name.Length()), cut = int(suffix.Length());
        if (length >= cut && std::strcmp(name.Buffer() + length - cut, suffix.Buffer()) == 0) {
            name = name.Left(size_t(length - cut));
            return;
        }
    }
}

void QelNativeWriter5::CollectChangedPoints(const QelVector4* a, int countA, const QelVector4* b, int countB,
                                            QelArray<int>& out)
{
    for (int i = 0; a && i < countA; ++i) {
        // A point b lacks counts as changed rather than read past b's end.
        const bool changed = !b || i >= countB || !(a[i].x == b[i].x) || !(a[i].y == b[i].y) || !(a[i].z == b[i].z);
        if (changed) out.Add(i);
    }
}

bool QelNativeWriter5::HasAnimatedPropertyOfType(QelObject* object, const char* legacyType)
{
    if (!object || !legacyType) return false;
    for (QelProperty p = object->GetFirstProperty(); p.IsValid(); p = object->GetNextProperty(p)) {
        const char* typeName = p.GetDataType().GetName();
        if (!typeName || std::strcmp(typeName, legacyType) != 0) continue;
        auto* node = QelCast<QelAnimCurveNode>(p.GetSourceObject(QelAnimCurveNode::ClassId, 0));
        for (int c = 0; node && c < node->GetChannelsCount(); ++c)
            if (node->GetCurve(c, 0)) return true;
    }
    return false;
}

bool QelNativeWriter5::WriteProperties(QelObject* object)
{
    mFile->BeginWriteField("Properties");
    mFile->BeginWriteBlock();
    mFile->WriteIntField("Version", 100);
    auto writeAll = [&](QelObject* owner) {
        for (QelProperty p = owner->GetFirstProperty(); p.IsValid(); p = owner->GetNextProperty(p)) {
            if (p.GetFlag(kQelPropertyFlagAnimatable)) continue;
            const QelString name = p.GetName();
            mFile->BeginWriteField(name);
            switch (p.GetDataType().GetType()) {
            case kQelValueBool: mFile->WriteBool(p.Get<bool>()); break;
            case kQelValueInteger: mFile->WriteInt(p.Get<int>()); break;
            case kQelValueFloat: mFile->WriteFloat(p.Get<float>()); break;
            case kQelValueNumber: mFile->WriteDouble(p.Get<double>()); break;
            case kQelValueVector:
                for (double d : p.Get<QelDouble3>().data) mFile->WriteDouble(d);
                break;
            case kQelValueVector4:
                for (double d : p.Get<QelDouble4>().data) mFile->WriteDouble(d);
                break;
            case kQelValueMatrix:
                for (double d : p.Get<QelDouble4x4>().data) mFile->WriteDouble(d);
                break;
            case kQelValueEnum: mFile->WriteInt(p.Get<int>()); break;
            case kQelValueString: mFile->WriteString(p.Get<QelString>()); break;
            case kQelValueTime: mFile->WriteTime(p.Get<QelTime>()); break;
            case kQelValueDistance: {
                const QelDistance distance = p.Get<QelDistance>();
                mFile->WriteFloat(distance.GetValue());
                mFile->WriteString(distance.GetUnitName());
                break;
            }
            default: break;
            }
            mFile->EndWriteField();
        }
    };
    writeAll(object);
    QelObject* attribute = object->GetRootProperty().GetSourceObject(QelNodeAttribute::ClassId, 0);
    if (attribute && attribute != object) writeAll(attribute);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}

bool QelNativeWriter5::WriteAnimatedProperties(QelNode* node)
{
    struct Entry {
        QelString member;
        QelString property;
    };
    std::vector<Entry> entries;
    entries.push_back(Entry{"mTranslationProperty", "Lcl Translation"});
    entries.push_back(Entry{"mRotationProperty", "Lcl Rotation"});
    entries.push_back(Entry{"mScalingProperty", "Lcl Scaling"});
    if (HasAnimatedPropertyOfType(node, "Visibility")) entries.push_back(Entry{"mVisibilityProperty", "Visibility"});
    auto anyChannel = [&](const char* property) {
        for (const char* channel : {"X", "Y", "Z"})
            if (QelLegacyAnim::IsPropertyAnimated(node, property, channel)) return true;
        return false;
    };
    QelNodeAttribute* attribute = node->GetNodeAttribute();
    switch (attribute ? attribute->GetAttributeType() : QelAttributeType::Unspecified) {
    case QelAttributeType::Light:
        if (anyChannel("Color")) entries.push_back(Entry{"mLightColor", "Color"});
        break;
    case QelAttributeType::Camera:
        if (anyChannel("BackgroundColor")) entries.push_back(Entry{"mBackColorProperty", "BackgroundColor"});
        break;
    case QelAttributeType::Marker: {
        const int type = static_cast<QelMarker*>(attribute)->GetType();
        if (type == 1 && HasAnimatedPropertyOfType(node, "Occlusion")) entries.push_back(Entry{"Occlusion", "Occlusion"});
        if (type == 3) {
            for (const char* name : {"IK Reach Translation", "IK Reach Rotation"})
                if (HasAnimatedPropertyOfType(node, name)) entries.push_back(Entry{name, name});
        }
        break;
    }
    default: break;
    }
    std::vector<QelProperty> user;
    for (QelProperty p = node->GetFirstProperty(); p.IsValid(); p = node->GetNextProperty(p)) {
        if (!p.GetFlag(kQelPropertyFlagUserDefined)) continue;
        QelString name = p.GetName();
        StripTypeSuffix(name);
        entries.push_back(Entry{name, name});
        user.push_back(p);
    }
    mFile->BeginWriteField("AnimatedProperty");
    for (size_t i = 0; i < entries.size(); ++i) mFile->WriteString(entries[i].member);
    mFile->EndWriteField();
    mFile->BeginWriteField("Animated");
    for (size_t i = 0; i < entries.size(); ++i) mFile->WriteString(entries[i].property);
    mFile->EndWriteField();
    for (size_t i = 0; i < user.size(); ++i) {
        const QelProperty& p = user[i];
        QelString name = p.GetName();
        StripTypeSuffix(name);
        mFile->BeginWriteField("UserProperty");
        mFile->BeginWriteBlock();
        mFile->WriteStringField("Name", name);
        mFile->WriteStringField("Type", p.GetDataType().GetName());
        mFile->WriteStringField("Label", p.GetLabel(true));
        if (p.HasMinLimit() && p.GetMinLimit() > -HUGE_VAL) mFile->WriteDoubleField("Min", p.GetMinLimit());
        if (p.HasMaxLimit() && p.GetMaxLimit() < HUGE_VAL) mFile->WriteDoubleField("Max", p.GetMaxLimit());
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
    return true;
}
