// The DXF read's entities: POLYLINE polyface meshes with their VERTEX records and 3DFACEs,
// gathered into collections, the meshes built from them, and the materials of colour numbers.
// A drawing point (x, y, z) becomes the scene point (x, z, -y): Z up becomes Y up.
#include "sdk/core/QelMemory.h"
#include "sdk/formats/dxf/QelDxfColours.h"
#include "sdk/formats/dxf/QelDxfImport.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace QelDxfEntities {

constexpr int kByPolygon = 3;

QelVector4 ScenePoint(double x, double y, double z) { return QelVector4(x, z, -y, 1.0); }

// The point number a polyface corner number names: |n| - 1 (a minus marks an invisible edge).
int64_t CornerIndex(int number)
{
    const int64_t size = number < 0 ? -int64_t(number) : int64_t(number);
    return size - 1;
}

// Two edges along one line (or one of them without length).
bool Parallel(const QelVector4& a, const QelVector4& b)
{
    const double cx = a.y * b.z - a.z * b.y;
    const double cy = a.z * b.x - a.x * b.z;
    const double cz = a.x * b.y - a.y * b.x;
    const double cross = cx * cx + cy * cy + cz * cz;
    const double lengths = (a.x * a.x + a.y * a.y + a.z * a.z) * (b.x * b.x + b.y * b.y + b.z * b.z);
    return cross <= 1e-24 * lengths;
}

} // namespace QelDxfEntities

int QelDxfCollection::AddPoint(const QelVector4& point, bool weld)
{
    const int index = points.Add(point);
    if (index < 0) return -1;
    if (weld && !this->weld.Add(points.GetArray(), index)) return -1;
    return index;
}

int QelDxfImport::OwnColour(int number)
{
    if (number >= 1 && number <= 255) return number;
    // 0 and 256 are the drawing's own "by block" and "by layer"; anything else is no colour.
    if (number < 0 || number > 256) Note("Colour numbers outside 0..255 take their layer's colour");
    return 0;
}

QelDxfCollection* QelDxfImport::LayerCollection(const QelString& layer)
{
    if (mLastCollection && mLastLayer == layer) return mLastCollection;
    mLastLayer = layer;
    if (auto* entry = mCollections.Find(layer)) return mLastCollection = entry->value;
    QelDxfCollection* collection = QelNew<QelDxfCollection>();
    if (!collection) return nullptr;
    if (!mCollections.Insert(layer, collection).node) {
        QelDelete(collection);
        return mLastCollection = nullptr;
    }
    return mLastCollection = collection;
}

// ---- POLYLINE and VERTEX -------------------------------------------------------------------------

void QelDxfImport::ReadPolylineHeader(Polyline& polyline)
{
    polyline.layer = "0";
    int colour = 0;
    while (mPairs.Next()) {
        if (mPairs.Code() == 0) {
            mPairs.Unread();
            break;
        }
        if (mPairs.Code() == 8)
            polyline.layer = QelString(mPairs.Value().data(), mPairs.Value().size());
        else if (mPairs.Code() == 62)
            colour = mPairs.Int();
    }
    polyline.colour = OwnColour(colour);
    if (polyline.colour == 0) polyline.colour = LayerColour(polyline.layer);
}

void QelDxfImport::ReadVertices(Polyline& polyline, QelDxfCollection& collection)
{
    const int64_t offset = collection.points.GetCount();
    while (mPairs.Next()) {
        if (!mPairs.Is(0, "VERTEX")) {
            mPairs.Unread();
            break;
        }
        polyline.hasVertices = true;
        double coordinates[3] = {0.0, 0.0, 0.0};
        int colour = 0;
        int flags = 0;
        int corners[4] = {0, 0, 0, 0};
        while (mPairs.Next()) {
            const int code = mPairs.Code();
            if (code == 0) {
                mPairs.Unread();
                break;
            }
            if (code == 10 || code == 20 || code == 30)
                coordinates[code / 10 - 1] = mPairs.Double();
            else if (code == 62)
                colour = mPairs.Int();
            else if (code == 70)
                flags = mPairs.Int();
            else if (code >= 71 && code <= 74)
                corners[code - 71] = mPairs.Int();
        }
        if (flags == 192 || flags == 128) polyline.polyface = true;
        if (flags == 192) {
            if (collection.AddPoint(QelDxfEntities::ScenePoint(coordinates[0], coordinates[1], coordinates[2]),
                                    mOptions.weldVertices) < 0)
                return;
            continue;
        }
        if (flags != 128) continue;
        if (corners[0] == 0 || corners[1] == 0 || corners[2] == 0) continue;
        const int count = corners[3] != 0 ? 4 : 3;
        // Corners as point numbers, from the last to the first.
        int stored[4];
        bool named = true;
        for (int k = 0; k < count; ++k) {
            const int64_t index = QelDxfEntities::CornerIndex(corners[count - 1 - k]) + offset;
            named = named && index < collection.points.GetCount();
            stored[k] = named ? int(index) : -1;
        }
        if (!named) {
            Note("A polyface face names a point the mesh does not have; the face is dropped");
            continue;
        }
        // Exporters write triangles as four corner numbers with one of them twice: the repeat, in
        // any place, leaves the triangle of the others. A face with a point twice apart has no area.
        int kept = 0;
        for (int k = 0; k < count; ++k)
            if (kept == 0 || stored[k] != stored[kept - 1]) stored[kept++] = stored[k];
        if (kept > 1 && stored[kept - 1] == stored[0]) --kept;
        if (kept < 3 || (kept == 4 && (stored[0] == stored[2] || stored[1] == stored[3]))) continue;
        int faceColour = OwnColour(colour);
        if (faceColour == 0) faceColour = polyline.colour;
        if (collection.faces.Add(kept) < 0 || collection.faces.Add(faceColour) < 0) return;
        for (int k = 0; k < kept; ++k)
            if (collection.faces.Add(stored[k]) < 0) return;
        ++collection.faceCount;
        if (faceColour > 0) collection.hasColours = true;
    }
}

// ---- 3DFACE ------------------------------------------------------------------------------------

bool QelDxfImport::OnOneLine(const QelVector4* points, int count)
{
    const double ax = points[1].x - points[0].x, ay = points[1].y - points[0].y, az = points[1].z - points[0].z;
    const double a2 = ax * ax + ay * ay + az * az;
    for (int k = 2; k < count; ++k) {
        const double bx = points[k].x - points[0].x, by = points[k].y - points[0].y, bz = points[k].z - points[0].z;
        const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
        const double b2 = bx * bx + by * by + bz * bz;
        // The cross product against both lengths: a tolerance that does not depend on the scale.
        if (cx * cx + cy * cy + cz * cz > 1e-24 * a2 * b2) return false;
    }
    return true;
}

void QelDxfImport::ReadFace(Face& face)
{
    face.layer = "0";
    double values[4][3] = {};
    int colour = 0;
    bool fourth = false;
    while (mPairs.Next()) {
        const int code = mPairs.Code();
        if (code == 0) {
            mPairs.Unread();
            break;
        }
        if (code == 8)
            face.layer = QelString(mPairs.Value().data(), mPairs.Value().size());
        else if ((code >= 10 && code <= 13) || (code >= 20 && code <= 23) || (code >= 30 && code <= 33))
        {
            values[code % 10][code / 10 - 1] = mPairs.Double();
            fourth = fourth || code % 10 == 3;
        } else if (code == 62)
            colour = mPairs.Int();
    }
    // A triangle written without its fourth corner closes on its third, not on the origin.
    if (!fourth) std::copy(values[2], values[2] + 3, values[3]);
    // A repeated corner, wherever it stands, leaves a triangle of the others; a face whose corners
    // are all one point or lie on one line has no area and is skipped (and counted).
    int count = 0;
    for (int k = 0; k < 4; ++k) {
        const QelVector4 corner = QelDxfEntities::ScenePoint(values[k][0], values[k][1], values[k][2]);
        bool repeated = false;
        for (int j = 0; j < count; ++j) repeated = repeated || face.corners[j] == corner;
        if (!repeated) face.corners[count++] = corner;
    }
    face.cornerCount = count >= 3 && !OnOneLine(face.corners, count) ? count : 0;
    if (face.cornerCount == 0) ++mDegenerateFaces;
    face.colour = OwnColour(colour);
    if (face.colour == 0) face.colour = LayerColour(face.layer);
}

bool QelDxfImport::AddFace(const Face& face, QelDxfCollection& collection)
{
    collection.used = true;
    const int count = face.cornerCount;
    if (collection.faces.Add(count) < 0 || collection.faces.Add(face.colour) < 0) return false;
    for (int k = count - 1; k >= 0; --k) {
        const QelVector4& corner = face.corners[k];
        int index = mOptions.weldVertices ? collection.weld.Find(collection.points.GetArray(), corner) : -1;
        if (index < 0) index = collection.AddPoint(corner, mOptions.weldVertices);
        if (index < 0 || collection.faces.Add(index) < 0) return false;
    }
    ++collection.faceCount;
    if (face.colour > 0) collection.hasColours = true;
    return true;
}

// ---- Materials and meshes ----------------------------------------------------------------------

QelSurfaceLambert* QelDxfImport::Material(int colour)
{
    if (colour < 0 || colour > 255) return nullptr;
    if (!mMaterials[colour]) {
        QelString name("Material");
        name += mMaterialCounter++;
        QelSurfaceLambert* material = QelSurfaceLambert::CreateInContainer(&mScene, name);
        if (!material) return nullptr;
        const QelDxfRgb rgb = QelDxfColours::Palette(colour);
        material->DiffuseColor.Set(QelDouble3(rgb.r, rgb.g, rgb.b));
        mMaterials[colour] = material;
    }
    return mMaterials[colour];
}

namespace QelDxfEntities {

// A colour's material index on one node, connecting the material the first time.
class NodeMaterials {
public:
    explicit NodeMaterials(QelNode& node) : mNode(node) { std::memset(mIndex, -1, sizeof mIndex); }
    template <typename Make> int IndexOf(int colour, Make make)
    {
        if (colour < 0 || colour > 255) return -1;
        if (mIndex[colour] < 0) {
            QelSurfaceLambert* material = make(colour);
            mIndex[colour] = material ? mNode.AddMaterial(material) : -1;
        }
        return mIndex[colour];
    }

private:
    QelNode& mNode;
    int mIndex[256];
};

QelMesh* MeshWithPoints(QelScene& scene, const QelArray<QelVector4>& points)
{
    QelMesh* mesh = QelMesh::CreateInContainer(&scene, "");
    if (!mesh) return nullptr;
    if (!mesh->InitControlPoints(points.GetCount())) {
        mesh->Destroy();
        return nullptr;
    }
    if (points.GetCount() > 0)
        std::memcpy(static_cast<void*>(mesh->GetControlPoints()), points.GetArray(),
                    size_t(points.GetCount()) * sizeof(QelVector4));
    return mesh;
}

} // namespace QelDxfEntities

QelMesh* QelDxfImport::BuildCollectionMesh(const QelDxfCollection& collection, QelNode& node)
{
    if (collection.faceCount == 0) return nullptr;
    QelMesh* mesh = QelDxfEntities::MeshWithPoints(mScene, collection.points);
    if (!mesh) return nullptr;
    if (collection.hasColours) mesh->InitMaterialIndices(QelDxfEntities::kByPolygon);
    QelDxfEntities::NodeMaterials materials(node);
    auto make = [this](int colour) { return Material(colour); };
    const QelVector4* points = collection.points.GetArray();
    const int* record = collection.faces.GetArray();
    for (int f = 0; f < collection.faceCount; ++f) {
        int count = record[0];
        const int colour = record[1];
        const int* stored = record + 2;
        record += 2 + count;
        // Faces whose colours are all 0 get no material at all.
        const int material = collection.hasColours ? materials.IndexOf(colour, make) : -1;
        int corners[5] = {stored[0], stored[1], stored[2], count > 3 ? stored[3] : 0, 0};
        if (count >= 2 && corners[0] == corners[count - 1]) --count;
        if (count == 2) corners[count++] = corners[0];
        if (count < 2) {
            mesh->Destroy();
            return nullptr;
        }
        mesh->BeginPolygon(material);
        // Stored from the last corner: added in reverse, the drawing's order, unless the first
        // two stored corners run along the closing edge.
        const bool inStoredOrder = QelDxfEntities::Parallel(points[corners[1]] - points[corners[0]],
                                            points[corners[0]] - points[corners[count - 1]]);
        for (int k = 0; k < count; ++k) mesh->AddPolygon(inStoredOrder ? corners[k] : corners[count - 1 - k]);
        mesh->EndPolygon();
    }
    return mesh;
}

QelMesh* QelDxfImport::BuildPolylineMesh(const QelDxfCollection& collection, QelNode& node)
{
    if (collection.faceCount == 0) return nullptr;
    QelMesh* mesh = QelDxfEntities::MeshWithPoints(mScene, collection.points);
    if (!mesh) return nullptr;
    if (collection.hasColours) mesh->InitMaterialIndices(QelDxfEntities::kByPolygon);
    QelDxfEntities::NodeMaterials materials(node);
    auto make = [this](int colour) { return Material(colour); };
    const int* record = collection.faces.GetArray();
    for (int f = 0; f < collection.faceCount; ++f) {
        const int count = record[0];
        const int colour = record[1];
        const int* stored = record + 2;
        record += 2 + count;
        // Colour 0 has no material here: the face keeps none rather than another colour's.
        mesh->BeginPolygon(collection.hasColours && colour > 0 ? materials.IndexOf(colour, make) : -1);
        for (int k = 0; k < count; ++k) mesh->AddPolygon(stored[k]);
        mesh->EndPolygon();
    }
    return mesh;
}

QelMesh* QelDxfImport::BuildFaceMesh(const Face& face, QelNode& node)
{
    const int count = face.cornerCount;
    if (count < 3) return nullptr;
    QelMesh* mesh = QelMesh::CreateInContainer(&mScene, "");
    if (!mesh) return nullptr;
    if (!mesh->InitControlPoints(count)) {
        mesh->Destroy();
        return nullptr;
    }
    for (int k = 0; k < count; ++k) mesh->SetControlPointAt(face.corners[count - 1 - k], k);
    int material = -1;
    if (face.colour >= 1 && face.colour <= 255) {
        mesh->InitMaterialIndices(QelDxfEntities::kByPolygon);
        QelSurfaceLambert* made = Material(face.colour);
        material = made ? node.AddMaterial(made) : -1;
        if (material < 0) material = 0;
    }
    mesh->BeginPolygon(material);
    for (int k = 0; k < count; ++k) mesh->AddPolygon(k);
    mesh->EndPolygon();
    return mesh;
}
