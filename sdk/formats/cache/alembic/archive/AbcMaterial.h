// Material schemas of our archive reader: a material's shading network, node by node, with each
// node's type, parameters and connections.
#pragma once

#include "sdk/formats/cache/alembic/archive/AbcGeom.h"

namespace Alembic::AbcMaterial {

using namespace Alembic::Abc;

class IMaterialSchema {
public:
    static constexpr const char* kTitle = "AbcMaterial_Material_v1";
    static constexpr const char* kDefaultName = ".material";

    // One node of the network: a compound named after the node holding ".type", ".target",
    // ".params" and ".connections" (pairs of input name and "node.output").
    class NetworkNode {
    public:
        NetworkNode() = default;
        explicit NetworkNode(const ICompoundProperty& compound);
        bool valid() const { return mCompound.valid(); }
        const std::string& getName() const { return mCompound.getName(); }
        bool getNodeType(std::string& type) const;
        bool getTarget(std::string& target) const;
        ICompoundProperty getParameters() const;
        size_t getNumConnections() const { return mConnections.size() / 2; }
        bool getConnection(size_t index, std::string& inputName, std::string& connectedNodeName,
                           std::string& connectedOutputName) const;

    private:
        ICompoundProperty mCompound;
        std::vector<std::string> mConnections;
    };

    IMaterialSchema() = default;
    explicit IMaterialSchema(const IObject& object);
    bool valid() const { return mCompound.valid(); }
    size_t getNumNetworkNodes() const { return mNodes.getNumProperties(); }
    NetworkNode getNetworkNode(size_t index) const;

private:
    ICompoundProperty mCompound;
    ICompoundProperty mNodes;
};

using IMaterial = AbcGeom::ISchemaObject<IMaterialSchema>;

} // namespace Alembic::AbcMaterial
