// QelNativeReader6: the connections section. Objects are named by their full file names, properties
// by hierarchical names; a link that names something missing is skipped.
#include "sdk/formats/native/QelNativeReader6.h"

#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeReader6Impl.h"
#include "sdk/formats/native/QelNativeRecordReading.h"
#include "sdk/rigging/QelDeformer.h"
#include "sdk/rigging/QelGeometryWeightedMap.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNodeAttribute.h"
#include "sdk/shading/QelTexture.h"

#include <cstring>

namespace {

enum class Link6Kind { None, OO, PO, OP, PP, EP };

// The kind compares on its two letters and the end of the text.
Link6Kind Link6KindOf(const char* word)
{
    if (!word || std::strlen(word) != 2) return Link6Kind::None;
    if (std::strcmp(word, "OO") == 0 || std::strcmp(word, "OD") == 0) return Link6Kind::OO;
    if (std::strcmp(word, "PO") == 0) return Link6Kind::PO;
    if (std::strcmp(word, "OP") == 0) return Link6Kind::OP;
    if (std::strcmp(word, "PP") == 0) return Link6Kind::PP;
    if (std::strcmp(word, "EP") == 0) return Link6Kind::EP;
    return Link6Kind::None;
}

} // namespace

void QelNativeReader6::RedirectToNodeAttribute(QelObject* source, QelObject*& destination)
{
    QelNode* node = QelCast<QelNode>(destination);
    if (!source || !node) return;
    const bool attributeSide = QelCast<QelDeformer>(source) || QelCast<QelGeometryWeightedMap>(source) ||
                               (QelCast<QelTexture>(source) && (node->GetLight() || node->GetCamera()));
    if (attributeSide) destination = node->GetNodeAttributeByIndex(0);
}

bool QelNativeReader6::ReadConnections(QelDocument* document)
{
    QelNativeFile& file = *GetFile();
    if (!file.BeginReadField("Connections")) return true;
    if (file.BeginReadBlock()) {
        while (file.BeginReadField("Connect")) {
            const Link6Kind kind = Link6KindOf(QelString(file.ReadString()).Left(31));
            QelObject* source = nullptr;
            QelObject* destination = nullptr;
            QelProperty sourceProperty;
            QelProperty destinationProperty;
            bool go = true;
            // Each text is copied before the next read reuses the file's buffer.
            auto next = [&file] { return QelString(file.ReadString()); };
            switch (kind) {
            case Link6Kind::OO:
                source = FindObject(next());
                go = source != nullptr;
                if (go) {
                    destination = FindObject(next());
                    RedirectToNodeAttribute(source, destination);
                }
                break;
            case Link6Kind::PO:
            case Link6Kind::PP: {
                source = FindObject(next());
                const QelString propertyName = next();
                if (source) sourceProperty = source->FindPropertyHierarchical(propertyName, true);
                go = sourceProperty.IsValid();
                if (!go) break;
                destination = FindObject(next());
                if (kind == Link6Kind::PP) {
                    const QelString destinationName = next();
                    if (destination) destinationProperty = destination->FindPropertyHierarchical(destinationName, true);
                    go = destinationProperty.IsValid();
                }
                break;
            }
            case Link6Kind::OP: {
                source = FindObject(next());
                destination = FindObject(next());
                const QelString propertyName = next();
                go = destination != nullptr;
                if (!go) break;
                if (propertyName == "Background Texture" || propertyName == "Foreground Texture") {
                    // A texture on a camera's node belongs to the camera.
                    RedirectToNodeAttribute(source, destination);
                    if (destination) destinationProperty = destination->FindPropertyHierarchical(propertyName, true);
                } else {
                    destinationProperty = destination->FindPropertyHierarchical(propertyName, true);
                    go = destinationProperty.IsValid();
                }
                break;
            }
            case Link6Kind::EP: {
                next();
                source = document;
                destination = FindObject(next());
                const QelString propertyName = next();
                if (destination) destinationProperty = destination->FindPropertyHierarchical(propertyName, true);
                go = destinationProperty.IsValid();
                break;
            }
            case Link6Kind::None: go = false; break;
            }
            if (go && source && destination)
                QelConnectNativeLink(*source, sourceProperty, *destination, destinationProperty);
            file.EndReadField();
        }
        file.EndReadBlock();
    }
    file.EndReadField();
    return true;
}
