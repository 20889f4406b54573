// The DXF read: sections, the layer table, the block index, the three ways of making nodes and
// block insertions. Entities, meshes and colours are in QelDxfImportEntities.cpp.
#include "sdk/formats/dxf/QelDxfImport.h"

#include "sdk/core/QelFile.h"
#include "sdk/core/QelMemory.h"
#include "sdk/formats/obj/QelObjFileSupport.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/io/QelUserNotification.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace QelDxfLimits {

// Nested insertions deeper than this are skipped; real drawings nest a few levels.
constexpr int kMaxNesting = 32;
// What block insertions may cost together, beyond the file itself: a few bytes of blocks that
// insert each other twice per level would otherwise build and read exponentially many nodes.
// Real drawings insert one block many times (a hall of 1,500 seats of 44 KB from a 237 KB file
// reads 66 MB); the cap keeps a large hostile drawing to a few seconds. A large file keeps at least
// the budget it had before the factor grew.
constexpr int64_t kBaseInsertions = 1024;
constexpr int64_t kBaseInsertionBytes = int64_t(4) << 20;
constexpr int64_t kInsertionBytesPerFileByte = 512;
constexpr int64_t kMaxInsertionBytes = int64_t(128) << 20;
constexpr int64_t kLeastInsertionBytesPerFileByte = 64;
constexpr int kMaxNotes = 100;

// The node inherit type whose global matrix is the parent's times the node's own.
constexpr int kInheritParentMatrix = 1;

constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;

} // namespace QelDxfLimits

bool QelDxfImport::CaseInsensitiveLess::operator()(const QelString& a, const QelString& b) const
{
    return QelStringCompareNoCase(a, b) < 0;
}

QelDxfImport::QelDxfImport(QelManager* manager, QelScene& scene, QelFile& file, const QelDxfOptions& options)
    : mManager(manager), mScene(scene), mPairs(file), mOptions(options)
{
    mFileSize = file.GetSize();
    if (mFileSize < 0) mFileSize = 0;
    mInsertionsLeft = QelDxfLimits::kBaseInsertions + mFileSize / 8;
    mInsertionBytesLeft = std::max(
        std::min(QelDxfLimits::kBaseInsertionBytes + mFileSize * QelDxfLimits::kInsertionBytesPerFileByte,
                 QelDxfLimits::kMaxInsertionBytes),
        QelDxfLimits::kBaseInsertionBytes + mFileSize * QelDxfLimits::kLeastInsertionBytesPerFileByte);
}

QelDxfImport::~QelDxfImport()
{
    for (auto* entry = mCollections.First(); entry; entry = mCollections.Next(entry)) QelDelete(entry->value);
}

void QelDxfImport::Note(const char* text)
{
    if (!mManager || !mManager->GetUserNotification() || mNoted.GetCount() >= QelDxfLimits::kMaxNotes) return;
    const QelString line = QelString(text) + "\n";
    if (mNoted.Insert(line).inserted) QelObjFileSupport::Notify(mManager, line);
}

QelNode* QelDxfImport::MakeNode(const QelString& name) { return QelNode::CreateInContainer(&mScene, name); }

bool QelDxfImport::Run()
{
    mParent = mScene.GetRootNode();
    if (!mParent) return false;
    if (mOptions.referenceNode) {
        QelNode* reference = MakeNode("Qel_Root");
        if (!reference) return false;
        reference->LclRotation.Set(QelDouble3(90.0, 0.0, 0.0));
        mParent->AddChild(reference);
        mParent = reference;
    }

    bool result = false;
    for (;;) {
        if (!mPairs.Next()) break;
        if (mPairs.Code() != 0) continue;
        if (mPairs.Value() == "EOF") {
            result = true;
            break;
        }
        if (mPairs.Value() != "SECTION") continue;
        if (!mPairs.Next()) break;
        if (mPairs.Code() != 2) {
            // A section without its name: the pair may start the next one.
            if (mPairs.Code() == 0) mPairs.Unread();
            continue;
        }
        if (mPairs.Value() == "TABLES") {
            if (!ReadTables()) break;
        } else if (mPairs.Value() == "BLOCKS") {
            IndexBlocks();
        } else if (mPairs.Value() == "ENTITIES") {
            bool inserted = false;
            switch (mOptions.objectDerivation) {
            case 1: result = ReadEntities(Mode::ByEntity, nullptr, mParent, inserted); break;
            case 2: result = BuildBlockNode("ENTITIES", QelVector4(), QelVector4(1, 1, 1, 0), 0.0, true, mParent); break;
            default: result = ReadEntities(Mode::ByLayer, nullptr, mParent, inserted) && BuildLayerNodes(); break;
            }
            break;
        }
    }
    if (mPairs.GetCutLines() > 0) Note("Lines longer than 1239 characters were cut");
    if (mDegenerateFaces > 0) {
        const QelString text = QelString("3DFACEs without area (corners all on one point or line) were skipped: ") +
                               QelString(std::to_string(mDegenerateFaces).c_str());
        Note(text.Buffer());
    }
    return result;
}

// ---- Tables ------------------------------------------------------------------------------------

void QelDxfImport::ReadLayerRecord(QelString& name, int& colour)
{
    // Name and colour carry over from the record before when a record leaves them out.
    while (mPairs.Next()) {
        if (mPairs.Code() == 0) {
            mPairs.Unread();
            break;
        }
        if (mPairs.Code() == 2)
            name = QelString(mPairs.Value().data(), mPairs.Value().size());
        else if (mPairs.Code() == 62)
            colour = mPairs.Int();
    }
    if (name.IsEmpty()) return;
    if (auto* entry = mLayers.Find(name))
        entry->value = colour;
    else
        mLayers.Insert(name, colour);
}

bool QelDxfImport::ReadTables()
{
    QelString name;
    int colour = 0;
    for (;;) {
        if (!mPairs.Next()) return false;
        if (mPairs.Code() != 0) continue;
        if (mPairs.Value() == "ENDSEC") return true;
        if (mPairs.Value() == "EOF") {
            mPairs.Unread();
            return true;
        }
        if (mPairs.Value() != "TABLE") continue;
        if (!mPairs.Next()) return false;
        const bool layers = mPairs.Code() == 2 && mPairs.Value() == "LAYER";
        for (;;) {
            if (!mPairs.Next()) return false;
            if (mPairs.Code() != 0) continue;
            if (mPairs.Value() == "ENDTAB") break;
            // A table without its end: the section's end (or the file's) closes it.
            if (mPairs.Value() == "ENDSEC" || mPairs.Value() == "EOF") {
                mPairs.Unread();
                break;
            }
            if (layers && mPairs.Value() == "LAYER") ReadLayerRecord(name, colour);
        }
    }
}

int QelDxfImport::LayerColour(const QelString& layer)
{
    if (!mLastColourLayer.IsEmpty() && mLastColourLayer == layer) return mLastLayerColour;
    const auto* entry = mLayers.Find(layer);
    // A negative number marks a layer switched off; its colour is the number's size.
    const int colour = entry ? entry->value : 0;
    mLastColourLayer = layer;
    mLastLayerColour = colour == INT_MIN ? INT_MAX : colour < 0 ? -colour : colour;
    return mLastLayerColour;
}

// ---- Blocks ------------------------------------------------------------------------------------

void QelDxfImport::IndexBlocks()
{
    mBlocksIndexed = true;
    bool pending = false; // a pair with code 0 is at hand
    for (;;) {
        if (!pending) {
            if (!mPairs.Next()) return;
            if (mPairs.Code() != 0) continue;
        }
        pending = false;
        if (mPairs.Value() == "ENDSEC") return;
        if (mPairs.Value() == "EOF") {
            mPairs.Unread();
            return;
        }
        if (mPairs.Value() != "BLOCK") continue;
        // The block's name is its first pair with code 2; the first block of a name is the one used.
        while (mPairs.Next()) {
            if (mPairs.Code() == 0) {
                pending = true;
                break;
            }
            if (mPairs.Code() != 2) continue;
            const QelString name(mPairs.Value().data(), mPairs.Value().size());
            if (!mBlocks.Find(name)) mBlocks.Insert(name, mPairs.Tell());
            break;
        }
        if (!pending && mPairs.GetState() != QelDxfPairReader::State::Ok) return;
    }
}

int64_t QelDxfImport::FindBlock(const QelString& name)
{
    if (!mBlocksIndexed) {
        // The BLOCKS section comes after this point, if anywhere: look for it once.
        mBlocksIndexed = true;
        const int64_t back = mPairs.Tell();
        while (mPairs.Next()) {
            if (!mPairs.Is(0, "SECTION")) continue;
            if (!mPairs.Next()) break;
            if (mPairs.Is(2, "BLOCKS")) {
                IndexBlocks();
                break;
            }
            if (mPairs.Code() == 0) mPairs.Unread();
        }
        mPairs.Seek(back);
    }
    const auto* entry = mBlocks.Find(name);
    return entry ? entry->value : -1;
}

bool QelDxfImport::ReadInsert(QelNode* parent, bool& inserted)
{
    QelString name;
    bool named = false;
    double insertion[3] = {0.0, 0.0, 0.0};
    double scale[3] = {1.0, 1.0, 1.0};
    double rotation = 0.0;
    for (;;) {
        if (!mPairs.Next()) return false;
        const int code = mPairs.Code();
        if (code == 0) {
            mPairs.Unread();
            break;
        }
        if (code == 2) {
            name = QelString(mPairs.Value().data(), mPairs.Value().size());
            named = true;
        } else if (code == 10 || code == 20 || code == 30) {
            insertion[code / 10 - 1] = mPairs.Double();
        } else if (code >= 41 && code <= 43) {
            scale[code - 41] = mPairs.Double();
        } else if (code == 50) {
            rotation = mPairs.Double();
        }
    }
    // The entity loop goes on from the pair that ended the INSERT.
    const int64_t resume = mPairs.Tell();
    if (!named) return true;
    const int64_t position = FindBlock(name);
    if (position < 0) {
        Note("A block inserted is not defined; the insertion is skipped");
        return true;
    }
    for (int i = 0; i < mOpenBlocks.GetCount(); ++i)
        if (*mOpenBlocks[i] == name) {
            ++mRefusedInsertions;
            Note("A block inserts itself; the insertion is skipped");
            return true;
        }
    if (mOpenBlocks.GetCount() >= QelDxfLimits::kMaxNesting) {
        ++mRefusedInsertions;
        Note("Block insertions are nested too deeply; the deeper ones are skipped");
        return true;
    }
    if (const auto* empty = mEmptyBlocks.Find(position)) {
        // Nested empty blocks multiply their counts: a hostile drawing could pass any number.
        mDegenerateFaces = empty->value > INT64_MAX - mDegenerateFaces ? INT64_MAX : mDegenerateFaces + empty->value;
        return true;
    }
    if (mInsertionsLeft <= 0 || mInsertionBytesLeft <= 0) {
        ++mRefusedInsertions;
        Note("The drawing inserts too many blocks; the rest are skipped");
        return true;
    }
    --mInsertionsLeft;

    // The block's base point follows its name.
    mPairs.Seek(position);
    double base[3] = {0.0, 0.0, 0.0};
    for (;;) {
        if (!mPairs.Next()) return false;
        const int code = mPairs.Code();
        if (code == 0) {
            mPairs.Unread();
            break;
        }
        if (code == 10 || code == 20 || code == 30) base[code / 10 - 1] = mPairs.Double();
    }
    // The base point lands on the insertion point: translation = insertion - R(S(base)), in the
    // drawing's axes, with R the rotation about the drawing's Z axis.
    const double sx = scale[0] * base[0], sy = scale[1] * base[1], sz = scale[2] * base[2];
    const double c = std::cos(rotation * QelDxfLimits::kDegreesToRadians), s = std::sin(rotation * QelDxfLimits::kDegreesToRadians);
    const QelVector4 translation(insertion[0] - (c * sx - s * sy), insertion[1] - (s * sx + c * sy),
                                 insertion[2] - sz, 0.0);

    if (mOpenBlocks.Add(&name) < 0) return false;
    const int children = parent->GetChildCount();
    const int64_t refused = mRefusedInsertions, degenerate = mDegenerateFaces;
    const bool ok = BuildBlockNode(mUniquifier.MakeUnique(name), translation,
                                   QelVector4(scale[0], scale[1], scale[2], 0.0), rotation, false, parent);
    mOpenBlocks.RemoveLast();
    if (parent->GetChildCount() > children)
        inserted = true;
    else if (ok && mRefusedInsertions == refused)
        mEmptyBlocks.Insert(position, mDegenerateFaces - degenerate);
    mPairs.Seek(resume);
    return ok;
}

bool QelDxfImport::BuildBlockNode(const QelString& name, const QelVector4& translation, const QelVector4& scale,
                                  double rotation, bool topLevel, QelNode* parent)
{
    QelNode* node = MakeNode(name);
    if (!node) return false;
    QelDxfCollection collection;
    bool inserted = false;
    const int64_t start = mPairs.Tell();
    const bool ok = ReadEntities(Mode::ByBlock, &collection, topLevel ? parent : node, inserted);
    if (!topLevel) mInsertionBytesLeft -= mPairs.Tell() - start;
    // A block cut short by the end of the file keeps what it read, so that no node made for it is
    // left outside the hierarchy.
    const bool geometry = collection.used;
    if (!geometry && (topLevel || !inserted)) {
        node->Destroy();
        return ok;
    }
    if (geometry)
        if (QelMesh* mesh = BuildCollectionMesh(collection, *node)) node->SetNodeAttribute(mesh);
    // An insertion inside a block takes the outer insertion's whole matrix, uneven scale included,
    // as the drawing composes them: the parent's scale applies after this node's rotation.
    node->SetTransformationInheritType(QelDxfLimits::kInheritParentMatrix);
    // Drawing axes (Z up) to the scene's (Y up).
    if (scale.x != 1.0 || scale.y != 1.0 || scale.z != 1.0)
        node->LclScaling.Set(QelDouble3(scale.x, scale.z, scale.y));
    if (rotation != 0.0) node->LclRotation.Set(QelDouble3(0.0, rotation, 0.0));
    if (translation.x != 0.0 || translation.y != 0.0 || translation.z != 0.0)
        node->LclTranslation.Set(QelDouble3(translation.x, translation.z, -translation.y));
    parent->AddChild(node);
    return ok;
}

// ---- Entity loop and layer nodes ---------------------------------------------------------------

bool QelDxfImport::ReadEntities(Mode mode, QelDxfCollection* collection, QelNode* insertParent, bool& inserted)
{
    for (;;) {
        if (!mPairs.Next()) return false;
        if (mPairs.Code() != 0) continue;
        const std::string_view entity = mPairs.Value();
        if (entity == "ENDSEC" || entity == "ENDBLK") return true;
        // A section left open at the end of the drawing ends there.
        if (entity == "EOF") {
            mPairs.Unread();
            return true;
        }
        if (entity == "POLYLINE") {
            Polyline polyline;
            ReadPolylineHeader(polyline);
            if (mode == Mode::ByEntity) {
                QelDxfCollection own;
                ReadVertices(polyline, own);
                if (!polyline.hasVertices) continue;
                QelNode* node = MakeNode(mUniquifier.MakeUnique("POLYLINE"));
                if (!node) return false;
                if (QelMesh* mesh = BuildPolylineMesh(own, *node)) {
                    node->SetNodeAttribute(mesh);
                    mParent->AddChild(node);
                } else {
                    node->Destroy();
                }
                continue;
            }
            QelDxfCollection* target = mode == Mode::ByLayer ? LayerCollection(polyline.layer) : collection;
            if (!target) return false;
            ReadVertices(polyline, *target);
            // Plain polylines are passed over like lines: they keep no block node alive.
            if (polyline.polyface) target->used = true;
        } else if (entity == "3DFACE") {
            Face face;
            ReadFace(face);
            if (face.cornerCount == 0) continue;
            if (mode == Mode::ByEntity) {
                QelNode* node = MakeNode(mUniquifier.MakeUnique("3DFACE"));
                if (!node) return false;
                if (QelMesh* mesh = BuildFaceMesh(face, *node)) {
                    node->SetNodeAttribute(mesh);
                    mParent->AddChild(node);
                } else {
                    node->Destroy();
                }
                continue;
            }
            QelDxfCollection* target = mode == Mode::ByLayer ? LayerCollection(face.layer) : collection;
            if (!target || !AddFace(face, *target)) return false;
        } else if (entity == "INSERT") {
            if (!ReadInsert(insertParent, inserted)) return false;
        }
        // Every other entity (LINE among them) is passed over pair by pair.
    }
}

bool QelDxfImport::BuildLayerNodes()
{
    for (auto* entry = mCollections.First(); entry; entry = mCollections.Next(entry)) {
        QelNode* node = MakeNode(mUniquifier.MakeUnique(entry->key));
        if (!node) return false;
        QelMesh* mesh = BuildCollectionMesh(*entry->value, *node);
        if (!mesh) {
            node->Destroy();
            continue;
        }
        node->SetNodeAttribute(mesh);
        const auto* layer = mLayers.Find(entry->key);
        if (layer && layer->value < 0) {
            node->SetVisibility(false);
            node->Show.Set(false);
        }
        mParent->AddChild(node);
    }
    return true;
}
