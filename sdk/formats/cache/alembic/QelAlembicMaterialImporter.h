// QelAlembicMaterialImporter: turns Alembic material objects into surface materials. The shading
// network is searched for "lambert", "phong" and "blinn" nodes, whose float parameters become the
// material's colours and factors, and whose connections from "file" nodes met earlier in the
// network become file textures on the matching properties. Materials are remembered by the
// material object's full name, so geometry can be assigned to them afterwards.
#pragma once

#include "sdk/formats/cache/alembic/archive/Abc.h"

#include <map>
#include <string>

class QelFileTexture;
class QelObject;
class QelScene;
class QelSurfaceMaterial;

class QelAlembicMaterialImporter {
public:
    // The material made at the last material node of the network (each such node makes one; the
    // first stays registered); null when the object is no material or the network has none.
    QelSurfaceMaterial* ImportMaterial(const Alembic::Abc::IObject& object, QelScene* scene, double time);
    QelSurfaceMaterial* FindMaterial(const std::string& fullName) const;
    void Clear() { mMaterials.clear(); }

    void ReadShaderParameters(QelSurfaceMaterial* material, const std::string& nodeType,
                              const Alembic::Abc::ICompoundProperty& parameters, double time);
    void ReadFileTextureParameters(QelFileTexture* texture, const std::string& nodeType,
                                   const Alembic::Abc::ICompoundProperty& parameters, double time);
    void ConnectTexture(QelFileTexture* texture, QelSurfaceMaterial* material, const std::string& inputName);

private:
    std::map<std::string, QelSurfaceMaterial*> mMaterials;
};
