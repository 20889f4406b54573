// StateData: the optional extras of a render-tree node (blend mode, Scale9 grid, filters, mask, 3D
// matrices, user data, inner bounds). Each state type has one static interface object, registered
// in a table of 11 by type, that adds and releases references to its data word. The mode says why:
// 0 a state is set or removed, 1 a copy of the node data holding it is made or freed, 2 the node
// is destroyed. Counted data is referenced once per node-data copy; a node-valued state (mask,
// original Scale9 parent) holds exactly one node reference per node, dropped when the owner dies.
#pragma once

#include <cstdint>

namespace Vantorium::Render {

namespace StateData {

enum StateType : uint32_t {
    State_Value = 0,
    State_Blend = 1,
    State_Scale9 = 2,
    State_Filter = 3,
    State_MaskNode = 4,
    State_ViewMatrix = 5,
    State_ProjectionMatrix = 6,
    State_UserData = 7,
    State_OrigScale9Parent = 8,
    State_MaskOwner = 9,
    State_InnerBounds = 10,
    State_TypeCount = 11,
};

enum RefMode : unsigned { StateRefFull = 0, StateRefCopy = 1, StateRefTreeNodes = 2 };

class Interface {
public:
    explicit Interface(uint32_t type) : Type(type) {}
    virtual ~Interface() = default;
    virtual void AddRef(void* data, unsigned mode) = 0;
    virtual void Release(void* data, unsigned mode) = 0;

    const uint32_t Type;
};

// Plain values: nothing to count.
class Interface_Value : public Interface {
public:
    using Interface::Interface;
    void AddRef(void*, unsigned) override {}
    void Release(void*, unsigned) override {}
};

// Data is a RefCountImpl (stored as RefCountImpl*): one count per node-data copy.
class Interface_RefCountImpl : public Interface {
public:
    using Interface::Interface;
    void AddRef(void* data, unsigned mode) override;
    void Release(void* data, unsigned mode) override;
};

// Data is a render-tree entry: one node reference per node, whatever the copies.
class Interface_Node : public Interface {
public:
    using Interface::Interface;
    void AddRef(void* data, unsigned mode) override;
    void Release(void* data, unsigned mode) override;
};

// The registered interface of a type (null for an unknown type or one replaced by null).
Interface* GetInterface(uint32_t type);
// Stores the interface under its type; tests put counting interfaces in place and restore.
void RegisterInterface(Interface* iface);
// Puts the built-in interfaces back in the table.
void RegisterDefaultInterfaces();

} // namespace StateData

} // namespace Vantorium::Render
