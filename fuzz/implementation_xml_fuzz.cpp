// Reads arbitrary bytes as a shader-implementation description named by a material, then walks
// what was read the way the viewer does and evaluates every binding operator. Set-up is made once:
// a run costs its read, not a manager.
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/shading/QelBindingOperator.h"
#include "sdk/shading/QelBindingTable.h"
#include "sdk/shading/QelImplementation.h"
#include "sdk/shading/QelShaderImplementation.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "sdk/object/QelDataType.h"

#include "fuzz/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>


namespace {

struct ImplementationSetUp {
    FuzzScratch scratch{"implfuzz", "in.xml"};
    QelManager* manager = QelManager::Create();
    ImplementationSetUp() { FuzzCheck(manager != nullptr); }
    ~ImplementationSetUp() { manager->Destroy(); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One manager for every run; a description is read once per manager, so each run clears the
    // objects (the implementation read among them) the run before made.
    static ImplementationSetUp setUp;
    if (!setUp.scratch.WriteInput(data, size)) return 0;

    QelManager* manager = setUp.manager;
    // A plain document: the description is found through its folder, and a scene's producer
    // cameras would cost every run more than the read.
    QelDocument* document = QelDocument::Create(manager, "Scene");
    FuzzCheck(document != nullptr);
    if (!document->GetDocumentInfo()) document->SetDocumentInfo(QelDocumentInfo::Create(manager, ""));
    FuzzCheck(document->GetDocumentInfo() != nullptr);
    document->GetDocumentInfo()->DocumentUrl.Set(QelString((setUp.scratch.folder + "/scene.fbx").c_str()));
    QelSurfacePhong* material = QelSurfacePhong::CreateInContainer(document, "Material");
    QelProperty kind = QelProperty::Create(material, QelGetStandardDataType(kQelDataTypeZString),
                                           kQelImplementationHLSL, "");
    kind.Set(QelString("in.xml"));

    QelImplementation* implementation = QelFindImplementation(material, kQelImplementationHLSL);
    if (implementation) {
        FuzzCheck(QelFindImplementation(material, kQelImplementationHLSL) == implementation);
        if (const QelBindingTable* root = implementation->GetRootTable()) {
            for (uint64_t i = 0; i < root->GetEntryCount(); ++i)
                material->FindPropertyHierarchical(root->GetEntry(i).GetSource());
        }
        for (int i = 0; i < implementation->GetRootProperty().GetSourceObjectCount(QelBindingOperator::ClassId); ++i) {
            const QelBindingOperator* op = static_cast<const QelBindingOperator*>(
                implementation->GetRootProperty().GetSourceObject(QelBindingOperator::ClassId, i));
            QelValueType type = kQelValueUndefined;
            void* value = nullptr;
            if (op->Evaluate(material, &type, &value)) QelBindingOperator::FreeValue(type, value);
        }
    }
    manager->ClearObjects();
    return 0;
}
