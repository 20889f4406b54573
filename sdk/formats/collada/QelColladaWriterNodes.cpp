// The COLLADA writer's node tree: a "node" element per SDK node with its transform stack (or one
// matrix), the "-Pivot" child carrying the geometric transform, the instance of the node's
// attribute with its material binding and the FCOLLADA and QEL extras; and the camera and light
// elements, the scene's ambient light and the orientation fix-up done before writing.
#include "sdk/animation/QelAnimEvalTransform.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMath.h"
#include "sdk/core/QelQuaternion.h"
#include "sdk/core/QelTime.h"
#include "sdk/formats/collada/QelColladaUtils.h"
#include "sdk/formats/collada/QelColladaWriter.h"
#include "sdk/formats/collada/QelColladaWriterSources.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelColor.h"
#include "sdk/object/QelProperty.h"
#include "sdk/rigging/QelDeformer.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelDisplayLayer.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <libxml/tree.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr double kDwNodeEpsilon = 1e-6;
constexpr double kDwNodeDegrees = 57.29577951308232;
constexpr const char* kDwNodeAxisTexts[3] = {"1 0 0 ", "0 1 0 ", "0 0 1 "};
constexpr const char* kDwNodeRotateSids[3] = {"rotateX", "rotateY", "rotateZ"};
// The rotation elements written for each rotation order, outermost first.
constexpr int kDwNodeRotationRows[7][3] = {{2, 1, 0}, {1, 2, 0}, {0, 2, 1}, {2, 0, 1}, {1, 0, 2}, {0, 1, 2}, {2, 1, 0}};

bool DwNodeNonZero(const QelVector4& v) { return std::fabs(v.x) >= kDwNodeEpsilon || std::fabs(v.y) >= kDwNodeEpsilon || std::fabs(v.z) >= kDwNodeEpsilon; }
bool DwNodeNonUnit(const QelVector4& v)
{
    return std::fabs(v.x - 1.0) >= kDwNodeEpsilon || std::fabs(v.y - 1.0) >= kDwNodeEpsilon || std::fabs(v.z - 1.0) >= kDwNodeEpsilon;
}
QelVector4 DwNodeToVector(const QelDouble3& d) { return QelVector4(d[0], d[1], d[2], 0.0); }

QelString DwNodeTriple(double x, double y, double z)
{
    return QelColladaDoubleText(x) + " " + QelColladaDoubleText(y) + " " + QelColladaDoubleText(z);
}
QelString DwNodeTriple(const QelVector4& v) { return DwNodeTriple(v.x, v.y, v.z); }

xmlNode* DwNodeAddTransform(xmlNode* element, const char* name, const char* sid, const QelString& text)
{
    xmlNode* child = QelColladaAddChild(element, name, text);
    if (sid) QelColladaSetAttribute(child, "sid", sid);
    return child;
}

int DwNodeSkinClusterCount(const QelGeometry* geometry)
{
    int clusters = 0;
    const int skins = geometry ? geometry->GetDeformerCount(kQelDeformerSkin) : 0;
    for (int i = 0; i < skins; ++i)
        if (const QelSkin* skin = static_cast<const QelSkin*>(geometry->GetDeformer(i, kQelDeformerSkin)))
            clusters += skin->GetClusterCount();
    return clusters;
}

// Binds the material to the symbol in the instance's technique_common, once per symbol.
void DwNodeBindMaterial(xmlNode* common, const QelString& symbol, const QelString& material)
{
    if (QelColladaFindChildByAttribute(common, "symbol", symbol)) return;
    xmlNode* binding = QelColladaAddChild(common, "instance_material");
    QelColladaSetAttribute(binding, "symbol", symbol);
    QelColladaSetAttribute(binding, "target", "#" + material);
}

QelString DwNodeMatrixText(const QelAffineMatrix& m)
{
    QelString text = QelColladaMatrixToText(m.data);
    // The matrix element's text is one line.
    return text.Left(text.Length() - 1);
}

} // namespace

xmlNode* QelColladaWriter::ExportNodeRecursive(xmlNode* parent, QelNode* node)
{
    if (!node) return nullptr;
    // Depth first, a node before its children, on a stack of our own: hierarchies can be deep.
    xmlNode* first = nullptr;
    std::vector<std::pair<xmlNode*, QelNode*>> pending{{parent, node}};
    while (!pending.empty()) {
        const auto [holder, current] = pending.back();
        pending.pop_back();
        xmlNode* element = ExportNode(holder, current);
        if (current == node) first = element;
        if (!element) {
            ReportError(QelString("Could not export node ") + current->GetName());
            continue;
        }
        for (int i = current->GetChildCount() - 1; i >= 0; --i)
            if (QelNode* child = current->GetChild(i)) pending.emplace_back(element, child);
    }
    return first;
}

QelString QelColladaWriter::NodeId(QelNode* node)
{
    const auto known = mNodeIds.find(node);
    if (known != mNodeIds.end()) return known->second;
    QelString id = PreferredNodeId(node);
    if (mTakenNodeIds.count(id.Buffer())) id = node->GetName();
    // A name can still meet an id read from the document: a count makes it new.
    id = TakeWord(id);
    mNodeIds[node] = id;
    return id;
}

QelString QelColladaWriter::CountedWord(const QelString& base, const std::set<std::string>& taken,
                                        const std::set<std::string>& reserved)
{
    QelString word = base;
    for (int count = 1; taken.count(word.Buffer()) || reserved.count(word.Buffer()); ++count)
        word = base + "_" + QelColladaIntText(count);
    return word;
}

QelString QelColladaWriter::TakeWord(const QelString& base, const std::set<std::string>& reserved)
{
    const QelString word = CountedWord(base, mTakenNodeIds, reserved);
    mTakenNodeIds.insert(word.Buffer());
    return word;
}

QelString QelColladaWriter::PreferredNodeId(QelNode* node)
{
    const QelProperty idProperty = node->FindProperty("COLLADA_ID");
    return QelColladaNCName(idProperty.IsValid() ? idProperty.GetString() : QelString(node->GetName()));
}

std::set<std::string> QelColladaWriter::NodeJointWords()
{
    std::set<std::string> words;
    std::vector<QelNode*> pending;
    if (QelNode* root = mScene ? mScene->GetRootNode() : nullptr) pending.push_back(root);
    while (!pending.empty()) {
        QelNode* node = pending.back();
        pending.pop_back();
        words.insert(NodeSid(node).Buffer());
        // A node not written yet has no id: it will take one of these, or one with a count, which
        // only a name already taken gets.
        const auto known = mNodeIds.find(node);
        if (known != mNodeIds.end()) {
            words.insert(known->second.Buffer());
        } else {
            words.insert(PreferredNodeId(node).Buffer());
            words.insert(node->GetName());
        }
        for (int i = 0; i < node->GetChildCount(); ++i)
            if (QelNode* child = node->GetChild(i)) pending.push_back(child);
    }
    words.erase("");
    return words;
}

QelString QelColladaWriter::NodeSid(QelNode* node)
{
    // Skins name their joints by sid in a list that white space separates: a sid holds none.
    return QelColladaNCName(node->GetName());
}

xmlNode* QelColladaWriter::ExportNode(xmlNode* parent, QelNode* node)
{
    // A node's children come before its extras, as the schema orders a node's content.
    xmlNode* extra = parent ? QelColladaFindChild(parent, "extra") : nullptr;
    xmlNode* element = extra ? xmlAddPrevSibling(extra, xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("node")))
                             : QelColladaAddChild(parent, "node");
    if (!element) return nullptr;
    const QelString name = node->GetName();
    QelColladaSetAttribute(element, "name", OriginalName(node));
    // A node without a name goes without id and sid: an empty one is no NCName, and reading
    // without them gives the same empty name and the same channel targets.
    const QelString id = NodeId(node);
    if (!id.IsEmpty()) QelColladaSetAttribute(element, "id", id);
    if (node->GetDestinationObjectCount<QelDisplayLayer>() > 0)
        QelColladaSetAttribute(element, "layer", node->GetDestinationObject<QelDisplayLayer>(0)->GetName());
    const QelString sid = NodeSid(node);
    if (!sid.IsEmpty()) QelColladaSetAttribute(element, "sid", sid);
    SetStatusFlag(ExportTransforms(element, node));

    const QelVector4 t = node->GetGeometricTranslation(0);
    const QelVector4 r = node->GetGeometricRotation(0);
    const QelVector4 s = node->GetGeometricScaling(0);
    xmlNode* target = element;
    if (DwNodeNonZero(t) || DwNodeNonZero(r) || DwNodeNonUnit(s)) {
        xmlNode* pivot = QelColladaAddChild(element, "node");
        if (!pivot) return element;
        QelColladaSetAttribute(pivot, "id", name + "-Pivot");
        QelColladaSetAttribute(pivot, "name", name + "-Pivot");
        DwNodeAddTransform(pivot, "translate", nullptr, DwNodeTriple(t));
        QelAffineMatrix rotation;
        rotation.SetEulerXYZ(r);
        const QelQuaternion q = rotation.GetQuaternion();
        const double w = q.w > 1.0 ? 1.0 : q.w < -1.0 ? -1.0 : q.w;
        const double angle = std::acos(w) * 2.0 * kDwNodeDegrees;
        const double n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
        QelVector4 axis(0.0, 0.0, 0.0, 0.0);
        if (n > 9.999999974752427e-07) axis = QelVector4(float(q.x / n), float(q.y / n), float(q.z / n), 0.0);
        DwNodeAddTransform(pivot, "rotate", nullptr, DwNodeTriple(axis) + " " + QelColladaDoubleText(angle));
        if (DwNodeNonUnit(s)) DwNodeAddTransform(pivot, "scale", nullptr, DwNodeTriple(s));
        target = pivot;
    }
    const bool attributeWritten = ExportNodeAttribute(target, node);
    SetStatusFlag(attributeWritten);
    if (attributeWritten) {
        xmlNode* extra = QelColladaAddChild(element, "extra");
        QelColladaAddChild(QelColladaAddTechnique(extra, "FCOLLADA"), "visibility",
                           QelColladaDoubleText(node->Visibility.Get<double>()));
        // The reader finds the target by the id it is written with, which is not always its name.
        if (QelNode* lookAt = node->GetTarget())
            QelColladaAddChild(QelColladaAddTechnique(extra, "QEL"), "target", "#" + NodeId(lookAt));
    }
    return element;
}

QelAffineMatrix QelColladaWriter::LocalMatrix(QelNode* node, const QelTime& time)
{
    const QelAffineMatrix global = node->EvaluateGlobalTransform(time, 1);
    QelNode* parent = node->GetParent();
    if (!parent) return global;
    const QelAffineMatrix parentGlobal = parent->EvaluateGlobalTransform(time, 1);
    if (std::abs(parentGlobal.Determinant()) > kQelEpsilon) return parentGlobal.Inverse() * global;
    // A parent scaled to nothing on an axis has no inverse: the node's own values make the
    // matrix, as they would for a node without a parent.
    const QelTransformState& state = std::as_const(*node).GetTransformState();
    const QelVector4 translation = node->EvaluateLocalTranslation(time, 1);
    const QelVector4 angles = node->EvaluateLocalRotation(time, 1);
    QelAffineMatrix scaling;
    scaling.SetScaling(node->EvaluateLocalScaling(time, 1));
    QelAffineMatrix rotation;
    QelAnimRotationToMatrix(state, rotation, angles, false);
    QelVector4 position;
    QelAnimAddPivotTerms(state, position, translation, rotation, scaling);
    QelAffineMatrix local;
    QelAnimComposeGlobal(state, local, position, rotation, scaling);
    return local;
}

bool QelColladaWriter::ExportTransforms(xmlNode* element, QelNode* node)
{
    // A skinned mesh is placed by its skin controller; its node keeps the identity.
    QelNodeAttribute* attribute = node->GetNodeAttribute();
    if (attribute && attribute->GetAttributeType() == QelAttributeType::Mesh &&
        DwNodeSkinClusterCount(static_cast<QelGeometry*>(attribute)) > 0)
        return true;
    if (mSingleMatrix) {
        DwNodeAddTransform(element, "matrix", "matrix", DwNodeMatrixText(LocalMatrix(node, QelTime(0))));
        return true;
    }
    const QelVector4 translation = DwNodeToVector(node->LclTranslation.Get<QelDouble3>());
    const QelVector4 rotation = DwNodeToVector(node->LclRotation.Get<QelDouble3>());
    const QelVector4 scaling = DwNodeToVector(node->LclScaling.Get<QelDouble3>());
    const QelVector4 rotationOffset = node->GetRotationOffset(0);
    const QelVector4 rotationPivot = node->GetRotationPivot(0);
    const QelVector4 scalingOffset = node->GetScalingOffset(0);
    const QelVector4 scalingPivot = node->GetScalingPivot(0);
    const bool limitOnly = node->GetRotationSpaceForLimitOnly(0);
    const QelVector4 pre = limitOnly ? QelVector4() : node->GetPreRotation(0);
    const QelVector4 post = limitOnly ? QelVector4() : node->GetPostRotation(0);
    int order = 0;
    node->GetRotationOrder(0, order);

    if (DwNodeNonZero(translation) || IsTranslationAnimated(node)) DwNodeAddTransform(element, "translate", "translate", DwNodeTriple(translation));
    if (DwNodeNonZero(rotationOffset)) DwNodeAddTransform(element, "translate", "rotatePivotTranslation", DwNodeTriple(rotationOffset));
    if (DwNodeNonZero(rotationPivot)) DwNodeAddTransform(element, "translate", "rotatePivot", DwNodeTriple(rotationPivot));
    const double preValues[3] = {pre.x, pre.y, pre.z};
    static constexpr const char* kJointSids[3] = {"jointOrientX", "jointOrientY", "jointOrientZ"};
    for (int axis = 2; axis >= 0; --axis)
        if (std::fabs(preValues[axis]) >= kDwNodeEpsilon)
            DwNodeAddTransform(element, "rotate", kJointSids[axis], QelString(kDwNodeAxisTexts[axis]) + QelColladaDoubleText(preValues[axis]));
    const double angles[3] = {rotation.x, rotation.y, rotation.z};
    for (const int axis : kDwNodeRotationRows[order >= 0 && order < 7 ? order : 6])
        if (std::fabs(angles[axis]) >= kDwNodeEpsilon || IsRotationChannelAnimated(node, axis) || order != 0)
            DwNodeAddTransform(element, "rotate", kDwNodeRotateSids[axis], QelString(kDwNodeAxisTexts[axis]) + QelColladaDoubleText(angles[axis]));
    const double postValues[3] = {post.x, post.y, post.z};
    static constexpr const char* kPostSids[3] = {"post-rotationX", "post-rotationY", "post-rotationZ"};
    for (int axis = 2; axis >= 0; --axis)
        if (std::fabs(postValues[axis]) >= kDwNodeEpsilon)
            DwNodeAddTransform(element, "rotate", kPostSids[axis], QelString(kDwNodeAxisTexts[axis]) + QelColladaDoubleText(postValues[axis]));
    if (DwNodeNonZero(rotationPivot))
        DwNodeAddTransform(element, "translate", "rotatePivotInverse", DwNodeTriple(-rotationPivot.x, -rotationPivot.y, -rotationPivot.z));
    if (DwNodeNonZero(scalingOffset)) DwNodeAddTransform(element, "translate", "scalePivotTranslation", DwNodeTriple(scalingOffset));
    if (DwNodeNonZero(scalingPivot)) DwNodeAddTransform(element, "translate", "scalePivot", DwNodeTriple(scalingPivot));
    if (DwNodeNonUnit(scaling) || IsScalingAnimated(node)) DwNodeAddTransform(element, "scale", "scale", DwNodeTriple(scaling));
    if (DwNodeNonZero(scalingPivot))
        DwNodeAddTransform(element, "translate", "scalePivotInverse", DwNodeTriple(-scalingPivot.x, -scalingPivot.y, -scalingPivot.z));
    return true;
}

bool QelColladaWriter::ExportNodeAttribute(xmlNode* target, QelNode* node)
{
    QelNodeAttribute* attribute = node->GetNodeAttribute();
    const int type = attribute ? int(attribute->GetAttributeType()) : 0;
    // The schema lists a camera's instance before any geometry's: its materials follow it.
    if (type != 4 && type != 5 && type != 6 && type != 7) ExportMaterialsWithoutGeometry(target, node);
    if (!attribute) return true;
    const QelString name = node->GetName();
    const QelString lost = "Node " + name + " will lose its geometric information." + " The node transforms will be saved.";
    switch (type) {
    case 1: ReportWarning("Null not supported by COLLADA. " + lost); return true;
    case 2: ReportWarning("Marker not supported by COLLADA. " + lost); return true;
    case 3: QelColladaSetAttribute(target, "type", "JOINT"); return true;
    case 7: {
        xmlNode* camera = AddCamera(node);
        if (!camera) return false;
        QelColladaSetAttribute(QelColladaAddChild(target, "instance_camera"), "url",
                               "#" + QelColladaGetAttribute(camera, "id"));
        ExportMaterialsWithoutGeometry(target, node);
        return true;
    }
    case 9: ReportWarning("Camera switcher not supported by COLLADA. " + lost); return true;
    case 10: {
        xmlNode* light = AddLight(node);
        if (!light) return false;
        QelColladaSetAttribute(QelColladaAddChild(target, "instance_light"), "url", "#" + QelColladaGetAttribute(light, "id"));
        return true;
    }
    case 4: case 5: case 6: break;
    default: ReportWarning("Warning: Unknown geometry. " + lost); return true;
    }

    if (type != 4) ReportWarning("Nurbs and Patches not supported by COLLADA. Node " + name + " will be triangulated.");
    QelNodeAttribute* geometryObject = attribute;
    if (type == 4 && mTriangulate) {
        // The node holds a triangle copy for the write; its own mesh comes back afterwards.
        if (QelNodeAttribute* triangles = mRecord.Triangulate(attribute)) geometryObject = triangles;
    }
    QelGeometry* object = QelCast<QelGeometry>(geometryObject);
    const int clusters = DwNodeSkinClusterCount(object);
    const int shapes = object ? object->GetShapeCount() : 0;
    QelLayer* layer = object ? object->GetLayer(0) : nullptr;
    const int materialCount = WrittenMaterialCount(node, object);
    // A mesh several nodes hold is one geometry (with its skin or morph controller), instanced by
    // each of them: written once per node it would come back as as many meshes, and the controller
    // ids, made from the mesh's first node, would name no controller for the others.
    auto written = object ? mWrittenGeometries.find(object) : mWrittenGeometries.end();
    const WrittenGeometry* shared = written != mWrittenGeometries.end() ? &written->second : nullptr;
    QelString url;
    if (shared) {
        url = shared->url;
    } else {
        xmlNode* geometry = ExportGeometry(node);
        if (!geometry) return false;
        const QelNode* owner = object ? object->GetNode(0) : nullptr;
        const QelString ownerName = owner ? QelString(owner->GetName()) : name;
        url = clusters != 0 ? "#" + ownerName + "Controller"
              : shapes != 0 ? "#" + ownerName + "-lib-morph" + LastMorphTail(object)
                            : "#" + QelColladaGetAttribute(geometry, "id");
        if (object) {
            WrittenGeometry& entry = mWrittenGeometries[object];
            entry.url = url;
            QelNode* binder = MaterialNode(node, object);
            for (int j = 0; j < WrittenMaterialCount(binder, object); ++j)
                entry.symbols.push_back(binder->GetMaterial(j) ? binder->GetMaterial(j)->GetName() : "");
        }
    }
    // The texture pass left the layers the first node's textures only, and of a channel only its
    // first: each node's materials get every texture their channels held.
    for (int j = 0; j < materialCount; ++j)
        if (QelSurfaceMaterial* material = QelCast<QelSurfaceMaterial>(node->GetMaterial(j)))
            SetStatusFlag(ExportConnectedTextures(ExportMaterial(material), material, object));
    xmlNode* instance = QelColladaAddChild(target, clusters != 0 || shapes != 0 ? "instance_controller" : "instance_geometry");
    QelColladaSetAttribute(instance, "url", url);
    QelLayerElementTexture* textures = layer ? layer->GetTextures(QelLayer::kFirstChannel) : nullptr;
    const int textureCount = textures ? textures->GetDirectCount() : 0;
    if (textureCount == 0 && materialCount == 0) return true;
    xmlNode* common = QelColladaAddChild(QelColladaAddChild(instance, "bind_material"), "technique_common");
    // The material a texture brings is connected to the node by the time the binding is written: it
    // is bound once.
    for (int i = 0; i < textureCount; ++i) {
        QelFileTexture* texture = QelCast<QelFileTexture>(static_cast<QelObject*>(textures->GetDirectItem(i)));
        // Only a texture material the mesh's primitives use, which the texture writer gave the node.
        const QelString symbol = QelString(texture ? texture->GetName() : "") + "-diffuse-Material";
        if (texture && !texture->UseMaterial.Get<bool>() && node->GetMaterialIndex(symbol) >= 0) DwNodeBindMaterial(common, symbol, symbol);
    }
    // A shared geometry's primitives carry the material names of the node written first: this
    // node binds its own material of each index to them.
    for (int j = 0; j < materialCount; ++j)
        if (QelObject* material = node->GetMaterial(j))
            DwNodeBindMaterial(common,
                               shared && j < int(shared->symbols.size()) ? shared->symbols[size_t(j)] : QelString(material->GetName()),
                               material->GetName());
    return true;
}

void QelColladaWriter::ExportMaterialsWithoutGeometry(xmlNode* target, QelNode* node)
{
    std::vector<QelSurfaceMaterial*> materials;
    for (int j = 0; j < node->GetMaterialCount(); ++j)
        if (QelSurfaceMaterial* material = QelCast<QelSurfaceMaterial>(node->GetMaterial(j))) materials.push_back(material);
    if (materials.empty()) return;
    // A mesh whose one triangle list holds no triangle (the least the schema allows) is read as no
    // geometry, so the node comes back with its materials and the attribute it has.
    const QelString name = node->GetName();
    const QelString base = name + "-lib";
    xmlNode* geometry = QelColladaAddChild(Library(mGeometries, "library_geometries"), "geometry");
    QelColladaSetAttribute(geometry, "id", base);
    QelColladaSetAttribute(geometry, "name", name + "Mesh");
    xmlNode* mesh = QelColladaAddChild(geometry, "mesh");
    QelColladaAddVector3Source(mesh, base + "-POSITION", {});
    xmlNode* vertices = QelColladaAddChild(mesh, "vertices");
    QelColladaSetAttribute(vertices, "id", base + "-VERTEX");
    QelColladaAddInput(vertices, "POSITION", base + "-POSITION");
    xmlNode* triangles = QelColladaAddChild(mesh, "triangles");
    QelColladaSetAttribute(triangles, "count", "0");
    QelColladaAddInput(triangles, "VERTEX", base + "-VERTEX", 0);
    xmlNode* instance = QelColladaAddChild(target, "instance_geometry");
    QelColladaSetAttribute(instance, "url", "#" + name + "-lib");
    xmlNode* common = QelColladaAddChild(QelColladaAddChild(instance, "bind_material"), "technique_common");
    for (QelSurfaceMaterial* material : materials) {
        SetStatusFlag(ExportConnectedTextures(ExportMaterial(material), material, nullptr));
        DwNodeBindMaterial(common, material->GetName(), material->GetName());
    }
}

xmlNode* QelColladaWriter::AddCamera(QelNode* node)
{
    QelCamera* held = node ? node->GetCamera() : nullptr;
    if (const auto written = mWrittenAttributes.find(held); held && written != mWrittenAttributes.end())
        return written->second;
    xmlNode* camera = ExportCamera(node);
    if (camera) xmlAddChild(Library(mCameras, "library_cameras"), camera);
    if (held && camera) mWrittenAttributes[held] = camera;
    return camera;
}

xmlNode* QelColladaWriter::AddLight(QelNode* node)
{
    QelLight* held = node ? node->GetLight() : nullptr;
    if (const auto written = mWrittenAttributes.find(held); held && written != mWrittenAttributes.end())
        return written->second;
    xmlNode* light = ExportLight(node);
    if (light) xmlAddChild(Library(mLights, "library_lights"), light);
    if (held && light) mWrittenAttributes[held] = light;
    return light;
}

// ---- Cameras and lights ----------------------------------------------------------------------------

xmlNode* QelColladaWriter::ExportCamera(QelNode* node)
{
    QelCamera* camera = node ? node->GetCamera() : nullptr;
    if (!camera) {
        ReportError(QelString("Could not get camera for node ") + (node ? node->GetName() : ""));
        return nullptr;
    }
    xmlNode* element = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("camera"));
    if (!element) return nullptr;
    QelColladaSetAttribute(element, "id", camera->GetName());
    QelColladaSetAttribute(element, "name", OriginalName(camera));
    xmlNode* optics = QelColladaAddChild(element, "optics");
    const int projection = camera->CameraProjectionType.Get<int>();
    xmlNode* kind = QelColladaAddChild(QelColladaAddChild(optics, "technique_common"),
                                       projection == 1 ? "orthographic" : "perspective");
    auto value = [&](const char* name, double number, bool sid) {
        xmlNode* child = QelColladaAddChild(kind, name, QelColladaDoubleText(number));
        if (sid) QelColladaSetAttribute(child, "sid", name);
    };
    if (projection == 0) {
        switch (camera->GetApertureMode()) {
        case 0:
            value("xfov", camera->FieldOfViewX.Get<double>(), true);
            value("yfov", camera->FieldOfViewY.Get<double>(), true);
            break;
        case 1: value("xfov", camera->FieldOfView.Get<double>(), true); break;
        case 2: value("yfov", camera->FieldOfView.Get<double>(), true); break;
        case 3: value("xfov", camera->ComputeFieldOfView(camera->FocalLength.Get<double>()), true); break;
        default:
            ReportWarning(QelString("Warning: unknown camera aperture mode for camera: ") + camera->GetName());
            break;
        }
    }
    if (projection == 1) value("xmag", camera->OrthoZoom.Get<double>(), true);
    const double filmWidth = camera->GetFilmWidth();
    const double filmHeight = camera->GetFilmHeight();
    value("aspect_ratio", filmWidth / filmHeight, false);
    value("znear", camera->GetNearPlane(), true);
    value("zfar", camera->GetFarPlane(), true);
    // The products are cut at five decimals.
    constexpr double kInch = kColladaCentimetresPerInch;
    xmlNode* technique = QelColladaAddTechnique(optics, "FCOLLADA");
    QelColladaAddChild(technique, "vertical_aperture",
                       QelColladaDoubleText(std::floor(filmHeight * kInch * 100000.0) / 100000.0));
    QelColladaAddChild(technique, "horizontal_aperture",
                       QelColladaDoubleText(std::floor(filmWidth * kInch * 100000.0) / 100000.0));
    QelColladaAddChild(technique, "lens_squeeze", QelColladaDoubleText(camera->GetFilmSqueezeRatio()));
    return element;
}

xmlNode* QelColladaWriter::ExportLight(QelNode* node)
{
    QelLight* light = node ? node->GetLight() : nullptr;
    if (node && !light) {
        ReportError(QelString("Could not get light for node ") + node->GetName());
        return nullptr;
    }
    const int type = light ? light->LightType.Get<int>() : -1;
    if (light && (type < 0 || type > 2)) {
        ReportError("Unknown light type: " + QelColladaIntText(type));
        return nullptr;
    }
    xmlNode* element = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("light"));
    if (!element) return nullptr;
    const QelString name = light ? QelString(light->GetName()) : QelString("SceneAmbient");
    QelColladaSetAttribute(element, "id", name);
    QelColladaSetAttribute(element, "name", light ? OriginalName(light) : name);
    xmlNode* common = QelColladaAddChild(element, "technique_common");
    if (!light) {
        QelGlobalSettings* settings = mScene ? mScene->GetGlobalSettings() : nullptr;
        const QelColor ambient = settings ? settings->GetAmbientColor() : QelColor(0.0, 0.0, 0.0);
        QelColladaAddChild(QelColladaAddChild(common, "ambient"), "color",
                           DwNodeTriple(ambient.GetRed(), ambient.GetGreen(), ambient.GetBlue()));
        return element;
    }
    static constexpr const char* kKinds[3] = {"point", "directional", "spot"};
    xmlNode* kind = QelColladaAddChild(common, kKinds[type]);
    const QelDouble3 color = light->Color.Get<QelDouble3>();
    QelColladaSetAttribute(QelColladaAddChild(kind, "color", DwNodeTriple(color[0], color[1], color[2])), "sid", "color");
    if (type == 2)
        QelColladaSetAttribute(QelColladaAddChild(kind, "falloff_angle", QelColladaDoubleText(light->OuterAngle.Get<double>())),
                               "sid", "angle");
    QelColladaSetAttribute(QelColladaAddChild(QelColladaAddTechnique(element, "VELK"), "intensity",
                                              QelColladaDoubleText(light->Intensity.Get<double>() / 100.0)),
                           "sid", "intensity");
    return element;
}

void QelColladaWriter::ExportSceneAmbientLight(xmlNode* visualScene)
{
    QelGlobalSettings* settings = mScene ? mScene->GetGlobalSettings() : nullptr;
    if (!settings) return;
    const QelColor ambient = settings->GetAmbientColor();
    if (ambient.GetRed() == 0.0 && ambient.GetGreen() == 0.0 && ambient.GetBlue() == 0.0) return;
    xmlNode* light = ExportLight(nullptr);
    if (!light) return;
    xmlAddChild(Library(mLights, "library_lights"), light);
    // An ambient light adds its colour and makes no object: a node of its own would come back as a
    // node the scene never had. It goes on the first node, before that node's extra and children.
    xmlNode* instance = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("instance_light"));
    QelColladaSetAttribute(instance, "url", "#SceneAmbient");
    if (xmlNode* first = QelColladaFindChild(visualScene, "node")) {
        xmlNode* before = nullptr;
        for (xmlNode* child = first->children; child && !before; child = child->next)
            if (QelColladaIsNamed(child, "extra") || QelColladaIsNamed(child, "node")) before = child;
        if (before)
            xmlAddPrevSibling(before, instance);
        else
            xmlAddChild(first, instance);
        return;
    }
    xmlNode* node = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("node"));
    xmlAddChild(node, instance);
    xmlAddChild(visualScene, node);
}

void QelColladaWriter::PrepareNodes(QelNode* root)
{
    std::vector<QelNode*> pending;
    if (root) pending.push_back(root);
    while (!pending.empty()) {
        QelNode* node = pending.back();
        pending.pop_back();
        PrepareNode(node);
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            if (QelNode* child = node->GetChild(i)) pending.push_back(child);
    }
}

void QelColladaWriter::PrepareNode(QelNode* node)
{
    node->SetPivotState(0, 0);
    node->SetPivotState(1, 0);
    if (QelNodeAttribute* attribute = node->GetNodeAttribute()) {
        const QelAttributeType type = attribute->GetAttributeType();
        const int lightType = type == QelAttributeType::Light ? static_cast<QelLight*>(attribute)->LightType.Get<int>() : -1;
        const bool turnX = lightType == 1 || lightType == 2;
        const bool turnY = type == QelAttributeType::Camera;
        if (turnX || turnY) {
            // The turn must take effect: on a node whose rotation pivots were off, the pivots that
            // had no effect are cleared before they are switched on with it, for the write only
            // when the pivots are written (a one-matrix write converts them for good).
            if (!node->GetRotationActive()) {
                if (!mSingleMatrix) {
                    int order = 0;
                    node->GetRotationOrder(0, order);
                    mTurnedNodes.push_back({node, node->GetPreRotation(0), node->GetPostRotation(0), order});
                }
                node->SetPreRotation(0, QelVector4());
                node->SetPostRotation(0, QelVector4());
                node->SetRotationOrder(0, 0);
                node->SetRotationActive(true);
            }
            QelVector4 post = node->GetPostRotation(0);
            (turnX ? post.x : post.y) += 90.0;
            node->SetPostRotation(0, post);
        }
    }
}
