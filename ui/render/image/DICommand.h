// DICommand: a drawable-image command, as far as the HAL asks about it: its command type.
#pragma once

#include <cstdint>

namespace Vantorium::Render {

class DICommand {
public:
    virtual ~DICommand() = default;
    virtual uint32_t GetType() const = 0;
};

} // namespace Vantorium::Render
