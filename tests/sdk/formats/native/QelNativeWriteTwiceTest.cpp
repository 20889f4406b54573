// Writing the same scene twice gives the same file: the version-7 and version-6 writers put back
// what they change for the write, and nothing in the output depends on pointers, hash order or
// stray bytes. Only the fields that carry the time of writing may differ.
#include "QelWriter6TestSupport.h"

#include "sdk/formats/collada/QelColladaReader.h"
#include "sdk/formats/native/QelNativeFormat.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

using namespace QelWriter7Test;

namespace {

// Boxes with their own material and an animated rotation, a textured effect, lights and a camera:
// the shape of the documents exporters write.
std::string ItemsDocument(int items)
{
    std::string d = "<?xml version=\"1.0\"?><COLLADA version=\"1.4.1\"><asset><unit meter=\"0.01\"/><up_axis>Y_UP"
                    "</up_axis></asset><library_images><image id=\"img\"><init_from>t.png</init_from></image>"
                    "</library_images><library_effects>";
    for (int i = 0; i < items; ++i) {
        const std::string n = std::to_string(i);
        d += "<effect id=\"fx" + n + "\"><profile_COMMON>";
        if (i == 0)
            d += "<newparam sid=\"s\"><surface type=\"2D\"><init_from>img</init_from></surface></newparam><newparam "
                 "sid=\"p\"><sampler2D><source>s</source></sampler2D></newparam><technique sid=\"c\"><lambert><diffuse>"
                 "<texture texture=\"p\" texcoord=\"uv\"/></diffuse></lambert></technique>";
        else
            d += "<technique sid=\"c\"><phong><diffuse><color>0." + n + " 0.5 0.25 1</color></diffuse><shininess><float>"
                 "20</float></shininess></phong></technique>";
        d += "</profile_COMMON></effect>";
    }
    d += "</library_effects><library_materials>";
    for (int i = 0; i < items; ++i)
        d += "<material id=\"m" + std::to_string(i) + "\" name=\"Material" + std::to_string(i) + "\"><instance_effect "
             "url=\"#fx" + std::to_string(i) + "\"/></material>";
    d += "</library_materials><library_geometries>";
    for (int i = 0; i < items; ++i) {
        const std::string g = "g" + std::to_string(i);
        d += "<geometry id=\"" + g + "\" name=\"Box" + std::to_string(i) + "\"><mesh><source id=\"" + g + "-p\">"
             "<float_array count=\"12\">0 0 0 1 0 0 1 1 0 0 1 0</float_array><technique_common><accessor count=\"4\" "
             "stride=\"3\"/></technique_common></source><source id=\"" + g + "-t\"><float_array count=\"8\">0 0 1 0 1 1 "
             "0 1</float_array><technique_common><accessor count=\"4\" stride=\"2\"/></technique_common></source>"
             "<vertices id=\"" + g + "-v\"><input semantic=\"POSITION\" source=\"#" + g + "-p\"/></vertices><triangles "
             "material=\"mat\" count=\"2\"><input semantic=\"VERTEX\" source=\"#" + g + "-v\" offset=\"0\"/><input "
             "semantic=\"TEXCOORD\" source=\"#" + g + "-t\" offset=\"0\" set=\"0\"/><p>0 1 2 0 2 3</p></triangles>"
             "</mesh></geometry>";
    }
    d += "</library_geometries><library_lights><light id=\"spot\"><technique_common><spot><color>1 1 1</color>"
         "<falloff_angle>40</falloff_angle></spot></technique_common></light><light id=\"sun\"><technique_common>"
         "<directional><color>1 1 1</color></directional></technique_common></light></library_lights>"
         "<library_cameras><camera id=\"cam\"><optics><technique_common><perspective><yfov>40</yfov><znear>0.1</znear>"
         "<zfar>100</zfar></perspective></technique_common></optics></camera></library_cameras><library_animations>";
    for (int i = 0; i < items; ++i) {
        const std::string a = "a" + std::to_string(i);
        d += "<animation id=\"" + a + "\"><source id=\"" + a + "-in\"><float_array count=\"4\">0 1 2 3</float_array>"
             "<technique_common><accessor count=\"4\"/></technique_common></source><source id=\"" + a + "-out\">"
             "<float_array count=\"4\">0 90 180 270</float_array><technique_common><accessor count=\"4\"/>"
             "</technique_common></source><sampler id=\"" + a + "-s\"><input semantic=\"INPUT\" source=\"#" + a + "-in\"/>"
             "<input semantic=\"OUTPUT\" source=\"#" + a + "-out\"/></sampler><channel source=\"#" + a + "-s\" "
             "target=\"box" + std::to_string(i) + "/rotateY.ANGLE\"/></animation>";
    }
    d += "</library_animations><library_visual_scenes><visual_scene id=\"S\">";
    for (int i = 0; i < items; ++i) {
        const std::string n = std::to_string(i);
        d += "<node id=\"box" + n + "\" name=\"Box" + n + "\"><translate sid=\"translate\">" + n + " 0 0</translate>"
             "<rotate sid=\"rotateY\">0 1 0 0</rotate><instance_geometry url=\"#g" + n + "\"><bind_material>"
             "<technique_common><instance_material symbol=\"mat\" target=\"#m" + n + "\"><bind_vertex_input "
             "semantic=\"uv\" input_semantic=\"TEXCOORD\" input_set=\"0\"/></instance_material></technique_common>"
             "</bind_material></instance_geometry></node>";
    }
    d += "<node id=\"lamp\"><translate>0 5 0</translate><instance_light url=\"#spot\"/></node><node id=\"sunAt\">"
         "<instance_light url=\"#sun\"/></node><node id=\"view\"><lookat>0 -20 10 0 0 0 0 0 1</lookat>"
         "<instance_camera url=\"#cam\"/></node></visual_scene></library_visual_scenes><scene><instance_visual_scene "
         "url=\"#S\"/></scene></COLLADA>";
    return d;
}

// A binary file with the values that carry the time of writing zeroed: the time stamp fields, the
// file id and creation time (both made from the time), and each section's footer code (the 32
// bytes before a footer hold it with its padding).
std::string WithoutBinaryIdentity(std::string bytes)
{
    static const char* const kTimed[] = {"Year", "Month", "Day", "Hour", "Minute", "Second", "Millisecond",
                                         "FileId", "CreationTime"};
    for (const char* name : kTimed) {
        // A field: its name's length byte, the name, then the value's type code.
        const std::string field = char(std::strlen(name)) + std::string(name);
        for (size_t at = bytes.find(field); at != std::string::npos; at = bytes.find(field, at + 1)) {
            size_t value = at + field.size();
            if (value >= bytes.size()) break;
            const char type = bytes[value++];
            size_t size = 4;
            if (type == 'R' || type == 'S') {
                if (value + 4 > bytes.size()) break;
                uint32_t length = 0;
                std::memcpy(&length, bytes.data() + value, 4);
                value += 4;
                size = length;
            } else if (type != 'I') {
                continue;
            }
            std::fill_n(bytes.begin() + value, std::min(size, bytes.size() - value), '\0');
        }
    }
    const std::string signature(reinterpret_cast<const char*>(QelNativeFormat::kFooterSignature),
                                QelNativeFormat::kSignatureSize);
    for (size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 1))
        if (at >= size_t(QelNativeFormat::kFooterSize) + 32)
            std::fill_n(bytes.begin() + (at - QelNativeFormat::kFooterSize - 32), 32, '\0');
    return bytes;
}

class NativeWriteTwice : public Writer6Fixture {};

TEST_F(NativeWriteTwice, SameSceneGivesTheSameFile)
{
    {
        std::ofstream(Path("items.dae")) << ItemsDocument(12);
        QelColladaReader reader(manager, 0, &status);
        ASSERT_TRUE(reader.OpenFile(Path("items.dae").c_str()));
        ASSERT_TRUE(reader.Read(scene)) << status.GetErrorString();
    }
    struct Case {
        int writer;
        const char* version;
        int mode;
    };
    // Each adapting target of both writers, in binary and in ASCII.
    const Case cases[] = {{7, "", 1},          {7, "", 0},          {7, "QEL201100", 1}, {7, "QEL201200", 0},
                          {7, "QEL201300", 1}, {6, "", 1},          {6, "", 0},          {6, "QEL200611", 1},
                          {6, "QEL201000", 0}};
    const std::string before = SceneSnapshot(scene);
    for (const Case& c : cases) {
        const std::string label = "writer " + std::to_string(c.writer) + " '" + c.version + "' mode " + std::to_string(c.mode);
        std::string files[2];
        for (int i = 0; i < 2; ++i) {
            const std::string name = "twice" + std::to_string(i) + ".qel";
            ASSERT_TRUE(c.writer == 7 ? Write(scene, name, c.mode, c.version) : Write6(scene, name, c.mode, c.version))
                << label << ": " << status.GetErrorString();
            EXPECT_EQ(SceneSnapshot(scene), before) << label << ", write " << i;
            files[i] = QelGetFile(Path(name));
        }
        if (c.mode == 0) {
            EXPECT_EQ(WithoutIdentity(files[0]), WithoutIdentity(files[1])) << label;
        } else {
            ASSERT_EQ(files[0].size(), files[1].size()) << label;
            const std::string first = WithoutBinaryIdentity(files[0]), second = WithoutBinaryIdentity(files[1]);
            const auto differ = std::mismatch(first.begin(), first.end(), second.begin());
            EXPECT_TRUE(differ.first == first.end()) << label << ": first difference at byte "
                                                     << (differ.first - first.begin());
        }
    }
}

} // namespace
