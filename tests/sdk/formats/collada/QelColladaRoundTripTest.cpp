// COLLADA documents written the way common exporters write them: each is read with the counts it
// holds, and written and read again gives the same scene.
#include "QelColladaWriterTestSupport.h"

#include "sdk/geometry/QelLine.h"
#include "sdk/scene/QelDisplayLayer.h"

#include <cstring>
#include <functional>
#include <regex>
#include <set>
#include <tuple>

namespace {

// What a scene holds, as a round trip must keep it.
struct DaeTally {
    int nodes = 0;
    int meshes = 0;
    int polygons = 0;
    int triangles = 0; // the polygons' triangles, as a triangulating write gives them
    int vertices = 0;
    int lines = 0;
    int materials = 0;
    int textures = 0;
    int lights = 0;
    int cameras = 0;
    int skins = 0;
    int clusters = 0;
    int blendShapes = 0;
    int curves = 0;
    int keys = 0;
    double positions = 0.0; // sum of every control point's coordinates
    double keyTimes = 0.0;
    double keyValues = 0.0;
    double placements = 0.0; // sum of the entries of every node's global transform at time 0
    double films = 0.0;      // sum of every camera's film width and height

    std::string Counts() const
    {
        std::ostringstream out;
        out << "nodes " << nodes << " meshes " << meshes << " polygons " << polygons << " triangles " << triangles
            << " vertices " << vertices << " lines " << lines << " materials " << materials << " textures " << textures
            << " lights " << lights << " cameras " << cameras << " skins " << skins << " clusters " << clusters
            << " blend shapes " << blendShapes << " curves " << curves << " keys " << keys;
        return out.str();
    }
};

} // namespace

class ColladaRoundTripTest : public ColladaWriterTest {
public:
    // Counts what the nodes below the scene's root reach, each object once.
    static DaeTally Tally(QelScene* in)
    {
        DaeTally tally;
        std::set<QelObject*> seen;
        std::vector<QelNode*> pending{in->GetRootNode()};
        while (!pending.empty()) {
            QelNode* node = pending.back();
            pending.pop_back();
            for (int i = 0; i < node->GetChildCount(); ++i) pending.push_back(node->GetChild(i));
            if (node == in->GetRootNode()) continue;
            ++tally.nodes;
            const QelAffineMatrix& global = node->EvaluateGlobalTransform(QelTime(0));
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) tally.placements += global.Get(i, j);
            for (int m = 0; m < node->GetMaterialCount(); ++m)
                if (seen.insert(node->GetMaterial(m)).second) ++tally.materials;
            for (int a = 0; a < node->GetNodeAttributeCount(); ++a) {
                QelNodeAttribute* attribute = node->GetNodeAttributeByIndex(a);
                if (!seen.insert(attribute).second) continue;
                if (QelCast<QelLight>(attribute)) ++tally.lights;
                if (QelCamera* camera = QelCast<QelCamera>(attribute)) {
                    ++tally.cameras;
                    tally.films += camera->GetFilmWidth() + camera->GetFilmHeight();
                }
                if (QelLine* line = QelCast<QelLine>(attribute)) tally.lines += line->GetEndPointCount();
                QelMesh* mesh = QelCast<QelMesh>(attribute);
                if (!mesh) continue;
                ++tally.meshes;
                tally.polygons += mesh->GetPolygonCount();
                // Points and edges give no triangle.
                for (int p = 0; p < mesh->GetPolygonCount(); ++p) tally.triangles += std::max(0, mesh->GetPolygonSize(p) - 2);
                tally.vertices += mesh->GetControlPointsCount();
                for (int i = 0; i < mesh->GetControlPointsCount(); ++i) {
                    const QelVector4 point = mesh->GetControlPointAt(i);
                    tally.positions += point.x + point.y + point.z;
                }
                for (int d = 0; d < mesh->GetDeformerCount(kQelDeformerSkin); ++d) {
                    ++tally.skins;
                    tally.clusters += static_cast<QelSkin*>(mesh->GetDeformer(d, kQelDeformerSkin))->GetClusterCount();
                }
                tally.blendShapes += mesh->GetDeformerCount(kQelDeformerBlendShape);
            }
        }
        for (QelFileTexture* texture : AllIn<QelFileTexture>(in)) tally.textures += texture->GetDestinationObjectCount<QelObject>() > 0;
        for (QelAnimCurve* curve : AllIn<QelAnimCurve>(in)) {
            if (curve->KeyGetCount() == 0) continue;
            ++tally.curves;
            tally.keys += curve->KeyGetCount();
            for (int k = 0; k < curve->KeyGetCount(); ++k) {
                tally.keyTimes += curve->KeyGetTime(k).GetSeconds();
                tally.keyValues += curve->KeyGetValue(k);
            }
        }
        return tally;
    }

    static std::string Fixed(double value)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.3f", std::abs(value) < 5e-4 ? 0.0 : value);
        return buffer;
    }
    static std::string Fixed(const QelDouble3& value)
    {
        return Fixed(value[0]) + "," + Fixed(value[1]) + "," + Fixed(value[2]);
    }
    static std::string FileOf(QelObject* object)
    {
        QelFileTexture* texture = QelCast<QelFileTexture>(object);
        if (!texture) return "-";
        const std::string path = texture->GetFileName();
        return texture->GetName() + std::string(":") + path.substr(path.find_last_of("/\\") + 1) + "@" +
               texture->UVSet.Get<QelString>().Buffer();
    }
    // What a triangulating write keeps of each mesh: the distinct corners, each as its position,
    // material and the values of every layer; and the node tree, the materials, lights, cameras
    // and curves. One line each, sorted where the order is not the document's.
    static std::string Fingerprint(QelScene* in, bool withCurves = true)
    {
        std::vector<std::string> lines;
        std::set<QelObject*> seen;
        std::function<void(QelNode*, int)> walk = [&](QelNode* node, int depth) {
            std::string line = std::string(size_t(depth), ' ') + node->GetName();
            const QelAffineMatrix& global = node->EvaluateGlobalTransform(QelTime(0));
            line += " at " + Fixed(QelDouble3(global.Get(3, 0), global.Get(3, 1), global.Get(3, 2))) + " x " +
                    Fixed(QelDouble3(global.Get(0, 0), global.Get(0, 1), global.Get(0, 2)));
            line += " visibility " + Fixed(node->Visibility.Get<double>());
            if (node->GetDestinationObjectCount<QelDisplayLayer>() > 0)
                line += std::string(" layer ") + node->GetDestinationObject<QelDisplayLayer>(0)->GetName();
            for (int m = 0; m < node->GetMaterialCount(); ++m) {
                QelObject* object = node->GetMaterial(m);
                line += std::string(" material ") + object->GetName();
                QelSurfaceLambert* material = QelCast<QelSurfaceLambert>(object);
                if (!material || !seen.insert(material).second) continue;
                // Only the product says how much light passes.
                QelDouble3 transparency = material->TransparentColor.Get<QelDouble3>();
                for (int i = 0; i < 3; ++i) transparency[i] *= material->TransparencyFactor.Get<double>();
                std::string shading = std::string("material ") + material->GetName() + " " +
                                      material->ShadingModel.Get<QelString>().Buffer() + " diffuse " +
                                      Fixed(material->DiffuseColor.Get<QelDouble3>()) + " " +
                                      FileOf(material->DiffuseColor.GetSourceObject()) + " transparency " + Fixed(transparency);
                shading += " emissive " + Fixed(material->EmissiveColor.Get<QelDouble3>()) + " ambient " +
                           Fixed(material->AmbientColor.Get<QelDouble3>()) + " textured";
                for (const char* channel : QelSurfaceMaterial::ChannelNames) {
                    const QelProperty property = material->FindProperty(channel);
                    const int count = property.IsValid() ? property.GetSourceObjectCount(QelFileTexture::ClassId) : 0;
                    if (count > 0) shading += std::string(" ") + channel;
                    for (int t = 0; t < count; ++t) shading += " " + FileOf(property.GetSourceObject(QelFileTexture::ClassId, t));
                }
                if (QelSurfacePhong* phong = QelCast<QelSurfacePhong>(material))
                    shading += " specular " + Fixed(phong->SpecularColor.Get<QelDouble3>()) + " shininess " +
                               Fixed(phong->ShininessExponent.Get<double>());
                lines.push_back(shading);
            }
            for (int a = 0; a < node->GetNodeAttributeCount(); ++a) {
                QelNodeAttribute* attribute = node->GetNodeAttributeByIndex(a);
                if (QelLight* light = QelCast<QelLight>(attribute))
                    line += " light " + std::to_string(light->LightType.Get<int>()) + " " +
                            Fixed(light->Color.Get<QelDouble3>()) + " " + Fixed(light->Intensity.Get<double>()) + " " +
                            Fixed(light->OuterAngle.Get<double>()) + " decay " + std::to_string(light->DecayType.Get<int>());
                if (QelCamera* camera = QelCast<QelCamera>(attribute))
                    line += " camera " + std::to_string(camera->CameraProjectionType.Get<int>()) + " " +
                            Fixed(camera->NearPlane.Get<double>()) + " " + Fixed(camera->FarPlane.Get<double>()) + " " +
                            Fixed(camera->FieldOfView.Get<double>()) + " " + Fixed(camera->OrthoZoom.Get<double>());
                QelMesh* mesh = QelCast<QelMesh>(attribute);
                if (!mesh || !seen.insert(mesh).second) continue;
                line += " mesh";
                for (int d = 0; d < mesh->GetDeformerCount(kQelDeformerSkin); ++d) {
                    QelSkin* skin = static_cast<QelSkin*>(mesh->GetDeformer(d, kQelDeformerSkin));
                    for (int c = 0; c < skin->GetClusterCount(); ++c) {
                        QelCluster* cluster = skin->GetCluster(c);
                        double weights = 0.0;
                        for (int i = 0; i < cluster->GetIndexCount(); ++i)
                            weights += cluster->GetIndexes()[i] * cluster->GetWeights()[i];
                        double bind = 0.0;
                        const QelAffineMatrix link = cluster->GetTransformLinkMatrix();
                        const QelAffineMatrix transform = cluster->GetTransformMatrix();
                        for (int i = 0; i < 16; ++i) bind += link.data[i] + transform.data[i];
                        line += std::string(" cluster ") + (cluster->GetLink() ? cluster->GetLink()->GetName() : "-") + " " +
                                std::to_string(cluster->GetIndexCount()) + " " + Fixed(weights) + " " + Fixed(bind);
                    }
                }
                for (int b = 0; b < mesh->GetDeformerCount(kQelDeformerBlendShape); ++b) {
                    QelBlendShape* blendShape = static_cast<QelBlendShape*>(mesh->GetDeformer(b, kQelDeformerBlendShape));
                    for (int c = 0; c < blendShape->GetBlendShapeChannelCount(); ++c) {
                        QelBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
                        line += " channel " + Fixed(channel->DeformPercent.Get<double>()) + " targets";
                        for (int t = 0; t < channel->GetTargetShapeCount(); ++t) {
                            double sum = 0.0;
                            QelShape* shape = channel->GetTargetShape(t);
                            for (int i = 0; i < shape->GetControlPointsCount(); ++i)
                                sum += shape->GetControlPointAt(i).x + shape->GetControlPointAt(i).y + shape->GetControlPointAt(i).z;
                            line += " " + Fixed(sum);
                        }
                    }
                }
                std::set<std::string> corners;
                QelLayerElementMaterial* materials = mesh->GetLayer(0) ? mesh->GetLayer(0)->GetMaterials() : nullptr;
                for (int p = 0; p < mesh->GetPolygonCount(); ++p)
                    for (int v = 0; v < mesh->GetPolygonSize(p); ++v) {
                        const QelVector4 point = mesh->GetControlPointAt(mesh->GetPolygonVertex(p, v));
                        std::string corner = Fixed(QelDouble3(point.x, point.y, point.z));
                        if (materials) {
                            const int index = materials->GetMappingMode() == QelMappingMode::AllSame
                                                  ? materials->GetIndexArray()->GetAt<int>(0)
                                                  : materials->GetIndexArray()->GetAt<int>(p);
                            QelObject* material = index >= 0 && index < node->GetMaterialCount() ? node->GetMaterial(index) : nullptr;
                            corner += std::string(" @") + (material ? material->GetName() : "none");
                        }
                        // UV sets by their order: the writer's texture pass packs them into the first layers.
                        int uvSet = 0;
                        std::string uvText;
                        for (int l = 0; l < mesh->GetLayerCount(); ++l) {
                            QelLayer* layer = mesh->GetLayer(l);
                            if (QelLayerElementNormal* normals = layer->GetNormals()) {
                                const QelVector4 n = At<QelVector4>(mesh, normals, p, v);
                                corner += " n" + std::to_string(l) + " " + Fixed(QelDouble3(n.x, n.y, n.z));
                            }
                            for (QelLayerElement* frame : {static_cast<QelLayerElement*>(layer->GetTangents()),
                                                           static_cast<QelLayerElement*>(layer->GetBinormals())}) {
                                if (!frame) continue;
                                const QelVector4 t = At<QelVector4>(mesh, frame, p, v);
                                corner += std::string(frame == layer->GetTangents() ? " t" : " b") + std::to_string(l) + " " +
                                          Fixed(QelDouble3(t.x, t.y, t.z));
                            }
                            if (QelLayerElementUV* uvs = layer->GetUVs()) {
                                const QelVector2 uv = At<QelVector2>(mesh, uvs, p, v);
                                uvText += " uv" + std::to_string(uvSet++) + " " + Fixed(uv.x) + "," + Fixed(uv.y);
                            }
                            if (QelLayerElementVertexColor* colors = layer->GetVertexColors()) {
                                const QelColor c = At<QelColor>(mesh, colors, p, v);
                                corner += " c" + std::to_string(l) + " " + Fixed(QelDouble3(c[0], c[1], c[2])) + "," + Fixed(c[3]);
                            }
                        }
                        corners.insert(corner + uvText);
                    }
                for (const std::string& corner : corners) lines.push_back(node->GetName() + std::string(" corner ") + corner);
            }
            lines.push_back(line);
            for (int i = 0; i < node->GetChildCount(); ++i) walk(node->GetChild(i), depth + 1);
        };
        const QelGlobalSettings* settings = in->GetGlobalSettings();
        lines.push_back("unit " + Fixed(settings->GetSystemUnit().GetScaleFactor()) + " up " +
                        std::to_string(settings->GetAxisSystem().GetUpAxis() * settings->GetAxisSystem().GetUpSign()) +
                        " ambient " + Fixed(QelDouble3(settings->GetAmbientColor()[0], settings->GetAmbientColor()[1],
                                                       settings->GetAmbientColor()[2])));
        walk(in->GetRootNode(), 0);
        // Where each take leaves every node at its end, a second in.
        std::vector<std::string> poses;
        QelAnimStack* current = in->GetCurrentAnimationStack();
        for (QelAnimStack* stack : AllIn<QelAnimStack>(in)) {
            in->SetCurrentAnimationStack(stack);
            std::string pose = std::string("take ") + stack->GetName();
            std::function<void(QelNode*)> place = [&](QelNode* node) {
                QelTime time;
                time.SetSeconds(1.0);
                const QelAffineMatrix& global = node->EvaluateGlobalTransform(time);
                pose += std::string(" ") + node->GetName() + " " +
                        Fixed(QelDouble3(global.Get(3, 0), global.Get(3, 1), global.Get(3, 2)));
                for (int i = 0; i < node->GetChildCount(); ++i) place(node->GetChild(i));
            };
            place(in->GetRootNode());
            poses.push_back(pose);
        }
        in->SetCurrentAnimationStack(current);
        std::sort(poses.begin(), poses.end());
        lines.insert(lines.end(), poses.begin(), poses.end());
        std::vector<std::string> curves;
        for (QelAnimCurve* curve : AllIn<QelAnimCurve>(in)) {
            if (curve->KeyGetCount() == 0) continue;
            std::string line = "curve";
            for (int k = 0; k < curve->KeyGetCount(); ++k)
                line += " " + Fixed(curve->KeyGetTime(k).GetSeconds()) + ":" + Fixed(curve->KeyGetValue(k)) + "/" +
                        std::to_string(curve->KeyGetInterpolation(k)) + " " + Fixed(curve->KeyGetLeftSlope(k)) + "," +
                        Fixed(curve->KeyGetRightSlope(k));
            curves.push_back(line);
        }
        std::sort(curves.begin(), curves.end());
        if (withCurves) lines.insert(lines.end(), curves.begin(), curves.end());
        std::string out;
        for (const std::string& line : lines) out += line + "\n";
        return out;
    }

    // The ids the written document repeats: an id names one element of the whole document.
    static std::vector<std::string> RepeatedIds(xmlNode* element)
    {
        std::map<std::string, int> counts;
        ForEachElement(element, [&](xmlNode* current) {
            if (xmlHasProp(current, reinterpret_cast<const xmlChar*>("id"))) ++counts[Attr(current, "id")];
        });
        std::vector<std::string> repeated;
        for (const auto& [id, count] : counts)
            if (count > 1) repeated.push_back(id);
        return repeated;
    }

    // The ids of the written document that are not NCNames. A clip's id is left out: the reader
    // names a take by it, so it keeps the take's name ("Take 001" of every document read).
    static std::vector<std::string> IdsNotNCNames(xmlNode* element)
    {
        std::vector<std::string> out;
        ForEachElement(element, [&](xmlNode* current) {
            const bool clip = std::string(reinterpret_cast<const char*>(current->name)) == "animation_clip";
            if (!clip && xmlHasProp(current, reinterpret_cast<const xmlChar*>("id")) && !IsNCName(Attr(current, "id")))
                out.push_back(Attr(current, "id"));
        });
        return out;
    }

    // The nodes whose children are out of the schema's order: transforms, instances, nodes, extras.
    static std::vector<std::string> NodesOutOfOrder(xmlNode* element)
    {
        std::vector<std::string> out;
        ForEachElement(element, [&](xmlNode* current) {
            int last = 0;
            bool ordered = true;
            for (const std::string& name : ChildNames(current)) {
                const int rank = name == "extra" ? 3 : name == "node" ? 2 : name.rfind("instance_", 0) == 0 ? 1 : 0;
                ordered = ordered && rank >= last;
                last = std::max(last, rank);
            }
            if (!ordered && std::string(reinterpret_cast<const char*>(current->name)) == "node")
                out.push_back(Attr(current, "name"));
        });
        return out;
    }

    // Reads the document, checks what it holds, writes it and reads it back; the tallies of both reads.
    void RoundTrip(const std::string& document, const DaeTally& expected, DaeWriterOptions options)
    {
        ASSERT_TRUE(Read(document));
        ASSERT_EQ(status.GetCode(), 0) << status.GetErrorString();
        const DaeTally first = Tally(scene);
        EXPECT_EQ(first.Counts(), expected.Counts());
        EXPECT_NEAR(first.positions, expected.positions, 1e-6);
        const std::string held = Fingerprint(scene, !options.singleMatrix);
        ASSERT_NE(Export(options), "<failed>");
        EXPECT_EQ(RepeatedIds(xmlDocGetRootElement(this->document)), std::vector<std::string>{});
        EXPECT_EQ(IdsNotNCNames(xmlDocGetRootElement(this->document)), std::vector<std::string>{});
        EXPECT_EQ(NodesOutOfOrder(xmlDocGetRootElement(this->document)), std::vector<std::string>{});
        ReadBack();
        const DaeTally again = Tally(back);
        DaeTally wanted = first;
        if (options.triangulate) wanted.polygons = first.triangles;
        if (options.singleMatrix) {
            // Sampled at the frame rate: the curves are the transform's nine and their keys the samples.
            wanted.curves = again.curves;
            wanted.keys = again.keys;
        }
        EXPECT_EQ(again.Counts(), wanted.Counts()) << text;
        EXPECT_NEAR(again.positions, first.positions, 1e-4);
        EXPECT_NEAR(again.placements, first.placements, 1e-3);
        EXPECT_NEAR(again.films, first.films, 1e-3);
        EXPECT_EQ(Fingerprint(back, !options.singleMatrix), held);
        if (!options.singleMatrix) {
            EXPECT_NEAR(again.keyTimes, first.keyTimes, 1e-4);
            EXPECT_NEAR(again.keyValues, first.keyValues, 1e-3);
        }
    }

    // The round trip with the writer plain and with its default options, each from a fresh start;
    // check looks at what came back each time.
    void RoundTripEachWay(const std::string& document, const DaeTally& expected,
                          const std::function<void()>& check = {})
    {
        for (const DaeWriterOptions options : {DaeWriterOptions{}, DaeWriterOptions{true, true, 30.0}}) {
            SCOPED_TRACE(options.singleMatrix ? "defaults" : "plain");
            RoundTrip(document, expected, options);
            if (check) check();
            Reset();
        }
    }
};

namespace {

constexpr const char* kHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                              "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">";

// A DCC tool: a centimetre, Y-up document; a box of quads and triangles in two polylists with
// normals and two UV sets at their own offsets, phong and lambert effects (a texture through
// surface and sampler parameters, transparency in both opaque modes), a camera, every light kind,
// and nested animations with tangents in one clip.
const std::string kDccDocument = std::string(kHead) + R"dae(
<asset><contributor><authoring_tool>DCC 2018</authoring_tool></contributor><unit meter="0.01" name="centimeter"/><up_axis>Y_UP</up_axis></asset>
<library_cameras><camera id="cameraShape1" name="cameraShape1"><optics><technique_common><perspective>
 <xfov sid="HFOV">37.8</xfov><aspect_ratio>1.5</aspect_ratio><znear sid="near_clip">0.1</znear><zfar sid="far_clip">1000</zfar>
</perspective></technique_common><technique profile="DCC"><film_fit>0</film_fit></technique></optics></camera></library_cameras>
<library_lights>
 <light id="sunShape" name="sunShape"><technique_common><directional><color>1 1 1</color></directional></technique_common></light>
 <light id="pointShape" name="pointShape"><technique_common><point><color>1 0.5 0.5</color><constant_attenuation>1</constant_attenuation>
  <linear_attenuation>0</linear_attenuation><quadratic_attenuation>0.01</quadratic_attenuation></point></technique_common></light>
 <light id="spotShape" name="spotShape"><technique_common><spot><color>1 1 1</color><constant_attenuation>1</constant_attenuation>
  <falloff_angle>40</falloff_angle><falloff_exponent>0</falloff_exponent></spot></technique_common></light>
 <light id="ambientShape" name="ambientShape"><technique_common><ambient><color>0.1 0.1 0.1</color></ambient></technique_common></light>
</library_lights>
<library_images><image id="file1" name="file1"><init_from>file:///C:/maps/brick%20wall.png</init_from></image></library_images>
<library_materials>
 <material id="brickSG" name="brick"><instance_effect url="#brick-fx"/></material>
 <material id="plainSG" name="plain"><instance_effect url="#plain-fx"/></material>
</library_materials>
<library_effects>
 <effect id="brick-fx"><profile_COMMON>
  <newparam sid="file1-surface"><surface type="2D"><init_from>file1</init_from></surface></newparam>
  <newparam sid="file1-sampler"><sampler2D><source>file1-surface</source></sampler2D></newparam>
  <technique sid="common"><phong>
   <emission><color>0 0 0 1</color></emission><ambient><color>0 0 0 1</color></ambient>
   <diffuse><texture texture="file1-sampler" texcoord="TEX0"/></diffuse>
   <specular><color>0.5 0.5 0.5 1</color></specular><shininess><float>20</float></shininess>
   <reflective><color>0 0 0 1</color></reflective><reflectivity><float>0.5</float></reflectivity>
   <transparent opaque="RGB_ZERO"><color>0 0 0 1</color></transparent><transparency><float>1</float></transparency>
  </phong></technique>
 </profile_COMMON><extra><technique profile="DCC"><bump/></technique></extra></effect>
 <effect id="plain-fx"><profile_COMMON><technique sid="common"><lambert><diffuse><color>0.2 0.4 0.6 1</color></diffuse>
  <transparent opaque="A_ONE"><color>1 1 1 0.75</color></transparent></lambert></technique></profile_COMMON></effect>
</library_effects>
<library_geometries>
 <geometry id="boxShape" name="boxShape"><mesh>
  <source id="boxShape-positions" name="position"><float_array id="boxShape-positions-array" count="24">-1 -1 1 1 -1 1 -1 1 1 1 1 1 -1 1 -1 1 1 -1 -1 -1 -1 1 -1 -1</float_array>
   <technique_common><accessor source="#boxShape-positions-array" count="8" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
  <source id="boxShape-normals" name="normal"><float_array id="boxShape-normals-array" count="18">0 0 1 0 1 0 0 0 -1 0 -1 0 1 0 0 -1 0 0</float_array>
   <technique_common><accessor source="#boxShape-normals-array" count="6" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
  <source id="boxShape-map1" name="map1"><float_array id="boxShape-map1-array" count="8">0 0 1 0 0 1 1 1</float_array>
   <technique_common><accessor source="#boxShape-map1-array" count="4" stride="2"><param name="S" type="float"/><param name="T" type="float"/></accessor></technique_common></source>
  <source id="boxShape-map2" name="map2"><float_array id="boxShape-map2-array" count="12">0 0 0 0.5 0 0 0 0.5 0 0.5 0.5 0</float_array>
   <technique_common><accessor source="#boxShape-map2-array" count="4" stride="3"><param name="S" type="float"/><param name="T" type="float"/><param name="P" type="float"/></accessor></technique_common></source>
  <vertices id="boxShape-vertices"><input semantic="POSITION" source="#boxShape-positions"/></vertices>
  <polylist material="brickSG" count="4">
   <input semantic="VERTEX" source="#boxShape-vertices" offset="0"/><input semantic="NORMAL" source="#boxShape-normals" offset="1"/>
   <input semantic="TEXCOORD" source="#boxShape-map1" offset="2" set="0"/><input semantic="TEXCOORD" source="#boxShape-map2" offset="3" set="1"/>
   <vcount>4 3 3 4</vcount>
   <p>0 0 0 0 1 0 1 1 3 0 3 3 2 0 2 2  2 1 0 0 3 1 1 1 5 1 3 3  2 1 0 0 5 1 3 3 4 1 2 2  4 2 0 0 5 2 1 1 7 2 3 3 6 2 2 2</p>
  </polylist>
  <polylist material="plainSG" count="2">
   <input semantic="VERTEX" source="#boxShape-vertices" offset="0"/><input semantic="NORMAL" source="#boxShape-normals" offset="1"/>
   <input semantic="TEXCOORD" source="#boxShape-map1" offset="2" set="0"/><input semantic="TEXCOORD" source="#boxShape-map2" offset="3" set="1"/>
   <vcount>4 4</vcount>
   <p>6 3 0 0 7 3 1 1 1 3 3 3 0 3 2 2  1 4 0 0 7 4 1 1 5 4 3 3 3 4 2 2</p>
  </polylist>
 </mesh><extra><technique profile="DCC"><double_sided>1</double_sided></technique></extra></geometry>
</library_geometries>
<library_animations>
 <animation id="box-anim" name="box">
  <animation id="box-translate.X">
   <source id="box-tx-input"><float_array id="box-tx-input-array" count="3">0 1 2</float_array><technique_common><accessor source="#box-tx-input-array" count="3"><param name="TIME" type="float"/></accessor></technique_common></source>
   <source id="box-tx-output"><float_array id="box-tx-output-array" count="3">1 4 1</float_array><technique_common><accessor source="#box-tx-output-array" count="3"><param name="X" type="float"/></accessor></technique_common></source>
   <source id="box-tx-intan"><float_array id="box-tx-intan-array" count="6">-0.33 1 0.67 4 1.67 1</float_array><technique_common><accessor source="#box-tx-intan-array" count="3" stride="2"><param name="X" type="float"/><param name="Y" type="float"/></accessor></technique_common></source>
   <source id="box-tx-outtan"><float_array id="box-tx-outtan-array" count="6">0.33 1 1.33 4 2.33 1</float_array><technique_common><accessor source="#box-tx-outtan-array" count="3" stride="2"><param name="X" type="float"/><param name="Y" type="float"/></accessor></technique_common></source>
   <source id="box-tx-interp"><Name_array id="box-tx-interp-array" count="3">BEZIER BEZIER BEZIER</Name_array><technique_common><accessor source="#box-tx-interp-array" count="3"><param name="INTERPOLATION" type="Name"/></accessor></technique_common></source>
   <sampler id="box-tx-sampler"><input semantic="INPUT" source="#box-tx-input"/><input semantic="OUTPUT" source="#box-tx-output"/>
    <input semantic="IN_TANGENT" source="#box-tx-intan"/><input semantic="OUT_TANGENT" source="#box-tx-outtan"/><input semantic="INTERPOLATION" source="#box-tx-interp"/></sampler>
   <channel source="#box-tx-sampler" target="box/translate.X"/>
  </animation>
  <animation id="box-rotateZ.ANGLE">
   <source id="box-rz-input"><float_array id="box-rz-input-array" count="4">0 0.5 1 2</float_array><technique_common><accessor source="#box-rz-input-array" count="4"><param name="TIME" type="float"/></accessor></technique_common></source>
   <source id="box-rz-output"><float_array id="box-rz-output-array" count="4">30 90 180 360</float_array><technique_common><accessor source="#box-rz-output-array" count="4"><param name="ANGLE" type="float"/></accessor></technique_common></source>
   <source id="box-rz-interp"><Name_array id="box-rz-interp-array" count="4">LINEAR LINEAR STEP LINEAR</Name_array><technique_common><accessor source="#box-rz-interp-array" count="4"><param name="INTERPOLATION" type="Name"/></accessor></technique_common></source>
   <sampler id="box-rz-sampler"><input semantic="INPUT" source="#box-rz-input"/><input semantic="OUTPUT" source="#box-rz-output"/><input semantic="INTERPOLATION" source="#box-rz-interp"/></sampler>
   <channel source="#box-rz-sampler" target="box/rotateZ.ANGLE"/>
  </animation>
 </animation>
</library_animations>
<library_animation_clips><animation_clip id="walk" start="0" end="2"><instance_animation url="#box-anim"/></animation_clip></library_animation_clips>
<library_visual_scenes><visual_scene id="VisualSceneNode" name="untitled">
 <node id="box" name="box" type="NODE"><translate sid="translate">1 2 3</translate><rotate sid="rotateZ">0 0 1 30</rotate>
  <rotate sid="rotateY">0 1 0 20</rotate><rotate sid="rotateX">1 0 0 10</rotate><scale sid="scale">1 2 1</scale>
  <instance_geometry url="#boxShape"><bind_material><technique_common>
   <instance_material symbol="brickSG" target="#brickSG"><bind_vertex_input semantic="TEX0" input_semantic="TEXCOORD" input_set="0"/></instance_material>
   <instance_material symbol="plainSG" target="#plainSG"/>
  </technique_common></bind_material></instance_geometry></node>
 <node id="camera1" name="camera1"><translate sid="translate">0 0 10</translate><instance_camera url="#cameraShape1"/></node>
 <node id="sun" name="sun"><rotate sid="rotateX">1 0 0 -45</rotate><instance_light url="#sunShape"/></node>
 <node id="bulb" name="bulb"><translate sid="translate">0 5 0</translate><instance_light url="#pointShape"/></node>
 <node id="spot" name="spot"><translate sid="translate">0 5 5</translate><rotate sid="rotateX">1 0 0 -90</rotate><instance_light url="#spotShape"/></node>
 <node id="ambientLight1" name="ambientLight1"><instance_light url="#ambientShape"/></node>
</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#VisualSceneNode"/></scene></COLLADA>)dae";

// A Blender-like document: metres, Z up, a 0/1 cube of quads with normals, UVs and RGBA colours at
// offsets 0 to 3, skinned to a two-joint armature of matrices (joints named by sid) through a
// morph with one target, the bone animated by whole matrices in a nested animation.
const std::string kBlenderDocument = std::string(kHead) + R"dae(
<asset><contributor><author>Blender User</author><authoring_tool>Blender 2.79.0</authoring_tool></contributor>
 <created>2020-01-01T00:00:00</created><modified>2020-01-01T00:00:00</modified><unit name="meter" meter="1"/><up_axis>Z_UP</up_axis></asset>
<library_images/>
<library_effects><effect id="Material-effect"><profile_COMMON><technique sid="common"><phong>
 <emission><color sid="emission">0 0 0 1</color></emission><ambient><color sid="ambient">0 0 0 1</color></ambient>
 <diffuse><color sid="diffuse">0.64 0.64 0.64 1</color></diffuse><specular><color sid="specular">0.5 0.5 0.5 1</color></specular>
 <shininess><float sid="shininess">50</float></shininess><index_of_refraction><float sid="index_of_refraction">1</float></index_of_refraction>
</phong></technique></profile_COMMON></effect></library_effects>
<library_materials><material id="Material-material" name="Material"><instance_effect url="#Material-effect"/></material></library_materials>
<library_geometries>
 <geometry id="Cube-mesh" name="Cube"><mesh>
  <source id="Cube-mesh-positions"><float_array id="Cube-mesh-positions-array" count="24">0 0 0 1 0 0 0 1 0 1 1 0 0 0 1 1 0 1 0 1 1 1 1 1</float_array>
   <technique_common><accessor source="#Cube-mesh-positions-array" count="8" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
  <source id="Cube-mesh-normals"><float_array id="Cube-mesh-normals-array" count="18">0 0 -1 0 0 1 0 -1 0 0 1 0 -1 0 0 1 0 0</float_array>
   <technique_common><accessor source="#Cube-mesh-normals-array" count="6" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
  <source id="Cube-mesh-map-0"><float_array id="Cube-mesh-map-0-array" count="8">0 0 1 0 1 1 0 1</float_array>
   <technique_common><accessor source="#Cube-mesh-map-0-array" count="4" stride="2"><param name="S" type="float"/><param name="T" type="float"/></accessor></technique_common></source>
  <source id="Cube-mesh-colors-Col" name="Col"><float_array id="Cube-mesh-colors-Col-array" count="8">1 0 0 1 0 0 1 0.5</float_array>
   <technique_common><accessor source="#Cube-mesh-colors-Col-array" count="2" stride="4"><param name="R" type="float"/><param name="G" type="float"/><param name="B" type="float"/><param name="A" type="float"/></accessor></technique_common></source>
  <vertices id="Cube-mesh-vertices"><input semantic="POSITION" source="#Cube-mesh-positions"/></vertices>
  <polylist material="Material-material" count="6">
   <input semantic="VERTEX" source="#Cube-mesh-vertices" offset="0"/><input semantic="NORMAL" source="#Cube-mesh-normals" offset="1"/>
   <input semantic="TEXCOORD" source="#Cube-mesh-map-0" offset="2" set="0"/><input semantic="COLOR" source="#Cube-mesh-colors-Col" offset="3" set="0"/>
   <vcount>4 4 4 4 4 4 </vcount>
   <p>0 0 0 0 2 0 1 0 3 0 2 0 1 0 3 0 4 1 0 1 5 1 1 1 7 1 2 1 6 1 3 1 0 2 0 0 1 2 1 0 5 2 2 0 4 2 3 0 2 3 0 1 6 3 1 1 7 3 2 1 3 3 3 1 0 4 0 0 4 4 1 0 6 4 2 0 2 4 3 0 1 5 0 1 3 5 1 1 7 5 2 1 5 5 3 1</p>
  </polylist>
 </mesh></geometry>
 <geometry id="Cube-mesh_morph_Key_1" name="Key 1"><mesh>
  <source id="Key1-positions"><float_array id="Key1-positions-array" count="24">0 0 0 1 0 0 0 1 0 1 1 0 0 0 2 1 0 2 0 1 2 1 1 2</float_array>
   <technique_common><accessor source="#Key1-positions-array" count="8" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
  <vertices id="Key1-vertices"><input semantic="POSITION" source="#Key1-positions"/></vertices>
  <polylist count="1"><input semantic="VERTEX" source="#Key1-vertices" offset="0"/><vcount>4</vcount><p>4 5 7 6</p></polylist>
 </mesh></geometry>
</library_geometries>
<library_controllers>
 <controller id="Cube-morph" name="Cube-morph"><morph source="#Cube-mesh" method="NORMALIZED">
  <source id="Cube-targets"><IDREF_array id="Cube-targets-array" count="1">Cube-mesh_morph_Key_1</IDREF_array>
   <technique_common><accessor source="#Cube-targets-array" count="1" stride="1"><param name="IDREF" type="IDREF"/></accessor></technique_common></source>
  <source id="Cube-weights"><float_array id="Cube-weights-array" count="1">0.5</float_array>
   <technique_common><accessor source="#Cube-weights-array" count="1" stride="1"><param name="MORPH_WEIGHT" type="float"/></accessor></technique_common></source>
  <targets><input semantic="MORPH_TARGET" source="#Cube-targets"/><input semantic="MORPH_WEIGHT" source="#Cube-weights"/></targets>
 </morph></controller>
 <controller id="Armature_Cube-skin" name="Armature"><skin source="#Cube-morph">
  <bind_shape_matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</bind_shape_matrix>
  <source id="Armature_Cube-skin-joints"><Name_array id="Armature_Cube-skin-joints-array" count="2">Bone Bone_001</Name_array>
   <technique_common><accessor source="#Armature_Cube-skin-joints-array" count="2" stride="1"><param name="JOINT" type="name"/></accessor></technique_common></source>
  <source id="Armature_Cube-skin-bind_poses"><float_array id="Armature_Cube-skin-bind_poses-array" count="32">1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 1 0 0 0 0 1 0 0 0 0 1 -1 0 0 0 1</float_array>
   <technique_common><accessor source="#Armature_Cube-skin-bind_poses-array" count="2" stride="16"><param name="TRANSFORM" type="float4x4"/></accessor></technique_common></source>
  <source id="Armature_Cube-skin-weights"><float_array id="Armature_Cube-skin-weights-array" count="4">1 0.5 0.5 1</float_array>
   <technique_common><accessor source="#Armature_Cube-skin-weights-array" count="4" stride="1"><param name="WEIGHT" type="float"/></accessor></technique_common></source>
  <joints><input semantic="JOINT" source="#Armature_Cube-skin-joints"/><input semantic="INV_BIND_MATRIX" source="#Armature_Cube-skin-bind_poses"/></joints>
  <vertex_weights count="8"><input semantic="JOINT" source="#Armature_Cube-skin-joints" offset="0"/><input semantic="WEIGHT" source="#Armature_Cube-skin-weights" offset="1"/>
   <vcount>1 1 1 1 2 2 1 1 </vcount><v>0 0 0 0 0 0 0 0 0 1 1 2 0 1 1 2 1 3 1 3</v></vertex_weights>
 </skin></controller>
</library_controllers>
<library_animations>
 <animation id="action_container-Armature" name="Armature">
  <animation id="Armature_Bone_001_pose_matrix" name="Armature">
   <source id="bone001-input"><float_array id="bone001-input-array" count="3">0.04166662 0.5 1</float_array><technique_common><accessor source="#bone001-input-array" count="3" stride="1"><param name="TIME" type="float"/></accessor></technique_common></source>
   <source id="bone001-output"><float_array id="bone001-output-array" count="48">1 0 0 0 0 1 0 0 0 0 1 1 0 0 0 1 1 0 0 0.5 0 1 0 0 0 0 1 1 0 0 0 1 1 0 0 1 0 1 0 0 0 0 1 1 0 0 0 1</float_array><technique_common><accessor source="#bone001-output-array" count="3" stride="16"><param name="TRANSFORM" type="float4x4"/></accessor></technique_common></source>
   <source id="bone001-interpolation"><Name_array id="bone001-interpolation-array" count="3">LINEAR LINEAR LINEAR</Name_array><technique_common><accessor source="#bone001-interpolation-array" count="3" stride="1"><param name="INTERPOLATION" type="name"/></accessor></technique_common></source>
   <sampler id="bone001-sampler"><input semantic="INPUT" source="#bone001-input"/><input semantic="OUTPUT" source="#bone001-output"/><input semantic="INTERPOLATION" source="#bone001-interpolation"/></sampler>
   <channel source="#bone001-sampler" target="Armature_Bone_001/transform"/>
  </animation>
 </animation>
</library_animations>
<library_visual_scenes><visual_scene id="Scene" name="Scene">
 <node id="Armature" name="Armature" type="NODE"><matrix sid="transform">1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix>
  <node id="Armature_Bone" name="Bone" sid="Bone" type="JOINT"><matrix sid="transform">1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix>
   <node id="Armature_Bone_001" name="Bone.001" sid="Bone_001" type="JOINT"><matrix sid="transform">1 0 0 0 0 1 0 0 0 0 1 1 0 0 0 1</matrix></node>
  </node>
 </node>
 <node id="Cube" name="Cube" type="NODE"><translate sid="location">0 0 0</translate><rotate sid="rotationZ">0 0 1 0</rotate>
  <rotate sid="rotationY">0 1 0 0</rotate><rotate sid="rotationX">1 0 0 0</rotate><scale sid="scale">1 1 1</scale>
  <instance_controller url="#Armature_Cube-skin"><skeleton>#Armature_Bone</skeleton><bind_material><technique_common>
   <instance_material symbol="Material-material" target="#Material-material"><bind_vertex_input semantic="UVMap" input_semantic="TEXCOORD" input_set="0"/></instance_material>
  </technique_common></bind_material></instance_controller>
 </node>
</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#Scene"/></scene></COLLADA>)dae";

// A SketchUp-like document: inches, Z up, a root node without an id holding a textured face pair
// (normals inside <vertices>, the image reached through surface and sampler, a path with %20) and its
// edges as <lines>, a component instanced twice from <library_nodes> and a camera placed by <lookat>.
const std::string kSketchDocument = std::string(kHead) + R"dae(
<asset><contributor><authoring_tool>SketchUp 17.2</authoring_tool></contributor><unit meter="0.0254" name="inch"/><up_axis>Z_UP</up_axis></asset>
<library_cameras><camera id="ID1" name="skp_camera_Last_Saved_SketchUp_View"><optics><technique_common><perspective>
 <yfov>35</yfov><aspect_ratio>0</aspect_ratio><znear>1</znear><zfar>1000</zfar></perspective></technique_common></optics></camera></library_cameras>
<library_visual_scenes><visual_scene id="ID2"><node name="SketchUp">
 <instance_geometry url="#ID3"><bind_material><technique_common><instance_material symbol="Material2" target="#ID4">
  <bind_vertex_input semantic="UVSET0" input_semantic="TEXCOORD" input_set="0"/></instance_material></technique_common></bind_material></instance_geometry>
 <node id="ID10" name="instance_0"><matrix>1 0 0 10 0 1 0 0 0 0 1 0 0 0 0 1</matrix><instance_node url="#ID11"/></node>
 <node id="ID12" name="instance_1"><matrix>0 -1 0 20 1 0 0 0 0 0 1 0 0 0 0 1</matrix><instance_node url="#ID11"/></node>
 <node name="skp_camera_Last_Saved_SketchUp_View"><lookat>10 -10 5 0 0 0 0 0 1</lookat><instance_camera url="#ID1"/></node>
</node></visual_scene></library_visual_scenes>
<library_nodes><node id="ID11" name="chair"><instance_geometry url="#ID13"/></node></library_nodes>
<library_geometries>
 <geometry id="ID3"><mesh>
  <source id="ID5"><float_array id="ID16" count="12">0 0 0 40 0 0 40 30 0 0 30 0</float_array>
   <technique_common><accessor count="4" source="#ID16" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
  <source id="ID6"><float_array id="ID17" count="12">0 0 1 0 0 1 0 0 1 0 0 1</float_array>
   <technique_common><accessor count="4" source="#ID17" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
  <source id="ID8"><float_array id="ID18" count="8">0 0 1 0 1 1 0 1</float_array>
   <technique_common><accessor count="4" source="#ID18" stride="2"><param name="S" type="float"/><param name="T" type="float"/></accessor></technique_common></source>
  <vertices id="ID7"><input semantic="POSITION" source="#ID5"/><input semantic="NORMAL" source="#ID6"/></vertices>
  <triangles count="2" material="Material2"><input offset="0" semantic="VERTEX" source="#ID7"/><input offset="1" semantic="TEXCOORD" source="#ID8"/>
   <p>0 0 1 1 2 2 0 0 2 2 3 3</p></triangles>
  <lines count="4"><input offset="0" semantic="VERTEX" source="#ID7"/><p>0 1 1 2 2 3 3 0</p></lines>
 </mesh></geometry>
 <geometry id="ID13"><mesh>
  <source id="ID20"><float_array id="ID21" count="12">0 0 0 1 0 0 1 1 0 0 0 1</float_array>
   <technique_common><accessor count="4" source="#ID21" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
  <vertices id="ID22"><input semantic="POSITION" source="#ID20"/></vertices>
  <triangles count="4"><input offset="0" semantic="VERTEX" source="#ID22"/><p>0 1 2 0 1 3 1 2 3 0 2 3</p></triangles>
 </mesh></geometry>
</library_geometries>
<library_materials><material id="ID4" name="Material2"><instance_effect url="#ID9"/></material></library_materials>
<library_effects><effect id="ID9"><profile_COMMON>
 <newparam sid="ID14"><surface type="2D"><init_from>ID15</init_from></surface></newparam>
 <newparam sid="ID19"><sampler2D><source>ID14</source></sampler2D></newparam>
 <technique sid="COMMON"><lambert><diffuse><texture texture="ID19" texcoord="UVSET0"/></diffuse></lambert></technique>
</profile_COMMON></effect></library_effects>
<library_images><image id="ID15"><init_from>model/wood%20floor.jpg</init_from></image></library_images>
<scene><instance_visual_scene url="#ID2"/></scene></COLLADA>)dae";

// A converter's document: X up, one unit a metre; inputs sharing offset 0, <polygons> with a hole,
// strips and fans (not read), line strips; nodes without ids, with a repeated id, names with spaces
// and accents, display layers; blinn and constant effects, a texture named directly by its image, an
// orthographic and a vertical-field camera; scale keys of three values, STEP keys, and a target with
// array indices (not read).
const std::string kConverterDocument = std::string(kHead) + R"dae(
<asset><unit meter="1" name="meter"/><up_axis>X_UP</up_axis></asset>
<library_images><image id="tex0"><init_from>/textures/abs%C3%A9nt.png</init_from></image></library_images>
<library_effects>
 <effect id="shinyfx"><profile_COMMON><technique sid="standard"><blinn><diffuse><texture texture="tex0" texcoord="CHANNEL0"/></diffuse>
  <specular><color>1 1 1 1</color></specular><shininess><float>16</float></shininess>
  <transparent opaque="A_ONE"><color>0 0 0 1</color></transparent><transparency><float>0.5</float></transparency></blinn></technique></profile_COMMON></effect>
 <effect id="flatfx"><profile_COMMON><technique sid="standard"><constant><emission><color>0.3 0.3 0.3 1</color></emission></constant></technique></profile_COMMON></effect>
</library_effects>
<library_materials><material id="shiny" name="shiny"><instance_effect url="#shinyfx"/></material>
 <material id="flat" name="flat"><instance_effect url="#flatfx"/></material></library_materials>
<library_geometries>
 <geometry id="plate" name="plate"><mesh>
  <source id="plate-pos"><float_array id="plate-pos-a" count="18">0 0 0 2 0 0 2 2 0 0 2 0 1 1 0 1 1 1</float_array>
   <technique_common><accessor source="#plate-pos-a" count="6" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
  <source id="plate-nrm"><float_array id="plate-nrm-a" count="18">0 0 1 0 0 1 0 0 1 0 0 1 0 0 1 0 0 1</float_array>
   <technique_common><accessor source="#plate-nrm-a" count="6" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
  <source id="plate-uv"><float_array id="plate-uv-a" count="18">0 0 0 1 0 0 1 1 0 0 1 0 0.5 0.5 0 0.5 0.5 0</float_array>
   <technique_common><accessor source="#plate-uv-a" count="6" stride="3"><param name="S" type="float"/><param name="T" type="float"/><param type="float"/></accessor></technique_common></source>
  <vertices id="plate-vtx"><input semantic="POSITION" source="#plate-pos"/></vertices>
  <triangles count="2" material="shiny"><input semantic="VERTEX" source="#plate-vtx" offset="0"/><input semantic="NORMAL" source="#plate-nrm" offset="0"/>
   <input semantic="TEXCOORD" source="#plate-uv" offset="0" set="0"/><p>0 1 4 1 2 4</p></triangles>
  <polygons count="2" material="flat"><input semantic="VERTEX" source="#plate-vtx" offset="0"/><input semantic="NORMAL" source="#plate-nrm" offset="0"/>
   <input semantic="TEXCOORD" source="#plate-uv" offset="0" set="0"/><p>2 3 4</p><ph><p>0 1 2 3</p><h>4 5 4</h></ph></polygons>
  <tristrips count="1" material="flat"><input semantic="VERTEX" source="#plate-vtx" offset="0"/><p>0 1 3 2</p></tristrips>
  <trifans count="1" material="flat"><input semantic="VERTEX" source="#plate-vtx" offset="0"/><p>4 0 1 2</p></trifans>
  <linestrips count="1"><input semantic="VERTEX" source="#plate-vtx" offset="0"/><p>0 5 2</p></linestrips>
 </mesh></geometry>
</library_geometries>
<library_cameras>
 <camera id="ortho" name="ortho cam"><optics><technique_common><orthographic><xmag>5</xmag><ymag>4</ymag><znear>0.1</znear><zfar>100</zfar></orthographic></technique_common></optics></camera>
 <camera id="persp2" name="persp2"><optics><technique_common><perspective><yfov>45</yfov><aspect_ratio>1.333</aspect_ratio><znear>0.1</znear><zfar>100</zfar></perspective></technique_common></optics></camera>
</library_cameras>
<library_animations>
 <animation id="wheel-scale">
  <source id="ws-in"><float_array id="ws-in-a" count="2">0 1</float_array><technique_common><accessor source="#ws-in-a" count="2"><param name="TIME" type="float"/></accessor></technique_common></source>
  <source id="ws-out"><float_array id="ws-out-a" count="6">1 1 1 2 3 4</float_array><technique_common><accessor source="#ws-out-a" count="2" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
  <source id="ws-interp"><Name_array id="ws-interp-a" count="2">STEP STEP</Name_array><technique_common><accessor source="#ws-interp-a" count="2"><param type="name"/></accessor></technique_common></source>
  <sampler id="ws-sampler"><input semantic="INPUT" source="#ws-in"/><input semantic="OUTPUT" source="#ws-out"/><input semantic="INTERPOLATION" source="#ws-interp"/></sampler>
  <channel source="#ws-sampler" target="Wheel_Front/scale"/>
 </animation>
 <animation id="wheel-index">
  <source id="wi-in"><float_array id="wi-in-a" count="2">0 1</float_array><technique_common><accessor source="#wi-in-a" count="2"><param name="TIME" type="float"/></accessor></technique_common></source>
  <source id="wi-out"><float_array id="wi-out-a" count="2">0 5</float_array><technique_common><accessor source="#wi-out-a" count="2"><param type="float"/></accessor></technique_common></source>
  <sampler id="wi-sampler"><input semantic="INPUT" source="#wi-in"/><input semantic="OUTPUT" source="#wi-out"/></sampler>
  <channel source="#wi-sampler" target="Wheel_Front/translate(0)(0)"/>
 </animation>
</library_animations>
<library_visual_scenes><visual_scene id="scene0">
 <node name="root node"><node id="Wheel_Front" name="Wheel Front &#220;ber" layer="wheels"><translate sid="translate">1 0 0</translate><scale sid="scale">1 1 1</scale>
   <instance_geometry url="#plate"><bind_material><technique_common><instance_material symbol="shiny" target="#shiny"/><instance_material symbol="flat" target="#flat"/></technique_common></bind_material></instance_geometry></node>
  <node id="dup" name="first dup" layer="wheels"><translate>0 1 0</translate></node>
  <node id="dup" name="second dup"><translate>0 2 0</translate></node>
  <node><instance_camera url="#ortho"/></node>
  <node name="persp2"><instance_camera url="#persp2"/></node>
 </node>
</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#scene0"/></scene></COLLADA>)dae";

// A 3ds Max-like document: inches, Z up, a biped's bones whose names hold spaces (sids without them)
// skinning a quad through joints named by sid, and a bone's rotation keys in one animation.
const std::string kBipedDocument = std::string(kHead) + R"dae(
<asset><contributor><authoring_tool>OpenCOLLADA for 3ds Max</authoring_tool></contributor><unit name="inch" meter="0.0254"/><up_axis>Z_UP</up_axis></asset>
<library_geometries><geometry id="geom-Body" name="Body"><mesh>
 <source id="geom-Body-positions"><float_array id="geom-Body-positions-array" count="12">0 0 0 10 0 0 10 0 30 0 0 30</float_array>
  <technique_common><accessor source="#geom-Body-positions-array" count="4" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
 <vertices id="geom-Body-vertices"><input semantic="POSITION" source="#geom-Body-positions"/></vertices>
 <triangles count="2"><input semantic="VERTEX" source="#geom-Body-vertices" offset="0"/><p>0 1 2 0 2 3</p></triangles>
</mesh></geometry></library_geometries>
<library_controllers><controller id="geom-Body-skin1"><skin source="#geom-Body">
 <bind_shape_matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</bind_shape_matrix>
 <source id="geom-Body-skin1-joints"><Name_array id="geom-Body-skin1-joints-array" count="2">Bip01_Pelvis Bip01_Spine</Name_array>
  <technique_common><accessor source="#geom-Body-skin1-joints-array" count="2" stride="1"><param name="JOINT" type="name"/></accessor></technique_common></source>
 <source id="geom-Body-skin1-bind_poses"><float_array id="geom-Body-skin1-bind_poses-array" count="32">1 0 0 0 0 1 0 0 0 0 1 -10 0 0 0 1 1 0 0 0 0 1 0 0 0 0 1 -20 0 0 0 1</float_array>
  <technique_common><accessor source="#geom-Body-skin1-bind_poses-array" count="2" stride="16"><param name="TRANSFORM" type="float4x4"/></accessor></technique_common></source>
 <source id="geom-Body-skin1-weights"><float_array id="geom-Body-skin1-weights-array" count="3">1 0.25 0.75</float_array>
  <technique_common><accessor source="#geom-Body-skin1-weights-array" count="3" stride="1"><param name="WEIGHT" type="float"/></accessor></technique_common></source>
 <joints><input semantic="JOINT" source="#geom-Body-skin1-joints"/><input semantic="INV_BIND_MATRIX" source="#geom-Body-skin1-bind_poses"/></joints>
 <vertex_weights count="4"><input semantic="JOINT" source="#geom-Body-skin1-joints" offset="0"/><input semantic="WEIGHT" source="#geom-Body-skin1-weights" offset="1"/>
  <vcount>1 1 2 2</vcount><v>0 0 0 0 0 1 1 2 0 1 1 2</v></vertex_weights>
</skin></controller></library_controllers>
<library_animations><animation id="Bip01_Spine-anim">
 <source id="spine-in"><float_array id="spine-in-a" count="2">0 1</float_array><technique_common><accessor source="#spine-in-a" count="2"><param name="TIME" type="float"/></accessor></technique_common></source>
 <source id="spine-out"><float_array id="spine-out-a" count="2">0 45</float_array><technique_common><accessor source="#spine-out-a" count="2"><param name="ANGLE" type="float"/></accessor></technique_common></source>
 <sampler id="spine-sampler"><input semantic="INPUT" source="#spine-in"/><input semantic="OUTPUT" source="#spine-out"/></sampler>
 <channel source="#spine-sampler" target="node-Bip01_Spine/rotateY.ANGLE"/>
</animation></library_animations>
<library_visual_scenes><visual_scene id="MaxScene">
 <node id="node-Bip01" name="Bip01" sid="Bip01" type="JOINT"><translate>0 0 0</translate>
  <node id="node-Bip01_Pelvis" name="Bip01 Pelvis" sid="Bip01_Pelvis" type="JOINT"><translate>0 0 10</translate>
   <node id="node-Bip01_Spine" name="Bip01 Spine" sid="Bip01_Spine" type="JOINT"><translate>0 0 10</translate><rotate sid="rotateY">0 1 0 0</rotate></node>
  </node>
 </node>
 <node id="node-Body" name="Body"><instance_controller url="#geom-Body-skin1"><skeleton>#node-Bip01</skeleton></instance_controller></node>
</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#MaxScene"/></scene></COLLADA>)dae";

// Material bindings as multi-material exporters leave them: a one-primitive geometry instanced
// with a binding of two materials, and a three-primitive one whose binding leaves one out.
const std::string kBindingDocument = std::string(kHead) + R"dae(
<asset><unit meter="1"/><up_axis>Y_UP</up_axis></asset>
<library_effects><effect id="a-fx"><profile_COMMON><technique sid="t"><lambert><diffuse><color>1 0 0 1</color></diffuse></lambert></technique></profile_COMMON></effect>
 <effect id="b-fx"><profile_COMMON><technique sid="t"><lambert><diffuse><color>0 1 0 1</color></diffuse></lambert></technique></profile_COMMON></effect></library_effects>
<library_materials><material id="A" name="A"><instance_effect url="#a-fx"/></material><material id="B" name="B"><instance_effect url="#b-fx"/></material></library_materials>
<library_geometries>
 <geometry id="fan" name="fan"><mesh>
  <source id="fan-pos"><float_array id="fan-pos-a" count="15">0 0 0 1 0 0 1 1 0 0 1 0 -1 0 0</float_array>
   <technique_common><accessor source="#fan-pos-a" count="5" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
  <vertices id="fan-vtx"><input semantic="POSITION" source="#fan-pos"/></vertices>
  <triangles count="3" material="B"><input semantic="VERTEX" source="#fan-vtx" offset="0"/><p>0 1 2 0 2 3 0 3 4</p></triangles>
 </mesh></geometry>
 <geometry id="parts" name="parts"><mesh>
  <source id="parts-pos"><float_array id="parts-pos-a" count="15">0 0 0 2 0 0 2 2 0 0 2 0 -2 0 0</float_array>
   <technique_common><accessor source="#parts-pos-a" count="5" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
  <vertices id="parts-vtx"><input semantic="POSITION" source="#parts-pos"/></vertices>
  <triangles count="1" material="A"><input semantic="VERTEX" source="#parts-vtx" offset="0"/><p>0 1 2</p></triangles>
  <triangles count="1" material="C"><input semantic="VERTEX" source="#parts-vtx" offset="0"/><p>0 2 3</p></triangles>
  <triangles count="1" material="B"><input semantic="VERTEX" source="#parts-vtx" offset="0"/><p>0 3 4</p></triangles>
 </mesh></geometry>
</library_geometries>
<library_visual_scenes><visual_scene id="s">
 <node id="one" name="one"><instance_geometry url="#fan"><bind_material><technique_common>
  <instance_material symbol="A" target="#A"/><instance_material symbol="B" target="#B"/></technique_common></bind_material></instance_geometry></node>
 <node id="three" name="three"><instance_geometry url="#parts"><bind_material><technique_common>
  <instance_material symbol="A" target="#A"/><instance_material symbol="B" target="#B"/></technique_common></bind_material></instance_geometry></node>
</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#s"/></scene></COLLADA>)dae";

// Animated lights, a camera and visibility, in two clips and outside any clip.
const std::string kTakesDocument = std::string(kHead) + R"dae(
<asset><unit meter="1"/><up_axis>Y_UP</up_axis></asset>
<library_cameras><camera id="camShape" name="camShape"><optics><technique_common><perspective><xfov sid="xfov">40</xfov>
 <aspect_ratio>1.5</aspect_ratio><znear>1</znear><zfar>100</zfar></perspective></technique_common></optics></camera></library_cameras>
<library_lights><light id="lamp" name="lamp"><technique_common><point><color sid="color">1 1 1</color></point></technique_common></light>
 <light id="spotShape" name="spotShape"><technique_common><spot><color sid="color">1 1 1</color><falloff_angle sid="angle">30</falloff_angle></spot></technique_common></light></library_lights>
<library_animations>
<animation id="lc"><source id="lc-i"><float_array id="lc-ia" count="3">0 1 2</float_array><technique_common><accessor source="#lc-ia" count="3"><param name="TIME" type="float"/></accessor></technique_common></source><source id="lc-o"><float_array id="lc-oa" count="9">1 1 1 0.5 0.2 0.1 0 0 1</float_array><technique_common><accessor source="#lc-oa" count="3" stride="3"/></technique_common></source><sampler id="lc-s"><input semantic="INPUT" source="#lc-i"/><input semantic="OUTPUT" source="#lc-o"/></sampler><channel source="#lc-s" target="lamp/color"/></animation>
<animation id="la"><source id="la-i"><float_array id="la-ia" count="2">0 2</float_array><technique_common><accessor source="#la-ia" count="2"><param name="TIME" type="float"/></accessor></technique_common></source><source id="la-o"><float_array id="la-oa" count="2">30 60</float_array><technique_common><accessor source="#la-oa" count="2" stride="1"/></technique_common></source><sampler id="la-s"><input semantic="INPUT" source="#la-i"/><input semantic="OUTPUT" source="#la-o"/></sampler><channel source="#la-s" target="spotShape/angle"/></animation>
<animation id="cf"><source id="cf-i"><float_array id="cf-ia" count="2">0 1</float_array><technique_common><accessor source="#cf-ia" count="2"><param name="TIME" type="float"/></accessor></technique_common></source><source id="cf-o"><float_array id="cf-oa" count="2">40 60</float_array><technique_common><accessor source="#cf-oa" count="2" stride="1"/></technique_common></source><source id="cf-n"><Name_array id="cf-na" count="2">STEP STEP</Name_array><technique_common><accessor source="#cf-na" count="2"/></technique_common></source><sampler id="cf-s"><input semantic="INPUT" source="#cf-i"/><input semantic="OUTPUT" source="#cf-o"/><input semantic="INTERPOLATION" source="#cf-n"/></sampler><channel source="#cf-s" target="camShape/xfov"/></animation>
<animation id="vis"><source id="vis-i"><float_array id="vis-ia" count="3">0 1 2</float_array><technique_common><accessor source="#vis-ia" count="3"><param name="TIME" type="float"/></accessor></technique_common></source><source id="vis-o"><float_array id="vis-oa" count="3">1 0 1</float_array><technique_common><accessor source="#vis-oa" count="3" stride="1"/></technique_common></source><sampler id="vis-s"><input semantic="INPUT" source="#vis-i"/><input semantic="OUTPUT" source="#vis-o"/></sampler><channel source="#vis-s" target="box/visibility"/></animation>
<animation id="run"><source id="run-i"><float_array id="run-ia" count="2">0 0.5</float_array><technique_common><accessor source="#run-ia" count="2"><param name="TIME" type="float"/></accessor></technique_common></source><source id="run-o"><float_array id="run-oa" count="2">0 3</float_array><technique_common><accessor source="#run-oa" count="2" stride="1"/></technique_common></source><sampler id="run-s"><input semantic="INPUT" source="#run-i"/><input semantic="OUTPUT" source="#run-o"/></sampler><channel source="#run-s" target="box/translate.Y"/></animation>
<animation id="loose"><source id="loose-i"><float_array id="loose-ia" count="2">0 1</float_array><technique_common><accessor source="#loose-ia" count="2"><param name="TIME" type="float"/></accessor></technique_common></source><source id="loose-o"><float_array id="loose-oa" count="2">5 6</float_array><technique_common><accessor source="#loose-oa" count="2" stride="1"/></technique_common></source><sampler id="loose-s"><input semantic="INPUT" source="#loose-i"/><input semantic="OUTPUT" source="#loose-o"/></sampler><channel source="#loose-s" target="spotNode/translate.Z"/></animation>
</library_animations>
<library_animation_clips><animation_clip id="first" start="0" end="2"><instance_animation url="#lc"/><instance_animation url="#la"/><instance_animation url="#vis"/></animation_clip>
 <animation_clip id="second" start="0" end="1"><instance_animation url="#cf"/><instance_animation url="#run"/></animation_clip></library_animation_clips>
<library_visual_scenes><visual_scene id="s">
 <node id="box" name="box"><translate sid="translate">0 0 0</translate></node>
 <node id="lampNode" name="lampNode"><instance_light url="#lamp"/></node>
 <node id="spotNode" name="spotNode"><translate sid="translate">0 0 5</translate><instance_light url="#spotShape"/></node>
 <node id="camNode" name="camNode"><instance_camera url="#camShape"/></node>
</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#s"/></scene></COLLADA>)dae";

// A component of edges only, as modellers write guide lines: a geometry with <lines> and no faces.
const std::string kEdgesDocument = std::string(kHead) + R"dae(
<asset><unit meter="0.0254"/><up_axis>Z_UP</up_axis></asset>
<library_geometries><geometry id="edges"><mesh>
 <source id="edges-pos"><float_array id="edges-pos-a" count="9">0 0 0 5 0 0 5 5 0</float_array>
  <technique_common><accessor count="3" source="#edges-pos-a" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
 <vertices id="edges-vtx"><input semantic="POSITION" source="#edges-pos"/></vertices>
 <lines count="2"><input offset="0" semantic="VERTEX" source="#edges-vtx"/><p>0 1 1 2</p></lines>
</mesh></geometry></library_geometries>
<library_visual_scenes><visual_scene id="s"><node name="guides"><instance_geometry url="#edges"/></node></visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#s"/></scene></COLLADA>)dae";

// A library node holding a geometry (UVs and RGB colours inside <vertices>) and a light with a VELK
// intensity, instanced twice; HERMITE keys on the node; a camera given both angles, one animated.
const std::string kLibraryNodeDocument = std::string(kHead) + R"dae(
<asset><unit meter="1"/><up_axis>Y_UP</up_axis></asset>
<library_cameras><camera id="cam2" name="cam2"><optics><technique_common><perspective><xfov sid="xfov">50</xfov><yfov sid="yfov">40</yfov><znear>1</znear><zfar>10</zfar></perspective></technique_common></optics></camera></library_cameras>
<library_lights><light id="lampx" name="lampx"><technique_common><point><color sid="color">1 1 1</color></point></technique_common><technique profile="VELK"><intensity sid="intensity">0.5</intensity></technique></light></library_lights>
<library_geometries><geometry id="tri" name="tri"><mesh>
 <source id="tri-pos"><float_array id="tri-pos-a" count="9">0 0 0 1 0 0 0 1 0</float_array><technique_common><accessor source="#tri-pos-a" count="3" stride="3"/></technique_common></source>
 <source id="tri-uv"><float_array id="tri-uv-a" count="6">0 0 1 0 0 1</float_array><technique_common><accessor source="#tri-uv-a" count="3" stride="2"/></technique_common></source>
 <source id="tri-col"><float_array id="tri-col-a" count="9">1 0 0 0 1 0 0 0 1</float_array><technique_common><accessor source="#tri-col-a" count="3" stride="3"/></technique_common></source>
 <vertices id="tri-vtx"><input semantic="POSITION" source="#tri-pos"/><input semantic="TEXCOORD" source="#tri-uv"/><input semantic="COLOR" source="#tri-col"/></vertices>
 <polylist count="1"><input semantic="VERTEX" source="#tri-vtx" offset="0"/><vcount>3</vcount><p>0 1 2</p></polylist>
</mesh></geometry></library_geometries>
<library_animations>
 <animation id="h"><source id="h-i"><float_array id="h-ia" count="2">0 1</float_array><technique_common><accessor source="#h-ia" count="2"/></technique_common></source>
  <source id="h-o"><float_array id="h-oa" count="2">0 2</float_array><technique_common><accessor source="#h-oa" count="2"/></technique_common></source>
  <source id="h-n"><Name_array id="h-na" count="2">HERMITE HERMITE</Name_array><technique_common><accessor source="#h-na" count="2"/></technique_common></source>
  <source id="h-t"><float_array id="h-ta" count="2">1 1</float_array><technique_common><accessor source="#h-ta" count="2"/></technique_common></source>
  <sampler id="h-s"><input semantic="INPUT" source="#h-i"/><input semantic="OUTPUT" source="#h-o"/><input semantic="INTERPOLATION" source="#h-n"/><input semantic="IN_TANGENT" source="#h-t"/><input semantic="OUT_TANGENT" source="#h-t"/></sampler>
  <channel source="#h-s" target="part/translate.Y"/></animation>
 <animation id="li"><source id="li-i"><float_array id="li-ia" count="2">0 1</float_array><technique_common><accessor source="#li-ia" count="2"/></technique_common></source>
  <source id="li-o"><float_array id="li-oa" count="2">0.5 1</float_array><technique_common><accessor source="#li-oa" count="2"/></technique_common></source>
  <sampler id="li-s"><input semantic="INPUT" source="#li-i"/><input semantic="OUTPUT" source="#li-o"/></sampler><channel source="#li-s" target="lampx/intensity"/></animation>
 <animation id="cx"><source id="cx-i"><float_array id="cx-ia" count="2">0 1</float_array><technique_common><accessor source="#cx-ia" count="2"/></technique_common></source>
  <source id="cx-o"><float_array id="cx-oa" count="2">50 60</float_array><technique_common><accessor source="#cx-oa" count="2"/></technique_common></source>
  <sampler id="cx-s"><input semantic="INPUT" source="#cx-i"/><input semantic="OUTPUT" source="#cx-o"/></sampler><channel source="#cx-s" target="cam2/xfov"/></animation>
</library_animations>
<library_nodes><node id="part" name="part"><translate sid="translate">0 0 0</translate><instance_geometry url="#tri"/><instance_light url="#lampx"/></node></library_nodes>
<library_visual_scenes><visual_scene id="s">
 <node id="a" name="a"><instance_node url="#part"/></node>
 <node id="b" name="b"><translate>3 0 0</translate><instance_node url="#part"/></node>
 <node id="c" name="c"><instance_camera url="#cam2"/></node>
</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#s"/></scene></COLLADA>)dae";

// A converter of game assets: centimetres, Z up; libraries of one kind split in two; a polylist whose
// normals and first UVs share one offset, UVs of sets 1 and 2 (a second map channel numbered from 1)
// and RGBA colours; a mesh with normals and colours inside <vertices> and a <polygons> of several
// <p>; per-primitive materials bound by symbols that differ from the material ids; nodes whose id,
// name and sid differ, placed by a matrix, by a lookat and by a rotate stack with a skew; a skin
// whose joints are named by id; a morph of two targets; STEP and LINEAR keys in nested animations.
const std::string kGameAssetDocument = std::string(kHead) + R"dae(
<asset><unit meter="0.01" name="centimeter"/><up_axis>Z_UP</up_axis></asset>
<library_images><image id="img-a" name="a"><init_from>textures/crate%20diffuse.png</init_from></image></library_images>
<library_images><image id="img-b" name="b"><init_from>../shared/metal.tga</init_from></image></library_images>
<library_effects><effect id="crate-fx"><profile_COMMON>
 <newparam sid="crate-surface"><surface type="2D"><init_from>img-a</init_from></surface></newparam>
 <newparam sid="crate-sampler"><sampler2D><source>crate-surface</source></sampler2D></newparam>
 <technique sid="common"><blinn><diffuse><texture texture="crate-sampler" texcoord="UVChannel_1"/></diffuse>
  <specular><color>0.3 0.3 0.3 1</color></specular><shininess><float>12</float></shininess>
  <transparent opaque="A_ONE"><color>1 1 1 0.4</color></transparent><transparency><float>1</float></transparency></blinn></technique>
</profile_COMMON></effect></library_effects>
<library_effects><effect id="metal-fx"><profile_COMMON><technique sid="common"><phong>
 <diffuse><texture texture="img-b" texcoord="UVChannel_2"/></diffuse><specular><color>1 1 1 1</color></specular>
 <shininess><float>40</float></shininess></phong></technique></profile_COMMON></effect>
 <effect id="glow-fx"><profile_COMMON><technique sid="common"><constant><emission><color>1 0.5 0 1</color></emission>
  <transparent opaque="RGB_ZERO"><color>0.5 0.5 0.5 1</color></transparent><transparency><float>0.5</float></transparency></constant></technique></profile_COMMON></effect></library_effects>
<library_materials><material id="crate-mat" name="Crate"><instance_effect url="#crate-fx"/></material></library_materials>
<library_materials><material id="metal-mat" name="Metal"><instance_effect url="#metal-fx"/></material>
 <material id="glow-mat" name="Glow"><instance_effect url="#glow-fx"/></material></library_materials>
<library_geometries><geometry id="crate-mesh" name="crate"><mesh>
 <source id="crate-pos"><float_array id="crate-pos-a" count="18">0 0 0 100 0 0 100 100 0 0 100 0 0 0 100 100 0 100</float_array>
  <technique_common><accessor source="#crate-pos-a" count="6" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
 <source id="crate-nrm"><float_array id="crate-nrm-a" count="9">0 0 1 0 -1 0 1 0 0</float_array>
  <technique_common><accessor source="#crate-nrm-a" count="3" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
 <source id="crate-uv1"><float_array id="crate-uv1-a" count="9">0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9</float_array>
  <technique_common><accessor source="#crate-uv1-a" count="3" stride="3"><param name="S" type="float"/><param name="T" type="float"/><param name="P" type="float"/></accessor></technique_common></source>
 <source id="crate-uv2"><float_array id="crate-uv2-a" count="8">0.25 0 0.5 0.25 0.75 0.5 1 0.75</float_array>
  <technique_common><accessor source="#crate-uv2-a" count="4" stride="2"><param name="S" type="float"/><param name="T" type="float"/></accessor></technique_common></source>
 <source id="crate-col"><float_array id="crate-col-a" count="8">1 0 0 0.5 0 0 1 0.25</float_array>
  <technique_common><accessor source="#crate-col-a" count="2" stride="4"><param name="R" type="float"/><param name="G" type="float"/><param name="B" type="float"/><param name="A" type="float"/></accessor></technique_common></source>
 <vertices id="crate-vtx"><input semantic="POSITION" source="#crate-pos"/></vertices>
 <polylist material="CRATE_SYMBOL" count="2">
  <input semantic="VERTEX" source="#crate-vtx" offset="0"/><input semantic="NORMAL" source="#crate-nrm" offset="1"/>
  <input semantic="TEXCOORD" source="#crate-uv1" offset="1" set="1"/><input semantic="TEXCOORD" source="#crate-uv2" offset="2" set="2"/>
  <input semantic="COLOR" source="#crate-col" offset="3" set="0"/>
  <vcount>4 3</vcount><p>0 0 0 0 1 0 1 1 2 0 2 0 3 0 3 1  0 1 0 0 1 1 1 1 5 1 2 0</p>
 </polylist>
 <triangles material="METAL_SYMBOL" count="1">
  <input semantic="VERTEX" source="#crate-vtx" offset="0"/><input semantic="NORMAL" source="#crate-nrm" offset="1"/>
  <input semantic="TEXCOORD" source="#crate-uv1" offset="1" set="1"/><input semantic="TEXCOORD" source="#crate-uv2" offset="2" set="2"/>
  <input semantic="COLOR" source="#crate-col" offset="3" set="0"/>
  <p>1 2 0 1 2 2 1 1 5 2 3 0</p>
 </triangles>
</mesh></geometry></library_geometries>
<library_geometries><geometry id="panel-mesh" name="panel"><mesh>
 <source id="panel-pos"><float_array id="panel-pos-a" count="15">0 0 0 10 0 0 10 10 0 0 10 0 5 5 5</float_array>
  <technique_common><accessor source="#panel-pos-a" count="5" stride="3"/></technique_common></source>
 <source id="panel-nrm"><float_array id="panel-nrm-a" count="15">0 0 1 0 0 1 0 0 1 0 0 1 0 1 0</float_array>
  <technique_common><accessor source="#panel-nrm-a" count="5" stride="3"/></technique_common></source>
 <source id="panel-col"><float_array id="panel-col-a" count="15">1 0 0 0 1 0 0 0 1 1 1 0 0 1 1</float_array>
  <technique_common><accessor source="#panel-col-a" count="5" stride="3"/></technique_common></source>
 <vertices id="panel-vtx"><input semantic="POSITION" source="#panel-pos"/><input semantic="NORMAL" source="#panel-nrm"/><input semantic="COLOR" source="#panel-col"/></vertices>
 <polygons material="GLOW_SYMBOL" count="2"><input semantic="VERTEX" source="#panel-vtx" offset="0"/><p>0 1 2 3</p><p>0 1 4</p></polygons>
</mesh></geometry>
 <geometry id="panel-open" name="panel open"><mesh>
 <source id="open-pos"><float_array id="open-pos-a" count="15">0 0 0 10 0 0 10 10 0 0 10 0 5 5 8</float_array>
  <technique_common><accessor source="#open-pos-a" count="5" stride="3"/></technique_common></source>
 <vertices id="open-vtx"><input semantic="POSITION" source="#open-pos"/></vertices>
 <polygons count="2"><input semantic="VERTEX" source="#open-vtx" offset="0"/><p>0 1 2 3</p><p>0 1 4</p></polygons>
</mesh></geometry></library_geometries>
<library_controllers>
 <controller id="panel-morph"><morph source="#panel-mesh" method="RELATIVE">
  <source id="panel-morph-targets"><IDREF_array id="panel-morph-targets-a" count="2">panel-open panel-mesh</IDREF_array>
   <technique_common><accessor source="#panel-morph-targets-a" count="2"><param name="IDREF" type="IDREF"/></accessor></technique_common></source>
  <source id="panel-morph-weights"><float_array id="panel-morph-weights-a" count="2">0.25 0</float_array>
   <technique_common><accessor source="#panel-morph-weights-a" count="2"><param name="MORPH_WEIGHT" type="float"/></accessor></technique_common></source>
  <targets><input semantic="MORPH_TARGET" source="#panel-morph-targets"/><input semantic="MORPH_WEIGHT" source="#panel-morph-weights"/></targets>
 </morph></controller>
 <controller id="crate-skin"><skin source="#crate-mesh">
  <bind_shape_matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</bind_shape_matrix>
  <source id="crate-skin-joints"><IDREF_array id="crate-skin-joints-a" count="2">joint-root joint-lid</IDREF_array>
   <technique_common><accessor source="#crate-skin-joints-a" count="2"><param name="JOINT" type="IDREF"/></accessor></technique_common></source>
  <source id="crate-skin-binds"><float_array id="crate-skin-binds-a" count="32">1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 1 0 0 0 0 1 0 0 0 0 1 -100 0 0 0 1</float_array>
   <technique_common><accessor source="#crate-skin-binds-a" count="2" stride="16"><param name="TRANSFORM" type="float4x4"/></accessor></technique_common></source>
  <source id="crate-skin-weights"><float_array id="crate-skin-weights-a" count="3">1 0.5 0.5</float_array>
   <technique_common><accessor source="#crate-skin-weights-a" count="3"><param name="WEIGHT" type="float"/></accessor></technique_common></source>
  <joints><input semantic="JOINT" source="#crate-skin-joints"/><input semantic="INV_BIND_MATRIX" source="#crate-skin-binds"/></joints>
  <vertex_weights count="6"><input semantic="JOINT" source="#crate-skin-joints" offset="0"/><input semantic="WEIGHT" source="#crate-skin-weights" offset="1"/>
   <vcount>1 1 1 1 2 2</vcount><v>0 0 0 0 0 0 0 0 0 1 1 2 0 1 1 2</v></vertex_weights>
 </skin></controller>
</library_controllers>
<library_lights><light id="key-light" name="Key"><technique_common><spot><color>1 0.9 0.8</color><constant_attenuation>1</constant_attenuation>
 <linear_attenuation>0</linear_attenuation><quadratic_attenuation>0</quadratic_attenuation><falloff_angle>50</falloff_angle><falloff_exponent>0.15</falloff_exponent></spot></technique_common></light>
 <light id="fill-light" name="Fill"><technique_common><directional><color>0.2 0.2 0.3</color></directional></technique_common></light></library_lights>
<library_cameras><camera id="top-cam" name="TopCam"><optics><technique_common><orthographic><xmag>200</xmag><aspect_ratio>1</aspect_ratio><znear>1</znear><zfar>1000</zfar></orthographic></technique_common></optics></camera></library_cameras>
<library_animations><animation id="lid-anim" name="lid">
 <animation id="lid-rot"><source id="lid-rot-in"><float_array id="lid-rot-in-a" count="3">0 0.5 1</float_array><technique_common><accessor source="#lid-rot-in-a" count="3"><param name="TIME" type="float"/></accessor></technique_common></source>
  <source id="lid-rot-out"><float_array id="lid-rot-out-a" count="3">0 -45 -90</float_array><technique_common><accessor source="#lid-rot-out-a" count="3"><param name="ANGLE" type="float"/></accessor></technique_common></source>
  <source id="lid-rot-int"><Name_array id="lid-rot-int-a" count="3">STEP LINEAR LINEAR</Name_array><technique_common><accessor source="#lid-rot-int-a" count="3"><param name="INTERPOLATION" type="name"/></accessor></technique_common></source>
  <sampler id="lid-rot-s"><input semantic="INPUT" source="#lid-rot-in"/><input semantic="OUTPUT" source="#lid-rot-out"/><input semantic="INTERPOLATION" source="#lid-rot-int"/></sampler>
  <channel source="#lid-rot-s" target="joint-lid/rotateX.ANGLE"/></animation>
 <animation id="lid-move"><source id="lid-move-in"><float_array id="lid-move-in-a" count="2">0 1</float_array><technique_common><accessor source="#lid-move-in-a" count="2"><param name="TIME" type="float"/></accessor></technique_common></source>
  <source id="lid-move-out"><float_array id="lid-move-out-a" count="6">0 0 100 0 10 110</float_array><technique_common><accessor source="#lid-move-out-a" count="2" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
  <sampler id="lid-move-s"><input semantic="INPUT" source="#lid-move-in"/><input semantic="OUTPUT" source="#lid-move-out"/></sampler>
  <channel source="#lid-move-s" target="joint-lid/translate"/></animation>
</animation></library_animations>
<library_animation_clips><animation_clip id="open" name="open" start="0" end="1"><instance_animation url="#lid-anim"/></animation_clip></library_animation_clips>
<library_nodes><node id="lib-lamp" name="Lamp"><translate>0 0 300</translate><instance_light url="#key-light"/>
 <node id="lib-lamp-fill" name="LampFill"><rotate>1 0 0 -90</rotate><instance_light url="#fill-light"/></node></node></library_nodes>
<library_visual_scenes><visual_scene id="vs" name="vs">
 <node id="joint-root" name="Root Joint" sid="J0" type="JOINT"><matrix sid="transform">1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix>
  <node id="joint-lid" name="Lid Joint" sid="J1" type="JOINT"><translate sid="translate">0 0 100</translate><rotate sid="rotateZ">0 0 1 0</rotate>
   <rotate sid="rotateY">0 1 0 0</rotate><rotate sid="rotateX">1 0 0 0</rotate></node></node>
 <node id="crate-node" name="Crate Box" sid="crate">
  <instance_controller url="#crate-skin"><skeleton>#joint-root</skeleton><bind_material><technique_common>
   <instance_material symbol="CRATE_SYMBOL" target="#crate-mat"><bind_vertex_input semantic="UVChannel_1" input_semantic="TEXCOORD" input_set="1"/></instance_material>
   <instance_material symbol="METAL_SYMBOL" target="#metal-mat"><bind_vertex_input semantic="UVChannel_2" input_semantic="TEXCOORD" input_set="2"/></instance_material>
  </technique_common></bind_material></instance_controller></node>
 <node id="panel-node" name="Panel"><rotate>0 0 1 90</rotate><skew>45 1 0 0 0 1 0</skew><scale>2 2 2</scale>
  <instance_controller url="#panel-morph"><bind_material><technique_common><instance_material symbol="GLOW_SYMBOL" target="#glow-mat"/></technique_common></bind_material></instance_controller></node>
 <node id="cam-node" name="Top"><lookat>0 0 500 0 0 0 0 1 0</lookat><instance_camera url="#top-cam"/></node>
 <node id="lamp-a" name="LampA"><instance_node url="#lib-lamp"/></node>
 <node id="lamp-b" name="LampB"><translate>100 0 0</translate><instance_node url="#lib-lamp"/></node>
</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#vs"/></scene></COLLADA>)dae";

// A modeller's grouping: one node instancing two geometries, a camera beside a geometry, a
// texture on the ambient and emission channels and an emissive colour; one unit is a foot.
const std::string kGroupingDocument = std::string(kHead) + R"dae(
<asset><unit meter="0.3048" name="foot"/><up_axis>Y_UP</up_axis></asset>
<library_images><image id="dirt"><init_from>C:\maps\dirt.png</init_from></image><image id="glow"><init_from>glow.png</init_from></image></library_images>
<library_effects><effect id="stone-fx"><profile_COMMON><technique sid="t"><phong><emission><texture texture="glow" texcoord="UV0"/></emission>
 <ambient><texture texture="dirt" texcoord="UV0"/></ambient><diffuse><color>0.5 0.4 0.3 1</color></diffuse>
 <specular><texture texture="dirt" texcoord="UV0"/></specular><reflective><texture texture="glow" texcoord="UV0"/></reflective>
 <transparent opaque="RGB_ZERO"><texture texture="glow" texcoord="UV0"/></transparent></phong></technique></profile_COMMON></effect>
 <effect id="lit-fx"><profile_COMMON><technique sid="t"><lambert><emission><color>0.1 0.2 0.3 1</color></emission><ambient><color>0.3 0.3 0.3 1</color></ambient>
 <diffuse><color>0.9 0.9 0.9 1</color></diffuse></lambert></technique></profile_COMMON></effect></library_effects>
<library_materials><material id="stone" name="stone"><instance_effect url="#stone-fx"/></material><material id="lit" name="lit"><instance_effect url="#lit-fx"/></material></library_materials>
<library_geometries>
 <geometry id="g1" name="g1"><mesh><source id="g1-p"><float_array id="g1-pa" count="9">0 0 0 1 0 0 0 1 0</float_array><technique_common><accessor source="#g1-pa" count="3" stride="3"/></technique_common></source>
  <source id="g1-t"><float_array id="g1-ta" count="6">0 0 1 0 0 1</float_array><technique_common><accessor source="#g1-ta" count="3" stride="2"/></technique_common></source>
  <vertices id="g1-v"><input semantic="POSITION" source="#g1-p"/></vertices>
  <triangles count="1" material="m"><input semantic="VERTEX" source="#g1-v" offset="0"/><input semantic="TEXCOORD" source="#g1-t" offset="1" set="0"/><p>0 0 1 1 2 2</p></triangles></mesh></geometry>
 <geometry id="g2" name="g2"><mesh><source id="g2-p"><float_array id="g2-pa" count="12">0 0 2 1 0 2 1 1 2 0 1 2</float_array><technique_common><accessor source="#g2-pa" count="4" stride="3"/></technique_common></source>
  <vertices id="g2-v"><input semantic="POSITION" source="#g2-p"/></vertices>
  <polylist count="1" material="m"><input semantic="VERTEX" source="#g2-v" offset="0"/><vcount>4</vcount><p>0 1 2 3</p></polylist></mesh></geometry>
</library_geometries>
<library_cameras><camera id="c1" name="c1"><optics><technique_common><perspective><yfov>30</yfov><aspect_ratio>1.5</aspect_ratio><znear>0.1</znear><zfar>50</zfar></perspective></technique_common></optics></camera></library_cameras>
<library_visual_scenes><visual_scene id="s">
 <node id="group" name="group"><translate>1 2 3</translate>
  <instance_geometry url="#g1"><bind_material><technique_common><instance_material symbol="m" target="#stone"/></technique_common></bind_material></instance_geometry>
  <instance_geometry url="#g2"><bind_material><technique_common><instance_material symbol="m" target="#lit"/></technique_common></bind_material></instance_geometry>
  <extra><technique profile="FCOLLADA"><visibility>0</visibility></technique></extra></node>
 <node id="rig" name="rig"><translate>0 0 9</translate><instance_camera url="#c1"/><instance_geometry url="#g1"/></node>
</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#s"/></scene></COLLADA>)dae";

// Names as merged scenes leave them: two materials and two images of one name, nodes whose names
// hold a name-space separator, and two nodes of one name under one parent; a geometry two nodes
// instance, each with a material of its own texture.
const std::string kMergedNamesDocument = std::string(kHead) + R"dae(
<asset><unit meter="1"/><up_axis>Y_UP</up_axis></asset>
<library_images><image id="i1" name="tex"><init_from>a.png</init_from></image><image id="i2" name="tex"><init_from>b.png</init_from></image></library_images>
<library_effects><effect id="e1"><profile_COMMON><technique sid="t"><lambert><diffuse><texture texture="i1" texcoord="UV"/></diffuse></lambert></technique></profile_COMMON></effect>
 <effect id="e2"><profile_COMMON><technique sid="t"><lambert><diffuse><texture texture="i2" texcoord="UV"/></diffuse></lambert></technique></profile_COMMON></effect></library_effects>
<library_materials><material id="m1" name="Material"><instance_effect url="#e1"/></material><material id="m2" name="Material"><instance_effect url="#e2"/></material>
 <material id="Material__25-material" name="Material #25"><instance_effect url="#e1"/></material></library_materials>
<library_geometries><geometry id="g" name="g"><mesh><source id="g-p"><float_array id="g-pa" count="9">0 0 0 1 0 0 0 1 0</float_array><technique_common><accessor source="#g-pa" count="3" stride="3"/></technique_common></source>
  <source id="g-t"><float_array id="g-ta" count="6">0 0 1 0 0 1</float_array><technique_common><accessor source="#g-ta" count="3" stride="2"/></technique_common></source>
  <vertices id="g-v"><input semantic="POSITION" source="#g-p"/></vertices>
  <triangles count="1" material="m"><input semantic="VERTEX" source="#g-v" offset="0"/><input semantic="TEXCOORD" source="#g-t" offset="1" set="0"/><p>0 0 1 1 2 2</p></triangles></mesh></geometry>
 <geometry id="h" name="h"><mesh><source id="h-p"><float_array id="h-pa" count="9">0 0 1 1 0 1 0 1 1</float_array><technique_common><accessor source="#h-pa" count="3" stride="3"/></technique_common></source>
  <source id="h-t"><float_array id="h-ta" count="6">0 0 1 0 0 1</float_array><technique_common><accessor source="#h-ta" count="3" stride="2"/></technique_common></source>
  <vertices id="h-v"><input semantic="POSITION" source="#h-p"/></vertices>
  <triangles count="1" material="m"><input semantic="VERTEX" source="#h-v" offset="0"/><input semantic="TEXCOORD" source="#h-t" offset="1" set="0"/><p>0 0 1 1 2 2</p></triangles></mesh></geometry></library_geometries>
<library_visual_scenes><visual_scene id="s">
 <node id="a" name="chars:hero"><instance_geometry url="#g"><bind_material><technique_common><instance_material symbol="m" target="#m1"/></technique_common></bind_material></instance_geometry>
  <node id="b1" name="part"><translate>1 0 0</translate><instance_geometry url="#h"><bind_material><technique_common><instance_material symbol="m" target="#Material__25-material"/></technique_common></bind_material></instance_geometry></node><node id="b2" name="part"><translate>2 0 0</translate></node></node>
 <node id="c" name="chars:villain"><instance_geometry url="#h"><bind_material><technique_common><instance_material symbol="m" target="#m2"/></technique_common></bind_material></instance_geometry></node>
</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#s"/></scene></COLLADA>)dae";

// Ids with blanks, as some exporters write names into ids: an animation channel and a layer name
// the nodes by them.
const std::string kBlankIdsDocument = std::string(kHead) + R"dae(
<asset><unit meter="1"/><up_axis>Y_UP</up_axis></asset>
<library_animations><animation id="Crate Box-x"><source id="Crate Box-x-in"><float_array id="Crate Box-x-in-a" count="2">0 1</float_array><technique_common><accessor source="#Crate Box-x-in-a" count="2"/></technique_common></source>
 <source id="Crate Box-x-out"><float_array id="Crate Box-x-out-a" count="2">1 4</float_array><technique_common><accessor source="#Crate Box-x-out-a" count="2"/></technique_common></source>
 <sampler id="Crate Box-x-s"><input semantic="INPUT" source="#Crate Box-x-in"/><input semantic="OUTPUT" source="#Crate Box-x-out"/></sampler>
 <channel source="#Crate Box-x-s" target="Crate Box/translate.X"/></animation></library_animations>
<library_lights><light id="Key Light" name="Key Light"><technique_common><point><color>1 1 1</color></point></technique_common></light></library_lights>
<library_visual_scenes><visual_scene id="Scene 1">
 <node id="Crate Box" name="Crate Box"><translate sid="translate">1 0 0</translate>
  <node id="Lid 2" name="Lid 2"><translate sid="translate">0 1 0</translate></node></node>
 <node id="Lamp (left)" name="Lamp (left)"><instance_light url="#Key Light"/></node>
</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#Scene 1"/></scene></COLLADA>)dae";

// Placements that a translate, rotate and scale stack holds only through a whole matrix: a mirror,
// a scale under a turned parent, and a node rotated about two axes at once.
const std::string kMatrixDocument = std::string(kHead) + R"dae(
<asset><unit meter="1"/><up_axis>Y_UP</up_axis></asset>
<library_visual_scenes><visual_scene id="s">
 <node id="mirror" name="mirror"><matrix>-1 0 0 1 0 1 0 2 0 0 1 3 0 0 0 1</matrix></node>
 <node id="turned" name="turned"><rotate>0 0 1 30</rotate>
  <node id="stretched" name="stretched"><scale>3 1 1</scale><node id="leaf" name="leaf"><translate>1 1 0</translate></node></node></node>
 <node id="tilted" name="tilted"><rotate>0.6 0.8 0 50</rotate><scale>1 2 3</scale></node>
</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#s"/></scene></COLLADA>)dae";

// One animation per node holding a sampler and channel for each animated value, as some exporters
// write them, on a node whose id is not its name; keys at negative and late times.
const std::string kChannelsDocument = std::string(kHead) + R"dae(
<asset><unit meter="1"/><up_axis>Y_UP</up_axis></asset>
<library_animations><animation id="Ball-anim">
 <source id="t-in"><float_array id="t-in-a" count="3">-0.5 1 4</float_array><technique_common><accessor source="#t-in-a" count="3"><param name="TIME" type="float"/></accessor></technique_common></source>
 <source id="tx-out"><float_array id="tx-out-a" count="3">0 2 0</float_array><technique_common><accessor source="#tx-out-a" count="3"><param name="X" type="float"/></accessor></technique_common></source>
 <source id="ty-out"><float_array id="ty-out-a" count="3">1 5 1</float_array><technique_common><accessor source="#ty-out-a" count="3"><param name="Y" type="float"/></accessor></technique_common></source>
 <source id="rz-out"><float_array id="rz-out-a" count="3">0 90 270</float_array><technique_common><accessor source="#rz-out-a" count="3"><param name="ANGLE" type="float"/></accessor></technique_common></source>
 <source id="k-int"><Name_array id="k-int-a" count="3">LINEAR STEP LINEAR</Name_array><technique_common><accessor source="#k-int-a" count="3"><param name="INTERPOLATION" type="name"/></accessor></technique_common></source>
 <sampler id="tx-s"><input semantic="INPUT" source="#t-in"/><input semantic="OUTPUT" source="#tx-out"/><input semantic="INTERPOLATION" source="#k-int"/></sampler>
 <sampler id="ty-s"><input semantic="INPUT" source="#t-in"/><input semantic="OUTPUT" source="#ty-out"/><input semantic="INTERPOLATION" source="#k-int"/></sampler>
 <sampler id="rz-s"><input semantic="INPUT" source="#t-in"/><input semantic="OUTPUT" source="#rz-out"/></sampler>
 <channel source="#tx-s" target="node-Ball/translate.X"/><channel source="#ty-s" target="node-Ball/translate.Y"/><channel source="#rz-s" target="node-Ball/rotateZ.ANGLE"/>
</animation></library_animations>
<library_visual_scenes><visual_scene id="s">
 <node id="node-Ball" name="Ball"><translate sid="translate">0 1 0</translate><rotate sid="rotateZ">0 0 1 0</rotate></node>
</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#s"/></scene></COLLADA>)dae";

// A modeller's full transform stack with pivots, joint orients and rotate axes, animated on one
// rotation, and a joint chain below it.
const std::string kPivotsDocument = std::string(kHead) + R"dae(
<asset><unit meter="0.01"/><up_axis>Y_UP</up_axis></asset>
<library_animations><animation id="arm-ry"><source id="ry-in"><float_array id="ry-in-a" count="2">0 1</float_array><technique_common><accessor source="#ry-in-a" count="2"><param name="TIME" type="float"/></accessor></technique_common></source>
 <source id="ry-out"><float_array id="ry-out-a" count="2">10 80</float_array><technique_common><accessor source="#ry-out-a" count="2"><param name="ANGLE" type="float"/></accessor></technique_common></source>
 <sampler id="ry-s"><input semantic="INPUT" source="#ry-in"/><input semantic="OUTPUT" source="#ry-out"/></sampler><channel source="#ry-s" target="arm/rotateY.ANGLE"/></animation></library_animations>
<library_visual_scenes><visual_scene id="s">
 <node id="arm" name="arm" type="JOINT"><translate sid="translate">1 2 3</translate>
  <translate sid="rotatePivotTranslation">0.5 0 0</translate><translate sid="rotatePivot">1 1 0</translate>
  <rotate sid="jointOrientZ">0 0 1 15</rotate><rotate sid="jointOrientY">0 1 0 0</rotate><rotate sid="jointOrientX">1 0 0 5</rotate>
  <rotate sid="rotateZ">0 0 1 20</rotate><rotate sid="rotateY">0 1 0 10</rotate><rotate sid="rotateX">1 0 0 30</rotate>
  <rotate sid="rotateAxisX">1 0 0 12</rotate><translate sid="rotatePivotInverse">-1 -1 0</translate>
  <translate sid="scalePivotTranslation">0 0.25 0</translate><translate sid="scalePivot">0 2 0</translate>
  <scale sid="scale">1 1.5 2</scale><translate sid="scalePivotInverse">0 -2 0</translate>
  <node id="forearm" name="forearm" type="JOINT"><translate sid="translate">4 0 0</translate><rotate sid="jointOrientZ">0 0 1 -30</rotate>
   <node id="hand" name="hand" type="JOINT"><translate sid="translate">3 0 0</translate></node></node></node>
</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#s"/></scene></COLLADA>)dae";

} // namespace

TEST_F(ColladaRoundTripTest, DccToolDocument)
{
    DaeTally expected{.nodes = 6, .meshes = 1, .polygons = 6, .triangles = 10, .vertices = 8, .materials = 2,
                      .textures = 1, .lights = 3, .cameras = 1, .curves = 2, .keys = 7};
    RoundTripEachWay(kDccDocument, expected);
}

TEST_F(ColladaRoundTripTest, BlenderLikeDocument)
{
    DaeTally expected{.nodes = 4, .meshes = 1, .polygons = 6, .triangles = 12, .vertices = 8, .materials = 1,
                      .skins = 1, .clusters = 2, .blendShapes = 1, .curves = 9, .keys = 27, .positions = 12.0};
    RoundTripEachWay(kBlenderDocument, expected);
}

TEST_F(ColladaRoundTripTest, SketchUpLikeDocument)
{
    DaeTally expected{.nodes = 6, .meshes = 2, .polygons = 6, .triangles = 6, .vertices = 8, .lines = 1, .materials = 1,
                      .textures = 1, .cameras = 1, .positions = 144.0};
    RoundTripEachWay(kSketchDocument, expected);
}

TEST_F(ColladaRoundTripTest, ConverterDocument)
{
    DaeTally expected{.nodes = 6, .meshes = 1, .polygons = 3, .triangles = 3, .vertices = 6, .lines = 1, .materials = 2,
                      .textures = 1, .cameras = 2, .curves = 3, .keys = 6, .positions = 13.0};
    RoundTripEachWay(kConverterDocument, expected);
}

TEST_F(ColladaRoundTripTest, MaxLikeBipedDocument)
{
    DaeTally expected{.nodes = 4, .meshes = 1, .polygons = 2, .triangles = 2, .vertices = 4, .skins = 1, .clusters = 2,
                      .curves = 1, .keys = 2, .positions = 80.0};
    RoundTripEachWay(kBipedDocument, expected, [&] {
        // Every cluster comes back linked to its bone.
        for (QelCluster* cluster : AllIn<QelCluster>(back)) EXPECT_NE(cluster->GetLink(), nullptr) << cluster->GetName();
    });
}

TEST_F(ColladaRoundTripTest, MaterialBindingsOfMultiMaterialExporters)
{
    DaeTally expected{.nodes = 2, .meshes = 2, .polygons = 6, .triangles = 6, .vertices = 10, .materials = 2,
                      .positions = 9.0};
    RoundTripEachWay(kBindingDocument, expected);
}

TEST_F(ColladaRoundTripTest, AnimatedLightsCameraAndVisibilityInTakes)
{
    DaeTally expected{.nodes = 4, .lights = 2, .cameras = 1, .curves = 8, .keys = 20};
    // With one matrix per node, a node animated in one take is sampled over nothing in the others.
    RoundTripEachWay(kTakesDocument, expected, [&] {
        std::vector<std::string> takes;
        for (QelAnimStack* stack : AllIn<QelAnimStack>(back)) takes.push_back(stack->GetName());
        std::sort(takes.begin(), takes.end());
        EXPECT_EQ(takes, (std::vector<std::string>{"Take 001", "first", "second"}));
    });
}

TEST_F(ColladaRoundTripTest, AGeometryOfEdgesOnly)
{
    // Such a geometry reads as an empty mesh of its points beside its line.
    DaeTally expected{.nodes = 1, .meshes = 1, .vertices = 3, .lines = 1, .positions = 15.0};
    RoundTripEachWay(kEdgesDocument, expected);
}

TEST_F(ColladaRoundTripTest, LibraryNodeWithGeometryAndLightInstancedTwice)
{
    DaeTally expected{.nodes = 7, .meshes = 1, .polygons = 1, .triangles = 1, .vertices = 3, .lights = 1, .cameras = 1,
                      .curves = 4, .keys = 8, .positions = 2.0};
    RoundTripEachWay(kLibraryNodeDocument, expected);
}

TEST_F(ColladaRoundTripTest, TwoNodesOfOneSkinController)
{
    // A crowd: a second character instances the same skin controller.
    std::string document = kBipedDocument;
    const std::string body = "<node id=\"node-Body\" name=\"Body\">";
    document.insert(document.find(body), "<node id=\"node-Body2\" name=\"Body2\"><instance_controller url=\"#geom-Body-skin1\">"
                                         "<skeleton>#node-Bip01</skeleton></instance_controller></node>");
    DaeTally expected{.nodes = 5, .meshes = 1, .polygons = 2, .triangles = 2, .vertices = 4, .skins = 1, .clusters = 2,
                      .curves = 1, .keys = 2, .positions = 80.0};
    RoundTripEachWay(document, expected, [&] {
        ASSERT_NE(BackNode("Body"), nullptr);
        ASSERT_NE(BackNode("Body2"), nullptr);
        EXPECT_NE(BackNode("Body")->GetMesh(), nullptr);
        EXPECT_EQ(BackNode("Body2")->GetMesh(), BackNode("Body")->GetMesh());
    });
}

TEST_F(ColladaRoundTripTest, TwoSkinControllersOverOneGeometry)
{
    // Two characters of one body, each skinned to the rig its own way: the second names the
    // joints in the other order.
    std::string document = kBipedDocument;
    const size_t from = document.find("<controller id=\"geom-Body-skin1\">");
    const size_t to = document.find("</controller>") + std::strlen("</controller>");
    std::string second = document.substr(from, to - from);
    for (size_t at = second.find("skin1"); at != std::string::npos; at = second.find("skin1", at))
        second.replace(at, 5, "skin2");
    second.replace(second.find("Bip01_Pelvis Bip01_Spine"), 24, "Bip01_Spine Bip01_Pelvis");
    document.insert(to, second);
    const std::string body = "<node id=\"node-Body\" name=\"Body\">";
    document.insert(document.find(body), "<node id=\"node-Body2\" name=\"Body2\"><instance_controller url=\"#geom-Body-skin2\">"
                                         "<skeleton>#node-Bip01</skeleton></instance_controller></node>");
    DaeTally expected{.nodes = 5, .meshes = 2, .polygons = 4, .triangles = 4, .vertices = 8, .skins = 2, .clusters = 4,
                      .curves = 1, .keys = 2, .positions = 160.0};
    // The joint each body's skin binds first, or what stands in its place.
    auto firstJoints = [](QelScene* in) {
        std::vector<std::string> joints;
        for (const char* name : {"Body", "Body2"}) {
            QelNode* node = in->GetRootNode()->FindChild(name, true);
            QelMesh* mesh = node ? node->GetMesh() : nullptr;
            const int skins = mesh ? mesh->GetDeformerCount(kQelDeformerSkin) : 0;
            QelSkin* skin = skins == 1 ? static_cast<QelSkin*>(mesh->GetDeformer(0, kQelDeformerSkin)) : nullptr;
            QelCluster* cluster = skin && skin->GetClusterCount() > 0 ? skin->GetCluster(0) : nullptr;
            joints.push_back(cluster && cluster->GetLink() ? cluster->GetLink()->GetName()
                                                           : std::to_string(skins) + " skins");
        }
        return joints;
    };
    const std::vector<std::string> wanted{"Bip01 Pelvis", "Bip01 Spine"};
    RoundTripEachWay(document, expected, [&] {
        EXPECT_EQ(firstJoints(scene), wanted);
        EXPECT_EQ(firstJoints(back), wanted);
    });
}

TEST_F(ColladaRoundTripTest, GameAssetConverterDocument)
{
    DaeTally expected{.nodes = 11, .meshes = 2, .polygons = 5, .triangles = 7, .vertices = 11, .materials = 3,
                      .textures = 2, .lights = 2, .cameras = 1, .skins = 1, .clusters = 2, .blendShapes = 1,
                      .curves = 4, .keys = 9, .positions = 755.0};
    RoundTripEachWay(kGameAssetDocument, expected);
}

TEST_F(ColladaRoundTripTest, GroupingOfSeveralInstancesInOneNode)
{
    // The reader gives each further instance a child node of its own.
    DaeTally expected{.nodes = 4, .meshes = 2, .polygons = 2, .triangles = 3, .vertices = 7, .materials = 2,
                      .textures = 2, .cameras = 1, .positions = 14.0};
    RoundTripEachWay(kGroupingDocument, expected);
}

TEST_F(ColladaRoundTripTest, NamesRepeatedOrNameSpacedAsMergedScenesLeaveThem)
{
    // "Material #25" instances the first material's effect and is a material of its own.
    DaeTally expected{.nodes = 4, .meshes = 2, .polygons = 2, .triangles = 2, .vertices = 6, .materials = 3,
                      .textures = 2, .positions = 7.0};
    RoundTripEachWay(kMergedNamesDocument, expected);
}

TEST_F(ColladaRoundTripTest, IdsWithBlanksAreWrittenAsNCNames)
{
    DaeTally expected{.nodes = 3, .lights = 1, .curves = 1, .keys = 2};
    RoundTripEachWay(kBlankIdsDocument, expected);
}

TEST_F(ColladaRoundTripTest, PlacementsOnlyAMatrixHolds)
{
    DaeTally expected{.nodes = 5};
    RoundTripEachWay(kMatrixDocument, expected);
}

TEST_F(ColladaRoundTripTest, OneAnimationOfSeveralChannels)
{
    DaeTally expected{.nodes = 1, .curves = 3, .keys = 9};
    RoundTripEachWay(kChannelsDocument, expected);
}

TEST_F(ColladaRoundTripTest, PivotsJointOrientsAndRotateAxes)
{
    DaeTally expected{.nodes = 3, .curves = 1, .keys = 2};
    RoundTripEachWay(kPivotsDocument, expected);
}

namespace {

// Corners as exporters index them: a pentagon and a triangle in one polylist whose normals, two UV
// sets and RGBA colours each have an offset of their own; a geometry of shared normals inside
// <vertices> with no material; the first geometry instanced twice with other materials, one of
// them textured through the second UV set.
const std::string kCornersDocument = std::string(kHead) + R"dae(
<asset><unit meter="0.01"/><up_axis>Z_UP</up_axis></asset>
<library_images><image id="img" name="img"><init_from>maps/lightmap.png</init_from></image></library_images>
<library_effects>
 <effect id="red-fx"><profile_COMMON><newparam sid="img-surface"><surface type="2D"><init_from>img</init_from></surface></newparam>
  <newparam sid="img-sampler"><sampler2D><source>img-surface</source></sampler2D></newparam>
  <technique sid="t"><phong><diffuse><texture texture="img-sampler" texcoord="LIGHTMAP"/></diffuse></phong></technique></profile_COMMON></effect>
 <effect id="blue-fx"><profile_COMMON><technique sid="t"><lambert><diffuse><color>0 0 1 1</color></diffuse></lambert></technique></profile_COMMON></effect>
</library_effects>
<library_materials><material id="red" name="red"><instance_effect url="#red-fx"/></material>
 <material id="blue" name="blue"><instance_effect url="#blue-fx"/></material></library_materials>
<library_geometries>
 <geometry id="tile" name="tile"><mesh>
  <source id="tile-p"><float_array id="tile-pa" count="18">0 0 0 2 0 0 3 1 0 1 2 0 -1 1 0 1 -1 0</float_array><technique_common><accessor source="#tile-pa" count="6" stride="3"/></technique_common></source>
  <source id="tile-n"><float_array id="tile-na" count="9">0 0 1 0 0.6 0.8 0.6 0 0.8</float_array><technique_common><accessor source="#tile-na" count="3" stride="3"/></technique_common></source>
  <source id="tile-t0"><float_array id="tile-t0a" count="8">0 0 1 0 1 1 0 1</float_array><technique_common><accessor source="#tile-t0a" count="4" stride="2"/></technique_common></source>
  <source id="tile-t1"><float_array id="tile-t1a" count="6">0.5 0.5 0.25 0.75 0.75 0.25</float_array><technique_common><accessor source="#tile-t1a" count="3" stride="2"/></technique_common></source>
  <source id="tile-c"><float_array id="tile-ca" count="12">1 0 0 1 0 1 0 0.5 0 0 1 0.25</float_array><technique_common><accessor source="#tile-ca" count="3" stride="4"/></technique_common></source>
  <vertices id="tile-v"><input semantic="POSITION" source="#tile-p"/></vertices>
  <polylist count="2" material="mA"><input semantic="VERTEX" source="#tile-v" offset="0"/><input semantic="NORMAL" source="#tile-n" offset="1"/>
   <input semantic="TEXCOORD" source="#tile-t0" offset="2" set="0"/><input semantic="TEXCOORD" source="#tile-t1" offset="3" set="1"/><input semantic="COLOR" source="#tile-c" offset="4"/>
   <vcount>5 3</vcount><p>0 0 0 0 0 1 0 1 1 1 2 1 2 2 2 3 1 3 0 0 4 2 0 1 1  0 2 2 2 2 5 2 2 0 0 1 0 3 1 1</p></polylist>
 </mesh></geometry>
 <geometry id="smooth" name="smooth"><mesh>
  <source id="smooth-p"><float_array id="smooth-pa" count="9">0 0 1 1 0 1 0 1 2</float_array><technique_common><accessor source="#smooth-pa" count="3" stride="3"/></technique_common></source>
  <source id="smooth-n"><float_array id="smooth-na" count="9">0 0 1 0 0.8 0.6 0.8 0 0.6</float_array><technique_common><accessor source="#smooth-na" count="3" stride="3"/></technique_common></source>
  <vertices id="smooth-v"><input semantic="POSITION" source="#smooth-p"/><input semantic="NORMAL" source="#smooth-n"/></vertices>
  <triangles count="1"><input semantic="VERTEX" source="#smooth-v" offset="0"/><p>0 1 2</p></triangles>
 </mesh></geometry>
</library_geometries>
<library_visual_scenes><visual_scene id="s">
 <node id="tileA" name="tileA"><instance_geometry url="#tile"><bind_material><technique_common>
  <instance_material symbol="mA" target="#red"><bind_vertex_input semantic="LIGHTMAP" input_semantic="TEXCOORD" input_set="1"/></instance_material>
 </technique_common></bind_material></instance_geometry></node>
 <node id="tileB" name="tileB"><translate>0 0 5</translate><instance_geometry url="#tile"><bind_material><technique_common>
  <instance_material symbol="mA" target="#blue"/></technique_common></bind_material></instance_geometry></node>
 <node id="bump" name="bump"><instance_geometry url="#smooth"/></node>
</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#s"/></scene></COLLADA>)dae";

// Transform stacks as exporters leave them: rotations and translations interleaved, a scale with
// zeros above an animated child, a matrix that flattens an axis, a skew and a look-at on plain nodes; a
// library node of nested empty nodes instanced twice; a layer and sids on nodes.
const std::string kStacksDocument = std::string(kHead) + R"dae(
<asset><unit meter="0.01"/><up_axis>Z_UP</up_axis></asset>
<library_animations><animation id="slide"><source id="slide-in"><float_array id="slide-in-a" count="2">0 1</float_array><technique_common><accessor source="#slide-in-a" count="2"/></technique_common></source>
 <source id="slide-out"><float_array id="slide-out-a" count="2">1 3</float_array><technique_common><accessor source="#slide-out-a" count="2"/></technique_common></source>
 <sampler id="slide-s"><input semantic="INPUT" source="#slide-in"/><input semantic="OUTPUT" source="#slide-out"/></sampler>
 <channel source="#slide-s" target="flat-child/translate.X"/></animation></library_animations>
<library_nodes><node id="rig" name="rig"><translate>0 0 1</translate><node id="rig-arm" name="arm" sid="arm"><rotate>0 0 1 90</rotate>
 <node id="rig-hand" name="hand" sid="hand"><translate>2 0 0</translate><node id="rig-tip" name="tip"/></node></node></node></library_nodes>
<library_visual_scenes><visual_scene id="s">
 <node id="shuffled" name="shuffled" sid="shuffled" layer="props"><rotate sid="rotateX">1 0 0 90</rotate><translate>1 2 3</translate>
  <rotate sid="rotateZ">0 0 1 45</rotate><translate sid="translate">1 0 0</translate><scale>2 2 2</scale>
  <node id="flat" name="flat"><scale sid="scale">1 0 1</scale><node id="flat-child" name="flatChild"><translate sid="translate">1 1 1</translate></node></node></node>
 <node id="squashed" name="squashed"><matrix>1 0 0 5 0 0 0 0 0 0 1 0 0 0 0 1</matrix><node id="squashed-child" name="squashedChild"><translate>0 3 0</translate></node></node>
 <node id="sheared" name="sheared"><translate>4 0 0</translate><skew>30 1 0 0 0 1 0</skew></node>
 <node id="aimed" name="aimed"><lookat>0 -10 0 0 0 0 0 0 1</lookat></node>
 <node id="leftRig" name="leftRig"><translate>-5 0 0</translate><instance_node url="#rig"/></node>
 <node id="rightRig" name="rightRig"><translate>5 0 0</translate><rotate>0 0 1 180</rotate><instance_node url="#rig"/></node>
</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#s"/></scene></COLLADA>)dae";

} // namespace

TEST_F(ColladaRoundTripTest, CornersOfSeveralInputsAndTwoBindings)
{
    DaeTally expected{.nodes = 3, .meshes = 2, .polygons = 3, .triangles = 5, .vertices = 9, .materials = 2,
                      .textures = 1, .positions = 15.0};
    RoundTripEachWay(kCornersDocument, expected);
}

TEST_F(ColladaRoundTripTest, TransformStacksOfExporters)
{
    // Each instance of the library node is a copy of its four nodes.
    DaeTally expected{.nodes = 17, .curves = 1, .keys = 2};
    RoundTripEachWay(kStacksDocument, expected);
}

namespace {

// A rig as character exporters write it: a skin whose joints are named by id, three influences on
// a corner, a <skeleton> root; a relative morph of two targets below it; bezier keys with
// one-value tangents on a rotation and whole-matrix keys on a joint, in nested animations of a clip.
const std::string kRigDocument = std::string(kHead) + R"dae(
<asset><unit meter="1"/><up_axis>Y_UP</up_axis></asset>
<library_geometries>
 <geometry id="blade" name="blade"><mesh>
  <source id="blade-p"><float_array id="blade-pa" count="12">0 0 0 1 0 0 1 2 0 0 2 0</float_array><technique_common><accessor source="#blade-pa" count="4" stride="3"/></technique_common></source>
  <vertices id="blade-v"><input semantic="POSITION" source="#blade-p"/></vertices>
  <polylist count="1"><input semantic="VERTEX" source="#blade-v" offset="0"/><vcount>4</vcount><p>0 1 2 3</p></polylist></mesh></geometry>
 <geometry id="blade-bent" name="blade-bent"><mesh>
  <source id="bent-p"><float_array id="bent-pa" count="12">0 0 0 1 0 0 1 2 1 0 2 1</float_array><technique_common><accessor source="#bent-pa" count="4" stride="3"/></technique_common></source>
  <vertices id="bent-v"><input semantic="POSITION" source="#bent-p"/></vertices>
  <polylist count="1"><input semantic="VERTEX" source="#bent-v" offset="0"/><vcount>4</vcount><p>0 1 2 3</p></polylist></mesh></geometry>
 <geometry id="blade-wide" name="blade-wide"><mesh>
  <source id="wide-p"><float_array id="wide-pa" count="12">0 0 0 2 0 0 2 2 0 0 2 0</float_array><technique_common><accessor source="#wide-pa" count="4" stride="3"/></technique_common></source>
  <vertices id="wide-v"><input semantic="POSITION" source="#wide-p"/></vertices>
  <polylist count="1"><input semantic="VERTEX" source="#wide-v" offset="0"/><vcount>4</vcount><p>0 1 2 3</p></polylist></mesh></geometry>
</library_geometries>
<library_controllers>
 <controller id="blade-morph" name="blade-morph"><morph source="#blade" method="RELATIVE">
  <source id="bm-targets"><IDREF_array id="bm-targets-a" count="2">blade-bent blade-wide</IDREF_array><technique_common><accessor source="#bm-targets-a" count="2"><param name="IDREF" type="IDREF"/></accessor></technique_common></source>
  <source id="bm-weights"><float_array id="bm-weights-a" count="2">0.25 0.5</float_array><technique_common><accessor source="#bm-weights-a" count="2"><param name="MORPH_WEIGHT" type="float"/></accessor></technique_common></source>
  <targets><input semantic="MORPH_TARGET" source="#bm-targets"/><input semantic="MORPH_WEIGHT" source="#bm-weights"/></targets></morph></controller>
 <controller id="blade-skin" name="blade-skin"><skin source="#blade-morph"><bind_shape_matrix>1 0 0 0 0 1 0 0 0 0 1 0.5 0 0 0 1</bind_shape_matrix>
  <source id="bs-joints"><IDREF_array id="bs-joints-a" count="3">j-root j-mid j-end</IDREF_array><technique_common><accessor source="#bs-joints-a" count="3"><param name="JOINT" type="IDREF"/></accessor></technique_common></source>
  <source id="bs-binds"><float_array id="bs-binds-a" count="48">1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1  1 0 0 0 0 1 0 -1 0 0 1 0 0 0 0 1  1 0 0 0 0 1 0 -2 0 0 1 0 0 0 0 1</float_array><technique_common><accessor source="#bs-binds-a" count="3" stride="16"><param name="TRANSFORM" type="float4x4"/></accessor></technique_common></source>
  <source id="bs-weights"><float_array id="bs-weights-a" count="5">1 0.5 0.3 0.2 0.75</float_array><technique_common><accessor source="#bs-weights-a" count="5"><param name="WEIGHT" type="float"/></accessor></technique_common></source>
  <joints><input semantic="JOINT" source="#bs-joints"/><input semantic="INV_BIND_MATRIX" source="#bs-binds"/></joints>
  <vertex_weights count="4"><input semantic="JOINT" source="#bs-joints" offset="0"/><input semantic="WEIGHT" source="#bs-weights" offset="1"/>
   <vcount>1 1 3 2</vcount><v>0 0 0 0 0 1 1 2 2 3 1 4 2 3</v></vertex_weights></skin></controller>
</library_controllers>
<library_animations><animation id="rig-anim">
 <animation id="mid-rot"><source id="mr-in"><float_array id="mr-in-a" count="3">0 0.75 1.5</float_array><technique_common><accessor source="#mr-in-a" count="3"><param name="TIME" type="float"/></accessor></technique_common></source>
  <source id="mr-out"><float_array id="mr-out-a" count="3">0 45 10</float_array><technique_common><accessor source="#mr-out-a" count="3"><param name="ANGLE" type="float"/></accessor></technique_common></source>
  <source id="mr-it"><float_array id="mr-it-a" count="3">0 30 -20</float_array><technique_common><accessor source="#mr-it-a" count="3"><param name="ANGLE" type="float"/></accessor></technique_common></source>
  <source id="mr-ot"><float_array id="mr-ot-a" count="3">60 -15 0</float_array><technique_common><accessor source="#mr-ot-a" count="3"><param name="ANGLE" type="float"/></accessor></technique_common></source>
  <source id="mr-ip"><Name_array id="mr-ip-a" count="3">BEZIER BEZIER LINEAR</Name_array><technique_common><accessor source="#mr-ip-a" count="3"><param name="INTERPOLATION" type="name"/></accessor></technique_common></source>
  <sampler id="mr-s"><input semantic="INPUT" source="#mr-in"/><input semantic="OUTPUT" source="#mr-out"/><input semantic="IN_TANGENT" source="#mr-it"/><input semantic="OUT_TANGENT" source="#mr-ot"/><input semantic="INTERPOLATION" source="#mr-ip"/></sampler>
  <channel source="#mr-s" target="j-mid/rotateZ.ANGLE"/></animation>
 <animation id="end-matrix"><source id="em-in"><float_array id="em-in-a" count="2">0 1</float_array><technique_common><accessor source="#em-in-a" count="2"><param name="TIME" type="float"/></accessor></technique_common></source>
  <source id="em-out"><float_array id="em-out-a" count="32">1 0 0 0 0 1 0 1 0 0 1 0 0 0 0 1  0 -1 0 0 1 0 0 1 0 0 1 0.5 0 0 0 1</float_array><technique_common><accessor source="#em-out-a" count="2" stride="16"><param name="TRANSFORM" type="float4x4"/></accessor></technique_common></source>
  <sampler id="em-s"><input semantic="INPUT" source="#em-in"/><input semantic="OUTPUT" source="#em-out"/></sampler>
  <channel source="#em-s" target="j-end/transform"/></animation>
</animation></library_animations>
<library_animation_clips><animation_clip id="swing" start="0" end="1.5"><instance_animation url="#rig-anim"/></animation_clip></library_animation_clips>
<library_visual_scenes><visual_scene id="s">
 <node id="j-root" name="root" sid="root" type="JOINT"><translate sid="translate">0 0 0</translate>
  <node id="j-mid" name="mid" sid="mid" type="JOINT"><translate sid="translate">0 1 0</translate><rotate sid="rotateZ">0 0 1 0</rotate>
   <node id="j-end" name="end" sid="end" type="JOINT"><matrix sid="transform">1 0 0 0 0 1 0 1 0 0 1 0 0 0 0 1</matrix></node></node></node>
 <node id="blade-node" name="bladeNode"><instance_controller url="#blade-skin"><skeleton>#j-root</skeleton></instance_controller></node>
</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#s"/></scene></COLLADA>)dae";

// Cameras and lights given as little as the schema allows: a horizontal angle alone, a vertical
// angle with an aspect ratio, an orthographic width alone; a spot with a falloff exponent and a
// point light fading linearly.
const std::string kOpticsDocument = std::string(kHead) + R"dae(
<asset><unit meter="1"/><up_axis>Y_UP</up_axis></asset>
<library_cameras>
 <camera id="wide" name="wide"><optics><technique_common><perspective><xfov>90</xfov><znear>0.5</znear><zfar>500</zfar></perspective></technique_common></optics></camera>
 <camera id="tall" name="tall"><optics><technique_common><perspective><yfov>30</yfov><aspect_ratio>0.5</aspect_ratio><znear>1</znear><zfar>50</zfar></perspective></technique_common></optics></camera>
 <camera id="plan" name="plan"><optics><technique_common><orthographic><xmag>8</xmag><znear>0.1</znear><zfar>40</zfar></orthographic></technique_common></optics></camera>
</library_cameras>
<library_lights>
 <light id="stage" name="stage"><technique_common><spot><color>0.9 0.8 0.7</color><constant_attenuation>1</constant_attenuation><linear_attenuation>0</linear_attenuation>
  <quadratic_attenuation>0</quadratic_attenuation><falloff_angle>25</falloff_angle><falloff_exponent>2</falloff_exponent></spot></technique_common></light>
 <light id="lamp" name="lamp"><technique_common><point><color>0.5 0.5 1</color><constant_attenuation>0</constant_attenuation><linear_attenuation>1</linear_attenuation>
  <quadratic_attenuation>0</quadratic_attenuation></point></technique_common></light>
 <light id="fill" name="fill"><technique_common><ambient><color>0.2 0.2 0.3</color></ambient></technique_common></light>
</library_lights>
<library_visual_scenes><visual_scene id="s">
 <node id="wide-node" name="wideNode"><translate>0 1 10</translate><instance_camera url="#wide"/></node>
 <node id="tall-node" name="tallNode"><rotate>0 1 0 90</rotate><instance_camera url="#tall"/></node>
 <node id="plan-node" name="planNode"><translate>0 20 0</translate><rotate>1 0 0 -90</rotate><instance_camera url="#plan"/></node>
 <node id="stage-node" name="stageNode"><translate>0 5 0</translate><rotate>1 0 0 -90</rotate><instance_light url="#stage"/></node>
 <node id="lamp-node" name="lampNode"><translate>2 2 2</translate><instance_light url="#lamp"/></node>
 <node id="fill-node" name="fillNode"><instance_light url="#fill"/></node>
</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#s"/></scene></COLLADA>)dae";

} // namespace

TEST_F(ColladaRoundTripTest, SkinOverRelativeMorphWithBezierAndMatrixKeys)
{
    DaeTally expected{.nodes = 4, .meshes = 1, .polygons = 1, .triangles = 2, .vertices = 4, .skins = 1, .clusters = 3,
                      .blendShapes = 1, .curves = 10, .keys = 21, .positions = 6.0};
    RoundTripEachWay(kRigDocument, expected);
}

TEST_F(ColladaRoundTripTest, CamerasAndLightsOfFewParameters)
{
    // The ambient light goes into the scene's ambient colour.
    DaeTally expected{.nodes = 6, .lights = 2, .cameras = 3};
    RoundTripEachWay(kOpticsDocument, expected);
}

TEST_F(ColladaRoundTripTest, TwoCharactersWhoseJointsShareSids)
{
    // A second character: its own mesh and skeleton, the joints with the same sids under another
    // root, and a skin of its own naming them by those sids.
    std::string document = kBipedDocument;
    const std::string geometries = "</library_geometries>";
    const size_t meshStart = document.find("<geometry id=\"geom-Body\"");
    std::string mesh = document.substr(meshStart, document.find(geometries) - meshStart);
    for (size_t at = mesh.find("geom-Body"); at != std::string::npos; at = mesh.find("geom-Body", at))
        mesh.replace(at, 9, "geom-Body2"), at += 10;
    document.insert(document.find(geometries), mesh);
    const std::string controllers = "</library_controllers>";
    const size_t skinStart = document.find("<controller id=\"geom-Body-skin1\">");
    std::string skin = document.substr(skinStart, document.find(controllers) - skinStart);
    for (size_t at = skin.find("skin1"); at != std::string::npos; at = skin.find("skin1", at)) skin.replace(at, 5, "skin2");
    skin.replace(skin.find("source=\"#geom-Body\""), 19, "source=\"#geom-Body2\"");
    document.insert(document.find(controllers), skin);
    const std::string body = "<node id=\"node-Body\" name=\"Body\">";
    document.insert(document.find(body),
                    "<node id=\"other-Bip01\" name=\"Other\" sid=\"Bip01\" type=\"JOINT\"><translate>50 0 0</translate>"
                    "<node id=\"other-Pelvis\" name=\"Other Pelvis\" sid=\"Bip01_Pelvis\" type=\"JOINT\"><translate>0 0 10</translate>"
                    "<node id=\"other-Spine\" name=\"Other Spine\" sid=\"Bip01_Spine\" type=\"JOINT\"><translate>0 0 10</translate>"
                    "</node></node></node>"
                    "<node id=\"node-Body2\" name=\"Body2\"><instance_controller url=\"#geom-Body-skin2\">"
                    "<skeleton>#other-Bip01</skeleton></instance_controller></node>");
    DaeTally expected{.nodes = 8, .meshes = 2, .polygons = 4, .triangles = 4, .vertices = 8, .skins = 2, .clusters = 4,
                      .curves = 1, .keys = 2, .positions = 160.0};
    RoundTripEachWay(document, expected, [&] {
        std::vector<std::string> links;
        for (QelCluster* cluster : AllIn<QelCluster>(back)) links.push_back(cluster->GetLink() ? cluster->GetLink()->GetName() : "-");
        std::sort(links.begin(), links.end());
        EXPECT_EQ(links, (std::vector<std::string>{"Bip01 Pelvis", "Bip01 Spine", "Other Pelvis", "Other Spine"}));
    });
}

namespace {

// One geometry of two primitives instanced by two nodes whose bindings swap the two materials,
// as a modeller writes two variants of one part.
const std::string kSwappedBindingsDocument = std::string(kHead) + R"dae(
<asset><unit meter="1"/><up_axis>Y_UP</up_axis></asset>
<library_effects>
 <effect id="red-fx"><profile_COMMON><technique sid="t"><lambert><diffuse><color>1 0 0 1</color></diffuse></lambert></technique></profile_COMMON></effect>
 <effect id="blue-fx"><profile_COMMON><technique sid="t"><lambert><diffuse><color>0 0 1 1</color></diffuse></lambert></technique></profile_COMMON></effect>
</library_effects>
<library_materials><material id="red" name="red"><instance_effect url="#red-fx"/></material>
 <material id="blue" name="blue"><instance_effect url="#blue-fx"/></material></library_materials>
<library_geometries><geometry id="part" name="part"><mesh>
 <source id="part-p"><float_array id="part-pa" count="15">0 0 0 1 0 0 1 1 0 0 1 0 2 0 0</float_array><technique_common><accessor source="#part-pa" count="5" stride="3"/></technique_common></source>
 <vertices id="part-v"><input semantic="POSITION" source="#part-p"/></vertices>
 <triangles count="1" material="body"><input semantic="VERTEX" source="#part-v" offset="0"/><p>0 1 2</p></triangles>
 <triangles count="2" material="trim"><input semantic="VERTEX" source="#part-v" offset="0"/><p>0 2 3 1 4 2</p></triangles>
</mesh></geometry></library_geometries>
<library_visual_scenes><visual_scene id="s">
 <node id="variantA" name="variantA"><instance_geometry url="#part"><bind_material><technique_common>
  <instance_material symbol="body" target="#red"/><instance_material symbol="trim" target="#blue"/></technique_common></bind_material></instance_geometry></node>
 <node id="variantB" name="variantB"><translate>0 0 3</translate><instance_geometry url="#part"><bind_material><technique_common>
  <instance_material symbol="trim" target="#red"/><instance_material symbol="body" target="#blue"/></technique_common></bind_material></instance_geometry></node>
</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#s"/></scene></COLLADA>)dae";

} // namespace

TEST_F(ColladaRoundTripTest, OneGeometryWhoseTwoInstancesSwapMaterials)
{
    DaeTally expected{.nodes = 2, .meshes = 1, .polygons = 3, .triangles = 3, .vertices = 5, .materials = 2,
                      .positions = 6.0};
    RoundTripEachWay(kSwappedBindingsDocument, expected, [&] {
        // Each node's first polygon keeps its material.
        for (const char* name : {"variantA", "variantB"}) {
            QelNode* node = BackNode(name);
            ASSERT_NE(node, nullptr);
            QelLayerElementMaterial* materials = node->GetMesh()->GetLayer(0)->GetMaterials();
            ASSERT_NE(materials, nullptr);
            const int index = materials->GetIndexArray()->GetAt<int>(0);
            ASSERT_LT(index, node->GetMaterialCount());
            EXPECT_STREQ(node->GetMaterial(index)->GetName(), std::string(name) == "variantA" ? "red" : "blue");
        }
    });
}

namespace {

// Two materials over one effect, the second shading its tint: one mesh shows both on its polygons,
// another the first again.
const std::string kOneEffectTwoMaterialsDocument = std::string(kHead) + R"dae(
<asset><unit meter="1"/><up_axis>Y_UP</up_axis></asset>
<library_effects><effect id="paint"><profile_COMMON><newparam sid="tint"><float4>0.8 0 0 1</float4></newparam>
 <technique sid="t"><lambert><diffuse><param ref="tint"/></diffuse></lambert></technique></profile_COMMON></effect></library_effects>
<library_materials><material id="red" name="Red"><instance_effect url="#paint"/></material>
 <material id="crimson" name="Crimson"><instance_effect url="#paint"><setparam ref="tint"><float4>0.6 0.1 0.2 1</float4></setparam></instance_effect></material></library_materials>
<library_geometries><geometry id="part" name="part"><mesh>
 <source id="part-p"><float_array id="part-pa" count="15">0 0 0 1 0 0 1 1 0 0 1 0 2 0 0</float_array><technique_common><accessor source="#part-pa" count="5" stride="3"/></technique_common></source>
 <vertices id="part-v"><input semantic="POSITION" source="#part-p"/></vertices>
 <triangles count="1" material="body"><input semantic="VERTEX" source="#part-v" offset="0"/><p>0 1 2</p></triangles>
 <triangles count="2" material="trim"><input semantic="VERTEX" source="#part-v" offset="0"/><p>0 2 3 1 4 2</p></triangles>
</mesh></geometry>
<geometry id="tri" name="tri"><mesh>
 <source id="tri-p"><float_array id="tri-pa" count="9">0 0 0 1 0 0 0 1 0</float_array><technique_common><accessor source="#tri-pa" count="3" stride="3"/></technique_common></source>
 <vertices id="tri-v"><input semantic="POSITION" source="#tri-p"/></vertices>
 <triangles count="1" material="s"><input semantic="VERTEX" source="#tri-v" offset="0"/><p>0 1 2</p></triangles>
</mesh></geometry></library_geometries>
<library_visual_scenes><visual_scene id="s">
 <node id="both" name="both"><instance_geometry url="#part"><bind_material><technique_common>
  <instance_material symbol="body" target="#red"/><instance_material symbol="trim" target="#crimson"/></technique_common></bind_material></instance_geometry></node>
 <node id="single" name="single"><translate>0 0 3</translate><instance_geometry url="#tri"><bind_material><technique_common>
  <instance_material symbol="s" target="#red"/></technique_common></bind_material></instance_geometry></node>
</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#s"/></scene></COLLADA>)dae";

} // namespace

TEST_F(ColladaRoundTripTest, TwoMaterialsOverOneEffect)
{
    DaeTally expected{.nodes = 2, .meshes = 2, .polygons = 4, .triangles = 4, .vertices = 8, .materials = 2,
                      .positions = 8.0};
    RoundTripEachWay(kOneEffectTwoMaterialsDocument, expected, [&] {
        QelNode* both = BackNode("both");
        ASSERT_NE(both, nullptr);
        QelLayerElementMaterial* materials = both->GetMesh()->GetLayer(0)->GetMaterials();
        ASSERT_NE(materials, nullptr);
        std::vector<std::string> names;
        for (int p = 0; p < materials->GetIndexArray()->GetCount(); ++p) {
            const int index = materials->GetIndexArray()->GetAt<int>(p);
            ASSERT_LT(index, both->GetMaterialCount());
            names.push_back(both->GetMaterial(index)->GetName());
        }
        EXPECT_EQ(names, (std::vector<std::string>{"Red", "Crimson", "Crimson"}));
    });
}

TEST_F(ColladaRoundTripTest, OneGeometryFirstInstancedWithoutBindingThenWithOne)
{
    // A placeholder instance binding nothing comes first; the variant after it binds the materials.
    // Either may escape the geometry's id as a URL and still name the same geometry.
    std::string plainDocument = kSwappedBindingsDocument;
    const size_t from = plainDocument.find("<bind_material>");
    plainDocument.erase(from, plainDocument.find("</bind_material>") + std::strlen("</bind_material>") - from);
    struct Case {
        const char* placeholderUrl;
        const char* boundUrl;
    };
    const Case cases[] = {{"#part", "#part"}, {"#p%61rt", "#part"}, {"#part", "#p%61rt"}};
    DaeTally expected{.nodes = 2, .meshes = 1, .polygons = 3, .triangles = 3, .vertices = 5, .materials = 2,
                      .positions = 6.0};
    // The bound node's material of each polygon; none when the placeholder came back with materials.
    auto polygonMaterials = [](QelScene* in) {
        std::vector<std::string> names;
        QelNode* plain = in->GetRootNode()->FindChild("variantA", true);
        QelNode* bound = in->GetRootNode()->FindChild("variantB", true);
        if (!plain || !bound || plain->GetMaterialCount() != 0) return names;
        QelLayerElementMaterial* materials = bound->GetMesh()->GetLayer(0)->GetMaterials();
        for (int p = 0; materials && p < bound->GetMesh()->GetPolygonCount(); ++p) {
            const int index = materials->GetIndexArray()->GetAt<int>(p);
            names.push_back(index >= 0 && index < bound->GetMaterialCount() ? bound->GetMaterial(index)->GetName() : "");
        }
        // A write puts each material's polygons together: the polygons of each material count.
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> wanted{"blue", "red", "red"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.placeholderUrl) + " " + c.boundUrl);
        std::string document = plainDocument;
        const size_t placeholder = document.find("url=\"#part\"");
        document.replace(placeholder, std::strlen("url=\"#part\""), std::string("url=\"") + c.placeholderUrl + "\"");
        const size_t bound = document.find("url=\"#part\"", placeholder + 1);
        document.replace(bound, std::strlen("url=\"#part\""), std::string("url=\"") + c.boundUrl + "\"");
        RoundTripEachWay(document, expected, [&] {
            EXPECT_EQ(polygonMaterials(scene), wanted);
            EXPECT_EQ(polygonMaterials(back), wanted);
        });
    }
}

namespace {

// Odds and ends of exporters: rotations in Y, X, Z order with the first animated by bezier keys of
// two-value tangents; a node of two scales, one flattening an axis under a turn; an orthographic
// camera of its height alone and a perspective one of no angle; a light fading by the square; an
// effect textured on its specular, transparent and bump channels with both inverted opaque modes.
const std::string kOddsDocument = std::string(kHead) + R"dae(
<asset><unit meter="0.01"/><up_axis>Y_UP</up_axis></asset>
<library_images><image id="spec"><init_from>spec.png</init_from></image><image id="alpha"><init_from>alpha.png</init_from></image><image id="bumps"><init_from>bumps.png</init_from></image></library_images>
<library_effects>
 <effect id="glass-fx"><profile_COMMON><technique sid="t"><blinn>
  <diffuse><color>0.5 0.5 0.5 1</color></diffuse><specular><texture texture="spec" texcoord="UV0"/></specular><shininess><float>8</float></shininess>
  <transparent opaque="RGB_ZERO"><texture texture="alpha" texcoord="UV0"/></transparent><transparency><float>1</float></transparency>
 </blinn><extra><technique profile="MAYA"><bump><texture texture="bumps" texcoord="UV0"/></bump></technique></extra></technique></profile_COMMON></effect>
 <effect id="tint-fx"><profile_COMMON><technique sid="t"><phong><diffuse><color>1 1 0 1</color></diffuse>
  <transparent opaque="RGB_ONE"><color>0.25 0.5 0.75 1</color></transparent><transparency><float>0.2</float></transparency></phong></technique></profile_COMMON></effect>
 <effect id="veil-fx"><profile_COMMON><technique sid="t"><lambert><diffuse><color>0 1 0 1</color></diffuse>
  <transparent opaque="A_ZERO"><color>0 0 0 0.4</color></transparent></lambert></technique></profile_COMMON></effect>
</library_effects>
<library_materials><material id="glass" name="glass"><instance_effect url="#glass-fx"/></material>
 <material id="tint" name="tint"><instance_effect url="#tint-fx"/></material><material id="veil" name="veil"><instance_effect url="#veil-fx"/></material></library_materials>
<library_geometries><geometry id="pane" name="pane"><mesh>
 <source id="pane-p"><float_array id="pane-pa" count="15">0 0 0 1 0 0 1 1 0 0 1 0 2 1 0</float_array><technique_common><accessor source="#pane-pa" count="5" stride="3"/></technique_common></source>
 <source id="pane-t"><float_array id="pane-ta" count="10">0 0 1 0 1 1 0 1 2 1</float_array><technique_common><accessor source="#pane-ta" count="5" stride="2"/></technique_common></source>
 <vertices id="pane-v"><input semantic="POSITION" source="#pane-p"/></vertices>
 <triangles count="1" material="g"><input semantic="VERTEX" source="#pane-v" offset="0"/><input semantic="TEXCOORD" source="#pane-t" offset="0" set="0"/><p>0 1 2</p></triangles>
 <triangles count="1" material="t"><input semantic="VERTEX" source="#pane-v" offset="0"/><input semantic="TEXCOORD" source="#pane-t" offset="0" set="0"/><p>0 2 3</p></triangles>
 <triangles count="1" material="v"><input semantic="VERTEX" source="#pane-v" offset="0"/><input semantic="TEXCOORD" source="#pane-t" offset="0" set="0"/><p>1 4 2</p></triangles>
</mesh></geometry></library_geometries>
<library_cameras>
 <camera id="side" name="side"><optics><technique_common><orthographic><ymag>3</ymag><aspect_ratio>2</aspect_ratio><znear>0.1</znear><zfar>10</zfar></orthographic></technique_common></optics></camera>
 <camera id="plain" name="plain"><optics><technique_common><perspective><znear>0.1</znear><zfar>10</zfar></perspective></technique_common></optics></camera>
</library_cameras>
<library_lights><light id="bulb" name="bulb"><technique_common><point><color>1 1 1</color><constant_attenuation>0</constant_attenuation>
 <linear_attenuation>0</linear_attenuation><quadratic_attenuation>1</quadratic_attenuation></point></technique_common></light></library_lights>
<library_animations><animation id="yaw"><source id="yaw-in"><float_array id="yaw-in-a" count="2">0 1.5</float_array><technique_common><accessor source="#yaw-in-a" count="2"/></technique_common></source>
 <source id="yaw-out"><float_array id="yaw-out-a" count="2">0 90</float_array><technique_common><accessor source="#yaw-out-a" count="2"/></technique_common></source>
 <source id="yaw-it"><float_array id="yaw-it-a" count="4">-0.5 0 1 60</float_array><technique_common><accessor source="#yaw-it-a" count="2" stride="2"/></technique_common></source>
 <source id="yaw-ot"><float_array id="yaw-ot-a" count="4">0.5 30 2 90</float_array><technique_common><accessor source="#yaw-ot-a" count="2" stride="2"/></technique_common></source>
 <source id="yaw-ip"><Name_array id="yaw-ip-a" count="2">BEZIER BEZIER</Name_array><technique_common><accessor source="#yaw-ip-a" count="2"/></technique_common></source>
 <sampler id="yaw-s"><input semantic="INPUT" source="#yaw-in"/><input semantic="OUTPUT" source="#yaw-out"/><input semantic="IN_TANGENT" source="#yaw-it"/><input semantic="OUT_TANGENT" source="#yaw-ot"/><input semantic="INTERPOLATION" source="#yaw-ip"/></sampler>
 <channel source="#yaw-s" target="turner/rotateY.ANGLE"/></animation></library_animations>
<library_visual_scenes><visual_scene id="s">
 <node id="turner" name="turner"><translate sid="translate">1 2 3</translate><rotate sid="rotateY">0 1 0 10</rotate><rotate sid="rotateX">1 0 0 20</rotate>
  <rotate sid="rotateZ">0 0 1 30</rotate><instance_geometry url="#pane"><bind_material><technique_common><instance_material symbol="g" target="#glass"/>
  <instance_material symbol="t" target="#tint"/><instance_material symbol="v" target="#veil"/></technique_common></bind_material></instance_geometry></node>
 <node id="folded" name="folded"><rotate>0 0 1 90</rotate><scale>0 1 1</scale><scale>1 2 1</scale><node id="folded-child" name="foldedChild"><translate>1 1 0</translate></node></node>
 <node id="side-cam" name="sideCam"><translate>10 0 0</translate><instance_camera url="#side"/></node>
 <node id="plain-cam" name="plainCam"><instance_camera url="#plain"/></node>
 <node id="bulb-node" name="bulbNode"><translate>0 4 0</translate><instance_light url="#bulb"/></node>
</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#s"/></scene></COLLADA>)dae";

} // namespace

TEST_F(ColladaRoundTripTest, RotationOrdersFlattenedAxesCamerasAndInvertedOpacity)
{
    DaeTally expected{.nodes = 6, .meshes = 1, .polygons = 3, .triangles = 3, .vertices = 5, .materials = 3,
                      .textures = 2, .lights = 1, .cameras = 2, .curves = 1, .keys = 2, .positions = 7.0};
    RoundTripEachWay(kOddsDocument, expected);
}

TEST_F(ColladaRoundTripTest, SkeletonInstancedFromTheNodeLibrary)
{
    // Some converters keep the skeleton in the node library and instance it in the scene.
    std::string document = kBipedDocument;
    const size_t start = document.find("<node id=\"node-Bip01\"");
    const size_t end = document.find("<node id=\"node-Body\"");
    const std::string skeleton = document.substr(start, end - start);
    document.replace(start, end - start, "<node id=\"rig\" name=\"rig\"><instance_node url=\"#node-Bip01\"/></node>");
    document.insert(document.find("<library_visual_scenes>"), "<library_nodes>" + skeleton + "</library_nodes>");
    DaeTally expected{.nodes = 5, .meshes = 1, .polygons = 2, .triangles = 2, .vertices = 4, .skins = 1, .clusters = 2,
                      .curves = 1, .keys = 2, .positions = 80.0};
    RoundTripEachWay(document, expected, [&] {
        for (QelCluster* cluster : AllIn<QelCluster>(back)) EXPECT_NE(cluster->GetLink(), nullptr) << cluster->GetName();
    });
}

namespace {

// Primitives whose VERTEX input is not first: normals at offset 0 and positions at offset 1 in a
// polylist, texture coordinates listed before the vertices in triangles; RGB colours of set 1.
const std::string kInputOrderDocument = std::string(kHead) + R"dae(
<asset><unit meter="1"/><up_axis>Y_UP</up_axis></asset>
<library_geometries><geometry id="wedge" name="wedge"><mesh>
 <source id="wedge-p"><float_array id="wedge-pa" count="15">0 0 0 1 0 0 1 1 0 0 1 0 0 0 1</float_array><technique_common><accessor source="#wedge-pa" count="5" stride="3"/></technique_common></source>
 <source id="wedge-n"><float_array id="wedge-na" count="6">0 0 -1 -1 0 0</float_array><technique_common><accessor source="#wedge-na" count="2" stride="3"/></technique_common></source>
 <source id="wedge-t"><float_array id="wedge-ta" count="6">0 0 1 0 0 1</float_array><technique_common><accessor source="#wedge-ta" count="3" stride="2"/></technique_common></source>
 <source id="wedge-c"><float_array id="wedge-ca" count="6">1 0.5 0 0 0.5 1</float_array><technique_common><accessor source="#wedge-ca" count="2" stride="3"/></technique_common></source>
 <vertices id="wedge-v"><input semantic="POSITION" source="#wedge-p"/></vertices>
 <polylist count="1"><input semantic="NORMAL" source="#wedge-n" offset="0"/><input semantic="VERTEX" source="#wedge-v" offset="1"/>
  <input semantic="COLOR" source="#wedge-c" offset="2" set="1"/><vcount>4</vcount><p>0 0 0 0 1 1 0 2 0 0 3 1</p></polylist>
 <triangles count="1"><input semantic="TEXCOORD" source="#wedge-t" offset="0" set="0"/><input semantic="NORMAL" source="#wedge-n" offset="1"/>
  <input semantic="VERTEX" source="#wedge-v" offset="2"/><input semantic="COLOR" source="#wedge-c" offset="1" set="1"/><p>0 1 0 1 1 3 2 1 4</p></triangles>
</mesh></geometry></library_geometries>
<library_visual_scenes><visual_scene id="s"><node id="w" name="w"><instance_geometry url="#wedge"/></node></visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#s"/></scene></COLLADA>)dae";

} // namespace

TEST_F(ColladaRoundTripTest, PrimitivesWhoseVertexInputIsNotFirst)
{
    DaeTally expected{.nodes = 1, .meshes = 1, .polygons = 2, .triangles = 3, .vertices = 5, .positions = 5.0};
    RoundTripEachWay(kInputOrderDocument, expected);
}

TEST_F(ColladaRoundTripTest, NormalizedMorphInstancedWithMaterials)
{
    // The rig's morph alone, normalized, instanced with a material on its base's primitive.
    std::string document = kRigDocument;
    document.replace(document.find("method=\"RELATIVE\""), 17, "method=\"NORMALIZED\"");
    document.replace(document.find("<polylist count=\"1\">"), 20, "<polylist count=\"1\" material=\"skinMat\">");
    document.insert(document.find("<library_geometries>"),
                    "<library_effects><effect id=\"skin-fx\"><profile_COMMON><technique sid=\"t\"><lambert><diffuse><color>0.9 0.7 0.6 1</color>"
                    "</diffuse></lambert></technique></profile_COMMON></effect></library_effects><library_materials><material id=\"skin-mat\" "
                    "name=\"skin\"><instance_effect url=\"#skin-fx\"/></material></library_materials>");
    const std::string instance = "<instance_controller url=\"#blade-skin\"><skeleton>#j-root</skeleton></instance_controller>";
    document.replace(document.find(instance), instance.size(),
                     "<instance_controller url=\"#blade-morph\"><bind_material><technique_common><instance_material symbol=\"skinMat\" "
                     "target=\"#skin-mat\"/></technique_common></bind_material></instance_controller>");
    DaeTally expected{.nodes = 4, .meshes = 1, .polygons = 1, .triangles = 2, .vertices = 4, .materials = 1,
                      .blendShapes = 1, .curves = 10, .keys = 21, .positions = 6.0};
    RoundTripEachWay(document, expected);
}


namespace {

// A Z-up document sharing its objects: one spot light and one camera each instanced by two nodes,
// one aimed by a look-at; strips of lines of two strips and lines naming a material.
const std::string kSharedObjectsDocument = std::string(kHead) + R"dae(
<asset><unit meter="0.0254"/><up_axis>Z_UP</up_axis></asset>
<library_cameras><camera id="eye" name="eye"><optics><technique_common><perspective><yfov>40</yfov><aspect_ratio>1.25</aspect_ratio>
 <znear>1</znear><zfar>900</zfar></perspective></technique_common></optics></camera></library_cameras>
<library_lights><light id="cone" name="cone"><technique_common><spot><color>1 0.9 0.8</color><falloff_angle>30</falloff_angle>
 <falloff_exponent>1</falloff_exponent></spot></technique_common></light></library_lights>
<library_effects><effect id="ink-fx"><profile_COMMON><technique sid="t"><constant><emission><color>0 0 0 1</color></emission></constant></technique></profile_COMMON></effect></library_effects>
<library_materials><material id="ink" name="ink"><instance_effect url="#ink-fx"/></material></library_materials>
<library_geometries><geometry id="wire" name="wire"><mesh>
 <source id="wire-p"><float_array id="wire-pa" count="18">0 0 0 1 0 0 1 1 0 0 1 0 0 0 2 1 0 2</float_array><technique_common><accessor source="#wire-pa" count="6" stride="3"/></technique_common></source>
 <vertices id="wire-v"><input semantic="POSITION" source="#wire-p"/></vertices>
 <linestrips count="2"><input semantic="VERTEX" source="#wire-v" offset="0"/><p>0 1 2</p><p>2 3 0</p></linestrips>
 <lines count="1" material="ink"><input semantic="VERTEX" source="#wire-v" offset="0"/><p>4 5</p></lines>
</mesh></geometry></library_geometries>
<library_visual_scenes><visual_scene id="s">
 <node id="cam-a" name="camA"><lookat>10 -10 5 0 0 0 0 0 1</lookat><instance_camera url="#eye"/></node>
 <node id="cam-b" name="camB"><translate>0 -20 3</translate><rotate>1 0 0 90</rotate><instance_camera url="#eye"/></node>
 <node id="spot-a" name="spotA"><translate>0 0 10</translate><instance_light url="#cone"/></node>
 <node id="spot-b" name="spotB"><translate>5 0 10</translate><rotate>0 1 0 30</rotate><instance_light url="#cone"/></node>
 <node id="wire-node" name="wireNode"><instance_geometry url="#wire"><bind_material><technique_common><instance_material symbol="ink" target="#ink"/></technique_common></bind_material></instance_geometry></node>
</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#s"/></scene></COLLADA>)dae";

} // namespace

TEST_F(ColladaRoundTripTest, LightsAndCamerasOfTwoNodesAndStripsOfLines)
{
    // The lines' material is the node's; the strips and the lines are two line objects.
    DaeTally expected{.nodes = 5, .meshes = 1, .vertices = 6, .lines = 3, .materials = 1, .lights = 1, .cameras = 1,
                      .positions = 9.0};
    RoundTripEachWay(kSharedObjectsDocument, expected);
}

namespace {

// Keys as animation packages bake them: a whole translation of three values per key with bezier
// tangents of a time and a value per axis; step keys on a rotation; two clips sharing one animation.
const std::string kClipsDocument = std::string(kHead) + R"dae(
<asset><unit meter="1"/><up_axis>Y_UP</up_axis></asset>
<library_animations>
 <animation id="mover-t"><source id="mt-in"><float_array id="mt-in-a" count="2">0 1.5</float_array><technique_common><accessor source="#mt-in-a" count="2"/></technique_common></source>
  <source id="mt-out"><float_array id="mt-out-a" count="6">0 0 0 3 6 -3</float_array><technique_common><accessor source="#mt-out-a" count="2" stride="3"/></technique_common></source>
  <source id="mt-it"><float_array id="mt-it-a" count="12">-0.5 0 -0.5 0 -0.5 0 1 2 1 5 1 -2</float_array><technique_common><accessor source="#mt-it-a" count="2" stride="6"/></technique_common></source>
  <source id="mt-ot"><float_array id="mt-ot-a" count="12">0.5 1 0.5 2 0.5 -1 2 3 2 6 2 -3</float_array><technique_common><accessor source="#mt-ot-a" count="2" stride="6"/></technique_common></source>
  <source id="mt-ip"><Name_array id="mt-ip-a" count="2">BEZIER BEZIER</Name_array><technique_common><accessor source="#mt-ip-a" count="2"/></technique_common></source>
  <sampler id="mt-s"><input semantic="INPUT" source="#mt-in"/><input semantic="OUTPUT" source="#mt-out"/><input semantic="IN_TANGENT" source="#mt-it"/>
   <input semantic="OUT_TANGENT" source="#mt-ot"/><input semantic="INTERPOLATION" source="#mt-ip"/></sampler>
  <channel source="#mt-s" target="mover/translate"/></animation>
 <animation id="spinner-r"><source id="sr-in"><float_array id="sr-in-a" count="3">0 0.75 1.5</float_array><technique_common><accessor source="#sr-in-a" count="3"/></technique_common></source>
  <source id="sr-out"><float_array id="sr-out-a" count="3">0 120 240</float_array><technique_common><accessor source="#sr-out-a" count="3"/></technique_common></source>
  <source id="sr-ip"><Name_array id="sr-ip-a" count="3">STEP STEP STEP</Name_array><technique_common><accessor source="#sr-ip-a" count="3"/></technique_common></source>
  <sampler id="sr-s"><input semantic="INPUT" source="#sr-in"/><input semantic="OUTPUT" source="#sr-out"/><input semantic="INTERPOLATION" source="#sr-ip"/></sampler>
  <channel source="#sr-s" target="spinner/rotateX.ANGLE"/></animation>
</library_animations>
<library_animation_clips>
 <animation_clip id="all" start="0" end="1.5"><instance_animation url="#mover-t"/><instance_animation url="#spinner-r"/></animation_clip>
 <animation_clip id="spin" start="0" end="1.5"><instance_animation url="#spinner-r"/></animation_clip>
</library_animation_clips>
<library_visual_scenes><visual_scene id="s">
 <node id="mover" name="mover"><translate sid="translate">0 0 0</translate></node>
 <node id="spinner" name="spinner"><translate sid="translate">0 2 0</translate><rotate sid="rotateX">1 0 0 0</rotate></node>
</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#s"/></scene></COLLADA>)dae";

} // namespace

TEST_F(ColladaRoundTripTest, WholeTranslationKeysStepKeysAndSharedClips)
{
    // An animation two clips name plays in the first.
    DaeTally expected{.nodes = 2, .curves = 4, .keys = 9};
    RoundTripEachWay(kClipsDocument, expected);
}

TEST_F(ColladaRoundTripTest, TwoColourSetsBesideTwoUvSets)
{
    // The corners' polylist with a second colour set, RGB, sharing the first UV set's offset.
    std::string document = kCornersDocument;
    const std::string colour = "<input semantic=\"COLOR\" source=\"#tile-c\" offset=\"4\"/>";
    document.replace(document.find(colour), colour.size(),
                     colour + "<input semantic=\"COLOR\" source=\"#tile-rgb\" offset=\"2\" set=\"1\"/>");
    document.insert(document.find("<vertices id=\"tile-v\">"),
                    "<source id=\"tile-rgb\"><float_array id=\"tile-rgb-a\" count=\"12\">1 1 0 0 1 1 1 0 1 0.5 0.5 0.5</float_array>"
                    "<technique_common><accessor source=\"#tile-rgb-a\" count=\"4\" stride=\"3\"/></technique_common></source>");
    DaeTally expected{.nodes = 3, .meshes = 2, .polygons = 3, .triangles = 5, .vertices = 9, .materials = 2,
                      .textures = 1, .positions = 15.0};
    RoundTripEachWay(document, expected);
}

TEST_F(ColladaRoundTripTest, TransparencyAsExportersWriteIt)
{
    // The effect of the corners' second material, each way exporters give how much light passes.
    const char* const techniques[] = {
        "<lambert><diffuse><color>0 0 1 1</color></diffuse><transparent opaque=\"RGB_ZERO\"><color>0.3 0.3 0.3 1</color></transparent></lambert>",
        "<lambert><diffuse><color>0 0 1 1</color></diffuse><transparency><float>0.35</float></transparency></lambert>",
        "<phong><diffuse><color>0 0 1 1</color></diffuse><transparent><color>0.1 0.2 0.3 0.6</color></transparent>"
        "<transparency><float>0.5</float></transparency></phong>",
        "<blinn><diffuse><color>0 0 1 1</color></diffuse><transparent opaque=\"A_ZERO\"><color>0 0 0 0.8</color></transparent>"
        "<transparency><float>0.5</float></transparency></blinn>",
        "<constant><emission><color>1 1 1 1</color></emission><transparent opaque=\"RGB_ONE\"><color>0 0.5 1 1</color></transparent></constant>",
    };
    const std::string plain = "<lambert><diffuse><color>0 0 1 1</color></diffuse></lambert>";
    for (const char* technique : techniques) {
        SCOPED_TRACE(technique);
        std::string document = kCornersDocument;
        document.replace(document.find(plain), plain.size(), technique);
        DaeTally expected{.nodes = 3, .meshes = 2, .polygons = 3, .triangles = 5, .vertices = 9, .materials = 2,
                          .textures = 1, .positions = 15.0};
        RoundTripEachWay(document, expected);
    }
}

namespace {

// A 1.5 exporter: an image file in a <ref>, a sampler that instances its image, arrays with digits
// and magnitude, accessors with an unnamed parameter, one index shared by position and UVs, a
// polylist holding a point and an edge, an empty triangles element and one of two <p>, a library
// node chain, a node of three instances on a layer, and references escaped as URLs.
const std::string kVersion15Document = R"dae(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2008/03/COLLADASchema" version="1.5.0">
<asset><unit name="meter" meter="1"/><up_axis>Z_UP</up_axis></asset>
<library_images><image id="wood-img" name="Wood"><init_from>
  <ref>maps/wood.png</ref>
</init_from></image></library_images>
<library_effects><effect id="wood-fx"><profile_COMMON>
 <newparam sid="wood-sampler"><sampler2D><instance_image url="#wood-img"/><wrap_s>WRAP</wrap_s></sampler2D></newparam>
 <technique sid="common"><phong><diffuse><texture texture="wood-sampler" texcoord="UVMap"/></diffuse>
  <specular><color sid="specular">0.5 0.5 0.5 1</color></specular><shininess><float sid="shininess">30</float></shininess></phong></technique>
 <extra><technique profile="OTHER"><double_sided>1</double_sided></technique></extra></profile_COMMON></effect></library_effects>
<library_materials><material id="wood-mat" name="Wood"><instance_effect url="#wood-fx"/></material></library_materials>
<library_geometries><geometry id="plank-m&#xE9;sh" name="plank"><mesh>
 <source id="plank-p"><float_array id="plank-pa" count="20" digits="7" magnitude="38">0 0 0 0 2 0 0 0 2 2 0 0 0 2 0 0 2 1 0 0</float_array>
  <technique_common><accessor source="#plank-pa" count="5" stride="4"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/><param type="float"/></accessor></technique_common></source>
 <source id="plank-n"><float_array id="plank-na" count="3">0 0 1</float_array>
  <technique_common><accessor source="#plank-na" count="1" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
 <source id="plank-t"><float_array id="plank-ta" count="10">0 0 1 0 1 1 0 1 0.5 0.5</float_array>
  <technique_common><accessor source="#plank-ta" count="5" stride="2"><param name="S" type="float"/><param name="T" type="float"/></accessor></technique_common></source>
 <vertices id="plank-v"><input semantic="POSITION" source="#plank-p"/></vertices>
 <triangles count="0" material="wood"><input semantic="VERTEX" source="#plank-v" offset="0"/></triangles>
 <triangles count="2" material="wood"><input semantic="VERTEX" source="#plank-v" offset="0"/><input semantic="NORMAL" source="#plank-n" offset="1"/>
  <input semantic="TEXCOORD" source="#plank-t" offset="0" set="0"/><p>0 0 1 0 2 0</p><p>0 0 2 0 3 0</p></triangles>
 <polylist count="3" material="wood"><input semantic="VERTEX" source="#plank-v" offset="0"/><input semantic="NORMAL" source="#plank-n" offset="1"/>
  <input semantic="TEXCOORD" source="#plank-t" offset="0" set="0"/><vcount>1 2 3</vcount><p>4 0 0 0 1 0 1 0 4 0 2 0</p></polylist>
</mesh></geometry></library_geometries>
<library_lights><light id="lamp" name="Lamp"><technique_common><point><color>1 0.9 0.8</color></point></technique_common></light></library_lights>
<library_cameras><camera id="view" name="View"><optics><technique_common><perspective><xfov>50</xfov><aspect_ratio>1.5</aspect_ratio><znear>0.1</znear><zfar>100</zfar></perspective></technique_common></optics></camera></library_cameras>
<library_nodes><node id="shelf" name="shelf"><translate sid="location">0 0 1</translate><instance_node url="#board%201"/></node>
 <node id="board 1" name="board"><translate sid="location">1 0 0</translate><instance_geometry url="#plank-m%C3%A9sh"><bind_material><technique_common>
  <instance_material symbol="wood" target="#wood-mat"><bind_vertex_input semantic="UVMap" input_semantic="TEXCOORD" input_set="0"/></instance_material>
 </technique_common></bind_material></instance_geometry></node></library_nodes>
<library_visual_scenes><visual_scene id="s">
 <node id="room" name="room"><instance_node url="#shelf"/><instance_node url="#shelf"/></node>
 <node id="rig" name="rig" layer="props"><translate sid="location">0 -5 2</translate><instance_light url="#lamp"/><instance_camera url="#view"/><instance_node url="#board%201"/></node>
</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#s"/></scene></COLLADA>)dae";

} // namespace

TEST_F(ColladaRoundTripTest, Version15DocumentOfAnExporter)
{
    // room, two shelves with their boards, rig with its light, the camera's child and a board.
    DaeTally expected{.nodes = 8, .meshes = 1, .polygons = 5, .triangles = 3, .vertices = 5, .materials = 1,
                      .textures = 1, .lights = 1, .cameras = 1, .positions = 11.0};
    RoundTripEachWay(kVersion15Document, expected);
}

namespace {

// The document with the ids of its library items and sources made non-ASCII, and every URL that
// names them escaped, as exporters escape in a URL what an id may hold and a URL may not.
std::string WithEscapedReferences(std::string document)
{
    static const std::regex kItem(
        "<(source|sampler|vertices|geometry|controller|material|effect|image|light|camera) id=\"([^\"#%]+)\"");
    std::set<std::string> ids;
    for (std::sregex_iterator it(document.begin(), document.end(), kItem), end; it != end; ++it) ids.insert((*it)[2]);
    auto replaceAll = [&](const std::string& from, const std::string& to) {
        for (size_t at = 0; (at = document.find(from, at)) != std::string::npos; at += to.size())
            document.replace(at, from.size(), to);
    };
    for (const std::string& id : ids) {
        replaceAll("id=\"" + id + "\"", "id=\"" + id + "\xC3\xA9\"");
        replaceAll("\"#" + id + "\"", "\"#" + id + "%C3%A9\"");
        // A 1.4 surface names its image by id, not by URL.
        replaceAll("<init_from>" + id + "</init_from>", "<init_from>" + id + "\xC3\xA9</init_from>");
    }
    return document;
}

} // namespace

TEST_F(ColladaRoundTripTest, ReferencesEscapedAsUrls)
{
    struct Case {
        const char* name;
        const std::string& document;
        DaeTally expected;
    };
    const Case cases[] = {
        {"modeller", kDccDocument,
         {.nodes = 6, .meshes = 1, .polygons = 6, .triangles = 10, .vertices = 8, .materials = 2, .textures = 1,
          .lights = 3, .cameras = 1, .curves = 2, .keys = 7}},
        {"biped", kBipedDocument,
         {.nodes = 4, .meshes = 1, .polygons = 2, .triangles = 2, .vertices = 4, .skins = 1, .clusters = 2,
          .curves = 1, .keys = 2, .positions = 80.0}},
        {"1.5 exporter", kVersion15Document,
         {.nodes = 8, .meshes = 1, .polygons = 5, .triangles = 3, .vertices = 5, .materials = 1, .textures = 1,
          .lights = 1, .cameras = 1, .positions = 11.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string document = WithEscapedReferences(c.document);
        ASSERT_NE(document.find("%C3%A9"), std::string::npos);
        RoundTripEachWay(document, c.expected);
    }
}

namespace {

// A triangle with a material and a light; names and ids hold XML's special characters and a
// non-ASCII letter. Each form below writes it the way some exporter does.
const std::string kFormsDocument = R"dae(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
<asset><unit meter="1"/><up_axis>Z_UP</up_axis></asset>
<library_effects><effect id="fx"><profile_COMMON><technique sid="t"><lambert><diffuse><color>1 0.5 0 1</color></diffuse></lambert></technique></profile_COMMON></effect></library_effects>
<library_materials><material id="m&amp;1" name="Stone &amp; &lt;Moss&gt;"><instance_effect url="#fx"/></material></library_materials>
<library_geometries><geometry id="tri" name="tri"><mesh>
 <source id="tri-p"><float_array id="tri-pa" count="9">0 0 0 1 0 0 0 1 0</float_array><technique_common><accessor source="#tri-pa" count="3" stride="3"/></technique_common></source>
 <vertices id="tri-v"><input semantic="POSITION" source="#tri-p"/></vertices>
 <triangles count="1" material="mat"><input semantic="VERTEX" source="#tri-v" offset="0"/><p>0 1 2</p></triangles></mesh></geometry></library_geometries>
<library_lights><light id="l&quot;1" name="Lamp &apos;key&apos;"><technique_common><point><color>1 1 1</color></point></technique_common></light></library_lights>
<library_visual_scenes><visual_scene id="s">
 <node id="n&lt;1" name="Caf)dae" "\xC3\xA9" R"dae( &quot;A&quot; &amp; &apos;B&apos;"><translate>1 2 3</translate><instance_geometry url="#tri"><bind_material><technique_common><instance_material symbol="mat" target="#m&amp;1"/></technique_common></bind_material></instance_geometry>
  <node id="lamp" name="lamp"><instance_light url="#l&quot;1"/></node></node>
</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#s"/></scene></COLLADA>)dae";

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The UTF-8 text as UTF-16 with a byte-order mark (code points below 0x10000 only).
std::string Utf16(const std::string& text, bool bigEndian)
{
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        unsigned code = c;
        int more = c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (more) code = c & (more == 2 ? 0x0F : 0x1F);
        for (++i; more-- > 0; ++i) code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        const char high = char(code >> 8), low = char(code & 0xFF);
        out += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return out;
}

} // namespace

TEST_F(ColladaRoundTripTest, DocumentFormsOfExporters)
{
    const std::string declared = "encoding=\"utf-8\"";
    const std::string utf16 = Replaced(kFormsDocument, declared, "encoding=\"UTF-16\"");
    const std::string vertex = "<input semantic=\"VERTEX\" source=\"#tri-v\" offset=\"0\"/>";
    const DaeTally triangle{.nodes = 2, .meshes = 1, .polygons = 1, .triangles = 1, .vertices = 3, .materials = 1,
                            .lights = 1, .positions = 2.0};
    DaeTally hollow = triangle;
    ++hollow.nodes;
    ++hollow.meshes;
    DaeTally textured = triangle;
    textured.textures = 1;
    DaeTally animated = triangle;
    animated.curves = 1;
    animated.keys = 3;
    struct Case {
        const char* name;
        std::string document;
        DaeTally expected;
        int up = 3;
    };
    const Case cases[] = {
        {"UTF-8", kFormsDocument, triangle},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + kFormsDocument, triangle},
        {"UTF-16LE", Utf16(utf16, false), triangle},
        {"UTF-16BE", Utf16(utf16, true), triangle},
        {"ISO-8859-1", Replaced(Replaced(kFormsDocument, declared, "encoding=\"ISO-8859-1\""), "\xC3\xA9", "\xE9"), triangle},
        {"empty primitives, arrays and libraries",
         Replaced(Replaced(Replaced(kFormsDocument, "<library_lights>",
                                    "<library_cameras/><library_animations></library_animations><library_nodes/>"
                                    "<library_controllers/><library_images/><library_animation_clips/><library_lights>"),
                           "<p>0 1 2</p></triangles>",
                           "<p/><p>0 1 2</p></triangles><triangles count=\"0\">" + vertex + "</triangles><polylist count=\"0\">" +
                               vertex + "<vcount/><p/></polylist>"),
                  "<vertices", "<source id=\"none\"><float_array id=\"none-a\" count=\"0\"/><technique_common><accessor source=\"#none-a\" count=\"0\"/></technique_common></source><vertices"),
         triangle},
        {"an empty asset", Replaced(kFormsDocument, "<asset><unit meter=\"1\"/><up_axis>Z_UP</up_axis></asset>", "<asset/>"),
         triangle, 2},
        {"an empty mesh",
         Replaced(Replaced(kFormsDocument, "</library_geometries>", "<geometry id=\"hollow\" name=\"hollow\"><mesh/></geometry></library_geometries>"),
                  "</visual_scene>", "<node id=\"h\" name=\"h\"><instance_geometry url=\"#hollow\"/></node></visual_scene>"),
         hollow},
        {"comments, CDATA and processing instructions in texts",
         Replaced(Replaced(Replaced(kFormsDocument, "0 0 0 1 0 0 0 1 0", "<!-- points -->0 0 0 <![CDATA[1 0 0]]> 0<?exporter x?> 1 0<!---->"),
                           "<p>0 1 2</p>", "<p>0 <!-- a -->1<![CDATA[ 2]]></p>"),
                  "<up_axis>Z_UP", "<up_axis><!-- axis -->Z_<?exporter x?>UP"),
         triangle},
        // The node's id holds "<": its animation's target names it so.
        {"an animated node of a special id, its interpolations in CDATA and comments",
         Replaced(Replaced(kFormsDocument, "<translate>1 2 3</translate>", "<translate sid=\"translate\">1 2 3</translate>"),
                  "<library_visual_scenes>",
                  "<library_animations><animation id=\"a&amp;x\"><source id=\"in\"><float_array id=\"in-a\" count=\"3\">0.5 1 2</float_array>"
                  "<technique_common><accessor source=\"#in-a\" count=\"3\"/></technique_common></source>"
                  "<source id=\"out\"><float_array id=\"out-a\" count=\"3\">+1.5 .5 5.</float_array><technique_common><accessor source=\"#out-a\" count=\"3\"/></technique_common></source>"
                  "<source id=\"ip\"><Name_array id=\"ip-a\" count=\"3\"><![CDATA[LINEAR]]> <!-- held -->STEP <?exporter x?>LINEAR</Name_array>"
                  "<technique_common><accessor source=\"#ip-a\" count=\"3\"/></technique_common></source>"
                  "<sampler id=\"s&lt;1\"><input semantic=\"INPUT\" source=\"#in\"/><input semantic=\"OUTPUT\" source=\"#out\"/><input semantic=\"INTERPOLATION\" source=\"#ip\"/></sampler>"
                  "<channel source=\"#s&lt;1\" target=\"n&lt;1/translate.X\"/></animation></library_animations><library_visual_scenes>"),
         animated},
        {"number texts", Replaced(kFormsDocument, "0 0 0 1 0 0 0 1 0", "+0 .0 0. 1e0 -0 +.0 0e5 1. 0"), triangle},
        {"a texture whose file name holds special characters",
         Replaced(Replaced(kFormsDocument, "<color>1 0.5 0 1</color>", "<texture texture=\"img&amp;1\" texcoord=\"UV &lt;0&gt;\"/>"),
                  "<library_effects>", "<library_images><image id=\"img&amp;1\" name=\"R&amp;D &quot;map&quot;\"><init_from>maps/r&amp;d caf\xC3\xA9 &apos;1&apos;.png</init_from></image></library_images><library_effects>"),
         textured},
    };
    const std::string name = "Caf\xC3\xA9 \"A\" & 'B'";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Read(c.document));
        ASSERT_EQ(status.GetCode(), 0) << status.GetErrorString();
        QelNode* node = Find(name.c_str());
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->GetMaterialCount(), 1);
        EXPECT_STREQ(node->GetMaterial(0)->GetName(), "Stone & <Moss>");
        ASSERT_NE(Find("lamp"), nullptr);
        ASSERT_NE(Find("lamp")->GetLight(), nullptr);
        EXPECT_STREQ(Find("lamp")->GetLight()->GetName(), "Lamp 'key'");
        QelAxisSystem axis;
        ASSERT_TRUE(reader->GetAxisInfo(&axis, nullptr));
        EXPECT_EQ(axis, QelAxisSystem(c.up, c.up == 3 ? -2 : 2, QelAxisSystem::kRightHanded));
        Reset();
        RoundTripEachWay(c.document, c.expected);
    }
}

TEST_F(ColladaRoundTripTest, ControllerInstanceWithTwoSkeletons)
{
    // The spine's joint hangs under a second root the instance names; a node of the same sid
    // under a root it does not name stands beside it.
    std::string document = kBipedDocument;
    const std::string spine = "<node id=\"node-Bip01_Spine\"";
    const size_t from = document.find(spine);
    const size_t to = document.find("</node>", from) + std::strlen("</node>");
    const std::string spineNode = document.substr(from, to - from);
    document.erase(from, to - from);
    const std::string body = "<node id=\"node-Body\" name=\"Body\">";
    document.insert(document.find(body), "<node id=\"node-Rig2\" name=\"Rig2\" type=\"JOINT\"><translate>5 0 0</translate>" +
                                             spineNode + "</node><node id=\"node-Decoy\" name=\"Decoy\" type=\"JOINT\">"
                                             "<node id=\"node-Decoy_Spine\" name=\"Decoy Spine\" sid=\"Bip01_Spine\" type=\"JOINT\"/></node>");
    document = Replaced(document, "<skeleton>#node-Bip01</skeleton>",
                        "<skeleton>#node-Bip01</skeleton><skeleton>#node-Rig2</skeleton>");
    auto links = [](QelScene* in) {
        std::vector<std::string> names;
        for (QelCluster* cluster : AllIn<QelCluster>(in)) names.push_back(cluster->GetLink() ? cluster->GetLink()->GetName() : "-");
        std::sort(names.begin(), names.end());
        return names;
    };
    DaeTally expected{.nodes = 7, .meshes = 1, .polygons = 2, .triangles = 2, .vertices = 4, .skins = 1, .clusters = 2,
                      .curves = 1, .keys = 2, .positions = 80.0};
    RoundTripEachWay(document, expected, [&] {
        EXPECT_EQ(links(scene), (std::vector<std::string>{"Bip01 Pelvis", "Bip01 Spine"}));
        EXPECT_EQ(links(back), (std::vector<std::string>{"Bip01 Pelvis", "Bip01 Spine"}));
    });
}

TEST_F(ColladaRoundTripTest, CamerasOfEveryGivenAngleOrMagnification)
{
    // The optics' camera in place of the tall one, each way the schema lets an exporter give it.
    const std::string tall = "<perspective><yfov>30</yfov><aspect_ratio>0.5</aspect_ratio><znear>1</znear><zfar>50</zfar></perspective>";
    const char* const optics[] = {
        "<perspective><yfov>30</yfov><znear>1</znear><zfar>50</zfar></perspective>",
        "<perspective><xfov>60</xfov><aspect_ratio>2</aspect_ratio><znear>1</znear><zfar>50</zfar></perspective>",
        "<perspective><xfov>60</xfov><yfov>20</yfov><znear>1</znear><zfar>50</zfar></perspective>",
        "<orthographic><ymag>3</ymag><znear>1</znear><zfar>50</zfar></orthographic>",
        "<orthographic><xmag>6</xmag><ymag>2</ymag><znear>1</znear><zfar>50</zfar></orthographic>",
        "<orthographic><xmag>6</xmag><aspect_ratio>1.5</aspect_ratio><znear>1</znear><zfar>50</zfar></orthographic>",
    };
    ASSERT_NE(kOpticsDocument.find(tall), std::string::npos);
    for (const char* camera : optics) {
        SCOPED_TRACE(camera);
        RoundTripEachWay(Replaced(kOpticsDocument, tall, camera), {.nodes = 6, .lights = 2, .cameras = 3});
    }
}

TEST_F(ColladaRoundTripTest, LightsOfEveryKindAndFading)
{
    const std::string lamp = "<point><color>0.5 0.5 1</color><constant_attenuation>0</constant_attenuation><linear_attenuation>1</linear_attenuation>\n"
                             "  <quadratic_attenuation>0</quadratic_attenuation></point>";
    const char* const lights[] = {
        "<point><color>1 1 1</color><constant_attenuation>1</constant_attenuation><linear_attenuation>0</linear_attenuation><quadratic_attenuation>0.5</quadratic_attenuation></point>",
        "<point><color>1 1 1</color><constant_attenuation>2</constant_attenuation></point>",
        "<point><color>1 1 1</color></point>",
        "<directional><color>0.3 0.6 0.9</color></directional>",
        "<spot><color>1 0 0</color><quadratic_attenuation>1</quadratic_attenuation><falloff_angle>70</falloff_angle><falloff_exponent>0.5</falloff_exponent></spot>",
        "<spot><color>1 0 0</color></spot>",
    };
    ASSERT_NE(kOpticsDocument.find(lamp), std::string::npos);
    for (const char* light : lights) {
        SCOPED_TRACE(light);
        RoundTripEachWay(Replaced(kOpticsDocument, lamp, light), {.nodes = 6, .lights = 2, .cameras = 3});
    }
}

TEST_F(ColladaRoundTripTest, NestedAnimationsOfSeveralChannelsInAClip)
{
    // The channels' animation inside an outer one beside a second of two channels on another
    // node, its keys late; a clip names the outer animation with a span of its own.
    std::string document = kChannelsDocument;
    document = Replaced(document, "<library_animations><animation id=\"Ball-anim\">",
                        "<library_animations><animation id=\"all\"><animation id=\"Ball-anim\">");
    document = Replaced(document, "</animation></library_animations>",
                        "</animation><animation id=\"Box-anim\">"
                        "<source id=\"b-in\"><float_array id=\"b-in-a\" count=\"2\">2 3.5</float_array><technique_common><accessor source=\"#b-in-a\" count=\"2\"/></technique_common></source>"
                        "<source id=\"bx-out\"><float_array id=\"bx-out-a\" count=\"2\">4 -4</float_array><technique_common><accessor source=\"#bx-out-a\" count=\"2\"/></technique_common></source>"
                        "<source id=\"bs-out\"><float_array id=\"bs-out-a\" count=\"6\">1 1 1 2 3 4</float_array><technique_common><accessor source=\"#bs-out-a\" count=\"2\" stride=\"3\"/></technique_common></source>"
                        "<sampler id=\"bx-s\"><input semantic=\"INPUT\" source=\"#b-in\"/><input semantic=\"OUTPUT\" source=\"#bx-out\"/></sampler>"
                        "<sampler id=\"bs-s\"><input semantic=\"INPUT\" source=\"#b-in\"/><input semantic=\"OUTPUT\" source=\"#bs-out\"/></sampler>"
                        "<channel source=\"#bx-s\" target=\"Box/translate.X\"/><channel source=\"#bs-s\" target=\"Box/scale\"/></animation>"
                        "</animation></library_animations><library_animation_clips><animation_clip id=\"act\" start=\"-0.5\" end=\"3.5\">"
                        "<instance_animation url=\"#all\"/></animation_clip></library_animation_clips>");
    document = Replaced(document, "</visual_scene>",
                        "<node id=\"Box\" name=\"Box\"><translate sid=\"translate\">0 0 0</translate><scale sid=\"scale\">1 1 1</scale></node></visual_scene>");
    DaeTally expected{.nodes = 2, .curves = 7, .keys = 17};
    RoundTripEachWay(document, expected, [&] {
        std::vector<std::string> takes;
        for (QelAnimStack* stack : AllIn<QelAnimStack>(back)) takes.push_back(stack->GetName());
        EXPECT_EQ(takes, std::vector<std::string>{"act"});
    });
}

TEST_F(ColladaRoundTripTest, ScenesBesidePhysicsAndKinematics)
{
    // A 1.5 document's scene instances physics and kinematics beside the visual scene, whose
    // library holds a second scene first.
    std::string document = Replaced(kVersion15Document, "<library_visual_scenes>",
                                    "<library_physics_scenes><physics_scene id=\"ph\"><technique_common><gravity>0 0 -9.8</gravity></technique_common></physics_scene></library_physics_scenes>"
                                    "<library_kinematics_scenes/><library_visual_scenes><visual_scene id=\"other\"><node id=\"stray\" name=\"stray\"/></visual_scene>");
    document = Replaced(document, "<scene><instance_visual_scene url=\"#s\"/></scene>",
                        "<scene><instance_physics_scene url=\"#ph\"/><instance_visual_scene url=\"#s\"/><instance_kinematics_scene url=\"#k\"/></scene>");
    DaeTally expected{.nodes = 8, .meshes = 1, .polygons = 5, .triangles = 3, .vertices = 5, .materials = 1,
                      .textures = 1, .lights = 1, .cameras = 1, .positions = 11.0};
    RoundTripEachWay(document, expected);
}

TEST_F(ColladaRoundTripTest, OneGeometryInstancedTwiceInOneNode)
{
    // The grouping's first geometry in place of its second: one node shows it twice, each time
    // with another material.
    const std::string document = Replaced(kGroupingDocument, "<instance_geometry url=\"#g2\">", "<instance_geometry url=\"#g1\">");
    DaeTally expected{.nodes = 4, .meshes = 1, .polygons = 1, .triangles = 1, .vertices = 3, .materials = 2,
                      .textures = 2, .cameras = 1, .positions = 2.0};
    RoundTripEachWay(document, expected);
}

// Channels as some exporters name their targets: a member of a translate, rotate or scale by its
// index, and a matrix by a sid of the exporter's own.
TEST_F(ColladaRoundTripTest, ChannelsNamingAMemberByIndexOrAMatrixByItsSid)
{
    // One node, one channel; where the node stands, turns and scales one second in.
    struct Case {
        const char* transform;
        const char* target;
        const char* values;
        int stride;
        int curves;
        const char* atOneSecond; // translation / rotation / scaling
    };
    const Case cases[] = {
        {"<translate sid=\"translate\">1 2 3</translate>", "n/translate(1)", "2 5", 1, 1, "1.000,5.000,3.000/0.000,0.000,0.000/1.000,1.000,1.000"},
        {"<rotate sid=\"rotateY\">0 1 0 10</rotate>", "n/rotateY(3)", "10 90", 1, 1, "0.000,0.000,0.000/0.000,90.000,0.000/1.000,1.000,1.000"},
        {"<scale sid=\"scale\">1 1 1</scale>", "n/scale(2)", "1 2", 1, 1, "0.000,0.000,0.000/0.000,0.000,0.000/1.000,1.000,2.000"},
        {"<matrix sid=\"xform\">1 0 0 1 0 1 0 0 0 0 1 0 0 0 0 1</matrix>", "n/xform",
         "1 0 0 1 0 1 0 0 0 0 1 0 0 0 0 1  1 0 0 4 0 1 0 0 0 0 1 0 0 0 0 1", 16, 9, "4.000,0.000,0.000/0.000,0.000,0.000/1.000,1.000,1.000"},
    };
    auto placed = [](QelNode* node) {
        QelTime time;
        time.SetSeconds(1.0);
        const QelVector4 t = node->EvaluateLocalTranslation(time);
        const QelVector4 r = node->EvaluateLocalRotation(time);
        const QelVector4 s = node->EvaluateLocalScaling(time);
        return Fixed(QelDouble3(t.x, t.y, t.z)) + "/" + Fixed(QelDouble3(r.x, r.y, r.z)) + "/" + Fixed(QelDouble3(s.x, s.y, s.z));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const std::string document = Doc("<library_animations>" + Animation("a", c.target, "0 1", c.values, c.stride) + "</library_animations>",
                                         std::string("<node id=\"n\" name=\"n\">") + c.transform + "</node>",
                                         "<asset><unit meter=\"1\"/><up_axis>Y_UP</up_axis></asset>");
        RoundTripEachWay(document, {.nodes = 1, .curves = c.curves, .keys = 2 * c.curves}, [&] {
            EXPECT_EQ(placed(Find("n")), c.atOneSecond);
            EXPECT_EQ(placed(BackNode("n")), c.atOneSecond);
        });
    }
}

// A skin as character exporters write it: a <skeleton> naming the armature above the root joint,
// a bind shape that scales and lifts, up to five influences on a point; its joints named in a
// Name_array by their sids, or by their ids where the joints have no sid, or by a name no node has
// (a cluster without a link, which keeps its place, matrix and weights).
TEST_F(ColladaRoundTripTest, SkinJointsNamedBySidOrByIdInANameArray)
{
    struct Case {
        const char* label;
        std::vector<std::string> joints;
        bool byId;
        std::vector<std::string> unlinked;
    };
    const Case cases[] = {
        {"by sid", {"root", "mid", "tip", "end", "twist"}, false, {}},
        {"by id", {"Armature_root", "Armature_mid", "Armature_tip", "Armature_end", "Armature_twist"}, true, {}},
        {"a joint of no node", {"root", "mid", "ghost", "tip", "end", "twist"}, false, {"ghost"}},
        {"no joint of a node", {"g0", "g1", "g2", "g3", "g4"}, false, {"g0", "g1", "g2", "g3", "g4"}},
    };
    const std::string nodes =
        "<node id=\"Armature\" name=\"Armature\"><translate>0 0 0</translate>"
        "<node id=\"Armature_root\" name=\"root\" sid=\"root\" type=\"JOINT\"><translate>0 0 0</translate>"
        "<node id=\"Armature_mid\" name=\"mid\" sid=\"mid\" type=\"JOINT\"><translate>0 1 0</translate>"
        "<node id=\"Armature_tip\" name=\"tip\" sid=\"tip\" type=\"JOINT\"><translate>0 1 0</translate>"
        "<node id=\"Armature_end\" name=\"end\" sid=\"end\" type=\"JOINT\"><translate>0 1 0</translate></node></node>"
        "<node id=\"Armature_twist\" name=\"twist\" sid=\"twist\" type=\"JOINT\"><translate>0 1 0</translate></node></node></node></node>"
        "<node id=\"skinned\" name=\"skinned\"><instance_controller url=\"#sk\"><skeleton>#Armature</skeleton></instance_controller></node>";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string names;
        std::string binds;
        for (size_t j = 0; j < c.joints.size(); ++j) {
            names += (j ? " " : "") + c.joints[j];
            binds += " 1 0 0 0 0 1 0 " + std::to_string(-int(j)) + " 0 0 1 0 0 0 0 1";
        }
        const std::string count = std::to_string(c.joints.size());
        const std::string skin =
            "<library_controllers><controller id=\"sk\"><skin source=\"#q\"><bind_shape_matrix>2 0 0 0 0 2 0 0 0 0 2 1 0 0 0 1</bind_shape_matrix>"
            "<source id=\"sk-j\"><Name_array id=\"sk-j-a\" count=\"" + count + "\">" + names + "</Name_array><technique_common><accessor source=\"#sk-j-a\" count=\"" + count + "\"><param name=\"JOINT\" type=\"name\"/></accessor></technique_common></source>"
            "<source id=\"sk-b\"><float_array id=\"sk-b-a\" count=\"" + std::to_string(16 * c.joints.size()) + "\">" + binds + "</float_array><technique_common><accessor source=\"#sk-b-a\" count=\"" + count + "\" stride=\"16\"><param name=\"TRANSFORM\" type=\"float4x4\"/></accessor></technique_common></source>"
            "<source id=\"sk-w\"><float_array id=\"sk-w-a\" count=\"8\">1 0.1 0.2 0.3 0.15 0.25 0.2 0.5</float_array><technique_common><accessor source=\"#sk-w-a\" count=\"8\"><param name=\"WEIGHT\" type=\"float\"/></accessor></technique_common></source>"
            "<joints><input semantic=\"JOINT\" source=\"#sk-j\"/><input semantic=\"INV_BIND_MATRIX\" source=\"#sk-b\"/></joints>"
            "<vertex_weights count=\"4\"><input semantic=\"JOINT\" source=\"#sk-j\" offset=\"0\"/><input semantic=\"WEIGHT\" source=\"#sk-w\" offset=\"1\"/>"
            "<vcount>5 1 3 5</vcount><v>0 1 1 2 2 3 3 4 4 5  0 0  1 7 2 6 4 1  0 1 1 2 2 3 3 4 4 7</v></vertex_weights></skin></controller></library_controllers>";
        std::string document = Doc("<library_geometries>" + Square("q", "<polylist count=\"1\"><input semantic=\"VERTEX\" source=\"#q-vtx\" offset=\"0\"/><vcount>4</vcount><p>0 1 2 3</p></polylist>") +
                                       "</library_geometries>" + skin,
                                   nodes, "<asset><unit meter=\"1\"/><up_axis>Y_UP</up_axis></asset>");
        if (c.byId)
            for (const char* joint : {"root", "mid", "tip", "end", "twist"}) document = Replaced(document, std::string(" sid=\"") + joint + "\"", "");
        const int clusters = int(c.joints.size());
        RoundTripEachWay(document, {.nodes = 7, .meshes = 1, .polygons = 1, .triangles = 2, .vertices = 4, .skins = 1, .clusters = clusters, .positions = 4.0}, [&] {
            for (QelScene* read : {scene, back}) {
                std::vector<std::string> unlinked;
                for (QelCluster* cluster : AllIn<QelCluster>(read))
                    if (!cluster->GetLink()) unlinked.push_back(cluster->GetName());
                EXPECT_EQ(unlinked, c.unlinked) << (read == scene ? "read" : "read back");
            }
        });
    }
}

// A DCC exporter's node instanced by another node of the visual scene (no node library), beside
// tangent and binormal inputs between two UV sets bound by channel names, a lambert textured
// through surface and sampler chains with alpha transparency, a transparent constant effect, and
// bezier, hermite and step keys of one curve in two clips.
TEST_F(ColladaRoundTripTest, InstanceOfANodeOfTheVisualScene)
{
    const std::string geometry =
        "<library_geometries><geometry id=\"g\" name=\"g\"><mesh>"
        "<source id=\"g-p\"><float_array id=\"g-pa\" count=\"12\">0 0 0 1 0 0 1 1 0 0 1 0</float_array><technique_common><accessor source=\"#g-pa\" count=\"4\" stride=\"3\"/></technique_common></source>"
        "<source id=\"g-n\"><float_array id=\"g-na\" count=\"3\">0 0 1</float_array><technique_common><accessor source=\"#g-na\" count=\"1\" stride=\"3\"/></technique_common></source>"
        "<source id=\"g-uv0\"><float_array id=\"g-uv0a\" count=\"8\">0 0 1 0 1 1 0 1</float_array><technique_common><accessor source=\"#g-uv0a\" count=\"4\" stride=\"2\"/></technique_common></source>"
        "<source id=\"g-uv1\"><float_array id=\"g-uv1a\" count=\"8\">0.5 0.5 1 0.5 1 1 0.5 1</float_array><technique_common><accessor source=\"#g-uv1a\" count=\"4\" stride=\"2\"/></technique_common></source>"
        "<source id=\"g-t\"><float_array id=\"g-ta\" count=\"3\">1 0 0</float_array><technique_common><accessor source=\"#g-ta\" count=\"1\" stride=\"3\"/></technique_common></source>"
        "<source id=\"g-b\"><float_array id=\"g-ba\" count=\"3\">0 1 0</float_array><technique_common><accessor source=\"#g-ba\" count=\"1\" stride=\"3\"/></technique_common></source>"
        "<vertices id=\"g-v\"><input semantic=\"POSITION\" source=\"#g-p\"/></vertices>"
        "<polylist material=\"m\" count=\"1\"><input semantic=\"VERTEX\" source=\"#g-v\" offset=\"0\"/><input semantic=\"NORMAL\" source=\"#g-n\" offset=\"1\"/>"
        "<input semantic=\"TEXCOORD\" source=\"#g-uv0\" offset=\"2\" set=\"0\"/><input semantic=\"TEXTANGENT\" source=\"#g-t\" offset=\"3\" set=\"0\"/>"
        "<input semantic=\"TEXBINORMAL\" source=\"#g-b\" offset=\"4\" set=\"0\"/><input semantic=\"TEXCOORD\" source=\"#g-uv1\" offset=\"5\" set=\"1\"/>"
        "<vcount>4</vcount><p>0 0 0 0 0 0  1 0 1 0 0 1  2 0 2 0 0 2  3 0 3 0 0 3</p></polylist></mesh></geometry></library_geometries>";
    const std::string shading =
        "<library_images><image id=\"img\"><init_from>maps/light.png</init_from></image><image id=\"img2\"><init_from>maps/albedo.png</init_from></image></library_images>"
        "<library_effects><effect id=\"fx\"><profile_COMMON>"
        "<newparam sid=\"img2-surface\"><surface type=\"2D\"><init_from>img2</init_from><format>A8R8G8B8</format></surface></newparam>"
        "<newparam sid=\"img2-sampler\"><sampler2D><source>img2-surface</source><minfilter>LINEAR_MIPMAP_LINEAR</minfilter></sampler2D></newparam>"
        "<newparam sid=\"img-surface\"><surface type=\"2D\"><init_from>img</init_from></surface></newparam>"
        "<newparam sid=\"img-sampler\"><sampler2D><source>img-surface</source></sampler2D></newparam>"
        "<technique sid=\"common\"><lambert><emission><texture texture=\"img-sampler\" texcoord=\"CHANNEL2\"/></emission>"
        "<diffuse><texture texture=\"img2-sampler\" texcoord=\"CHANNEL1\"/></diffuse>"
        "<transparent opaque=\"A_ONE\"><color>1 1 1 0.5</color></transparent><transparency><float>1</float></transparency></lambert></technique></profile_COMMON></effect>"
        "<effect id=\"fx2\"><profile_COMMON><technique sid=\"t\"><constant><emission><color>1 0 0 1</color></emission>"
        "<transparent opaque=\"RGB_ZERO\"><color>0.2 0.2 0.2 1</color></transparent><transparency><float>1</float></transparency></constant></technique></profile_COMMON></effect>"
        "</library_effects><library_materials><material id=\"m\" name=\"m\"><instance_effect url=\"#fx\"/></material><material id=\"m2\" name=\"m2\"><instance_effect url=\"#fx2\"/></material></library_materials>";
    const std::string anims = "<library_animations>" +
        Animation("tx", "n/translate.X", "0 1 2", "0 2 1", 1, "BEZIER HERMITE STEP", "0 0 0.5 1 1.5 1", "0.5 0 1 3 2 1", 2) +
        Animation("ry", "n/rotateY.ANGLE", "0 0.5 1", "0 45 90", 1, "LINEAR LINEAR LINEAR") +
        "</library_animations><library_animation_clips><animation_clip id=\"move\" start=\"0\" end=\"2\"><instance_animation url=\"#tx\"/></animation_clip>"
        "<animation_clip id=\"turn\" start=\"0\" end=\"1\"><instance_animation url=\"#ry\"/><instance_animation url=\"#tx\"/></animation_clip></library_animation_clips>";
    const std::string nodes =
        "<node id=\"n\" name=\"n\"><translate sid=\"translate\">0 0 0</translate><rotate sid=\"rotateY\">0 1 0 0</rotate>"
        "<instance_geometry url=\"#g\"><bind_material><technique_common><instance_material symbol=\"m\" target=\"#m\">"
        "<bind_vertex_input semantic=\"CHANNEL1\" input_semantic=\"TEXCOORD\" input_set=\"0\"/><bind_vertex_input semantic=\"CHANNEL2\" input_semantic=\"TEXCOORD\" input_set=\"1\"/>"
        "</instance_material></technique_common></bind_material></instance_geometry></node>"
        "<node id=\"k\" name=\"k\"><lookat>0 0 5 0 0 0 0 1 0</lookat><instance_geometry url=\"#g\"><bind_material><technique_common><instance_material symbol=\"m\" target=\"#m2\"/></technique_common></bind_material></instance_geometry></node>"
        "<node id=\"again\" name=\"again\"><translate>3 0 0</translate><instance_node url=\"#k\"/></node>";
    const std::string document = Doc(geometry + shading + anims, nodes, "<asset><unit meter=\"1\"/><up_axis>Y_UP</up_axis></asset>");
    RoundTripEachWay(document, {.nodes = 4, .meshes = 1, .polygons = 1, .triangles = 2, .vertices = 4, .materials = 2, .textures = 2, .curves = 2, .keys = 6, .positions = 4.0}, [&] {
        for (QelScene* read : {scene, back}) {
            QelNode* copy = read->GetRootNode()->FindChild("again", true);
            ASSERT_NE(copy, nullptr);
            ASSERT_EQ(copy->GetChildCount(), 1);
            EXPECT_NE(copy->GetChild(0)->GetMesh(), nullptr);
        }
    });
}

// Each blend shape channel's percent one second in: its curve's where it has one.
std::vector<double> PercentsOneSecondIn(QelScene* read)
{
    std::vector<double> percents;
    QelTime time;
    time.SetSeconds(1.0);
    for (QelBlendShapeChannel* channel : ColladaWriterTest::AllIn<QelBlendShapeChannel>(read)) {
        double percent = channel->DeformPercent.Get<double>();
        for (QelAnimLayer* layer : ColladaWriterTest::AllIn<QelAnimLayer>(read))
            if (QelAnimCurve* curve = channel->DeformPercent.GetCurve(layer)) percent = curve->Evaluate(time);
        percents.push_back(percent);
    }
    return percents;
}

// Morph weights animated as exporters target them: a weight by its index in the morph's weights;
// or as this SDK's writer once did, by blend shape and channel.
TEST_F(ColladaRoundTripTest, MorphWeightsAnimatedByIndex)
{
    for (const char* target : {"bm-weights(1)", "bm-weights(Weight_0_1)"}) {
        SCOPED_TRACE(target);
        const std::string document =
            Replaced(kRigDocument, "</animation></library_animations>",
                     "</animation>" + Animation("bw", target, "0 1", "0.5 1", 1) + "</library_animations>");
        DaeTally expected{.nodes = 4, .meshes = 1, .polygons = 1, .triangles = 2, .vertices = 4, .skins = 1, .clusters = 3,
                          .blendShapes = 1, .curves = 11, .keys = 23, .positions = 6.0};
        RoundTripEachWay(document, expected, [&] {
            for (QelScene* read : {scene, back}) {
                const std::vector<double> percents = PercentsOneSecondIn(read);
                EXPECT_EQ(percents, (std::vector<double>{25.0, 100.0}));
            }
        });
    }
}

// Morphs over morphs: each is a blend shape of the one mesh, and a weight of any of them is
// animated by its index in that morph's weights.
TEST_F(ColladaRoundTripTest, WeightsOfEachMorphOfAChainAnimatedByIndex)
{
    auto square = [](const char* id, const char* points) {
        return Replaced(Square(id, std::string("<polylist count=\"1\"><input semantic=\"VERTEX\" source=\"#") + id +
                                       "-vtx\" offset=\"0\"/><vcount>4</vcount><p>0 1 2 3</p></polylist>"),
                        "0 0 0 1 0 0 1 1 0 0 1 0", points);
    };
    auto morph = [](const std::string& id, const std::string& source, const std::string& targets, const std::string& weights, int count) {
        const std::string n = std::to_string(count);
        return "<controller id=\"" + id + "\"><morph source=\"#" + source + "\" method=\"RELATIVE\">"
               "<source id=\"" + id + "-t\"><IDREF_array count=\"" + n + "\">" + targets + "</IDREF_array><technique_common><accessor count=\"" + n + "\"><param name=\"IDREF\" type=\"IDREF\"/></accessor></technique_common></source>"
               "<source id=\"" + id + "-w\"><float_array count=\"" + n + "\">" + weights + "</float_array><technique_common><accessor count=\"" + n + "\"><param name=\"MORPH_WEIGHT\" type=\"float\"/></accessor></technique_common></source>"
               "<targets><input semantic=\"MORPH_TARGET\" source=\"#" + id + "-t\"/><input semantic=\"MORPH_WEIGHT\" source=\"#" + id + "-w\"/></targets></morph></controller>";
    };
    const std::string libraries =
        "<library_geometries>" + square("q", "0 0 0 1 0 0 1 1 0 0 1 0") + square("up", "0 0 1 1 0 1 1 1 1 0 1 1") +
        square("left", "-1 0 0 0 0 0 0 1 0 -1 1 0") + square("wide", "0 0 0 2 0 0 2 1 0 0 1 0") + "</library_geometries>"
        "<library_controllers>" + morph("mA", "q", "up", "0.25", 1) + morph("mB", "mA", "left wide", "0.6 0.1", 2) + "</library_controllers>";
    struct Case {
        const char* target;
        std::vector<double> percents; // each channel's, a second in
    };
    const Case cases[] = {
        {"mB-w(1)", {25.0, 60.0, 100.0}},
        {"mB-w(0)", {25.0, 100.0, 10.0}},
        {"mA-w(0)", {100.0, 60.0, 10.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const std::string document = Doc(libraries + "<library_animations>" + Animation("bw", c.target, "0 1", "0.5 1", 1) + "</library_animations>",
                                         "<node id=\"n\" name=\"n\"><instance_controller url=\"#mB\"/></node>",
                                         "<asset><unit meter=\"1\"/><up_axis>Y_UP</up_axis></asset>");
        RoundTripEachWay(document, {.nodes = 1, .meshes = 1, .polygons = 1, .triangles = 2, .vertices = 4, .blendShapes = 2, .curves = 1, .keys = 2, .positions = 4.0}, [&] {
            for (QelScene* read : {scene, back}) {
                const std::vector<double> percents = PercentsOneSecondIn(read);
                EXPECT_EQ(percents, c.percents) << (read == scene ? "read" : "read back");
            }
        });
    }
}

// Channels on single elements of a matrix, "n/xform(row)(column)", as exporters write for a matrix
// node that only moves: the matrix is rebuilt at every key time of any of them.
TEST_F(ColladaRoundTripTest, ChannelsOnElementsOfAMatrix)
{
    struct Channel {
        const char* target;
        const char* times;
        const char* values;
        const char* asset = ""; // the animation's own <asset>
        int stride = 1;         // 16 for a whole matrix
    };
    struct Case {
        const char* name;
        std::vector<Channel> channels;
        int curves;
        int keys;
        double at;               // seconds
        const char* placement;   // translation / rotation / scaling at that time
        const char* warning;     // a note the read must give, or null
    };
    static constexpr const char* kWhole = "1 0 0 1 0 1 0 0 0 0 1 0 0 0 0 1 1 0 0 3 0 2 0 0 0 0 1 0 0 0 0 1";
    const Case cases[] = {
        {"one translation element", {{"n/xform(0)(3)", "0 1", "1 4"}}, 9, 18, 1.0,
         "4.000,0.000,0.000/0.000,0.000,0.000/1.000,1.000,1.000", nullptr},
        {"a scaling element", {{"n/xform(1)(1)", "0 1", "1 3"}}, 9, 18, 1.0,
         "1.000,0.000,0.000/0.000,0.000,0.000/1.000,3.000,1.000", nullptr},
        // Keys at 0 and 1 and at 0 and 0.5 make three; each element holds its value past its last key.
        {"two elements at their own times",
         {{"n/xform(0)(3)", "0 1", "1 4"}, {"n/xform(2)(3)", "0 0.5", "0 6"}}, 9, 27, 0.5,
         "2.500,0.000,6.000/0.000,0.000,0.000/1.000,1.000,1.000", nullptr},
        // An animation in centimetres: its translation is converted, its scaling is not.
        {"elements of an animation with its own unit",
         {{"n/xform(0)(3)", "0 1", "100 400", "<asset><unit meter=\"0.01\"/></asset>"},
          {"n/xform(1)(1)", "0 1", "1 3", "<asset><unit meter=\"0.01\"/></asset>"}}, 9, 18, 1.0,
         "4.000,0.000,0.000/0.000,0.000,0.000/1.000,3.000,1.000", nullptr},
        // A whole matrix moving along x from 1 to 3 and stretching y to 2; an element channel moves
        // y on its own times over it. Where they name the same element, the element channel holds.
        {"an element channel over a whole-matrix one",
         {{"n/xform", "0 1", kWhole, "", 16}, {"n/xform(1)(3)", "0 0.5", "0 6"}}, 9, 27, 0.5,
         "2.000,6.000,0.000/0.000,0.000,0.000/1.000,1.500,1.000", nullptr},
        {"the element channel written first",
         {{"n/xform(1)(3)", "0 0.5", "0 6"}, {"n/xform", "0 1", kWhole, "", 16}}, 9, 27, 0.5,
         "2.000,6.000,0.000/0.000,0.000,0.000/1.000,1.500,1.000", nullptr},
        {"a whole-matrix channel by the usual name",
         {{"n/matrix", "0 1", kWhole, "", 16}, {"n/xform(1)(3)", "0 0.5", "0 6"}}, 9, 27, 0.5,
         "2.000,6.000,0.000/0.000,0.000,0.000/1.000,1.500,1.000", nullptr},
        {"both on the same element", {{"n/xform", "0 1", kWhole, "", 16}, {"n/xform(0)(3)", "0 1", "5 5"}}, 9, 18, 1.0,
         "5.000,0.000,0.000/0.000,0.000,0.000/1.000,2.000,1.000", nullptr},
        {"a row out of range", {{"n/xform(4)(0)", "0 1", "1 4"}}, 0, 0, 1.0,
         "1.000,0.000,0.000/0.000,0.000,0.000/1.000,1.000,1.000",
         "Warning: The channel targeting \"n/xform(4)(0)\" names no element of a 4x4 matrix; it is skipped."},
        {"a column that is no number", {{"n/xform(0)(x)", "0 1", "1 4"}}, 0, 0, 1.0,
         "1.000,0.000,0.000/0.000,0.000,0.000/1.000,1.000,1.000",
         "Warning: The channel targeting \"n/xform(0)(x)\" names no element of a 4x4 matrix; it is skipped."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string animations;
        for (size_t i = 0; i < c.channels.size(); ++i)
            animations += Animation("a" + std::to_string(i), c.channels[i].target, c.channels[i].times, c.channels[i].values,
                                    c.channels[i].stride,
                                    "", "", "", 1, c.channels[i].asset);
        const std::string document =
            Doc("<library_animations>" + animations + "</library_animations>",
                "<node id=\"n\" name=\"n\"><matrix sid=\"xform\">1 0 0 1 0 1 0 0 0 0 1 0 0 0 0 1</matrix></node>",
                "<asset><unit meter=\"1\"/><up_axis>Y_UP</up_axis></asset>");
        auto placed = [&](QelNode* node) {
            QelTime time;
            time.SetSeconds(c.at);
            const QelVector4 t = node->EvaluateLocalTranslation(time);
            const QelVector4 r = node->EvaluateLocalRotation(time);
            const QelVector4 s = node->EvaluateLocalScaling(time);
            return Fixed(QelDouble3(t.x, t.y, t.z)) + "/" + Fixed(QelDouble3(r.x, r.y, r.z)) + "/" + Fixed(QelDouble3(s.x, s.y, s.z));
        };
        RoundTripEachWay(document, {.nodes = 1, .curves = c.curves, .keys = c.keys}, [&] {
            EXPECT_EQ(placed(Find("n")), c.placement);
            EXPECT_EQ(placed(BackNode("n")), c.placement);
            if (c.warning) EXPECT_TRUE(HasNote(c.warning)) << ::testing::PrintToString(Notes());
        });
    }
}

// Tangent frames given per control point, as <vertices> inputs the way normals are, alone or
// beside a frame given per corner: each comes back with its mapping and its values.
TEST_F(ColladaRoundTripTest, TangentFramesByControlPoint)
{
    struct Case {
        const char* label;
        const char* vertexInputs;
        const char* cornerInputs;
        const char* p;
        QelMappingMode tangents;
        QelMappingMode binormals;
    };
    const Case cases[] = {
        {"both by control point",
         "<input semantic=\"TEXTANGENT\" source=\"#g-t\"/><input semantic=\"TEXBINORMAL\" source=\"#g-b\"/>", "", "0 1 2 3",
         QelMappingMode::ByControlPoint, QelMappingMode::ByControlPoint},
        {"tangents by control point, binormals by corner", "<input semantic=\"TEXTANGENT\" source=\"#g-t\"/>",
         "<input semantic=\"TEXBINORMAL\" source=\"#g-b\" offset=\"1\" set=\"0\"/>", "0 3 1 2 2 1 3 0",
         QelMappingMode::ByControlPoint, QelMappingMode::ByPolygonVertex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string geometry =
            std::string("<library_geometries><geometry id=\"g\" name=\"g\"><mesh>"
                        "<source id=\"g-p\"><float_array count=\"12\">0 0 0 1 0 0 1 1 0 0 1 0</float_array><technique_common><accessor count=\"4\" stride=\"3\"/></technique_common></source>"
                        "<source id=\"g-t\"><float_array count=\"12\">1 0 0 0.8 0.6 0 0.6 0.8 0 0 1 0</float_array><technique_common><accessor count=\"4\" stride=\"3\"/></technique_common></source>"
                        "<source id=\"g-b\"><float_array count=\"12\">0 1 0 -0.6 0.8 0 -0.8 0.6 0 -1 0 0</float_array><technique_common><accessor count=\"4\" stride=\"3\"/></technique_common></source>"
                        "<vertices id=\"g-v\"><input semantic=\"POSITION\" source=\"#g-p\"/>") +
            c.vertexInputs + "</vertices><polylist count=\"1\"><input semantic=\"VERTEX\" source=\"#g-v\" offset=\"0\"/>" + c.cornerInputs +
            "<vcount>4</vcount><p>" + c.p + "</p></polylist></mesh></geometry></library_geometries>";
        const std::string document = Doc(geometry, "<node id=\"n\" name=\"n\"><instance_geometry url=\"#g\"/></node>",
                                         "<asset><unit meter=\"1\"/><up_axis>Y_UP</up_axis></asset>");
        RoundTripEachWay(document, {.nodes = 1, .meshes = 1, .polygons = 1, .triangles = 2, .vertices = 4, .positions = 4.0}, [&] {
            for (QelScene* read : {scene, back}) {
                SCOPED_TRACE(read == scene ? "read" : "read back");
                QelMesh* mesh = read->GetRootNode()->FindChild("n", true)->GetMesh();
                ASSERT_NE(mesh, nullptr);
                QelLayer* layer = mesh->GetLayer(0);
                ASSERT_NE(layer, nullptr);
                ASSERT_NE(layer->GetTangents(), nullptr);
                ASSERT_NE(layer->GetBinormals(), nullptr);
                EXPECT_EQ(layer->GetTangents()->GetMappingMode(), c.tangents);
                EXPECT_EQ(layer->GetBinormals()->GetMappingMode(), c.binormals);
            }
        });
    }
}

namespace {

// What importer test files hold, all in one document: a mesh of two UV sets and two materials
// whose polylist mixes triangles, quads and a pentagon; <polygons> of one <p> per face; a library
// node instanced twice; nested nodes placed by several translates and rotates in a row, a skew and
// a lookat; a skin with a bind shape matrix over joints named by sid; both camera projections;
// every light kind; a textured phong and a plain lambert; and keys on a translate and a rotate
// angle by sid.
const std::string kImporterSweepDocument = std::string(kHead) + R"dae(
<asset><unit meter="1"/><up_axis>Z_UP</up_axis></asset>
<library_cameras>
 <camera id="persp" name="persp"><optics><technique_common><perspective><yfov>40</yfov><aspect_ratio>1.333</aspect_ratio><znear>0.5</znear><zfar>500</zfar></perspective></technique_common></optics></camera>
 <camera id="ortho" name="ortho"><optics><technique_common><orthographic><xmag>12</xmag><ymag>9</ymag><znear>0.1</znear><zfar>90</zfar></orthographic></technique_common></optics></camera>
</library_cameras>
<library_lights>
 <light id="amb" name="amb"><technique_common><ambient><color>0.2 0.2 0.25</color></ambient></technique_common></light>
 <light id="sun" name="sun"><technique_common><directional><color>1 0.9 0.8</color></directional></technique_common></light>
 <light id="bulb" name="bulb"><technique_common><point><color>0.5 0.5 1</color><constant_attenuation>1</constant_attenuation><linear_attenuation>0.1</linear_attenuation></point></technique_common></light>
 <light id="cone" name="cone"><technique_common><spot><color>1 1 1</color><falloff_angle>30</falloff_angle><falloff_exponent>2</falloff_exponent></spot></technique_common></light>
</library_lights>
<library_images><image id="wood" name="wood"><init_from>textures/wood.png</init_from></image></library_images>
<library_effects>
 <effect id="woodFx"><profile_COMMON>
  <newparam sid="woodSurf"><surface type="2D"><init_from>wood</init_from></surface></newparam>
  <newparam sid="woodSamp"><sampler2D><source>woodSurf</source></sampler2D></newparam>
  <technique sid="t"><phong><emission><color>0.1 0 0 1</color></emission><diffuse><texture texture="woodSamp" texcoord="UV0"/></diffuse>
   <specular><color>0.4 0.4 0.4 1</color></specular><shininess><float>12</float></shininess></phong></technique></profile_COMMON></effect>
 <effect id="paintFx"><profile_COMMON><technique sid="t"><lambert><diffuse><color>0.1 0.6 0.3 1</color></diffuse><ambient><color>0.05 0.05 0.05 1</color></ambient></lambert></technique></profile_COMMON></effect>
</library_effects>
<library_materials>
 <material id="woodMat" name="wood"><instance_effect url="#woodFx"/></material>
 <material id="paintMat" name="paint"><instance_effect url="#paintFx"/></material>
</library_materials>
<library_geometries>
 <geometry id="hull" name="hull"><mesh>
  <source id="hull-p"><float_array id="hull-p-a" count="27">0 0 0 1 0 0 1 1 0 0 1 0 2 0 0 3 0 1 3 2 1 2 3 1 1 2 2</float_array>
   <technique_common><accessor source="#hull-p-a" count="9" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
  <source id="hull-t0"><float_array id="hull-t0-a" count="8">0 0 1 0 1 1 0 1</float_array>
   <technique_common><accessor source="#hull-t0-a" count="4" stride="2"><param name="S" type="float"/><param name="T" type="float"/></accessor></technique_common></source>
  <source id="hull-t1"><float_array id="hull-t1-a" count="6">0.5 0.5 0.25 0.75 0.75 0.25</float_array>
   <technique_common><accessor source="#hull-t1-a" count="3" stride="2"><param name="S" type="float"/><param name="T" type="float"/></accessor></technique_common></source>
  <vertices id="hull-v"><input semantic="POSITION" source="#hull-p"/></vertices>
  <polylist material="woodSym" count="3">
   <input semantic="VERTEX" source="#hull-v" offset="0"/><input semantic="TEXCOORD" source="#hull-t0" offset="1" set="0"/><input semantic="TEXCOORD" source="#hull-t1" offset="2" set="1"/>
   <vcount>3 4 5</vcount><p>0 0 0 1 1 1 2 2 2  0 0 0 2 2 1 3 3 2 1 1 0  4 0 0 5 1 1 6 2 2 7 3 0 8 0 1</p></polylist>
  <triangles material="paintSym" count="1"><input semantic="VERTEX" source="#hull-v" offset="0"/><p>4 1 8</p></triangles>
 </mesh></geometry>
 <geometry id="frame" name="frame"><mesh>
  <source id="frame-p"><float_array id="frame-p-a" count="15">0 0 0 2 0 0 2 2 0 0 2 0 1 3 0</float_array>
   <technique_common><accessor source="#frame-p-a" count="5" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
  <vertices id="frame-v"><input semantic="POSITION" source="#frame-p"/></vertices>
  <polygons material="paintSym" count="2"><input semantic="VERTEX" source="#frame-v" offset="0"/><p>0 1 2 3</p><p>3 2 4</p></polygons>
 </mesh></geometry>
 <geometry id="rope" name="rope"><spline closed="false"><source id="rope-p"><float_array id="rope-p-a" count="6">0 0 0 1 1 1</float_array></source></spline></geometry>
 <geometry id="flag" name="flag"><mesh>
  <source id="flag-p"><float_array id="flag-p-a" count="12">0 0 0 1 0 0 1 0 1 0 0 1</float_array>
   <technique_common><accessor source="#flag-p-a" count="4" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
  <vertices id="flag-v"><input semantic="POSITION" source="#flag-p"/></vertices>
  <polylist count="1"><input semantic="VERTEX" source="#flag-v" offset="0"/><vcount>4</vcount><p>0 1 2 3</p></polylist>
 </mesh></geometry>
</library_geometries>
<library_controllers><controller id="flagSkin"><skin source="#flag"><bind_shape_matrix>1 0 0 0.5 0 1 0 0 0 0 1 0 0 0 0 1</bind_shape_matrix>
 <source id="flagSkin-j"><Name_array id="flagSkin-j-a" count="2">pole tip</Name_array><technique_common><accessor source="#flagSkin-j-a" count="2"><param name="JOINT" type="name"/></accessor></technique_common></source>
 <source id="flagSkin-b"><float_array id="flagSkin-b-a" count="32">1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1  1 0 0 0 0 1 0 0 0 0 1 -1 0 0 0 1</float_array><technique_common><accessor source="#flagSkin-b-a" count="2" stride="16"><param name="TRANSFORM" type="float4x4"/></accessor></technique_common></source>
 <source id="flagSkin-w"><float_array id="flagSkin-w-a" count="3">1 0.25 0.75</float_array><technique_common><accessor source="#flagSkin-w-a" count="3"><param name="WEIGHT" type="float"/></accessor></technique_common></source>
 <joints><input semantic="JOINT" source="#flagSkin-j"/><input semantic="INV_BIND_MATRIX" source="#flagSkin-b"/></joints>
 <vertex_weights count="4"><input semantic="JOINT" source="#flagSkin-j" offset="0"/><input semantic="WEIGHT" source="#flagSkin-w" offset="1"/>
  <vcount>1 1 2 1</vcount><v>0 0 0 0 0 1 1 2 1 0</v></vertex_weights></skin></controller></library_controllers>
<library_nodes><node id="crate" name="crate"><translate>0 0 1</translate><instance_geometry url="#frame"><bind_material><technique_common><instance_material symbol="paintSym" target="#paintMat"/></technique_common></bind_material></instance_geometry></node></library_nodes>
<library_animations>
 <animation id="slide"><source id="slide-in"><float_array id="slide-in-a" count="3">0 0.5 1</float_array><technique_common><accessor source="#slide-in-a" count="3"><param name="TIME" type="float"/></accessor></technique_common></source>
  <source id="slide-out"><float_array id="slide-out-a" count="9">0 0 0 1 2 0 4 2 1</float_array><technique_common><accessor source="#slide-out-a" count="3" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
  <source id="slide-i"><Name_array id="slide-i-a" count="3">LINEAR LINEAR LINEAR</Name_array><technique_common><accessor source="#slide-i-a" count="3"><param name="INTERPOLATION" type="name"/></accessor></technique_common></source>
  <sampler id="slide-s"><input semantic="INPUT" source="#slide-in"/><input semantic="OUTPUT" source="#slide-out"/><input semantic="INTERPOLATION" source="#slide-i"/></sampler>
  <channel source="#slide-s" target="base/translate"/></animation>
 <animation id="spin"><source id="spin-in"><float_array id="spin-in-a" count="2">0 1</float_array><technique_common><accessor source="#spin-in-a" count="2"><param name="TIME" type="float"/></accessor></technique_common></source>
  <source id="spin-out"><float_array id="spin-out-a" count="2">0 90</float_array><technique_common><accessor source="#spin-out-a" count="2"><param name="ANGLE" type="float"/></accessor></technique_common></source>
  <source id="spin-i"><Name_array id="spin-i-a" count="2">LINEAR LINEAR</Name_array><technique_common><accessor source="#spin-i-a" count="2"><param name="INTERPOLATION" type="name"/></accessor></technique_common></source>
  <sampler id="spin-s"><input semantic="INPUT" source="#spin-in"/><input semantic="OUTPUT" source="#spin-out"/><input semantic="INTERPOLATION" source="#spin-i"/></sampler>
  <channel source="#spin-s" target="arm/rotateY.ANGLE"/></animation>
</library_animations>
<library_visual_scenes><visual_scene id="VS" name="sweep">
 <node id="base" name="base"><translate sid="origin">0 0 2</translate><translate sid="translate">0 0 0</translate><rotate sid="rotateZ">0 0 1 30</rotate><rotate sid="rotateY">0 1 0 0</rotate><rotate sid="rotateX">1 0 0 10</rotate><scale sid="scale">1 1 1</scale>
  <node id="arm" name="arm"><translate>1 0 0</translate><rotate sid="rotateZ">0 0 1 0</rotate><rotate sid="rotateY">0 1 0 15</rotate><skew>45 1 0 0 0 1 0</skew>
   <instance_geometry url="#hull"><bind_material><technique_common><instance_material symbol="woodSym" target="#woodMat"><bind_vertex_input semantic="UV0" input_semantic="TEXCOORD" input_set="0"/></instance_material><instance_material symbol="paintSym" target="#paintMat"/></technique_common></bind_material></instance_geometry>
   <node id="shelf" name="shelf"><instance_node url="#crate"/></node>
  </node>
  <node id="store" name="store"><translate>-3 0 0</translate><instance_node url="#crate"/></node>
 </node>
 <node id="eye" name="eye"><lookat>10 -10 5 0 0 0 0 0 1</lookat><instance_camera url="#persp"/></node>
 <node id="plan" name="plan"><translate>0 0 50</translate><instance_camera url="#ortho"/></node>
 <node id="fill" name="fill"><instance_light url="#amb"/></node>
 <node id="key" name="key"><rotate>1 0 0 -45</rotate><instance_light url="#sun"/></node>
 <node id="lamp" name="lamp"><translate>2 2 3</translate><instance_light url="#bulb"/></node>
 <node id="beam" name="beam"><translate>0 4 4</translate><rotate>1 0 0 -60</rotate><instance_light url="#cone"/></node>
 <node id="rig" name="rig"><translate>5 0 0</translate>
  <node id="rig_pole" name="pole" sid="pole" type="JOINT"><translate>0 0 0</translate><node id="rig_tip" name="tip" sid="tip" type="JOINT"><translate>0 0 1</translate><rotate>0 1 0 20</rotate></node></node>
 </node>
 <node id="banner" name="banner"><instance_controller url="#flagSkin"><skeleton>#rig_pole</skeleton></instance_controller></node>
 <node id="wire" name="wire"><translate>0 -2 0</translate><instance_geometry url="#rope"><bind_material><technique_common><instance_material symbol="ropeSym" target="#paintMat"/></technique_common></bind_material></instance_geometry></node>
</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#VS"/></scene></COLLADA>)dae";

} // namespace

TEST_F(ColladaRoundTripTest, WhatImporterTestFilesHold)
{
    // The ambient light becomes the scene's ambient colour; the spline is no mesh.
    DaeTally expected{.nodes = 17, .meshes = 3, .polygons = 7, .triangles = 12, .vertices = 18, .materials = 2,
                      .textures = 1, .lights = 3, .cameras = 2, .skins = 1, .clusters = 2, .curves = 4, .keys = 11,
                      .positions = 43.0};
    // Meshes are named after their nodes when written; every other object keeps its name.
    auto names = [](QelScene* in) {
        std::vector<std::string> out;
        for (QelLight* light : AllIn<QelLight>(in)) out.push_back(std::string("light ") + light->GetName());
        for (QelCamera* camera : AllIn<QelCamera>(in)) out.push_back(std::string("camera ") + camera->GetName());
        for (QelSurfaceMaterial* material : AllIn<QelSurfaceMaterial>(in)) out.push_back(std::string("material ") + material->GetName());
        for (QelFileTexture* texture : AllIn<QelFileTexture>(in)) out.push_back(std::string("texture ") + texture->GetName());
        for (QelCluster* cluster : AllIn<QelCluster>(in)) out.push_back(std::string("cluster ") + cluster->GetName());
        std::sort(out.begin(), out.end());
        return out;
    };
    RoundTripEachWay(kImporterSweepDocument, expected, [&] { EXPECT_EQ(names(back), names(scene)); });
}

// A node whose geometry is not read (a spline, a controller of neither skin nor morph) keeps the materials its instance binds, whatever
// else it holds: they go out and come back bound to it.
TEST_F(ColladaRoundTripTest, MaterialsOfANodeWhoseGeometryIsNotRead)
{
    const std::string libraries =
        "<library_images><image id=\"img\"><init_from>maps/rust.png</init_from></image></library_images>"
        "<library_effects><effect id=\"rustFx\"><profile_COMMON><newparam sid=\"surf\"><surface type=\"2D\"><init_from>img</init_from></surface></newparam>"
        "<newparam sid=\"samp\"><sampler2D><source>surf</source></sampler2D></newparam><technique sid=\"t\"><lambert><diffuse><texture texture=\"samp\" texcoord=\"UV0\"/></diffuse></lambert></technique></profile_COMMON></effect>"
        "<effect id=\"tarFx\"><profile_COMMON><technique sid=\"t\"><lambert><diffuse><color>0.1 0.1 0.1 1</color></diffuse></lambert></technique></profile_COMMON></effect></library_effects>"
        "<library_materials><material id=\"rust\" name=\"rust\"><instance_effect url=\"#rustFx\"/></material><material id=\"tar\" name=\"tar\"><instance_effect url=\"#tarFx\"/></material></library_materials>"
        "<library_lights><light id=\"glow\" name=\"glow\"><technique_common><point><color>1 1 1</color></point></technique_common></light></library_lights>"
        "<library_cameras><camera id=\"eye\" name=\"eye\"><optics><technique_common><perspective><yfov>40</yfov><znear>1</znear><zfar>100</zfar></perspective></technique_common></optics></camera></library_cameras>"
        "<library_geometries><geometry id=\"curve\" name=\"curve\"><spline><source id=\"curve-p\"><float_array id=\"curve-p-a\" count=\"6\">0 0 0 1 1 1</float_array></source></spline></geometry>"
        "<geometry id=\"broken\" name=\"broken\"><mesh><vertices id=\"broken-v\"><input semantic=\"POSITION\" source=\"#gone\"/></vertices>"
        "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#broken-v\" offset=\"0\"/><p>0 1 2</p></triangles></mesh></geometry></library_geometries>"
        "<library_controllers><controller id=\"empty\"/></library_controllers>";
    const std::string instance =
        "<instance_geometry url=\"#curve\"><bind_material><technique_common><instance_material symbol=\"a\" target=\"#rust\"/>"
        "<instance_material symbol=\"b\" target=\"#tar\"/></technique_common></bind_material></instance_geometry>";
    const std::string controllerInstance =
        Replaced(Replaced(Replaced(instance, "instance_geometry", "instance_controller"), "/instance_geometry", "/instance_controller"),
                 "#curve", "#empty");
    struct Case {
        const char* label;
        std::string nodes;
        DaeTally expected;
    };
    const Case cases[] = {
        {"a node of nothing else", "<node id=\"n\" name=\"n\"><translate>1 2 3</translate>" + instance + "</node>",
         {.nodes = 1, .materials = 2, .textures = 1}},
        {"a group", "<node id=\"n\" name=\"n\">" + instance + "<node id=\"c\" name=\"c\"/></node>",
         {.nodes = 2, .materials = 2, .textures = 1}},
        {"a joint", "<node id=\"n\" name=\"n\" sid=\"n\" type=\"JOINT\">" + instance + "</node>",
         {.nodes = 1, .materials = 2, .textures = 1}},
        {"a light", "<node id=\"n\" name=\"n\">" + instance + "<instance_light url=\"#glow\"/></node>",
         {.nodes = 1, .materials = 2, .textures = 1, .lights = 1}},
        {"a controller of nothing", "<node id=\"n\" name=\"n\">" + controllerInstance + "</node>",
         {.nodes = 1, .materials = 2, .textures = 1}},
        // The schema lists cameras and lights before geometry: the instance is a further one.
        {"a camera before it", "<node id=\"n\" name=\"n\"><instance_camera url=\"#eye\"/>" + instance + "</node>",
         {.nodes = 1, .materials = 2, .textures = 1, .cameras = 1}},
        {"a light before it", "<node id=\"n\" name=\"n\"><instance_light url=\"#glow\"/>" + instance + "</node>",
         {.nodes = 1, .materials = 2, .textures = 1, .lights = 1}},
        {"a camera before a mesh of broken sources",
         "<node id=\"n\" name=\"n\"><instance_camera url=\"#eye\"/>" + Replaced(instance, "#curve", "#broken") + "</node>",
         {.nodes = 1, .materials = 2, .textures = 1, .cameras = 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RoundTripEachWay(Doc(libraries, c.nodes, "<asset><unit meter=\"1\"/><up_axis>Y_UP</up_axis></asset>"), c.expected, [&] {
            QelNode* node = back->GetRootNode()->FindChild("n", true);
            ASSERT_NE(node, nullptr);
            ASSERT_EQ(node->GetMaterialCount(), 2);
            EXPECT_STREQ(node->GetMaterial(0)->GetName(), "rust");
            EXPECT_STREQ(node->GetMaterial(1)->GetName(), "tar");
        });
    }
}

// A fixed translate before the animated one (as "origin" is written by some exporters) places the
// node, and the animation moves it from there: read, written and read back, it does not jump.
TEST_F(ColladaRoundTripTest, AnimatedTranslationAfterAFixedOne)
{
    const std::string animation =
        "<library_animations><animation id=\"slide\"><source id=\"slide-in\"><float_array id=\"slide-in-a\" count=\"2\">0 1</float_array>"
        "<technique_common><accessor source=\"#slide-in-a\" count=\"2\"><param name=\"TIME\" type=\"float\"/></accessor></technique_common></source>"
        "<source id=\"slide-out\"><float_array id=\"slide-out-a\" count=\"6\">0 0 0 1 2 0</float_array>"
        "<technique_common><accessor source=\"#slide-out-a\" count=\"2\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/><param name=\"Z\" type=\"float\"/></accessor></technique_common></source>"
        "<sampler id=\"slide-s\"><input semantic=\"INPUT\" source=\"#slide-in\"/><input semantic=\"OUTPUT\" source=\"#slide-out\"/></sampler>"
        "<channel source=\"#slide-s\" target=\"n/translate\"/></animation></library_animations>";
    const std::string nodes = "<node id=\"n\" name=\"n\"><translate sid=\"origin\">0 0 2</translate><translate sid=\"translate\">0 0 0</translate></node>";
    RoundTripEachWay(Doc(animation, nodes, "<asset><unit meter=\"1\"/><up_axis>Y_UP</up_axis></asset>"),
                     {.nodes = 1, .curves = 3, .keys = 6}, [&] {
                         for (QelScene* in : {scene, back}) {
                             QelNode* node = in->GetRootNode()->FindChild("n", true);
                             ASSERT_NE(node, nullptr);
                             for (const auto& [seconds, x, y, z] : {std::tuple{0.0, 0.0, 0.0, 2.0}, std::tuple{1.0, 1.0, 2.0, 2.0}}) {
                                 QelTime time;
                                 time.SetSeconds(seconds);
                                 const QelAffineMatrix& global = node->EvaluateGlobalTransform(time);
                                 EXPECT_NEAR(global.Get(3, 0), x, 1e-5) << seconds;
                                 EXPECT_NEAR(global.Get(3, 1), y, 1e-5) << seconds;
                                 EXPECT_NEAR(global.Get(3, 2), z, 1e-5) << seconds;
                             }
                         }
                     });
}

// Exporters name one member of a transform by a dotted name or by its index; either form animates
// that member alone, and the animation comes back from the written document.
TEST_F(ColladaRoundTripTest, MembersAnimatedByNameOrIndex)
{
    auto animation = [](const std::string& id, const std::string& target, const char* values) {
        return "<animation id=\"" + id + "\"><source id=\"" + id + "-in\"><float_array id=\"" + id + "-in-a\" count=\"2\">0 1</float_array>"
               "<technique_common><accessor source=\"#" + id + "-in-a\" count=\"2\"><param name=\"TIME\" type=\"float\"/></accessor></technique_common></source>"
               "<source id=\"" + id + "-out\"><float_array id=\"" + id + "-out-a\" count=\"2\">" + values + "</float_array>"
               "<technique_common><accessor source=\"#" + id + "-out-a\" count=\"2\"><param type=\"float\"/></accessor></technique_common></source>"
               "<sampler id=\"" + id + "-s\"><input semantic=\"INPUT\" source=\"#" + id + "-in\"/><input semantic=\"OUTPUT\" source=\"#" + id + "-out\"/></sampler>"
               "<channel source=\"#" + id + "-s\" target=\"" + target + "\"/></animation>";
    };
    const std::string transforms = "<translate sid=\"translate\">0 0 0</translate><rotate sid=\"rotateZ\">0 0 1 0</rotate>"
                                   "<rotate sid=\"rotateY\">0 1 0 0</rotate><rotate sid=\"rotateX\">1 0 0 0</rotate><scale sid=\"scale\">1 1 1</scale>";
    struct Case {
        const char* label;
        std::string animations;
        QelDouble3 translation, rotation, scaling; // at one second
    };
    const Case cases[] = {
        {"by name", animation("a", "n/translate.Y", "0 3") + animation("b", "n/rotateZ.ANGLE", "0 45") + animation("c", "n/scale.X", "1 2"),
         {0, 3, 0}, {0, 0, 45}, {2, 1, 1}},
        {"by index", animation("a", "n/translate(1)", "0 3") + animation("b", "n/rotateZ(3)", "0 45") + animation("c", "n/scale(0)", "1 2"),
         {0, 3, 0}, {0, 0, 45}, {2, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string document = Doc("<library_animations>" + c.animations + "</library_animations>",
                                         "<node id=\"n\" name=\"n\">" + transforms + "</node>", "<asset><unit meter=\"1\"/><up_axis>Y_UP</up_axis></asset>");
        RoundTripEachWay(document, {.nodes = 1, .curves = 3, .keys = 6}, [&] {
            for (QelScene* in : {scene, back}) {
                QelNode* node = in->GetRootNode()->FindChild("n", true);
                ASSERT_NE(node, nullptr);
                QelTime second;
                second.SetSeconds(1.0);
                const QelVector4 t = node->EvaluateLocalTranslation(second);
                const QelVector4 r = node->EvaluateLocalRotation(second);
                const QelVector4 s = node->EvaluateLocalScaling(second);
                const std::pair<QelVector4, QelDouble3> members[] = {{t, c.translation}, {r, c.rotation}, {s, c.scaling}};
                for (const auto& [got, wanted] : members) {
                    EXPECT_NEAR(got.x, wanted[0], 1e-4);
                    EXPECT_NEAR(got.y, wanted[1], 1e-4);
                    EXPECT_NEAR(got.z, wanted[2], 1e-4);
                }
            }
        });
    }
}

// The schema lists a node's camera before its geometry (exporters put lights there too): the
// geometry sits where the node's transform puts it, not turned with the camera or light, and
// keeps the materials its instance binds.
TEST_F(ColladaRoundTripTest, GeometryAfterACameraOrLightOfItsNode)
{
    const std::string libraries =
        "<library_cameras><camera id=\"eye\" name=\"eye\"><optics><technique_common><perspective><yfov>40</yfov><znear>1</znear><zfar>100</zfar></perspective></technique_common></optics></camera></library_cameras>"
        "<library_lights><light id=\"beam\" name=\"beam\"><technique_common><spot><color>1 1 1</color></spot></technique_common></light></library_lights>"
        "<library_effects><effect id=\"rustFx\"><profile_COMMON><technique sid=\"t\"><lambert><diffuse><color>0.6 0.3 0.1 1</color></diffuse></lambert></technique></profile_COMMON></effect>"
        "<effect id=\"tarFx\"><profile_COMMON><technique sid=\"t\"><lambert><diffuse><color>0.1 0.1 0.1 1</color></diffuse></lambert></technique></profile_COMMON></effect></library_effects>"
        "<library_materials><material id=\"rust\" name=\"rust\"><instance_effect url=\"#rustFx\"/></material><material id=\"tar\" name=\"tar\"><instance_effect url=\"#tarFx\"/></material></library_materials>"
        "<library_geometries>" +
        Square("plate", "<triangles material=\"a\" count=\"1\"><input semantic=\"VERTEX\" source=\"#plate-vtx\" offset=\"0\"/><p>0 1 2</p></triangles>"
                        "<triangles material=\"b\" count=\"1\"><input semantic=\"VERTEX\" source=\"#plate-vtx\" offset=\"0\"/><p>0 2 3</p></triangles>") +
        "</library_geometries>";
    const std::string geometry =
        "<instance_geometry url=\"#plate\"><bind_material><technique_common><instance_material symbol=\"a\" target=\"#rust\"/>"
        "<instance_material symbol=\"b\" target=\"#tar\"/></technique_common></bind_material></instance_geometry>";
    const std::string transforms = "<translate sid=\"translate\">1 2 3</translate><rotate sid=\"rotateY\">0 1 0 30</rotate>";
    struct Case {
        const char* label;
        const char* instance;
        const char* held; // the child node carrying the camera or light
        DaeTally expected;
    };
    const DaeTally plate{.nodes = 2, .meshes = 1, .polygons = 2, .triangles = 2, .vertices = 4, .materials = 2, .positions = 4.0};
    DaeTally withCamera = plate;
    withCamera.cameras = 1;
    DaeTally withLight = plate;
    withLight.lights = 1;
    const Case cases[] = {
        {"a camera", "<instance_camera url=\"#eye\"/>", "eye", withCamera},
        {"a spot", "<instance_light url=\"#beam\"/>", "beam", withLight},
    };
    const double angle = 30.0 * 0.017453292519943295;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string nodes = "<node id=\"n\" name=\"n\">" + transforms + c.instance + geometry + "</node>";
        RoundTripEachWay(Doc(libraries, nodes, "<asset><unit meter=\"1\"/><up_axis>Y_UP</up_axis></asset>"), c.expected, [&] {
            for (QelScene* in : {scene, back}) {
                QelNode* carrier = in->GetRootNode()->FindChild("n", true);
                ASSERT_NE(carrier, nullptr);
                ASSERT_NE(carrier->GetMesh(), nullptr);
                ASSERT_EQ(carrier->GetChildCount(), 1);
                EXPECT_STREQ(carrier->GetChild(0)->GetName(), c.held);
                EXPECT_NE(carrier->GetChild(0)->GetNodeAttribute(), nullptr);
                ASSERT_EQ(carrier->GetMaterialCount(), 2);
                EXPECT_STREQ(carrier->GetMaterial(0)->GetName(), "rust");
                EXPECT_STREQ(carrier->GetMaterial(1)->GetName(), "tar");
                // Where the node's transform puts it: at (1, 2, 3), turned 30 degrees about Y.
                const QelAffineMatrix& global = carrier->EvaluateGlobalTransform(QelTime(0));
                EXPECT_NEAR(global.Get(3, 0), 1.0, 1e-6);
                EXPECT_NEAR(global.Get(3, 1), 2.0, 1e-6);
                EXPECT_NEAR(global.Get(3, 2), 3.0, 1e-6);
                EXPECT_NEAR(global.Get(0, 0), std::cos(angle), 1e-6);
                EXPECT_NEAR(global.Get(0, 1), 0.0, 1e-6);
                EXPECT_NEAR(global.Get(0, 2), -std::sin(angle), 1e-6);
                EXPECT_NEAR(global.Get(2, 0), std::sin(angle), 1e-6);
                EXPECT_NEAR(global.Get(2, 1), 0.0, 1e-6);
                EXPECT_NEAR(global.Get(2, 2), std::cos(angle), 1e-6);
            }
        });
    }
}

namespace {

// The same kinds of content as exporters vary them: normals and two UV sets at offsets of their
// own bound by bind_vertex_input, a primitive whose material no instance binds, a library node of
// a light and a camera instanced twice, two geometries instanced by one node, a joint list by
// IDREF, an orthographic camera of ymag and aspect ratio only, a spot of quadratic fading, and
// bezier keys on rotate angles by sid beside step keys on a scale.
const std::string kExporterVariantsDocument = std::string(kHead) + R"dae(
<asset><unit meter="0.0254" name="inch"/><up_axis>Y_UP</up_axis></asset>
<library_cameras><camera id="top" name="top"><optics><technique_common><orthographic><ymag>20</ymag><aspect_ratio>2</aspect_ratio><znear>1</znear><zfar>100</zfar></orthographic></technique_common></optics></camera>
 <camera id="wide" name="wide"><optics><technique_common><perspective><xfov>90</xfov><yfov>60</yfov><znear>0.1</znear><zfar>1000</zfar></perspective></technique_common></optics></camera></library_cameras>
<library_lights><light id="torch" name="torch"><technique_common><spot><color>1 0.8 0.6</color><constant_attenuation>0</constant_attenuation><linear_attenuation>0</linear_attenuation><quadratic_attenuation>0.5</quadratic_attenuation><falloff_angle>50</falloff_angle></spot></technique_common></light></library_lights>
<library_effects>
 <effect id="redFx"><profile_COMMON><technique sid="t"><blinn><diffuse><color>0.8 0.1 0.1 1</color></diffuse><specular><color>1 1 1 1</color></specular><shininess><float>0.3</float></shininess><transparent opaque="A_ONE"><color>1 1 1 0.5</color></transparent></blinn></technique></profile_COMMON></effect>
 <effect id="blueFx"><profile_COMMON><technique sid="t"><constant><emission><color>0 0 1 1</color></emission></constant></technique></profile_COMMON></effect>
</library_effects>
<library_materials><material id="red" name="red"><instance_effect url="#redFx"/></material><material id="blue" name="blue"><instance_effect url="#blueFx"/></material></library_materials>
<library_geometries>
 <geometry id="slab" name="slab"><mesh>
  <source id="slab-p"><float_array id="slab-p-a" count="18">0 0 0 4 0 0 4 0 4 0 0 4 2 0 6 6 0 2</float_array>
   <technique_common><accessor source="#slab-p-a" count="6" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
  <source id="slab-n"><float_array id="slab-n-a" count="6">0 1 0 0 -1 0</float_array>
   <technique_common><accessor source="#slab-n-a" count="2" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
  <source id="slab-uvA"><float_array id="slab-uvA-a" count="8">0 0 1 0 1 1 0 1</float_array>
   <technique_common><accessor source="#slab-uvA-a" count="4" stride="2"><param name="S" type="float"/><param name="T" type="float"/></accessor></technique_common></source>
  <source id="slab-uvB"><float_array id="slab-uvB-a" count="4">0.2 0.2 0.8 0.8</float_array>
   <technique_common><accessor source="#slab-uvB-a" count="2" stride="2"><param name="S" type="float"/><param name="T" type="float"/></accessor></technique_common></source>
  <vertices id="slab-v"><input semantic="POSITION" source="#slab-p"/></vertices>
  <polylist material="m1" count="2"><input semantic="VERTEX" source="#slab-v" offset="0"/><input semantic="NORMAL" source="#slab-n" offset="1"/>
   <input semantic="TEXCOORD" source="#slab-uvA" offset="2" set="3"/><input semantic="TEXCOORD" source="#slab-uvB" offset="3" set="7"/>
   <vcount>4 3</vcount><p>0 0 0 0 1 0 1 1 2 0 2 0 3 0 3 1  3 1 3 0 2 1 2 1 4 1 1 0</p></polylist>
  <triangles material="m2" count="1"><input semantic="VERTEX" source="#slab-v" offset="0"/><input semantic="NORMAL" source="#slab-n" offset="1"/><p>1 0 5 0 2 0</p></triangles>
  <triangles material="unbound" count="1"><input semantic="VERTEX" source="#slab-v" offset="0"/><input semantic="NORMAL" source="#slab-n" offset="1"/><p>0 1 2 1 3 1</p></triangles>
 </mesh></geometry>
 <geometry id="peg" name="peg"><mesh>
  <source id="peg-p"><float_array id="peg-p-a" count="9">0 0 0 0 5 0 1 0 0</float_array>
   <technique_common><accessor source="#peg-p-a" count="3" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
  <vertices id="peg-v"><input semantic="POSITION" source="#peg-p"/></vertices>
  <triangles material="m1" count="1"><input semantic="VERTEX" source="#peg-v" offset="0"/><p>0 1 2</p></triangles>
 </mesh></geometry>
 <geometry id="sheet" name="sheet"><mesh>
  <source id="sheet-p"><float_array id="sheet-p-a" count="9">0 0 0 1 0 0 0 1 0</float_array>
   <technique_common><accessor source="#sheet-p-a" count="3" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
  <vertices id="sheet-v"><input semantic="POSITION" source="#sheet-p"/></vertices>
  <triangles count="1"><input semantic="VERTEX" source="#sheet-v" offset="0"/><p>0 1 2</p></triangles>
 </mesh></geometry>
</library_geometries>
<library_controllers><controller id="sheetSkin"><skin source="#sheet"><bind_shape_matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</bind_shape_matrix>
 <source id="sheetSkin-j"><IDREF_array id="sheetSkin-j-a" count="2">hipBone kneeBone</IDREF_array><technique_common><accessor source="#sheetSkin-j-a" count="2"><param name="JOINT" type="IDREF"/></accessor></technique_common></source>
 <source id="sheetSkin-b"><float_array id="sheetSkin-b-a" count="32">1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1  1 0 0 0 0 1 0 -2 0 0 1 0 0 0 0 1</float_array><technique_common><accessor source="#sheetSkin-b-a" count="2" stride="16"><param name="TRANSFORM" type="float4x4"/></accessor></technique_common></source>
 <source id="sheetSkin-w"><float_array id="sheetSkin-w-a" count="2">1 0.5</float_array><technique_common><accessor source="#sheetSkin-w-a" count="2"><param name="WEIGHT" type="float"/></accessor></technique_common></source>
 <joints><input semantic="JOINT" source="#sheetSkin-j"/><input semantic="INV_BIND_MATRIX" source="#sheetSkin-b"/></joints>
 <vertex_weights count="3"><input semantic="JOINT" source="#sheetSkin-j" offset="0"/><input semantic="WEIGHT" source="#sheetSkin-w" offset="1"/>
  <vcount>1 2 1</vcount><v>0 0 0 1 1 1 1 0</v></vertex_weights></skin></controller></library_controllers>
<library_nodes><node id="kit" name="kit"><node id="kitLight" name="kitLight"><translate>0 3 0</translate><instance_light url="#torch"/></node><node id="kitCam" name="kitCam"><translate>0 0 9</translate><instance_camera url="#top"/></node></node></library_nodes>
<library_animations>
 <animation id="turn"><source id="turn-in"><float_array id="turn-in-a" count="3">0 0.5 1.5</float_array><technique_common><accessor source="#turn-in-a" count="3"><param name="TIME" type="float"/></accessor></technique_common></source>
  <source id="turn-out"><float_array id="turn-out-a" count="3">0 45 -30</float_array><technique_common><accessor source="#turn-out-a" count="3"><param name="ANGLE" type="float"/></accessor></technique_common></source>
  <source id="turn-it"><float_array id="turn-it-a" count="6">-0.2 0 0.3 40 1.2 -30</float_array><technique_common><accessor source="#turn-it-a" count="3" stride="2"><param name="X" type="float"/><param name="Y" type="float"/></accessor></technique_common></source>
  <source id="turn-ot"><float_array id="turn-ot-a" count="6">0.2 0 0.7 50 1.7 -30</float_array><technique_common><accessor source="#turn-ot-a" count="3" stride="2"><param name="X" type="float"/><param name="Y" type="float"/></accessor></technique_common></source>
  <source id="turn-i"><Name_array id="turn-i-a" count="3">BEZIER BEZIER BEZIER</Name_array><technique_common><accessor source="#turn-i-a" count="3"><param name="INTERPOLATION" type="name"/></accessor></technique_common></source>
  <sampler id="turn-s"><input semantic="INPUT" source="#turn-in"/><input semantic="OUTPUT" source="#turn-out"/><input semantic="IN_TANGENT" source="#turn-it"/><input semantic="OUT_TANGENT" source="#turn-ot"/><input semantic="INTERPOLATION" source="#turn-i"/></sampler>
  <channel source="#turn-s" target="hipBone/rotateX.ANGLE"/></animation>
 <animation id="grow"><source id="grow-in"><float_array id="grow-in-a" count="2">0 1</float_array><technique_common><accessor source="#grow-in-a" count="2"><param name="TIME" type="float"/></accessor></technique_common></source>
  <source id="grow-out"><float_array id="grow-out-a" count="2">1 3</float_array><technique_common><accessor source="#grow-out-a" count="2"><param name="Y" type="float"/></accessor></technique_common></source>
  <source id="grow-i"><Name_array id="grow-i-a" count="2">STEP STEP</Name_array><technique_common><accessor source="#grow-i-a" count="2"><param name="INTERPOLATION" type="name"/></accessor></technique_common></source>
  <sampler id="grow-s"><input semantic="INPUT" source="#grow-in"/><input semantic="OUTPUT" source="#grow-out"/><input semantic="INTERPOLATION" source="#grow-i"/></sampler>
  <channel source="#grow-s" target="tower/scale.Y"/></animation>
</library_animations>
<library_visual_scenes><visual_scene id="VS" name="variants">
 <node id="tower" name="tower"><translate sid="translate">1 0 0</translate><rotate sid="rotateY">0 1 0 90</rotate><scale sid="scale">1 1 1</scale>
  <instance_geometry url="#slab"><bind_material><technique_common>
   <instance_material symbol="m1" target="#red"><bind_vertex_input semantic="CHANNEL1" input_semantic="TEXCOORD" input_set="3"/></instance_material>
   <instance_material symbol="m2" target="#blue"/></technique_common></bind_material></instance_geometry>
  <instance_geometry url="#peg"><bind_material><technique_common><instance_material symbol="m1" target="#blue"/></technique_common></bind_material></instance_geometry>
 </node>
 <node id="setA" name="setA"><translate>10 0 0</translate><instance_node url="#kit"/></node>
 <node id="setB" name="setB"><translate>-10 0 0</translate><rotate>0 1 0 45</rotate><instance_node url="#kit"/></node>
 <node id="pelvis" name="pelvis"><translate>0 4 0</translate>
  <node id="hipBone" name="hip" sid="hip" type="JOINT"><rotate sid="rotateX">1 0 0 0</rotate>
   <node id="kneeBone" name="knee" sid="knee" type="JOINT"><translate>0 2 0</translate></node></node></node>
 <node id="skin" name="skin"><instance_controller url="#sheetSkin"><skeleton>#hipBone</skeleton></instance_controller></node>
 <node id="view" name="view"><translate>0 1 20</translate><instance_camera url="#wide"/></node>
</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#VS"/></scene></COLLADA>)dae";

} // namespace

TEST_F(ColladaRoundTripTest, WhatExportersVary)
{
    // The library node's light and camera are one object each, whichever copy holds them.
    DaeTally expected{.nodes = 15, .meshes = 3, .polygons = 6, .triangles = 7, .vertices = 12, .materials = 2,
                      .lights = 1, .cameras = 2, .skins = 1, .clusters = 2, .curves = 2, .keys = 5, .positions = 40.0};
    RoundTripEachWay(kExporterVariantsDocument, expected);
}

// Several geometry instances in one node, some of whose geometries cannot be read (a spline, a mesh
// whose positions are missing): the materials such an instance binds go nowhere that a read
// geometry lands, so every node holds the materials of its own geometry's instance only.
TEST_F(ColladaRoundTripTest, GeometryInstancesOfOneNodeSomeNotRead)
{
    auto effect = [](const char* id) {
        return std::string("<effect id=\"") + id + "\"><profile_COMMON><technique sid=\"t\"><lambert><diffuse><color>0.5 0.5 0.5 1</color>"
               "</diffuse></lambert></technique></profile_COMMON></effect>";
    };
    auto triangle = [](const char* id) {
        return std::string("<triangles material=\"a\" count=\"1\"><input semantic=\"VERTEX\" source=\"#") + id +
               "-vtx\" offset=\"0\"/><p>0 1 2</p></triangles>";
    };
    const std::string libraries =
        "<library_effects>" + effect("rustFx") + effect("tarFx") + effect("ironFx") + "</library_effects>"
        "<library_materials><material id=\"rust\" name=\"rust\"><instance_effect url=\"#rustFx\"/></material>"
        "<material id=\"tar\" name=\"tar\"><instance_effect url=\"#tarFx\"/></material>"
        "<material id=\"iron\" name=\"iron\"><instance_effect url=\"#ironFx\"/></material></library_materials>"
        "<library_geometries>" + Square("plate", triangle("plate")) + Square("tile", triangle("tile")) +
        "<geometry id=\"curve\" name=\"curve\"><spline><source id=\"curve-p\"><float_array id=\"curve-p-a\" count=\"6\">0 0 0 1 1 1</float_array></source></spline></geometry>"
        "<geometry id=\"broken\" name=\"broken\"><mesh><vertices id=\"broken-v\"><input semantic=\"POSITION\" source=\"#gone\"/></vertices>"
        "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#broken-v\" offset=\"0\"/><p>0 1 2</p></triangles></mesh></geometry>"
        "</library_geometries>";
    // An instance of the geometry, binding symbol "a" to the material when one is given.
    auto instance = [](const char* geometry, const char* material = nullptr) {
        std::string text = std::string("<instance_geometry url=\"#") + geometry + "\">";
        if (material)
            text += std::string("<bind_material><technique_common><instance_material symbol=\"a\" target=\"#") + material +
                    "\"/></technique_common></bind_material>";
        return text + "</instance_geometry>";
    };
    struct Case {
        const char* label;
        std::string instances;
        std::vector<std::string> materials;     // of the node
        std::vector<std::string> tileMaterials; // of the child node holding the tile, when there is one
        DaeTally expected;
    };
    const DaeTally one{.nodes = 1, .meshes = 1, .polygons = 1, .triangles = 1, .vertices = 4, .materials = 1, .positions = 4.0};
    DaeTally bare = one;
    bare.materials = 0;
    const DaeTally two{.nodes = 2, .meshes = 2, .polygons = 2, .triangles = 2, .vertices = 8, .materials = 2, .positions = 8.0};
    DaeTally twoOneBound = two;
    twoOneBound.materials = 1;
    const Case cases[] = {
        {"the second a spline", instance("plate", "rust") + instance("curve", "iron"), {"rust"}, {}, one},
        {"the second of broken sources", instance("plate", "rust") + instance("broken", "iron"), {"rust"}, {}, one},
        {"the first a spline", instance("curve", "iron") + instance("plate", "rust"), {"rust"}, {}, one},
        {"the first a spline, the second binding nothing", instance("curve", "iron") + instance("plate"), {}, {}, bare},
        {"two not read, the third binding nothing", instance("curve", "iron") + instance("broken", "tar") + instance("plate"),
         {}, {}, bare},
        {"three, the middle a spline", instance("plate", "rust") + instance("curve", "iron") + instance("tile", "tar"),
         {"rust"}, {"tar"}, two},
        {"three, the middle a spline, the last binding nothing",
         instance("plate", "rust") + instance("curve", "iron") + instance("tile"), {"rust"}, {}, twoOneBound},
    };
    auto names = [](QelNode* node) {
        std::vector<std::string> out;
        for (int m = 0; node && m < node->GetMaterialCount(); ++m) out.push_back(node->GetMaterial(m)->GetName());
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string nodes = "<node id=\"n\" name=\"n\">" + c.instances + "</node>";
        RoundTripEachWay(Doc(libraries, nodes, "<asset><unit meter=\"1\"/><up_axis>Y_UP</up_axis></asset>"), c.expected, [&] {
            for (QelScene* in : {scene, back}) {
                QelNode* node = in->GetRootNode()->FindChild("n", true);
                ASSERT_NE(node, nullptr);
                ASSERT_NE(node->GetMesh(), nullptr);
                EXPECT_EQ(names(node), c.materials);
                ASSERT_EQ(node->GetChildCount(), c.expected.nodes - 1);
                if (node->GetChildCount() == 1) EXPECT_EQ(names(node->GetChild(0)), c.tileMaterials);
            }
        });
    }
}

// A <lookat> places and turns its node like any stack element: the geometry the node carries sits
// at the eye and faces along the look, whether or not a camera shares the node, and the camera
// looks at the interest point. The up vector need not be square to the look.
TEST_F(ColladaRoundTripTest, LookAtTurnsEverythingItsNodeCarries)
{
    const std::string libraries =
        "<library_cameras><camera id=\"eye\" name=\"eye\"><optics><technique_common><perspective><yfov>40</yfov><znear>1</znear><zfar>100</zfar></perspective></technique_common></optics></camera></library_cameras>"
        "<library_geometries>" +
        Square("plate", "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#plate-vtx\" offset=\"0\"/><p>0 1 2</p></triangles>") +
        "</library_geometries>";
    // From (5, 0, 0) to the origin after a translate of (1, 2, 3): at (6, 2, 3), turned 90 degrees
    // about Y, so X goes to -Z and Z to X; the camera looks along -X.
    const std::string stack = "<translate>1 2 3</translate><lookat>5 0 0 0 0 0 1 1 0</lookat>";
    const std::string camera = "<instance_camera url=\"#eye\"/>";
    const std::string geometry = "<instance_geometry url=\"#plate\"/>";
    struct Case {
        const char* label;
        std::string instances;
        bool meshOnNode;
        const char* cameraNode; // the node carrying the camera: "n", its child "eye", or none
        DaeTally expected;
    };
    const DaeTally plate{.nodes = 1, .meshes = 1, .polygons = 1, .triangles = 1, .vertices = 4, .positions = 4.0};
    DaeTally plateAndCamera = plate;
    plateAndCamera.nodes = 2;
    plateAndCamera.cameras = 1;
    const Case cases[] = {
        {"a camera and a geometry", camera + geometry, true, "eye", plateAndCamera},
        {"a geometry", geometry, true, nullptr, plate},
        {"a camera", camera, false, "n", {.nodes = 1, .cameras = 1}},
    };
    auto expectRow = [](const QelAffineMatrix& m, int row, QelDouble3 wanted) {
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(m.Get(row, j), wanted[j], 1e-5) << "row " << row << " column " << j;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto check = [&](QelScene* in) {
            QelNode* node = in->GetRootNode()->FindChild("n", true);
            ASSERT_NE(node, nullptr);
            if (c.meshOnNode) {
                ASSERT_NE(node->GetMesh(), nullptr);
                const QelAffineMatrix& global = node->EvaluateGlobalTransform(QelTime(0));
                expectRow(global, 3, {6, 2, 3});
                expectRow(global, 0, {0, 0, -1});
                expectRow(global, 1, {0, 1, 0});
                expectRow(global, 2, {1, 0, 0});
            }
            if (!c.cameraNode) return;
            QelNode* holder = in->GetRootNode()->FindChild(c.cameraNode, true);
            ASSERT_NE(holder, nullptr);
            ASSERT_NE(QelCast<QelCamera>(holder->GetNodeAttribute()), nullptr);
            const QelAffineMatrix& global = holder->EvaluateGlobalTransform(QelTime(0));
            expectRow(global, 3, {6, 2, 3});
            expectRow(global, 0, {-1, 0, 0});
        };
        const std::string document =
            Doc(libraries, "<node id=\"n\" name=\"n\">" + stack + c.instances + "</node>", "<asset><unit meter=\"1\"/><up_axis>Y_UP</up_axis></asset>");
        // The writer turns the scene it writes to its own pivots: what was read is looked at first.
        ASSERT_TRUE(Read(document));
        check(scene);
        Reset();
        RoundTripEachWay(document, c.expected, [&] { check(back); });
    }
}

namespace {

// What a round trip must give back exactly, node by node in tree order.
struct DaeNodeShape {
    std::string name;
    double global[16] = {};
    int polygons = 0;
    int vertices = 0;
    double positions = 0.0;
    std::vector<double> uvSums;               // per UV set, in layer order
    std::vector<std::string> uvNames;         // of the sets, then of the set each material's diffuse texture takes
    std::vector<std::string> polygonMaterials; // sorted: a write groups polygons by material
};

// A mesh of its own points: <source>, <vertices>, a TEXCOORD source of two per point, and the primitives.
std::string PointsMesh(const std::string& id, const std::string& points, int count, const std::string& primitives)
{
    return "<geometry id=\"" + id + "\" name=\"" + id + "\"><mesh><source id=\"" + id + "-p\"><float_array id=\"" + id +
           "-pa\" count=\"" + std::to_string(count * 3) + "\">" + points + "</float_array><technique_common><accessor source=\"#" +
           id + "-pa\" count=\"" + std::to_string(count) + "\" stride=\"3\"/></technique_common></source><vertices id=\"" + id +
           "-v\"><input semantic=\"POSITION\" source=\"#" + id + "-p\"/></vertices>" + primitives + "</mesh></geometry>";
}

} // namespace

// Forms other exporters write, each in a document of its own: read, written and read again, every
// node keeps its name and placement, every mesh its polygons, points, UV sets and the material of
// each polygon, every curve its keys.
TEST_F(ColladaRoundTripTest, FormsOfOtherExportersComeBackAsRead)
{
    const std::string effects =
        "<library_effects><effect id=\"redFx\"><profile_COMMON><technique sid=\"t\"><lambert><diffuse><color>1 0 0 1</color></diffuse></lambert></technique></profile_COMMON></effect>"
        "<effect id=\"blueFx\"><profile_COMMON><technique sid=\"t\"><lambert><diffuse><color>0 0 1 1</color></diffuse></lambert></technique></profile_COMMON></effect></library_effects>"
        "<library_materials><material id=\"red\" name=\"red\"><instance_effect url=\"#redFx\"/></material>"
        "<material id=\"blue\" name=\"blue\"><instance_effect url=\"#blueFx\"/></material></library_materials>";
    const std::string bind = "<bind_material><technique_common><instance_material symbol=\"a\" target=\"#red\"/>"
                             "<instance_material symbol=\"b\" target=\"#blue\"/></technique_common></bind_material>";
    const std::string vertex = "<input semantic=\"VERTEX\" source=\"#g-v\" offset=\"0\"/>";
    const std::string ring = "0 0 0 4 0 0 4 4 0 0 4 0 1 1 0 3 1 0 3 3 0 1 3 0";
    auto node = [](const std::string& inner, const char* name = "n") {
        return std::string("<node id=\"") + name + "\" name=\"" + name + "\">" + inner + "</node>";
    };
    const std::string placed = "<translate>1 2 3</translate><rotate>0 0 1 30</rotate>";
    const std::string morphTargets =
        PointsMesh("t1", "0 0 1 1 0 1 1 1 1", 3, "") + PointsMesh("t2", "0 0 2 1 0 2 1 1 2", 3, "");
    const std::string texturedEffect =
        "<library_images><image id=\"img\"><init_from>maps/grain.png</init_from></image></library_images>"
        "<library_effects><effect id=\"woodFx\"><profile_COMMON><newparam sid=\"surf\"><surface type=\"2D\"><init_from>img</init_from></surface></newparam>"
        "<newparam sid=\"samp\"><sampler2D><source>surf</source></sampler2D></newparam><technique sid=\"t\"><lambert><diffuse>"
        "<texture texture=\"samp\" texcoord=\"CHANNEL1\"/></diffuse></lambert></technique></profile_COMMON></effect></library_effects>"
        "<library_materials><material id=\"wood\" name=\"wood\"><instance_effect url=\"#woodFx\"/></material></library_materials>";
    const std::string twoSets = PointsMesh("g", "0 0 0 1 0 0 1 1 0 0 1 0", 4,
        "<triangles material=\"a\" count=\"2\">" + vertex +
            "<input semantic=\"TEXCOORD\" source=\"#g-uv0\" offset=\"1\" set=\"0\"/>"
            "<input semantic=\"TEXCOORD\" source=\"#g-uv1\" offset=\"1\" set=\"1\"/><p>0 0 1 1 2 2 0 0 2 2 3 3</p></triangles>"
        "<source id=\"g-uv0\"><float_array count=\"8\">0 0 1 0 1 1 0 1</float_array><technique_common><accessor count=\"4\" stride=\"2\"/></technique_common></source>"
        "<source id=\"g-uv1\"><float_array count=\"8\">0.5 0.5 0.75 0.5 0.75 0.75 0.5 0.75</float_array><technique_common><accessor count=\"4\" stride=\"2\"/></technique_common></source>");
    struct Case {
        const char* label;
        std::string libraries;
        std::string nodes;
        int nodeCount, polygons, uvSets, curves; // as read: the round trip is not of an empty scene
    };
    // <ph>, <tristrips> and <trifans> are not read, nor is <skew>: what is read of them comes back.
    const Case cases[] = {
        {"polygons with holes", "<library_geometries>" + PointsMesh("g", ring, 8,
             "<polygons material=\"a\" count=\"2\">" + vertex + "<ph><p>0 1 2 3</p><h>4 5 6 7</h></ph><p>4 5 6</p></polygons>") + "</library_geometries>",
         node(placed + "<instance_geometry url=\"#g\">" + bind + "</instance_geometry>"), 1, 1, 0, 0},
        {"strips and fans", "<library_geometries>" + PointsMesh("g", ring, 8,
             "<tristrips material=\"a\" count=\"1\">" + vertex + "<p>0 1 3 2</p></tristrips>"
             "<trifans material=\"b\" count=\"1\">" + vertex + "<p>4 5 6 7</p></trifans>") + "</library_geometries>",
         node(placed + "<instance_geometry url=\"#g\">" + bind + "</instance_geometry>"), 1, 0, 0, 0},
        {"lines and line strips", "<library_geometries>" + PointsMesh("g", ring, 8,
             "<triangles material=\"a\" count=\"1\">" + vertex + "<p>0 1 2</p></triangles>"
             "<lines count=\"2\">" + vertex + "<p>4 5 5 6</p></lines><linestrips count=\"1\">" + vertex + "<p>0 4 7 3</p></linestrips>") +
             "</library_geometries>",
         node(placed + "<instance_geometry url=\"#g\">" + bind + "</instance_geometry>"), 1, 1, 0, 0},
        {"a library node instanced twice", "<library_geometries>" + PointsMesh("g", ring, 8,
             "<triangles material=\"a\" count=\"2\">" + vertex + "<p>0 1 2 4 5 6</p></triangles>") + "</library_geometries>"
             "<library_nodes><node id=\"part\" name=\"part\"><rotate>1 0 0 45</rotate><instance_geometry url=\"#g\">" + bind +
             "</instance_geometry><node id=\"pin\" name=\"pin\"><translate>0 0 1</translate></node></node></library_nodes>",
         node("<translate>5 0 0</translate><instance_node url=\"#part\"/>", "west") +
             node("<translate>-5 0 0</translate><scale>1 2 1</scale><instance_node url=\"#part\"/>", "east"), 6, 4, 0, 0},
        {"a library node aimed by a lookat, of a camera and a geometry, instanced twice",
         "<library_cameras><camera id=\"cam\" name=\"cam\"><optics><technique_common><perspective><yfov>40</yfov><znear>1</znear><zfar>100</zfar></perspective></technique_common></optics></camera></library_cameras>"
         "<library_geometries>" + PointsMesh("g", ring, 8, "<triangles material=\"a\" count=\"2\">" + vertex + "<p>0 1 2 4 5 6</p></triangles>") +
             "</library_geometries><library_nodes><node id=\"rig\" name=\"rig\"><lookat>0 0 5 1 0 0 0 1 0</lookat><instance_camera url=\"#cam\"/>"
             "<instance_geometry url=\"#g\">" + bind + "</instance_geometry></node></library_nodes>",
         node("<translate>5 0 0</translate><instance_node url=\"#rig\"/>", "west") +
             node("<rotate>0 1 0 90</rotate><instance_node url=\"#rig\"/>", "east"), 6, 4, 0, 0},
        {"a skew", "<library_geometries>" + PointsMesh("g", ring, 8,
             "<triangles count=\"1\">" + vertex + "<p>0 1 2</p></triangles>") + "</library_geometries>",
         node("<translate>1 0 0</translate><skew>30 1 0 0 0 1 0</skew><instance_geometry url=\"#g\"/>"), 1, 1, 0, 0},
        {"a matrix animated whole", "<library_animations>" +
             Animation("mx", "n/matrix", "0 1",
                       "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 0 -1 0 2 1 0 0 3 0 0 1 4 0 0 0 1", 16) + "</library_animations>",
         node("<matrix sid=\"matrix\">1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix>"), 1, 0, 0, 9},
        {"a morph of two targets with animated weights", "<library_geometries>" + PointsMesh("base", "0 0 0 1 0 0 1 1 0", 3,
             "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#base-v\" offset=\"0\"/><p>0 1 2</p></triangles>") +
             morphTargets + "</library_geometries>"
             "<library_controllers><controller id=\"mc\" name=\"mc\"><morph source=\"#base\" method=\"NORMALIZED\">"
             "<source id=\"mc-t\"><IDREF_array count=\"2\">t1 t2</IDREF_array><technique_common><accessor count=\"2\"><param name=\"MORPH_TARGET\" type=\"IDREF\"/></accessor></technique_common></source>"
             "<source id=\"mc-w\"><float_array count=\"2\">0.5 0.25</float_array><technique_common><accessor count=\"2\"><param name=\"MORPH_WEIGHT\" type=\"float\"/></accessor></technique_common></source>"
             "<targets><input semantic=\"MORPH_TARGET\" source=\"#mc-t\"/><input semantic=\"MORPH_WEIGHT\" source=\"#mc-w\"/></targets></morph></controller></library_controllers>"
             "<library_animations>" + Animation("w0", "mc-w(0)", "0 1 2", "0 1 0.5", 1) + Animation("w1", "mc-w(1)", "0 2", "0.25 1", 1) +
             "</library_animations>",
         node("<instance_controller url=\"#mc\"/>"), 1, 1, 0, 2},
        {"two UV sets bound by set", "<library_geometries>" + twoSets + "</library_geometries>",
         node(placed + "<instance_geometry url=\"#g\"><bind_material><technique_common><instance_material symbol=\"a\" target=\"#red\">"
                       "<bind_vertex_input semantic=\"CHANNEL0\" input_semantic=\"TEXCOORD\" input_set=\"0\"/>"
                       "<bind_vertex_input semantic=\"CHANNEL1\" input_semantic=\"TEXCOORD\" input_set=\"1\"/>"
                       "</instance_material></technique_common></bind_material></instance_geometry>"), 1, 2, 2, 0},
        {"a texture on the second UV set", texturedEffect + "<library_geometries>" + twoSets + "</library_geometries>",
         node(placed + "<instance_geometry url=\"#g\"><bind_material><technique_common><instance_material symbol=\"a\" target=\"#wood\">"
                       "<bind_vertex_input semantic=\"CHANNEL1\" input_semantic=\"TEXCOORD\" input_set=\"1\"/>"
                       "</instance_material></technique_common></bind_material></instance_geometry>"), 1, 2, 2, 0},
    };
    auto shapes = [](QelScene* in) {
        std::vector<DaeNodeShape> out;
        std::function<void(QelNode*)> walk = [&](QelNode* node) {
            DaeNodeShape shape;
            shape.name = node->GetName();
            const QelAffineMatrix& global = node->EvaluateGlobalTransform(QelTime(0));
            for (int i = 0; i < 16; ++i) shape.global[i] = global.Get(i / 4, i % 4);
            for (int a = 0; a < node->GetNodeAttributeCount(); ++a) {
                QelGeometry* geometry = QelCast<QelGeometry>(node->GetNodeAttributeByIndex(a));
                if (!geometry) continue;
                shape.vertices += geometry->GetControlPointsCount();
                for (int i = 0; i < geometry->GetControlPointsCount(); ++i) {
                    const QelVector4 point = geometry->GetControlPointAt(i);
                    shape.positions += point.x + point.y + point.z;
                }
                QelMesh* mesh = QelCast<QelMesh>(geometry);
                if (!mesh) continue;
                shape.polygons += mesh->GetPolygonCount();
                QelLayerElementMaterial* materials = mesh->GetLayer(0) ? mesh->GetLayer(0)->GetMaterials() : nullptr;
                for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
                    int index = -1;
                    if (materials)
                        index = materials->GetIndexArray()->GetAt<int>(materials->GetMappingMode() == QelMappingMode::AllSame ? 0 : p);
                    QelObject* material = index >= 0 && index < node->GetMaterialCount() ? node->GetMaterial(index) : nullptr;
                    shape.polygonMaterials.push_back(material ? material->GetName() : "-");
                }
                std::sort(shape.polygonMaterials.begin(), shape.polygonMaterials.end());
                for (int l = 0; l < mesh->GetLayerCount(); ++l) {
                    QelLayerElementUV* uvs = mesh->GetLayer(l)->GetUVs();
                    if (!uvs) continue;
                    double sum = 0.0;
                    for (int p = 0; p < mesh->GetPolygonCount(); ++p)
                        for (int v = 0; v < mesh->GetPolygonSize(p); ++v) {
                            const QelVector2 uv = At<QelVector2>(mesh, uvs, p, v);
                            sum += uv.x + 2.0 * uv.y;
                        }
                    shape.uvSums.push_back(sum);
                    shape.uvNames.push_back(uvs->GetName());
                }
            }
            for (int m = 0; m < node->GetMaterialCount(); ++m)
                if (QelSurfaceLambert* material = QelCast<QelSurfaceLambert>(node->GetMaterial(m)))
                    if (QelFileTexture* texture = QelCast<QelFileTexture>(material->DiffuseColor.GetSourceObject()))
                        shape.uvNames.push_back(texture->UVSet.Get<QelString>().Buffer());
            out.push_back(shape);
            for (int i = 0; i < node->GetChildCount(); ++i) walk(node->GetChild(i));
        };
        walk(in->GetRootNode());
        return out;
    };
    // Each curve with keys as its times and values; sorted, as curves are made in no fixed order.
    auto curves = [](QelScene* in) {
        std::vector<std::vector<double>> out;
        for (QelAnimCurve* curve : AllIn<QelAnimCurve>(in)) {
            if (curve->KeyGetCount() == 0) continue;
            std::vector<double> keys;
            for (int k = 0; k < curve->KeyGetCount(); ++k) {
                keys.push_back(curve->KeyGetTime(k).GetSeconds());
                keys.push_back(curve->KeyGetValue(k));
            }
            out.push_back(keys);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    // Every mesh is of triangles, so a triangulating write changes no polygon; a single-matrix one
    // samples the curves again.
    for (const DaeWriterOptions options : {DaeWriterOptions{}, DaeWriterOptions{true, true, 30.0}})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + (options.singleMatrix ? ", defaults" : ", plain"));
        ASSERT_TRUE(Read(Doc(effects + c.libraries, c.nodes, "<asset><unit meter=\"1\"/><up_axis>Y_UP</up_axis></asset>")));
        const std::vector<DaeNodeShape> read = shapes(scene);
        const std::vector<std::vector<double>> readCurves = curves(scene);
        int polygons = 0;
        size_t uvSets = 0;
        for (const DaeNodeShape& shape : read) {
            polygons += shape.polygons;
            uvSets += shape.uvSums.size();
        }
        EXPECT_EQ(int(read.size()) - 1, c.nodeCount);
        EXPECT_EQ(polygons, c.polygons);
        EXPECT_EQ(int(uvSets), c.uvSets);
        EXPECT_EQ(int(readCurves.size()), c.curves);
        ASSERT_NE(Export(options), "<failed>");
        ReadBack();
        const std::vector<DaeNodeShape> again = shapes(back);
        ASSERT_EQ(again.size(), read.size()) << text;
        for (size_t i = 0; i < read.size(); ++i) {
            SCOPED_TRACE(read[i].name);
            EXPECT_EQ(again[i].name, read[i].name);
            for (int j = 0; j < 16; ++j) EXPECT_NEAR(again[i].global[j], read[i].global[j], 1e-5) << "global " << j;
            EXPECT_EQ(again[i].polygons, read[i].polygons);
            EXPECT_EQ(again[i].vertices, read[i].vertices);
            EXPECT_NEAR(again[i].positions, read[i].positions, 1e-5);
            ASSERT_EQ(again[i].uvSums.size(), read[i].uvSums.size());
            for (size_t s = 0; s < read[i].uvSums.size(); ++s) EXPECT_NEAR(again[i].uvSums[s], read[i].uvSums[s], 1e-5) << "set " << s;
            EXPECT_EQ(again[i].polygonMaterials, read[i].polygonMaterials);
            EXPECT_EQ(again[i].uvNames, read[i].uvNames);
        }
        const std::vector<std::vector<double>> backCurves = curves(back);
        if (options.singleMatrix) {
            Reset();
            continue;
        }
        ASSERT_EQ(backCurves.size(), readCurves.size()) << text;
        for (size_t k = 0; k < readCurves.size(); ++k) {
            ASSERT_EQ(backCurves[k].size(), readCurves[k].size()) << "curve " << k;
            for (size_t v = 0; v < readCurves[k].size(); ++v) EXPECT_NEAR(backCurves[k][v], readCurves[k][v], 1e-5) << "curve " << k;
        }
        Reset();
    }
}

// Small documents as exporters write them, each read with the counts it holds and written and
// read back with the same scene.
TEST_F(ColladaRoundTripTest, SmallDocumentsOfEachFormComeBackAsRead)
{
    const std::string vertex = "<input semantic=\"VERTEX\" source=\"#g-v\" offset=\"0\"/>";
    const std::string quad = "0 0 0 2 0 0 2 2 0 0 2 0 1 1 1";
    auto doc = [](const std::string& libraries, const std::string& nodes, const char* up = "Y_UP", const char* meter = "1") {
        return std::string(kHead) + "<asset><unit meter=\"" + meter + "\"/><up_axis>" + up + "</up_axis></asset>" + libraries +
               "<library_visual_scenes><visual_scene id=\"S\">" + nodes +
               "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#S\"/></scene></COLLADA>";
    };
    auto geometries = [&](const std::string& primitives, const std::string& sources = "") {
        return "<library_geometries>" + PointsMesh("g", quad, 5, sources + primitives) + "</library_geometries>";
    };
    const std::string effects =
        "<library_images><image id=\"img\"><init_from>maps/grain.png</init_from></image></library_images>"
        "<library_effects>"
        "<effect id=\"lamFx\"><profile_COMMON><technique sid=\"t\"><lambert><emission><color>0.1 0 0 1</color></emission><diffuse><color>1 0 0 1</color></diffuse>"
        "<transparent opaque=\"A_ONE\"><color>1 1 1 0.5</color></transparent><transparency><float>1</float></transparency></lambert></technique></profile_COMMON></effect>"
        "<effect id=\"phoFx\"><profile_COMMON><newparam sid=\"surf\"><surface type=\"2D\"><init_from>img</init_from></surface></newparam>"
        "<newparam sid=\"samp\"><sampler2D><source>surf</source></sampler2D></newparam><technique sid=\"t\"><phong><diffuse>"
        "<texture texture=\"samp\" texcoord=\"UV1\"/></diffuse><specular><color>0.5 0.5 0.5 1</color></specular><shininess><float>12</float></shininess>"
        "<transparent opaque=\"RGB_ZERO\"><color>0.25 0.25 0.25 1</color></transparent><transparency><float>1</float></transparency></phong></technique></profile_COMMON></effect>"
        "<effect id=\"bliFx\"><profile_COMMON><technique sid=\"t\"><blinn><diffuse><texture texture=\"img\" texcoord=\"UV0\"/></diffuse>"
        "<specular><color>0.2 0.3 0.4 1</color></specular><shininess><float>0.5</float></shininess></blinn></technique></profile_COMMON></effect>"
        "<effect id=\"conFx\"><profile_COMMON><technique sid=\"t\"><constant><emission><color>0 1 0 1</color></emission></constant></technique></profile_COMMON></effect>"
        "</library_effects><library_materials>"
        "<material id=\"lam\" name=\"lam\"><instance_effect url=\"#lamFx\"/></material><material id=\"pho\" name=\"pho\"><instance_effect url=\"#phoFx\"/></material>"
        "<material id=\"bli\" name=\"bli\"><instance_effect url=\"#bliFx\"/></material><material id=\"con\" name=\"con\"><instance_effect url=\"#conFx\"/></material>"
        "</library_materials>";
    auto bind = [](const std::string& pairs) {
        return "<bind_material><technique_common>" + pairs + "</technique_common></bind_material>";
    };
    auto material = [](const char* symbol, const char* target, const std::string& inner = "") {
        return std::string("<instance_material symbol=\"") + symbol + "\" target=\"#" + target + "\">" + inner + "</instance_material>";
    };
    auto source = [](const std::string& id, const std::string& values, int count, int stride, const std::string& params) {
        return "<source id=\"" + id + "\"><float_array id=\"" + id + "-a\">" + values + "</float_array><technique_common><accessor source=\"#" + id +
               "-a\" count=\"" + std::to_string(count) + "\" stride=\"" + std::to_string(stride) + "\">" + params + "</accessor></technique_common></source>";
    };
    const std::string xyz = "<param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/><param name=\"Z\" type=\"float\"/>";
    const std::string st = "<param name=\"S\" type=\"float\"/><param name=\"T\" type=\"float\"/>";
    const std::string instance = "<instance_geometry url=\"#g\"/>";
    struct Case {
        const char* label;
        std::string document;
        DaeTally expected;
        std::function<void(QelScene*)> check = {}; // on the scene read back
    };
    const Case cases[] = {
        {"transforms of every kind in their order",
         doc(geometries("<triangles count=\"1\">" + vertex + "<p>0 1 2</p></triangles>"),
             "<node id=\"n\" name=\"n\"><translate>1 2 3</translate><rotate>0 0 1 30</rotate><scale>2 1 1</scale>"
             "<matrix>1 0 0 4 0 1 0 5 0 0 1 6 0 0 0 1</matrix><rotate>1 0 0 -20</rotate><skew>45 1 0 0 0 1 0</skew><translate>0 1 0</translate>" + instance + "</node>"),
         {.nodes = 1, .meshes = 1, .polygons = 1, .triangles = 1, .vertices = 5, .positions = 11.0}, [](QelScene* in) {
             const QelAffineMatrix& global = in->GetRootNode()->FindChild("n", true)->EvaluateGlobalTransform(QelTime(0));
             EXPECT_EQ(Fixed(QelDouble3(global.Get(3, 0), global.Get(3, 1), global.Get(3, 2))), "4.958,11.144,8.658");
             EXPECT_EQ(Fixed(QelDouble3(global.Get(0, 0), global.Get(0, 1), global.Get(0, 2))), "1.732,1.000,0.000");
         }},
        {"X_UP in centimetres", doc(geometries("<triangles count=\"1\">" + vertex + "<p>0 1 2</p></triangles>"),
             "<node id=\"n\" name=\"n\"><translate>1 2 3</translate>" + instance + "</node>", "X_UP", "0.01"),
         {.nodes = 1, .meshes = 1, .polygons = 1, .triangles = 1, .vertices = 5, .positions = 11.0}},
        {"Z_UP in inches", doc(geometries("<triangles count=\"1\">" + vertex + "<p>0 1 2</p></triangles>"),
             "<node id=\"n\" name=\"n\"><translate>1 2 3</translate><rotate sid=\"rotateX\">1 0 0 90</rotate>" + instance + "</node>", "Z_UP", "0.0254"),
         {.nodes = 1, .meshes = 1, .polygons = 1, .triangles = 1, .vertices = 5, .positions = 11.0}},
        {"a node of its own asset", doc(geometries("<triangles count=\"1\">" + vertex + "<p>0 1 2</p></triangles>"),
             "<node id=\"n\" name=\"n\"><asset><unit meter=\"0.01\"/></asset><translate>100 0 0</translate>" + instance + "</node>"),
         // The node's own unit is not read: its transforms are in the document's.
         {.nodes = 1, .meshes = 1, .polygons = 1, .triangles = 1, .vertices = 5, .positions = 11.0}, [](QelScene* in) {
             const QelAffineMatrix& global = in->GetRootNode()->FindChild("n", true)->EvaluateGlobalTransform(QelTime(0));
             EXPECT_EQ(Fixed(QelDouble3(global.Get(3, 0), global.Get(3, 1), global.Get(3, 2))), "100.000,0.000,0.000");
             EXPECT_EQ(Fixed(QelDouble3(global.Get(0, 0), global.Get(0, 1), global.Get(0, 2))), "1.000,0.000,0.000");
         }},
        {"layered textures on a channel beside exporters' extras of every profile",
         doc("<library_images><image id=\"base\" name=\"base\"><init_from>maps/base.png</init_from></image>"
             "<image id=\"dirt\" name=\"dirt\"><init_from>file:///srv/maps/dirt%20layer.png</init_from></image>"
             "<image id=\"bumps\" name=\"bumps\"><init_from>maps/bumps.png</init_from></image></library_images>"
             "<library_effects><effect id=\"layFx\"><profile_COMMON>"
             "<newparam sid=\"surf\"><surface type=\"2D\"><init_from>base</init_from></surface></newparam>"
             "<newparam sid=\"samp\"><sampler2D><source>surf</source></sampler2D></newparam><technique sid=\"t\"><phong><diffuse>"
             "<texture texture=\"samp\" texcoord=\"CHANNEL1\"><extra><technique profile=\"MAX3D\"><amount>1</amount></technique></extra></texture>"
             "<texture texture=\"dirt\" texcoord=\"CHANNEL1\"/></diffuse><ambient><texture texture=\"dirt\" texcoord=\"CHANNEL1\"/></ambient>"
             "<specular><color>0.5 0.5 0.5 1</color></specular><shininess><float>20</float></shininess></phong>"
             "<extra><technique profile=\"MAX3D\"><double_sided>1</double_sided><bump><texture texture=\"bumps\" texcoord=\"CHANNEL1\"/></bump></technique>"
             "<technique profile=\"FCOLLADA\"><bump><texture texture=\"bumps\" texcoord=\"CHANNEL1\"/></bump></technique>"
             "<technique profile=\"OpenCOLLADA\"><bump bumptype=\"HEIGHTFIELD\"><texture texture=\"bumps\" texcoord=\"CHANNEL1\"/></bump></technique>"
             "<technique profile=\"GOOGLEEARTH\"><double_sided>1</double_sided></technique><technique profile=\"ACME\"><glow>1</glow></technique>"
             "</extra></technique></profile_COMMON><extra><technique profile=\"MAX3D\"><faceted>0</faceted><double_sided>1</double_sided></technique>"
             "</extra></effect></library_effects>"
             "<library_materials><material id=\"lay-material\" name=\"layered\"><instance_effect url=\"#layFx\"/></material></library_materials>" +
                 geometries("<triangles count=\"2\" material=\"skin\">" + vertex + "<input semantic=\"TEXCOORD\" source=\"#g-t\" offset=\"0\" set=\"0\"/>"
                            "<p>0 1 2 2 3 0</p></triangles>", source("g-t", "0 0 1 0 1 1 0 1 0.5 0.5", 5, 2, st)),
             "<node id=\"n\" name=\"n\"><instance_geometry url=\"#g\">" + bind(material("skin", "lay-material")) + "</instance_geometry></node>"),
         // The bump textures of the extras are not read.
         {.nodes = 1, .meshes = 1, .polygons = 2, .triangles = 2, .vertices = 5, .materials = 1, .textures = 2, .positions = 11.0},
         [](QelScene* in) {
             QelSurfacePhong* material = QelCast<QelSurfacePhong>(in->GetRootNode()->FindChild("n", true)->GetMaterial(0));
             ASSERT_NE(material, nullptr);
             std::string channels;
             for (const QelProperty* channel : {&material->DiffuseColor, &material->AmbientColor}) {
                 channels += "|";
                 for (int t = 0; t < channel->GetSourceObjectCount(QelFileTexture::ClassId); ++t)
                     channels += " " + FileOf(channel->GetSourceObject(QelFileTexture::ClassId, t));
             }
             EXPECT_EQ(channels + " | " + material->GetName() + " " + Fixed(material->ShininessExponent.Get<double>()),
                       "| base:base.png@default dirt:dirt layer.png@default| dirt:dirt layer.png@default | layered 20.000");
         }},
        {"polylist, polygons of several p, triangles, lines and line strips",
         doc(geometries("<polylist count=\"2\">" + vertex + "<vcount>4 3</vcount><p>0 1 2 3 0 1 4</p></polylist>"
                        "<polygons count=\"2\">" + vertex + "<p>0 1 4</p><p>1 2 4</p></polygons>"
                        "<triangles count=\"1\">" + vertex + "<p>2 3 4</p></triangles>"
                        "<lines count=\"2\">" + vertex + "<p>0 1 2 3</p></lines><linestrips count=\"1\">" + vertex + "<p>0 4 2</p></linestrips>"),
             "<node id=\"n\" name=\"n\">" + instance + "</node>"),
         {.nodes = 1, .meshes = 1, .polygons = 5, .triangles = 6, .vertices = 5, .lines = 3, .positions = 11.0}},
        {"separate offsets, two UV sets, colours and a wide accessor with an unnamed param",
         doc(effects + geometries("<triangles count=\"2\" material=\"a\"><input semantic=\"VERTEX\" source=\"#g-v\" offset=\"0\"/>"
                        "<input semantic=\"NORMAL\" source=\"#g-n\" offset=\"1\"/><input semantic=\"TEXCOORD\" source=\"#g-t0\" offset=\"2\" set=\"0\"/>"
                        "<input semantic=\"TEXCOORD\" source=\"#g-t1\" offset=\"2\" set=\"1\"/><input semantic=\"COLOR\" source=\"#g-c\" offset=\"3\" set=\"0\"/>"
                        "<p>0 0 0 0 1 0 1 1 2 0 2 2 0 0 0 0 2 0 2 2 3 0 3 0</p></triangles>",
                        source("g-n", "0 0 1", 1, 3, xyz) +
                        source("g-t0", "0 0 9 1 0 9 1 1 9 0 1 9", 4, 3, "<param name=\"S\" type=\"float\"/><param name=\"T\" type=\"float\"/><param type=\"float\"/>") +
                        source("g-t1", "0.5 0 0 0.5 1 0 1 1 0 0 0.5 0", 4, 3, "<param name=\"S\" type=\"float\"/><param type=\"float\"/><param name=\"T\" type=\"float\"/>") +
                        source("g-c", "1 0 0 1 0 1 0 1 0 0 1 1", 3, 4, "<param name=\"R\" type=\"float\"/><param name=\"G\" type=\"float\"/><param name=\"B\" type=\"float\"/><param name=\"A\" type=\"float\"/>")),
             "<node id=\"n\" name=\"n\"><instance_geometry url=\"#g\">" + bind(material("a", "pho", "<bind_vertex_input semantic=\"UV1\" input_semantic=\"TEXCOORD\" input_set=\"1\"/>")) + "</instance_geometry></node>"),
         {.nodes = 1, .meshes = 1, .polygons = 2, .triangles = 2, .vertices = 5, .materials = 1, .textures = 1, .positions = 11.0},
         [](QelScene* in) {
             QelNode* node = in->GetRootNode()->FindChild("n", true);
             QelMesh* mesh = node->GetMesh();
             ASSERT_NE(mesh, nullptr);
             std::string sets;
             for (int l = 0; l < mesh->GetLayerCount(); ++l)
                 if (QelLayerElementUV* uvs = mesh->GetLayer(l)->GetUVs()) {
                     double sum = 0.0;
                     for (int p = 0; p < mesh->GetPolygonCount(); ++p)
                         for (int v = 0; v < mesh->GetPolygonSize(p); ++v) sum += At<QelVector2>(mesh, uvs, p, v).x + 2.0 * At<QelVector2>(mesh, uvs, p, v).y;
                     sets += std::string(uvs->GetName()) + " " + Fixed(sum) + " ";
                 }
             QelSurfaceLambert* material = QelCast<QelSurfaceLambert>(node->GetMaterial(0));
             ASSERT_NE(material, nullptr);
             // The second set skips the unnamed param between S and T. A texture's texcoord and the
             // binding of a vertex input are not read: the texture keeps the default set.
             EXPECT_EQ(sets + "| " + FileOf(material->DiffuseColor.GetSourceObject()), " 9.000  3.500 | img:grain.png@default");
             EXPECT_NE(mesh->GetLayer(0)->GetVertexColors(), nullptr);
         }},
        {"a geometry of two nodes with their own materials, by material kind",
         doc(effects + geometries("<triangles count=\"1\" material=\"a\">" + vertex + "<p>0 1 2</p></triangles><triangles count=\"1\" material=\"b\">" + vertex + "<p>2 3 0</p></triangles>"),
             "<node id=\"n1\" name=\"n1\"><instance_geometry url=\"#g\">" + bind(material("a", "lam") + material("b", "pho")) + "</instance_geometry></node>"
             "<node id=\"n2\" name=\"n2\"><instance_geometry url=\"#g\">" + bind(material("a", "bli") + material("b", "con")) + "</instance_geometry></node>"),
         {.nodes = 2, .meshes = 1, .polygons = 2, .triangles = 2, .vertices = 5, .materials = 4, .textures = 1, .positions = 11.0}, [](QelScene* in) {
             auto model = [&](const char* node, int index) {
                 QelNode* holder = in->GetRootNode()->FindChild(node, true);
                 QelSurfaceLambert* surface = holder && index < holder->GetMaterialCount() ? QelCast<QelSurfaceLambert>(holder->GetMaterial(index)) : nullptr;
                 if (!surface) return std::string("-");
                 return std::string(surface->GetName()) + " " + surface->ShadingModel.Get<QelString>().Buffer() + " " + FileOf(surface->DiffuseColor.GetSourceObject()) +
                        " " + Fixed(surface->TransparentColor.Get<QelDouble3>()[0] * surface->TransparencyFactor.Get<double>());
             };
             EXPECT_EQ(model("n1", 0) + " | " + model("n1", 1) + " | " + model("n2", 0) + " | " + model("n2", 1),
                       "lam Lambert - 0.000 | pho Phong img:grain.png@default 0.250 | bli Phong img:grain.png@default 0.000 | con Phong - 0.000");
         }},
        {"a library node nested in another, used twice",
         doc(geometries("<triangles count=\"1\">" + vertex + "<p>0 1 2</p></triangles>") +
             "<library_nodes><node id=\"inner\" name=\"inner\"><translate>0 1 0</translate>" + instance + "</node>"
             "<node id=\"outer\" name=\"outer\"><translate>1 0 0</translate><instance_node url=\"#inner\"/><node id=\"leaf\" name=\"leaf\"/></node></library_nodes>",
             "<node id=\"a\" name=\"a\"><instance_node url=\"#outer\"/></node><node id=\"b\" name=\"b\"><translate>5 0 0</translate><instance_node url=\"#outer\"/></node>"),
         {.nodes = 8, .meshes = 1, .polygons = 1, .triangles = 1, .vertices = 5, .positions = 11.0}},
        {"linear, bezier and step keys on an angle, a member and a matrix element, nested and in a clip",
         doc(geometries("<triangles count=\"1\">" + vertex + "<p>0 1 2</p></triangles>") +
             "<library_animations><animation id=\"all\">" +
             Animation("spin", "n/rotateY.ANGLE", "0 1 2", "0 90 45", 1, "BEZIER BEZIER BEZIER", "-0.3 0 0.7 90 1.7 45", "0.3 0 1.3 90 2.3 45", 2) +
             Animation("slide", "n/translate.X", "0 0.5 1", "1 4 2", 1, "LINEAR STEP LINEAR") + "</animation>" +
             Animation("lift", "m/transform(1)(3)", "0 1", "0 3", 1, "LINEAR LINEAR") + "</library_animations>"
             "<library_animation_clips><animation_clip id=\"clip\" start=\"0\" end=\"2\"><instance_animation url=\"#all\"/>"
             "<instance_animation url=\"#lift\"/></animation_clip></library_animation_clips>",
             "<node id=\"n\" name=\"n\"><translate sid=\"translate\">1 0 0</translate><rotate sid=\"rotateY\">0 1 0 0</rotate>" + instance + "</node>"
             "<node id=\"m\" name=\"m\"><matrix sid=\"transform\">1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix></node>"),
         {.nodes = 2, .meshes = 1, .polygons = 1, .triangles = 1, .vertices = 5, .curves = 11, .keys = 24, .positions = 11.0},
         // The matrix element's curve comes as the nine of the node's translation, rotation and scaling.
         [](QelScene* in) {
             auto at = [&](const char* name, double seconds) {
                 QelTime time;
                 time.SetSeconds(seconds);
                 const QelAffineMatrix& global = in->GetRootNode()->FindChild(name, true)->EvaluateGlobalTransform(time);
                 return Fixed(QelDouble3(global.Get(3, 0), global.Get(3, 1), global.Get(3, 2)));
             };
             EXPECT_EQ(at("n", 0.5) + " " + at("n", 0.75) + " " + at("m", 0.5) + " " + at("m", 1.0),
                       "4.000,0.000,0.000 4.000,0.000,0.000 0.000,1.500,0.000 0.000,3.000,0.000");
             QelTime second;
             second.SetSeconds(1.0);
             const QelAffineMatrix& turned = in->GetRootNode()->FindChild("n", true)->EvaluateGlobalTransform(second);
             EXPECT_EQ(Fixed(QelDouble3(turned.Get(0, 0), turned.Get(0, 1), turned.Get(0, 2))), "0.000,0.000,-1.000");
         }},
        {"a skin of joints by sid with a bind shape matrix, over a morph of two targets",
         doc("<library_geometries>" + PointsMesh("g", quad, 5, "<triangles count=\"2\">" + vertex + "<p>0 1 2 2 3 0</p></triangles>") +
             PointsMesh("t1", "0 0 1 2 0 1 2 2 1 0 2 1 1 1 2", 5, "") + PointsMesh("t2", "0 0 -1 2 0 -1 2 2 -1 0 2 -1 1 1 0", 5, "") +
             "</library_geometries><library_controllers><controller id=\"mo\"><morph source=\"#g\" method=\"NORMALIZED\"><source id=\"mo-t\"><IDREF_array id=\"mo-ta\" count=\"2\">t1 t2</IDREF_array>"
             "<technique_common><accessor source=\"#mo-ta\" count=\"2\"><param name=\"IDREF\" type=\"IDREF\"/></accessor></technique_common></source>" +
             source("mo-w", "0.25 0.5", 2, 1, "<param name=\"MORPH_WEIGHT\" type=\"float\"/>") +
             "<targets><input semantic=\"MORPH_TARGET\" source=\"#mo-t\"/><input semantic=\"MORPH_WEIGHT\" source=\"#mo-w\"/></targets></morph></controller>"
             "<controller id=\"sk\"><skin source=\"#mo\"><bind_shape_matrix>1 0 0 0 0 1 0 0 0 0 1 0.5 0 0 0 1</bind_shape_matrix>"
             "<source id=\"sk-j\"><Name_array id=\"sk-ja\" count=\"2\">hipSid kneeSid</Name_array><technique_common><accessor source=\"#sk-ja\" count=\"2\">"
             "<param name=\"JOINT\" type=\"name\"/></accessor></technique_common></source>" +
             source("sk-b", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 1 0 0 0 0 1 0 -2 0 0 1 0 0 0 0 1", 2, 16, "<param name=\"TRANSFORM\" type=\"float4x4\"/>") +
             source("sk-w", "1 0.75 0.25", 3, 1, "<param name=\"WEIGHT\" type=\"float\"/>") +
             "<joints><input semantic=\"JOINT\" source=\"#sk-j\"/><input semantic=\"INV_BIND_MATRIX\" source=\"#sk-b\"/></joints>"
             "<vertex_weights count=\"5\"><input semantic=\"JOINT\" source=\"#sk-j\" offset=\"0\"/><input semantic=\"WEIGHT\" source=\"#sk-w\" offset=\"1\"/>"
             "<vcount>1 2 1 1 0</vcount><v>0 0 0 1 1 2 1 0 -1 0</v></vertex_weights></skin></controller></library_controllers>",
             "<node id=\"hipNode\" name=\"hip\" sid=\"hipSid\" type=\"JOINT\"><node id=\"kneeNode\" name=\"knee\" sid=\"kneeSid\" type=\"JOINT\"><translate>0 2 0</translate></node></node>"
             "<node id=\"body\" name=\"body\"><instance_controller url=\"#sk\"><skeleton>#hipNode</skeleton></instance_controller></node>"),
         {.nodes = 3, .meshes = 1, .polygons = 2, .triangles = 2, .vertices = 5, .skins = 1, .clusters = 2, .blendShapes = 1, .positions = 11.0},
         [](QelScene* in) {
             QelMesh* mesh = in->GetRootNode()->FindChild("body", true)->GetMesh();
             ASSERT_NE(mesh, nullptr);
             QelSkin* skin = static_cast<QelSkin*>(mesh->GetDeformer(0, kQelDeformerSkin));
             ASSERT_NE(skin, nullptr);
             ASSERT_EQ(skin->GetClusterCount(), 2);
             std::string weights;
             for (int c = 0; c < 2; ++c) {
                 QelCluster* cluster = skin->GetCluster(c);
                 weights += std::string(cluster->GetLink() ? cluster->GetLink()->GetName() : "-") + ":";
                 for (int i = 0; i < cluster->GetIndexCount(); ++i)
                     weights += std::to_string(cluster->GetIndexes()[i]) + "=" + Fixed(cluster->GetWeights()[i]) + " ";
             }
             EXPECT_EQ(weights, "hip:0=1.000 1=0.750 knee:1=0.250 2=1.000 ");
             QelBlendShape* blend = static_cast<QelBlendShape*>(mesh->GetDeformer(0, kQelDeformerBlendShape));
             ASSERT_NE(blend, nullptr);
             ASSERT_EQ(blend->GetBlendShapeChannelCount(), 2);
             EXPECT_NEAR(blend->GetBlendShapeChannel(0)->DeformPercent.Get<double>(), 25.0, 1e-9);
             EXPECT_NEAR(blend->GetBlendShapeChannel(1)->DeformPercent.Get<double>(), 50.0, 1e-9);
         }},
        {"cameras of each angle or magnification, lights of each kind",
         doc("<library_cameras>"
             "<camera id=\"cx\" name=\"cx\"><optics><technique_common><perspective><xfov>50</xfov><znear>1</znear><zfar>90</zfar></perspective></technique_common></optics></camera>"
             "<camera id=\"cy\" name=\"cy\"><optics><technique_common><perspective><yfov>35</yfov><znear>1</znear><zfar>90</zfar></perspective></technique_common></optics></camera>"
             "<camera id=\"ca\" name=\"ca\"><optics><technique_common><perspective><xfov>60</xfov><aspect_ratio>2</aspect_ratio><znear>1</znear><zfar>90</zfar></perspective></technique_common></optics></camera>"
             "<camera id=\"co\" name=\"co\"><optics><technique_common><orthographic><xmag>4</xmag><ymag>3</ymag><znear>1</znear><zfar>90</zfar></orthographic></technique_common></optics></camera>"
             "</library_cameras><library_lights>"
             "<light id=\"la\" name=\"la\"><technique_common><ambient><color>0.2 0.2 0.2</color></ambient></technique_common></light>"
             "<light id=\"ld\" name=\"ld\"><technique_common><directional><color>1 0.5 0</color></directional></technique_common></light>"
             "<light id=\"lp\" name=\"lp\"><technique_common><point><color>0 1 0</color><constant_attenuation>1</constant_attenuation>"
             "<linear_attenuation>0.5</linear_attenuation><quadratic_attenuation>0</quadratic_attenuation></point></technique_common></light>"
             "<light id=\"ls\" name=\"ls\"><technique_common><spot><color>1 1 1</color><falloff_angle>30</falloff_angle><falloff_exponent>2</falloff_exponent></spot></technique_common></light>"
             "</library_lights>",
             "<node id=\"ncx\" name=\"ncx\"><instance_camera url=\"#cx\"/></node><node id=\"ncy\" name=\"ncy\"><instance_camera url=\"#cy\"/></node>"
             "<node id=\"nca\" name=\"nca\"><instance_camera url=\"#ca\"/></node><node id=\"nco\" name=\"nco\"><instance_camera url=\"#co\"/></node>"
             "<node id=\"nla\" name=\"nla\"><instance_light url=\"#la\"/></node><node id=\"nld\" name=\"nld\"><instance_light url=\"#ld\"/></node>"
             "<node id=\"nlp\" name=\"nlp\"><instance_light url=\"#lp\"/></node><node id=\"nls\" name=\"nls\"><instance_light url=\"#ls\"/></node>"),
         {.nodes = 8, .lights = 3, .cameras = 4},
         [](QelScene* in) {
             auto camera = [&](const char* name) {
                 QelCamera* c = in->GetRootNode()->FindChild(name, true)->GetCamera();
                 if (!c) return std::string("-");
                 return std::to_string(c->CameraProjectionType.Get<int>()) + " " + Fixed(c->FieldOfView.Get<double>()) + " " +
                        std::to_string(c->ApertureMode.Get<int>()) + " " + Fixed(c->OrthoZoom.Get<double>());
             };
             EXPECT_EQ(camera("ncx"), "0 50.000 1 1.000");
             EXPECT_EQ(camera("ncy"), "0 35.000 2 1.000");
             EXPECT_EQ(camera("nca"), "0 60.000 1 1.000");
             EXPECT_EQ(camera("nco").substr(0, 2), "1 ");
             auto light = [&](const char* name) {
                 QelLight* l = in->GetRootNode()->FindChild(name, true)->GetLight();
                 if (!l) return std::string("-");
                 return std::to_string(l->LightType.Get<int>()) + " " + Fixed(l->Color.Get<QelDouble3>()) + " " + Fixed(l->OuterAngle.Get<double>());
             };
             EXPECT_EQ(light("nld").substr(0, 19), "1 1.000,0.500,0.000");
             EXPECT_EQ(light("nlp").substr(0, 14), "0 0.000,1.000,");
             EXPECT_EQ(light("nls"), "2 1.000,1.000,1.000 30.000");
             EXPECT_EQ(Fixed(QelDouble3(in->GetGlobalSettings()->GetAmbientColor()[0], in->GetGlobalSettings()->GetAmbientColor()[1],
                                        in->GetGlobalSettings()->GetAmbientColor()[2])), "0.200,0.200,0.200");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RoundTripEachWay(c.document, c.expected, [&] {
            // The scene as read holds what came back (the fingerprints match); the writer has
            // since moved the read scene's textures onto its meshes.
            if (c.check) c.check(back);
        });
    }
}

// Rotations about a principal axis written either way along it, and animations that declare a
// unit of their own, as importers' test files hold them: node n placed at 0 and 1 second as read,
// and again after a write.
TEST_F(ColladaRoundTripTest, NegativeAxesAndAnimationUnitsComeBackAsRead)
{
    const std::string geometry = "<library_geometries>" + PointsMesh("g", "0 0 0 1 0 0 1 1 0", 3,
        "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#g-v\" offset=\"0\"/><p>0 1 2</p></triangles>") +
        "</library_geometries>";
    const std::string centimetres = "<asset><unit meter=\"0.01\"/></asset>";
    auto node = [](const std::string& stack) { return "<node id=\"n\" name=\"n\">" + stack + "<instance_geometry url=\"#g\"/></node>"; };
    struct Case {
        const char* label;
        std::string animations;
        std::string stack;
        const char* pose; // translation, then the x and y axes, at each time
        std::vector<double> times = {0.0, 1.0};
        // When set: the key count of the translation's X curve ("-" for none) and the rotation's Z
        // keys, in every layer: whether the author's keys were kept.
        const char* curves = nullptr;
    };
    const Case cases[] = {
        {"an angle about -Z animated", Animation("a", "n/rotateZ.ANGLE", "0 1", "0 90", 1),
         "<rotate sid=\"rotateZ\">0 0 -1 0</rotate>",
         "0.000,0.000,0.000 1.000,0.000,0.000 0.000,1.000,0.000 | 0.000,0.000,0.000 0.000,-1.000,0.000 1.000,0.000,0.000"},
        {"an angle about -X animated by its member index", Animation("a", "n/rotateX(3)", "0 1", "0 90", 1),
         "<translate sid=\"translate\">0 2 0</translate><rotate sid=\"rotateX\">-1 0 0 0</rotate>",
         "0.000,2.000,0.000 1.000,0.000,0.000 0.000,1.000,0.000 | 0.000,2.000,0.000 1.000,0.000,0.000 0.000,0.000,-1.000"},
        {"Z, -Y and X rotations", "",
         "<rotate sid=\"rotateZ\">0 0 1 30</rotate><rotate sid=\"rotateY\">0 -1 0 20</rotate><rotate sid=\"rotateX\">1 0 0 10</rotate>",
         "0.000,0.000,0.000 0.814,0.470,0.342 -0.544,0.823,0.163 | 0.000,0.000,0.000 0.814,0.470,0.342 -0.544,0.823,0.163"},
        {"an angle and a translation animated in centimetres", Animation("a", "n/rotateZ.ANGLE", "0 1", "0 90", 1, "", "", "", 1, centimetres) +
             Animation("b", "n/translate.X", "0 1", "100 300", 1, "", "", "", 1, centimetres),
         "<translate sid=\"translate\">1 0 0</translate><rotate sid=\"rotateZ\">0 0 1 0</rotate>",
         "1.000,0.000,0.000 1.000,0.000,0.000 0.000,1.000,0.000 | 3.000,0.000,0.000 0.000,1.000,0.000 -1.000,0.000,0.000"},
        {"a scale animated in centimetres", Animation("s", "n/scale", "0 1", "1 1 1 2 3 4", 3, "", "", "", 1, centimetres),
         "<scale sid=\"scale\">1 1 1</scale>",
         "0.000,0.000,0.000 1.000,0.000,0.000 0.000,1.000,0.000 | 0.000,0.000,0.000 2.000,0.000,0.000 0.000,3.000,0.000"},
        {"a stack out of the model's order", "",
         "<scale>2 2 2</scale><translate>1 0 0</translate><rotate>0 0 1 90</rotate><translate>0 1 0</translate>",
         "0.000,0.000,0.000 0.000,2.000,0.000 -2.000,0.000,0.000 | 0.000,0.000,0.000 0.000,2.000,0.000 -2.000,0.000,0.000"},
        {"two rotations written X then Y, the order no Euler order of two turns composes", "",
         "<rotate sid=\"rotateX\">1 0 0 90</rotate><rotate sid=\"rotateY\">0 1 0 90</rotate>",
         "0.000,0.000,0.000 0.000,1.000,0.000 0.000,0.000,1.000 | 0.000,0.000,0.000 0.000,1.000,0.000 0.000,0.000,1.000"},
        {"a rotation then an animated translation, which moves along the turned axes",
         Animation("t", "n/translate.X", "0 0.5 1", "1 2 3", 1),
         "<rotate sid=\"rotateZ\">0 0 1 90</rotate><translate sid=\"translate\">1 0 0</translate>",
         "0.000,1.000,0.000 0.000,1.000,0.000 -1.000,0.000,0.000 | 0.000,2.000,0.000 0.000,1.000,0.000 -1.000,0.000,0.000 | "
         "0.000,3.000,0.000 0.000,1.000,0.000 -1.000,0.000,0.000",
         {0.0, 0.5, 1.0}},
        {"a scale then an animated rotation, which the scale stretches after turning",
         Animation("r", "n/rotateZ.ANGLE", "0 0.5 1", "0 90 180", 1),
         "<translate sid=\"translate\">0 0 1</translate><scale sid=\"scale\">1 2 1</scale><rotate sid=\"rotateZ\">0 0 1 0</rotate>",
         "0.000,0.000,1.000 1.000,0.000,0.000 0.000,2.000,0.000 | 0.000,0.000,1.000 0.000,2.000,0.000 -1.000,0.000,0.000 | "
         "0.000,0.000,1.000 -1.000,0.000,0.000 0.000,-2.000,0.000",
         {0.0, 0.5, 1.0}},
        {"a translation then an animated rotation, in the node's order, keeps the author's keys",
         Animation("r", "n/rotateZ.ANGLE", "0 0.5 1", "0 45 90", 1),
         "<translate sid=\"translate\">1 2 0</translate><rotate sid=\"rotateZ\">0 0 1 0</rotate>",
         "1.000,2.000,0.000 1.000,0.000,0.000 0.000,1.000,0.000 | 1.000,2.000,0.000 0.707,0.707,0.000 -0.707,0.707,0.000 | "
         "1.000,2.000,0.000 0.000,1.000,0.000 -1.000,0.000,0.000",
         {0.0, 0.5, 1.0}, "T:- R:0.000 45.000 90.000"},
    };
    auto pose = [](QelScene* in, const Case& c) {
        std::string out;
        QelNode* n = in->GetRootNode()->FindChild("n", true);
        if (!n) return std::string("no node");
        for (double seconds : c.times) {
            QelTime time;
            time.SetSeconds(seconds);
            const QelAffineMatrix& global = n->EvaluateGlobalTransform(time);
            if (seconds > 0.0) out += " | ";
            out += Fixed(QelDouble3(global.Get(3, 0), global.Get(3, 1), global.Get(3, 2))) + " " +
                   Fixed(QelDouble3(global.Get(0, 0), global.Get(0, 1), global.Get(0, 2))) + " " +
                   Fixed(QelDouble3(global.Get(1, 0), global.Get(1, 1), global.Get(1, 2)));
        }
        return out;
    };
    auto curves = [](QelScene* in) {
        QelNode* n = in->GetRootNode()->FindChild("n", true);
        if (!n) return std::string("no node");
        std::string translation = "-";
        std::string rotation;
        for (QelAnimLayer* layer : ColladaWriterTest::AllIn<QelAnimLayer>(in)) {
            if (QelAnimCurve* curve = n->LclTranslation.GetCurve(layer, "Lcl Translation", "X", false))
                translation = std::to_string(curve->KeyGetCount());
            if (QelAnimCurve* curve = n->LclRotation.GetCurve(layer, "Lcl Rotation", "Z", false))
                for (int k = 0; k < curve->KeyGetCount(); ++k) rotation += (k ? " " : "") + Fixed(double(curve->KeyGetValue(k)));
        }
        return "T:" + translation + " R:" + rotation;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string animations = c.animations.empty() ? "" : "<library_animations>" + c.animations + "</library_animations>";
        ASSERT_TRUE(Read(Doc(geometry + animations, node(c.stack), "<asset><unit meter=\"1\"/><up_axis>Y_UP</up_axis></asset>")));
        EXPECT_EQ(pose(scene, c), c.pose);
        if (c.curves) EXPECT_EQ(curves(scene), c.curves);
        ASSERT_NE(Export(), "<failed>");
        ReadBack();
        EXPECT_EQ(pose(back, c), c.pose);
        if (c.curves) EXPECT_EQ(curves(back), c.curves);
        Reset();
    }
}
