#include "sdk/formats/cache/alembic/QelAlembicImporter.h"

#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelClassId.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/core/QelTimeSpan.h"
#include "sdk/formats/cache/QelCache.h"
#include "sdk/formats/cache/alembic/QelAlembicMaterialImporter.h"
#include "sdk/formats/cache/alembic/QelAlembicMeshImporter.h"
#include "sdk/formats/cache/alembic/archive/AbcGeom.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/rigging/QelVertexCacheDeformer.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelSurfaceMaterial.h"

using namespace Alembic::Abc;
using namespace Alembic::AbcGeom;

namespace {

// The kind a property name gives a channel (exact whole names).
int ChannelKindOf(const std::string& name)
{
    if (name == "P") return kQelAlembicChannelPositions;
    if (name == "N") return kQelAlembicChannelNormals;
    if (name == "U") return kQelAlembicChannelUVs;
    return kQelAlembicChannelOther;
}

bool IsChannelProperty(const ISampledPropertyT& property)
{
    return property.valid() && !property.isConstant() && property.getNumSamples() > 1;
}

void FillFromType(QelAlembicChannel& channel, const DataType& type)
{
    channel.valuesPerPoint = type.getExtent();
    channel.bytesPerPoint = int(PODNumBytes(type.getPod())) * type.getExtent();
    channel.isFloat = type.getPod() == kFloat16POD || type.getPod() == kFloat32POD || type.getPod() == kFloat64POD;
}

} // namespace

QelAlembicImporter::QelAlembicImporter(bool buildHierarchy) : mBuildHierarchy(buildHierarchy)
{
    mMaterialImporter = QelNew<QelAlembicMaterialImporter>();
    mMeshImporter = QelNew<QelAlembicMeshImporter>();
}

QelAlembicImporter::~QelAlembicImporter()
{
    for (QelAlembicObjectHandle* handle : mHandles) {
        if (handle) QelDelete(handle->wrapper);
        QelDelete(handle);
    }
    for (QelAlembicChannelList* list : mChannelLists) {
        if (list)
            for (QelAlembicChannel* channel : list->channels) QelDelete(channel);
        QelDelete(list);
    }
    for (QelAlembicChannelRef* ref : mChannelRefs) QelDelete(ref);
    if (mMaterialImporter) mMaterialImporter->Clear();
    QelDelete(mMaterialImporter);
    QelDelete(mMeshImporter);
    mArchive.reset();
}

bool QelAlembicImporter::IsValid() const { return mArchive.valid(); }

bool QelAlembicImporter::Open(const char* fileName, int ogawaStreams)
{
    if (!fileName || !*fileName) return false;
    if (IsValid() && mFileName == fileName) return true;
    // One archive per importer: a second one would mix its objects into the first one's table.
    if (IsValid()) return false;
    Alembic::AbcCoreFactory::IFactory factory;
    factory.setOgawaNumStreams(size_t(ogawaStreams > 0 ? ogawaStreams : 1));
    factory.setPolicy(ErrorHandler::kQuietNoopPolicy);
    Alembic::AbcCoreFactory::IFactory::CoreType type;
    return Adopt(factory.getArchive(fileName, type), int(type), fileName);
}

bool QelAlembicImporter::OpenFromMemory(const void* bytes, size_t size)
{
    if (IsValid()) return false;
    Alembic::AbcCoreFactory::IFactory factory;
    factory.setPolicy(ErrorHandler::kQuietNoopPolicy);
    Alembic::AbcCoreFactory::IFactory::CoreType type;
    return Adopt(factory.getArchive(bytes, size, type), int(type), "memory.abc");
}

bool QelAlembicImporter::Adopt(const IArchive& archive, int coreType, const char* name)
{
    mArchive = archive;
    mCoreType = coreType;
    if (!IsValid()) {
        mOpenError = archive.getErrorLog();
        return false;
    }
    mOpenError.clear();
    mFileName = name;
    std::string writer, version, date, description;
    Alembic::Abc::GetArchiveInfo(mArchive, writer, version, mApiVersion, date, description);
    mApplicationWriter = writer.c_str();
    mAlembicVersion = version.c_str();
    mDateWritten = date.c_str();
    mUserDescription = description.c_str();
    BuildObjectTable();
    return true;
}

void QelAlembicImporter::GetArchiveInfo(QelString& applicationWriter, QelString& alembicVersion, uint32_t& apiVersion,
                                        QelString& dateWritten, QelString& userDescription) const
{
    applicationWriter = mApplicationWriter;
    alembicVersion = mAlembicVersion;
    apiVersion = mApiVersion;
    dateWritten = mDateWritten;
    userDescription = mUserDescription;
}

const QelAlembicObjectHandle* QelAlembicImporter::GetHandle(int index) const
{
    return index >= 0 && size_t(index) < mHandles.size() ? mHandles[size_t(index)] : nullptr;
}

// ---- Object table ------------------------------------------------------------------------------

void QelAlembicImporter::BuildObjectTable()
{
    const IObject top = mArchive.getTop();
    int counter = 0;
    for (size_t i = 0; i < top.getNumChildren(); ++i) CollectObjects(top.getChild(i), counter);
    mChannelLists.resize(mHandles.size(), nullptr);
    for (size_t i = 0; i < mHandles.size(); ++i) {
        QelAlembicChannelList* list = QelNew<QelAlembicChannelList>();
        if (!list) continue;
        list->handle = mHandles[i];
        mChannelLists[i] = list;
        BuildChannels(*list);
    }
}

void QelAlembicImporter::CollectObjects(const IObject& object, int& counter)
{
    if (!object.valid()) return;
    if (QelAlembicKindOf(object.getHeader()) != QelAlembicKind::None) {
        QelAlembicObjectHandle* handle = QelNew<QelAlembicObjectHandle>();
        // A table entry that cannot be made leaves the object out, as if it were not importable.
        if (handle && QelAlembicObject::Create(handle, object) && handle->wrapper) {
            mHandles.push_back(handle);
            mNameIndex.emplace(object.getFullName(), counter);
            mReaderIndex.emplace(object.getPtr(), counter);
            counter += 1;
        } else {
            QelDelete(handle);
        }
    }
    for (size_t i = 0; i < object.getNumChildren(); ++i) CollectObjects(object.getChild(i), counter);
}

QelAlembicObjectHandle* QelAlembicImporter::FindHandle(const IObject& object) const
{
    const auto found = mReaderIndex.find(object.getPtr());
    return found == mReaderIndex.end() ? nullptr : mHandles[size_t(found->second)];
}

// ---- Scene import ------------------------------------------------------------------------------

bool QelAlembicImporter::ImportScene(QelScene* scene)
{
    if (!scene) return false;
    mRootNode = scene->GetRootNode();
    const QelString base = QelPathUtils::GetFileName(mFileName, true);
    mCache = QelCache::Create(scene, (base + "Cache").Buffer());
    if (mCache) {
        const QelString relative =
            QelPathUtils::GetRelativeFilePath(QelPathUtils::GetFolderName(mFileName) + "/", mFileName);
        mCache->SetCacheFileName(relative, mFileName, nullptr);
        mCache->SetCacheFileType(QelCache::kFileTypeAlembic, nullptr);
    }
    const IObject top = mArchive.getTop();
    for (size_t i = 0; i < top.getNumChildren(); ++i) ImportObjectTree(top.getChild(i), mRootNode, scene);
    if (mNoAnimatedGeometry && mCache) {
        mCache->Destroy(false);
        mCache = nullptr;
    }
    // An archive without objects spans nothing: 0 to 0 rather than an inverted range.
    QelTime start(mHandles.empty() ? 0 : QelTime::kInfinite);
    QelTime stop(mHandles.empty() ? 0 : QelTime::kMinusInfinite);
    for (QelAlembicObjectHandle* handle : mHandles) {
        const QelTime s = handle->wrapper->GetStartTime(), e = handle->wrapper->GetStopTime();
        if (s < start) start = s;
        if (e > stop) stop = e;
        AssignMaterial(handle);
    }
    QelAnimStack* stack = QelAnimStack::CreateInContainer(scene, base.Buffer());
    QelAnimLayer* layer = nullptr;
    if (stack) {
        stack->SetLocalTimeSpan(QelTimeSpan(start, stop));
        stack->SetReferenceTimeSpan(QelTimeSpan(start, stop));
        layer = QelAnimLayer::CreateInContainer(stack, "BaseLayer");
    }
    int64_t budget = KeyBudget(mArchive.getSize());
    for (QelAlembicObjectHandle* handle : mHandles) {
        const auto node = mNodeOfHandle.find(handle);
        if (node == mNodeOfHandle.end() || handle->wrapper->GetKind() != QelAlembicKind::Xform) continue;
        AnimateNodeTransform(start, stop, handle->wrapper->GetObject(), node->second, layer, &budget);
    }
    return true;
}

void QelAlembicImporter::ImportObjectTree(const IObject& object, QelNode* parentNode, QelScene* scene)
{
    if (!object.valid()) return;
    QelAlembicObjectHandle* handle = FindHandle(object);
    QelObject* result = ImportObject(object, parentNode, scene);
    if (handle && result) handle->result = result;
    if (result && QelAlembicKindOf(object.getHeader()) != QelAlembicKind::Material)
        parentNode = static_cast<QelNode*>(result);
    for (size_t i = 0; i < object.getNumChildren(); ++i) ImportObjectTree(object.getChild(i), parentNode, scene);
}

QelObject* QelAlembicImporter::ImportObject(const IObject& object, QelNode* parentNode, QelScene* scene)
{
    const QelAlembicKind kind = QelAlembicKindOf(object.getHeader());
    if (kind == QelAlembicKind::None) return nullptr;
    if (kind == QelAlembicKind::Material)
        return mMaterialImporter ? mMaterialImporter->ImportMaterial(object, scene, 0.0) : nullptr;
    QelAlembicObjectHandle* handle = FindHandle(object);
    if (!parentNode || !handle) return nullptr;
    QelNode* node = QelNode::CreateInContainer(scene, object.getName().c_str());
    if (!node) return nullptr;
    parentNode->AddChild(node);
    SetNodeTransform(node, object, 0.0);
    mNodeOfHandle[handle] = node;

    QelMesh* mesh = nullptr;
    if (kind == QelAlembicKind::PolyMesh && mMeshImporter) {
        mesh = mMeshImporter->ImportPolyMesh(object, scene, 0.0);
        if (mesh) node->SetNodeAttribute(mesh);
    }
    if (!mesh || !mCache || !handle->wrapper->IsAnimated()) return node;
    mNoAnimatedGeometry = false;
    const QelAlembicObject& wrapper = *handle->wrapper;
    auto makeDeformer = [&](const std::string& property) {
        if (property == ".selfBnds") return;
        const QelString channel = QelString(object.getFullName().c_str()) + "[" + property.c_str() + "]";
        QelVertexCacheDeformer* deformer = QelVertexCacheDeformer::CreateInContainer(scene, object.getName().c_str());
        if (!deformer) return;
        deformer->SetCache(mCache);
        const int type = ChannelKindOf(property);
        // The viewer plays every type outside 0-4 as positions: anything else stays inactive.
        const bool active = type != kQelAlembicChannelOther;
        deformer->Active.Set(active);
        deformer->ChannelName.Set(channel);
        deformer->ChannelType.Set(&type, kQelValueInteger, true);
        if (QelGeometry* geometry = node->GetGeometry()) geometry->AddDeformer(deformer);
    };
    for (int i = 0; i < wrapper.GetScalarPropertyCount(); ++i) {
        const IScalarProperty p = wrapper.GetScalarProperty(i);
        if (IsChannelProperty(p)) makeDeformer(p.getName());
    }
    for (int i = 0; i < wrapper.GetArrayPropertyCount(); ++i) {
        const IArrayProperty p = wrapper.GetArrayProperty(i);
        if (IsChannelProperty(p)) makeDeformer(p.getName());
    }
    return node;
}

void QelAlembicImporter::AssignMaterial(QelAlembicObjectHandle* handle)
{
    const IScalarProperty assign = handle->wrapper->FindScalarProperty(".material.assign");
    if (!assign.valid() || !mMaterialImporter) return;
    std::string path;
    if (!IStringProperty(assign.getParent(), assign.getName()).getValue(ISampleSelector(index_t(0)), path)) return;
    QelSurfaceMaterial* material = mMaterialImporter->FindMaterial(path);
    QelNode* node = QelCast<QelNode>(handle->result);
    if (!material || !node) return;
    node->AddMaterial(material);
    QelMesh* mesh = QelCast<QelMesh>(node->GetNodeAttribute());
    if (!mesh) return;
    QelLayerElement* element = mesh->GetElementMaterial(0);
    if (!element) element = mesh->CreateElementMaterial();
    if (!element) return;
    element->SetMappingMode(QelMappingMode::AllSame);
    element->SetReferenceMode(QelReferenceMode::IndexToDirect);
    element->GetIndexArray()->Add(0);
}

// ---- Cache channels ----------------------------------------------------------------------------

void QelAlembicImporter::BuildChannels(QelAlembicChannelList& list)
{
    const QelAlembicObjectHandle* handle = list.handle;
    if (!handle || !handle->wrapper) return;
    const QelAlembicObject& wrapper = *handle->wrapper;
    for (int i = 0; i < wrapper.GetScalarPropertyCount(); ++i) {
        const IScalarProperty p = wrapper.GetScalarProperty(i);
        if (!IsChannelProperty(p)) continue;
        QelAlembicChannel* channel = QelNew<QelAlembicChannel>();
        if (!channel) continue;
        channel->propertyIndex = i;
        channel->name = p.getName().c_str();
        FillFromType(*channel, p.getDataType());
        list.channels.push_back(channel);
    }
    const IPolyMesh mesh(wrapper.GetObject());
    for (int i = 0; i < wrapper.GetArrayPropertyCount(); ++i) {
        const IArrayProperty p = wrapper.GetArrayProperty(i);
        if (!IsChannelProperty(p)) continue;
        QelAlembicChannel* channel = QelNew<QelAlembicChannel>();
        if (!channel) continue;
        channel->propertyIndex = i;
        channel->isArray = true;
        channel->name = p.getName().c_str();
        FillFromType(*channel, p.getDataType());
        channel->kind = ChannelKindOf(p.getName());
        uint64_t count = 0;
        const IPolyMeshSchema& schema = mesh.getSchema();
        // The reads fill the schema's values into a buffer sized by this property's type: the two
        // must agree.
        auto fits = [&](uint8_t extent) { return mesh.valid() && p.getDataType() == DataType(kFloat32POD, extent); };
        if (channel->kind == kQelAlembicChannelPositions && fits(3)) {
            channel->decoded = std::make_shared<IArrayProperty>(schema.getPositionsProperty());
            if (QelAlembicMeshImporter::CountOf(schema.getPositionsProperty(), 0.0, count) && count <= INT32_MAX)
                channel->pointCount = int(count);
        } else if (channel->kind == kQelAlembicChannelNormals && fits(3)) {
            channel->decoded = std::make_shared<IGeomParam>(schema.getNormalsParam());
            if (QelAlembicMeshImporter::NormalsAccepted(schema.getNormalsParam()) &&
                schema.getNormalsParam().countIndices(ISampleSelector(0.0), count) && count <= INT32_MAX)
                channel->pointCount = int(count);
        } else if (channel->kind == kQelAlembicChannelUVs && fits(2)) {
            channel->decoded = std::make_shared<IGeomParam>(schema.getUVsParam());
            if (schema.getUVsParam().countValues(ISampleSelector(0.0), count) && count <= INT32_MAX)
                channel->pointCount = int(count);
        }
        list.channels.push_back(channel);
    }
}

bool QelAlembicImporter::FindChannel(const char* name, int& channel)
{
    channel = 0;
    if (!name || !*name) return false;
    std::string objectName = name, propertyName;
    const size_t open = objectName.rfind('['), close = objectName.rfind(']');
    if (open != std::string::npos && close != std::string::npos) {
        propertyName = close > open ? objectName.substr(open + 1, close - open - 1) : std::string();
        objectName = objectName.substr(0, open);
    }
    const auto found = mNameIndex.find(objectName);
    if (found == mNameIndex.end() || found->second < 0 || size_t(found->second) >= mHandles.size()) return false;
    mCurrentObject = found->second;
    int channelIndex = -1;
    if (const QelAlembicChannelList* list = mChannelLists[size_t(mCurrentObject)])
        for (size_t i = 0; i < list->channels.size(); ++i)
            if (list->channels[i] && list->channels[i]->name == propertyName.c_str()) {
                channelIndex = int(i);
                break;
            }
    for (size_t i = 0; i < mChannelRefs.size(); ++i)
        if (mChannelRefs[i] && mChannelRefs[i]->objectIndex == mCurrentObject &&
            mChannelRefs[i]->channelIndex == channelIndex) {
            channel = int(i);
            return true;
        }
    QelAlembicChannelRef* ref = QelNew<QelAlembicChannelRef>();
    if (!ref) return false;
    ref->objectIndex = mCurrentObject;
    ref->channelIndex = channelIndex;
    mChannelRefs.push_back(ref);
    channel = int(mChannelRefs.size() - 1);
    return true;
}

QelAlembicChannel* QelAlembicImporter::Select(int channel)
{
    int channelIndex = -1;
    if (unsigned(channel) < mChannelRefs.size() && mChannelRefs[size_t(channel)]) {
        mCurrentObject = mChannelRefs[size_t(channel)]->objectIndex;
        channelIndex = mChannelRefs[size_t(channel)]->channelIndex;
    }
    if (mCurrentObject < 0 || size_t(mCurrentObject) >= mChannelLists.size()) return nullptr;
    const QelAlembicChannelList* list = mChannelLists[size_t(mCurrentObject)];
    if (!list || unsigned(channelIndex) >= list->channels.size()) return nullptr;
    return list->channels[size_t(channelIndex)];
}

int QelAlembicImporter::GetChannelCount() const
{
    if (mCurrentObject < 0 || size_t(mCurrentObject) >= mChannelLists.size() || !mChannelLists[size_t(mCurrentObject)])
        return 0;
    return int(mChannelLists[size_t(mCurrentObject)]->channels.size());
}

int QelAlembicImporter::GetChannelSampleCount(int channel)
{
    const QelAlembicChannel* record = Select(channel);
    if (!record) return 0;
    const QelAlembicObject* wrapper = mHandles[size_t(mCurrentObject)]->wrapper;
    const size_t samples = record->isArray ? wrapper->GetArrayProperty(record->propertyIndex).getNumSamples()
                                           : wrapper->GetScalarProperty(record->propertyIndex).getNumSamples();
    return samples > size_t(INT32_MAX) ? INT32_MAX : int(samples);
}

bool QelAlembicImporter::GetChannelName(int channel, QelString& name)
{
    const QelAlembicChannel* record = Select(channel);
    if (!record) return false;
    name = record->name;
    return true;
}

void QelAlembicImporter::GetChannelTimeRange(int channel, QelTime& start, QelTime& stop)
{
    if (!Select(channel)) return;
    const QelAlembicObject* wrapper = mHandles[size_t(mCurrentObject)]->wrapper;
    start = wrapper->GetStartTime();
    stop = wrapper->GetStopTime();
}

int QelAlembicImporter::GetChannelBytesPerPoint(int channel)
{
    const QelAlembicChannel* record = Select(channel);
    return record ? record->bytesPerPoint : 0;
}

int QelAlembicImporter::GetChannelValuesPerPoint(int channel)
{
    const QelAlembicChannel* record = Select(channel);
    return record ? record->valuesPerPoint : 0;
}

int QelAlembicImporter::GetChannelPointCount(int channel)
{
    const QelAlembicChannel* record = Select(channel);
    return record ? record->pointCount : 0;
}

bool QelAlembicImporter::IsChannelFloat(int channel)
{
    const QelAlembicChannel* record = Select(channel);
    return record && record->isFloat;
}

bool QelAlembicImporter::ReadChannelSample(int channel, float* buffer, unsigned pointCount, const QelTime& time)
{
    const QelAlembicChannel* record = Select(channel);
    if (!record || !record->decoded || !buffer) return false;
    const double seconds = time.GetSeconds();
    switch (record->kind) {
    case kQelAlembicChannelPositions:
        return QelAlembicMeshImporter::ReadPoints(*static_cast<const IArrayProperty*>(record->decoded.get()), buffer,
                                                  pointCount, seconds);
    case kQelAlembicChannelNormals: {
        const IGeomParam& normals = *static_cast<const IGeomParam*>(record->decoded.get());
        return QelAlembicMeshImporter::NormalsAccepted(normals) &&
               normals.readExpanded(ISampleSelector(seconds), buffer, pointCount);
    }
    case kQelAlembicChannelUVs:
        return static_cast<const IGeomParam*>(record->decoded.get())->readValues(ISampleSelector(seconds), buffer, pointCount);
    default: return false;
    }
}
