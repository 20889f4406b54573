// QelControlSet: the binding of a character's control rig, owned by its character: per character
// node id the rig node bound to that body part (a link), per effector id (0..43) the effector node
// with its show and activity switches, and per effector up to fourteen auxiliary pivot nodes. It is
// a plain record, not a registered object. Every node it stores carries the back-record
// {owner, kind, index, sub-index} (kind 1 link, 2 effector, 3 pivot with sub-index pivot - 1), and a
// node being destroyed clears its slots through them. Its persistent form is QelControlSetPlug.
#pragma once

#include "sdk/core/QelString.h"
#include "sdk/rigging/QelCharacterLink.h"

class QelCharacter;
class QelControlSetPlug;
class QelNode;

inline constexpr int kQelControlSetEffectorCount = 44;
inline constexpr int kQelControlSetPivotCount = 14;

// Back-record kinds that a character and its control set put on the nodes they hold.
inline constexpr int kQelCharacterLinkRecord = 0;
inline constexpr int kQelControlSetLinkRecord = 1;
inline constexpr int kQelControlSetEffectorRecord = 2;
inline constexpr int kQelControlSetPivotRecord = 3;

// "ControlSetType" values.
inline constexpr int kQelControlSetTypeNode = 0;
inline constexpr int kQelControlSetTypeFKIK = 1;
inline constexpr int kQelControlSetTypeIKOnly = 2;

// Empty when it has no node and an empty name. Copies carry node and name; back-records are the
// control set's business.
struct QelControlSetLink {
    void Reset()
    {
        mNode = nullptr;
        mTemplateName.Clear();
    }
    bool IsEmpty() const { return !mNode && mTemplateName.IsEmpty(); }

    QelNode* mNode = nullptr;
    QelString mTemplateName;
};

// Set when it has a node. A new or reset effector shows and has every activity switch off.
struct QelControlSetEffector {
    void Reset() { *this = QelControlSetEffector(); }

    QelNode* mNode = nullptr;
    bool mShow = true;
    bool mTActive = false;
    bool mRActive = false;
    bool mCandidateTActive = false;
    bool mCandidateRActive = false;
};

class QelControlSet {
public:
    // Every slot empty; the default effector switches set.
    QelControlSet();
    // Resets (the nodes lose their records).
    ~QelControlSet();
    QelControlSet(const QelControlSet&) = delete;
    QelControlSet& operator=(const QelControlSet&) = delete;

    // The character named in the back-records; set once by that character.
    void SetOwner(QelCharacter* owner) { mOwner = owner; }
    QelCharacter* GetOwner() const { return mOwner; }

    void SetType(int type) { mType = type; }
    int GetType() const { return mType; }
    void SetUseAxis(bool useAxis) { mUseAxis = useAxis; }
    bool GetUseAxis() const { return mUseAxis; }
    void SetLockXForm(bool lock) { mLockXForm = lock; }
    bool GetLockXForm() const { return mLockXForm; }
    void SetLockPick(bool lock) { mLockPick = lock; }
    bool GetLockPick() const { return mLockPick; }

    // Ids are taken as unsigned: a negative id is out of range. Setters answer false, getters
    // false with the output untouched, out of range.
    // An empty link empties the slot.
    bool SetControlSetLink(int nodeId, const QelControlSetLink& link);
    // False as well for an empty link.
    bool GetControlSetLink(int nodeId, QelControlSetLink* link) const;
    // Without a node the slot is reset: the given switches are not kept.
    bool SetEffector(int effectorId, const QelControlSetEffector& effector);
    // False as well for an effector without node.
    bool GetEffector(int effectorId, QelControlSetEffector* effector) const;
    // The slot as stored, set or not (an unset effector shows its default switches); a reset
    // effector outside 0..43.
    QelControlSetEffector GetEffectorSlot(int effectorId) const;
    // Pivot numbers 1..14; a null node clears the slot.
    bool SetEffectorAux(int effectorId, QelNode* node, int pivot);
    // False as well for an empty pivot.
    bool GetEffectorAux(int effectorId, QelNode** node, int pivot) const;

    // Null outside 0..43.
    static const char* GetEffectorName(int effectorId);
    // Exact, case-sensitive; -1 when no name matches.
    static int GetEffectorIndex(const char* name);

    // Type 0, locks off (the use-axis flag stays); every node leaves its slot (links without node
    // keep their template names); the default effector switches again.
    void Reset();
    // Reset, then the plug's type and use-axis flag and its link and effector connections.
    void FromPlug(QelControlSetPlug* plug);
    // Type and use-axis flag, then every link and effector property of the plug reconnected from
    // this control set (the effector switches have no place on the plug).
    void ToPlug(QelControlSetPlug* plug) const;

    // A node being destroyed clears the slot its back-record names; no record is touched.
    void ClearSlot(int kind, int index, int subIndex);

private:
    void AddRecord(QelNode* node, int kind, int index, int subIndex);
    void RemoveRecord(QelNode* node, int kind, int index, int subIndex);
    void SetDefaultEffectorSwitches();

    QelCharacter* mOwner = nullptr;
    int mType = kQelControlSetTypeNode;
    bool mUseAxis = true;
    bool mLockXForm = false;
    bool mLockPick = false;
    QelControlSetLink mLinks[kQelCharacterNodeIdCount];
    QelControlSetEffector mEffectors[kQelControlSetEffectorCount];
    QelNode* mPivots[kQelControlSetEffectorCount][kQelControlSetPivotCount] = {};
};
