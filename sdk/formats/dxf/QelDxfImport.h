// QelDxfImport: one read of a DXF drawing into a scene, for QelDxfReader. It reads the layer
// table, indexes the block definitions once (name -> position), and turns the POLYLINE polyface
// meshes and 3DFACEs of the ENTITIES section into mesh nodes by layer, by entity or by block, with
// block insertions as child nodes. Internal to the DXF reader.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelRedBlackTree.h"
#include "sdk/core/QelString.h"
#include "sdk/core/QelVector4.h"
#include "sdk/formats/dxf/QelDxfPairReader.h"
#include "sdk/formats/dxf/QelDxfWeldIndex.h"
#include "sdk/io/QelNameUniquifier.h"

#include <cstdint>
#include <string_view>

class QelFile;
class QelManager;
class QelMesh;
class QelNode;
class QelScene;
class QelStatus;
class QelSurfaceLambert;

struct QelDxfOptions {
    int objectDerivation = 0; // 0 by layer, 1 by entity, 2 by block
    bool weldVertices = true;
    bool referenceNode = true;
};

// The geometry gathered for one layer, one block or one entity: points in scene axes, and face
// records (corner count, colour number, then the corners as point numbers, stored from the
// drawing's last corner to its first).
struct QelDxfCollection {
    QelArray<QelVector4> points;
    QelArray<int> faces;
    int faceCount = 0;
    bool used = false;       // a POLYLINE or a face that was kept came to it
    bool hasColours = false; // some face has a positive colour number
    QelDxfWeldIndex weld;    // every point, for welding face corners

    // Appends a point (filed for welding when the weld is on); -1 when memory runs out.
    int AddPoint(const QelVector4& point, bool weld);
};

class QelDxfImport {
public:
    QelDxfImport(QelManager* manager, QelScene& scene, QelFile& file, const QelDxfOptions& options);
    ~QelDxfImport();
    QelDxfImport(const QelDxfImport&) = delete;
    QelDxfImport& operator=(const QelDxfImport&) = delete;

    // The whole read; false when the drawing ends before its ENTITIES section is read whole, or a
    // line is no pair.
    bool Run();
    int64_t GetDegenerateFaceCount() const { return mDegenerateFaces; }

private:
    enum class Mode { ByLayer, ByEntity, ByBlock };
    // What a 3DFACE holds.
    struct Face {
        QelVector4 corners[4]; // scene axes
        int cornerCount = 0;   // 3 or 4; 0 for a dropped face
        int colour = 0;        // given (not 0) or its layer's
        QelString layer;
    };
    struct Polyline {
        int colour = 0; // given (not 0) or its layer's
        QelString layer;
        bool hasVertices = false;
        bool polyface = false; // a polyface point or face record came: a 2D or 3D polyline has none
    };
    struct CaseInsensitiveLess {
        bool operator()(const QelString& a, const QelString& b) const;
    };
    using Collections = QelRedBlackTree<QelString, QelDxfCollection*, CaseInsensitiveLess>;

    // ---- Sections, tables and blocks (QelDxfImport.cpp) ----
    bool ReadTables();
    void ReadLayerRecord(QelString& name, int& colour);
    // Files every block of the BLOCKS section that starts at the reader's position (up to ENDSEC).
    void IndexBlocks();
    // The position of the block's content (right after its name pair), or -1. Looks ahead for a
    // BLOCKS section once when none was met before.
    int64_t FindBlock(const QelString& name);
    // Reads entities up to ENDSEC or ENDBLK. The collection takes POLYLINE and 3DFACE geometry
    // (by layer: null, the layer's collection is used); insertions become children of the parent.
    // False when the file ends first.
    bool ReadEntities(Mode mode, QelDxfCollection* collection, QelNode* insertParent, bool& inserted);
    bool ReadInsert(QelNode* parent, bool& inserted);
    // Builds a block node: false when the node cannot be made or the file ends.
    bool BuildBlockNode(const QelString& name, const QelVector4& translation, const QelVector4& scale,
                        double rotation, bool topLevel, QelNode* parent);
    bool BuildLayerNodes();
    int LayerColour(const QelString& layer);

    // ---- Entities, meshes and colours (QelDxfImportEntities.cpp) ----
    void ReadPolylineHeader(Polyline& polyline);
    // Reads the VERTEX records after a POLYLINE into the collection.
    void ReadVertices(Polyline& polyline, QelDxfCollection& collection);
    void ReadFace(Face& face);
    // True when the points (2 to 4) lie on one line.
    static bool OnOneLine(const QelVector4* points, int count);
    // Adds a face to the collection; false when memory runs out.
    bool AddFace(const Face& face, QelDxfCollection& collection);
    QelDxfCollection* LayerCollection(const QelString& layer);
    // The colour of an entity's or vertex's own code 62: the number when in 1..255, else 0.
    int OwnColour(int number);
    QelMesh* BuildCollectionMesh(const QelDxfCollection& collection, QelNode& node);
    QelMesh* BuildPolylineMesh(const QelDxfCollection& collection, QelNode& node);
    QelMesh* BuildFaceMesh(const Face& face, QelNode& node);
    // The material of a colour number 0..255 (made on first use, shared by the whole read).
    QelSurfaceLambert* Material(int colour);
    QelNode* MakeNode(const QelString& name);
    // A detail of the "Reading or writing file." notification, once per text.
    void Note(const char* text);

    QelManager* mManager;
    QelScene& mScene;
    QelDxfPairReader mPairs;
    QelDxfOptions mOptions;
    int64_t mFileSize = 0;
    QelNode* mParent = nullptr; // the parent of what the read creates

    QelRedBlackTree<QelString, int, CaseInsensitiveLess> mLayers; // name -> colour number as stored
    QelRedBlackTree<QelString, int64_t> mBlocks;                   // name -> content position
    bool mBlocksIndexed = false;
    Collections mCollections; // by layer
    // The layer of the last lookups: faces come in runs of one layer.
    QelString mLastLayer;
    QelDxfCollection* mLastCollection = nullptr;
    QelString mLastColourLayer;
    int mLastLayerColour = 0;
    QelSurfaceLambert* mMaterials[256] = {};
    int mMaterialCounter = 0;
    // 3DFACEs skipped for having no area.
    int64_t mDegenerateFaces = 0;
    QelNameUniquifier mUniquifier;
    QelRedBlackTree<QelString> mNoted;

    // Block insertions: the blocks being built (a block inside itself is refused), and what all
    // insertions may cost together.
    QelArray<const QelString*> mOpenBlocks;
    int64_t mInsertionsLeft = 0;
    int64_t mInsertionBytesLeft = 0;
    // Blocks whose read made no node (content position -> the 3DFACEs without area it met): they
    // make none wherever they are inserted, so later insertions are passed over unread.
    QelRedBlackTree<int64_t, int64_t> mEmptyBlocks;
    // Insertions refused for where they stand (inside themselves, too deep, over budget): a block
    // read while one was refused may make a node elsewhere, so it is not filed as empty.
    int64_t mRefusedInsertions = 0;
};
