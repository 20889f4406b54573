// DoABCTag: a script block of a frame of the movie's timeline. When a timeline reaches the frame
// the movie root loads the block into its VM and runs its initialisation, once per name and
// domain; a block that does not parse or whose initialisation throws is logged and the frame
// goes on.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/script/AbcDataBuffer.h"

namespace Vantorium::Wqo {

class ScriptMovieRoot;
class Sprite;

class DoABCTag : public RefCountBase<DoABCTag, 2> {
public:
    explicit DoABCTag(AbcDataBuffer* buffer) : pBuffer(buffer) {}

    AbcDataBuffer* GetBuffer() const { return pBuffer.Get(); }
    // The sprite is the timeline that reached the frame.
    void Execute(ScriptMovieRoot& root, Sprite* sprite) const;

private:
    Ptr<AbcDataBuffer> pBuffer;
};

} // namespace Vantorium::Wqo
