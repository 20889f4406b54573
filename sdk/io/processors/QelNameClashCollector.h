// QelNameClashCollector: a scene walker that finds the nodes, materials, textures and videos whose
// names repeat, either among the objects met so far or against a target scene given at
// construction (the scene the walked nodes are to be merged into). It accepts the nodes whose own
// name, or the name of a material or texture of their geometry, clashes. Names compare exactly,
// as they are when a walk starts; an object met again (a material shared by two nodes, a node
// walked twice) never clashes with itself. Every walk adds to what earlier walks found until
// Reset. A plain object; the reader base's duplicate-name report builds one on its stack.
#pragma once

#include "sdk/core/QelRedBlackTree.h"
#include "sdk/io/QelNameRecord.h"
#include "sdk/io/processors/QelSceneWalker.h"

class QelGeometry;
class QelLayerElementTexture;
class QelObject;
class QelScene;

class QelNameClashCollector : public QelSceneWalker {
public:
    // Option positions; 5 to 7 are kept but not read.
    static constexpr int kOptionCount = 8;
    static constexpr int kCheckNodeNames = 0;        // on by default
    static constexpr int kCheckMaterialNames = 1;    // off
    static constexpr int kCheckTextureNames = 2;     // off
    static constexpr int kCheckVideoNames = 3;       // off
    static constexpr int kCheckGenericNodeNames = 4; // on

    // The target scene may be null; it is not owned.
    explicit QelNameClashCollector(QelScene* targetScene = nullptr);
    ~QelNameClashCollector() override;

    // Empties every list, the accepted nodes included.
    void Reset() override;
    // The base walk, with the name indexes brought up to the names as they are now.
    void VisitNode(QelNode* node) override;
    // Runs the node check and, for a node whose default attribute is a geometry, the material,
    // texture and video checks; true when the node, a material or a texture clashed (videos are
    // listed but do not count).
    bool Accept(QelNode* node) override;

    // Positions outside 0..7 read false and are not written.
    bool GetOption(int position) const;
    void SetOption(int position, bool value);

    const QelArray<QelObject*>& GetSeenNodes() const { return mNodes.seen; }
    const QelArray<QelObject*>& GetClashingNodes() const { return mNodes.clashing; }
    const QelArray<QelObject*>& GetSeenMaterials() const { return mMaterials.seen; }
    const QelArray<QelObject*>& GetClashingMaterials() const { return mMaterials.clashing; }
    const QelArray<QelObject*>& GetSeenTextures() const { return mTextures.seen; }
    const QelArray<QelObject*>& GetClashingTextures() const { return mTextures.clashing; }
    const QelArray<QelObject*>& GetSeenVideos() const { return mVideos.seen; }
    const QelArray<QelObject*>& GetClashingVideos() const { return mVideos.clashing; }
    const QelArray<QelObject*>& GetSeenGenericNodes() const { return mGenericNodes.seen; }
    const QelArray<QelObject*>& GetClashingGenericNodes() const { return mGenericNodes.clashing; }

    // With option 4 on: true, listing the generic node as clashing, when the target scene has a
    // generic node of that name (without a target, a seen generic node of that name). No walk
    // calls it.
    bool CheckGenericNodeName(const char* name);

    QelScene* GetTargetScene() const { return mTargetScene; }

private:
    // The seen and clashing lists of one kind of object, with lookups that keep the checks linear.
    struct Kind {
        QelArray<QelObject*> seen;
        QelArray<QelObject*> clashing;
        QelRedBlackTree<QelObject*> present;   // the distinct objects of seen
        QelNameRecordTable seenNames;          // name -> count of distinct seen objects
        QelNameRecordTable targetNames;        // names of the target scene's objects of the kind
        void Clear();
    };

    // The check every kind shares; canMark is false once the caller has marked a clash (only a
    // target match still counts then). True when it marked one.
    bool CheckName(QelObject* object, bool option, Kind& kind, bool canMark);
    void AddSeen(Kind& kind, QelObject* object, bool unlessPresent);
    bool CheckMaterials(QelGeometry* geometry, QelNode* node);
    bool CheckTextureElement(QelLayerElementTexture* element);
    bool CheckTextures(QelGeometry* geometry);
    void CheckVideos(QelGeometry* geometry);
    void RefreshNameIndexes();

    bool mOptions[kOptionCount] = {true, false, false, false, true, false, false, false};
    Kind mNodes;
    Kind mMaterials;
    Kind mTextures;
    Kind mVideos;
    Kind mGenericNodes;
    QelScene* mTargetScene;
};
