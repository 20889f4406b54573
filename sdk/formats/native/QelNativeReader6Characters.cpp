// QelNativeReader6: character objects. Their links exist from the character's creation, with the
// properties that carry them; the file changes them in place.
#include "sdk/formats/native/QelNativeReader6.h"

#include "sdk/formats/native/QelNativeCharacterReading.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelCharacterLink.h"

bool QelNativeReader6::ReadCharacter(QelCharacter* character)
{
    QelNativeFile& file = *GetFile();
    static constexpr const char* kFlags[][2] = {
        {"CHARACTERIZE", "Characterize"}, {"LOCK_XFORM", "LockXForm"}, {"LOCK_PICK", "LockPick"}};
    for (const auto& flag : kFlags) {
        const bool value = file.ReadBoolField(flag[0], false);
        QelProperty property = character->FindProperty(flag[1]);
        if (property.IsValid()) property.Set(value);
    }
    QelReadNativeCharacterRecords(file, QelNativeCharacterForm::Character, true, [&](int nodeId) {
        QelCharacterLink* link = character->GetCharacterLink(nodeId);
        if (!link) return;
        QelReadNativeCharacterLinkFields(file, *link);
        QelStoreNativeCharacterLinkOffsets(*link);
    });
    return true;
}
