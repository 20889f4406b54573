// Shared fixture of the player tests: a running kernel and a string manager whose interned nodes
// are counted after every case, so a test that leaks or over-releases a string fails.
#pragma once

#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/player/ASStringManager.h"
#include "ui/player/ASStringNode.h"

#include <gtest/gtest.h>

#include <memory>

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton());
        Strings = std::make_unique<Vantorium::Wqo::ASStringManager>();
    }
    void TearDown() override
    {
        EXPECT_EQ(Strings->GetNodeCount(), 0u) << "interned strings left";
        EXPECT_EQ(Strings->GetEmptyStringNode()->RefCount, 1);
        EXPECT_EQ(Strings->GetNullStringNode()->RefCount, 1);
        Strings.reset();
        Vantorium::System::Destroy();
    }

    std::unique_ptr<Vantorium::Wqo::ASStringManager> Strings;
};
