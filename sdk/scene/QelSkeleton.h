// QelSkeleton: the node attribute that makes a node a joint of a bone hierarchy: a root, a limb,
// a limb node or an effector. The node attribute's "Color" is the limb-node colour; it is marked
// not savable whenever the type is neither Limb nor LimbNode, and that mark always follows the
// last type set through SetSkeletonType, Copy or a full Reset. The set-flags record which values
// a reader gave explicitly.
#pragma once

#include "sdk/object/QelColor.h"
#include "sdk/scene/QelNodeAttribute.h"

enum QelSkeletonType : int {
    kQelSkeletonRoot = 0,
    kQelSkeletonLimb = 1,
    kQelSkeletonLimbNode = 2,
    kQelSkeletonEffector = 3,
};

class QelSkeleton : public QelNodeAttribute {
public:
    static QelClassId ClassId;

    static QelSkeleton* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelSkeleton* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    // From another skeleton only: full reset, names and values, then type and set-flags.
    QelObject& Copy(const QelObject& other) override;
    void Construct(const QelObject* source) override;
    void ConstructProperties(bool first) override;
    // "Root" (also for Effector), "Limb", "LimbNode"; "" for an unknown type.
    QelString GetTypeName() const override;
    QelStringList GetTypeFlags() const override;
    QelAttributeType GetAttributeType() const override { return QelAttributeType::Skeleton; }

    // Stores the type (any value) and marks it set; the result of the "Color" savable change.
    bool SetSkeletonType(int type);
    int GetSkeletonType() const { return mType; }
    bool IsSkeletonTypeSet() const { return mTypeSet; }

    // Only for Limb and LimbNode (false otherwise); alpha is not stored.
    bool SetLimbNodeColor(const QelColor& color);
    QelColor GetLimbNodeColor() const;
    bool IsLimbNodeColorSet() const { return mLimbNodeColorSet; }

    static int GetSkeletonTypeDefaultValue() { return kQelSkeletonRoot; }
    static double GetLimbLengthDefaultValue() { return 1.0; }
    static double GetLimbNodeSizeDefaultValue() { return 100.0; }
    static QelColor GetLimbNodeColorDefaultValue() { return QelColor(0.8, 0.8, 0.8, 1.0); }

    // True when the first node holding it has no parent or a parent without a skeleton.
    bool IsSkeletonRoot() const;

    // Type Root and set-flags cleared; with full, the properties back to their defaults too.
    void Reset(bool full);
    void Reset() { Reset(true); }

    QelProperty Size;
    QelProperty LimbLength;

protected:
    QelSkeleton(QelManager* manager, const char* name) : QelNodeAttribute(manager, name) {}
    ~QelSkeleton() override;

private:
    bool UpdateColorSavable();

    int mType = kQelSkeletonRoot;
    bool mLimbLengthSet = false;
    bool mSizeSet = false;
    bool mLimbNodeColorSet = false;
    bool mTypeSet = false;
};
