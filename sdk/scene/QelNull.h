// QelNull: the node attribute of a node that only carries a transform (a locator), drawn with a
// "Size" and a "Look". It keeps no state beyond its properties.
// Also home of the small row-driven declaration helper that the plain node attributes (light,
// skeleton, null, marker, LOD group, cached effect) share for their property tables.
#pragma once

#include "sdk/object/QelDataType.h"
#include "sdk/object/QelProperty.h"
#include "sdk/object/QelValueType.h"
#include "sdk/scene/QelNodeAttribute.h"

// One declared property of a node attribute: found or created by name and data type with an empty
// label; flags (animatable or none) and default written when forceSet is set or the property is
// new; the class-declared flag always; enumeration texts appended once; limits set when asked.
struct QelAttributePropertyRow {
    const char* name;
    QelStandardDataType dataType;
    QelValueType valueType; // Bool, Integer, Enum, Float, Number, Vector or String
    double value[3];
    bool animatable;
    const char* const* enumTexts;
    int enumCount;
    bool hasLimits;
    double minimum, maximum;
};
QelProperty QelDeclareAttributeProperty(QelObject* object, const QelAttributePropertyRow& row, bool forceSet);
// The row's default written through the property's change test; false when nothing changed.
bool QelWriteAttributePropertyDefault(QelProperty& property, const QelAttributePropertyRow& row, bool checkEqual);

// "Look".
enum QelNullLook : int {
    kQelNullLookNone = 0,
    kQelNullLookCross = 1,
};

class QelNull : public QelNodeAttribute {
public:
    static QelClassId ClassId;

    static QelNull* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelNull* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    // From another null only: reset, then names and property values.
    QelObject& Copy(const QelObject& other) override;
    void Construct(const QelObject* source) override;
    void ConstructProperties(bool first) override;
    QelStringList GetTypeFlags() const override;
    QelAttributeType GetAttributeType() const override { return QelAttributeType::Null; }

    // "Size" 100.0 and "Look" Cross, each written only when different.
    void Reset();
    static double GetSizeDefaultValue() { return 100.0; }

    QelProperty Size;
    QelProperty Look;

protected:
    QelNull(QelManager* manager, const char* name) : QelNodeAttribute(manager, name) {}
    ~QelNull() override;
};
