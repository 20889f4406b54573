// QelDocument::CreateMediaVideos: gives every media file that the document's file textures,
// lights and binding tables name a clip, so the native writers find all media among the
// document's clips.
#include "sdk/core/QelPath.h"
#include "sdk/object/QelVideo.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"
#include "sdk/shading/QelBindingTable.h"
#include "sdk/shading/QelFileTexture.h"

namespace {

// A clip in the document's manager (no container) with the names, connected as a source of the
// user's root property. A clip that cannot be connected is not left behind.
void DocumentMediaAttachVideo(QelManager* manager, QelObject& user, const char* videoName, const char* fileName,
                              const char* relativeFileName)
{
    QelVideo* video = QelVideo::Create(manager, videoName);
    if (!video) return;
    video->SetFileName(fileName);
    video->SetRelativeFileName(relativeFileName);
    if (!user.GetRootProperty().ConnectSourceObject(video)) video->Destroy();
}

} // namespace

void QelDocument::CreateMediaVideos()
{
    QelManager* manager = GetManager();
    if (!manager) return;

    // File textures. The count is read again each time: connecting a clip may bring it into the
    // document, though never as a texture.
    for (int i = 0; i < GetSourceObjectCount<QelFileTexture>(); ++i) {
        QelFileTexture* texture = GetSourceObject<QelFileTexture>(i);
        if (!texture || texture->IsAReference()) continue;
        const char* fileName = texture->GetFileName();
        const char* relativeFileName = texture->GetRelativeFileName();
        const QelString& mediaName = texture->GetMediaName();
        if (QelString::IsEmpty(fileName) && QelString::IsEmpty(relativeFileName) && mediaName.IsEmpty()) continue;
        if (texture->GetSourceObjectCount<QelVideo>() > 0) continue;
        // Copies: connecting the clip hands its names back to the texture.
        const QelString videoName = mediaName.IsEmpty() ? texture->GetNameAsString() : mediaName;
        const QelString absolute(fileName), relative(relativeFileName);
        DocumentMediaAttachVideo(manager, *texture, videoName.Buffer(), absolute.Buffer(), relative.Buffer());
    }

    // Nodes whose light names a file.
    for (int i = 0; i < GetSourceObjectCount<QelNode>(); ++i) {
        QelNode* node = GetSourceObject<QelNode>(i);
        if (!node || node->IsAReference()) continue;
        QelLight* light = node->GetLight();
        if (!light || light->IsAReference()) continue;
        const QelString path = light->FileName.Get<QelString>();
        if (path.IsEmpty() || node->GetSourceObjectCount<QelVideo>() > 0) continue;
        const QelString videoName = QelPathUtils::GetFileName(path.Buffer(), true);
        DocumentMediaAttachVideo(manager, *node, videoName.Buffer(), path.Buffer(), nullptr);
    }

    // Binding tables with a description: the clip feeds "DescAbsoluteURL" and joins the
    // document itself, since a property connection does not make it a member.
    for (int i = 0; i < GetSourceObjectCount<QelBindingTable>(); ++i) {
        QelBindingTable* table = GetSourceObject<QelBindingTable>(i);
        if (!table) continue;
        const QelString absolute = table->DescAbsoluteURL.Get<QelString>();
        const QelString relative = table->DescRelativeURL.Get<QelString>();
        if (absolute.IsEmpty() && relative.IsEmpty()) continue;
        if (table->DescAbsoluteURL.GetSourceObjectCount(QelVideo::ClassId) > 0) continue;
        QelVideo* video = QelVideo::Create(manager, table->GetName());
        if (!video) continue;
        video->SetFileName(absolute.Buffer());
        video->SetRelativeFileName(relative.Buffer());
        if (!table->DescAbsoluteURL.ConnectSourceObject(video)) {
            video->Destroy();
            continue;
        }
        if (!IsMember(video)) AddMember(video);
    }
}
