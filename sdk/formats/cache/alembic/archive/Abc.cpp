#include "sdk/formats/cache/alembic/archive/Abc.h"

#include "sdk/formats/cache/alembic/archive/AbcData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Alembic::Abc {

namespace {

const ObjectHeader kNoObjectHeader;
const PropertyHeader kNoPropertyHeader;
const MetaData kNoMetaData;
const std::string kNoText;

// Every stored sample starts with a 16-byte digest of its bytes.
constexpr uint64_t kSampleKeyBytes = 16;
// Object headers end with the data and child digests.
constexpr uint64_t kObjectHashBytes = 32;

// A little-endian cursor over a decoded block.
class Cursor {
public:
    explicit Cursor(const std::vector<uint8_t>& bytes) : mBytes(bytes) {}
    bool AtEnd() const { return mPos >= mBytes.size(); }
    size_t Left() const { return mBytes.size() - mPos; }
    bool Bytes(void* out, size_t size)
    {
        if (size > Left()) return false;
        if (size) std::memcpy(out, mBytes.data() + mPos, size);
        mPos += size;
        return true;
    }
    bool U8(uint32_t& v)
    {
        uint8_t b = 0;
        if (!Bytes(&b, 1)) return false;
        v = b;
        return true;
    }
    bool U16(uint32_t& v)
    {
        uint8_t b[2];
        if (!Bytes(b, 2)) return false;
        v = uint32_t(b[0]) | uint32_t(b[1]) << 8;
        return true;
    }
    bool U32(uint32_t& v)
    {
        uint8_t b[4];
        if (!Bytes(b, 4)) return false;
        v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        return true;
    }
    bool F64(double& v)
    {
        uint8_t b[8];
        if (!Bytes(b, 8)) return false;
        uint64_t bits = 0;
        for (int i = 7; i >= 0; --i) bits = bits << 8 | b[i];
        std::memcpy(&v, &bits, 8);
        return true;
    }
    // A number of the width the header's size hint names (1, 2 or 4 bytes).
    bool Sized(uint32_t hint, uint32_t& v) { return hint == 0 ? U8(v) : hint == 1 ? U16(v) : hint == 2 && U32(v); }
    bool Text(size_t size, std::string& text)
    {
        if (size > Left()) return false;
        text.assign(reinterpret_cast<const char*>(mBytes.data() + mPos), size);
        mPos += size;
        return true;
    }

private:
    const std::vector<uint8_t>& mBytes;
    size_t mPos = 0;
};

bool ReadInt32Data(const Ogawa::File& file, uint64_t word, int32_t& value)
{
    uint64_t size = 0;
    uint8_t b[4];
    if (!Ogawa::IsData(word) || !file.DataSize(word, size) || size != 4 || !file.ReadData(word, 0, b, 4)) return false;
    value = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    return true;
}

bool ParseTimeSamplings(const std::vector<uint8_t>& bytes, std::vector<TimeSamplingPtr>& out)
{
    Cursor cursor(bytes);
    while (!cursor.AtEnd()) {
        uint32_t maxSample = 0, count = 0;
        double perCycle = 0.0;
        if (!cursor.U32(maxSample) || !cursor.F64(perCycle) || !cursor.U32(count)) return false;
        if (count == 0 || uint64_t(count) * 8 > cursor.Left()) return false;
        std::vector<chrono_t> times(count);
        for (double& t : times)
            if (!cursor.F64(t) || !std::isfinite(t)) return false;
        const bool acyclic = perCycle == TimeSamplingType::AcyclicTimePerCycle();
        if (!acyclic && !(perCycle > 0.0 && std::isfinite(perCycle))) return false;
        out.push_back(std::make_shared<TimeSampling>(TimeSamplingType(acyclic ? 0 : count, perCycle), std::move(times)));
    }
    return true;
}

bool ParseIndexedMetaData(const std::vector<uint8_t>& bytes, std::vector<MetaData>& out)
{
    out.assign(1, MetaData());
    Cursor cursor(bytes);
    while (!cursor.AtEnd()) {
        uint32_t size = 0;
        std::string text;
        if (!cursor.U8(size) || !cursor.Text(size, text)) return false;
        out.emplace_back().deserialize(text);
    }
    return true;
}

bool ParseObjectHeaders(const std::vector<uint8_t>& bytes, const std::vector<MetaData>& indexed,
                        const std::string& parentName, std::vector<ObjectHeader>& out)
{
    Cursor cursor(bytes);
    while (!cursor.AtEnd()) {
        ObjectHeader header;
        uint32_t nameSize = 0, index = 0;
        if (!cursor.U32(nameSize) || !cursor.Text(nameSize, header.name) || !cursor.U8(index)) return false;
        // Names build the paths that name objects and channels: no separators, no terminators.
        if (header.name.empty() || header.name.find_first_of(std::string("/\0", 2)) != std::string::npos) return false;
        if (index == 0xff) {
            uint32_t size = 0;
            std::string text;
            if (!cursor.U32(size) || !cursor.Text(size, text)) return false;
            header.metaData.deserialize(text);
        } else if (index < indexed.size()) {
            header.metaData = indexed[index];
        } else {
            return false;
        }
        header.fullName = (parentName == "/" ? "/" : parentName + "/") + header.name;
        out.push_back(std::move(header));
    }
    return true;
}

bool ParsePropertyHeaders(const std::vector<uint8_t>& bytes, const ArchiveData& archive,
                          std::vector<PropertyHeader>& out)
{
    Cursor cursor(bytes);
    while (!cursor.AtEnd()) {
        PropertyHeader header;
        uint32_t info = 0;
        if (!cursor.U32(info)) return false;
        const uint32_t kind = info & 0x3;
        const uint32_t hint = (info >> 2) & 0x3;
        if (hint == 3) return false;
        if (kind != 0) {
            header.type = kind == 1 ? kScalarProperty : kArrayProperty;
            header.isScalarLike = kind == 3;
            const uint32_t pod = (info >> 4) & 0xf;
            const uint32_t extent = (info >> 12) & 0xff;
            if (pod >= kNumPlainOldDataTypes || extent == 0) return false;
            header.dataType = DataType(PlainOldDataType(pod), uint8_t(extent));
            header.isHomogenous = (info & 0x400) != 0;
            uint32_t next = 0, first = 0, last = 0, sampling = 0;
            if (!cursor.Sized(hint, next)) return false;
            if (info & 0x200) {
                if (!cursor.Sized(hint, first) || !cursor.Sized(hint, last)) return false;
            } else if (info & 0x800) {
                first = last = 0;
            } else {
                first = 1;
                last = next ? next - 1 : 0;
            }
            if ((info & 0x100) && !cursor.Sized(hint, sampling)) return false;
            // Changed samples lie inside the samples, in order (first may pass last by one: no change).
            if (next && (last >= next || first > last + 1)) return false;
            if (sampling >= archive.samplings.size()) return false;
            header.nextSampleIndex = next;
            header.firstChangedIndex = first;
            header.lastChangedIndex = last;
            header.timeSamplingIndex = sampling;
        }
        uint32_t nameSize = 0;
        if (!cursor.Sized(hint, nameSize) || !cursor.Text(nameSize, header.name)) return false;
        if (header.name.find('\0') != std::string::npos) return false;
        const uint32_t index = (info >> 20) & 0xff;
        if (index == 0xff) {
            uint32_t size = 0;
            std::string text;
            if (!cursor.Sized(hint, size) || !cursor.Text(size, text)) return false;
            header.metaData.deserialize(text);
        } else if (index < archive.indexedMetaData.size()) {
            header.metaData = archive.indexedMetaData[index];
        } else {
            return false;
        }
        out.push_back(std::move(header));
    }
    return true;
}

} // namespace

// ---- Data types, metadata, headers -------------------------------------------------------------

size_t PODNumBytes(PlainOldDataType pod)
{
    static constexpr uint8_t kBytes[kNumPlainOldDataTypes] = {1, 1, 1, 2, 2, 4, 4, 8, 8, 2, 4, 8, 32, 32};
    return pod < kNumPlainOldDataTypes ? kBytes[pod] : 0;
}

std::string MetaData::get(const std::string& key) const
{
    for (const auto& pair : mPairs)
        if (pair.first == key) return pair.second;
    return std::string();
}

void MetaData::set(const std::string& key, const std::string& value)
{
    for (auto& pair : mPairs)
        if (pair.first == key) {
            pair.second = value;
            return;
        }
    mPairs.emplace_back(key, value);
}

void MetaData::deserialize(const std::string& text)
{
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        const std::string token = text.substr(start, end - start);
        const size_t equals = token.find('=');
        if (equals != std::string::npos && equals > 0) set(token.substr(0, equals), token.substr(equals + 1));
        start = end + 1;
    }
}

bool MatchesSchema(const MetaData& metaData, const char* title, const char* defaultName, SchemaInterpMatching matching)
{
    if (matching == kNoMatching) return true;
    if (matching == kSchemaTitleMatching) return metaData.get("schema") == title;
    const std::string objectTitle = std::string(title) + ":" + defaultName;
    return metaData.get("schemaObjTitle") == objectTitle || metaData.get("schema") == objectTitle;
}

// ---- Time sampling -----------------------------------------------------------------------------

chrono_t TimeSamplingType::AcyclicTimePerCycle() { return std::numeric_limits<chrono_t>::max() / 32.0; }

TimeSampling::TimeSampling(const TimeSamplingType& type, std::vector<chrono_t> times)
    : mType(type), mTimes(std::move(times))
{
    if (mTimes.empty()) mTimes.push_back(0.0);
}

chrono_t TimeSampling::getSampleTime(index_t index) const
{
    if (index < 0) index = 0;
    const size_t stored = mTimes.size();
    if (mType.isAcyclic()) return mTimes[size_t(index) < stored ? size_t(index) : stored - 1];
    const index_t cycle = index / index_t(stored);
    return mTimes[size_t(index % index_t(stored))] + double(cycle) * mType.getTimePerCycle();
}

index_t TimeSampling::getFloorIndex(chrono_t time, index_t numSamples) const
{
    if (numSamples <= 0) return 0;
    // Sample times rise with the index; a tiny tolerance keeps a stored time on its own sample.
    const double tolerance = 1e-9 * std::fmax(1.0, std::fabs(time));
    if (getSampleTime(0) > time + tolerance) return 0;
    index_t low = 0, high = numSamples - 1;
    while (low < high) {
        const index_t mid = low + (high - low + 1) / 2;
        if (getSampleTime(mid) <= time + tolerance)
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

index_t TimeSampling::getCeilIndex(chrono_t time, index_t numSamples) const
{
    if (numSamples <= 0) return 0;
    const index_t floor = getFloorIndex(time, numSamples);
    const double tolerance = 1e-9 * std::fmax(1.0, std::fabs(time));
    if (std::fabs(getSampleTime(floor) - time) <= tolerance || floor + 1 >= numSamples) return floor;
    return getSampleTime(floor) > time ? floor : floor + 1;
}

index_t TimeSampling::getNearIndex(chrono_t time, index_t numSamples) const
{
    if (numSamples <= 0) return 0;
    const index_t floor = getFloorIndex(time, numSamples);
    const index_t ceil = getCeilIndex(time, numSamples);
    if (floor == ceil) return floor;
    return time - getSampleTime(floor) < getSampleTime(ceil) - time ? floor : ceil;
}

index_t ISampleSelector::getIndex(const TimeSamplingPtr& sampling, index_t numSamples) const
{
    if (numSamples <= 0) return 0;
    index_t index = mIndex;
    if (mByTime) {
        if (!sampling) return 0;
        index = mType == kFloorIndex  ? sampling->getFloorIndex(mTime, numSamples)
                : mType == kCeilIndex ? sampling->getCeilIndex(mTime, numSamples)
                                      : sampling->getNearIndex(mTime, numSamples);
    }
    return index < 0 ? 0 : index >= numSamples ? numSamples - 1 : index;
}

// ---- Archive records ---------------------------------------------------------------------------

uint64_t StoredSampleIndex(const PropertyHeader& header, uint64_t index)
{
    const uint64_t first = header.firstChangedIndex, last = header.lastChangedIndex;
    if (index < first || (first == 0 && last == 0)) return 0;
    if (index >= last) return last - first + 1;
    return index - first + 1;
}

uint64_t StoredSampleCount(const PropertyHeader& header)
{
    if (header.nextSampleIndex == 0) return 0;
    return StoredSampleIndex(header, header.nextSampleIndex - 1) + 1;
}

bool ArchiveData::Claim(uint64_t group)
{
    if (group == Ogawa::kEmptyGroup) return true;
    return claimed.insert(group).second;
}

bool ArchiveData::Load()
{
    std::vector<uint64_t> root;
    if (!file.ReadGroup(file.Root(), root) || root.size() < 6 || !Claim(file.Root())) {
        errorLog = "The archive's root group is not readable";
        return false;
    }
    int32_t fileVersion = 0;
    std::vector<uint8_t> bytes;
    if (!ReadInt32Data(file, root[0], fileVersion) || !ReadInt32Data(file, root[1], libraryVersion) ||
        Ogawa::IsData(root[2]) || !Ogawa::IsData(root[3]) || !Ogawa::IsData(root[4]) || !Ogawa::IsData(root[5])) {
        errorLog = "The archive's root group does not hold an archive";
        return false;
    }
    if (!file.ReadAll(root[4], bytes) || !ParseTimeSamplings(bytes, samplings)) {
        errorLog = "The archive's time samplings are not readable";
        return false;
    }
    // Sampling 0 is the identity when the file leaves it out.
    if (samplings.empty()) samplings.push_back(std::make_shared<TimeSampling>());
    if (!file.ReadAll(root[5], bytes) || !ParseIndexedMetaData(bytes, indexedMetaData)) {
        errorLog = "The archive's shared metadata is not readable";
        return false;
    }
    if (!file.ReadAll(root[3], bytes)) {
        errorLog = "The archive's metadata is not readable";
        return false;
    }
    metaData.deserialize(std::string(bytes.begin(), bytes.end()));
    top = std::make_unique<ObjectData>();
    top->archive = this;
    top->header.name = "ABC";
    top->header.fullName = "/";
    top->header.metaData = metaData;
    top->group = root[2];
    if (!Claim(root[2]) || !LoadObject(*top)) {
        top.reset();
        errorLog = "The archive's top object is not readable";
        return false;
    }
    return true;
}

bool ArchiveData::LoadObject(ObjectData& object)
{
    object.loaded = true;
    if (!file.ReadGroup(object.group, object.words)) return false;
    const size_t count = object.words.size();
    if (count >= 2 && Ogawa::IsData(object.words[count - 1])) {
        std::vector<uint8_t> bytes;
        if (!file.ReadAll(object.words[count - 1], bytes)) return false;
        if (bytes.size() >= kObjectHashBytes) {
            bytes.resize(bytes.size() - kObjectHashBytes);
            if (!ParseObjectHeaders(bytes, indexedMetaData, object.header.fullName, object.childHeaders)) return false;
        }
        // Child i lies at group child i + 1, between the properties and the headers.
        if (object.childHeaders.size() > count - 2) object.childHeaders.resize(count - 2);
    }
    object.children.resize(object.childHeaders.size());
    object.childTried.assign(object.childHeaders.size(), 0);
    return true;
}

ObjectData* ArchiveData::Child(ObjectData& object, size_t index)
{
    if (index >= object.childHeaders.size()) return nullptr;
    if (!object.childTried[index]) {
        object.childTried[index] = 1;
        const uint64_t word = object.words[index + 1];
        if (Ogawa::IsData(word) || object.depth + 1 > kMaxNesting || !Claim(word)) return nullptr;
        auto child = std::make_unique<ObjectData>();
        child->archive = this;
        child->parent = &object;
        child->header = object.childHeaders[index];
        child->group = word;
        child->depth = object.depth + 1;
        if (LoadObject(*child)) object.children[index] = std::move(child);
    }
    return object.children[index].get();
}

PropertyData* ArchiveData::Properties(ObjectData& object)
{
    if (!object.propertiesTried) {
        object.propertiesTried = true;
        if (object.words.empty() || Ogawa::IsData(object.words[0]) || !Claim(object.words[0])) return nullptr;
        auto compound = std::make_unique<PropertyData>();
        compound->archive = this;
        compound->object = &object;
        compound->header.type = kCompoundProperty;
        compound->header.metaData = object.header.metaData;
        compound->group = object.words[0];
        if (LoadCompound(*compound)) object.properties = std::move(compound);
    }
    return object.properties.get();
}

bool ArchiveData::LoadCompound(PropertyData& compound)
{
    compound.loaded = true;
    if (!file.ReadGroup(compound.group, compound.words)) return false;
    const size_t count = compound.words.size();
    if (count >= 1 && Ogawa::IsData(compound.words[count - 1])) {
        std::vector<uint8_t> bytes;
        if (!file.ReadAll(compound.words[count - 1], bytes) || !ParsePropertyHeaders(bytes, *this, compound.subHeaders))
            return false;
        if (compound.subHeaders.size() > count - 1) compound.subHeaders.resize(count - 1);
    }
    compound.subs.resize(compound.subHeaders.size());
    compound.subTried.assign(compound.subHeaders.size(), 0);
    return true;
}

bool ArchiveData::LoadSampled(PropertyData& property)
{
    property.loaded = true;
    if (!file.ReadGroup(property.group, property.words)) return false;
    const uint64_t stored = StoredSampleCount(property.header);
    const uint64_t needed = property.header.isArray() ? stored * 2 : stored;
    if (property.words.size() < needed) return false;
    property.sampling = samplings[property.header.timeSamplingIndex];
    return true;
}

PropertyData* ArchiveData::Sub(PropertyData& compound, size_t index)
{
    if (!compound.header.isCompound() || index >= compound.subHeaders.size()) return nullptr;
    if (!compound.subTried[index]) {
        compound.subTried[index] = 1;
        const uint64_t word = compound.words[index];
        if (Ogawa::IsData(word) || compound.depth + 1 > kMaxNesting || !Claim(word)) return nullptr;
        auto sub = std::make_unique<PropertyData>();
        sub->archive = this;
        sub->parent = &compound;
        sub->object = compound.object;
        sub->header = compound.subHeaders[index];
        sub->group = word;
        sub->depth = compound.depth + 1;
        if (sub->header.isCompound() ? LoadCompound(*sub) : LoadSampled(*sub)) compound.subs[index] = std::move(sub);
    }
    return compound.subs[index].get();
}

// ---- Objects -----------------------------------------------------------------------------------

IObject::IObject(const IObject& parent, const std::string& name) : IObject(parent.getChild(name)) {}

const ObjectHeader& IObject::getHeader() const { return mObject ? mObject->header : kNoObjectHeader; }

size_t IObject::getNumChildren() const { return mObject ? mObject->childHeaders.size() : 0; }

IObject IObject::getChild(size_t index) const
{
    if (!mObject) return IObject();
    ObjectData* child = mArchive->Child(*mObject, index);
    return child ? IObject(mArchive, child) : IObject();
}

IObject IObject::getChild(const std::string& name) const
{
    for (size_t i = 0; i < getNumChildren(); ++i)
        if (mObject->childHeaders[i].name == name) return getChild(i);
    return IObject();
}

const ObjectHeader* IObject::getChildHeader(size_t index) const
{
    return index < getNumChildren() ? &mObject->childHeaders[index] : nullptr;
}

IObject IObject::getParent() const
{
    return mObject && mObject->parent ? IObject(mArchive, mObject->parent) : IObject();
}

ICompoundProperty IObject::getProperties() const
{
    PropertyData* properties = mObject ? mArchive->Properties(*mObject) : nullptr;
    return properties ? ICompoundProperty(mArchive, properties) : ICompoundProperty();
}

// ---- Properties --------------------------------------------------------------------------------

const PropertyHeader& IBasePropertyT::getHeader() const { return mProperty ? mProperty->header : kNoPropertyHeader; }

ICompoundProperty IBasePropertyT::getParent() const
{
    return mProperty && mProperty->parent ? ICompoundProperty(mArchive, mProperty->parent) : ICompoundProperty();
}

ICompoundProperty::ICompoundProperty(std::shared_ptr<ArchiveData> archive, PropertyData* property)
    : IBasePropertyT(std::move(archive), property && property->header.isCompound() ? property : nullptr)
{
    if (!mProperty) mArchive.reset();
}

ICompoundProperty::ICompoundProperty(const ICompoundProperty& parent, const std::string& name)
    : ICompoundProperty(parent.getArchiveData(), parent.getSubProperty(name))
{
}

size_t ICompoundProperty::getNumProperties() const { return mProperty ? mProperty->subHeaders.size() : 0; }

const PropertyHeader& ICompoundProperty::getPropertyHeader(size_t index) const
{
    return index < getNumProperties() ? mProperty->subHeaders[index] : kNoPropertyHeader;
}

const PropertyHeader* ICompoundProperty::getPropertyHeader(const std::string& name) const
{
    for (size_t i = 0; i < getNumProperties(); ++i)
        if (mProperty->subHeaders[i].name == name) return &mProperty->subHeaders[i];
    return nullptr;
}

PropertyData* ICompoundProperty::getSubProperty(size_t index) const
{
    return mProperty ? mArchive->Sub(*mProperty, index) : nullptr;
}

PropertyData* ICompoundProperty::getSubProperty(const std::string& name) const
{
    for (size_t i = 0; i < getNumProperties(); ++i)
        if (mProperty->subHeaders[i].name == name) return getSubProperty(i);
    return nullptr;
}

ISampledPropertyT::ISampledPropertyT(const ICompoundProperty& parent, const std::string& name, PropertyType type)
    : ISampledPropertyT(parent.getArchiveData(), parent.getSubProperty(name), type)
{
}

ISampledPropertyT::ISampledPropertyT(std::shared_ptr<ArchiveData> archive, PropertyData* property, PropertyType type)
    : IBasePropertyT(std::move(archive), property && property->header.type == type ? property : nullptr)
{
    if (!mProperty) mArchive.reset();
}

size_t ISampledPropertyT::getNumSamples() const { return mProperty ? size_t(mProperty->header.nextSampleIndex) : 0; }

bool ISampledPropertyT::isConstant() const { return !mProperty || mProperty->header.firstChangedIndex == 0; }

TimeSamplingPtr ISampledPropertyT::getTimeSampling() const { return mProperty ? mProperty->sampling : nullptr; }

index_t ISampledPropertyT::getIndex(const ISampleSelector& selector) const
{
    return mProperty ? selector.getIndex(mProperty->sampling, index_t(mProperty->header.nextSampleIndex)) : 0;
}

bool ISampledPropertyT::sampleWords(index_t index, uint64_t& data, uint64_t* dims) const
{
    if (!mProperty || mProperty->header.nextSampleIndex == 0) return false;
    const uint64_t stored = StoredSampleIndex(mProperty->header, uint64_t(index));
    const uint64_t at = dims ? stored * 2 : stored;
    if (at + (dims ? 1 : 0) >= mProperty->words.size()) return false;
    data = mProperty->words[size_t(at)];
    if (dims) *dims = mProperty->words[size_t(at) + 1];
    return Ogawa::IsData(data) && (!dims || Ogawa::IsData(*dims));
}

namespace {

// The stored block's payload size (behind the digest); false for a block too short to hold one.
bool PayloadSize(const Ogawa::File& file, uint64_t word, uint64_t& size)
{
    if (!file.DataSize(word, size)) return false;
    if (size == 0) return true;
    if (size < kSampleKeyBytes) return false;
    size -= kSampleKeyBytes;
    return true;
}

bool ReadPayload(const Ogawa::File& file, uint64_t word, std::vector<uint8_t>& bytes)
{
    uint64_t size = 0;
    if (!PayloadSize(file, word, size)) return false;
    bytes.resize(size_t(size));
    return size == 0 || file.ReadData(word, kSampleKeyBytes, bytes.data(), size);
}

bool IsText(PlainOldDataType pod) { return pod == kStringPOD || pod == kWstringPOD; }

} // namespace

bool IScalarProperty::getBytes(const ISampleSelector& selector, std::vector<uint8_t>& bytes) const
{
    bytes.clear();
    uint64_t word = 0;
    if (!sampleWords(getIndex(selector), word, nullptr) || !ReadPayload(mArchive->file, word, bytes)) return false;
    const DataType& type = getDataType();
    return IsText(type.getPod()) || bytes.size() == type.getNumBytes();
}

bool IScalarProperty::getDoubles(const ISampleSelector& selector, std::vector<double>& values) const
{
    values.clear();
    const DataType& type = getDataType();
    std::vector<uint8_t> bytes;
    if ((type.getPod() != kFloat32POD && type.getPod() != kFloat64POD) || !getBytes(selector, bytes)) return false;
    values.resize(type.getExtent());
    for (size_t i = 0; i < values.size(); ++i) {
        if (type.getPod() == kFloat32POD) {
            float f;
            std::memcpy(&f, bytes.data() + i * 4, 4);
            values[i] = f;
        } else {
            std::memcpy(&values[i], bytes.data() + i * 8, 8);
        }
    }
    return true;
}

IStringProperty::IStringProperty(const ICompoundProperty& parent, const std::string& name) : IScalarProperty(parent, name)
{
    if (mProperty && mProperty->header.dataType.getPod() != kStringPOD) {
        mProperty = nullptr;
        mArchive.reset();
    }
}

bool IStringProperty::getValue(const ISampleSelector& selector, std::string& value) const
{
    value.clear();
    std::vector<uint8_t> bytes;
    if (!valid() || !getBytes(selector, bytes)) return false;
    const auto end = std::find(bytes.begin(), bytes.end(), uint8_t(0));
    value.assign(bytes.begin(), end);
    return true;
}

IWstringProperty::IWstringProperty(const ICompoundProperty& parent, const std::string& name)
    : IScalarProperty(parent, name)
{
    if (mProperty && mProperty->header.dataType.getPod() != kWstringPOD) {
        mProperty = nullptr;
        mArchive.reset();
    }
}

bool IWstringProperty::getValue(const ISampleSelector& selector, std::u32string& value) const
{
    value.clear();
    std::vector<uint8_t> bytes;
    if (!valid() || !getBytes(selector, bytes)) return false;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        const char32_t c = char32_t(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | uint32_t(bytes[i + 3]) << 24);
        if (c == 0) break;
        value.push_back(c);
    }
    return true;
}

bool IArrayProperty::getDimensions(const ISampleSelector& selector, Dimensions& dims, uint64_t& count) const
{
    dims.clear();
    count = 0;
    uint64_t data = 0, shape = 0, payload = 0, shapeSize = 0;
    if (!mProperty) return false;
    const Ogawa::File& file = mArchive->file;
    if (!sampleWords(getIndex(selector), data, &shape) || !PayloadSize(file, data, payload) ||
        !file.DataSize(shape, shapeSize))
        return false;
    const DataType& type = getDataType();
    if (IsText(type.getPod())) {
        // Texts are counted by their terminators; their stored width is not the table's.
        std::vector<uint8_t> bytes;
        if (!ReadPayload(file, data, bytes)) return false;
        const size_t unit = type.getPod() == kStringPOD ? 1 : 4;
        for (size_t i = 0; i + unit <= bytes.size(); i += unit) {
            bool zero = true;
            for (size_t k = 0; k < unit; ++k) zero = zero && bytes[i + k] == 0;
            if (zero) ++count;
        }
        dims.push_back(count);
        return true;
    }
    const uint64_t element = type.getNumBytes();
    if (element == 0) return false;
    if (shapeSize == 0) {
        if (payload % element) return false;
        count = payload / element;
        dims.push_back(count);
        return true;
    }
    if (shapeSize % 8 || shapeSize > 8 * 64) return false;
    std::vector<uint8_t> raw(static_cast<size_t>(shapeSize));
    if (!file.ReadData(shape, 0, raw.data(), shapeSize)) return false;
    uint64_t product = 1;
    for (size_t r = 0; r < raw.size() / 8; ++r) {
        uint64_t d = 0;
        for (int i = 7; i >= 0; --i) d = d << 8 | raw[r * 8 + size_t(i)];
        dims.push_back(d);
        if (d != 0 && product > UINT64_MAX / d) return false;
        product *= d;
    }
    if (product > payload / element || product * element != payload) return false;
    count = product;
    return true;
}

bool IArrayProperty::readInto(const ISampleSelector& selector, void* out, uint64_t count) const
{
    Dimensions dims;
    uint64_t stored = 0, data = 0, shape = 0;
    if (!out || IsText(getDataType().getPod()) || !getDimensions(selector, dims, stored) || stored != count) return false;
    if (!sampleWords(getIndex(selector), data, &shape)) return false;
    return count == 0 || mArchive->file.ReadData(data, kSampleKeyBytes, out, count * getDataType().getNumBytes());
}

bool IArrayProperty::getBytes(const ISampleSelector& selector, std::vector<uint8_t>& bytes, uint64_t& count,
                              uint64_t limit) const
{
    bytes.clear();
    Dimensions dims;
    if (IsText(getDataType().getPod()) || !getDimensions(selector, dims, count) || count > limit) return false;
    bytes.resize(size_t(count * getDataType().getNumBytes()));
    return readInto(selector, bytes.data(), count);
}

bool IArrayProperty::getStrings(const ISampleSelector& selector, std::vector<std::string>& values) const
{
    values.clear();
    uint64_t data = 0, shape = 0;
    std::vector<uint8_t> bytes;
    if (!mProperty || getDataType().getPod() != kStringPOD || !sampleWords(getIndex(selector), data, &shape) ||
        !ReadPayload(mArchive->file, data, bytes))
        return false;
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == 0) {
            values.emplace_back(reinterpret_cast<const char*>(bytes.data() + start), i - start);
            start = i + 1;
        }
    return true;
}

// ---- Archives ----------------------------------------------------------------------------------

bool IArchive::valid() const { return mData && mData->errorLog.empty() && mData->top; }

IObject IArchive::getTop() const { return valid() ? IObject(mData, mData->top.get()) : IObject(); }

const std::string& IArchive::getName() const { return mData ? mData->name : kNoText; }

int32_t IArchive::getArchiveVersion() const { return valid() ? mData->libraryVersion : 0; }

const MetaData& IArchive::getPropertiesMetaData() const { return valid() ? mData->metaData : kNoMetaData; }

size_t IArchive::getNumTimeSamplings() const { return valid() ? mData->samplings.size() : 0; }

TimeSamplingPtr IArchive::getTimeSampling(size_t index) const
{
    return valid() && index < mData->samplings.size() ? mData->samplings[index] : nullptr;
}

const std::string& IArchive::getErrorLog() const { return mData ? mData->errorLog : kNoText; }

uint64_t IArchive::getSize() const { return mData ? mData->file.Size() : 0; }

void GetArchiveInfo(const IArchive& archive, std::string& applicationWriter, std::string& alembicVersion,
                    uint32_t& apiVersion, std::string& dateWritten, std::string& userDescription)
{
    const MetaData& metaData = archive.getPropertiesMetaData();
    applicationWriter = metaData.get("_ai_Application");
    alembicVersion = metaData.get("_ai_AlembicVersion");
    apiVersion = uint32_t(archive.getArchiveVersion());
    dateWritten = metaData.get("_ai_DateWritten");
    userDescription = metaData.get("_ai_Description");
}

} // namespace Alembic::Abc

namespace Alembic::AbcCoreFactory {

namespace {

// The first eight bytes of every HDF5 file.
constexpr uint8_t kHdf5Signature[8] = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n'};

Abc::IArchive OpenArchive(std::shared_ptr<Ogawa::Source> source, const std::string& name, IFactory::CoreType& type,
                          Abc::ErrorHandler::Policy policy)
{
    type = IFactory::kUnknown;
    auto data = std::make_shared<Abc::ArchiveData>();
    data->name = name;
    uint8_t signature[8] = {};
    if (!source) {
        data->errorLog = "The archive could not be opened";
    } else if (source->Size() >= 8 && source->Read(0, signature, 8) &&
               std::memcmp(signature, kHdf5Signature, 8) == 0) {
        data->errorLog = "Alembic archives of the HDF5 layout are not supported";
    } else if (!data->file.Open(std::move(source))) {
        data->errorLog = "The file is not an archive of the Ogawa layout";
    } else if (data->Load()) {
        type = IFactory::kOgawa;
    }
    Abc::IArchive archive(data);
    archive.setErrorHandlerPolicy(policy);
    return archive;
}

} // namespace

Abc::IArchive IFactory::getArchive(const std::string& fileName, CoreType& type) const
{
    return OpenArchive(Ogawa::Source::OpenFile(fileName.c_str()), fileName, type, mPolicy);
}

Abc::IArchive IFactory::getArchive(const void* bytes, size_t size, CoreType& type) const
{
    return OpenArchive(Ogawa::Source::FromMemory(bytes, size), std::string(), type, mPolicy);
}

} // namespace Alembic::AbcCoreFactory
