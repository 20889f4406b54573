// The COLLADA writer's materials, effects, textures and images: each surface material a "material"
// instancing an "effect" with a profile_COMMON shading element (or a CGFX import), each file
// texture an "image" referenced from the colour channel of the effects that receive it.
#include "sdk/core/QelDouble4.h"
#include "sdk/formats/collada/QelColladaUtils.h"
#include "sdk/formats/collada/QelColladaWriter.h"
#include "sdk/formats/collada/QelColladaWriterSources.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelProperty.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelBindingTable.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelImplementation.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "sdk/shading/QelTexture.h"

#include <libxml/tree.h>

namespace {

struct DwFxChannelRow {
    const char* name;
    int layerChannel;
};
// Texture placement and export share this table; the channel index is the row.
constexpr DwFxChannelRow kDwFxChannels[] = {
    {"ambient", 18}, {"diffuse", 14}, {"emission", 16}, {"reflective", 27}, {"specular", 20}, {"transparent", 25},
};
constexpr int kDwFxChannelCount = 6;

const char* DwFxChannelName(int channel) { return channel >= 0 && channel < kDwFxChannelCount ? kDwFxChannels[channel].name : "INVALID"; }

// A named property of the value type, or an invalid one.
QelProperty DwFxNamed(QelObject* material, const char* name, QelValueType type)
{
    QelProperty property = material->FindProperty(name);
    return property.IsValid() && property.GetDataType().GetType() == type ? property : QelProperty();
}

QelImplementation* DwFxFirstImplementation(QelObject* material)
{
    return material ? material->GetDestinationObject<QelImplementation>(0) : nullptr;
}

bool DwFxIsCgfx(QelObject* implementation)
{
    QelImplementation* typed = QelCast<QelImplementation>(implementation);
    return typed && QelColladaIs(typed->ShaderLanguage.GetString(), "CGFX");
}

xmlNode* DwFxFindChild(xmlNode* parent, const char* name) { return QelColladaFindChild(parent, name); }

} // namespace

xmlNode* QelColladaWriter::ExportMaterial(QelSurfaceMaterial* material)
{
    if (!material) return nullptr;
    const QelString name = material->GetName();
    if (mMaterials)
        if (xmlNode* found = QelColladaFindChildByAttribute(mMaterials, "id", name)) return found;
    xmlNode* element = QelColladaAddChild(Library(mMaterials, "library_materials"), "material");
    QelColladaSetAttribute(element, "id", name);
    QelColladaSetAttribute(element, "name", OriginalName(material));
    xmlNode* instance = QelColladaAddChild(element, "instance_effect");
    QelColladaSetAttribute(instance, "url", "#" + name + "-fx");
    QelImplementation* implementation = DwFxFirstImplementation(material);
    if (DwFxIsCgfx(implementation))
        if (QelBindingTable* table = implementation->GetRootTable())
            for (uint64_t i = 0; i < table->GetEntryCount(); ++i) {
                const QelBindingTableEntry& entry = table->GetEntry(i);
                xmlNode* setParam = QelColladaAddChild(instance, "setparam");
                QelColladaSetAttribute(setParam, "ref", entry.GetDestination());
                QelProperty property = material->FindPropertyHierarchical(entry.GetSource());
                if (property.IsValid()) ExportParamValue(property, setParam);
            }
    ExportEffect(material, name + "-fx");
    return element;
}

xmlNode* QelColladaWriter::ExportEffect(QelSurfaceMaterial* material, const QelString& effectId)
{
    if (mEffects)
        if (xmlNode* found = QelColladaFindChildByAttribute(mEffects, "id", effectId)) return found;
    xmlNode* effect = QelColladaAddChild(Library(mEffects, "library_effects"), "effect");
    QelColladaSetAttribute(effect, "id", effectId);
    QelColladaSetAttribute(effect, "name", OriginalName(material));
    xmlNode* technique = QelColladaAddChild(QelColladaAddChild(effect, "profile_COMMON"), "technique");
    QelColladaSetAttribute(technique, "sid", "standard");

    QelSurfacePhong* phong = QelCast<QelSurfacePhong>(material);
    QelSurfaceLambert* lambert = QelCast<QelSurfaceLambert>(material);
    const QelString model = material->ShadingModel.GetString();
    if (phong || lambert) {
        // Typed materials: every property exists.
        QelSurfaceLambert* base = phong ? phong : lambert;
        xmlNode* shading = QelColladaAddChild(technique, phong ? "phong" : "lambert");
        auto product = [&](const char* channel, QelProperty& color, QelProperty& factor) {
            const QelDouble3 c = color.Get<QelDouble3>();
            const double f = factor.Get<double>();
            QelColladaAddColorValue(shading, channel, c[0] * f, c[1] * f, c[2] * f);
        };
        product("emission", base->EmissiveColor, base->EmissiveFactor);
        product("ambient", base->AmbientColor, base->AmbientFactor);
        product("diffuse", base->DiffuseColor, base->DiffuseFactor);
        if (phong) {
            product("specular", phong->SpecularColor, phong->SpecularFactor);
            QelColladaAddFloatValue(shading, "shininess", phong->ShininessExponent.Get<double>());
            const QelDouble3 reflection = phong->ReflectionColor.Get<QelDouble3>();
            QelColladaAddColorValue(shading, "reflective", reflection[0], reflection[1], reflection[2]);
            QelColladaAddFloatValue(shading, "reflectivity", phong->ReflectionFactor.Get<double>());
        }
        const QelDouble3 transparent = base->TransparentColor.Get<QelDouble3>();
        QelColladaSetAttribute(QelColladaAddColorValue(shading, "transparent", transparent[0], transparent[1], transparent[2]),
                               "opaque", "RGB_ZERO");
        QelColladaAddFloatValue(shading, "transparency", base->TransparencyFactor.Get<double>());
        return effect;
    }
    const bool constant = QelColladaIs(model, "constant");
    const bool blinn = QelColladaIs(model, "blinn");
    if (!constant && !blinn && DwFxIsCgfx(material->GetDefaultImplementation())) {
        QelColladaAddChild(technique, "constant");
        xmlNode* extra = QelColladaAddChild(effect, "extra");
        QelColladaSetAttribute(extra, "type", "import");
        xmlNode* import = QelColladaAddChild(QelColladaAddTechnique(extra, "NVIDIA_FXCOMPOSER"), "import");
        QelBindingTable* table = static_cast<QelImplementation*>(material->GetDefaultImplementation())->GetRootTable();
        QelString url = table ? table->DescAbsoluteURL.GetString() : QelString();
        if (url.IsEmpty() && table) url = table->DescRelativeURL.GetString();
        const int slash = url.FindOneOf("/\\") >= 0 ? int(std::max(url.ReverseFind('/'), url.ReverseFind('\\'))) : -1;
        const int dot = url.ReverseFind('.');
        QelColladaSetAttribute(import, "url", url);
        QelColladaSetAttribute(import, "compiler_options", "");
        QelColladaSetAttribute(import, "profile", dot > slash ? url.Mid(size_t(dot) + 1) : QelString());
        return effect;
    }
    xmlNode* shading = QelColladaAddChild(technique, constant ? "constant" : blinn ? "blinn" : "phong");
    auto namedProduct = [&](const char* channel, const char* colorName, const char* factorName) {
        const QelProperty color = DwFxNamed(material, colorName, kQelValueVector);
        const QelProperty factor = DwFxNamed(material, factorName, kQelValueNumber);
        const double f = factor.IsValid() ? factor.Get<double>() : 1.0;
        if (color.IsValid()) {
            const QelDouble3 c = color.Get<QelDouble3>();
            QelColladaAddColorValue(shading, channel, c[0] * f, c[1] * f, c[2] * f);
        } else {
            const double g = factor.IsValid() ? f : 0.0;
            QelColladaAddColorValue(shading, channel, g, g, g);
        }
    };
    auto namedColor = [&](const char* channel, const char* colorName) {
        const QelProperty color = DwFxNamed(material, colorName, kQelValueVector);
        if (!color.IsValid()) return;
        const QelDouble3 c = color.Get<QelDouble3>();
        QelColladaAddColorValue(shading, channel, c[0], c[1], c[2]);
    };
    auto namedFloat = [&](const char* channel, const char* name) {
        const QelProperty value = DwFxNamed(material, name, kQelValueNumber);
        if (value.IsValid()) QelColladaAddFloatValue(shading, channel, value.Get<double>());
    };
    namedProduct("emission", "EmissiveColor", "EmissiveFactor");
    if (!constant) {
        namedProduct("ambient", "AmbientColor", "AmbientFactor");
        namedProduct("diffuse", "DiffuseColor", "DiffuseFactor");
        namedProduct("specular", "SpecularColor", "SpecularFactor");
        namedFloat("shininess", "ShininessExponent");
        namedColor("reflective", "ReflectionColor");
    }
    namedFloat("reflectivity", "ReflectionFactor");
    namedColor("transparent", "TransparentColor");
    namedFloat("transparency", "TransparencyFactor");
    return effect;
}

void QelColladaWriter::ExportParamValue(QelProperty& property, xmlNode* parent)
{
    const int textures = property.GetSourceObjectCount(QelFileTexture::ClassId);
    if (textures > 0) {
        QelFileTexture* texture = static_cast<QelFileTexture*>(property.GetSourceObject(QelFileTexture::ClassId, 0));
        xmlNode* surface = QelColladaAddChild(parent, "surface");
        QelColladaSetAttribute(surface, "type", "2D");
        QelColladaAddChild(surface, "init_from", ExportImage(texture));
        return;
    }
    switch (property.GetDataType().GetType()) {
    case kQelValueInteger: QelColladaAddChild(parent, "int", QelColladaIntText(property.Get<int>())); break;
    case kQelValueVector: {
        const QelDouble3 v = property.Get<QelDouble3>();
        QelColladaAddChild(parent, "float3",
                           QelColladaDoubleText(v[0]) + " " + QelColladaDoubleText(v[1]) + " " + QelColladaDoubleText(v[2]));
        break;
    }
    case kQelValueFloat: QelColladaAddChild(parent, "float", QelColladaDoubleText(property.Get<float>())); break;
    case kQelValueMatrix: {
        QelAffineMatrix m;
        const QelDouble4x4 value = property.Get<QelDouble4x4>();
        for (int i = 0; i < 16; ++i) m.data[i] = value.data[i];
        QelColladaAddChild(parent, "float4x4", QelColladaFormatMatrix(m));
        break;
    }
    case kQelValueString: QelColladaAddChild(parent, "string", property.GetString()); break;
    default: break;
    }
}

bool QelColladaWriter::ExportTextures(QelMesh* mesh)
{
    QelNode* node = mesh->GetNode(0);
    const QelString where = node ? QelString(" in mesh for node ") + node->GetName() + "." : QelString();
    std::vector<QelTexture*> sceneTextures;
    std::vector<QelSurfaceMaterial*> sceneMaterials;
    bool sceneListsRead = false;
    auto readSceneLists = [&]() {
        if (sceneListsRead || !mScene) return;
        sceneListsRead = true;
        for (int i = 0; i < mScene->GetTextureCount(); ++i) sceneTextures.push_back(mScene->GetTexture(i));
        for (int i = 0; i < mScene->GetMaterialCount(); ++i) sceneMaterials.push_back(mScene->GetMaterial(i));
    };
    // A texture's own material is made once per node: a later texture of the same name reuses it.
    auto newMaterial = [&](const QelString& name) -> QelSurfaceMaterial* {
        const int existing = node ? node->GetMaterialIndex(name) : -1;
        if (existing >= 0)
            if (QelSurfaceMaterial* found = QelCast<QelSurfaceMaterial>(node->GetMaterial(existing))) return found;
        QelSurfaceMaterial* material = QelSurfaceMaterial::Create(mManager, name);
        if (material && node) node->AddMaterial(material);
        return material;
    };
    // As the primitives were written: a texture brings a material of its own only on a mesh whose
    // node has none.
    QelLayer* firstLayer = mesh->GetLayerCount() > 0 ? mesh->GetLayer(0) : nullptr;
    const bool nodeMaterials = node && firstLayer && firstLayer->GetMaterials() && node->GetMaterialCount() > 0;
    for (int l = 0; l < mesh->GetLayerCount(); ++l) {
        QelLayer* layer = mesh->GetLayer(l);
        for (int c = 0; c < kDwFxChannelCount; ++c) {
            QelLayerElementTexture* element = layer->GetTextures(kDwFxChannels[c].layerChannel);
            if (!element) continue;
            const QelReferenceMode reference = element->GetReferenceMode();
            int count = element->GetDirectCount();
            if (reference == QelReferenceMode::Index) {
                readSceneLists();
                count = int(sceneTextures.size());
            }
            for (int i = 0; i < count; ++i) {
                QelObject* object = reference == QelReferenceMode::Index
                                        ? static_cast<QelObject*>(sceneTextures[size_t(i)])
                                        : static_cast<QelObject*>(element->GetDirectItem(i));
                QelFileTexture* texture = QelCast<QelFileTexture>(object);
                if (!texture) {
                    ReportWarning("Could not find texture " + QelColladaIntText(i) + " of layer " + QelColladaIntText(l) + where);
                    continue;
                }
                const QelString textureName = QelString(texture->GetName()) + "-" + DwFxChannelName(c);
                const QelString imageId = ExportImage(texture);
                std::vector<QelSurfaceMaterial*> receivers;
                // The layer's own material element, else the first of the layers before it.
                QelLayerElementMaterial* materials = layer->GetMaterials();
                for (int k = 0; !materials && k < l; ++k) materials = mesh->GetLayer(k)->GetMaterials();
                auto nodeMaterial = [&](int index) -> QelSurfaceMaterial* {
                    return node && index >= 0 && index < node->GetMaterialCount()
                               ? QelCast<QelSurfaceMaterial>(node->GetMaterial(index))
                               : nullptr;
                };
                auto indexAt = [&](int position) {
                    QelLayerElementArray* indices = materials->GetIndexArray();
                    return indices && position >= 0 && position < indices->GetCount() ? indices->GetAt<int>(position) : -1;
                };
                auto byReference = [&](int position) -> QelSurfaceMaterial* {
                    switch (materials->GetReferenceMode()) {
                    case QelReferenceMode::Direct: return nodeMaterial(position);
                    case QelReferenceMode::IndexToDirect: return nodeMaterial(indexAt(position));
                    default: {
                        readSceneLists();
                        const int index = indexAt(position);
                        return index >= 0 && size_t(index) < sceneMaterials.size() ? sceneMaterials[size_t(index)] : nullptr;
                    }
                    }
                };
                if ((!texture->UseMaterial.Get<bool>() && !nodeMaterials) || !materials) {
                    if (QelSurfaceMaterial* material = newMaterial(textureName + "-Material")) receivers.push_back(material);
                } else if (element->GetMappingMode() == QelMappingMode::AllSame ||
                           materials->GetMappingMode() == QelMappingMode::AllSame) {
                    QelSurfaceMaterial* material = materials->GetReferenceMode() == QelReferenceMode::Direct
                                                       ? nodeMaterial(0)
                                                   : materials->GetReferenceMode() == QelReferenceMode::IndexToDirect
                                                       ? nodeMaterial(indexAt(0))
                                                   : node && node->GetMaterialCount() > 0 ? byReference(0)
                                                                                          : nodeMaterial(indexAt(0));
                    if (material) receivers.push_back(material);
                } else if (materials->GetMappingMode() == QelMappingMode::ByPolygon) {
                    QelLayerElementArray* textureIndices = element->GetIndexArray();
                    for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
                        if (reference != QelReferenceMode::Direct &&
                            !(textureIndices && p < textureIndices->GetCount() && textureIndices->GetAt<int>(p) == i))
                            continue;
                        // A polygon naming no material is passed over.
                        if (QelSurfaceMaterial* material = byReference(p)) receivers.push_back(material);
                    }
                } else {
                    ReportWarning("Mapping mode not supported for textures: " +
                                  QelColladaIntText(int(element->GetMappingMode())));
                    if (!node || node->GetMaterialCount() == 0) {
                        ReportError("Could not find a material to export the texture " + QelColladaIntText(i) + " of layer " +
                                    QelColladaIntText(l) + (node ? QelString(" in mesh ") + node->GetName() + "." : QelString()));
                        return false;
                    }
                    if (QelSurfaceMaterial* material = nodeMaterial(0)) receivers.push_back(material);
                }
                for (QelSurfaceMaterial* receiver : receivers) {
                    xmlNode* materialElement = ExportMaterial(receiver);
                    if (!materialElement) return false;
                    const bool placed = ExportTexture(materialElement, texture, imageId, l, c);
                    SetStatusFlag(placed);
                    if (!placed) return false;
                }
            }
        }
    }
    return true;
}

bool QelColladaWriter::ExportConnectedTextures(xmlNode* materialElement, QelSurfaceMaterial* material,
                                               const QelGeometry* geometry)
{
    const QelWriterSceneRecord::ChannelTextures* held = mRecord.TexturesBefore(material);
    if (!materialElement || !held) return true;
    bool ok = true;
    for (int c = 0; c < kDwFxChannelCount; ++c)
        for (QelTexture* connected : (*held)[size_t(kDwFxChannels[c].layerChannel - QelLayer::kFirstChannel)]) {
            QelFileTexture* texture = QelCast<QelFileTexture>(connected);
            if (!texture) continue;
            int layer = 0;
            for (int l = 0; geometry && l < geometry->GetLayerCount(); ++l)
                if (const QelLayerElementUV* uvs = geometry->GetLayer(l)->GetUVs(QelLayer::kFirstChannel))
                    if (texture->UVSet.Get<QelString>() == uvs->GetName()) layer = l;
            ok = ExportTexture(materialElement, texture, ExportImage(texture), layer, c) && ok;
        }
    return ok;
}

bool QelColladaWriter::ExportTexture(xmlNode* materialElement, QelTexture* texture, const QelString& imageId, int layer,
                                     int channel)
{
    const QelString name = QelString(texture->GetName()) + "-image";
    const QelString tail = ". Could not export texture " + name + ".";
    xmlNode* instance = DwFxFindChild(materialElement, "instance_effect");
    if (!instance) {
        ReportError("could not find instance effect in material node " + QelColladaGetElementName(materialElement) + tail);
        return false;
    }
    const QelString url = QelColladaGetAttribute(instance, "url");
    xmlNode* effect = mEffects && !url.IsEmpty() ? QelColladaFindChildByAttribute(mEffects, "id", url.Mid(1)) : nullptr;
    if (!effect) {
        ReportError("could not find library effect " + url + tail);
        return false;
    }
    xmlNode* profile = DwFxFindChild(effect, "profile_COMMON");
    if (!profile) {
        ReportWarning("Could not find common profile in library effect " + url + tail);
        return true;
    }
    xmlNode* technique = DwFxFindChild(profile, "technique");
    if (!technique) {
        ReportWarning("Could not find technique in library effect " + url + tail);
        return true;
    }
    xmlNode* shading = DwFxFindChild(technique, "phong");
    if (!shading) shading = DwFxFindChild(technique, "lambert");
    if (!shading) shading = DwFxFindChild(technique, "blinn");
    if (!shading) {
        ReportWarning("Could not find phong node in library effect " + url + tail);
        return true;
    }
    xmlNode* channelElement = DwFxFindChild(shading, DwFxChannelName(channel));
    if (!channelElement) channelElement = QelColladaAddChild(shading, DwFxChannelName(channel));
    for (xmlNode* child = DwFxFindChild(channelElement, "texture"); child; child = QelColladaFindChild(channelElement, "texture", child))
        if (QelColladaAttributeEquals(child, "texture", imageId)) return true;
    xmlAddChild(channelElement, CreateTextureElement(texture, imageId, layer));
    if (xmlNode* color = DwFxFindChild(channelElement, "color")) {
        xmlUnlinkNode(color);
        xmlFreeNode(color);
    }
    return true;
}

xmlNode* QelColladaWriter::CreateTextureElement(QelTexture* texture, const QelString& imageId, int layer)
{
    xmlNode* element = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("texture"));
    const QelString index = QelColladaIntText(layer);
    QelColladaSetAttribute(element, "texture", imageId);
    QelColladaSetAttribute(element, "texcoord", "CHANNEL" + index);
    xmlNode* technique = QelColladaAddTechnique(QelColladaAddChild(element, "extra"), "VELK");
    QelColladaSetAttribute(QelColladaAddChild(technique, "wrapU", texture->WrapModeU.Get<int>() == 1 ? "FALSE" : "TRUE"),
                           "sid", "wrapU" + index);
    QelColladaSetAttribute(QelColladaAddChild(technique, "wrapV", texture->WrapModeV.Get<int>() == 1 ? "FALSE" : "TRUE"),
                           "sid", "wrapV" + index);
    QelColladaAddChild(technique, "blend_mode", texture->CurrentTextureBlendMode.Get<int>() == 0 ? "NONE" : "ADD");
    return element;
}

QelString QelColladaWriter::ExportImage(QelFileTexture* texture)
{
    const QelString id = QelString(texture->GetName()) + "-image";
    xmlNode* library = Library(mImages, "library_images");
    if (!QelColladaFindChildByAttribute(library, "id", id)) {
        xmlNode* image = QelColladaAddChild(library, "image");
        QelColladaSetAttribute(image, "id", id);
        QelColladaSetAttribute(image, "name", OriginalName(texture));
        QelString file = texture->GetFileName();
        const int bar = file.Find('|');
        if (bar >= 0) file.Buffer()[bar] = ':';
        QelColladaAddChild(image, "init_from", "file://" + QelColladaEncodeUri(file));
    }
    return id;
}
