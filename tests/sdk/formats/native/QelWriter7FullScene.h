// A scene holding one of every object kind the version-7 format carries, for write-then-read round
// trips and their benchmark: a mesh with every layer element kind and a UV set per channel, NURBS,
// patches, trimmed surfaces and lines; every node attribute; a skin, a blend shape and a vertex
// cache deformer; constraints, a character with its control set and a character pose; bind and
// rest poses, selection sets, collections and display layers; materials with file, layered and
// procedural textures, a video whose media file is embedded, a thumbnail, a container, shader
// bindings; two takes with layers and curves. AddFullScene adds one copy, its names ending in the
// suffix, so the benchmark can add many.
#pragma once

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveKey.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMatrix.h"
#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/object/QelColor.h"
#include "sdk/geometry/QelBoundary.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLine.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/geometry/QelNurbs.h"
#include "sdk/geometry/QelNurbsCurve.h"
#include "sdk/geometry/QelNurbsSurface.h"
#include "sdk/geometry/QelPatch.h"
#include "sdk/geometry/QelTrimNurbsSurface.h"
#include "sdk/object/QelCollection.h"
#include "sdk/object/QelContainer.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelSelectionSet.h"
#include "sdk/object/QelThumbnail.h"
#include "sdk/object/QelVideo.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelCharacterLink.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelConstraintAim.h"
#include "sdk/rigging/QelConstraintCustom.h"
#include "sdk/rigging/QelConstraintParent.h"
#include "sdk/rigging/QelConstraintPosition.h"
#include "sdk/rigging/QelConstraintRotation.h"
#include "sdk/rigging/QelConstraintScale.h"
#include "sdk/rigging/QelConstraintSingleChainIK.h"
#include "sdk/rigging/QelControlSet.h"
#include "sdk/rigging/QelGeometryWeightedMap.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/rigging/QelVertexCacheDeformer.h"
#include "sdk/rigging/QelWeightedMapping.h"
#include "sdk/scene/QelCachedEffect.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelCameraStereo.h"
#include "sdk/scene/QelCameraSwitcher.h"
#include "sdk/scene/QelDisplayLayer.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelLodGroup.h"
#include "sdk/scene/QelMarker.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNull.h"
#include "sdk/scene/QelOpticalReference.h"
#include "sdk/scene/QelPose.h"
#include "sdk/scene/QelScene.h"
#include "sdk/scene/QelSkeleton.h"
#include "sdk/shading/QelBindingTable.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelImplementation.h"
#include "sdk/shading/QelLayeredTexture.h"
#include "sdk/shading/QelProceduralTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <string>

namespace QelFullScene {

inline QelNode* AddNode(QelScene* scene, QelNode* parent, const std::string& name, QelNodeAttribute* attribute)
{
    QelNode* node = QelNode::Create(scene->GetManager(), name.c_str());
    (parent ? parent : scene->GetRootNode())->AddChild(node);
    if (attribute) node->SetNodeAttribute(attribute);
    return node;
}

inline QelTime Seconds(double seconds)
{
    QelTime time;
    time.SetSeconds(seconds);
    return time;
}

// A cube of 8 points and 6 quads with an element of every kind: layer 0 holds normals, binormals,
// tangents, colours, UVs, smoothing, creases, holes, visibility, materials, polygon groups and
// user data; layer 1 a second UV set and an emissive-channel UV set.
inline QelMesh* AddCube(QelManager* manager, const std::string& name)
{
    QelMesh* mesh = QelMesh::Create(manager, name.c_str());
    mesh->InitControlPoints(8);
    for (int i = 0; i < 8; ++i) mesh->SetControlPointAt(QelVector4(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1, 1), i);
    static const int kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (int f = 0; f < 6; ++f) {
        mesh->BeginPolygon(-1, -1, f % 2);
        for (int v : kFaces[f]) mesh->AddPolygon(v);
        mesh->EndPolygon();
    }
    mesh->BuildEdges();
    const int corners = mesh->GetPolygonVertexCount();
    const int edges = mesh->GetEdgeCount();
    mesh->CreateLayer();
    mesh->CreateLayer();
    QelLayer* first = mesh->GetLayer(0);
    QelLayer* second = mesh->GetLayer(1);
    auto element = [](QelLayer* layer, int type, QelMappingMode mapping, QelReferenceMode reference, bool uv = false) {
        QelLayerElement* e = layer->CreateLayerElementOfType(type, uv);
        e->SetMappingMode(mapping);
        e->SetReferenceMode(reference);
        return e;
    };
    using M = QelMappingMode;
    using R = QelReferenceMode;
    for (int type : {1, 2, 3}) {
        QelLayerElement* e = element(first, type, M::ByPolygonVertex, R::Direct);
        for (int i = 0; i < corners; ++i) e->GetDirectArray()->Add<QelVector4>(QelVector4(type == 1, i * 0.125, type * 0.5, 1));
    }
    QelLayerElement* colours = element(first, 7, M::ByPolygonVertex, R::IndexToDirect);
    colours->GetDirectArray()->Add<QelColor>(QelColor(1, 0.5, 0.25, 1));
    colours->GetDirectArray()->Add<QelColor>(QelColor(0, 0.75, 1, 0.5));
    for (int i = 0; i < corners; ++i) colours->GetIndexArray()->Add<int>(i % 2);
    auto uvs = [&](QelLayer* layer, int channel, double scale) {
        QelLayerElement* e = element(layer, channel, M::ByPolygonVertex, R::IndexToDirect, true);
        for (int i = 0; i < 4; ++i) e->GetDirectArray()->Add<QelVector2>(QelVector2((i & 1) * scale, (i >> 1) * scale));
        static const int kCorner[4] = {0, 1, 3, 2};
        for (int i = 0; i < corners; ++i) e->GetIndexArray()->Add<int>(kCorner[i % 4]);
    };
    uvs(first, 14, 1.0);
    uvs(second, 14, 0.5);
    // Every texture channel has a UV set in the second layer.
    for (int channel = kQelTextureChannelFirst + 1; channel <= kQelTextureChannelLast; ++channel)
        uvs(second, channel, 0.25 * channel);
    QelLayerElement* smoothing = element(first, 8, M::ByPolygon, R::Direct);
    for (int p = 0; p < 6; ++p) smoothing->GetDirectArray()->Add<int>(p % 3);
    QelLayerElement* vertexCrease = element(first, 9, M::ByControlPoint, R::Direct);
    for (int i = 0; i < 8; ++i) vertexCrease->GetDirectArray()->Add<double>(i * 0.125);
    QelLayerElement* edgeCrease = element(first, 10, M::ByEdge, R::Direct);
    for (int i = 0; i < edges; ++i) edgeCrease->GetDirectArray()->Add<double>(i % 2 ? 0.5 : 0.0);
    QelLayerElement* holes = element(first, 11, M::ByPolygon, R::Direct);
    for (int p = 0; p < 6; ++p) holes->GetDirectArray()->Add<bool>(p == 5);
    QelLayerElement* visibility = element(first, 13, M::ByEdge, R::Direct);
    for (int i = 0; i < edges; ++i) visibility->GetDirectArray()->Add<bool>(i % 3 != 0);
    QelLayerElement* materials = element(first, 4, M::ByPolygon, R::IndexToDirect);
    for (int p = 0; p < 6; ++p) materials->GetIndexArray()->Add<int>(p % 2);
    QelLayerElement* groups = element(first, 5, M::ByPolygon, R::IndexToDirect);
    for (int p = 0; p < 6; ++p) groups->GetIndexArray()->Add<int>(p / 3);
    QelArray<QelDataType> types;
    types.Add(QelGetStandardDataType(kQelDataTypeNumber));
    types.Add(QelGetStandardDataType(kQelDataTypeInteger));
    QelArray<const char*> names;
    names.Add("Weight");
    names.Add("Tag");
    QelLayerElementUserData* data = QelLayerElementUserData::Create(mesh, "Extra", 7, types, names);
    data->SetMappingMode(M::ByControlPoint);
    first->SetUserData(data);
    for (int i = 0; i < 8; ++i) {
        data->GetColumnArray(0)->Add<double>(i * 0.5);
        data->GetColumnArray(1)->Add<int>(i * 3);
    }
    mesh->SetSmoothness(2);
    mesh->SetRenderDivisionLevels(3);
    return mesh;
}

inline QelNurbsCurve* AddCurve(QelManager* manager, const std::string& name, double offset)
{
    QelNurbsCurve* curve = QelNurbsCurve::Create(manager, name.c_str());
    curve->SetOrder(3);
    curve->InitControlPoints(4, 2);
    for (int i = 0; i < 4; ++i) curve->SetControlPointAt(QelVector4(i * 0.25, offset + (i % 2) * 0.25, 0, 1), i);
    const double knots[] = {0, 0, 0, 1, 2, 2, 2};
    for (int i = 0; i < curve->GetKnotCount() && i < 7; ++i) curve->GetKnotVector()[i] = knots[i];
    return curve;
}

inline void AddGeometry(QelScene* scene, const std::string& s, QelSurfaceMaterial* material)
{
    QelManager* manager = scene->GetManager();
    QelMesh* cube = AddCube(manager, "Cube" + s);
    QelNode* cubeNode = AddNode(scene, nullptr, "CubeNode" + s, cube);
    cubeNode->AddMaterial(material);

    QelNurbs* nurbs = QelNurbs::Create(manager, ("Nurbs" + s).c_str());
    nurbs->SetOrder(4, 4);
    nurbs->InitControlPoints(4, kQelNurbsOpen, 4, kQelNurbsOpen);
    // Rational: one point weighs twice the others.
    for (int i = 0; i < 16; ++i) nurbs->SetControlPointAt(QelVector4(i % 4, i / 4, (i * 7) % 3, i == 5 ? 2 : 1), i);
    for (int i = 0; i < nurbs->GetUKnotCount(); ++i) nurbs->GetUKnotVector()[i] = i < 4 ? 0 : 1;
    for (int i = 0; i < nurbs->GetVKnotCount(); ++i) nurbs->GetVKnotVector()[i] = i < 4 ? 0 : 1;
    AddNode(scene, nullptr, "NurbsNode" + s, nurbs);

    QelNurbsSurface* surface = QelNurbsSurface::Create(manager, ("Surface" + s).c_str());
    surface->SetOrder(2, 2);
    surface->InitControlPoints(2, kQelNurbsOpen, 2, kQelNurbsOpen);
    for (int i = 0; i < 4; ++i) surface->SetControlPointAt(QelVector4(i % 2, i / 2, 0, 1), i);
    for (int i = 0; i < surface->GetUKnotCount(); ++i) surface->GetUKnotVector()[i] = i < 2 ? 0 : 1;
    for (int i = 0; i < surface->GetVKnotCount(); ++i) surface->GetVKnotVector()[i] = i < 2 ? 0 : 1;
    QelTrimNurbsSurface* trim = QelTrimNurbsSurface::Create(manager, ("Trim" + s).c_str());
    trim->SetNurbsSurface(surface);
    QelBoundary* boundary = QelBoundary::Create(manager, ("Boundary" + s).c_str());
    boundary->AddCurve(AddCurve(manager, "TrimCurve" + s, 0.25));
    trim->BeginTrimRegion();
    trim->AddBoundary(boundary);
    trim->EndTrimRegion();
    AddNode(scene, nullptr, "TrimNode" + s, trim);

    QelPatch* patch = QelPatch::Create(manager, ("Patch" + s).c_str());
    patch->InitControlPoints(4, kQelPatchBezier, 4, kQelPatchBezier);
    for (int i = 0; i < 16; ++i) patch->SetControlPointAt(QelVector4(i % 4, 0.5 * (i % 3), i / 4, 1), i);
    patch->SetStep(6, 5);
    AddNode(scene, nullptr, "PatchNode" + s, patch);

    QelLine* line = QelLine::Create(manager, ("Wire" + s).c_str());
    line->InitControlPoints(4);
    for (int i = 0; i < 4; ++i) {
        line->SetControlPointAt(QelVector4(i, i * i, 0, 1), i);
        line->AddPointIndex(i, i == 1 || i == 3);
    }
    AddNode(scene, nullptr, "WireNode" + s, line);
    AddNode(scene, nullptr, "CurveNode" + s, AddCurve(manager, "Curve" + s, 1.0));
}

// Node attributes of every kind, a skeleton with a skinned, blend-shaped, cached mesh, constraints,
// a character and poses; the skeleton's root is returned for the takes.
inline QelNode* AddRig(QelScene* scene, const std::string& s, QelSurfaceMaterial* material)
{
    QelManager* manager = scene->GetManager();
    AddNode(scene, nullptr, "NullNode" + s, QelNull::Create(manager, ("Null" + s).c_str()));
    for (int type : {kQelMarkerPlain, kQelMarkerOptical, kQelMarkerFKEffector, kQelMarkerIKEffector}) {
        QelMarker* marker = QelMarker::Create(manager, ("Marker" + std::to_string(type) + s).c_str());
        marker->SetType(type);
        AddNode(scene, nullptr, "MarkerNode" + std::to_string(type) + s, marker);
    }
    AddNode(scene, nullptr, "EffectNode" + s, QelCachedEffect::Create(manager, ("Effect" + s).c_str()));
    AddNode(scene, nullptr, "OpticalNode" + s, QelOpticalReference::Create(manager, ("Optical" + s).c_str()));
    QelCamera* camera = QelCamera::Create(manager, ("Camera" + s).c_str());
    camera->Position.Set(QelDouble3(0, 20, 50));
    camera->FocalLength.Set(35.0);
    AddNode(scene, nullptr, "CameraNode" + s, camera);
    AddNode(scene, nullptr, "StereoNode" + s, QelCameraStereo::Create(manager, ("Stereo" + s).c_str()));
    QelCameraSwitcher* switcher = QelCameraSwitcher::Create(manager, ("Switcher" + s).c_str());
    switcher->AddCameraName(("CameraNode" + s).c_str());
    AddNode(scene, nullptr, "SwitcherNode" + s, switcher);
    QelLight* spot = QelLight::Create(manager, ("Spot" + s).c_str());
    spot->LightType.Set(2);
    spot->Intensity.Set(150.0);
    spot->CastShadows.Set(true);
    AddNode(scene, nullptr, "SpotNode" + s, spot);
    QelNode* lod = AddNode(scene, nullptr, "LodNode" + s, QelLODGroup::Create(manager, ("Lod" + s).c_str()));
    AddNode(scene, lod, "LodChild" + s, nullptr);

    QelSkeleton* rootBone = QelSkeleton::Create(manager, ("RootBone" + s).c_str());
    rootBone->SetSkeletonType(kQelSkeletonRoot);
    QelNode* hips = AddNode(scene, nullptr, "Hips" + s, rootBone);
    QelSkeleton* limb = QelSkeleton::Create(manager, ("LimbBone" + s).c_str());
    limb->SetSkeletonType(kQelSkeletonLimbNode);
    QelNode* spine = AddNode(scene, hips, "Spine" + s, limb);
    spine->LclTranslation.Set(QelDouble3(0, 5, 0));
    for (int type : {kQelSkeletonLimb, kQelSkeletonEffector}) {
        QelSkeleton* bone = QelSkeleton::Create(manager, ("Bone" + std::to_string(type) + s).c_str());
        bone->SetSkeletonType(type);
        AddNode(scene, spine, "BoneNode" + std::to_string(type) + s, bone);
    }

    QelMesh* body = AddCube(manager, "Body" + s);
    QelNode* bodyNode = AddNode(scene, nullptr, "BodyNode" + s, body);
    bodyNode->AddMaterial(material);
    QelSkin* skin = QelSkin::Create(manager, ("Skin" + s).c_str());
    body->AddDeformer(skin);
    // Blended skinning, with blend weights of its own for two points.
    skin->SetSkinningType(3);
    skin->AddControlPointIndex(2, 0.5);
    skin->AddControlPointIndex(5, 0.25);
    int bone = 0;
    for (QelNode* link : {hips, spine}) {
        QelCluster* cluster = QelCluster::Create(manager, ("Cluster" + std::to_string(bone) + s).c_str());
        skin->AddCluster(cluster);
        cluster->SetLink(link);
        cluster->SetMode(0);
        for (int i = 0; i < 8; ++i)
            if ((i >> 1 & 1) == bone) cluster->AddIndexAndWeight(i, i % 2 ? 1.0 : 0.75);
        QelAffineMatrix linkMatrix;
        linkMatrix.data[13] = bone * 5.0;
        cluster->SetTransformLinkMatrix(linkMatrix);
        if (bone == 1) {
            // An additive cluster with its associate model, parent matrix and user data.
            cluster->SetMode(2);
            cluster->SetAssociateModel(hips);
            QelAffineMatrix associate, parent;
            associate.data[12] = 2.0;
            parent.data[14] = -3.0;
            cluster->SetTransformAssociateModelMatrix(associate);
            cluster->SetTransformParentMatrix(parent);
            cluster->SetUserData("Tag", "upper");
        }
        ++bone;
    }
    QelBlendShape* blend = QelBlendShape::Create(manager, ("Blend" + s).c_str());
    body->AddDeformer(blend);
    QelBlendShapeChannel* channel = QelBlendShapeChannel::Create(manager, ("Channel" + s).c_str());
    blend->AddBlendShapeChannel(channel);
    for (int t = 0; t < 2; ++t) {
        QelShape* shape = QelShape::Create(manager, ("Target" + std::to_string(t) + s).c_str());
        shape->InitControlPoints(8);
        for (int i = 0; i < 8; ++i) {
            QelVector4 p = body->GetControlPointAt(i);
            if (i == 7) p.y += 1.0 + t;
            shape->SetControlPointAt(p, i);
        }
        channel->AddTargetShape(shape, 50.0 * (t + 1));
    }
    channel->FindProperty("DeformPercent").Set(25.0);
    QelVertexCacheDeformer* cache = QelVertexCacheDeformer::Create(manager, ("Cache" + s).c_str());
    body->AddDeformer(cache);

    QelConstraintParent* parent = QelConstraintParent::Create(manager, ("ParentConstraint" + s).c_str());
    scene->AddMember(parent);
    parent->SetConstrainedObject(bodyNode);
    parent->AddConstraintSource(spine, 75.0);
    QelConstraintPosition* position = QelConstraintPosition::Create(manager, ("PositionConstraint" + s).c_str());
    scene->AddMember(position);
    position->SetConstrainedObject(lod);
    position->AddConstraintSource(hips);
    QelConstraintAim* aim = QelConstraintAim::Create(manager, ("AimConstraint" + s).c_str());
    scene->AddMember(aim);
    aim->SetConstrainedObject(scene->FindNodeByName(("SpotNode" + s).c_str()));
    aim->AddConstraintSource(bodyNode);

    QelConstraintRotation* rotation = QelConstraintRotation::Create(manager, ("RotationConstraint" + s).c_str());
    scene->AddMember(rotation);
    rotation->SetConstrainedObject(spine);
    rotation->AddConstraintSource(hips, 50.0);
    QelConstraintScale* scale = QelConstraintScale::Create(manager, ("ScaleConstraint" + s).c_str());
    scene->AddMember(scale);
    scale->SetConstrainedObject(lod);
    scale->AddConstraintSource(bodyNode);
    QelConstraintSingleChainIK* ik = QelConstraintSingleChainIK::Create(manager, ("ChainConstraint" + s).c_str());
    scene->AddMember(ik);
    ik->SetFirstJointObject(hips);
    ik->SetEndJointObject(spine);
    ik->SetEffectorObject(scene->FindNodeByName(("MarkerNode3" + s).c_str()));
    ik->AddConstraintSource(lod);
    scene->AddMember(QelConstraintCustom::Create(manager, ("CustomConstraint" + s).c_str()));

    const int characterIndex = scene->CreateCharacter(("Hero" + s).c_str());
    QelCharacter* hero = scene->GetCharacter(characterIndex);
    QelCharacterLink link;
    link.mNode = hips;
    link.mOffsetT = QelVector4(1, 2, 3, 1);
    hero->SetCharacterLink(0, link);
    link.mNode = spine;
    link.mOffsetT = QelVector4(0, 0, 0, 1);
    hero->SetCharacterLink(8, link);
    hero->GetControlSet().SetType(1);
    hero->GetControlSet().SetLockPick(true);
    QelControlSetLink controlLink;
    controlLink.mNode = hips;
    hero->GetControlSet().SetControlSetLink(0, controlLink);
    QelControlSetEffector effector;
    effector.mNode = spine;
    hero->GetControlSet().SetEffector(1, effector);
    scene->CreateCharacterPose(("HeroPose" + s).c_str());

    QelPose* bind = QelPose::Create(scene, ("BindPose" + s).c_str());
    bind->SetIsBindPose(true);
    QelMatrix at;
    at.data[13] = 5.0;
    bind->Add(hips, QelMatrix());
    bind->Add(spine, at);
    QelPose* rest = QelPose::Create(scene, ("RestPose" + s).c_str());
    rest->SetIsBindPose(false);
    rest->Add(spine, at, true);

    QelGeometryWeightedMap* map = QelGeometryWeightedMap::Create(manager, ("Map" + s).c_str());
    scene->AddMember(map);
    QelWeightedMapping mapping(8, 8);
    for (int i = 0; i < 8; ++i) mapping.Add(i, 7 - i, 0.5 + i * 0.0625);
    map->SetValues(&mapping);
    return hips;
}

// Materials, textures, media, thumbnails, containers and bindings; the material is returned.
inline QelSurfaceMaterial* AddShading(QelScene* scene, const std::string& s, const std::string& mediaFile)
{
    QelManager* manager = scene->GetManager();
    QelSurfacePhong* phong = QelSurfacePhong::Create(manager, ("Phong" + s).c_str());
    phong->DiffuseColor.Set(QelDouble3(0.8, 0.6, 0.4));
    phong->ShininessExponent.Set(30.0);
    scene->AddMember(phong);
    QelSurfaceLambert* lambert = QelSurfaceLambert::Create(manager, ("Lambert" + s).c_str());
    lambert->EmissiveColor.Set(QelDouble3(0.1, 0.1, 0.2));
    scene->AddMember(lambert);

    QelFileTexture* wood = QelFileTexture::Create(manager, ("Wood" + s).c_str());
    wood->SetFileName(mediaFile.c_str());
    wood->SetAlphaSource(2);
    wood->SetCropping(1, 2, 3, 4);
    scene->AddMember(wood);
    phong->DiffuseColor.ConnectSourceObject(wood);
    QelFileTexture* stone = QelFileTexture::Create(manager, ("Stone" + s).c_str());
    stone->SetFileName(mediaFile.c_str());
    scene->AddMember(stone);
    QelLayeredTexture* layered = QelLayeredTexture::Create(manager, ("Layered" + s).c_str());
    scene->AddMember(layered);
    layered->GetRootProperty().ConnectSourceObject(wood);
    layered->GetRootProperty().ConnectSourceObject(stone);
    layered->SetTextureBlendMode(0, 1);
    layered->SetTextureAlpha(0, 0.5);
    layered->SetTextureBlendMode(1, 12);
    lambert->DiffuseColor.ConnectSourceObject(layered);
    scene->AddMember(QelProceduralTexture::Create(manager, ("Noise" + s).c_str()));

    QelVideo* video = QelVideo::Create(manager, ("Clip" + s).c_str());
    video->SetFileName(mediaFile.c_str());
    scene->AddMember(video);
    wood->GetRootProperty().ConnectSourceObject(video);

    QelThumbnail* thumbnail = QelThumbnail::Create(manager, ("Thumb" + s).c_str());
    thumbnail->SetDataFormat(0);
    thumbnail->SetSize(QelThumbnail::kSize64);
    std::string image(size_t(thumbnail->GetSizeInBytes()), '\0');
    for (size_t i = 0; i < image.size(); ++i) image[i] = char(i * 7);
    thumbnail->SetThumbnailImage(reinterpret_cast<const uint8_t*>(image.data()));
    scene->AddMember(thumbnail);

    QelContainer* container = QelContainer::Create(manager, ("Box" + s).c_str());
    container->CreateProperty("Label", QelGetStandardDataType(kQelDataTypeZString), "a label").Set(QelString("boxed"));
    scene->AddMember(container);

    QelImplementation* implementation = QelImplementation::Create(manager, ("Impl" + s).c_str());
    scene->AddMember(implementation);
    implementation->RenderAPI.Set(QelString("OpenGL"));
    QelBindingTable* table = implementation->AddNewTable(("Table" + s).c_str(), "shader");
    QelBindingTableEntry& entry = table->AddNewEntry();
    entry.SetSource("Diffuse");
    entry.SetDestination("diffuseColour");
    entry.SetEntryType(kQelPropertyEntry, true);
    entry.SetEntryType(kQelSemanticEntry, false);
    implementation->AddNewBindingOperator(("Op" + s).c_str(), "AddOp");
    phong->AddImplementation(implementation);
    return phong;
}

inline void AddSelections(QelScene* scene, const std::string& s)
{
    QelManager* manager = scene->GetManager();
    QelNode* cube = scene->FindNodeByName(("CubeNode" + s).c_str());
    QelNode* hips = scene->FindNodeByName(("Hips" + s).c_str());
    QelSelectionNode* picked = QelSelectionNode::Create(manager, ("Picked" + s).c_str());
    scene->AddMember(picked);
    picked->SetSelectionObject(cube);
    picked->VertexIndexArray.Add(1);
    picked->EdgeIndexArray.Add(2);
    picked->PolygonIndexArray.Add(4);
    picked->PolygonIndexArray.Add(5);
    QelSelectionSet* set = QelSelectionSet::Create(manager, ("Set" + s).c_str());
    scene->AddMember(set);
    set->AddMember(picked);
    set->AddMember(hips);
    QelCollection* collection = QelCollection::Create(manager, ("Group" + s).c_str());
    scene->AddMember(collection);
    collection->AddMember(cube);
    QelDisplayLayer* layer = QelDisplayLayer::Create(manager, ("Layer" + s).c_str());
    scene->AddMember(layer);
    layer->AddMember(hips);
    layer->Color.Set(QelDouble3(0.2, 0.4, 0.6));
}

// Two takes: "Walk" with a base and an additive layer moving the hips, "Idle" turning the spine.
inline void AddTakes(QelScene* scene, QelNode* hips, const std::string& s)
{
    QelNode* spine = hips->GetChild(0);
    auto key = [](QelAnimCurve* curve, double seconds, float value, uint32_t interpolation) {
        const int index = curve->KeyAdd(Seconds(seconds), QelAnimCurveKey(Seconds(seconds), value));
        curve->KeySetInterpolation(index, interpolation);
    };
    if (!scene->FindAnimStack("Walk")) scene->CreateAnimStack("Walk");
    QelAnimStack* walk = scene->FindAnimStack("Walk");
    QelAnimLayer* base = walk->GetLayer(0);
    if (walk->GetLayerCount() < 2) {
        QelAnimLayer* extra = QelAnimLayer::Create(scene->GetManager(), "Additive");
        walk->AddMember(extra);
        extra->Weight.Set(50.0);
    }
    QelAnimLayer* additive = walk->GetLayer(1);
    QelAnimCurve* x = hips->LclTranslation.GetCurve(base, "Lcl Translation", "X", true);
    key(x, 0, 0.0f, 8);
    key(x, 1, 10.0f, 8);
    key(x, 2, 0.0f, 4);
    QelAnimCurve* y = hips->LclTranslation.GetCurve(additive, "Lcl Translation", "Y", true);
    key(y, 0.5, 1.5f, 2);
    walk->LocalStop.Set(Seconds(2));
    walk->ReferenceStop.Set(Seconds(2));
    if (!scene->FindAnimStack("Idle")) scene->CreateAnimStack("Idle");
    QelAnimStack* idle = scene->FindAnimStack("Idle");
    QelAnimCurve* turn = spine->LclRotation.GetCurve(idle->GetLayer(0), "Lcl Rotation", "Z", true);
    key(turn, 0, 0.0f, 8);
    key(turn, 3, 45.0f, 8);
    idle->LocalStop.Set(Seconds(3));
    idle->ReferenceStop.Set(Seconds(3));
    (void)s;
}

// One copy of everything, names ending in the suffix; mediaFile is an existing file the textures
// and the video name.
inline void AddFullScene(QelScene* scene, const std::string& suffix, const std::string& mediaFile)
{
    QelSurfaceMaterial* material = AddShading(scene, suffix, mediaFile);
    AddGeometry(scene, suffix, material);
    QelNode* hips = AddRig(scene, suffix, material);
    AddSelections(scene, suffix);
    AddTakes(scene, hips, suffix);
}

} // namespace QelFullScene
