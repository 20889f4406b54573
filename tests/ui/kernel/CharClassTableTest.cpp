#include "ui/kernel/CharClassTable.h"

#include <gtest/gtest.h>

using Vantorium::CharClassTable;

TEST(CharClassTable, WhiteSpaceAndWordChars)
{
    const struct {
        uint16_t Ch;
        bool White, Word;
    } cases[] = {
        {0x09, true, false},   {0x0D, true, false},   {0x1C, true, false},   {0x20, true, false},
        {0x85, true, false},   {0xA0, false, false},  {0x1680, true, false}, {0x200A, true, false},
        {0x200B, false, false}, {0x3000, true, false}, {'a', false, true},    {'Z', false, true},
        {'7', false, true},    {'-', false, false},   {0xE9, false, true},   {0xD7, false, false},
        {0x4E00, false, true}, {0xAC00, false, true}, {0x0663, false, true}, {0xD800, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CharClassTable::WhiteSpace.Contains(c.Ch), c.White) << std::hex << c.Ch;
        EXPECT_EQ(CharClassTable::WordChars.Contains(c.Ch), c.Word) << std::hex << c.Ch;
    }
}
