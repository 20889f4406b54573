// QelNativeWriter5: construction, the own file, the standalone write with its scene preparation
// for the oldest version name, and the export driver.
#include "sdk/formats/native/QelNativeWriter5.h"

#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/formats/native/QelFileHeaderInfo.h"
#include "sdk/formats/native/QelNativeExportOptions.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeNameStrategy5.h"
#include "sdk/animation/QelAnimCurve.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelGeometryConverter.h"
#include "sdk/geometry/QelNurbs.h"
#include "sdk/geometry/QelNurbsSurface.h"
#include "sdk/io/QelExporter.h"
#include "sdk/io/QelIOBase.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/object/QelTakeInfo.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <clocale>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kOldestVersionName = "QEL53_KT55";
constexpr int kFileVersion5 = 5800;

// The exporter's header information, set up for a version-5 file; the fallback without exporter.
QelFileHeaderInfo* HeaderInfoFor5(QelIOBase* exporter, QelFileHeaderInfo& fallback)
{
    auto* owner = QelCast<QelExporter>(exporter);
    QelFileHeaderInfo* info = owner && owner->GetFileHeaderInfo() ? owner->GetFileHeaderInfo() : &fallback;
    info->mFileVersion = kFileVersion5;
    info->mCreationTimeStampValid = false;
    return info;
}

template <typename Visit> void ForEachNode(QelNode* node, Visit visit)
{
    if (!node) return;
    QelArray<QelNode*> pending;
    pending.Add(node);
    while (pending.GetCount() > 0) {
        QelNode* current = pending.RemoveLast();
        visit(current);
        for (int c = current->GetChildCount() - 1; c >= 0; --c)
            if (QelNode* child = current->GetChild(c)) pending.Add(child);
    }
}

// The preparation of the oldest version name, recorded so that it can be undone: the nodes' own
// values and the transform animation as copies taken before, the curve nodes the preparation
// made, the surfaces the NURBS stood in for, the pivot states and the names.
struct OldestPreparationRecord {
    struct Pivots {
        QelNode* node;
        int states[2];
    };
    struct Name {
        QelObject* object;
        QelString current;
        QelString initial;
    };
    // A transform property without a curve node in a stack's first layer before the preparation.
    struct Unanimated {
        QelAnimLayer* layer;
        QelNode* node;
        const char* property;
        bool animated; // the property's animated flag before
    };
    // An object of the scene and its copy outside it (a node, a curve node or a curve).
    struct Saved {
        QelObject* object;
        QelObject* copy;
    };
    // A transform curve node that was there, with the first curve of each of its channels.
    struct Animated {
        QelAnimCurveNode* curveNode;
        QelObject* copy;
        std::vector<QelAnimCurve*> curves;
    };
    // A NURBS surface the converted NURBS stood in for on its nodes.
    struct Surface {
        QelNodeAttribute* surface;
        QelNodeAttribute* nurbs;
        std::vector<QelNode*> nodes;
    };
    std::vector<Unanimated> unanimated;
    std::vector<Saved> nodes;
    std::vector<Animated> animated;
    std::vector<Saved> curves;
    std::vector<Surface> surfaces;
    QelArray<Pivots> pivots;
    QelArray<Name*> names;
    ~OldestPreparationRecord()
    {
        for (int i = 0; i < names.GetCount(); ++i) QelDelete(names[i]);
        for (const Saved& saved : nodes) saved.copy->Destroy();
        for (const Animated& saved : animated) saved.copy->Destroy();
        for (const Saved& saved : curves) saved.copy->Destroy();
    }
};

constexpr const char* kTransformProperties[] = {"Lcl Translation", "Lcl Rotation", "Lcl Scaling"};

// The first layer of every stack of the scene.
std::vector<QelAnimLayer*> FirstLayers(QelScene* scene)
{
    std::vector<QelAnimLayer*> layers;
    for (int i = 0, n = scene->GetSourceObjectCount<QelAnimStack>(); i < n; ++i) {
        QelAnimStack* stack = scene->GetSourceObject<QelAnimStack>(i);
        if (QelAnimLayer* layer = stack ? stack->GetLayer(0) : nullptr) layers.push_back(layer);
    }
    return layers;
}

// Destroys the curve node with every curve of its channels that nothing else uses.
void DestroyCurveNodeAndCurves(QelAnimCurveNode* curveNode)
{
    QelArray<QelAnimCurve*> curves;
    for (int c = 0; c < curveNode->GetChannelsCount(); ++c)
        for (int i = 0; i < curveNode->GetCurveCount(c); ++i)
            if (QelAnimCurve* curve = curveNode->GetCurve(c, i)) curves.Add(curve);
    curveNode->Destroy();
    for (int i = 0; i < curves.GetCount(); ++i)
        if (curves[i]->GetRootProperty().GetDstCount() <= 1) curves[i]->Destroy();
}

} // namespace

struct QelNativeWriter5::Preparation : OldestPreparationRecord {};

QelNativeWriter5::QelNativeWriter5(QelManager* manager, QelIOBase* exporter, int writerId, QelStatus* status)
    : QelWriter(manager, writerId, status), mExporter(exporter), mTextureFlags(20), mMaterialFlags(20)
{
    SetIOSettings(exporter ? exporter->GetIOSettings() : nullptr);
}

QelNativeWriter5::~QelNativeWriter5()
{
    if (mOwnFile) CloseOutputFile();
    ReleaseAnimatedFlags();
    ClearTakes();
    QelDelete(mPreparation);
}

bool QelNativeWriter5::GetOption(const char* path, bool defaultValue) const
{
    return mIOSettings ? mIOSettings->GetBoolProp(path, defaultValue) : defaultValue;
}

bool QelNativeWriter5::CheckDiskSpace()
{
    // In a caller's file the file layer reports its write errors into the caller's status.
    const QelStatus* fileStatus = mFile ? mFile->GetStatus() : nullptr;
    const bool failed = (mStatus && mStatus->GetCode() != kQelStatusSuccess) ||
                        (fileStatus && fileStatus != mStatus && fileStatus->GetCode() != kQelStatusSuccess);
    if (!failed) return true;
    if (mStatus) mStatus->SetCode(kQelStatusFailure, "Out of disk space");
    return false;
}

void QelNativeWriter5::WriteBanner(const char* title)
{
    mFile->WriteComment(title);
    mFile->WriteComment("----------------------------------------------------");
    mFile->WriteComment("");
}

void QelNativeWriter5::WriteDoubles(const char* name, std::initializer_list<double> values)
{
    mFile->BeginWriteField(name);
    for (double d : values) mFile->WriteDouble(d);
    mFile->EndWriteField();
}

void QelNativeWriter5::WriteRecordInts(const char* name, int count, const int* values)
{
    mFile->BeginWriteField(name);
    for (int i = 0; values && i < count; ++i) mFile->WriteInt(values[i]);
    mFile->EndWriteField();
}

void QelNativeWriter5::WriteRecordDoubles(const char* name, int count, const double* values)
{
    mFile->BeginWriteField(name);
    for (int i = 0; values && i < count; ++i) mFile->WriteDouble(values[i]);
    mFile->EndWriteField();
}

// ---- Own file ---------------------------------------------------------------------------------

bool QelNativeWriter5::CreateFileObject()
{
    if (!mOwnFile) {
        mOwnFile = QelNew<QelNativeFile>(mStatus);
        if (!mOwnFile) return false;
        mOwnFile->SetCacheSize(mIOSettings ? mIOSettings->GetIntProp(QelNativeExportOptions::kCacheSize, 8) : 8);
        // Version-5 files are written in the legacy layout.
        mOwnFile->SetNestedSceneMode(true);
        mOwnFile->SetVersion7Mode(false);
    }
    mFile = mOwnFile;
    return true;
}

bool QelNativeWriter5::CreateOutputFile(const char* path)
{
    if (!CreateFileObject()) return false;
    QelFileHeaderInfo fallback;
    QelFileHeaderInfo* info = HeaderInfoFor5(mExporter, fallback);
    const QelString full = QelPathUtils::Join(QelPathUtils::GetCurrentFolder(), path ? path : "", true);
    return mFile->ProjectCreateWithHeader(full, this, mFileMode == 1 || mFileMode == 2, mFileMode == 2, info);
}

bool QelNativeWriter5::CreateOutputStream(QelStream* stream, void* streamData)
{
    if (!CreateFileObject()) return false;
    QelFileHeaderInfo fallback;
    QelFileHeaderInfo* info = HeaderInfoFor5(mExporter, fallback);
    return mFile->ProjectCreateStreamWithHeader(stream, streamData, this, mFileMode == 1 || mFileMode == 2,
                                                mFileMode == 2, info);
}

bool QelNativeWriter5::CloseOutputFile()
{
    if (!mOwnFile) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure, "File not opened");
        return false;
    }
    const bool closed = mOwnFile->CloseProject();
    if (mFile == mOwnFile) mFile = nullptr;
    QelDelete(mOwnFile);
    mOwnFile = nullptr;
    return closed;
}

bool QelNativeWriter5::IsOutputFileOpen() { return mOwnFile != nullptr; }

// ---- Standalone write -------------------------------------------------------------------------

bool QelNativeWriter5::Write(QelDocument* document)
{
    if (!document) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure, "Invalid document handle");
        return false;
    }
    QelScene* scene = QelCast<QelScene>(document);
    if (!scene) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure, "Document not supported");
        return false;
    }
    // Numbers go to the file through locale-independent conversions; the switch keeps plug-ins'
    // hooks that format numbers on the same footing as the other writers.
    char saved[101] = {};
    if (const char* current = std::setlocale(LC_NUMERIC, nullptr)) std::strncpy(saved, current, 100);
    std::setlocale(LC_NUMERIC, "C");
    PrepareScene(scene);
    const bool result = Write(document, nullptr);
    RestoreScene(scene);
    std::setlocale(LC_NUMERIC, saved[0] ? saved : "C");
    return result;
}

bool QelNativeWriter5::PrepareScene(QelScene* scene)
{
    if (!scene || mFileExportVersion.IsEmpty() || mFileExportVersion != kOldestVersionName || mPreparation) return false;
    Preparation* record = QelNew<Preparation>();
    if (!record) return false;
    QelNode* root = scene->GetRootNode();
    QelAnimStack* stack = scene->GetCurrentAnimationStack();
    QelAnimLayer* layer = stack ? stack->GetLayer(0) : nullptr;
    const std::vector<QelAnimLayer*> layers = FirstLayers(scene);
    auto copyOf = [](QelObject* object) -> QelObject* {
        QelObject* copy = object->GetManager()->CreateObject(object->GetClassId(), "", nullptr);
        if (copy) copy->Copy(*object);
        return copy;
    };
    // Everything the conversions below may change is copied first.
    ForEachNode(root, [&](QelNode* node) {
        if (QelObject* copy = copyOf(node)) record->nodes.push_back({node, copy});
        for (QelAnimLayer* each : layers) {
            for (const char* name : kTransformProperties) {
                const QelProperty property = node->FindProperty(name);
                if (!property.IsValid()) continue;
                QelAnimCurveNode* curveNode = property.GetCurveNode(each, false);
                if (!curveNode) {
                    record->unanimated.push_back({each, node, name, property.GetFlag(kQelPropertyFlagAnimated)});
                    continue;
                }
                QelObject* copy = copyOf(curveNode);
                if (!copy) continue;
                OldestPreparationRecord::Animated saved{curveNode, copy, {}};
                for (int c = 0; c < curveNode->GetChannelsCount(); ++c) {
                    QelAnimCurve* curve = curveNode->GetCurve(c);
                    saved.curves.push_back(curve);
                    QelObject* curveCopy = curve ? copyOf(curve) : nullptr;
                    if (curveCopy) record->curves.push_back({curve, curveCopy});
                }
                record->animated.push_back(std::move(saved));
            }
        }
        // The oldest readers expect transform curve nodes on every node in the current take.
        for (const char* name : kTransformProperties) {
            const QelProperty property = node->FindProperty(name);
            if (layer && property.IsValid()) property.GetCurveNode(layer, true);
        }
        OldestPreparationRecord::Pivots pivots{node, {0, 0}};
        for (int set = 0; set < 2; ++set) {
            node->GetPivotState(set, pivots.states[set]);
            node->SetPivotState(set, 0);
        }
        record->pivots.Add(pivots);
    });
    // The pivots are baked into the animation and NURBS surfaces become NURBS: both keep what the
    // scene shows, in the terms the oldest readers know. Each surface stays aside, off its nodes,
    // for the restoration.
    if (root) root->ConvertPivotAnimationTree(nullptr, 1, GetExportValue(), true);
    QelGeometryConverter converter(GetManager());
    for (int i = 0; i < scene->GetNodeCount(); ++i) {
        QelNode* node = scene->GetNode(i);
        QelGeometry* geometry = node ? node->GetGeometry() : nullptr;
        if (!geometry || geometry->GetAttributeType() != QelAttributeType::NurbsSurface) continue;
        QelNurbs* nurbs = converter.NurbsSurfaceToNurbs(static_cast<QelNurbsSurface*>(geometry));
        if (!nurbs) continue;
        converter.TransferBlendShapeAnimation(scene, geometry, nurbs);
        OldestPreparationRecord::Surface surface{geometry, nurbs, {}};
        for (int h = 0; h < geometry->GetNodeCount(); ++h)
            if (QelNode* holder = geometry->GetNode(h)) surface.nodes.push_back(holder);
        for (QelNode* holder : surface.nodes) holder->SetNodeAttribute(nurbs);
        record->surfaces.push_back(std::move(surface));
    }
    const QelProperty& members = scene->GetRootProperty();
    for (int i = 0; i < members.GetSourceObjectCount(); ++i) {
        QelObject* object = members.GetSourceObject(i);
        auto* name = object ? QelNew<OldestPreparationRecord::Name>() : nullptr;
        if (!name) continue;
        *name = {object, QelString(object->GetName()), QelString(object->GetInitialName())};
        if (record->names.Add(name) < 0) QelDelete(name);
    }
    QelNativeNameStrategy5 names;
    names.EncodeScene(scene);
    QelDelete(mPreparation);
    mPreparation = record;
    return false;
}

bool QelNativeWriter5::RestoreScene(QelScene*)
{
    const bool asked = !mFileExportVersion.IsEmpty() && mFileExportVersion == kOldestVersionName;
    if (!mPreparation) return asked;
    Preparation* record = mPreparation;
    mPreparation = nullptr;
    for (int i = record->names.GetCount() - 1; i >= 0; --i) {
        OldestPreparationRecord::Name& name = *record->names[i];
        name.object->SetInitialName(name.initial);
        name.object->SetName(name.current);
    }
    QelGeometryConverter converter(GetManager());
    for (auto it = record->surfaces.rbegin(); it != record->surfaces.rend(); ++it) {
        for (QelNode* holder : it->nodes) holder->SetNodeAttribute(it->surface);
        converter.RemoveBlendShapes(static_cast<QelGeometry*>(it->nurbs), true);
        it->nurbs->Destroy();
    }
    // Curve nodes the preparation or the conversion made go with their curves; the animated flag
    // of their property comes back.
    for (auto it = record->unanimated.rbegin(); it != record->unanimated.rend(); ++it) {
        QelProperty property = it->node->FindProperty(it->property);
        if (!property.IsValid()) continue;
        if (QelAnimCurveNode* made = property.GetCurveNode(it->layer, false)) DestroyCurveNodeAndCurves(made);
        property.ModifyFlag(kQelPropertyFlagAnimated, it->animated);
    }
    // The curve nodes that were there get back their curves, keys and values.
    for (const OldestPreparationRecord::Animated& saved : record->animated) {
        QelAnimCurveNode* curveNode = saved.curveNode;
        for (int c = 0; c < curveNode->GetChannelsCount() && c < int(saved.curves.size()); ++c) {
            QelAnimCurve* now = curveNode->GetCurve(c);
            if (now == saved.curves[size_t(c)]) continue;
            if (now) {
                curveNode->DisconnectFromChannel(now, c);
                if (now->GetRootProperty().GetDstCount() <= 1) now->Destroy();
            }
            if (saved.curves[size_t(c)]) curveNode->ConnectToChannel(saved.curves[size_t(c)], c, true);
        }
        curveNode->Copy(*saved.copy);
    }
    for (const OldestPreparationRecord::Saved& saved : record->curves) saved.object->Copy(*saved.copy);
    for (const OldestPreparationRecord::Saved& saved : record->nodes) saved.object->Copy(*saved.copy);
    for (int i = 0; i < record->pivots.GetCount(); ++i)
        for (int set = 0; set < 2; ++set) record->pivots[i].node->SetPivotState(set, record->pivots[i].states[set]);
    QelDelete(record);
    return asked;
}

// ---- Driver -----------------------------------------------------------------------------------

void QelNativeWriter5::PrepareShapeNames(QelNode* node, QelScene* scene)
{
    if (!node) return;
    for (int c = 0; c < node->GetChildCount(); ++c) PrepareShapeNames(node->GetChild(c), scene);
    QelGeometry* geometry = node->GetGeometry();
    if (!geometry) return;
    geometry->ClearShapeNameRecords();
    QelArray<QelString*> names;
    scene->FillAnimStackNameArray(names);
    for (int i = 0; i < names.GetCount(); ++i) geometry->PrepareShapeNames(*names[i]);
    for (int i = 0; i < names.GetCount(); ++i) QelDelete(names[i]);
}

void QelNativeWriter5::RestoreShapeNames(QelNode* node, QelScene* scene)
{
    if (!node) return;
    for (int c = 0; c < node->GetChildCount(); ++c) RestoreShapeNames(node->GetChild(c), scene);
    QelGeometry* geometry = node->GetGeometry();
    if (!geometry) return;
    QelArray<QelString*> names;
    scene->FillAnimStackNameArray(names);
    for (int i = 0; i < names.GetCount(); ++i) geometry->RestoreShapeNames(*names[i]);
    for (int i = 0; i < names.GetCount(); ++i) QelDelete(names[i]);
    geometry->ClearShapeNameRecords();
}

bool QelNativeWriter5::Write(QelDocument* document, QelNativeFile* file)
{
    QelScene* scene = QelCast<QelScene>(document);
    if (!scene) return false;
    namespace O = QelNativeExportOptions;
    int mediaCount = 0;
    bool ok = true;
    QelNativeFile* previous = mFile;
    QelScene* previousScene = mScene;
    if (file) {
        mFile = file;
    } else if (!mOwnFile) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure, "File not created");
        ok = false;
    } else {
        mFile = mOwnFile;
    }
    mScene = scene;
    ClearTakes();
    PrepareShapeNames(scene->GetRootNode(), scene);
    if (ok) {
        auto step = [&](auto&& write) {
            if (!ok) return;
            write();
            ok = CheckDiskSpace();
        };
        if (GetOption(O::kTexture, true))
            step([&] { WriteMedia(scene, GetOption(O::kEmbedded, false), mediaCount); });
        step([&] { WriteCameraSwitcherSection(scene); });
        step([&] {
            CollectAnimatedFlags(scene);
            WriteModels(scene->GetRootNode());
        });
        step([&] { WritePassword(); });
        if (GetOption(O::kAnimation, true)) step([&] { WriteTakesSection(scene); });
        ReleaseAnimatedFlags();
        if (GetOption(O::kGobo, true)) step([&] { WriteGoboManager(scene); });
        if (GetOption(O::kCharacter, true)) step([&] { WriteCharacters(scene); });
        step([&] { WriteSceneGenericPersistence(scene); });
        if (GetOption(O::kCharacter, true)) step([&] { WriteConstraints(scene); });
        if (GetOption(O::kGlobalSettings, true)) step([&] {
                WriteGlobalLightSettings(scene);
                WriteRendererSettings(scene);
            });
        if (!file) {
            mFile->CloseSection();
            WriteSummary(scene, mediaCount);
        }
    }
    ReleaseAnimatedFlags();
    RestoreShapeNames(scene->GetRootNode(), scene);
    RestoreProducerCameras();
    ClearTakes();
    mFile = file ? previous : mFile;
    mScene = previousScene;
    return ok;
}

const QelTakeInfo* QelNativeWriter5::FindWrittenTake(const char* name) const
{
    for (int i = 0; i < mTakes.GetCount(); ++i)
        if (mTakes[i]->mName == name) return mTakes[i];
    return mScene ? mScene->GetTakeInfo(name) : nullptr;
}

void QelNativeWriter5::ClearTakes()
{
    for (int i = 0; i < mTakes.GetCount(); ++i) QelDelete(mTakes[i]);
    mTakes.Clear();
}
