// The filter list of a PlaceObject3 tag or a DefineButton2 record, read into the render filters
// that scripts set through DisplayObject.filters, in the same units: blur sizes and distances in
// twips, angles in radians, passes at most 15. Gradient glows and bevels, which the renderer has
// no filter for, become a glow or a bevel in their gradient's end colours. A convolution whose
// kernel is wider or taller than the renderer draws is read and left out.
#pragma once

#include "ui/kernel/RefCount.h"

namespace Vantorium::Render {
class FilterSet;
}

namespace Vantorium::Wqo {

class Stream;

// Reads a count byte and that many filters from the stream's position. False for an unknown
// filter kind or one that runs past the tag end (the stream is then somewhere inside the list).
// With out null the list is only passed over; otherwise *out is a new set (null when the list
// keeps nothing the renderer draws).
bool ReadFilterList(Stream& in, Ptr<Render::FilterSet>* out);

} // namespace Vantorium::Wqo
