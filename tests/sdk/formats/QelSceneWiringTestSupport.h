// What a writer must leave as it found it, as text: the scene's objects in member order with what
// connects them, and a COLLADA document without the time it was written at.
#pragma once

#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelProperty.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <map>
#include <regex>
#include <string>
#include <vector>

// Each object by class and name: a node's attributes (by member index), default attribute and
// materials, a material channel's textures, a mesh's size, a geometry's layers with their
// materials, UV sets and texture elements.
inline std::vector<std::string> QelSceneWiring(QelScene* scene)
{
    std::map<const QelObject*, int> index;
    const QelProperty& members = scene->GetRootProperty();
    for (int i = 0; i < members.GetSourceObjectCount(); ++i) index[members.GetSourceObject(i)] = i;
    std::vector<std::string> lines{std::string("scene ") + scene->GetName()};
    for (int i = 0; i < members.GetSourceObjectCount(); ++i) {
        QelObject* object = members.GetSourceObject(i);
        std::string line = std::string(object->GetClassId().GetName()) + " " + object->GetName();
        if (QelNode* node = QelCast<QelNode>(object)) {
            for (int a = 0; a < node->GetNodeAttributeCount(); ++a) {
                const auto found = index.find(node->GetNodeAttributeByIndex(a));
                line += " attribute#" + std::to_string(found != index.end() ? found->second : -1);
            }
            line += " default" + std::to_string(node->GetDefaultNodeAttributeIndex()) + " materials";
            for (int m = 0; m < node->GetMaterialCount(); ++m) line += std::string(" ") + node->GetMaterial(m)->GetName();
        }
        if (QelSurfaceMaterial* material = QelCast<QelSurfaceMaterial>(object))
            for (const char* channel : QelSurfaceMaterial::ChannelNames) {
                const QelProperty property = material->FindProperty(channel);
                for (int t = 0; property.IsValid() && t < property.GetSourceObjectCount(); ++t)
                    line += std::string(" ") + channel + "<" + property.GetSourceObject(t)->GetName();
            }
        if (QelMesh* mesh = QelCast<QelMesh>(object))
            line += " polygons" + std::to_string(mesh->GetPolygonCount()) + " points" +
                    std::to_string(mesh->GetControlPointsCount());
        if (QelGeometry* geometry = QelCast<QelGeometry>(object))
            for (int l = 0; l < geometry->GetLayerCount(); ++l) {
                QelLayer* layer = geometry->GetLayer(l);
                line += " layer" + std::to_string(l);
                if (QelLayerElementMaterial* materials = layer->GetMaterials())
                    line += " materials" + std::to_string(materials->GetIndexArray()->GetCount());
                for (int c = QelLayer::kFirstChannel; c <= QelLayer::kLastChannel; ++c) {
                    if (QelLayerElementUV* uvs = layer->GetUVs(c))
                        line += " uv" + std::to_string(c) + ":" + uvs->GetName() + "x" +
                                std::to_string(uvs->GetDirectArray()->GetCount());
                    if (QelLayerElementTexture* textures = layer->GetTextures(c))
                        line += " textures" + std::to_string(c) + "x" + std::to_string(textures->GetDirectCount());
                }
            }
        lines.push_back(line);
    }
    return lines;
}

inline std::string QelUndatedCollada(const std::string& text)
{
    static const std::regex dates("<(created|modified)>[^<]*</");
    return std::regex_replace(text, dates, "<$1></");
}
