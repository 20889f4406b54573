#include "ui/script/AbcFile.h"

namespace Vantorium::Wqo {

void AbcFile::Clear()
{
    BlockSize = 0;
    MinorVersion = 0;
    MajorVersion = 0;
    ConstPool.Clear();
    MethodBodies.Clear();
    Scripts.Clear();
    Instances.Clear();
    Traits.Clear();
    Metadata.Clear();
    Methods.Clear();
}

} // namespace Vantorium::Wqo
