// What a writer must leave as it found it, as text: the scene's objects in member order with what
// connects them, their shapes (points, transforms, pivots, keys), and a COLLADA document without
// the time it was written at.
#pragma once

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/core/QelAffineMatrix.h"

#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelProperty.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <algorithm>
#include <map>
#include <sstream>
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

// The wiring, then each object's shape by member index: a geometry's control points and pivot
// matrix, a node's local values, pivot sets (with their states) and geometric transform, a curve's
// keys (time and value).
inline std::vector<std::string> QelSceneShape(QelScene* scene)
{
    std::vector<std::string> lines = QelSceneWiring(scene);
    const QelProperty& members = scene->GetRootProperty();
    auto vector = [](std::ostringstream& out, const char* name, const QelVector4& v) {
        out << " " << name << "(" << v.x << "," << v.y << "," << v.z << ")";
    };
    for (int i = 0; i < members.GetSourceObjectCount(); ++i) {
        QelObject* object = members.GetSourceObject(i);
        std::ostringstream out;
        out.precision(17);
        out << "#" << i;
        if (QelGeometry* geometry = QelCast<QelGeometry>(object)) {
            for (int p = 0; p < geometry->GetControlPointsCount(); ++p)
                vector(out, "p", geometry->GetControlPointAt(p));
            QelAffineMatrix pivot;
            geometry->GetPivot(pivot);
            out << " pivot";
            for (int k = 0; k < 16; ++k) out << " " << pivot.Get(k / 4, k % 4);
        }
        if (QelNode* node = QelCast<QelNode>(object)) {
            for (QelProperty* property : {&node->LclTranslation, &node->LclRotation, &node->LclScaling}) {
                const QelDouble3 value = property->Get<QelDouble3>();
                vector(out, property->GetName().Buffer(), QelVector4(value[0], value[1], value[2], 0.0));
            }
            for (int set = 0; set < 2; ++set) {
                int state = 0;
                node->GetPivotState(set, state);
                out << " set" << set << ":" << state;
                vector(out, "Roff", node->GetRotationOffset(set));
                vector(out, "Rp", node->GetRotationPivot(set));
                vector(out, "Soff", node->GetScalingOffset(set));
                vector(out, "Sp", node->GetScalingPivot(set));
                vector(out, "Rpre", node->GetPreRotation(set));
                vector(out, "Rpost", node->GetPostRotation(set));
                vector(out, "Gt", node->GetGeometricTranslation(set));
                vector(out, "Gr", node->GetGeometricRotation(set));
                vector(out, "Gs", node->GetGeometricScaling(set));
            }
        }
        if (QelAnimCurve* curve = QelCast<QelAnimCurve>(object)) {
            out << " keys" << curve->KeyGetCount();
            for (int k = 0; k < curve->KeyGetCount(); ++k)
                out << " " << curve->KeyGetTime(k).Get() << ":" << curve->KeyGetValue(k);
        }
        lines.push_back(out.str());
    }
    return lines;
}

// The lines of two dumps that differ, as "-before" and "+after" pairs; empty when alike.
inline std::vector<std::string> QelDumpChanges(const std::vector<std::string>& before,
                                               const std::vector<std::string>& after)
{
    std::vector<std::string> changes;
    for (size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
        const std::string was = i < before.size() ? before[i] : "<none>";
        const std::string is = i < after.size() ? after[i] : "<none>";
        if (was == is) continue;
        changes.push_back("-" + was);
        changes.push_back("+" + is);
    }
    return changes;
}

inline std::string QelUndatedCollada(const std::string& text)
{
    static const std::regex dates("<(created|modified)>[^<]*</");
    return std::regex_replace(text, dates, "<$1></");
}
