#include "sdk/core/QelMemory.h"
#include "sdk/object/QelColor.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelGlobalLightSettings.h"

#include <gtest/gtest.h>

namespace {

void ExpectColor(const QelColor& c, double r, double g, double b, double a)
{
    EXPECT_DOUBLE_EQ(c.GetRed(), r);
    EXPECT_DOUBLE_EQ(c.GetGreen(), g);
    EXPECT_DOUBLE_EQ(c.GetBlue(), b);
    EXPECT_DOUBLE_EQ(c.GetAlpha(), a);
}

void ExpectDefaults(const QelGlobalLightSettings& s)
{
    ExpectColor(s.GetAmbientColor(), 0.4, 0.4, 0.4, 0.0);
    EXPECT_FALSE(s.GetFogEnable());
    ExpectColor(s.GetFogColor(), 1.0, 1.0, 1.0, 0.0);
    EXPECT_EQ(s.GetFogMode(), 0);
    EXPECT_DOUBLE_EQ(s.GetFogStart(), 0.3);
    EXPECT_DOUBLE_EQ(s.GetFogEnd(), 1000.0);
    EXPECT_DOUBLE_EQ(s.GetFogDensity(), 0.002);
    EXPECT_FALSE(s.GetShadowEnable());
    EXPECT_DOUBLE_EQ(s.GetShadowIntensity(), 0.0);
    EXPECT_EQ(s.GetShadowPlaneCount(), 0);
}

QelShadowPlane Plane(double originX)
{
    QelShadowPlane plane;
    plane.origin = QelVector4(originX, 0.0, 0.0, 0.0);
    return plane;
}

// Allocation that fails on demand, forwarding to the C library otherwise.
bool gLightFailAllocation = false;
void* LightFailingMalloc(size_t size) { return gLightFailAllocation ? nullptr : QelDefaultMalloc(size); }
void* LightFailingRealloc(void* block, size_t size)
{
    return gLightFailAllocation ? nullptr : QelDefaultRealloc(block, size);
}

class LightSettingsFailingHeap : public ::testing::Test {
protected:
    void SetUp() override
    {
        gLightFailAllocation = false;
        QelSetMallocHandler(&LightFailingMalloc);
        QelSetReallocHandler(&LightFailingRealloc);
    }
    void TearDown() override
    {
        gLightFailAllocation = false;
        QelSetMallocHandler(QelGetDefaultMallocHandler());
        QelSetReallocHandler(QelGetDefaultReallocHandler());
    }
};

} // namespace

TEST(QelGlobalLightSettings, NewSettingsHoldTheDefaults)
{
    QelGlobalLightSettings settings;
    ExpectDefaults(settings);
    const QelShadowPlane plane;
    EXPECT_TRUE(plane.enable);
    EXPECT_EQ(plane.origin, QelVector4(0, 0, 0, 0));
    EXPECT_EQ(plane.normal, QelVector4(0, 1, 0, 0));
    EXPECT_EQ(plane.normal.w, 0.0);
}

TEST(QelGlobalLightSettings, SettersKeepTheirLimits)
{
    QelGlobalLightSettings s;
    // Fog start against the end, then the end against the start.
    s.SetFogStart(2000.0);
    EXPECT_DOUBLE_EQ(s.GetFogStart(), 1000.0);
    s.SetFogStart(-5.0);
    EXPECT_DOUBLE_EQ(s.GetFogStart(), 0.0);
    s.SetFogStart(0.3);
    s.SetFogEnd(0.1);
    EXPECT_DOUBLE_EQ(s.GetFogEnd(), 0.3);
    s.SetFogEnd(50.0);
    EXPECT_DOUBLE_EQ(s.GetFogEnd(), 50.0);
    s.SetFogStart(20.0);
    EXPECT_DOUBLE_EQ(s.GetFogStart(), 20.0);

    const struct {
        double in, out;
    } intensities[] = {{500.0, 300.0}, {-1.0, 0.0}, {300.0, 300.0}, {42.5, 42.5}, {0.0, 0.0}};
    for (const auto& c : intensities) {
        s.SetShadowIntensity(c.in);
        EXPECT_DOUBLE_EQ(s.GetShadowIntensity(), c.out) << c.in;
    }

    QelColor wild;
    wild[0] = 2.0;
    wild[1] = -1.0;
    wild[2] = 0.5;
    wild[3] = 7.0;
    s.SetAmbientColor(wild);
    ExpectColor(s.GetAmbientColor(), 1.0, 0.0, 0.5, 1.0);
    s.SetFogColor(wild);
    ExpectColor(s.GetFogColor(), 1.0, 0.0, 0.5, 1.0);

    // Mode and density are stored as given.
    s.SetFogMode(-7);
    s.SetFogDensity(-3.5);
    EXPECT_EQ(s.GetFogMode(), -7);
    EXPECT_DOUBLE_EQ(s.GetFogDensity(), -3.5);
}

TEST(QelGlobalLightSettings, ShadowPlanesAreAppendedAndIndexed)
{
    QelGlobalLightSettings s;
    QelStatus status(kQelStatusFailure);
    EXPECT_EQ(s.GetShadowPlane(0, &status), nullptr);
    EXPECT_EQ(status.GetCode(), kQelStatusIndexOutOfRange);
    EXPECT_STREQ(status.GetErrorString(), "Index out of range");

    EXPECT_EQ(s.AddShadowPlane(Plane(1.0)), 0);
    EXPECT_EQ(s.AddShadowPlane(Plane(2.0)), 1);
    ASSERT_EQ(s.GetShadowPlaneCount(), 2);

    QelShadowPlane* second = s.GetShadowPlane(1, &status);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(status.IsSuccess());
    EXPECT_DOUBLE_EQ(second->origin.x, 2.0);
    // The pointer is to the stored plane.
    second->enable = false;
    EXPECT_FALSE(s.GetShadowPlane(1)->enable);

    for (int bad : {2, -1}) {
        status.SetCode(kQelStatusSuccess);
        EXPECT_EQ(s.GetShadowPlane(bad, &status), nullptr);
        EXPECT_EQ(status.GetCode(), kQelStatusIndexOutOfRange) << bad;
    }

    // A plane taken from the list itself survives the growth it causes.
    s.AddShadowPlane(Plane(3.0));
    ASSERT_EQ(s.GetShadowPlaneCount(), 3);
    EXPECT_EQ(s.AddShadowPlane(*s.GetShadowPlane(0)), 3);
    EXPECT_DOUBLE_EQ(s.GetShadowPlane(3)->origin.x, 1.0);

    s.RemoveAllShadowPlanes();
    EXPECT_EQ(s.GetShadowPlaneCount(), 0);
    EXPECT_EQ(s.GetShadowPlane(0), nullptr);
}

TEST(QelGlobalLightSettings, AssignmentCopiesEverythingAndResizesThePlanes)
{
    QelGlobalLightSettings from;
    from.SetAmbientColor(QelColor(0.1, 0.2, 0.3, 0.4));
    from.SetFogEnable(true);
    from.SetFogColor(QelColor(0.5, 0.6, 0.7, 0.8));
    from.SetFogMode(2);
    from.SetFogEnd(80.0);
    from.SetFogStart(10.0);
    from.SetFogDensity(0.5);
    from.SetShadowEnable(true);
    from.SetShadowIntensity(150.0);
    for (int i = 0; i < 3; ++i) from.AddShadowPlane(Plane(double(i)));

    QelGlobalLightSettings to;
    for (int i = 0; i < 5; ++i) to.AddShadowPlane(Plane(100.0 + i));
    to = from;

    ExpectColor(to.GetAmbientColor(), 0.1, 0.2, 0.3, 0.4);
    EXPECT_TRUE(to.GetFogEnable());
    ExpectColor(to.GetFogColor(), 0.5, 0.6, 0.7, 0.8);
    EXPECT_EQ(to.GetFogMode(), 2);
    EXPECT_DOUBLE_EQ(to.GetFogStart(), 10.0);
    EXPECT_DOUBLE_EQ(to.GetFogEnd(), 80.0);
    EXPECT_DOUBLE_EQ(to.GetFogDensity(), 0.5);
    EXPECT_TRUE(to.GetShadowEnable());
    EXPECT_DOUBLE_EQ(to.GetShadowIntensity(), 150.0);
    ASSERT_EQ(to.GetShadowPlaneCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(to.GetShadowPlane(i)->origin.x, double(i));
    // The copy owns its planes.
    to.GetShadowPlane(0)->origin.x = 42.0;
    EXPECT_DOUBLE_EQ(from.GetShadowPlane(0)->origin.x, 0.0);

    // Self-assignment and assignment of an empty list.
    to = to;
    EXPECT_EQ(to.GetShadowPlaneCount(), 3);
    QelGlobalLightSettings empty;
    to = empty;
    EXPECT_EQ(to.GetShadowPlaneCount(), 0);
}

TEST(QelGlobalLightSettings, RestoreDefaultsUndoesEveryChange)
{
    QelGlobalLightSettings s;
    s.SetAmbientColor(QelColor(1.0, 0.0, 0.0, 1.0));
    s.SetFogEnable(true);
    s.SetFogColor(QelColor(0.0, 0.0, 0.0, 1.0));
    s.SetFogMode(1);
    s.SetFogStart(5.0);
    s.SetFogEnd(6.0);
    s.SetFogDensity(1.0);
    s.SetShadowEnable(true);
    s.SetShadowIntensity(3.0);
    s.AddShadowPlane(QelShadowPlane());
    s.RestoreDefaultSettings();
    ExpectDefaults(s);
}

TEST_F(LightSettingsFailingHeap, WithoutStorageTheSettingsStayUsable)
{
    QelGlobalLightSettings grown;
    grown.AddShadowPlane(Plane(1.0));

    gLightFailAllocation = true;
    // A full list that cannot grow reports -1 and keeps its planes.
    EXPECT_EQ(grown.AddShadowPlane(Plane(2.0)), -1);
    EXPECT_EQ(grown.GetShadowPlaneCount(), 1);

    QelGlobalLightSettings orphan; // its record cannot be allocated
    ExpectDefaults(orphan);
    orphan.SetFogMode(3);
    orphan.SetShadowIntensity(10.0);
    EXPECT_EQ(orphan.AddShadowPlane(Plane(0.0)), -1);
    QelStatus status;
    EXPECT_EQ(orphan.GetShadowPlane(0, &status), nullptr);
    EXPECT_EQ(status.GetCode(), kQelStatusIndexOutOfRange);
    ExpectDefaults(orphan);
    orphan = grown;
    ExpectDefaults(orphan);
    // Assigning from settings without a record gives the defaults; planes that cannot be copied
    // leave an empty list rather than a partial one.
    gLightFailAllocation = false;
    QelGlobalLightSettings target;
    target.SetFogMode(4);
    target.AddShadowPlane(Plane(5.0));
    target = orphan;
    EXPECT_EQ(target.GetFogMode(), 0);
    EXPECT_EQ(target.GetShadowPlaneCount(), 0);
    gLightFailAllocation = true;
    target = grown;
    EXPECT_EQ(target.GetShadowPlaneCount(), 0);
    gLightFailAllocation = false;
}
