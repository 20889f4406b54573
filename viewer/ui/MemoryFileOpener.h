// The loader's file opener: a movie file beside the program wins; otherwise the movie of that
// exact name built into the program is served from memory (compressed, as "CWS" files are).
#pragma once

#include "ui/player/FileOpener.h"

namespace Tessarin {

class MemoryFileOpener : public Vantorium::Wqo::FileOpener {
public:
    Vantorium::File* OpenFile(const char* name, int32_t flags = Vantorium::File::Open_Read | Vantorium::File::Open_Buffered,
                              int32_t mode = 0666) override;
};

} // namespace Tessarin
