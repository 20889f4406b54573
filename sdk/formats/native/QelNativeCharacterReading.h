// QelNativeCharacterReading: the link records of characters and control sets as the native readers
// of versions 5, 6 and 7 store them: single records naming one character node id, group records
// whose "LINK" fields name members of a group by name or by position, and the fields of one link
// (template name, offsets, rotation space). What a link record becomes (a new link, a link changed
// in place, a control-set link) is the caller's.
#pragma once

#include <functional>

class QelCharacterLink;
class QelNativeFile;

// Which records a block holds: a character's add the floor contacts and "PROPS".
enum class QelNativeCharacterForm { Character, ControlSet };

// Every single and group record of the current block, in their order; readLink is called with the
// node id while the link record's block is current. With lowerGroups, a group's named links are
// looked for in that group and the ones before it, the lowest first, and a match in an earlier
// group moves the rest of the list there; without it, only in the group itself.
void QelReadNativeCharacterRecords(QelNativeFile& file, QelNativeCharacterForm form, bool lowerGroups,
                                   const std::function<void(int nodeId)>& readLink);
// The "LINK" fields of one group record's block (its block current).
void QelReadNativeCharacterGroup(QelNativeFile& file, int group, bool lowerGroups,
                                 const std::function<void(int nodeId)>& readLink);
// The fields of a link record's block into link: "NAME" (when not empty), the translation,
// rotation, scaling and parent rotation offsets, and "ROTATIONSPACE", whose presence decides the
// link's rotation-space flag.
void QelReadNativeCharacterLinkFields(QelNativeFile& file, QelCharacterLink& link);
// The four offsets of a character's own link into its offset properties, where it has them.
void QelStoreNativeCharacterLinkOffsets(QelCharacterLink& link);
