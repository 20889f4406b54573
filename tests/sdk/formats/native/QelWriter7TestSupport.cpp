#include "QelWriter7TestSupport.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMatrix.h"
#include "sdk/core/QelTime.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelLine.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/geometry/QelNurbs.h"
#include "sdk/geometry/QelNurbsCurve.h"
#include "sdk/geometry/QelNurbsSurface.h"
#include "sdk/geometry/QelPatch.h"
#include "sdk/io/QelImporter.h"
#include "sdk/io/QelProgress.h"
#include "sdk/object/QelBlob.h"
#include "sdk/object/QelDateTime.h"
#include "sdk/object/QelDistance.h"
#include "sdk/object/QelHalfFloat.h"
#include "sdk/object/QelSelectionSet.h"
#include "sdk/object/QelThumbnail.h"
#include "sdk/object/QelVideo.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelCharacterLink.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelGeometryWeightedMap.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/rigging/QelWeightedMapping.h"
#include "sdk/scene/QelCameraSwitcher.h"
#include "sdk/scene/QelPose.h"
#include "sdk/shading/QelBindingTable.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelLayeredTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <functional>
#include <sstream>
#include <type_traits>

namespace QelWriter7Test {

std::string WithoutIdentity(const std::string& text)
{
    static const char* const kIdentity[] = {"Year:", "Month:", "Day:", "Hour:", "Minute:", "Second:",
                                            "Millisecond:", "CreationTime:"};
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line)) {
        bool skip = false;
        for (const char* word : kIdentity)
            if (line.find(word) != std::string::npos) skip = true;
        if (!skip) out += line + "\n";
    }
    return out;
}

namespace {

std::string Number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

bool gNamesOnly = false;

std::string ValueText(const QelProperty& p)
{
    std::string text;
    auto doubles = [&](const double* values, int count) {
        for (int i = 0; i < count; ++i) text += (i ? "," : "") + Number(values[i]);
    };
    switch (p.GetDataType().GetType()) {
    case kQelValueByte: return std::to_string(int(p.Get<signed char>()));
    case kQelValueUByte: return std::to_string(int(p.Get<unsigned char>()));
    case kQelValueShort: return std::to_string(p.Get<short>());
    case kQelValueUShort: return std::to_string(p.Get<unsigned short>());
    case kQelValueUInteger: return std::to_string(p.Get<unsigned int>());
    case kQelValueLongLong: return std::to_string(p.Get<long long>());
    case kQelValueULongLong: return std::to_string(p.Get<unsigned long long>());
    case kQelValueHalfFloat: return Number(p.Get<QelHalfFloat>().ToFloat());
    case kQelValueBool: return p.Get<bool>() ? "true" : "false";
    case kQelValueInteger:
    case kQelValueEnum: return std::to_string(p.Get<int>());
    case kQelValueFloat: return Number(p.Get<float>());
    case kQelValueNumber: return Number(p.Get<double>());
    case kQelValueVector2: doubles(p.Get<QelDouble2>().data, 2); return text;
    case kQelValueVector: doubles(p.Get<QelDouble3>().data, 3); return text;
    case kQelValueVector4: doubles(p.Get<QelDouble4>().data, 4); return text;
    case kQelValueMatrix: doubles(p.Get<QelDouble4x4>().data, 16); return text;
    case kQelValueString: {
        const std::string text = p.Get<QelString>().Buffer();
        // Written and read again, a file path names the copy the reader extracted or found:
        // only the file's own name is the same.
        if (gNamesOnly && std::string(p.GetDataType().GetName()) == "XRefUrl")
            return text.substr(text.find_last_of('/') + 1);
        return text;
    }
    case kQelValueTime: return std::to_string(p.Get<QelTime>().Get());
    case kQelValueBlob: {
        const QelBlob blob = p.Get<QelBlob>();
        const auto* bytes = static_cast<const unsigned char*>(blob.GetData());
        text = std::to_string(blob.GetSize()) + ":";
        for (int i = 0; i < blob.GetSize(); ++i) text += std::to_string(bytes[i]) + " ";
        return text;
    }
    case kQelValueDistance: {
        const QelDistance d = p.Get<QelDistance>();
        return Number(d.GetValue()) + d.GetUnitName().Buffer();
    }
    case kQelValueDateTime: return p.Get<QelDateTime>().ToString().Buffer();
    default: return "";
    }
}

std::string Id(const QelObject* object)
{
    if (!object) return "null";
    if (gNamesOnly) return std::string(object->GetRuntimeClassId().GetName()) + ":" + object->GetName();
    return std::string(object->GetName()) + "#" + std::to_string(object->GetUniqueID());
}

void DescribeConnections(std::ostringstream& out, const QelProperty& p, bool sortObjects = false)
{
    std::vector<std::string> sources;
    for (int i = 0; i < p.GetSourceObjectCount(); ++i) sources.push_back(Id(p.GetSourceObject(i)));
    if (sortObjects) std::sort(sources.begin(), sources.end());
    for (const std::string& source : sources) out << " <o " << source;
    for (int i = 0; i < p.GetSourcePropertyCount(); ++i) {
        const QelProperty s = p.GetSourceProperty(i);
        out << " <p " << Id(s.GetOwner()) << "." << s.GetHierarchicalName().Buffer();
    }
    // Each connection stands in its source list too, in order there: destinations are a set (a
    // connection undone and made again after a write moves to the end of its destination list).
    std::vector<std::string> destinations;
    for (int i = 0; i < p.GetDestinationObjectCount(); ++i) destinations.push_back(Id(p.GetDestinationObject(i)));
    std::sort(destinations.begin(), destinations.end());
    for (const std::string& destination : destinations) out << " >o " << destination;
    std::vector<std::string> destinationProperties;
    for (int i = 0; i < p.GetDestinationPropertyCount(); ++i) {
        const QelProperty d = p.GetDestinationProperty(i);
        destinationProperties.push_back(Id(d.GetOwner()) + "." + d.GetHierarchicalName().Buffer());
    }
    std::sort(destinationProperties.begin(), destinationProperties.end());
    for (const std::string& destination : destinationProperties) out << " >p " << destination;
}

// What an object holds beyond its properties: geometry with its layers, deformer weights and
// matrices, curve keys, pose entries, selections, character links, texture files and layers,
// media, thumbnails, bindings and weighted maps. Objects are named as Id names them.
class ContentWriter {
public:
    explicit ContentWriter(std::ostringstream& out) : out(out) {}

    void Object(const QelObject* object)
    {
        if (auto* geometry = QelCast<QelGeometryBase>(object)) Geometry(geometry);
        if (auto* mesh = QelCast<QelMesh>(object)) Mesh(mesh);
        if (auto* line = QelCast<QelLine>(object)) Line(line);
        if (auto* nurbs = QelCast<QelNurbs>(object)) Nurbs(nurbs);
        if (auto* surface = QelCast<QelNurbsSurface>(object)) NurbsSurface(surface);
        if (auto* curve = QelCast<QelNurbsCurve>(object)) NurbsCurve(curve);
        if (auto* patch = QelCast<QelPatch>(object)) Patch(patch);
        if (auto* skin = QelCast<QelSkin>(object)) Skin(skin);
        if (auto* cluster = QelCast<QelCluster>(object)) Cluster(cluster);
        if (auto* channel = QelCast<QelBlendShapeChannel>(object)) Channel(channel);
        if (auto* curve = QelCast<QelAnimCurve>(object)) Keys(curve);
        if (auto* pose = QelCast<QelPose>(object)) Pose(pose);
        if (auto* node = QelCast<QelSelectionNode>(object)) Selection(node);
        if (auto* character = QelCast<QelCharacter>(object)) Character(character);
        if (auto* texture = QelCast<QelFileTexture>(object)) FileTexture(texture);
        if (auto* texture = QelCast<QelTexture>(object)) Texture(texture);
        if (auto* layered = QelCast<QelLayeredTexture>(object)) Layered(layered);
        if (auto* video = QelCast<QelVideo>(object)) Video(video);
        if (auto* thumbnail = QelCast<QelThumbnail>(object)) Thumbnail(thumbnail);
        if (auto* table = QelCast<QelBindingTableBase>(object)) Bindings(table);
        if (auto* map = QelCast<QelGeometryWeightedMap>(object)) WeightedMap(map);
        if (auto* switcher = QelCast<QelCameraSwitcher>(object)) Switcher(switcher);
    }

private:
    template <typename T> void List(const char* label, const T* values, int count)
    {
        out << "  " << label << " [";
        for (int i = 0; values && i < count; ++i) {
            if constexpr (std::is_floating_point_v<T>) out << (i ? "," : "") << Number(values[i]);
            else out << (i ? "," : "") << +values[i];
        }
        out << "]\n";
    }
    void Vector(const char* label, const QelVector4& v)
    {
        const double values[] = {v.x, v.y, v.z, v.w};
        List(label, values, 4);
    }
    void Matrix(const char* label, const QelAffineMatrix& m) { List(label, m.data, 16); }

    void Geometry(const QelGeometryBase* geometry)
    {
        // Files keep the fourth component of NURBS and patch points (their weight) only.
        const bool weighted = QelCast<QelNurbs>(geometry) || QelCast<QelNurbsSurface>(geometry) ||
                              QelCast<QelNurbsCurve>(geometry) || QelCast<QelPatch>(geometry) || !gNamesOnly;
        const QelVector4* points = geometry->GetControlPoints();
        out << "  points";
        for (int i = 0; points && i < geometry->GetControlPointsCount(); ++i) {
            out << " " << Number(points[i].x) << "," << Number(points[i].y) << "," << Number(points[i].z);
            if (weighted) out << "," << Number(points[i].w);
        }
        out << "\n";
        // A shape's normals are written as changes from its base's: one without normals of its
        // own reads back with its base's.
        if (gNamesOnly && QelCast<QelShape>(geometry)) return;
        for (int l = 0; l < geometry->GetLayerCount(); ++l) {
            const QelLayer* layer = geometry->GetLayer(l);
            for (int type = 1; layer && type <= kQelTextureChannelLast; ++type) {
                const bool uvs = type >= kQelTextureChannelFirst;
                if (const QelLayerElement* e = layer->GetLayerElementOfType(type)) Element(l, type, e);
                if (uvs)
                    if (const QelLayerElement* e = layer->GetLayerElementOfType(type, true)) Element(l, -type, e);
            }
        }
    }
    void Element(int layer, int type, const QelLayerElement* e)
    {
        out << "  layer " << layer << " element " << type << " '" << e->GetName() << "' map "
            << int(e->GetMappingMode()) << " ref " << int(e->GetReferenceMode()) << "\n";
        Array("direct", e->GetDirectArray());
        Array("index", e->GetIndexArray());
    }
    void Array(const char* label, QelLayerElementArray* array)
    {
        if (!array) return;
        const int count = array->GetCount();
        out << "   " << label << " " << count << " type " << int(array->GetValueType());
        if (array->GetValueType() != kQelValueReference && count > 0) {
            // The items as they are stored, whatever their type.
            const void* items = array->GetLocked(kQelArrayLockRead, QelValueType(0));
            const auto* bytes = static_cast<const unsigned char*>(items);
            const size_t size = size_t(count) * size_t(array->GetItemSize());
            uint64_t hash = 1469598103934665603ull;
            for (size_t i = 0; bytes && i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
            out << " bytes " << std::hex << hash << std::dec;
            array->Release(const_cast<void**>(&items), QelValueType(0));
        }
        out << "\n";
    }
    void Mesh(const QelMesh* mesh)
    {
        // Files keep polygon groups as a layer element only, not in the polygons.
        out << "  polygons";
        for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
            out << " " << (gNamesOnly ? 0 : mesh->GetPolygonGroup(p)) << ":";
            for (int v = 0; v < mesh->GetPolygonSize(p); ++v) out << (v ? "," : "") << mesh->GetPolygonVertex(p, v);
        }
        out << "\n  edges " << mesh->GetEdgeCount() << " smooth " << mesh->GetSmoothness() << " "
            << mesh->GetPreviewDivisionLevels() << " " << mesh->GetRenderDivisionLevels() << " "
            << mesh->GetDisplaySubdivisions() << " " << mesh->GetBoundaryRule() << " " << mesh->GetPreserveBorders()
            << mesh->GetPreserveHardEdges() << mesh->GetPropagateEdgeHardness() << "\n";
    }
    void Line(const QelLine* line)
    {
        out << "  line";
        for (int i = 0; i < line->GetIndexArraySize(); ++i) out << " " << line->GetPointIndexAt(i);
        out << " ends";
        for (int i = 0; i < line->GetEndPointCount(); ++i) out << " " << line->GetEndPointAt(i);
        out << "\n";
    }
    void Nurbs(const QelNurbs* n)
    {
        out << "  nurbs " << n->GetUOrder() << "x" << n->GetVOrder() << " " << n->GetUCount() << "x" << n->GetVCount()
            << " forms " << int(n->GetUForm()) << int(n->GetVForm()) << " steps " << n->GetUStep() << ","
            << n->GetVStep() << " mode " << n->GetSurfaceMode() << "\n";
        List("u knots", n->GetUKnotVector(), n->GetUKnotCount());
        List("v knots", n->GetVKnotVector(), n->GetVKnotCount());
        List("u multiplicity", n->GetUMultiplicityVector(), n->GetUCount());
        List("v multiplicity", n->GetVMultiplicityVector(), n->GetVCount());
    }
    void NurbsSurface(const QelNurbsSurface* n)
    {
        out << "  surface " << n->GetUOrder() << "x" << n->GetVOrder() << " " << n->GetUCount() << "x"
            << n->GetVCount() << " forms " << int(n->GetUForm()) << int(n->GetVForm()) << " steps " << n->GetUStep()
            << "," << n->GetVStep() << " mode " << n->GetSurfaceMode() << " flip " << n->GetFlipNormals() << "\n";
        List("u knots", n->GetUKnotVector(), n->GetUKnotCount());
        List("v knots", n->GetVKnotVector(), n->GetVKnotCount());
    }
    void NurbsCurve(const QelNurbsCurve* c)
    {
        out << "  curve order " << c->GetOrder() << " form " << c->GetForm() << " dimension " << c->GetDimension()
            << " step " << c->GetStep() << "\n";
        List("knots", c->GetKnotVector(), c->GetKnotCount());
    }
    void Patch(const QelPatch* p)
    {
        out << "  patch " << int(p->GetPatchUType()) << "x" << int(p->GetPatchVType()) << " " << p->GetUCount() << "x"
            << p->GetVCount() << " steps " << p->GetUStep() << "," << p->GetVStep() << " closed " << p->GetUClosed()
            << p->GetVClosed() << " caps " << p->GetUCappedFirst() << p->GetUCappedSecond() << p->GetVCappedFirst()
            << p->GetVCappedSecond() << " mode " << p->GetSurfaceMode() << "\n";
    }
    void Skin(const QelSkin* skin)
    {
        out << "  skinning " << skin->GetSkinningType() << " accuracy " << Number(skin->GetDeformAccuracy()) << "\n";
        List("blend indices", skin->GetControlPointIndices(), skin->GetControlPointIndicesCount());
        List("blend weights", skin->GetControlPointBlendWeights(), skin->GetControlPointIndicesCount());
    }
    void Cluster(const QelCluster* c)
    {
        out << "  link " << Id(c->GetLink()) << " associate " << Id(c->GetAssociateModel()) << " mode "
            << c->GetMode() << " user '" << c->GetUserDataId() << "' '" << c->GetUserData() << "'\n";
        List("indices", c->GetIndexes(), c->GetIndexCount());
        List("weights", c->GetWeights(), c->GetIndexCount());
        Matrix("transform", c->GetTransformMatrix());
        Matrix("transform link", c->GetTransformLinkMatrix());
        Matrix("transform associate", c->GetTransformAssociateModelMatrix());
        if (c->IsTransformParentSet()) Matrix("transform parent", c->GetTransformParentMatrix());
    }
    void Channel(const QelBlendShapeChannel* channel)
    {
        out << "  targets";
        for (int i = 0; i < channel->GetTargetShapeCount(); ++i) out << " " << Id(channel->GetTargetShape(i));
        out << "\n";
        List("full weights", channel->GetTargetShapeFullWeights(), channel->GetFullWeightCount());
    }
    void Keys(const QelAnimCurve* curve)
    {
        out << "  extrapolation " << curve->GetPreExtrapolation() << "/" << curve->GetPreExtrapolationCount() << " "
            << curve->GetPostExtrapolation() << "/" << curve->GetPostExtrapolationCount() << "\n";
        for (int i = 0; i < curve->KeyGetCount(); ++i)
            out << "  key " << curve->KeyGetTime(i).Get() << " " << Number(curve->KeyGetValue(i)) << " i"
                << curve->KeyGetInterpolation(i) << " c" << curve->KeyGetConstantMode(i) << " t"
                << curve->KeyGetTangentMode(i, true) << " b" << curve->KeyGetBreak(i) << " l"
                << Number(curve->KeyGetLeftSlope(i)) << " r" << Number(curve->KeyGetRightSlope(i)) << "\n";
    }
    void Pose(const QelPose* pose)
    {
        out << "  bind " << pose->IsBindPose() << "\n";
        for (int i = 0; i < pose->GetCount(); ++i) {
            out << "  entry " << Id(pose->GetNode(i)) << " local " << pose->IsLocalMatrix(i);
            List("", pose->GetMatrix(i).data, 16);
        }
    }
    void Selection(const QelSelectionNode* node)
    {
        out << "  selects " << Id(node->GetSelectionObject()) << "\n";
        List("vertices", node->VertexIndexArray.GetArray(), node->VertexIndexArray.GetCount());
        List("edges", node->EdgeIndexArray.GetArray(), node->EdgeIndexArray.GetCount());
        List("polygons", node->PolygonIndexArray.GetArray(), node->PolygonIndexArray.GetCount());
    }
    void Character(const QelCharacter* character)
    {
        QelCharacterLink link;
        for (int id = 0; id < kQelCharacterNodeIdCount; ++id) {
            if (!character->GetCharacterLink(id, &link) || link.IsEmpty()) continue;
            out << "  link " << id << " " << Id(link.mNode) << " '" << link.mTemplateName.Buffer() << "'";
            Vector("", link.mOffsetT);
            Vector("r", link.mOffsetR);
            Vector("s", link.mOffsetS);
        }
        // Version-7 files carry no control set of a character (only control-set plugs).
        if (gNamesOnly) return;
        const QelControlSet& controls = character->GetControlSet();
        out << "  controls " << controls.GetType() << controls.GetUseAxis() << controls.GetLockXForm()
            << controls.GetLockPick() << "\n";
        QelControlSetLink controlLink;
        for (int id = 0; id < kQelCharacterNodeIdCount; ++id)
            if (controls.GetControlSetLink(id, &controlLink) && !controlLink.IsEmpty())
                out << "  control " << id << " " << Id(controlLink.mNode) << " '" << controlLink.mTemplateName.Buffer()
                    << "'\n";
        QelControlSetEffector effector;
        for (int id = 0; id < kQelControlSetEffectorCount; ++id)
            if (controls.GetEffector(id, &effector) && effector.mNode)
                out << "  effector " << id << " " << Id(effector.mNode) << " " << effector.mShow << effector.mTActive
                    << effector.mRActive << "\n";
    }
    void FileTexture(const QelFileTexture* texture)
    {
        // Written and read again, the file is the copy the reader extracted: its own name is the same.
        const std::string file = texture->GetFileName();
        if (gNamesOnly) out << "  file '" << file.substr(file.find_last_of('/') + 1) << "'";
        else out << "  file '" << file << "' relative '" << texture->GetRelativeFileName() << "'";
        out << " use " << texture->GetMaterialUse() << "\n";
    }
    void Texture(const QelTexture* t)
    {
        out << "  texture alpha " << t->GetAlphaSource() << " crop " << t->GetCroppingFirst() << ","
            << t->GetCroppingSecond() << "," << t->GetCroppingThird() << "," << t->GetCroppingFourth() << " mapping "
            << t->GetMappingType() << " planar " << t->GetPlanarMappingNormal() << "\n";
    }
    void Layered(const QelLayeredTexture* texture)
    {
        for (int i = 0; i < texture->GetLayerCount(); ++i) {
            int mode = -1;
            double alpha = -1;
            texture->GetTextureBlendMode(i, mode);
            texture->GetTextureAlpha(i, alpha);
            out << "  layer " << mode << " " << Number(alpha) << "\n";
        }
    }
    void Video(const QelVideo* video)
    {
        // Embedded media come back extracted elsewhere: the bytes are compared, not the path.
        const std::string bytes = QelGetFile(video->GetFileName().Buffer());
        out << "  media " << bytes.size() << " " << std::hash<std::string>()(bytes);
        if (!gNamesOnly) out << " relative '" << video->GetRelativeFileName() << "'";
        out << " mipmap " << video->GetUseMipMap() << "\n";
    }
    void Thumbnail(const QelThumbnail* thumbnail)
    {
        out << "  thumbnail " << thumbnail->GetDataFormat() << " " << thumbnail->GetSize();
        List("", thumbnail->GetThumbnailImage(), thumbnail->GetThumbnailImage() ? std::min(thumbnail->GetSizeInBytes(), 64) : 0);
    }
    void Bindings(const QelBindingTableBase* table)
    {
        for (uint64_t i = 0; i < table->GetEntryCount(); ++i) {
            const QelBindingTableEntry& e = table->GetEntry(i);
            out << "  binding '" << e.GetSource() << "' " << e.GetEntryType(true) << " '" << e.GetDestination() << "' "
                << e.GetEntryType(false) << "\n";
        }
    }
    void WeightedMap(const QelGeometryWeightedMap* map)
    {
        const QelWeightedMapping* mapping = map->GetValues();
        if (!mapping) return;
        for (int side = 0; side < 2; ++side)
            for (int e = 0; e < mapping->GetElementCount(side); ++e)
                for (int k = 0; k < mapping->GetRelationCount(side, e); ++k) {
                    const QelWeightedMapping::Element* r = mapping->GetRelation(side, e, k);
                    out << "  map " << side << " " << e << " " << r->mIndex << " " << Number(r->mWeight) << "\n";
                }
    }
    void Switcher(const QelCameraSwitcher* switcher)
    {
        out << "  cameras";
        for (int i = 0; i < switcher->GetCameraNameCount(); ++i) out << " '" << switcher->GetCameraName(i) << "'";
        out << "\n";
    }

    std::ostringstream& out;
};

bool IsOlderMaterialColour(const QelProperty& p)
{
    static const char* const kOlder[] = {"Emissive", "Ambient", "Diffuse", "Specular", "Shininess", "Opacity",
                                         "Reflectivity"};
    const std::string name = p.GetHierarchicalName().Buffer();
    for (const char* older : kOlder)
        if (name == older && !p.GetFlag(kQelPropertyFlagDeclared)) return true;
    return false;
}

std::string DescribeObject(const QelObject* object)
{
    std::ostringstream out;
    // Written and read again, a document lists its members in file order, and what the reader made
    // says so in a property flag.
    const bool document = QelCast<QelDocument>(object) != nullptr;
    // The animated flag follows a curve node's connection, which is compared itself; a file keeps it
    // only for a property whose value it writes.
    const int ignoredFlags = gNamesOnly ? kQelPropertyFlagCreatedByReader | kQelPropertyFlagAnimated : 0;
    const bool material = QelCast<QelSurfaceMaterial>(object) != nullptr;
    out << Id(object) << " " << object->GetRuntimeClassId().GetName() << " flags " << object->GetAllObjectFlags()
        << " ref " << Id(object->GetReferenceSource()) << " doc " << Id(object->GetDocument()) << "\n  root";
    DescribeConnections(out, object->GetRootProperty(), gNamesOnly && document);
    out << "\n";
    for (QelProperty p = object->GetFirstProperty(); p.IsValid(); p = object->GetNextProperty(p)) {
        // A file gives a material its colours under their older names too, for older readers; a
        // reader keeps those as properties of their own.
        if (gNamesOnly && material && IsOlderMaterialColour(p)) continue;
        out << "  " << p.GetHierarchicalName().Buffer() << " " << p.GetDataType().GetName() << " f"
            << (int(p.GetFlags()) & ~ignoredFlags)
            << " = " << ValueText(p);
        if (p.HasMinLimit()) out << " min " << Number(p.GetMinLimit());
        if (p.HasMaxLimit()) out << " max " << Number(p.GetMaxLimit());
        for (int i = 0; i < p.GetEnumCount(); ++i) out << " e:" << p.GetEnumValue(i);
        DescribeConnections(out, p);
        out << "\n";
    }
    ContentWriter(out).Object(object);
    return out.str();
}

} // namespace

std::string SceneSnapshot(QelDocument* document, bool names)
{
    gNamesOnly = names;
    std::vector<std::string> objects;
    std::vector<QelDocument*> pending{document};
    while (!pending.empty()) {
        QelDocument* d = pending.back();
        pending.pop_back();
        objects.push_back(DescribeObject(d));
        const QelProperty& members = d->GetRootProperty();
        for (int i = 0; i < members.GetSourceObjectCount(); ++i) {
            QelObject* member = members.GetSourceObject(i);
            if (auto* nested = QelCast<QelDocument>(member)) pending.push_back(nested);
            else if (member) objects.push_back(DescribeObject(member));
        }
    }
    if (names) std::sort(objects.begin(), objects.end());
    std::string text;
    for (const std::string& object : objects) text += object;
    return text;
}

namespace {

const FileRecord& EmptyRecord()
{
    static const FileRecord empty;
    return empty;
}

std::string Shortest(double value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string Shortest(float value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

template <typename T> std::string ArrayText(const T* values, int count)
{
    std::string text = "[";
    for (int i = 0; i < count; ++i) {
        if constexpr (std::is_same_v<T, float>) text += (i ? "," : "") + Shortest(values[i]);
        else text += (i ? "," : "") + Shortest(double(values[i]));
    }
    return text + "]";
}

void ReadValuesInto(QelNativeFile& file, FileRecord& record)
{
    const bool binary = file.IsBinary();
    while (file.GetRemainingValueCount() > 0) {
        const char type = file.GetValueType();
        record.types += binary ? type : '?';
        int n = 0;
        size_t size = 0;
        std::string text;
        switch (binary ? type : (type == 'a' ? 'd' : 'S')) {
        case 'C': text = Shortest(double(file.ReadByte())); break;
        case 'Z': text = Shortest(double(file.ReadUByte())); break;
        case 'Y': text = Shortest(double(file.ReadShort())); break;
        case 'I': text = Shortest(double(file.ReadInt())); break;
        case 'L': text = Shortest(double(file.ReadLongLong())); break;
        case 'F': text = Shortest(file.ReadFloat()); break;
        case 'D': text = Shortest(file.ReadDouble()); break;
        case 'R': file.ReadBinaryBuffer(size); text = "raw:" + std::to_string(size); break;
        case 'b': { const bool* v = file.ReadArrayBool(n); text = ArrayText(v, n); break; }
        case 'c': { const unsigned char* v = file.ReadArrayUChar(n); text = ArrayText(v, n); break; }
        case 'h': { const short* v = file.ReadArrayShort(n); text = ArrayText(v, n); break; }
        case 'i': { const int* v = file.ReadArrayInt(n); text = ArrayText(v, n); break; }
        case 'l': { const int64_t* v = file.ReadArrayLongLong(n); text = ArrayText(v, n); break; }
        case 'f': { const float* v = file.ReadArrayFloat(n); text = ArrayText(v, n); break; }
        case 'd': { const double* v = file.ReadArrayDouble(n); text = ArrayText(v, n); break; }
        default: text = file.ReadString(); break;
        }
        record.values.push_back(text);
    }
}

} // namespace

const FileRecord& FileRecord::operator[](const char* name) const
{
    const auto it = fields.find(name);
    return it == fields.end() || it->second.empty() ? EmptyRecord() : it->second.front();
}

int FileRecord::Count(const char* name) const
{
    const auto it = fields.find(name);
    return it == fields.end() ? 0 : int(it->second.size());
}

const FileRecord& FileRecord::Find(const char* name, const std::string& text, size_t index) const
{
    const auto it = fields.find(name);
    if (it == fields.end()) return EmptyRecord();
    for (const FileRecord& r : it->second)
        if (r.values.size() > index && r.values[index] == text) return r;
    return EmptyRecord();
}

std::vector<std::vector<std::string>> Connections(const FileRecord& tree)
{
    std::vector<std::vector<std::string>> records;
    const auto it = tree["Connections"].fields.find("C");
    if (it != tree["Connections"].fields.end())
        for (const FileRecord& r : it->second) records.push_back(r.values);
    return records;
}

std::string FileId(const FileRecord& tree, const char* type, const char* name)
{
    const bool document = std::string(type) == "Document";
    const FileRecord& record = document ? tree["Documents"].Find("Document", name) : tree["Objects"].Find(type, name);
    return record.values.empty() ? "?" : record.values[0];
}

FileRecord ReadTree(QelNativeFile& file)
{
    FileRecord tree;
    file.RewindBlock();
    for (int i = 0; i < file.GetFieldCount(); ++i) {
        const std::string name = file.GetFieldName(i);
        for (int j = 0; file.BeginReadFieldByIndex(i, j); ++j) {
            FileRecord record;
            ReadValuesInto(file, record);
            if (file.BeginReadBlock()) {
                record.fields = ReadTree(file).fields;
                file.EndReadBlock();
            }
            tree.fields[name].push_back(std::move(record));
        }
    }
    return tree;
}

} // namespace QelWriter7Test

void Writer7Fixture::SetUp()
{
    manager = QelManager::Create();
    ASSERT_NE(manager, nullptr);
    scene = QelScene::Create(manager, "Scene");
    ASSERT_NE(scene, nullptr);
    settings = QelIOSettings::Create(manager, "IOSRoot");
    ASSERT_NE(settings, nullptr);
    manager->FillIOSettings(settings, false);
}

void Writer7Fixture::TearDown()
{
    reader.Reset();
    manager->Destroy();
}

bool Writer7Fixture::Write(QelDocument* document, const std::string& name, int mode, const char* version)
{
    status.Clear();
    QelNativeWriter7 writer(manager, nullptr, mode, 0, &status);
    writer.SetIOSettings(settings);
    writer.SetFileExportVersion(version);
    writer.SetProgress(progress);
    if (!writer.CreateOutputFile(Path(name).c_str())) return false;
    const bool result = writer.Write(document);
    writer.CloseOutputFile();
    return result;
}

QelScene* Writer7Fixture::Import(const std::string& name)
{
    QelScene* read = QelScene::Create(manager, "");
    QelImporter* importer = QelImporter::Create(manager, "");
    const bool result = importer->Initialize(Path(name).c_str(), -1, settings) && importer->Import(read);
    EXPECT_TRUE(result) << name << ": " << importer->GetStatus().GetErrorString();
    importer->Destroy();
    return result ? read : nullptr;
}

bool Writer7Fixture::Open(const std::string& name)
{
    reader.Reset();
    readStatus.Clear();
    reader.SetVersion7Mode(true);
    return reader.ProjectOpen(Path(name).c_str(), nullptr, false, true, nullptr);
}

QelNode* Writer7Fixture::AddNode(const char* name, QelNodeAttribute* attribute, QelNode* parent)
{
    QelNode* node = QelNode::Create(manager, name);
    EXPECT_TRUE((parent ? parent : scene->GetRootNode())->AddChild(node));
    if (attribute) node->SetNodeAttribute(attribute);
    return node;
}

QelWriter7Test::FileRecord Writer7Fixture::Read(const std::string& name)
{
    EXPECT_TRUE(Open(name)) << name << ": " << readStatus.GetErrorString();
    return QelWriter7Test::ReadTree(reader);
}

