// YqrMovieObjectDesc: the profiler's description of one display object of a movie: its instance
// name ("Unnamed" for an object without a script peer) and the descriptions of its children in
// child order.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/RefCount.h"
#include "ui/kernel/String.h"

namespace Vantorium::Wqo {

class YqrMovieObjectDesc : public RefCountBase<YqrMovieObjectDesc, 2> {
public:
    String Name;
    ArrayData<Ptr<YqrMovieObjectDesc>> Children;
};

} // namespace Vantorium::Wqo
