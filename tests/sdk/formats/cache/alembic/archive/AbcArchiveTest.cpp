#include "sdk/formats/cache/alembic/archive/AbcGeom.h"
#include "sdk/formats/cache/alembic/archive/AbcData.h"
#include "sdk/formats/cache/alembic/archive/AbcMaterial.h"
#include "tests/sdk/formats/cache/alembic/AbcTestWriter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Alembic;
using namespace AbcTest;

namespace {

Abc::IArchive Open(const Bytes& bytes)
{
    AbcCoreFactory::IFactory factory;
    factory.setPolicy(Abc::ErrorHandler::kQuietNoopPolicy);
    AbcCoreFactory::IFactory::CoreType type;
    return factory.getArchive(bytes.data(), bytes.size(), type);
}

// Reads every object, property and sample; returns how many objects were reached.
size_t WalkProperties(const Abc::ICompoundProperty& compound)
{
    size_t reads = 0;
    for (size_t i = 0; i < compound.getNumProperties(); ++i) {
        const Abc::PropertyHeader& header = compound.getPropertyHeader(i);
        if (header.isCompound()) {
            reads += WalkProperties(Abc::ICompoundProperty(compound, header.getName()));
        } else if (header.isScalar()) {
            Abc::IScalarProperty p(compound, header.getName());
            std::vector<uint8_t> bytes;
            for (size_t s = 0; s < p.getNumSamples() && s < 64; ++s) reads += p.getBytes(Abc::ISampleSelector(Abc::index_t(s)), bytes);
        } else {
            Abc::IArrayProperty p(compound, header.getName());
            std::vector<uint8_t> bytes;
            std::vector<std::string> texts;
            uint64_t count = 0;
            for (size_t s = 0; s < p.getNumSamples() && s < 64; ++s) {
                reads += p.getBytes(Abc::ISampleSelector(Abc::index_t(s)), bytes, count, 1 << 20);
                reads += p.getStrings(Abc::ISampleSelector(Abc::index_t(s)), texts);
            }
        }
    }
    return reads;
}

size_t Walk(const Abc::IObject& object)
{
    if (!object.valid()) return 0;
    size_t objects = 1;
    WalkProperties(object.getProperties());
    for (size_t i = 0; i < object.getNumChildren(); ++i) objects += Walk(object.getChild(i));
    return objects;
}

Archive TwoLevels()
{
    Archive a;
    a.samplings.push_back({1.0 / 24.0, {0.0}});
    Object child;
    child.name = "inner";
    child.metaData = "colour=red";
    child.properties.push_back(Scalar("steps", kInt32, 1,
                                      {Pack(std::vector<int32_t>{1}), Pack(std::vector<int32_t>{1}),
                                       Pack(std::vector<int32_t>{2}), Pack(std::vector<int32_t>{2}),
                                       Pack(std::vector<int32_t>{3}), Pack(std::vector<int32_t>{3})},
                                      1));
    child.properties.push_back(Scalar("still", kFloat64, 2,
                                      std::vector<Bytes>(3, Pack(std::vector<double>{5.0, 6.0}))));
    Property grid = Array("grid", kFloat32, 1, {Pack(std::vector<float>(6, 1.5f))});
    grid.dims = {{2, 3}};
    child.properties.push_back(grid);
    child.properties.push_back(Array("names", kString, 1, {Text({"one", "", "three"})}));
    child.properties.push_back(Compound("group", {Scalar("label", kString, 1, {Text({"hello"})})}));
    Object outer;
    outer.name = "outer";
    outer.children.push_back(child);
    a.top.children.push_back(outer);
    return a;
}

TEST(AbcArchive, ObjectsHeadersAndArchiveInformation)
{
    const Abc::IArchive archive = Open(WriteArchive(TwoLevels()));
    ASSERT_TRUE(archive.valid()) << archive.getErrorLog();
    const Abc::IObject top = archive.getTop();
    EXPECT_EQ(top.getFullName(), "/");
    ASSERT_EQ(top.getNumChildren(), 1u);
    const Abc::IObject inner = top.getChild("outer").getChild("inner");
    ASSERT_TRUE(inner.valid());
    EXPECT_EQ(inner.getFullName(), "/outer/inner");
    EXPECT_EQ(inner.getMetaData().get("colour"), "red");
    EXPECT_EQ(inner.getParent().getName(), "outer");
    EXPECT_EQ(inner.getPtr(), top.getChild(size_t(0)).getChild(size_t(0)).getPtr());
    EXPECT_FALSE(top.getChild("missing").valid());

    std::string writer, version, date, description;
    uint32_t api = 0;
    Abc::GetArchiveInfo(archive, writer, version, api, date, description);
    EXPECT_EQ(writer, "tests");
    EXPECT_EQ(version, "ours 1.0");
    EXPECT_EQ(api, 10709u);
    EXPECT_EQ(date, "today");
    EXPECT_EQ(description, "made by hand");
}

TEST(AbcArchive, ScalarSamplesFollowTheirChangedRange)
{
    const Abc::IObject inner = Open(WriteArchive(TwoLevels())).getTop().getChild("outer").getChild("inner");
    const Abc::IScalarProperty steps(inner.getProperties(), "steps");
    ASSERT_TRUE(steps.valid());
    EXPECT_EQ(steps.getNumSamples(), 6u);
    EXPECT_FALSE(steps.isConstant());
    const int32_t expected[] = {1, 1, 2, 2, 3, 3};
    for (int i = 0; i < 6; ++i) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(steps.getBytes(Abc::ISampleSelector(Abc::index_t(i)), bytes));
        int32_t v = 0;
        std::memcpy(&v, bytes.data(), 4);
        EXPECT_EQ(v, expected[i]) << i;
    }
    // Sample 3 sits at 3/24 s.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(steps.getBytes(Abc::ISampleSelector(3.1 / 24.0), bytes));
    EXPECT_EQ(bytes[0], 2);

    const Abc::IScalarProperty still(inner.getProperties(), "still");
    EXPECT_TRUE(still.isConstant());
    std::vector<double> values;
    ASSERT_TRUE(still.getDoubles(Abc::ISampleSelector(Abc::index_t(2)), values));
    EXPECT_EQ(values, (std::vector<double>{5.0, 6.0}));
    EXPECT_FALSE(Abc::IArrayProperty(inner.getProperties(), "still").valid());
}

TEST(AbcArchive, ArraysStringsAndNestedCompounds)
{
    const Abc::IObject inner = Open(WriteArchive(TwoLevels())).getTop().getChild("outer").getChild("inner");
    const Abc::IArrayProperty grid(inner.getProperties(), "grid");
    Abc::Dimensions dims;
    uint64_t count = 0;
    ASSERT_TRUE(grid.getDimensions(Abc::ISampleSelector(), dims, count));
    EXPECT_EQ(dims, (Abc::Dimensions{2, 3}));
    EXPECT_EQ(count, 6u);
    float values[6] = {};
    EXPECT_FALSE(grid.readInto(Abc::ISampleSelector(), values, 5));
    ASSERT_TRUE(grid.readInto(Abc::ISampleSelector(), values, 6));
    EXPECT_EQ(values[5], 1.5f);

    std::vector<std::string> names;
    ASSERT_TRUE(Abc::IArrayProperty(inner.getProperties(), "names").getStrings(Abc::ISampleSelector(), names));
    EXPECT_EQ(names, (std::vector<std::string>{"one", "", "three"}));

    std::string label;
    const Abc::ICompoundProperty group(inner.getProperties(), "group");
    ASSERT_TRUE(Abc::IStringProperty(group, "label").getValue(Abc::ISampleSelector(), label));
    EXPECT_EQ(label, "hello");
    EXPECT_EQ(Abc::IStringProperty(group, "label").getParent().getName(), "group");
}

TEST(AbcArchive, TimeSamplingKinds)
{
    struct Case {
        const char* what;
        Abc::TimeSampling sampling;
        Abc::index_t index;
        double time;
    };
    const double acyclic = Abc::TimeSamplingType::AcyclicTimePerCycle();
    const Case cases[] = {
        {"uniform", Abc::TimeSampling(Abc::TimeSamplingType(1, 0.5), {1.0}), 4, 3.0},
        {"cyclic", Abc::TimeSampling(Abc::TimeSamplingType(2, 1.0), {0.0, 0.25}), 3, 1.25},
        {"acyclic", Abc::TimeSampling(Abc::TimeSamplingType(0, acyclic), {0.0, 0.1, 0.7}), 2, 0.7},
        // Past the last stored time an acyclic sampling holds there.
        {"acyclic past the end", Abc::TimeSampling(Abc::TimeSamplingType(0, acyclic), {0.0, 0.1, 0.7}), 3, 0.7},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.sampling.getSampleTime(c.index), c.time) << c.what;
    const Abc::TimeSampling uniform(Abc::TimeSamplingType(1, 1.0), {0.0});
    EXPECT_EQ(uniform.getNearIndex(2.4, 10), 2);
    EXPECT_EQ(uniform.getNearIndex(2.6, 10), 3);
    EXPECT_EQ(uniform.getNearIndex(-5.0, 10), 0);
    EXPECT_EQ(uniform.getNearIndex(50.0, 10), 9);
    EXPECT_EQ(uniform.getFloorIndex(2.6, 10), 2);
    EXPECT_EQ(uniform.getCeilIndex(2.4, 10), 3);
}

TEST(AbcArchive, TransformOperationsComposeAndDecompose)
{
    Archive a;
    XformValues v;
    v.tx = 1, v.ty = 2, v.tz = 3, v.rz = 90, v.sx = 2, v.sy = 2, v.sz = 2;
    a.top.children.push_back(Xform("xform", {v}));
    const AbcGeom::IXform xform(Open(WriteArchive(a)).getTop().getChild("xform"));
    ASSERT_TRUE(xform.valid());
    AbcGeom::XformSample sample;
    ASSERT_TRUE(xform.getSchema().get(sample));
    EXPECT_DOUBLE_EQ(sample.getTranslation().x, 1.0);
    EXPECT_DOUBLE_EQ(sample.getTranslation().z, 3.0);
    EXPECT_NEAR(sample.getZRotation(), 90.0, 1e-9);
    EXPECT_NEAR(sample.getXRotation(), 0.0, 1e-9);
    EXPECT_NEAR(sample.getScale().y, 2.0, 1e-12);
    // Scale applies first: the point (1, 0, 0) becomes (2, 0, 0), turns to (0, 2, 0), moves to (1, 4, 3).
    const AbcGeom::M44d m = sample.getMatrix();
    EXPECT_NEAR(m[0][0] + m[3][0], 1.0, 1e-12);
    EXPECT_NEAR(m[0][1] + m[3][1], 4.0, 1e-12);
    EXPECT_TRUE(xform.getSchema().isConstant());
    EXPECT_FALSE(AbcGeom::IPolyMesh(Open(WriteArchive(a)).getTop().getChild("xform")).valid());
}

TEST(AbcArchive, SchemaMatchingIsStrict)
{
    Abc::MetaData full, titleOnly, objTitleInSchema;
    full.deserialize("schema=AbcGeom_Xform_v3;schemaObjTitle=AbcGeom_Xform_v3:.xform");
    titleOnly.deserialize("schema=AbcGeom_Xform_v3");
    objTitleInSchema.deserialize("schema=AbcGeom_Xform_v3:.xform");
    EXPECT_TRUE(AbcGeom::IXform::matches(full));
    EXPECT_FALSE(AbcGeom::IXform::matches(titleOnly));
    EXPECT_TRUE(AbcGeom::IXform::matches(objTitleInSchema));
    EXPECT_FALSE(AbcGeom::IPolyMesh::matches(full));
}

// ---- Hostile input -------------------------------------------------------------------------------

TEST(AbcArchive, EveryTruncationFailsOrReadsSafely)
{
    const Bytes whole = WriteArchive(TwoLevels());
    for (size_t length = 0; length < whole.size(); ++length) {
        const Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(length));
        const Abc::IArchive archive = Open(cut);
        // The root group is written last, so no prefix holds an archive.
        EXPECT_FALSE(archive.valid()) << length;
        Walk(archive.getTop());
    }
}

TEST(AbcArchive, DamagedFilesAreRefused)
{
    const Bytes good = WriteArchive(TwoLevels());
    auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes b = good;
        size_t i = at;
        for (uint8_t v : bytes) b[i++] = v;
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        const char* log;
    };
    Bytes hdf5 = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n'};
    hdf5.resize(64, 0);
    Bytes huge = good;
    // The root group's count, far beyond the file.
    uint64_t root = 0;
    for (int i = 7; i >= 0; --i) root = root << 8 | good[8 + size_t(i)];
    for (int i = 0; i < 8; ++i) huge[size_t(root) + size_t(i)] = i == 7 ? 0x1f : 0xff;
    const Case cases[] = {
        {"empty", {}, "The file is not an archive of the Ogawa layout"},
        {"HDF5 signature", hdf5, "Alembic archives of the HDF5 layout are not supported"},
        {"not frozen", patched(5, {0x00}), "The file is not an archive of the Ogawa layout"},
        {"other version", patched(7, {0x02}), "The file is not an archive of the Ogawa layout"},
        {"root past the end", patched(8, {0xf0, 0xff, 0xff, 0x00}), "The archive's root group is not readable"},
        {"root is data", patched(15, {0x80}), "The file is not an archive of the Ogawa layout"},
        {"huge root count", huge, "The archive's root group is not readable"},
    };
    for (const Case& c : cases) {
        const Abc::IArchive archive = Open(c.bytes);
        EXPECT_FALSE(archive.valid()) << c.what;
        EXPECT_EQ(archive.getErrorLog(), c.log) << c.what;
        EXPECT_FALSE(archive.getTop().valid()) << c.what;
    }
}

TEST(AbcArchive, GroupCyclesAndSharedGroupsAreRefused)
{
    struct Case {
        const char* what;
        bool throughSelf; // the child is the top group itself, else a sibling's group
    };
    for (const Case c : {Case{"cycle", true}, Case{"shared", false}}) {
        Writer w;
        w.Begin();
        const uint64_t leafHeaders = w.ChildHeaders({});
        const uint64_t leaf = w.Group({0, leafHeaders});
        const uint64_t headers = w.ChildHeaders({"a", "b"});
        const uint64_t self = w.Size();
        const uint64_t top = w.Group({0, c.throughSelf ? self : leaf, leaf, headers});
        ASSERT_EQ(top, self);
        const Abc::IArchive archive = Open(w.Finish(top, Archive()));
        ASSERT_TRUE(archive.valid()) << c.what;
        const Abc::IObject first = archive.getTop().getChild(size_t(0));
        const Abc::IObject second = archive.getTop().getChild(size_t(1));
        // Exactly one of the two children may own the leaf; the top group belongs to the top.
        EXPECT_EQ(int(first.valid()) + int(second.valid()), 1) << c.what;
        EXPECT_EQ(Walk(archive.getTop()), 2u) << c.what;
    }
}

TEST(AbcArchive, ObjectNamesThatCannotNameAPathAreRefused)
{
    for (const std::string name : {std::string("a/b"), std::string("a\0b", 3), std::string()}) {
        Writer w;
        w.Begin();
        const uint64_t leaf = w.Group({0, w.ChildHeaders({})});
        const uint64_t headers = w.ChildHeaders({name});
        const Abc::IArchive archive = Open(w.Finish(w.Group({0, leaf, headers}), Archive()));
        EXPECT_FALSE(archive.valid()) << name.size();
        EXPECT_EQ(archive.getErrorLog(), "The archive's top object is not readable");
    }
}

TEST(AbcArchive, DeepNestingIsBounded)
{
    Writer w;
    w.Begin();
    uint64_t group = w.Group({0, w.ChildHeaders({})});
    for (int depth = 0; depth < 300; ++depth) {
        const uint64_t headers = w.ChildHeaders({"n"});
        group = w.Group({0, group, headers});
    }
    const Abc::IArchive archive = Open(w.Finish(group, Archive()));
    ASSERT_TRUE(archive.valid());
    EXPECT_EQ(Walk(archive.getTop()), size_t(Abc::kMaxNesting) + 1);
}

TEST(AbcArchive, ArrayShapesThatDisagreeWithTheirBlockFail)
{
    struct Case {
        const char* what;
        std::vector<uint64_t> dims;
    };
    const Case cases[] = {
        {"too many", {4}},
        {"overflowing product", {uint64_t(1) << 40, uint64_t(1) << 40}},
        {"zero", {0}},
    };
    for (const Case& c : cases) {
        Archive a;
        Object o;
        o.name = "o";
        Property p = Array("v", kFloat32, 1, {Pack(std::vector<float>{1, 2, 3})});
        p.dims = {c.dims};
        o.properties.push_back(p);
        a.top.children.push_back(o);
        const Abc::IArrayProperty v(Open(WriteArchive(a)).getTop().getChild("o").getProperties(), "v");
        ASSERT_TRUE(v.valid()) << c.what;
        Abc::Dimensions dims;
        uint64_t count = 0;
        EXPECT_FALSE(v.getDimensions(Abc::ISampleSelector(), dims, count)) << c.what;
        float out[3];
        EXPECT_FALSE(v.readInto(Abc::ISampleSelector(), out, 3)) << c.what;
    }
}

TEST(AbcArchive, HeadersNamingMissingSamplingsOrSamplesAreRefused)
{
    Archive a;
    Object o;
    o.name = "o";
    o.properties.push_back(Scalar("late", kFloat32, 1, {Pack(std::vector<float>{1})}, 7));
    a.top.children.push_back(o);
    const Abc::IObject object = Open(WriteArchive(a)).getTop().getChild("o");
    ASSERT_TRUE(object.valid());
    // The compound's headers name time sampling 7 of 1: none of its properties is readable.
    EXPECT_EQ(object.getProperties().getNumProperties(), 0u);
}

} // namespace
