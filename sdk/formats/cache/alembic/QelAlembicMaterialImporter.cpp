#include "sdk/formats/cache/alembic/QelAlembicMaterialImporter.h"

#include "sdk/core/QelClassId.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/formats/cache/alembic/archive/AbcMaterial.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Alembic::Abc;
using Alembic::AbcMaterial::IMaterial;

namespace {

// Shader parameter names and the material properties they set, colours and factors alike.
struct ParameterRow {
    const char* name;
    QelProperty QelSurfaceLambert::*lambert;
    QelProperty QelSurfacePhong::*phong;
};
constexpr ParameterRow kParameters[] = {
    {"ambientColor", &QelSurfaceLambert::AmbientColor, nullptr},
    {"color", &QelSurfaceLambert::DiffuseColor, nullptr},
    {"transparency", &QelSurfaceLambert::TransparentColor, nullptr},
    {"incandescence", &QelSurfaceLambert::EmissiveColor, nullptr},
    {"diffuse", &QelSurfaceLambert::DiffuseFactor, nullptr},
    {"specularColor", nullptr, &QelSurfacePhong::SpecularColor},
    {"cosinePower", nullptr, &QelSurfacePhong::ShininessExponent},
    {"eccentricity", nullptr, &QelSurfacePhong::ShininessExponent},
};

// The property a name designates on the material; null when it has none (Phong-only names on a
// Lambert material included).
QelProperty* TargetProperty(QelSurfaceMaterial* material, const std::string& name)
{
    for (const ParameterRow& row : kParameters) {
        if (name != row.name) continue;
        if (row.lambert) {
            QelSurfaceLambert* lambert = QelCast<QelSurfaceLambert>(material);
            return lambert ? &(lambert->*row.lambert) : nullptr;
        }
        QelSurfacePhong* phong = QelCast<QelSurfacePhong>(material);
        return phong ? &(phong->*row.phong) : nullptr;
    }
    return nullptr;
}

// Wide names are narrowed to UTF-8, whatever the locale.
std::string Utf8(const std::u32string& text)
{
    std::string out;
    for (char32_t c : text) {
        if (c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) c = 0xfffd;
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xc0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3f)));
        } else if (c < 0x10000) {
            out.push_back(char(0xe0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3f)));
            out.push_back(char(0x80 | (c & 0x3f)));
        } else {
            out.push_back(char(0xf0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3f)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3f)));
            out.push_back(char(0x80 | (c & 0x3f)));
        }
    }
    return out;
}

} // namespace

QelSurfaceMaterial* QelAlembicMaterialImporter::FindMaterial(const std::string& fullName) const
{
    const auto found = mMaterials.find(fullName);
    return found == mMaterials.end() ? nullptr : found->second;
}

QelSurfaceMaterial* QelAlembicMaterialImporter::ImportMaterial(const IObject& object, QelScene* scene, double time)
{
    const IMaterial material(object);
    if (!material.valid() || !scene) return nullptr;
    const std::string& key = object.getFullName();
    if (QelSurfaceMaterial* known = FindMaterial(key)) return known;
    std::vector<size_t> fileNodes;
    QelSurfaceMaterial* result = nullptr;
    const auto& schema = material.getSchema();
    for (size_t i = 0; i < schema.getNumNetworkNodes(); ++i) {
        const auto node = schema.getNetworkNode(i);
        std::string type;
        node.getNodeType(type);
        if (type == "file") {
            fileNodes.push_back(i);
        } else if (type == "lambert" || type == "phong" || type == "blinn") {
            result = type == "lambert"
                         ? static_cast<QelSurfaceMaterial*>(QelSurfaceLambert::CreateInContainer(scene, object.getName().c_str()))
                         : QelSurfacePhong::CreateInContainer(scene, object.getName().c_str());
            ReadShaderParameters(result, type, node.getParameters(), time);
        }
        if (!result) continue;
        mMaterials.emplace(key, result);
        if (fileNodes.empty()) continue;
        for (size_t c = 0; c < node.getNumConnections(); ++c) {
            std::string input, connectedNode, connectedOutput;
            if (!node.getConnection(c, input, connectedNode, connectedOutput)) continue;
            for (size_t f : fileNodes) {
                const auto fileNode = schema.getNetworkNode(f);
                if (fileNode.getName() != connectedNode) continue;
                QelFileTexture* texture = QelFileTexture::CreateInContainer(scene, "");
                ReadFileTextureParameters(texture, "file", fileNode.getParameters(), time);
                ConnectTexture(texture, result, input);
                break;
            }
        }
    }
    return result;
}

void QelAlembicMaterialImporter::ReadShaderParameters(QelSurfaceMaterial* material, const std::string& nodeType,
                                                      const ICompoundProperty& parameters, double time)
{
    (void)nodeType;
    if (!material) return;
    for (size_t i = 0; i < parameters.getNumProperties(); ++i) {
        const PropertyHeader& header = parameters.getPropertyHeader(i);
        if (!header.isScalar() || header.getDataType().getPod() != kFloat32POD) continue;
        const uint8_t extent = header.getDataType().getExtent();
        if (extent != 1 && extent != 3) continue;
        std::vector<double> values;
        if (!IScalarProperty(parameters, header.getName()).getDoubles(ISampleSelector(time), values)) continue;
        const std::string& name = header.getName();
        QelProperty* target = TargetProperty(material, name);
        if (!target) continue;
        const bool colour = name == "ambientColor" || name == "color" || name == "transparency" ||
                            name == "incandescence" || name == "specularColor";
        if (colour != (extent == 3)) continue;
        if (colour) {
            target->Set(QelDouble3(values[0], values[1], values[2]));
        } else if (name == "eccentricity") {
            const float e = float(values[0]);
            const double exponent = e < 0.05f ? 300.0 : double(float(0.5f * std::pow(std::min(e, 0.5f), -2.106f)));
            target->Set(exponent);
        } else {
            target->Set(values[0]);
        }
    }
}

void QelAlembicMaterialImporter::ReadFileTextureParameters(QelFileTexture* texture, const std::string& nodeType,
                                                           const ICompoundProperty& parameters, double time)
{
    if (nodeType != "file" || !texture) return;
    for (size_t i = 0; i < parameters.getNumProperties(); ++i) {
        const PropertyHeader& header = parameters.getPropertyHeader(i);
        if (header.getName() != "fileTextureName" || !header.isScalar()) continue;
        std::string value;
        if (header.getDataType().getPod() == kWstringPOD) {
            std::u32string wide;
            if (!IWstringProperty(parameters, header.getName()).getValue(ISampleSelector(time), wide)) continue;
            value = Utf8(wide);
        } else if (header.getDataType().getPod() == kStringPOD) {
            if (!IStringProperty(parameters, header.getName()).getValue(ISampleSelector(time), value)) continue;
        } else {
            continue;
        }
        texture->SetFileName(value.c_str());
    }
}

void QelAlembicMaterialImporter::ConnectTexture(QelFileTexture* texture, QelSurfaceMaterial* material,
                                                const std::string& inputName)
{
    if (!texture || !material) return;
    QelProperty* target = TargetProperty(material, inputName);
    if (!target) return;
    if (inputName == "color") target->Set(QelDouble3(1.0, 1.0, 1.0));
    target->ConnectSourceObject(texture);
}
