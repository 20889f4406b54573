#include "ui/player/MovieBindProcess.h"

#include "ui/player/FontGlyphPacker.h"
#include "ui/player/FontResource.h"
#include "ui/player/MovieDefImpl.h"

namespace Vantorium::Wqo {

namespace {

class FontCollector : public MovieDef::ResourceVisitor {
public:
    ArrayData<FontResource*> Fonts;
    void Visit(MovieDef*, const ResourceKey&, Resource* resource, void*) override
    {
        Fonts.PushBack(static_cast<FontResource*>(resource));
    }
};

} // namespace

void MovieBindProcess::BindFonts(MovieDefImpl* def, const FontPackParams* params, MemoryHeap* heap)
{
    if (!def) return;
    // The definition's resource table holds the fonts for the whole run.
    FontCollector collector;
    def->VisitResources(&collector, MovieDef::Visit_Fonts, nullptr);
    for (size_t i = 0; i < collector.Fonts.GetSize(); ++i) collector.Fonts[i]->BindTextures(def);
    FontGlyphPacker::PackFonts(params, collector.Fonts, def->GetNextTextureIdCounter(), heap);
}

} // namespace Vantorium::Wqo
