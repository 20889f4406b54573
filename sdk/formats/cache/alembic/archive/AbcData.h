// The records behind the archive handles of Abc.h: one per archive, object and property, owned by
// the archive record (objects by their parents, properties by their compounds) and built lazily.
#pragma once

#include "sdk/formats/cache/alembic/archive/Abc.h"
#include "sdk/formats/cache/alembic/archive/OgawaFile.h"

#include <unordered_set>

namespace Alembic::Abc {

// How deep objects, and compounds within one object, may nest.
constexpr int kMaxNesting = 128;

struct ObjectData {
    ArchiveData* archive = nullptr;
    ObjectData* parent = nullptr;
    ObjectHeader header;
    uint64_t group = 0;
    int depth = 0;
    bool loaded = false;
    std::vector<uint64_t> words;
    std::vector<ObjectHeader> childHeaders;
    std::vector<std::unique_ptr<ObjectData>> children;
    std::vector<uint8_t> childTried;
    std::unique_ptr<PropertyData> properties;
    bool propertiesTried = false;
};

struct PropertyData {
    ArchiveData* archive = nullptr;
    PropertyData* parent = nullptr;
    ObjectData* object = nullptr;
    PropertyHeader header;
    uint64_t group = 0;
    int depth = 0;
    // Compounds: the sub-properties' headers and records; scalars and arrays: the sample words.
    bool loaded = false;
    std::vector<uint64_t> words;
    std::vector<PropertyHeader> subHeaders;
    std::vector<std::unique_ptr<PropertyData>> subs;
    std::vector<uint8_t> subTried;
    TimeSamplingPtr sampling;
};

struct ArchiveData {
    Ogawa::File file;
    std::string name;
    std::string errorLog;
    int32_t libraryVersion = 0;
    MetaData metaData;
    std::vector<TimeSamplingPtr> samplings;
    std::vector<MetaData> indexedMetaData;
    std::unique_ptr<ObjectData> top;
    // Groups already owned by an object or a compound.
    std::unordered_set<uint64_t> claimed;

    // Builds the archive record over an open file; false (with the log set) when the root does not
    // hold what an archive needs.
    bool Load();
    bool Claim(uint64_t group);
    bool LoadObject(ObjectData& object);
    bool LoadCompound(PropertyData& compound);
    bool LoadSampled(PropertyData& property);
    ObjectData* Child(ObjectData& object, size_t index);
    PropertyData* Properties(ObjectData& object);
    PropertyData* Sub(PropertyData& compound, size_t index);
};

// Which stored sample holds sample index of the header.
uint64_t StoredSampleIndex(const PropertyHeader& header, uint64_t index);
// How many samples the property's group stores.
uint64_t StoredSampleCount(const PropertyHeader& header);

} // namespace Alembic::Abc
