// QelNativeReader5: the settings a version-5 file gives objects: "Properties" blocks whose fields
// are named after existing properties and "UserProperty" records (both in the legacy layout and in
// pose scenes only), and the "Connections" section of the 5.8 layout.
#include "sdk/formats/native/QelNativeReader5.h"

#include "sdk/object/QelDistance.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeRecordReading.h"
#include "sdk/object/QelDataType.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNodeAttribute.h"

#include <cstring>
#include <limits>

namespace {

void ReadPropertyValue5(QelNativeFile& file, QelProperty& property)
{
    switch (property.GetDataType().GetType()) {
    case kQelValueBool: property.Set(file.ReadInt() != 0); break;
    case kQelValueInteger:
    case kQelValueEnum: property.Set(file.ReadInt()); break;
    case kQelValueFloat: property.Set(file.ReadFloat()); break;
    case kQelValueNumber: property.Set(file.ReadDouble()); break;
    case kQelValueVector: {
        QelDouble3 value;
        for (int i = 0; i < 3; ++i) value[i] = file.ReadDouble();
        property.Set(value);
        break;
    }
    case kQelValueVector4: {
        QelDouble4 value;
        for (int i = 0; i < 4; ++i) value[i] = file.ReadDouble();
        property.Set(value);
        break;
    }
    case kQelValueMatrix: {
        QelDouble4x4 value;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) value[r][c] = file.ReadDouble();
        property.Set(value);
        break;
    }
    case kQelValueString: property.Set(QelString(file.ReadString())); break;
    case kQelValueTime: property.Set(file.ReadTime()); break;
    case kQelValueDistance: {
        const float value = file.ReadFloat();
        property.Set(QelDistance(value, QelString(file.ReadString())));
        break;
    }
    default: break;
    }
}

enum class Link5Kind { None, OO, PO, OP };

Link5Kind Link5KindOf(const QelString& word)
{
    if (word == "OO") return Link5Kind::OO;
    if (word == "PO") return Link5Kind::PO;
    if (word == "OP") return Link5Kind::OP;
    return Link5Kind::None;
}

} // namespace

bool QelNativeReader5::ReadProperties5(QelObject* object)
{
    QelNativeFile& file = *GetFile();
    if (!object || !file.IsNestedSceneMode() || !file.BeginReadField("Properties")) return true;
    if (file.BeginReadBlock()) {
        if (file.ReadIntField("Version", 0) >= 100) {
            // The lengths of the block's field names (modulo 64): a block names a few of the many
            // properties walked, and a property whose name has none of these lengths is passed
            // without looking its name up.
            uint64_t lengths = 0;
            for (int f = 0; f < file.GetFieldCount(); ++f) lengths |= uint64_t(1) << (std::strlen(file.GetFieldName(f)) & 63);
            auto apply = [&](QelObject* owner) {
                for (QelProperty p = owner->GetFirstProperty(); p.IsValid(); p = owner->GetNextProperty(p)) {
                    const char* name = p.GetNameAsCStr();
                    if (!(lengths & (uint64_t(1) << (std::strlen(name) & 63)))) continue;
                    // Animatable values come from the animation channels.
                    if (p.GetFlag(kQelPropertyFlagAnimatable)) continue;
                    if (!file.BeginReadField(name)) continue;
                    ReadPropertyValue5(file, p);
                    file.EndReadField();
                }
            };
            apply(object);
            QelNode* node = QelCast<QelNode>(object);
            if (QelNodeAttribute* attribute = node ? node->GetNodeAttribute() : nullptr) apply(attribute);
        }
        file.EndReadBlock();
    }
    file.EndReadField();
    return true;
}

bool QelNativeReader5::ReadUserProperties5(QelObject* object)
{
    QelNativeFile& file = *GetFile();
    if (!object || !file.IsNestedSceneMode()) return true;
    while (file.BeginReadField("UserProperty")) {
        if (file.BeginReadBlock()) {
            QelString name = file.ReadStringField("Name", "UserProp");
            const QelString typeName = file.ReadStringField("Type", "");
            const QelString label = file.ReadStringField("Label", "");
            if (QelStringCompareNoCase(typeName, "Vector") != 0) name = name + " (" + typeName + ")";
            const QelDataType dataType = QelGetDataTypeFromName(GetManager(), typeName);
            QelProperty property = QelProperty::Create(object, dataType, name, label);
            if (property.IsValid()) {
                property.ModifyFlag(kQelPropertyFlagUserDefined, true);
                property.ModifyFlag(kQelPropertyFlagAnimatable, true);
                property.ModifyFlag(kQelPropertyFlagCreatedByReader, true);
                const bool colour = typeName == "Color" || typeName == "ColorAndAlpha";
                const QelValueType base = dataType.GetType();
                if (colour) {
                    if (file.BeginReadField("Value")) {
                        QelDouble4 value;
                        for (int i = 0; i < 3; ++i) value[i] = file.ReadDouble();
                        value[3] = 1.0;
                        property.Set(value);
                        file.EndReadField();
                    }
                } else if (base == kQelValueBool) {
                    property.Set(file.ReadIntField("Value", 0) != 0);
                } else if (base == kQelValueInteger) {
                    property.Set(file.ReadIntField("Value", 0));
                } else if (base == kQelValueFloat || base == kQelValueNumber) {
                    property.Set(file.ReadDoubleField("Value", 0.0));
                } else if ((base == kQelValueVector || base == kQelValueVector4) && file.BeginReadField("Value")) {
                    QelDouble3 value;
                    for (int i = 0; i < 3; ++i) value[i] = file.ReadDouble();
                    property.Set(value);
                    file.EndReadField();
                }
                property.SetMinLimit(file.ReadDoubleField("Min", -std::numeric_limits<double>::infinity()));
                property.SetMaxLimit(file.ReadDoubleField("Max", std::numeric_limits<double>::infinity()));
            }
            file.EndReadBlock();
        }
        file.EndReadField();
    }
    return true;
}

bool QelNativeReader5::ReadConnections5()
{
    QelNativeFile& file = *GetFile();
    if (!file.BeginReadField("Connections")) return true;
    if (file.BeginReadBlock()) {
        while (file.BeginReadField("Connect")) {
            const Link5Kind kind = Link5KindOf(QelString(file.ReadString()).Left(31));
            // Each text is copied before the next read reuses the file's buffer.
            auto next = [&file] { return QelString(file.ReadString()); };
            QelObject* source = nullptr;
            QelObject* destination = nullptr;
            QelProperty sourceProperty;
            QelProperty destinationProperty;
            if (kind == Link5Kind::OO) {
                source = FindObject(next());
                destination = FindObject(next());
            } else if (kind == Link5Kind::PO) {
                source = FindObject(next());
                const QelString propertyName = next();
                if (source) sourceProperty = source->FindProperty(propertyName, true);
                destination = FindObject(next());
                if (!sourceProperty.IsValid()) source = nullptr;
            } else if (kind == Link5Kind::OP) {
                source = FindObject(next());
                destination = FindObject(next());
                const QelString propertyName = next();
                if (destination) destinationProperty = destination->FindProperty(propertyName, true);
                if (!destinationProperty.IsValid()) destination = nullptr;
            }
            if (source && destination && source != destination)
                QelConnectNativeLink(*source, sourceProperty, *destination, destinationProperty);
            file.EndReadField();
        }
        file.EndReadBlock();
    }
    file.EndReadField();
    return true;
}
