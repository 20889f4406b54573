#include "ui/render/image/Filter.h"

namespace Vantorium::Render {

bool Filter::SurvivesTransformChange(bool, bool, bool scaled) const { return !scaled; }

} // namespace Vantorium::Render
