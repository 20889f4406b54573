// QelNativeReader7: the records that carry nothing but their property block (some after a
// version field), and the animation curve, whose keys follow its property block.
#include "sdk/formats/native/QelNativeReader7.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/scene/QelGlobalSettings.h"

bool QelNativeReader7::ReadAnimationStack(QelObject* stack) { return ReadObjectProperties(stack); }

bool QelNativeReader7::ReadAnimationLayer(QelObject* layer) { return ReadObjectProperties(layer); }

bool QelNativeReader7::ReadAnimationCurveNode(QelObject* curveNode) { return ReadObjectProperties(curveNode); }

void QelNativeReader7::ReadAnimationCurve(QelObject* curve)
{
    if (ReadObjectProperties(curve))
        if (QelAnimCurve* animationCurve = QelCast<QelAnimCurve>(curve)) animationCurve->RetrieveRecord(GetFile(), mStatus);
}

bool QelNativeReader7::ReadSceneReference(QelObject* reference) { return ReadObjectProperties(reference); }

bool QelNativeReader7::ReadDocument(QelObject* document)
{
    GetFile()->ReadIntField("Version", 100);
    return ReadObjectProperties(document);
}

bool QelNativeReader7::ReadCollection(QelObject* collection)
{
    GetFile()->ReadIntField("Version", 100);
    return ReadObjectProperties(collection);
}

bool QelNativeReader7::ReadVersionAndProperties(QelObject* object, const char* versionField, int defaultVersion)
{
    GetFile()->ReadIntField(versionField, defaultVersion);
    ReadObjectProperties(object);
    return true;
}

bool QelNativeReader7::ReadGlobalSettings(QelGlobalSettings* settings)
{
    return ReadVersionAndProperties(settings, "Version", 1000);
}

bool QelNativeReader7::ReadGenericNode(QelObject* node) { return ReadVersionAndProperties(node, "Version", 100); }
