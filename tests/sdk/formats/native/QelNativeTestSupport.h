// The file-object fixture of the native reader tests: a file opened over a memory copy of
// hand-made bytes (see QelNativeTestBytes.h).
#pragma once

#include "QelNativeTestBytes.h"

#include "sdk/core/QelMemory.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/object/QelStatus.h"

#include <gtest/gtest.h>

#include <cstring>

// A file object over a memory copy of hand-made bytes.
class QelNativeFileFixture : public ::testing::Test {
protected:
    bool Open(const QelNativeTest::Bytes& bytes, bool version7 = true, bool openMain = true,
              QelFileHeaderInfo* headerInfo = nullptr)
    {
        Drop();
        mBlock = QelMalloc(bytes.empty() ? 1 : bytes.size());
        if (!bytes.empty()) std::memcpy(mBlock, bytes.data(), bytes.size());
        mSize = bytes.size();
        mStatus.Clear();
        mFile.SetVersion7Mode(version7);
        return mFile.ProjectOpenMemory(mBlock, mSize, nullptr, false, openMain, headerInfo);
    }
    // The bytes under the open file, to change them behind its back.
    uint8_t* Block() { return static_cast<uint8_t*>(mBlock); }
    void Drop()
    {
        mFile.Reset();
        QelFree(mBlock);
        mBlock = nullptr;
    }
    void TearDown() override { Drop(); }

    QelStatus mStatus;
    QelNativeFile mFile{&mStatus};
    void* mBlock = nullptr;
    size_t mSize = 0;
};
