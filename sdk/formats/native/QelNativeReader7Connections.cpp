// QelNativeReader7: the connections section. Each "C" record joins two objects, an object and a
// property, or two properties, found by file id and hierarchical property name.
#include "sdk/formats/native/QelNativeReader7.h"

#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeReader7Impl.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/scene/QelNode.h"
#include "sdk/shading/QelLayeredTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "sdk/shading/QelTexture.h"

#include <cstring>

namespace {

// One side of a connection: an object, or a property of it.
struct ConnectionEnd {
    QelObject* object = nullptr;
    QelProperty property;
    bool byProperty = false;

    bool IsMissing() const { return !object || (byProperty && !property.IsValid()); }
};

// The same texture may fill several layers of a layered texture, and the same material several
// material slots of a node: those connections are made again.
bool MayConnectAgain(const QelObject* source, const QelObject* destination)
{
    if (QelCast<QelLayeredTexture>(const_cast<QelObject*>(destination)) && source->GetClassId().Is(QelTexture::ClassId))
        return true;
    return destination->GetClassId().Is(QelNode::ClassId) && source->GetClassId().Is(QelSurfaceMaterial::ClassId);
}

// A node joined to a node is its child. The hierarchy must stay a tree, whatever the file says:
// a node keeps the first parent it was given, and a node is never put under itself or under one
// of its own children (every walk of the scene would go round for ever).
void ConnectChildNode(QelNode* parent, QelNode* child)
{
    if (!child->GetParent()) parent->AddChild(child);
}

} // namespace

bool QelNativeReader7::ReadConnections(QelDocument* document)
{
    QelNativeFile& file = *GetFile();
    if (!file.BeginReadField("Connections")) return true;
    if (file.BeginReadBlock()) {
        while (file.BeginReadField("C")) {
            const QelString kind = file.ReadString();
            ConnectionEnd source;
            ConnectionEnd destination;
            auto object = [&](ConnectionEnd& end) { end.object = GetObjectFromId(file.ReadLongLong()); };
            auto property = [&](ConnectionEnd& end) {
                const QelString name = file.ReadString();
                end.byProperty = true;
                if (end.object) end.property = end.object->FindPropertyHierarchical(name, true);
            };
            bool known = true;
            if (kind == "OO" || kind == "OD") {
                object(source);
                object(destination);
            } else if (kind == "OP") {
                object(source);
                object(destination);
                property(destination);
            } else if (kind == "PO") {
                object(source);
                property(source);
                object(destination);
            } else if (kind == "PP") {
                object(source);
                property(source);
                object(destination);
                property(destination);
            } else if (kind == "EP") {
                source.object = document;
                object(destination);
                property(destination);
            } else {
                known = false;
            }
            if (known && !source.IsMissing() && !destination.IsMissing()) {
                QelProperty target = destination.byProperty ? destination.property : destination.object->GetRootProperty();
                if (source.byProperty) {
                    if (!target.IsConnectedSourceProperty(source.property)) target.ConnectSourceProperty(source.property);
                } else if (destination.byProperty) {
                    if (!target.IsConnectedSourceObject(source.object)) target.ConnectSourceObject(source.object);
                } else if (QelNode* parent = QelCast<QelNode>(destination.object);
                           parent && QelCast<QelNode>(source.object)) {
                    ConnectChildNode(parent, static_cast<QelNode*>(source.object));
                } else if (!target.IsConnectedSourceObject(source.object) ||
                           MayConnectAgain(source.object, destination.object)) {
                    target.ConnectSourceObject(source.object);
                }
            }
            file.EndReadField();
        }
        file.EndReadBlock();
    }
    file.EndReadField();
    return true;
}
