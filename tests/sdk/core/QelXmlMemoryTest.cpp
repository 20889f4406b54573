#include "sdk/core/QelXmlMemory.h"

#include "sdk/core/QelMemory.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <cstring>

namespace {

int gAllocations = 0;
int gFrees = 0;
void* CountingMalloc(size_t n)
{
    ++gAllocations;
    return std::malloc(n);
}
void* CountingRealloc(void* p, size_t n)
{
    ++gAllocations;
    return std::realloc(p, n);
}
void CountingFree(void* p)
{
    if (p) ++gFrees;
    std::free(p);
}

} // namespace

TEST(QelXmlMemory, XmlAllocationsGoThroughTheHandlerTable)
{
    ASSERT_TRUE(QelInstallXmlMemoryHooks());
    QelSetMallocHandler(&CountingMalloc);
    QelSetReallocHandler(&CountingRealloc);
    QelSetFreeHandler(&CountingFree);
    gAllocations = gFrees = 0;

    const char text[] = "<root a=\"1\"><child>text</child></root>";
    xmlDocPtr doc = xmlReadMemory(text, int(std::strlen(text)), "mem.xml", nullptr, XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr);
    xmlChar* value = xmlGetProp(xmlDocGetRootElement(doc), reinterpret_cast<const xmlChar*>("a"));
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(value), "1");
    xmlFree(value);
    xmlFreeDoc(doc);
    EXPECT_GT(gAllocations, 0);
    EXPECT_GT(gFrees, 0);

    QelSetMallocHandler(&std::malloc);
    QelSetReallocHandler(&std::realloc);
    QelSetFreeHandler(&std::free);
}
