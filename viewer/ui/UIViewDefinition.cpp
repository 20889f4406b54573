#include "viewer/ui/UIViewDefinition.h"

#include "ui/player/Loader.h"
#include "ui/player/MovieDefImpl.h"

namespace Tessarin {

UIViewDefinition::UIViewDefinition(const char* fileName, Vantorium::Wqo::Loader* loader)
{
    if (loader) movieDef = loader->CreateMovie(fileName, 2, 0);
}

UIViewDefinition::~UIViewDefinition()
{
    if (movieDef) movieDef->Release();
}

} // namespace Tessarin
