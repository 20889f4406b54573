// MeshProvider: the counted source of a shape node's meshes (add-reference and release are virtual,
// as the shape and text providers count differently). The mesh operations join with the shape
// mesh provider.
#pragma once

#include "ui/kernel/RefCount.h"

namespace Vantorium::Render {

class MeshProvider : public RefCountBaseV<MeshProvider, 65> {
public:
    ~MeshProvider() override = default;
};

} // namespace Vantorium::Render
