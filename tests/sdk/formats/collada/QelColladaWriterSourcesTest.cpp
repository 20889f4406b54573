// The COLLADA writer's data blocks, checked as the exact XML text they make.
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/formats/collada/QelColladaWriterSources.h"
#include "sdk/object/QelColor.h"

#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The XML text of what the function adds under a fresh parent (the parent's own tags left out).
std::string WrittenBy(const std::function<void(xmlNode*)>& write)
{
    xmlNode* parent = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("p"));
    write(parent);
    std::string text;
    for (xmlNode* child = parent->children; child; child = child->next) {
        xmlBuffer* buffer = xmlBufferCreate();
        xmlNodeDump(buffer, nullptr, child, 0, 0);
        text += reinterpret_cast<const char*>(xmlBufferContent(buffer));
        xmlBufferFree(buffer);
    }
    xmlFreeNode(parent);
    return text;
}

struct SourceCase {
    const char* what;
    std::function<void(xmlNode*)> write;
    std::string expected;
};

} // namespace

TEST(ColladaWriterSourcesTest, SourcesAccessorsAndValuesHaveTheirExactText)
{
    const std::vector<QelString> thirtyNames(30, QelString("abcde"));
    std::string names = "\n";
    for (int i = 1; i <= 30; ++i) names += std::string(i == 15 || i == 30 ? "\n" : " ") + "abcde";
    std::vector<double> twenty(20, 0.5);
    std::string lines = "\n";
    for (int k = 0; k < 20; ++k) lines += std::string(k % 16 == 0 ? "\n" : " ") + "0.500000";
    const SourceCase cases[] = {
        {"vector-3 source",
         [](xmlNode* p) { QelColladaAddVector3Source(p, "P", {QelVector4(1, 2, 3, 1), QelVector4(4, 5, 6, 1)}); },
         "<source id=\"P\"><float_array id=\"P-array\" count=\"6\">\n1.000000 2.000000 3.000000\n4.000000 5.000000 6.000000\n"
         "</float_array><technique_common><accessor source=\"#P-array\" count=\"2\" stride=\"3\"><param name=\"X\" "
         "type=\"float\"/><param name=\"Y\" type=\"float\"/><param name=\"Z\" type=\"float\"/></accessor>"
         "</technique_common></source>"},
        {"empty vector-2 source", [](xmlNode* p) { QelColladaAddVector2Source(p, "E", {}); },
         "<source id=\"E\"><float_array id=\"E-array\" count=\"0\">\n</float_array><technique_common><accessor "
         "source=\"#E-array\" count=\"0\" stride=\"2\"><param name=\"S\" type=\"float\"/><param name=\"T\" "
         "type=\"float\"/></accessor></technique_common></source>"},
        {"float source with one name",
         [](xmlNode* p) { QelColladaAddFloatSource(p, "T", {QelString("TIME")}, {0, 1, 2, 3, 4}); },
         "<source id=\"T\"><float_array id=\"T-array\" count=\"5\">\n\n0.000000 1.000000 2.000000 3.000000 4.000000"
         "</float_array><technique_common><accessor source=\"#T-array\" count=\"5\"><param name=\"TIME\" type=\"float\"/>"
         "</accessor></technique_common></source>"},
        {"float source without names", [](xmlNode* p) { QelColladaAddFloatSource(p, "W", {}, {1.0}); },
         "<source id=\"W\"><float_array id=\"W-array\" count=\"1\">\n\n1.000000</float_array><technique_common><accessor "
         "source=\"#W-array\" count=\"1\"><param type=\"float\"/></accessor></technique_common></source>"},
        {"twenty floats break after sixteen",
         [&](xmlNode* p) { QelColladaAddFloatArray(p, "F", twenty.data(), twenty.size()); },
         "<float_array id=\"F\" count=\"20\">" + lines + "</float_array>"},
        {"thirty names break near seventy characters", [&](xmlNode* p) { QelColladaAddNameArray(p, "N", thirtyNames); },
         "<Name_array id=\"N\" count=\"30\">" + names + "</Name_array>"},
        {"name source", [](xmlNode* p) { QelColladaAddNameSource(p, "J", {QelString("a&b"), QelString("c")}, "name"); },
         "<source id=\"J\"><Name_array id=\"J-array\" count=\"2\">\n a&amp;b c</Name_array><technique_common><accessor "
         "source=\"#J-array\" count=\"2\"><param type=\"name\"/></accessor></technique_common></source>"},
        {"colour source",
         [](xmlNode* p) { QelColladaAddColorSource(p, "C", {QelColor(1, 0.5, 0, 1)}); },
         "<source id=\"C\"><float_array id=\"C-array\" count=\"4\">\n1.000000 0.500000 0.000000 1.000000\n</float_array>"
         "<technique_common><accessor source=\"#C-array\" count=\"1\" stride=\"4\"><param name=\"R\" type=\"double\"/>"
         "<param name=\"G\" type=\"double\"/><param name=\"B\" type=\"double\"/><param name=\"A\" type=\"double\"/>"
         "</accessor></technique_common></source>"},
        {"inputs without and with offset and set",
         [](xmlNode* p) {
             QelColladaAddInput(p, "VERTEX", "V");
             QelColladaAddInput(p, "TEXCOORD", "U", 0, 1);
             QelColladaAddInput(p, "JOINT", nullptr, -1, 2);
         },
         "<input semantic=\"VERTEX\" source=\"#V\"/><input semantic=\"TEXCOORD\" offset=\"0\" set=\"1\" source=\"#U\"/>"
         "<input semantic=\"JOINT\" set=\"2\"/>"},
        {"colour and float values",
         [](xmlNode* p) {
             QelColladaAddColorValue(p, "diffuse", 1, 0.5, 0);
             QelColladaAddFloatValue(p, "shininess", 20);
         },
         "<diffuse><color sid=\"diffuse\">1.000000 0.500000 0.000000 1.000000</color></diffuse>"
         "<shininess><float sid=\"shininess\">20.000000</float></shininess>"},
        {"params with flow",
         [](xmlNode* p) {
             QelColladaAddBoolParam(p, "on", true, 1);
             QelColladaAddFloat3Param(p, "v", 1, -2, 0.25, 7);
         },
         "<param name=\"on\" type=\"bool\" flow=\"OUT\">TRUE</param>"
         "<param name=\"v\" type=\"float3\">1.000000 -2.000000 0.250000</param>"},
    };
    for (const SourceCase& c : cases) EXPECT_EQ(WrittenBy(c.write), c.expected) << c.what;
}

TEST(ColladaWriterSourcesTest, MatricesAreWrittenWithTheTranslationLast)
{
    QelAffineMatrix m;
    for (int i = 0; i < 16; ++i) m.data[i] = i % 5 == 0 ? 1.0 : 0.0;
    m.data[12] = 7;
    m.data[13] = 8;
    m.data[14] = 9;
    EXPECT_EQ(std::string(QelColladaMatrixToText(m.data)),
              "1.000000 0.000000 0.000000 7.000000 0.000000 1.000000 0.000000 8.000000 0.000000 0.000000 1.000000 "
              "9.000000 0.000000 0.000000 0.000000 1.000000\n");
    const std::string text = WrittenBy([&](xmlNode* p) { QelColladaAddAffineMatrixSource(p, "M", {m}); });
    EXPECT_NE(text.find("\n1.000000 0.000000 0.000000 7.000000 0.000000 1.000000 0.000000 8.000000"), std::string::npos)
        << text;
    EXPECT_NE(text.find("<accessor source=\"#M-array\" count=\"1\" stride=\"16\"><param type=\"float4x4\"/>"),
              std::string::npos)
        << text;
    // Numbers never go through the locale: a negative zero and a large value keep their "%f" form.
    EXPECT_EQ(std::string(QelColladaDoubleText(-0.0)), "-0.000000");
    EXPECT_EQ(std::string(QelColladaDoubleText(123456789.125)), "123456789.125000");
    EXPECT_EQ(std::string(QelColladaIntText(-42)), "-42");
}
