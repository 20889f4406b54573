// QelOpticalReference: an empty node attribute marking the reference node of a set of optical
// markers. It carries only the node attribute's "Color".
#pragma once

#include "sdk/scene/QelNodeAttribute.h"

class QelOpticalReference : public QelNodeAttribute {
public:
    static QelClassId ClassId;

    static QelOpticalReference* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelOpticalReference* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    // "Marker": consumers treat it with the markers.
    QelStringList GetTypeFlags() const override;
    QelAttributeType GetAttributeType() const override { return QelAttributeType::OpticalReference; }

protected:
    QelOpticalReference(QelManager* manager, const char* name) : QelNodeAttribute(manager, name) {}
    ~QelOpticalReference() override = default;
};
