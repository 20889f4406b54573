// The COLLADA reader's geometry: a <geometry>'s <mesh> becomes a QelMesh for its polygon
// primitives (triangles, polylist, polygons) and QelLine objects for its lines and line strips.
// Every index of a <p> is checked against the source it addresses before it is used, so a mesh
// never indexes past its control points or its layer elements' direct arrays.
#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/formats/collada/QelColladaReader.h"
#include "sdk/formats/collada/QelColladaUtils.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelLayerElementCheck.h"
#include "sdk/geometry/QelLine.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/scene/QelScene.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>

namespace {

constexpr int kDaeDiffuseChannel = 14;
// Offsets beyond this address no real input: such a primitive is refused.
constexpr int kDaeMaxOffset = 1 << 16;


// The integers of an element's text in values (emptied first); reading stops at the first item
// that is not one.
void DaeReadInts(xmlNode* element, std::vector<int>& values)
{
    values.clear();
    if (!element) return;
    const QelColladaText text(element);
    // Each integer takes a digit and a separator at least: the text bounds the count.
    values.reserve(text.Length() / 2 + 1);
    QelColladaReadIntList(text.text, text.Length(), values);
}

// Kept buffers larger than this many items are let go after a mesh: the next meshes of a document
// are mostly small, and a large mesh's buffers would only raise the peak of the rest of the read.
constexpr size_t kDaeKeptBufferItems = size_t(1) << 16;

template <typename T> void DaeTrim(std::vector<T>& buffer)
{
    if (buffer.capacity() > kDaeKeptBufferItems) std::vector<T>().swap(buffer);
}

// The polygons and corners a mesh has room for, grown by doubling as more are asked for.
struct DaeMeshRoom {
    int64_t polygons = 0;
    int64_t corners = 0;

    void Make(QelMesh* mesh, size_t morePolygons, size_t moreCorners)
    {
        const int64_t needPolygons = int64_t(mesh->GetPolygonCount()) + int64_t(morePolygons);
        const int64_t needCorners = int64_t(mesh->GetPolygonVertexCount()) + int64_t(moreCorners);
        if (needPolygons <= polygons && needCorners <= corners) return;
        polygons = std::max(needPolygons, 2 * polygons);
        corners = std::max(needCorners, 2 * corners);
        if (polygons <= INT32_MAX && corners <= INT32_MAX) mesh->ReservePolygons(int(polygons), int(corners));
    }
};

template <typename T> bool DaeStoreArray(QelLayerElementArray* array, const std::vector<T>& values)
{
    if (!array) return false;
    array->SetCount(int(values.size()));
    if (array->GetCount() != int(values.size())) return false;
    if (values.empty()) return true;
    T* items = array->GetLocked<T>(kQelArrayLockWrite);
    if (!items) return false;
    std::copy(values.begin(), values.end(), items);
    array->Release(&items);
    return true;
}

} // namespace

void QelColladaReader::DropMismatchedElements(QelGeometry* geometry)
{
    struct Context {
        QelColladaReader* reader;
        const char* geometry;
    } context{this, geometry->GetName()};
    auto report = [](void* data, const QelLayerElement&) {
        const Context* c = static_cast<const Context*>(data);
        c->reader->ReportWarning(QelString("A layer element of \"") + c->geometry +
                                 "\" does not cover its mapping; it is dropped.");
    };
    QelDropMismatchedLayerElements(geometry, report, &context);
}

xmlNode* QelColladaReader::FindSource(xmlNode* parent, const char* semantic)
{
    for (xmlNode* child = parent ? parent->children : nullptr; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        const bool has = QelColladaHasAttribute(child, "semantic");
        const QelColladaAttributeView value(child, "semantic");
        if ((has && QelStringCompare(value, semantic) == 0) || (!has && !*semantic)) {
            xmlNode* const* found = QelColladaFindReferenced(mSources, QelColladaAttributeView(child, "source", true));
            return found ? *found : nullptr;
        }
    }
    return nullptr;
}

QelGeometry* QelColladaReader::GetGeometry(const QelString& id, const std::vector<QelString>& symbols)
{
    QelColladaLibraryEntry* entry = FindElement(kGeometries, id);
    if (!entry) return nullptr;
    if (!QelColladaIsNamed(entry->element, "geometry")) return nullptr;
    if (entry->object) return QelCast<QelGeometry>(entry->object);
    double scale = 1.0;
    QelGeometry* result = nullptr;
    entry->objects.Clear();
    for (xmlNode* child = entry->element->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        if (QelColladaIsNamed(child, "mesh"))
            result = ReadMesh(child, entry->element, symbols, entry->objects);
        else if (QelColladaIsNamed(child, "asset")) {
            if (xmlNode* unit = QelColladaFindChild(child, "unit"))
                scale = QelColladaGetUnit(unit).GetConversionFactorTo(SceneUnit());
        } else
            ReportWarning("Unrecognized <geometry> element: " + QelColladaGetElementName(child));
    }
    if (scale != 1.0) {
        for (int i = 0; i < entry->objects.GetCount(); ++i) {
            QelGeometry* geometry = QelCast<QelGeometry>(entry->objects[i]);
            QelVector4* points = geometry ? geometry->GetControlPoints() : nullptr;
            for (int p = 0; points && p < geometry->GetControlPointsCount(); ++p) {
                points[p].x *= scale;
                points[p].y *= scale;
                points[p].z *= scale;
            }
        }
    }
    entry->object = result;
    return result;
}

bool QelColladaReader::ReadVertices(xmlNode* vertices, QelGeometry* geometry, int& controlPoints)
{
    controlPoints = geometry->GetControlPointsCount();
    for (xmlNode* input = QelColladaFindChild(vertices, "input"); input;
         input = QelColladaFindChild(vertices, "input", input)) {
        const QelColladaAttributeView semantic(input, "semantic");
        xmlNode* sourceElement = FindSource(vertices, semantic);
        const QelColladaSource source(sourceElement, QelColladaSource::kFloat, mManager);
        const bool uv = QelStringCompare(semantic, "TEXCOORD") == 0;
        const std::vector<double> values = source.ReadDoubles(uv ? 2 : 3);
        const int count = source.count;
        auto item = [&](int i) {
            const double* v = values.data() + size_t(i) * (uv ? 2 : 3);
            return uv ? QelVector4(v[0], v[1], 0.0, 1.0) : QelVector4(v[0], v[1], v[2], 1.0);
        };
        if (QelStringCompare(semantic, "POSITION") == 0) {
            if (!geometry->InitControlPoints(count)) continue;
            QelVector4* points = geometry->GetControlPoints();
            for (int i = 0; points && i < count; ++i) points[i] = item(i);
            controlPoints = geometry->GetControlPointsCount();
            continue;
        }
        int type = 0;
        int components = 0;
        QelColladaGetLayerElementType(semantic, type, components);
        // Colours, UVs and the tangent frame may be given per control point as normals are.
        const bool known = QelStringCompare(semantic, "NORMAL") == 0 || QelStringCompare(semantic, "COLOR") == 0 || uv ||
                           QelStringCompare(semantic, "TEXTANGENT") == 0 || QelStringCompare(semantic, "TEXBINORMAL") == 0;
        if (!known) {
            ReportError(QelString(semantic) + " not supported in vertices element");
            continue;
        }
        if (geometry->GetLayerCount() == 0) geometry->CreateLayer();
        QelLayer* layer = geometry->GetLayer(0);
        if (!layer) continue;
        QelLayerElement* element = nullptr;
        if (semantic == QelString("NORMAL")) {
            geometry->InitNormals(count);
            element = layer->GetNormals();
            if (element)
                element->SetMappingMode(count == controlPoints ? QelMappingMode::ByControlPoint
                                                               : QelMappingMode::ByPolygonVertex);
        } else {
            element = layer->GetLayerElementOfType(type);
            if (!element) element = layer->CreateLayerElementOfType(type);
            if (element) element->SetMappingMode(QelMappingMode::ByControlPoint);
        }
        if (!element || !element->GetDirectArray()) continue;
        element->SetReferenceMode(QelReferenceMode::Direct);
        QelLayerElementArray* direct = element->GetDirectArray();
        direct->SetCount(count);
        if (direct->GetCount() != count || count == 0) continue;
        if (uv) {
            QelVector2* items = direct->GetLocked<QelVector2>(kQelArrayLockWrite);
            for (int i = 0; items && i < count; ++i) items[i] = QelVector2(item(i).x, item(i).y);
            if (items) direct->Release(&items);
        } else {
            QelVector4* items = direct->GetLocked<QelVector4>(kQelArrayLockWrite);
            for (int i = 0; items && i < count; ++i) items[i] = item(i);
            if (items) direct->Release(&items);
        }
    }
    return true;
}

void QelColladaReader::ReadLines(xmlNode* mesh, xmlNode* geometry, xmlNode* vertices, const char* kind,
                                 QelArray<QelObject*>& objects, int& controlPoints)
{
    std::vector<xmlNode*> primitives;
    QelColladaCollectChildren(mesh, kind, primitives);
    if (primitives.empty()) return;
    QelLine* line = QelLine::CreateInContainer(mScene, "");
    if (!line) return;
    QelColladaSetNameAndId(line, QelColladaGetAttribute(geometry, "name"), QelColladaGetAttribute(geometry, "id"));
    ReadVertices(vertices, line, controlPoints);
    const bool strips = QelColladaIs(kind, "linestrips");
    bool badIndex = false;
    for (xmlNode* primitive : primitives) {
        int vertexOffset = 0;
        int stride = 1;
        for (xmlNode* input = QelColladaFindChild(primitive, "input"); input;
             input = QelColladaFindChild(primitive, "input", input)) {
            const int offset = QelColladaIntAttribute(input, "offset", 0);
            if (offset < 0 || offset >= kDaeMaxOffset) {
                stride = 0;
                break;
            }
            stride = std::max(stride, offset + 1);
            if (QelColladaAttributeEquals(input, "semantic", "VERTEX")) vertexOffset = offset;
        }
        if (stride == 0) {
            ReportError(QelString("An <input> of <") + kind + "> has an offset out of range.");
            continue;
        }
        for (xmlNode* p = QelColladaFindChild(primitive, "p"); p; p = QelColladaFindChild(primitive, "p", p)) {
            std::vector<int> ints;
            DaeReadInts(p, ints);
            std::vector<int> points;
            for (size_t i = size_t(vertexOffset); i < ints.size(); i += size_t(stride)) {
                if (ints[i] < 0 || ints[i] >= controlPoints) {
                    badIndex = true;
                    continue;
                }
                points.push_back(ints[i]);
            }
            if (strips) {
                for (int point : points) line->AddPointIndex(point);
                if (line->GetIndexArraySize() > 0) line->AddEndPoint(line->GetIndexArraySize() - 1);
                continue;
            }
            int previousEnd = -1;
            for (size_t i = 0; i + 1 < points.size(); i += 2) {
                if (points[i] != previousEnd) {
                    if (line->GetIndexArraySize() > 0) line->AddEndPoint(line->GetIndexArraySize() - 1);
                    line->AddPointIndex(points[i]);
                }
                line->AddPointIndex(points[i + 1]);
                previousEnd = points[i + 1];
            }
        }
    }
    if (!strips && line->GetIndexArraySize() > 0) line->AddEndPoint(line->GetIndexArraySize() - 1);
    if (badIndex) ReportError(QelString("Indices of <") + kind + "> outside the vertices were skipped.");
    DropMismatchedElements(line);
    objects.Add(line);
}

QelGeometry* QelColladaReader::ReadMesh(xmlNode* mesh, xmlNode* geometry, const std::vector<QelString>& symbols,
                                        QelArray<QelObject*>& objects)
{
    xmlNode* vertices = QelColladaFindChild(mesh, "vertices");
    int controlPoints = 0;
    ReadLines(mesh, geometry, vertices, "lines", objects, controlPoints);
    ReadLines(mesh, geometry, vertices, "linestrips", objects, controlPoints);
    QelMesh* target = QelMesh::CreateInContainer(mScene, "");
    if (!target) return nullptr;
    QelColladaSetNameAndId(target, QelColladaAttributeView(geometry, "name"), QelColladaAttributeView(geometry, "id"));
    if (target->GetLayerCount() == 0) target->CreateLayer();
    ReadVertices(vertices, target, controlPoints);
    if (ReadPolygons(mesh, target, symbols, controlPoints)) {
        QelColladaPadPolygonVertexIndices(target);
        DropMismatchedElements(target);
        objects.InsertAt(0, target);
        return target;
    }
    return objects.GetCount() > 0 ? QelCast<QelGeometry>(objects[objects.GetCount() - 1]) : nullptr;
}

bool QelColladaReader::ReadPolygons(xmlNode* mesh, QelMesh* target, const std::vector<QelString>& symbols,
                                    int controlPoints)
{
    MeshScratch& scratch = mMeshScratch;
    // Trimmed on every way out, so a large mesh's buffers do not stay with the reader.
    struct Trim {
        MeshScratch& scratch;
        ~Trim()
        {
            DaeTrim(scratch.primitives);
            DaeTrim(scratch.inputs);
            DaeTrim(scratch.ints);
            DaeTrim(scratch.vcount);
            DaeTrim(scratch.corners);
            DaeTrim(scratch.sizes);
            DaeTrim(scratch.targets);
            DaeTrim(scratch.sortedTargets);
            for (MeshCollected& c : scratch.collected) DaeTrim(c.indices);
        }
    } trim{scratch};
    std::vector<xmlNode*>& primitives = scratch.primitives;
    primitives.clear();
    for (xmlNode* child = mesh->children; child; child = child->next) {
        if (QelColladaIsNamed(child, "polygons") || QelColladaIsNamed(child, "polylist") ||
            QelColladaIsNamed(child, "triangles"))
            primitives.push_back(child);
        else if (QelColladaIsNamed(child, "tristrips") || QelColladaIsNamed(child, "trifans"))
            ReportWarning("<" + QelColladaGetElementName(child) + "> primitives are not supported; they are skipped.");
    }
    if (primitives.empty()) return true;
    int64_t total = 0;
    for (xmlNode* primitive : primitives) total += std::max(0, QelColladaIntAttribute(primitive, "count", 0));
    if (total == 0) return false;

    // Indices per layer element over all primitives. A mesh has few layer elements: they are
    // found by a walk of those collected so far.
    std::vector<MeshCollected>& collected = scratch.collected;
    scratch.collectedCount = 0;
    auto collectedOf = [&](QelLayerElement* element) -> MeshCollected& {
        for (size_t i = 0; i < scratch.collectedCount; ++i)
            if (collected[i].element == element) return collected[i];
        if (scratch.collectedCount == collected.size()) collected.emplace_back();
        MeshCollected& c = collected[scratch.collectedCount++];
        c.element = element;
        c.indices.clear();
        c.sources.clear();
        return c;
    };
    bool refused = false;
    // A mesh may hold thousands of primitives, each naming its material and its sources: both are
    // looked up, not walked for.
    QelColladaIdMap<int> symbolIndex;
    if (symbols.size() > 1)
        for (size_t i = 0; i < symbols.size(); ++i)
            if (!symbolIndex.Find(symbols[i])) symbolIndex.Get(symbols[i]) = int(i);
    QelColladaChildrenById meshChildren;
    meshChildren.Reset(mesh);
    // Room for the polygons of each <p> before they are added, grown by doubling: a mesh of many
    // primitives adds a few at a time. Bounded by the integers read, not by any count attribute.
    DaeMeshRoom room;

    for (xmlNode* primitive : primitives) {
        int material = -1;
        if (!symbols.empty()) {
            QelLayer* layer0 = target->GetLayer(0);
            if (layer0 && !layer0->GetMaterials())
                target->InitMaterialIndices(primitives.size() == 1 || symbols.size() == 1 ? 5 : 3);
            if (symbols.size() > 1) {
                const QelColladaAttributeView wanted(primitive, "material");
                if (const int* found = symbolIndex.Find(wanted)) material = *found;
            }
        }
        std::vector<MeshInput>& inputs = scratch.inputs;
        inputs.clear();
        int vertexOffset = -1;
        int stride = 1;
        for (xmlNode* input = QelColladaFindChild(primitive, "input"); input;
             input = QelColladaFindChild(primitive, "input", input)) {
            const QelColladaAttributeView semantic(input, "semantic");
            const int offset = QelColladaIntAttribute(input, "offset", 0);
            if (offset < 0 || offset >= kDaeMaxOffset) {
                ReportError("The offset of input " + QelString(semantic) + " is out of range.");
                return false;
            }
            stride = std::max(stride, offset + 1);
            if (QelStringCompare(semantic, "VERTEX") == 0) {
                vertexOffset = offset;
                continue;
            }
            MeshInput entry;
            entry.offset = offset;
            const QelColladaAttributeView fragment(input, "source", true);
            const int set = QelColladaIntAttribute(input, "set", 0);
            xmlNode* source = meshChildren.FindReferenced(fragment);
            if (!source) {
                ReportError(QelString("source") + " \"" + fragment + "\" not found as <" + "source" + "> for <input>");
                return false;
            }
            int type = 0;
            int components = 0;
            QelColladaGetLayerElementType(semantic, type, components);
            if (type != 0 && (set < 0 || set >= kMaxInputSet)) {
                ReportError("The set " + QelString(set) + " of input " + QelString(semantic) + " is out of range; it is skipped.");
                type = 0;
            }
            if (type != 0) {
                while (target->GetLayerCount() <= set)
                    if (target->CreateLayer() < 0) break;
                QelLayer* layer = target->GetLayer(set);
                QelLayerElement* element = layer ? layer->GetLayerElementOfType(type) : nullptr;
                if (layer && !element) element = layer->CreateLayerElementOfType(type);
                if (element) {
                    MeshCollected& c = collectedOf(element);
                    auto known = c.sources.find(source);
                    if (known == c.sources.end()) {
                        const int base = QelColladaAppendToElement(element, source, type, components, mManager);
                        const int count = base < 0 ? 0 : element->GetDirectArray()->GetCount() - base;
                        known = c.sources.emplace(source, std::make_pair(std::max(base, 0), count)).first;
                    }
                    entry.element = element;
                    entry.base = known->second.first;
                    entry.count = known->second.second;
                }
            }
            inputs.push_back(entry);
        }
        auto byOffset = [](const MeshInput& a, const MeshInput& b) { return a.offset < b.offset; };
        // Inputs mostly come in offset order already; the sort would still take a buffer.
        if (!std::is_sorted(inputs.begin(), inputs.end(), byOffset)) std::stable_sort(inputs.begin(), inputs.end(), byOffset);
        if (vertexOffset < 0) {
            ReportError("No vertices defined in mesh ");
            return false;
        }

        std::vector<std::vector<int>*>& targets = scratch.targets;
        targets.assign(inputs.size(), nullptr);
        for (size_t i = 0; i < inputs.size(); ++i)
            if (inputs[i].element) targets[i] = &collectedOf(inputs[i].element).indices;
        // Two inputs on one layer element interleave their indices polygon by polygon.
        std::vector<std::vector<int>*>& sorted = scratch.sortedTargets;
        sorted.clear();
        for (std::vector<int>* list : targets)
            if (list) sorted.push_back(list);
        std::sort(sorted.begin(), sorted.end());
        const bool sharedTarget = std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
        // The polygons of one <p> go to the mesh in one append.
        std::vector<int>& corners = scratch.corners;
        std::vector<int>& sizes = scratch.sizes;

        const bool triangles = QelColladaIsNamed(primitive, "triangles");
        const bool polylist = QelColladaIsNamed(primitive, "polylist");
        std::vector<int>& vcount = scratch.vcount;
        DaeReadInts(polylist ? QelColladaFindChild(primitive, "vcount") : nullptr, vcount);
        std::vector<int>& ints = scratch.ints;
        for (xmlNode* p = QelColladaFindChild(primitive, "p"); p && !refused; p = QelColladaFindChild(primitive, "p", p)) {
            DaeReadInts(p, ints);
            const size_t tuples = ints.size() / size_t(stride);
            room.Make(target, triangles ? (tuples + 2) / 3 : polylist ? std::min(vcount.size(), tuples) : 1, tuples);
            // The first tuple with an index outside its source: the polygon holding it is refused
            // with the rest, and leaves no trace.
            size_t bad = 0;
            for (; bad < tuples; ++bad) {
                const int* tuple = ints.data() + bad * size_t(stride);
                if (tuple[vertexOffset] < 0 || tuple[vertexOffset] >= controlPoints) break;
                bool inside = true;
                for (const MeshInput& input : inputs)
                    inside = inside && (!input.element || (tuple[input.offset] >= 0 && tuple[input.offset] < input.count));
                if (!inside) break;
            }
            // The polygons before it. A point or an edge is a polygon too (exporters write them in
            // polylists); only a polygon without a corner leaves nothing.
            sizes.clear();
            size_t taken = 0;
            auto take = [&](size_t size) {
                if (taken + size > bad) return false;
                if (size > 0) sizes.push_back(int(size));
                taken += size;
                return true;
            };
            if (triangles) {
                // A list that stops inside a group leaves a polygon of the tuples read, as a polylist does.
                while (taken < tuples && !refused) refused = !take(std::min<size_t>(3, tuples - taken));
            } else if (polylist) {
                for (size_t v = 0; v < vcount.size() && taken < tuples && !refused; ++v)
                    refused = !take(std::min(size_t(std::max(0, vcount[v])), tuples - taken));
            } else {
                refused = !take(tuples);
            }
            corners.resize(taken);
            for (size_t t = 0; t < taken; ++t) corners[t] = ints[t * size_t(stride) + size_t(vertexOffset)];
            for (size_t k = 0; k < inputs.size() && !sharedTarget; ++k) {
                if (!targets[k]) continue;
                std::vector<int>& out = *targets[k];
                const size_t at = out.size();
                out.resize(at + taken);
                for (size_t t = 0; t < taken; ++t) out[at + t] = inputs[k].base + ints[t * size_t(stride) + size_t(inputs[k].offset)];
            }
            size_t first = 0;
            for (size_t i = 0; i < sizes.size() && sharedTarget; first += size_t(sizes[i++]))
                for (size_t k = 0; k < inputs.size(); ++k)
                    for (size_t t = first; targets[k] && t < first + size_t(sizes[i]); ++t)
                        targets[k]->push_back(inputs[k].base + ints[t * size_t(stride) + size_t(inputs[k].offset)]);
            target->AppendPolygons(sizes.data(), int(sizes.size()), corners.data(), material);
        }
        if (refused) {
            ReportError("The mesh \"" + QelColladaGetAttribute(mesh->parent, "id") +
                        "\" has indices outside its sources; it is not used.");
            return false;
        }
    }
    for (size_t i = 0; i < scratch.collectedCount; ++i)
        DaeStoreArray(collected[i].element->GetIndexArray(), collected[i].indices);
    return true;
}
