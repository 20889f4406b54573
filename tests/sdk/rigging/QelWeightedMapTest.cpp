// Weighted maps: the mirrored lists of QelWeightedMapping, normalisation of either side, checked
// indices, copies, and the scene object that owns a mapping between two geometries.
#include "../object/QelObjectTestSupport.h"

#include "sdk/core/QelMemory.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/rigging/QelGeometryWeightedMap.h"
#include "sdk/rigging/QelWeightedMapping.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace {

using Side = QelWeightedMapping::Side;
constexpr Side kSource = QelWeightedMapping::kSource;
constexpr Side kDestination = QelWeightedMapping::kDestination;

// The weights of one element's list, in order, with the indices they name.
std::vector<std::pair<int, double>> Entries(const QelWeightedMapping& mapping, int side, int element)
{
    std::vector<std::pair<int, double>> entries;
    for (int k = 0; k < mapping.GetRelationCount(side, element); ++k) {
        const QelWeightedMapping::Element* e = mapping.GetRelation(side, element, k);
        entries.emplace_back(e->mIndex, e->mWeight);
    }
    return entries;
}

using EntryList = std::vector<std::pair<int, double>>;

TEST(QelWeightedMapping, AddMirrorsEveryLinkOnTheOtherSide)
{
    QelWeightedMapping mapping(2, 3);
    EXPECT_EQ(mapping.GetElementCount(kSource), 2);
    EXPECT_EQ(mapping.GetElementCount(kDestination), 3);
    EXPECT_EQ(mapping.Add(0, 2, 0.5), 0);
    EXPECT_EQ(mapping.Add(1, 2, 0.25), 1); // position in destination list 2
    EXPECT_EQ(mapping.Add(0, 0, 1.0), 0);

    EXPECT_EQ(Entries(mapping, kSource, 0), (EntryList{{2, 0.5}, {0, 1.0}}));
    EXPECT_EQ(Entries(mapping, kSource, 1), (EntryList{{2, 0.25}}));
    EXPECT_EQ(Entries(mapping, kDestination, 2), (EntryList{{0, 0.5}, {1, 0.25}}));
    EXPECT_EQ(Entries(mapping, kDestination, 0), (EntryList{{0, 1.0}}));
    EXPECT_EQ(mapping.GetRelationCount(kDestination, 1), 0);
    EXPECT_EQ(mapping.GetRelationIndex(kDestination, 2, 1), 1);
    EXPECT_EQ(mapping.GetRelationIndex(kDestination, 2, 7), -1);
    EXPECT_DOUBLE_EQ(mapping.GetRelationSum(kSource, 0, false), 1.5);
}

TEST(QelWeightedMapping, BadIndicesAddNothingAndReadAsEmpty)
{
    QelWeightedMapping mapping(1, 2);
    const struct {
        int source, destination;
    } bad[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 2}, {1 << 30, 0}};
    for (const auto& c : bad) EXPECT_EQ(mapping.Add(c.source, c.destination, 1.0), -1) << c.source << "," << c.destination;
    EXPECT_EQ(mapping.GetRelationCount(kSource, 0), 0);
    EXPECT_EQ(mapping.GetRelationCount(kDestination, 0), 0);

    for (int side : {-1, 2}) {
        EXPECT_EQ(mapping.GetElementCount(side), 0);
        EXPECT_EQ(mapping.GetRelationCount(side, 0), 0);
        EXPECT_EQ(mapping.GetRelation(side, 0, 0), nullptr);
        EXPECT_EQ(mapping.GetRelationIndex(side, 0, 0), -1);
        EXPECT_EQ(mapping.GetRelationSum(side, 0, true), 0.0);
        mapping.Normalize(side, false);
    }
    mapping.Add(0, 1, 2.0);
    EXPECT_EQ(mapping.GetRelation(kSource, 0, 1), nullptr);
    EXPECT_EQ(mapping.GetRelation(kSource, 0, -1), nullptr);
    EXPECT_EQ(mapping.GetRelation(kSource, 5, 0), nullptr);

    // Negative counts give empty sides.
    mapping.Set(-3, 2);
    EXPECT_EQ(mapping.GetElementCount(kSource), 0);
    EXPECT_EQ(mapping.GetElementCount(kDestination), 2);
    EXPECT_EQ(mapping.GetRelationCount(kDestination, 1), 0);
}

TEST(QelWeightedMapping, NormalizeDividesByTheSumOnBothSides)
{
    const struct {
        const char* what;
        std::initializer_list<double> weights; // source 0 -> destinations 0, 1, ...
        bool absolute;
        std::initializer_list<double> expected;
    } cases[] = {
        {"plain", {0.5, 1.5}, false, {0.25, 0.75}},
        {"absolute sum of magnitudes", {-1.0, 3.0}, true, {0.25, 0.75}},
        {"signed sum", {-1.0, 3.0}, false, {-0.5, 1.5}},
        {"zero sum", {-2.0, 2.0}, false, {0.0, 0.0}},
        {"all zero", {0.0, 0.0, 0.0}, true, {0.0, 0.0, 0.0}},
        {"single", {4.0}, false, {1.0}},
    };
    for (const auto& c : cases) {
        const int n = int(c.weights.size());
        QelWeightedMapping mapping(1, n + 1);
        int j = 0;
        for (double w : c.weights) mapping.Add(0, j++, w);
        mapping.Normalize(kSource, c.absolute);
        j = 0;
        for (double expected : c.expected) {
            EXPECT_DOUBLE_EQ(mapping.GetRelation(kSource, 0, j)->mWeight, expected) << c.what << " entry " << j;
            // The mirror follows.
            ASSERT_EQ(mapping.GetRelationCount(kDestination, j), 1) << c.what;
            EXPECT_DOUBLE_EQ(mapping.GetRelation(kDestination, j, 0)->mWeight, expected) << c.what << " mirror " << j;
            ++j;
        }
    }
}

TEST(QelWeightedMapping, NormalizingTheDestinationSideUsesItsOwnSums)
{
    // Destination 0 gathers two sources, destination 1 one.
    QelWeightedMapping mapping(2, 2);
    mapping.Add(0, 0, 1.0);
    mapping.Add(1, 0, 3.0);
    mapping.Add(1, 1, 5.0);
    mapping.Normalize(kDestination, false);
    EXPECT_EQ(Entries(mapping, kDestination, 0), (EntryList{{0, 0.25}, {1, 0.75}}));
    EXPECT_EQ(Entries(mapping, kDestination, 1), (EntryList{{1, 1.0}}));
    EXPECT_EQ(Entries(mapping, kSource, 0), (EntryList{{0, 0.25}}));
    EXPECT_EQ(Entries(mapping, kSource, 1), (EntryList{{0, 0.75}, {1, 1.0}}));
}

TEST(QelWeightedMapping, NormalizeSurvivesEntriesWithoutMirror)
{
    // Entries written through GetRelation can name elements the other side lacks, or lose their
    // mirror: normalising must only touch what exists.
    QelWeightedMapping mapping(1, 2);
    mapping.Add(0, 0, 1.0);
    mapping.Add(0, 1, 1.0);
    mapping.GetRelation(kSource, 0, 0)->mIndex = 1000;
    mapping.GetRelation(kDestination, 1, 0)->mIndex = 5;
    mapping.Normalize(kSource, false);
    EXPECT_EQ(Entries(mapping, kSource, 0), (EntryList{{1000, 0.5}, {1, 0.5}}));
    EXPECT_EQ(Entries(mapping, kDestination, 0), (EntryList{{0, 1.0}}));
    EXPECT_EQ(Entries(mapping, kDestination, 1), (EntryList{{5, 1.0}}));
    mapping.Normalize(kDestination, true);
    EXPECT_EQ(Entries(mapping, kDestination, 1), (EntryList{{5, 1.0}}));
}

TEST(QelWeightedMapping, AssignmentCopiesListsAndSetEmptiesThem)
{
    QelWeightedMapping source(2, 2);
    source.Add(0, 1, 0.5);
    source.Add(1, 1, 0.5);
    source.Add(1, 0, 2.0);

    // Other counts are taken over rather than read past.
    QelWeightedMapping copy(1, 5);
    copy.Add(0, 4, 9.0);
    copy = source;
    EXPECT_EQ(copy.GetElementCount(kSource), 2);
    EXPECT_EQ(copy.GetElementCount(kDestination), 2);
    for (int side : {0, 1})
        for (int e : {0, 1}) EXPECT_EQ(Entries(copy, side, e), Entries(source, side, e)) << side << "," << e;
    copy = copy;
    EXPECT_EQ(Entries(copy, kSource, 1), (EntryList{{1, 0.5}, {0, 2.0}}));

    // The copy is independent.
    source.GetRelation(kSource, 0, 0)->mWeight = 7.0;
    EXPECT_EQ(copy.GetRelation(kSource, 0, 0)->mWeight, 0.5);

    copy.Set(3, 1);
    EXPECT_EQ(copy.GetElementCount(kSource), 3);
    for (int e = 0; e < 3; ++e) EXPECT_EQ(copy.GetRelationCount(kSource, e), 0);
    copy.Clear();
    EXPECT_EQ(copy.GetElementCount(kSource), 0);
    EXPECT_EQ(copy.GetElementCount(kDestination), 0);
    EXPECT_EQ(copy.Add(0, 0, 1.0), -1);
}

TEST(QelWeightedMapping, ListsGrowPastManyEntries)
{
    QelWeightedMapping mapping(1, 1);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(mapping.Add(0, 0, 1.0), i);
    EXPECT_EQ(mapping.GetRelationCount(kSource, 0), 1000);
    EXPECT_DOUBLE_EQ(mapping.GetRelationSum(kSource, 0, false), 1000.0);
}

using GeometryWeightedMapTest = ObjectModelTest;

TEST_F(GeometryWeightedMapTest, OwnsAnIndependentCopyOfTheMapping)
{
    EXPECT_EQ(manager->FindClassByFileType("GeometryWeightedMap", nullptr), QelGeometryWeightedMap::ClassId);
    QelGeometryWeightedMap* map = QelGeometryWeightedMap::Create(manager, "map");
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(map->GetNameWithTypePrefix(), "GeometryWeightedMap::map");
    EXPECT_EQ(map->GetValues(), nullptr);

    QelWeightedMapping mapping(1, 4);
    mapping.Add(0, 2, 0.5);
    mapping.Add(0, 3, 1.5);
    EXPECT_TRUE(map->SetValues(&mapping));
    ASSERT_NE(map->GetValues(), nullptr);
    EXPECT_NE(map->GetValues(), &mapping);
    mapping.Normalize(kSource, false);
    EXPECT_EQ(Entries(*map->GetValues(), kSource, 0), (EntryList{{2, 0.5}, {3, 1.5}}));
    EXPECT_EQ(map->GetValues()->GetElementCount(kDestination), 4);

    // Its own mapping handed back in is copied before the old one goes.
    EXPECT_TRUE(map->SetValues(map->GetValues()));
    EXPECT_EQ(Entries(*map->GetValues(), kDestination, 3), (EntryList{{0, 1.5}}));

    QelGeometryWeightedMap* copy = QelGeometryWeightedMap::Create(manager, "copy");
    ASSERT_NE(copy, nullptr);
    copy->Copy(*map);
    ASSERT_NE(copy->GetValues(), nullptr);
    EXPECT_NE(copy->GetValues(), map->GetValues());
    EXPECT_EQ(Entries(*copy->GetValues(), kSource, 0), (EntryList{{2, 0.5}, {3, 1.5}}));
    EXPECT_STREQ(copy->GetName(), "map");

    EXPECT_TRUE(map->SetValues(nullptr));
    EXPECT_EQ(map->GetValues(), nullptr);
    // A map without a mapping copies as one without.
    copy->Copy(*map);
    EXPECT_EQ(copy->GetValues(), nullptr);
    // Destroying a map with a mapping frees it (the leak checker watches).
    copy->SetValues(&mapping);
    copy->Destroy();
    map->Destroy();
}

TEST_F(GeometryWeightedMapTest, RelatesTheReplacedGeometryToTheNewOne)
{
    QelGeometry* replaced = QelGeometry::Create(manager, "old");
    QelGeometry* replacement = QelGeometry::Create(manager, "new");
    QelGeometryWeightedMap* map = QelGeometryWeightedMap::Create(manager, "map");
    ASSERT_TRUE(replaced && replacement && map);
    EXPECT_EQ(map->GetSourceGeometry(), nullptr);
    EXPECT_EQ(map->GetDestinationGeometry(), nullptr);
    EXPECT_EQ(replaced->GetDestinationGeometryWeightedMapCount(), 0);
    EXPECT_EQ(replacement->GetSourceGeometryWeightedMap(), nullptr);

    ASSERT_TRUE(map->GetRootProperty().ConnectSourceObject(replaced));
    ASSERT_TRUE(map->GetRootProperty().ConnectDestinationObject(replacement));
    EXPECT_EQ(map->GetSourceGeometry(), replaced);
    EXPECT_EQ(map->GetDestinationGeometry(), replacement);
    EXPECT_EQ(replaced->GetDestinationGeometryWeightedMapCount(), 1);
    EXPECT_EQ(replaced->GetDestinationGeometryWeightedMap(0), map);
    EXPECT_EQ(replaced->GetDestinationGeometryWeightedMap(1), nullptr);
    EXPECT_EQ(replacement->GetSourceGeometryWeightedMap(), map);
}

} // namespace
