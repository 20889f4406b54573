// Reads arbitrary bytes as a shader-implementation description named by a material, then walks
// what was read the way the viewer does and evaluates every binding operator.
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelScene.h"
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


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzScratch scratch("implfuzz", "in.xml");
    if (!scratch.WriteInput(data, size)) return 0;

    // A fresh manager per input: a description is read once per manager.
    QelManager* manager = QelManager::Create();
    FuzzCheck(manager != nullptr);
    QelScene* scene = QelScene::Create(manager, "Scene");
    scene->GetDocumentInfo()->DocumentUrl.Set(QelString((scratch.folder + "/scene.fbx").c_str()));
    QelSurfacePhong* material = QelSurfacePhong::CreateInContainer(scene, "Material");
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
    manager->Destroy();
    return 0;
}
