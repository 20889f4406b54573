// flash.media: scripts can name every media class (a movie's sound symbols are classes extending
// Sound), and every member of Camera warns; the other classes convert their arguments, warn and
// answer neutral values, and keep nothing they are given.
#include "../utils/UtilsTestSupport.h"

#include "ui/script/classes/flash/media/MediaClasses.h"

#include <string>
#include <vector>

using namespace UtilsTest;

namespace {

class MediaClassesTest : public UtilsTestBase {
protected:
    std::string Warning(const std::string& member) { return "2:The method " + member + "() is not implemented\n"; }
};

} // namespace

TEST_F(MediaClassesTest, EveryMediaClassIsNamedAndCameraMembersWarn)
{
    for (const char* name : {"flash.media.Sound", "flash.media.SoundChannel", "flash.media.SoundTransform",
                             "flash.media.Microphone", "flash.media.SoundMixer", "flash.media.ID3Info",
                             "flash.media.SoundLoaderContext"}) {
        EXPECT_NE(VM->GetClassByName(name, std::strlen(name), VM->GetDefaultDomain()), nullptr) << name;
        EXPECT_EQ(PendingError(), "");
    }
    ScriptClass* camera = ClassOf("flash.media.Camera");
    ASSERT_NE(camera, nullptr);
    Out.Lines.clear();
    EXPECT_TRUE(CallOn(camera, "getCamera", ScriptValue(camera)).IsUndefined());
    ScriptObject* made = New("flash.media.Camera");
    ASSERT_NE(made, nullptr);
    for (const char* getter : {"activityLevel", "fps", "muted", "name", "width"})
        EXPECT_TRUE(Get(made, getter).IsUndefined()) << getter;
    Call(made, "setMode", {Num(320), Num(240), Num(15)});
    EXPECT_EQ(Out.Lines,
              (std::vector<std::string>{Warning("getCamera"), Warning("activityLevel"), Warning("fps"),
                                        Warning("muted"), Warning("name"), Warning("width"), Warning("setMode")}));
    Call(made, "setQuality", {Num(1)});
    EXPECT_EQ(PendingError(), "ArgumentError 1063");
}

TEST_F(MediaClassesTest, SoundMembersAnswerNeutralValues)
{
    ScriptObject* sound = New("flash.media.Sound", {Text("ignored")});
    ASSERT_NE(sound, nullptr);
    struct Case {
        const char* Member;
        const char* Shown;
    } getters[] = {{"length", "NaN"},        {"bytesTotal", "0"}, {"bytesLoaded", "0"},
                   {"isBuffering", "false"}, {"url", ""},         {"id3", "null"}};
    for (const Case& c : getters) {
        Out.Lines.clear();
        EXPECT_EQ(Show(Get(sound, c.Member)), c.Shown) << c.Member;
        EXPECT_EQ(Out.Lines, std::vector<std::string>{Warning(std::string("Sound::") + c.Member + "Get")});
    }
    Out.Lines.clear();
    Call(sound, "play", {Text("not a number"), Num(2)});
    Call(sound, "close");
    EXPECT_EQ(Out.Lines, (std::vector<std::string>{Warning("Sound::play"), Warning("Sound::close")}));

    ScriptObject* transform = New("flash.media.SoundTransform", {Num(0.5)});
    ASSERT_NE(transform, nullptr);
    Out.Lines.clear();
    Set(transform, "volume", Num(0.5));
    EXPECT_EQ(Show(Get(transform, "volume")), "NaN");
    EXPECT_EQ(Out.Lines,
              (std::vector<std::string>{Warning("SoundTransform::volumeSet"), Warning("SoundTransform::volumeGet")}));

    ScriptObject* channel = New("flash.media.SoundChannel");
    Out.Lines.clear();
    EXPECT_EQ(Show(Get(channel, "position")), "NaN");
    Set(channel, "soundTransform", ScriptValue(transform));
    EXPECT_EQ(Out.Lines, (std::vector<std::string>{Warning("SoundChannel::positionGet"),
                                                   Warning("SoundChannel::soundTransformSet")}));
}

TEST_F(MediaClassesTest, LoaderContextAndTagsStartFromTheirDefaults)
{
    ScriptObject* context = New("flash.media.SoundLoaderContext", {Num(5), Bool(true)});
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(Show(Get(context, "bufferTime")), "1000");
    EXPECT_EQ(Show(Get(context, "checkPolicyFile")), "false");
    Set(context, "bufferTime", Num(250));
    EXPECT_EQ(Show(Get(context, "bufferTime")), "250");

    ScriptObject* tags = New("flash.media.ID3Info");
    ASSERT_NE(tags, nullptr);
    for (const char* field : {"album", "artist", "comment", "genre", "songName", "track", "year"}) {
        const ScriptValue v = Get(tags, field);
        EXPECT_EQ(v.GetKind(), ScriptValue::Kind_String) << field;
        EXPECT_EQ(Show(v), "") << field;
    }
    Set(tags, "album", Text("Blue"));
    Set(tags, "year", Null());
    Set(tags, "extra", Num(7));
    EXPECT_EQ(Show(Get(tags, "album")), "Blue");
    EXPECT_TRUE(Get(tags, "year").IsNull());
    EXPECT_EQ(Show(Get(tags, "extra")), "7");
    EXPECT_TRUE(Out.Lines.empty());
}
