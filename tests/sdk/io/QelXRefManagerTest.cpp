#include "sdk/io/QelXRefManager.h"

#include "sdk/core/QelMemory.h"

#include <gtest/gtest.h>

namespace {

TEST(QelXRefManager, StartsEmptyAndFreesItsEntries)
{
    // Leak checking of the sanitizer build verifies that the entries and their texts are freed.
    auto* manager = QelNew<QelXRefManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetEntries().GetCount(), 0);
    for (const char* name : {kQelXRefTemporaryFileProject, kQelXRefEmbeddedFileProject}) {
        QelXRefEntry* entry = QelNew<QelXRefEntry>();
        entry->name = name;
        entry->text = "second";
        entry->path = "/tmp/some/folder";
        ASSERT_GE(manager->GetEntries().Add(entry), 0);
    }
    EXPECT_STREQ(manager->GetEntries()[1]->name, "EmbeddedFileProject");
    QelDelete(manager);
}

} // namespace
