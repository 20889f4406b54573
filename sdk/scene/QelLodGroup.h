// QelLODGroup: the node attribute of a node whose children are alternative levels of detail.
// Thresholds and display levels are numbered children ("Level0", "Level1", ...) of the compound
// properties "Thresholds" and "DisplayLevels", so they travel with the other properties. Each
// kind keeps a stored count: 0 after construction, raised by every level an add creates, and
// taken from the children once when it is still 0 and asked for (levels read from a file).
#pragma once

#include "sdk/scene/QelNodeAttribute.h"

class QelDistance;

class QelLODGroup : public QelNodeAttribute {
public:
    static QelClassId ClassId;

    static QelLODGroup* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelLODGroup* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    // From another LOD group only: names and property values (levels included).
    QelObject& Copy(const QelObject& other) override;
    void Construct(const QelObject* source) override;
    void ConstructProperties(bool first) override;
    QelStringList GetTypeFlags() const override;
    QelAttributeType GetAttributeType() const override { return QelAttributeType::LODGroup; }

    // Thresholds: an add writes the level numbered by the stored count; Set needs a level below
    // the count; Get accepts a level up to the count and answers false when it does not exist.
    int GetThresholdCount();
    bool AddThreshold(const QelDistance& distance);
    bool SetThreshold(int level, const QelDistance& distance);
    bool GetThreshold(int level, QelDistance& distance) const;

    // Display levels: the same with integer settings.
    int GetDisplayLevelCount();
    bool AddDisplayLevel(int value);
    bool SetDisplayLevel(int level, int value);
    bool GetDisplayLevel(int level, int& value) const;

    QelProperty MinMaxDistance;
    QelProperty MinDistance;
    QelProperty MaxDistance;
    QelProperty WorldSpace;
    QelProperty Thresholds;
    QelProperty DisplayLevels;

protected:
    QelLODGroup(QelManager* manager, const char* name) : QelNodeAttribute(manager, name) {}
    ~QelLODGroup() override;

private:
    bool WriteThresholdLevel(int level, const QelDistance& distance, bool create);
    bool WriteDisplayLevel(int level, int value, bool create);

    int mThresholdCount = 0;
    int mDisplayLevelCount = 0;
};
