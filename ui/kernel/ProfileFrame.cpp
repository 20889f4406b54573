#include "ui/kernel/ProfileFrame.h"

namespace Vantorium {

MemItem::MemItem() : Children(GlobalHeap ? GlobalHeap->GetOwnerHeap(this) : nullptr)
{
    Name.InitEmptyLocalHeap();
}

namespace Wqo {
namespace YQR {

MovieFunctionStats::MovieFunctionStats()
    : Timings(GlobalHeap ? GlobalHeap->GetOwnerHeap(this) : nullptr, 578),
      Functions(GlobalHeap ? GlobalHeap->GetOwnerHeap(this) : nullptr, 578)
{
}

MovieFunctionTreeStats::MovieFunctionTreeStats()
    : Children(GlobalHeap ? GlobalHeap->GetOwnerHeap(this) : nullptr),
      Functions(GlobalHeap ? GlobalHeap->GetOwnerHeap(this) : nullptr)
{
    Name.InitEmptyLocalHeap();
}

ProfileFrame::ProfileFrame()
    : ObjectList(GlobalHeap ? GlobalHeap->GetOwnerHeap(this) : nullptr),
      PlainA(GlobalHeap ? GlobalHeap->GetOwnerHeap(this) : nullptr),
      PlainB(GlobalHeap ? GlobalHeap->GetOwnerHeap(this) : nullptr),
      ObjectList2(GlobalHeap ? GlobalHeap->GetOwnerHeap(this) : nullptr)
{
    for (Ptr<MemItem>& report : MemoryReports) report = Ptr<MemItem>::Adopt(new (AutoHeap(this)) MemItem());
    FunctionStats = Ptr<MovieFunctionStats>::Adopt(new (AutoHeap(this)) MovieFunctionStats());
    FunctionTreeStats = Ptr<MovieFunctionTreeStats>::Adopt(new (AutoHeap(this)) MovieFunctionTreeStats());
}

} // namespace YQR
} // namespace Wqo
} // namespace Vantorium
