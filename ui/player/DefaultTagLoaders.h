// The tag loaders this player reads a timeline with: frames and labels, file attributes and the
// background colour, shapes, sprites, buttons, display-list tags, exports and imports, JPEG
// tables and bitmaps. Font, text and script tags get their loaders from their own code.
#pragma once

namespace Vantorium::Wqo {

class TagLoaderTable;

void RegisterDefaultTagLoaders(TagLoaderTable* table);

} // namespace Vantorium::Wqo
