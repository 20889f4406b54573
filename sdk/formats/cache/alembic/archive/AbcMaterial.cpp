#include "sdk/formats/cache/alembic/archive/AbcMaterial.h"

namespace Alembic::AbcMaterial {

namespace {

bool ReadText(const ICompoundProperty& compound, const char* name, std::string& text)
{
    const IStringProperty property(compound, name);
    return property.valid() && property.getValue(ISampleSelector(), text);
}

} // namespace

IMaterialSchema::NetworkNode::NetworkNode(const ICompoundProperty& compound) : mCompound(compound)
{
    const IArrayProperty connections(mCompound, ".connections");
    if (connections.valid()) connections.getStrings(ISampleSelector(), mConnections);
}

bool IMaterialSchema::NetworkNode::getNodeType(std::string& type) const
{
    type.clear();
    return ReadText(mCompound, ".type", type);
}

bool IMaterialSchema::NetworkNode::getTarget(std::string& target) const
{
    target.clear();
    return ReadText(mCompound, ".target", target);
}

ICompoundProperty IMaterialSchema::NetworkNode::getParameters() const { return ICompoundProperty(mCompound, ".params"); }

bool IMaterialSchema::NetworkNode::getConnection(size_t index, std::string& inputName, std::string& connectedNodeName,
                                                 std::string& connectedOutputName) const
{
    inputName.clear(), connectedNodeName.clear(), connectedOutputName.clear();
    if (index >= getNumConnections()) return false;
    inputName = mConnections[index * 2];
    const std::string& target = mConnections[index * 2 + 1];
    const size_t dot = target.find('.');
    connectedNodeName = target.substr(0, dot);
    if (dot != std::string::npos) connectedOutputName = target.substr(dot + 1);
    return true;
}

IMaterialSchema::IMaterialSchema(const IObject& object)
{
    if (!object.valid() || !MatchesSchema(object.getMetaData(), kTitle, kDefaultName)) return;
    mCompound = ICompoundProperty(object.getProperties(), kDefaultName);
    mNodes = ICompoundProperty(mCompound, ".nodes");
}

IMaterialSchema::NetworkNode IMaterialSchema::getNetworkNode(size_t index) const
{
    if (index >= getNumNetworkNodes()) return NetworkNode();
    return NetworkNode(ICompoundProperty(mNodes.getArchiveData(), mNodes.getSubProperty(index)));
}

} // namespace Alembic::AbcMaterial
