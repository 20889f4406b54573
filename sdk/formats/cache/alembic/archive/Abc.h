// Our own reader of Alembic archives in the Ogawa layout, offering under the usual names only what
// the import bridge calls: archives and their information, objects and headers, compound, scalar,
// array and string properties, time sampling and sample selectors. Handles are cheap values over
// one shared archive record; a handle that could not be opened is invalid (valid() false) and every
// query on it answers empty. Nothing throws.
// The archive is read lazily: an object's children and a compound's properties are decoded the
// first time they are asked for and kept. Each group may belong to one object or one compound
// only: a group reached a second time (a cycle, or two parents sharing it) and nesting deeper than
// kMaxNesting are refused, so a walk over any file ends and costs at most what the file holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Alembic {

namespace Abc {

using index_t = int64_t;
using chrono_t = double;

enum PlainOldDataType : uint8_t {
    kBooleanPOD,
    kUint8POD,
    kInt8POD,
    kUint16POD,
    kInt16POD,
    kUint32POD,
    kInt32POD,
    kUint64POD,
    kInt64POD,
    kFloat16POD,
    kFloat32POD,
    kFloat64POD,
    kStringPOD,
    kWstringPOD,
    kNumPlainOldDataTypes,
    kUnknownPOD = 127
};

// Bytes of one value; strings count as 32, as the reference layout's own tables say.
size_t PODNumBytes(PlainOldDataType pod);

class DataType {
public:
    DataType() = default;
    DataType(PlainOldDataType pod, uint8_t extent) : mPod(pod), mExtent(extent) {}
    PlainOldDataType getPod() const { return mPod; }
    uint8_t getExtent() const { return mExtent; }
    size_t getNumBytes() const { return PODNumBytes(mPod) * mExtent; }
    bool operator==(const DataType& other) const { return mPod == other.mPod && mExtent == other.mExtent; }
    bool operator!=(const DataType& other) const { return !(*this == other); }

private:
    PlainOldDataType mPod = kUnknownPOD;
    uint8_t mExtent = 0;
};

// "key=value;key=value" pairs in stored order.
class MetaData {
public:
    std::string get(const std::string& key) const;
    void set(const std::string& key, const std::string& value);
    // Pairs without "=" are skipped.
    void deserialize(const std::string& text);
    size_t size() const { return mPairs.size(); }

private:
    std::vector<std::pair<std::string, std::string>> mPairs;
};

enum PropertyType { kCompoundProperty = 0, kScalarProperty = 1, kArrayProperty = 2 };
enum SchemaInterpMatching { kStrictMatching, kNoMatching, kSchemaTitleMatching };

class PropertyHeader {
public:
    const std::string& getName() const { return name; }
    PropertyType getPropertyType() const { return type; }
    bool isCompound() const { return type == kCompoundProperty; }
    bool isScalar() const { return type == kScalarProperty; }
    bool isArray() const { return type == kArrayProperty; }
    const MetaData& getMetaData() const { return metaData; }
    const DataType& getDataType() const { return dataType; }

    std::string name;
    PropertyType type = kCompoundProperty;
    MetaData metaData;
    DataType dataType;
    uint32_t timeSamplingIndex = 0;
    // Samples 0 .. nextSampleIndex-1; only firstChanged .. lastChanged differ from their
    // predecessor, so the group stores sample 0 and then those.
    uint64_t nextSampleIndex = 0;
    uint64_t firstChangedIndex = 0;
    uint64_t lastChangedIndex = 0;
    bool isScalarLike = false;
    bool isHomogenous = false;
};

class ObjectHeader {
public:
    const std::string& getName() const { return name; }
    const std::string& getFullName() const { return fullName; }
    const MetaData& getMetaData() const { return metaData; }

    std::string name;
    std::string fullName;
    MetaData metaData;
};

class TimeSamplingType {
public:
    // Uniform: one stored time; cyclic: several per cycle; acyclic: every time stored.
    static chrono_t AcyclicTimePerCycle();
    TimeSamplingType() = default;
    TimeSamplingType(uint32_t samplesPerCycle, chrono_t timePerCycle)
        : mSamplesPerCycle(samplesPerCycle), mTimePerCycle(timePerCycle)
    {
    }
    bool isUniform() const { return mSamplesPerCycle == 1 && !isAcyclic(); }
    bool isCyclic() const { return mSamplesPerCycle > 1 && !isAcyclic(); }
    bool isAcyclic() const { return mTimePerCycle == AcyclicTimePerCycle(); }
    uint32_t getNumSamplesPerCycle() const { return mSamplesPerCycle; }
    chrono_t getTimePerCycle() const { return mTimePerCycle; }

private:
    uint32_t mSamplesPerCycle = 1;
    chrono_t mTimePerCycle = 1.0;
};

class TimeSampling {
public:
    TimeSampling() : mTimes{0.0} {}
    TimeSampling(const TimeSamplingType& type, std::vector<chrono_t> times);
    const TimeSamplingType& getTimeSamplingType() const { return mType; }
    size_t getNumStoredTimes() const { return mTimes.size(); }
    const std::vector<chrono_t>& getStoredTimes() const { return mTimes; }
    // Acyclic samplings hold at their last stored time past the end.
    chrono_t getSampleTime(index_t index) const;
    // The sample of numSamples nearest the time (ties go to the later one); 0 without samples.
    index_t getNearIndex(chrono_t time, index_t numSamples) const;
    index_t getFloorIndex(chrono_t time, index_t numSamples) const;
    index_t getCeilIndex(chrono_t time, index_t numSamples) const;

private:
    TimeSamplingType mType;
    std::vector<chrono_t> mTimes;
};
using TimeSamplingPtr = std::shared_ptr<const TimeSampling>;

enum TimeIndexType { kNearIndex, kFloorIndex, kCeilIndex };

class ISampleSelector {
public:
    ISampleSelector() = default;
    ISampleSelector(index_t index) : mIndex(index) {}
    ISampleSelector(chrono_t time, TimeIndexType type = kNearIndex) : mTime(time), mType(type), mByTime(true) {}
    // The sample index, clamped to 0 .. numSamples-1.
    index_t getIndex(const TimeSamplingPtr& sampling, index_t numSamples) const;

private:
    index_t mIndex = 0;
    chrono_t mTime = 0.0;
    TimeIndexType mType = kNearIndex;
    bool mByTime = false;
};

namespace ErrorHandler {
enum Policy { kThrowPolicy, kNoisyNoopPolicy, kQuietNoopPolicy };
}

struct ArchiveData;
struct ObjectData;
struct PropertyData;
using ObjectReaderPtr = const ObjectData*;

class ICompoundProperty;

class IObject {
public:
    IObject() = default;
    IObject(std::shared_ptr<ArchiveData> archive, ObjectData* object) : mArchive(std::move(archive)), mObject(object) {}
    // The parent's child of that name.
    IObject(const IObject& parent, const std::string& name);

    bool valid() const { return mObject != nullptr; }
    const ObjectHeader& getHeader() const;
    const std::string& getName() const { return getHeader().getName(); }
    const std::string& getFullName() const { return getHeader().getFullName(); }
    const MetaData& getMetaData() const { return getHeader().getMetaData(); }
    size_t getNumChildren() const;
    // Invalid when the child cannot be read.
    IObject getChild(size_t index) const;
    IObject getChild(const std::string& name) const;
    const ObjectHeader* getChildHeader(size_t index) const;
    IObject getParent() const;
    ICompoundProperty getProperties() const;
    // The identity of the object in its archive.
    ObjectReaderPtr getPtr() const { return mObject; }
    const std::shared_ptr<ArchiveData>& getArchiveData() const { return mArchive; }

private:
    std::shared_ptr<ArchiveData> mArchive;
    ObjectData* mObject = nullptr;
};

// What scalar, array and compound properties share.
class IBasePropertyT {
public:
    bool valid() const { return mProperty != nullptr; }
    const PropertyHeader& getHeader() const;
    const std::string& getName() const { return getHeader().getName(); }
    const MetaData& getMetaData() const { return getHeader().getMetaData(); }
    const DataType& getDataType() const { return getHeader().getDataType(); }
    PropertyType getPropertyType() const { return getHeader().getPropertyType(); }
    ICompoundProperty getParent() const;
    const std::shared_ptr<ArchiveData>& getArchiveData() const { return mArchive; }
    PropertyData* getData() const { return mProperty; }

protected:
    IBasePropertyT() = default;
    IBasePropertyT(std::shared_ptr<ArchiveData> archive, PropertyData* property)
        : mArchive(std::move(archive)), mProperty(property)
    {
    }
    std::shared_ptr<ArchiveData> mArchive;
    PropertyData* mProperty = nullptr;
};

class ICompoundProperty : public IBasePropertyT {
public:
    ICompoundProperty() = default;
    ICompoundProperty(std::shared_ptr<ArchiveData> archive, PropertyData* property);
    // The parent's compound property of that name; invalid when it is missing or not a compound.
    ICompoundProperty(const ICompoundProperty& parent, const std::string& name);
    size_t getNumProperties() const;
    const PropertyHeader& getPropertyHeader(size_t index) const;
    const PropertyHeader* getPropertyHeader(const std::string& name) const;
    // The sub-property of any kind; null when it cannot be read.
    PropertyData* getSubProperty(size_t index) const;
    PropertyData* getSubProperty(const std::string& name) const;
};

// Samples of scalar and array properties.
class ISampledPropertyT : public IBasePropertyT {
public:
    size_t getNumSamples() const;
    // Every sample equals the first (or there is none).
    bool isConstant() const;
    TimeSamplingPtr getTimeSampling() const;
    index_t getIndex(const ISampleSelector& selector) const;

protected:
    ISampledPropertyT() = default;
    ISampledPropertyT(const ICompoundProperty& parent, const std::string& name, PropertyType type);
    ISampledPropertyT(std::shared_ptr<ArchiveData> archive, PropertyData* property, PropertyType type);
    // The data word of sample index (array samples: the values block), 0 when it cannot be found.
    bool sampleWords(index_t index, uint64_t& data, uint64_t* dims) const;
};

class IScalarProperty : public ISampledPropertyT {
public:
    IScalarProperty() = default;
    IScalarProperty(const ICompoundProperty& parent, const std::string& name)
        : ISampledPropertyT(parent, name, kScalarProperty)
    {
    }
    IScalarProperty(std::shared_ptr<ArchiveData> archive, PropertyData* property)
        : ISampledPropertyT(std::move(archive), property, kScalarProperty)
    {
    }
    // The raw value bytes of the sample (extent x pod bytes for numbers, the NUL-ended texts for
    // strings); false when the stored block does not hold them.
    bool getBytes(const ISampleSelector& selector, std::vector<uint8_t>& bytes) const;
    // Numbers of a 32-bit float or 64-bit float type, extent values widened to double.
    bool getDoubles(const ISampleSelector& selector, std::vector<double>& values) const;
};

class IStringProperty : public IScalarProperty {
public:
    IStringProperty() = default;
    IStringProperty(const ICompoundProperty& parent, const std::string& name);
    // The first text of the sample.
    bool getValue(const ISampleSelector& selector, std::string& value) const;
};

class IWstringProperty : public IScalarProperty {
public:
    IWstringProperty() = default;
    IWstringProperty(const ICompoundProperty& parent, const std::string& name);
    // The first text of the sample, as the stored 32-bit code points.
    bool getValue(const ISampleSelector& selector, std::u32string& value) const;
};

using Dimensions = std::vector<uint64_t>;

class IArrayProperty : public ISampledPropertyT {
public:
    IArrayProperty() = default;
    IArrayProperty(const ICompoundProperty& parent, const std::string& name)
        : ISampledPropertyT(parent, name, kArrayProperty)
    {
    }
    IArrayProperty(std::shared_ptr<ArchiveData> archive, PropertyData* property)
        : ISampledPropertyT(std::move(archive), property, kArrayProperty)
    {
    }
    // The sample's dimensions (a stored shape, else one rank from the block's size) and the number
    // of elements, each of extent values; false when shape and block disagree.
    bool getDimensions(const ISampleSelector& selector, Dimensions& dims, uint64_t& count) const;
    // Reads the sample's elements straight into out when it holds exactly count elements.
    bool readInto(const ISampleSelector& selector, void* out, uint64_t count) const;
    // The whole sample (numbers only), at most limit elements.
    bool getBytes(const ISampleSelector& selector, std::vector<uint8_t>& bytes, uint64_t& count,
                  uint64_t limit = UINT64_MAX) const;
    // The texts of a string array sample.
    bool getStrings(const ISampleSelector& selector, std::vector<std::string>& values) const;
};

class IArchive {
public:
    IArchive() = default;
    explicit IArchive(std::shared_ptr<ArchiveData> data) : mData(std::move(data)) {}
    bool valid() const;
    IObject getTop() const;
    const std::string& getName() const;
    // The reading library's version stored in the file.
    int32_t getArchiveVersion() const;
    const MetaData& getPropertiesMetaData() const;
    size_t getNumTimeSamplings() const;
    TimeSamplingPtr getTimeSampling(size_t index) const;
    const std::string& getErrorLog() const;
    // The archive file's size in bytes.
    uint64_t getSize() const;
    ErrorHandler::Policy getErrorHandlerPolicy() const { return mPolicy; }
    void setErrorHandlerPolicy(ErrorHandler::Policy policy) { mPolicy = policy; }
    ArchiveData* getPtr() const { return valid() ? mData.get() : nullptr; }
    void reset() { mData.reset(); }

private:
    std::shared_ptr<ArchiveData> mData;
    ErrorHandler::Policy mPolicy = ErrorHandler::kQuietNoopPolicy;
};

void GetArchiveInfo(const IArchive& archive, std::string& applicationWriter, std::string& alembicVersion,
                    uint32_t& apiVersion, std::string& dateWritten, std::string& userDescription);

// The whole object title a schema's objects carry: title, ":" and the default property name.
bool MatchesSchema(const MetaData& metaData, const char* title, const char* defaultName,
                   SchemaInterpMatching matching = kStrictMatching);

} // namespace Abc

namespace AbcCoreFactory {

class IFactory {
public:
    enum CoreType { kHDF5 = 0, kOgawa = 1, kUnknown = 2 };
    void setPolicy(Abc::ErrorHandler::Policy policy) { mPolicy = policy; }
    void setOgawaNumStreams(size_t streams) { mStreams = streams; }
    // Ogawa first; an HDF5 archive is recognised by its signature and refused (the error log says
    // so). An archive that cannot be read comes back invalid with its error log set.
    Abc::IArchive getArchive(const std::string& fileName, CoreType& type) const;
    Abc::IArchive getArchive(const void* bytes, size_t size, CoreType& type) const;

private:
    Abc::ErrorHandler::Policy mPolicy = Abc::ErrorHandler::kThrowPolicy;
    size_t mStreams = 1;
};

} // namespace AbcCoreFactory

} // namespace Alembic
