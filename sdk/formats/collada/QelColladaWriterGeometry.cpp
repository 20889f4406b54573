// The COLLADA writer's geometry: a mesh node's "geometry" (positions, one source per normal, UV and
// colour layer element, "vertices", one "triangles" or "polylist" per material), and the skin and
// morph controllers of deformed meshes with the geometries of their morph targets.
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelMatrix.h"
#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/formats/collada/QelColladaUtils.h"
#include "sdk/formats/collada/QelColladaWriter.h"
#include "sdk/formats/collada/QelColladaWriterSources.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelLine.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelColor.h"
#include "sdk/object/QelProperty.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelDeformer.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelNode.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <libxml/tree.h>

#include <algorithm>
#include <charconv>
#include <set>
#include <string>

namespace {

constexpr int kDwGeoDiffuse = QelLayer::kFirstChannel;

template <typename T> std::vector<T> DwGeoDirectItems(QelLayerElement* element)
{
    std::vector<T> items;
    QelLayerElementArray* array = element ? element->GetDirectArray() : nullptr;
    const int count = array ? array->GetCount() : 0;
    if (count <= 0 || array->GetValueType() != QelLayerValueTypeOf<T>::value) return items;
    T* data = array->GetLocked<T>(kQelArrayLockRead);
    if (data) items.assign(data, data + count);
    array->Release(&data);
    return items;
}

// The items of a layer element's source. <vertices> inputs take no index, so an element mapped by
// control point through an index array goes out resolved: control point i gets values[index[i]]
// (the type's default past the index array or for an index outside the values).
template <typename T> std::vector<T> DwGeoSourceItems(QelLayerElement* element, int controlPoints)
{
    std::vector<T> items = DwGeoDirectItems<T>(element);
    if (items.empty() || element->GetMappingMode() != QelMappingMode::ByControlPoint ||
        element->GetReferenceMode() == QelReferenceMode::Direct)
        return items;
    QelLayerElementArray* indexArray = element->GetIndexArray();
    const int count = indexArray ? indexArray->GetCount() : 0;
    int* indices = count > 0 ? indexArray->GetLocked<int>(kQelArrayLockRead) : nullptr;
    std::vector<T> resolved(size_t(std::max(0, controlPoints)), T());
    for (int i = 0; indices && i < controlPoints && i < count; ++i)
        if (indices[i] >= 0 && size_t(indices[i]) < items.size()) resolved[size_t(i)] = items[size_t(indices[i])];
    if (indices) indexArray->Release(&indices);
    return resolved;
}

void DwGeoAppendInt(std::string& text, int value)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, result.ptr);
}

// The indices of one layer element in "p": its index array locked once.
struct DwGeoElementIndices {
    QelLayerElement* element = nullptr;
    QelLayerElementArray* indexArray = nullptr;
    int* indices = nullptr;
    int count = 0;
    const char* warning = nullptr;
    bool warned = false;

    DwGeoElementIndices(QelLayerElement* e, const char* text) : element(e), warning(text)
    {
        if (element->GetMappingMode() == QelMappingMode::ByPolygonVertex &&
            element->GetReferenceMode() != QelReferenceMode::Direct) {
            indexArray = element->GetIndexArray();
            count = indexArray ? indexArray->GetCount() : 0;
            indices = count > 0 ? indexArray->GetLocked<int>(kQelArrayLockRead) : nullptr;
        }
    }
    ~DwGeoElementIndices()
    {
        if (indices) indexArray->Release(&indices);
    }
    DwGeoElementIndices(DwGeoElementIndices&& other) noexcept
        : element(other.element), indexArray(other.indexArray), indices(other.indices), count(other.count),
          warning(other.warning), warned(other.warned)
    {
        other.indices = nullptr;
    }
    DwGeoElementIndices(const DwGeoElementIndices&) = delete;
    DwGeoElementIndices& operator=(const DwGeoElementIndices&) = delete;
};

bool DwGeoByControlPoint(const QelLayerElement* element)
{
    return element && element->GetMappingMode() == QelMappingMode::ByControlPoint;
}

bool DwGeoByPolygonVertex(const QelLayerElement* element)
{
    return element && element->GetMappingMode() == QelMappingMode::ByPolygonVertex;
}

// The material index of each polygon: its own entry when the element maps by polygon (none past
// the array), the one entry for every polygon when it maps all alike.
std::vector<int> DwGeoPolygonMaterials(QelMesh* mesh, QelLayerElementMaterial* materials)
{
    std::vector<int> owners(size_t(std::max(0, mesh->GetPolygonCount())), -1);
    // A mesh of lines only takes its node's materials without a material element.
    if (!materials) return owners;
    QelLayerElementArray* indexArray = materials->GetIndexArray();
    const int count = indexArray ? indexArray->GetCount() : 0;
    int* indices = count > 0 ? indexArray->GetLocked<int>(kQelArrayLockRead) : nullptr;
    const bool allSame = materials->GetMappingMode() == QelMappingMode::AllSame;
    for (size_t p = 0; indices && p < owners.size(); ++p)
        if (allSame || p < size_t(count)) owners[p] = indices[allSame ? 0 : p];
    if (indices) indexArray->Release(&indices);
    return owners;
}

QelString DwGeoFirstNodeName(QelMesh* mesh)
{
    QelNode* node = mesh ? mesh->GetNode(0) : nullptr;
    return node ? QelString(node->GetName()) : QelString();
}

} // namespace

xmlNode* QelColladaWriter::ExportGeometry(QelNode* node)
{
    const QelString name = node->GetName();
    xmlNode* geometry = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("geometry"));
    if (!geometry) return nullptr;
    QelColladaSetAttribute(geometry, "id", name + "-lib");
    QelColladaSetAttribute(geometry, "name", name + "Mesh");
    xmlNode* mesh = ExportMesh(node);
    if (!mesh) {
        xmlFreeNode(geometry);
        return nullptr;
    }
    xmlAddChild(geometry, mesh);
    xmlAddChild(Library(mGeometries, "library_geometries"), geometry);
    return geometry;
}

xmlNode* QelColladaWriter::ExportMesh(QelNode* node)
{
    QelMesh* mesh = node->GetMesh();
    if (!mesh) {
        ReportError(QelString("Could not get mesh for node ") + node->GetName());
        return nullptr;
    }
    xmlNode* element = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("mesh"));
    if (!element) return nullptr;
    int clusters = 0;
    for (int i = 0; i < mesh->GetDeformerCount(kQelDeformerSkin); ++i)
        if (QelSkin* skin = static_cast<QelSkin*>(mesh->GetDeformer(i, kQelDeformerSkin))) clusters += skin->GetClusterCount();
    const int shapes = mesh->GetShapeCount();
    const QelString base = node->GetName();
    if (!ExportPositions(element, mesh, base)) {
        xmlFreeNode(element);
        return nullptr;
    }
    ExportLayerSources(element, mesh, base);
    xmlNode* vertices = ExportVertices(element, mesh, base);
    if (!vertices) {
        xmlFreeNode(element);
        return nullptr;
    }
    xmlAddChild(element, vertices);

    QelLayer* layer = mesh->GetLayer(0);
    QelLayerElementMaterial* materials = layer ? layer->GetMaterials() : nullptr;
    QelLayerElementTexture* textures = layer ? layer->GetTextures(kDwGeoDiffuse) : nullptr;
    QelNode* binder = MaterialNode(node, mesh);
    const int materialCount = WrittenMaterialCount(binder, mesh);
    // Textures that bring a material of their own. Without node materials they share the polygons
    // out, so every polygon is written once: by the texture the element gives it when the textures
    // are mapped by polygon, else all by the first texture.
    std::vector<std::pair<int, QelString>> textureMaterials;
    for (int i = 0; textures && i < textures->GetDirectCount(); ++i) {
        QelFileTexture* texture = QelCast<QelFileTexture>(static_cast<QelObject*>(textures->GetDirectItem(i)));
        if (texture && !texture->UseMaterial.Get<bool>())
            textureMaterials.emplace_back(i, QelString(texture->GetName()) + "-diffuse-Material");
    }
    if (materialCount == 0 && !textureMaterials.empty()) {
        const bool byPolygon = textures->GetMappingMode() == QelMappingMode::ByPolygon &&
                               textures->GetReferenceMode() != QelReferenceMode::Direct;
        QelLayerElementArray* indexArray = textures->GetIndexArray();
        for (size_t t = 0; t < textureMaterials.size(); ++t) {
            std::vector<int> polygons;
            for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
                const bool mine = byPolygon ? indexArray && p < indexArray->GetCount() &&
                                                  indexArray->GetAt<int>(p) == textureMaterials[t].first
                                            : t == 0;
                if (mine) polygons.push_back(p);
            }
            if (!polygons.empty() || t == 0) ExportPolygonList(element, mesh, textureMaterials[t].second, base, polygons);
        }
    } else {
        // With node materials every polygon is written once, under its material; a texture's own
        // material would list the same polygons again.
        if (materialCount == 0) {
            ExportPolygons(element, mesh, QelString(), 0, base, false);
        } else {
            for (int j = 0; j < materialCount; ++j) {
                QelSurfaceMaterial* material = QelCast<QelSurfaceMaterial>(binder->GetMaterial(j));
                ExportPolygons(element, mesh, binder->GetMaterial(j) ? binder->GetMaterial(j)->GetName() : "", j, base, false);
                if (material) ExportMaterial(material);
            }
            // Polygons of no material of the node (a primitive whose material the document did not
            // bind) go out without one, as they came in.
            if (materialCount > 1 && mesh->GetNode(0) == node) {
                std::vector<int> unbound;
                const std::vector<int> owners = DwGeoPolygonMaterials(mesh, materials);
                for (size_t p = 0; p < owners.size(); ++p)
                    if (owners[p] < 0 || owners[p] >= materialCount) unbound.push_back(int(p));
                if (!unbound.empty()) ExportPolygonList(element, mesh, QelString(), base, unbound);
            }
        }
    }
    ExportLines(element, node, mesh, base);
    bool ok = ExportTextures(mesh);
    SetStatusFlag(ok);
    if (ok && clusters > 0) {
        ok = ExportSkin(mesh);
        SetStatusFlag(ok);
    }
    if (ok && shapes > 0) {
        ok = ExportMorph(mesh);
        SetStatusFlag(ok);
    }
    if (!ok) {
        xmlFreeNode(element);
        return nullptr;
    }
    return element;
}

int QelColladaWriter::WrittenMaterialCount(QelNode* node, QelGeometry* geometry)
{
    QelLayer* layer = geometry ? geometry->GetLayer(0) : nullptr;
    if (layer && layer->GetMaterials()) return node->GetMaterialCount();
    QelMesh* mesh = QelCast<QelMesh>(geometry);
    return mesh && mesh->GetPolygonCount() == 0 ? node->GetMaterialCount() : 0;
}

QelNode* QelColladaWriter::MaterialNode(QelNode* node, QelGeometry* geometry)
{
    if (!geometry || (node && WrittenMaterialCount(node, geometry) > 0)) return node;
    for (int i = 0; i < geometry->GetNodeCount(); ++i)
        if (QelNode* other = geometry->GetNode(i); other && WrittenMaterialCount(other, geometry) > 0) return other;
    return node;
}

void QelColladaWriter::ExportLines(xmlNode* meshElement, QelNode* node, QelMesh* mesh, const QelString& base)
{
    const int points = mesh->GetControlPointsCount();
    const QelVector4* meshPoints = mesh->GetControlPoints();
    int written = 0;
    for (int a = 0; a < node->GetNodeAttributeCount(); ++a) {
        QelLine* line = QelCast<QelLine>(node->GetNodeAttributeByIndex(a));
        if (!line || line->GetControlPointsCount() != points || line->GetEndPointCount() == 0) continue;
        const QelVector4* linePoints = line->GetControlPoints();
        bool same = points == 0 || (meshPoints && linePoints);
        for (int i = 0; same && i < points; ++i)
            same = linePoints[i].x == meshPoints[i].x && linePoints[i].y == meshPoints[i].y &&
                   linePoints[i].z == meshPoints[i].z;
        if (!same) continue;
        // The reader makes one line of all "lines" of a mesh and one of all "linestrips".
        const bool strips = written++ > 0;
        xmlNode* primitive = QelColladaAddChild(meshElement, strips ? "linestrips" : "lines");
        // Lines keep no material of their own: a geometry of lines only has them drawn with the
        // node's first.
        if (mesh->GetPolygonCount() == 0 && node->GetMaterialCount() > 0 && node->GetMaterial(0))
            QelColladaSetAttribute(primitive, "material", node->GetMaterial(0)->GetName());
        QelColladaAddInput(primitive, "VERTEX", base + "-VERTEX", 0);
        int count = 0;
        std::string segments;
        int start = 0;
        for (int e = 0; e < line->GetEndPointCount(); ++e) {
            const int end = line->GetEndPointAt(e);
            std::string text;
            for (int k = start; k <= end; ++k) {
                // A segment list gives every inner point twice: as the end of one and the start of the next.
                if (!strips && k > start && k < end) {
                    text += ' ';
                    DwGeoAppendInt(text, line->GetPointIndexAt(k));
                }
                if (!text.empty()) text += ' ';
                DwGeoAppendInt(text, line->GetPointIndexAt(k));
            }
            if (strips) {
                QelColladaAddChild(primitive, "p", text.c_str());
                ++count;
            } else if (end > start) {
                segments += segments.empty() ? text : " " + text;
                count += end - start;
            }
            start = end + 1;
        }
        if (!strips) QelColladaAddChild(primitive, "p", segments.c_str());
        QelColladaSetAttribute(primitive, "count", QelColladaIntText(count));
    }
}

xmlNode* QelColladaWriter::ExportTargetGeometry(QelMesh* mesh, const QelString& id)
{
    xmlNode* geometry = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("geometry"));
    if (!geometry) return nullptr;
    const int cut = id.Find("-lib");
    const QelString base = cut >= 0 ? id.Left(size_t(cut)) : id;
    QelColladaSetAttribute(geometry, "id", id);
    QelColladaSetAttribute(geometry, "name", base + "Mesh");
    xmlNode* element = QelColladaAddChild(geometry, "mesh");
    xmlNode* vertices = nullptr;
    if (ExportPositions(element, mesh, base)) {
        ExportLayerSources(element, mesh, base);
        vertices = ExportVertices(element, mesh, base);
    }
    if (!vertices) {
        xmlFreeNode(geometry);
        return nullptr;
    }
    xmlAddChild(element, vertices);
    ExportPolygons(element, mesh, QelString(), 0, base, true);
    return geometry;
}

xmlNode* QelColladaWriter::ExportPositions(xmlNode* meshElement, QelMesh* mesh, const QelString& base)
{
    const int count = mesh->GetControlPointsCount();
    const QelVector4* points = mesh->GetControlPoints();
    std::vector<QelVector4> items;
    if (points && count > 0) items.assign(points, points + count);
    return QelColladaAddVector3Source(meshElement, base + "-POSITION", items);
}

xmlNode* QelColladaWriter::ExportLayerSources(xmlNode* meshElement, QelMesh* mesh, const QelString& base)
{
    const int layers = mesh->GetLayerCount();
    const int points = mesh->GetControlPointsCount();
    for (int i = 0; i < layers; ++i)
        if (QelLayerElementNormal* normals = mesh->GetLayer(i)->GetNormals())
            if (!QelColladaAddVector3Source(meshElement, base + "-Normal" + QelColladaIntText(i), DwGeoSourceItems<QelVector4>(normals, points)))
                return nullptr;
    for (int i = 0; i < layers; ++i)
        if (QelLayerElementUV* uvs = mesh->GetLayer(i)->GetUVs(kDwGeoDiffuse))
            if (!QelColladaAddVector2Source(meshElement, base + "-UV" + QelColladaIntText(i), DwGeoSourceItems<QelVector2>(uvs, points)))
                return nullptr;
    for (int i = 0; i < layers; ++i)
        if (QelLayerElementVertexColor* colors = mesh->GetLayer(i)->GetVertexColors()) {
            std::vector<QelColor> items;
            for (const QelVector4& v : DwGeoSourceItems<QelVector4>(colors, points)) items.emplace_back(v.x, v.y, v.z, v.w);
            if (!QelColladaAddColorSource(meshElement, base + "-VERTEX_COLOR" + QelColladaIntText(i), items)) return nullptr;
        }
    // Tangents and binormals go out by corner, or by control point through <vertices> as normals do.
    for (int i = 0; i < layers; ++i) {
        QelLayer* layer = mesh->GetLayer(i);
        const std::pair<QelLayerElement*, const char*> frames[2] = {{layer->GetTangents(), "-Tangent"}, {layer->GetBinormals(), "-Binormal"}};
        for (const auto& [element, suffix] : frames)
            if ((DwGeoByPolygonVertex(element) || DwGeoByControlPoint(element)) &&
                !QelColladaAddVector3Source(meshElement, base + suffix + QelColladaIntText(i), DwGeoSourceItems<QelVector4>(element, points)))
                return nullptr;
    }
    for (int i = 0; i < layers; ++i)
        if (mesh->GetLayer(i)->GetPolygonGroups()) ReportWarning("Polygon groups are not supported (node " + base + ")");
    return meshElement;
}

xmlNode* QelColladaWriter::ExportVertices(xmlNode*, QelMesh* mesh, const QelString& base)
{
    xmlNode* vertices = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("vertices"));
    if (!vertices) return nullptr;
    QelColladaSetAttribute(vertices, "id", base + "-VERTEX");
    QelColladaAddInput(vertices, "POSITION", base + "-POSITION");
    for (int i = 0; i < mesh->GetLayerCount(); ++i) {
        QelLayer* layer = mesh->GetLayer(i);
        const QelString index = QelColladaIntText(i);
        if (DwGeoByControlPoint(layer->GetNormals())) QelColladaAddInput(vertices, "NORMAL", base + "-Normal" + index);
        if (DwGeoByControlPoint(layer->GetUVs(kDwGeoDiffuse))) QelColladaAddInput(vertices, "TEXCOORD", base + "-UV" + index);
        if (DwGeoByControlPoint(layer->GetVertexColors())) QelColladaAddInput(vertices, "COLOR", base + "-VERTEX_COLOR" + index);
        if (DwGeoByControlPoint(layer->GetTangents())) QelColladaAddInput(vertices, "TEXTANGENT", base + "-Tangent" + index);
        if (DwGeoByControlPoint(layer->GetBinormals())) QelColladaAddInput(vertices, "TEXBINORMAL", base + "-Binormal" + index);
    }
    return vertices;
}

xmlNode* QelColladaWriter::ExportPolygons(xmlNode* meshElement, QelMesh* mesh, const QelString& material,
                                          int materialIndex, const QelString& base, bool bindPose)
{
    QelNode* node = mesh ? MaterialNode(mesh->GetNode(0), mesh) : nullptr;
    if (!mesh || (!node && !bindPose)) return nullptr;
    std::vector<int> polygons;
    QelLayer* materialLayer = mesh->GetLayerOfType(0, int(QelLayerElementType::Material));
    QelLayerElementMaterial* materials = materialLayer ? materialLayer->GetMaterials() : nullptr;
    if (!bindPose && materials && node->GetMaterialCount() > 1) {
        const std::vector<int> owners = DwGeoPolygonMaterials(mesh, materials);
        for (size_t p = 0; p < owners.size(); ++p)
            if (owners[p] == materialIndex) polygons.push_back(int(p));
    } else {
        polygons.resize(size_t(mesh->GetPolygonCount()));
        for (size_t p = 0; p < polygons.size(); ++p) polygons[p] = int(p);
    }
    return ExportPolygonList(meshElement, mesh, material, base, polygons);
}

xmlNode* QelColladaWriter::ExportPolygonList(xmlNode* meshElement, QelMesh* mesh, const QelString& material,
                                             const QelString& base, const std::vector<int>& polygons)
{
    // A mesh without polygons (the points of a geometry of lines) has no primitive: one of count 0
    // would make the reader refuse the mesh.
    if (mesh->GetPolygonCount() == 0) return nullptr;
    xmlNode* primitive = QelColladaAddChild(meshElement, mTriangulate ? "triangles" : "polylist");
    if (!primitive) return nullptr;
    QelColladaSetAttribute(primitive, "count", QelColladaIntText(int(polygons.size())));
    if (!material.IsEmpty()) QelColladaSetAttribute(primitive, "material", material);
    QelColladaAddInput(primitive, "VERTEX", base + "-VERTEX", 0);
    std::vector<DwGeoElementIndices> inputs;
    int offset = 0;
    for (int i = 0; i < mesh->GetLayerCount(); ++i) {
        QelLayer* layer = mesh->GetLayer(i);
        const QelString index = QelColladaIntText(i);
        QelLayerElement* normals = layer->GetNormals();
        QelLayerElement* uvs = layer->GetUVs(kDwGeoDiffuse);
        QelLayerElement* colors = layer->GetVertexColors();
        if (normals && !DwGeoByControlPoint(normals)) {
            QelColladaAddInput(primitive, "NORMAL", base + "-Normal" + index, ++offset);
            inputs.emplace_back(normals, "layer element type not supported for normals: ");
        }
        if (uvs && !DwGeoByControlPoint(uvs)) {
            QelColladaAddInput(primitive, "TEXCOORD", base + "-UV" + index, ++offset, i);
            inputs.emplace_back(uvs, "layer element type not supported for UVs: ");
        }
        if (colors && !DwGeoByControlPoint(colors)) {
            QelColladaAddInput(primitive, "COLOR", base + "-VERTEX_COLOR" + index, ++offset, i);
            inputs.emplace_back(colors, "layer element type not supported for vertex colors: ");
        }
        if (DwGeoByPolygonVertex(layer->GetTangents())) {
            QelColladaAddInput(primitive, "TEXTANGENT", base + "-Tangent" + index, ++offset, i);
            inputs.emplace_back(layer->GetTangents(), "layer element type not supported for tangents: ");
        }
        if (DwGeoByPolygonVertex(layer->GetBinormals())) {
            QelColladaAddInput(primitive, "TEXBINORMAL", base + "-Binormal" + index, ++offset, i);
            inputs.emplace_back(layer->GetBinormals(), "layer element type not supported for binormals: ");
        }
    }
    const QelArray<QelMeshPolygon>& records = mesh->GetPolygonArray();
    const QelArray<int>& corners = mesh->GetPolygonVertexArray();
    const int polygonCount = records.GetCount();
    const int cornerCount = corners.GetCount();
    if (!mTriangulate) {
        std::string counts;
        counts.reserve(polygons.size() * 3);
        for (const int p : polygons) {
            DwGeoAppendInt(counts, p >= 0 && p < polygonCount ? records[p].size : -1);
            counts += ' ';
        }
        QelColladaAddChild(primitive, "vcount", counts.c_str());
    }
    // Sized once: a blank and up to ten digits and a sign per index.
    size_t indices = 0;
    for (const int p : polygons) indices += p >= 0 && p < polygonCount ? size_t(records[p].size) : 0;
    std::string text;
    text.reserve(indices * (1 + inputs.size()) * 12);
    for (const int p : polygons) {
        const bool inside = p >= 0 && p < polygonCount;
        const int size = inside ? records[p].size : 0;
        for (int v = 0; v < size; ++v) {
            const int q = records[p].start + v;
            const int c = q >= 0 && q < cornerCount ? corners[q] : -1;
            text += ' ';
            DwGeoAppendInt(text, c);
            for (DwGeoElementIndices& input : inputs) {
                int value = c;
                const QelMappingMode mapping = input.element->GetMappingMode();
                if (mapping == QelMappingMode::ByPolygonVertex) {
                    if (input.element->GetReferenceMode() == QelReferenceMode::Direct)
                        value = q;
                    else
                        value = input.indices && q >= 0 && q < input.count ? input.indices[q] : -1;
                } else if (!input.warned) {
                    // The notification keeps a text once; one report per primitive says it all.
                    ReportWarning(QelString(input.warning) + QelColladaIntText(int(mapping)));
                    input.warned = true;
                }
                text += ' ';
                DwGeoAppendInt(text, value);
            }
        }
    }
    QelColladaAddChild(primitive, "p", text.c_str());
    return primitive;
}

// ---- Skin and morph controllers --------------------------------------------------------------------

bool QelColladaWriter::ExportSkin(QelMesh* mesh)
{
    const QelString name = DwGeoFirstNodeName(mesh);
    const QelString controllerId = name + "Controller";
    xmlNode* controller = QelColladaAddChild(Library(mControllers, "library_controllers"), "controller");
    QelColladaSetAttribute(controller, "id", controllerId);
    xmlNode* skinElement = QelColladaAddChild(controller, "skin");
    QelColladaSetAttribute(skinElement, "source", "#" + name + (mesh->GetShapeCount() > 0 ? "-lib-morph" + LastMorphTail(mesh) : "-lib"));

    std::vector<QelCluster*> clusters;
    QelAffineMatrix bindShape;
    bool bindShapeFound = false;
    bool warned = false;
    for (int s = 0; s < mesh->GetDeformerCount(kQelDeformerSkin); ++s) {
        QelSkin* skin = static_cast<QelSkin*>(mesh->GetDeformer(s, kQelDeformerSkin));
        for (int c = 0; skin && c < skin->GetClusterCount(); ++c) {
            QelCluster* cluster = skin->GetCluster(c);
            // The first cluster of any skin gives the bind shape when the first skin has none.
            if (cluster && !bindShapeFound) {
                bindShape = cluster->GetTransformMatrix();
                bindShapeFound = true;
            }
            if (!cluster || !cluster->GetLink()) {
                if (!warned) ReportWarning("Not able to export all links for mesh " + name);
                warned = true;
                // An unlinked cluster still goes out, by its own name, with its matrix and weights:
                // dropped, the skin would come back with fewer clusters than it has.
                if (!cluster) continue;
            } else if (cluster->GetMode() != 0 && cluster->GetMode() != 2) {
                ReportWarning(QelString("link ") + cluster->GetLink()->GetName() +
                              "'s mode is not supported. It will be treated as mode eTotalOne.");
                warned = true;
            }
            clusters.push_back(cluster);
        }
    }
    QelColladaAddChild(skinElement, "bind_shape_matrix", QelColladaMatrixToText(bindShape.data));

    std::vector<QelString> joints;
    std::vector<QelMatrix> matrices;
    // A cluster without a link goes by its name unless a node answers to it: read back, the
    // cluster would be linked to that node.
    std::set<std::string> nodeWords;
    if (std::any_of(clusters.begin(), clusters.end(), [](QelCluster* cluster) { return !cluster->GetLink(); }))
        nodeWords = NodeJointWords();
    // The words of clusters without a link are taken as node ids are, so that no node written
    // later counts its way to one of them.
    for (QelCluster* cluster : clusters) {
        QelString joint = cluster->GetLink() ? NodeSid(cluster->GetLink()) : QelColladaNCName(cluster->GetName());
        if (!cluster->GetLink() && nodeWords.count(joint.Buffer())) joint = QelString();
        if (!cluster->GetLink() && !joint.IsEmpty()) mTakenNodeIds.insert(joint.Buffer());
        joints.push_back(joint);
        matrices.push_back(QelMatrix(cluster->GetTransformLinkMatrix().Inverse()).Transpose());
    }
    // A joint needs a word of its own in the list: an empty one would shift every later joint.
    for (size_t j = 0; j < joints.size(); ++j)
        if (joints[j].IsEmpty())
            joints[j] = TakeWord(QelColladaNCName(controllerId + "-joint" + QelColladaIntText(int(j))), nodeWords);
    QelColladaAddNameSource(skinElement, controllerId + "-Joints", joints, "name");
    QelColladaAddMatrixSource(skinElement, controllerId + "-Matrices", matrices);

    // Influences per control point, in joint order, each cluster's first entry for the point.
    const int points = mesh->GetControlPointsCount();
    std::vector<int> counts(size_t(points > 0 ? points : 0), 0);
    std::vector<int> seen(counts.size(), -1);
    for (size_t j = 0; j < clusters.size(); ++j) {
        const int* indices = clusters[j]->GetIndexes();
        for (int k = 0; indices && clusters[j]->GetWeights() && k < clusters[j]->GetIndexCount(); ++k) {
            const int v = indices[k];
            if (v < 0 || v >= points || seen[size_t(v)] == int(j)) continue;
            seen[size_t(v)] = int(j);
            ++counts[size_t(v)];
        }
    }
    std::vector<size_t> starts(counts.size() + 1, 0);
    for (size_t v = 0; v < counts.size(); ++v) starts[v + 1] = starts[v] + size_t(counts[v]);
    std::vector<std::pair<int, double>> influences(starts.back());
    std::vector<size_t> fill(starts.begin(), starts.end() - 1);
    std::fill(seen.begin(), seen.end(), -1);
    for (size_t j = 0; j < clusters.size(); ++j) {
        const int* indices = clusters[j]->GetIndexes();
        const double* weights = clusters[j]->GetWeights();
        for (int k = 0; indices && weights && k < clusters[j]->GetIndexCount(); ++k) {
            const int v = indices[k];
            if (v < 0 || v >= points || seen[size_t(v)] == int(j)) continue;
            seen[size_t(v)] = int(j);
            influences[fill[size_t(v)]++] = {int(j), double(float(weights[k]))};
        }
    }
    std::vector<double> weightValues(1, 1.0);
    weightValues.reserve(influences.size() + 1);
    std::string vcount;
    std::string v;
    for (size_t p = 0; p < counts.size(); ++p) {
        if (p) vcount += ' ';
        DwGeoAppendInt(vcount, counts[p]);
        for (size_t i = starts[p]; i < starts[p + 1]; ++i) {
            if (!v.empty()) v += ' ';
            DwGeoAppendInt(v, influences[i].first);
            v += ' ';
            DwGeoAppendInt(v, int(weightValues.size()));
            weightValues.push_back(influences[i].second);
        }
    }
    QelColladaAddFloatSource(skinElement, controllerId + "-Weights", {}, weightValues);
    xmlNode* jointsElement = QelColladaAddChild(skinElement, "joints");
    QelColladaAddInput(jointsElement, "JOINT", controllerId + "-Joints");
    QelColladaAddInput(jointsElement, "INV_BIND_MATRIX", controllerId + "-Matrices");
    xmlNode* vertexWeights = QelColladaAddChild(skinElement, "vertex_weights");
    QelColladaSetAttribute(vertexWeights, "count", QelColladaIntText(points));
    QelColladaAddInput(vertexWeights, "JOINT", controllerId + "-Joints", 0);
    QelColladaAddInput(vertexWeights, "WEIGHT", controllerId + "-Weights", 1);
    QelColladaAddChild(vertexWeights, "vcount", vcount.c_str());
    QelColladaAddChild(vertexWeights, "v", v.c_str());
    return true;
}

QelString QelColladaWriter::MorphTail(int blendShape)
{
    return blendShape > 0 ? "-" + QelColladaIntText(blendShape) : QelString();
}

QelString QelColladaWriter::LastMorphTail(const QelGeometry* geometry)
{
    return MorphTail(geometry ? geometry->GetDeformerCount(kQelDeformerBlendShape) - 1 : 0);
}

std::vector<QelBlendShapeChannel*> QelColladaWriter::MorphChannels(QelBlendShape* blendShape)
{
    std::vector<QelBlendShapeChannel*> channels;
    for (int c = 0; blendShape && c < blendShape->GetBlendShapeChannelCount(); ++c)
        if (QelBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c))
            if (channel->GetTargetShape(0)) channels.push_back(channel);
    return channels;
}

bool QelColladaWriter::ExportMorph(QelMesh* mesh)
{
    const QelString name = DwGeoFirstNodeName(mesh);
    for (int b = 0; b < mesh->GetDeformerCount(kQelDeformerBlendShape); ++b)
        ExportBlendShapeMorph(mesh, static_cast<QelBlendShape*>(mesh->GetDeformer(b, kQelDeformerBlendShape)),
                              name + "-lib-morph" + MorphTail(b),
                              b == 0 ? name + "-lib" : name + "-lib-morph" + MorphTail(b - 1));
    return true;
}

void QelColladaWriter::ExportBlendShapeMorph(QelMesh* mesh, QelBlendShape* blendShape, const QelString& morphId,
                                             const QelString& source)
{
    xmlNode* controller = QelColladaAddChild(Library(mControllers, "library_controllers"), "controller");
    QelColladaSetAttribute(controller, "id", morphId);
    xmlNode* morph = QelColladaAddChild(controller, "morph");
    QelColladaSetAttribute(morph, "source", "#" + source);
    QelColladaSetAttribute(morph, "method", "RELATIVE");
    const std::vector<QelBlendShapeChannel*> channels = MorphChannels(blendShape);
    std::vector<QelString> targets;
    std::vector<double> weights;
    for (QelBlendShapeChannel* channel : channels) {
        // The morph lists its targets by id, separated by white space: an id holds none.
        targets.push_back(QelColladaNCName(channel->GetTargetShape(0)->GetName()) + "-lib");
        weights.push_back(channel->DeformPercent.Get<double>() / 100.0);
    }
    QelColladaAddNameSource(morph, morphId + "-targets", targets, "name");
    QelColladaAddFloatSource(morph, morphId + "-weights", {QelString("WEIGHT")}, weights);
    xmlNode* targetsElement = QelColladaAddChild(morph, "targets");
    QelColladaAddInput(targetsElement, "MORPH_TARGET", morphId + "-targets");
    QelColladaAddInput(targetsElement, "MORPH_WEIGHT", morphId + "-weights");
    for (QelBlendShapeChannel* channel : channels) {
        QelShape* shape = channel->GetTargetShape(0);
        QelMesh* target = QelMesh::Create(mManager, "");
        if (!target) continue;
        CopyMeshGeometry(target, mesh);
        // A shape with fewer points than the mesh keeps the mesh's own points beyond its end.
        const int count = target->GetControlPointsCount() < shape->GetControlPointsCount()
                              ? target->GetControlPointsCount()
                              : shape->GetControlPointsCount();
        for (int i = 0; i < count; ++i) target->SetControlPointAt(shape->GetControlPointAt(i), i);
        QelLayer* shapeLayer = shape->GetLayer(0);
        QelLayer* targetLayer = target->GetLayer(0);
        QelLayerElementNormal* shapeNormals = shapeLayer ? shapeLayer->GetNormals() : nullptr;
        QelLayerElementNormal* targetNormals = targetLayer ? targetLayer->GetNormals() : nullptr;
        if (shapeNormals && targetNormals && shapeNormals->GetDirectCount() == targetNormals->GetDirectCount())
            targetNormals->GetDirectArray()->CopyFrom<QelVector4>(*shapeNormals->GetDirectArray());
        mMorphTargets.emplace_back(QelColladaNCName(shape->GetName()) + "-lib", target);
    }
}

bool QelColladaWriter::ExportMorphTargetGeometries()
{
    if (mMorphTargets.empty()) return true;
    if (!mGeometries) {
        ReportError("Could not find geometry library");
        return false;
    }
    for (const auto& [name, mesh] : mMorphTargets) {
        if (QelColladaFindChildByAttribute(mGeometries, "id", name)) continue;
        if (xmlNode* geometry = ExportTargetGeometry(mesh, name)) xmlAddChild(mGeometries, geometry);
    }
    return true;
}

void QelColladaWriter::CopyMeshGeometry(QelMesh* target, QelMesh* base)
{
    const int count = base->GetControlPointsCount();
    target->InitControlPoints(count);
    const QelVector4* points = base->GetControlPoints();
    for (int i = 0; points && i < count; ++i) target->SetControlPointAt(points[i], i);
    for (int p = 0; p < base->GetPolygonCount(); ++p) {
        target->BeginPolygon();
        for (int v = 0; v < base->GetPolygonSize(p); ++v) target->AddPolygon(base->GetPolygonVertex(p, v));
        target->EndPolygon();
    }
    for (int l = 0; l < base->GetLayerCount(); ++l) {
        while (target->GetLayerCount() <= l)
            if (target->CreateLayer() < 0) return;
        if (QelLayer* layer = base->GetLayer(l)) target->GetLayer(l)->Copy(*layer);
    }
}
