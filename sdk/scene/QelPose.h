// QelPose: one stored matrix per node of a set of nodes. A bind pose ('b') records the global
// matrices of a skeleton and its skinned geometries at bind time; a rest pose ('r', the type of a
// new pose) records a reference posture. Poses are scene members.
// Invariants: the pose owns its entry records; entry i refers to the i-th node source of "Nodes"
// (the connections are what files and copies keep). After a copy the entries' node pointers are
// stale until relinked from "Nodes"; every reader of entries relinks first when flagged.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelMatrix.h"
#include "sdk/object/QelObject.h"

class QelNode;
class QelStatus;
class QelUserNotification;

struct QelPoseEntry {
    QelMatrix mMatrix;
    bool mMatrixIsLocal = false; // relative to the node's parent rather than global
    QelNode* mNode = nullptr;    // not owned
};

// Bits of the compare flags of QelPose::FindByName.
inline constexpr int kQelPoseCompareInitialName = 1;
inline constexpr int kQelPoseCompareCurrentName = 2;

class QelPose : public QelObject {
public:
    static QelClassId ClassId;

    static QelPose* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelPose* Create(QelObject* container, const char* name);
    static QelPose* CreateInContainer(QelObject* container, const char* name) { return Create(container, name); }
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    // Virtual operations.
    QelClassId GetClassId() const override { return ClassId; }
    // From a different pose of exactly this class: names, values, type, and the source's entries
    // (matrices and flags; the nodes come back from "Nodes" on next use).
    QelObject& Copy(const QelObject& other) override;
    void Construct(const QelObject* source) override;
    void ConstructProperties(bool first) override;
    // Frees every entry record, then the object part.
    void Destruct(bool recursive) override;
    // "BindPose" or "RestPose".
    QelString GetTypeName() const override;
    // A node disconnected from "Nodes" by hand (not through Remove or ForgetNode) leaves its entry
    // without node.
    bool ConnectNotify(const QelConnectEvent& event) override;

    // Type: 'b' for true, 'r' for false; returns the letter.
    char SetIsBindPose(bool isBindPose);
    bool IsBindPose() const { return mType == 'b'; }
    bool IsRestPose() const { return mType != 'b'; }

    // Entries.
    int GetCount() const { return mEntries.GetCount(); }
    // -1 for a null node, for a node of another bind pose stored with a different matrix (unless
    // multipleBindPoses), or for a node of this pose stored with a different matrix (unless
    // multipleBindPoses). A node already here keeps its entry and matrix: its index is returned.
    int Add(QelNode* node, const QelMatrix& matrix, bool localMatrix = false, bool multipleBindPoses = true);
    // Nothing outside 0..count-1; later entries move down and "Nodes" is rebuilt in entry order.
    void Remove(int index);
    // Removes the entries of a node that is being destroyed; "Nodes" loses the node with its
    // destruction, so the other connections stay as they are.
    void ForgetNode(const QelNode* node);
    // Null outside 0..count-1 or for an entry without node.
    QelNode* GetNode(int index) const;
    // The identity outside 0..count-1.
    const QelMatrix& GetMatrix(int index) const;
    bool IsLocalMatrix(int index) const;
    QelPoseEntry* GetEntry(int index) const;
    // The node's initial name, current name and name space; an empty record when there is none.
    QelObjectName GetNodeName(int index) const;
    // The first entry of the node; -1 when none.
    int Find(const QelNode* node) const;
    // The first entry whose node's initial (flag bit 0) or current (bit 1) name matches, each
    // name cut after its first "::"; exact, case-sensitive. -1 when none.
    int FindByName(const QelObjectName& name, int compareFlags = kQelPoseCompareCurrentName) const;

    // Poses holding the node: each found pose and the node's index in it are appended; true when
    // any was found. The manager forms visit every scene document of the manager, in order.
    static bool FindPosesWithNode(const QelScene* scene, const QelNode* node, QelArray<QelPose*>& poses,
                                  QelArray<int>& indices);
    static bool FindPosesWithNode(const QelManager* manager, const QelNode* node, QelArray<QelPose*>& poses,
                                  QelArray<int>& indices);
    static bool FindBindPosesWithNode(const QelScene* scene, const QelNode* node, QelArray<QelPose*>& poses,
                                      QelArray<int>& indices);
    static bool FindBindPosesWithNode(const QelManager* manager, const QelNode* node, QelArray<QelPose*>& poses,
                                      QelArray<int>& indices);
    static bool FindRestPosesWithNode(const QelScene* scene, const QelNode* node, QelArray<QelPose*>& poses,
                                      QelArray<int>& indices);
    static bool FindRestPosesWithNode(const QelManager* manager, const QelNode* node, QelArray<QelPose*>& poses,
                                      QelArray<int>& indices);

    // Bind-pose validation below the root: every stored node's ancestors must be stored (status
    // code 1, "Not all the parents are stored in this BindPose"). A rest pose fails with code 1
    // "Invalid bind pose object", a null root with code 3. With a null list the first problem of
    // its kind ends the validation; with a list every problem node is appended once. The status,
    // when given, is cleared first and holds the last problem found.
    bool ValidateBindPose(QelNode* root, double tolerance = 0.0001, QelStatus* status = nullptr);
    bool ValidateBindPose(QelNode* root, QelArray<QelNode*>* missingNodes, QelArray<QelNode*>* missingLinks,
                          QelArray<QelNode*>* missingLinkAncestors, QelArray<QelNode*>* mismatchedLinks,
                          double tolerance = 0.0001, QelStatus* status = nullptr);

    // The validation reported into a user-notification collector: the pose's name for a rest pose
    // (entry 0), an empty detail for a null root (entry 1), and each missing node, missing link,
    // missing link ancestor and mismatched link by name (entries 2 to 5). Without a collector only
    // the result is given.
    bool ValidateBindPoseWithNotification(QelNode* root, QelUserNotification* notification,
                                          double tolerance = 0.0001, QelStatus* status = nullptr);

    // Re-reads every entry's node from the node sources of "Nodes", by position.
    void RelinkNodes() const;

    QelProperty Nodes; // "object", not savable: the entries' nodes, in entry order

protected:
    QelPose(QelManager* manager, const char* name) : QelObject(manager, name) {}
    ~QelPose() override;

private:
    // Index of the node's entry in this pose (-1 without); false when it is stored with another
    // matrix. An empty pose answers true.
    bool CheckNodeInPose(const QelNode* node, const QelMatrix& matrix, int& index) const;
    // For a bind pose, false as soon as another bind pose of a scene of the manager stores the
    // node with another matrix; then CheckNodeInPose.
    bool CheckNodeAgainstBindPoses(const QelNode* node, const QelMatrix& matrix, int& index) const;
    void RelinkIfNeeded() const
    {
        if (mRelink) RelinkNodes();
    }
    // Entry at index after relinking, or null.
    QelPoseEntry* EntryAt(int index) const;
    // The root node of the first scene of the manager whose members include this pose.
    QelNode* FindSceneRoot() const;
    void FreeEntries();

    QelArray<QelPoseEntry*> mEntries;
    char mType = 'r';
    mutable bool mRelink = false;
    bool mRebuildingNodes = false; // Remove is reconnecting "Nodes"
};
