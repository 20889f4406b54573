// QelNull: the node attribute of a node that only carries a transform (a locator), drawn with a
// "Size" and a "Look". It keeps no state beyond its properties.
#pragma once

#include "sdk/scene/QelAttributeProperty.h"
#include "sdk/scene/QelNodeAttribute.h"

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
