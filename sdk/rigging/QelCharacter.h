// QelCharacter: the character rig. It binds up to 201 body parts, named by character node ids
// (0..200, grouped in 13 groups), to scene nodes, each binding carrying the body part's offsets
// and rotation-space data; it carries the solver settings as 236 properties, an input (another
// character or a control-set plug, the first source of "SourceObject") and its own control set.
// Nothing here solves the rig: characters are read, stored, copied, cloned and written.
// A character learns of its nodes in two consistent ways: its own link operations, and
// connections of a node as the source of the link property of an id (named "<node name>Link",
// user tag 1000 + id), which is how the file readers bind them. Every node held carries the
// back-record {character, 0, id, 0}; a node being destroyed clears its slots through them, so a
// character never keeps a destroyed node.
#pragma once

#include "sdk/rigging/QelCreateOfClass.h"
#include "sdk/rigging/QelCharacterLink.h"
#include "sdk/rigging/QelConstraint.h"
#include "sdk/rigging/QelControlSet.h"

// Input kinds answered by QelCharacter::GetInputType (0, an actor, only appears in files).
inline constexpr int kQelCharacterInputActor = 0;
inline constexpr int kQelCharacterInputCharacter = 1;
inline constexpr int kQelCharacterInputControlSet = 2;
inline constexpr int kQelCharacterInputNone = 4;

inline constexpr int kQelCharacterGroupCount = 13;
inline constexpr int kQelCharacterPropertyCount = 236;
inline constexpr int kQelCharacterParameterCount = 199;
// The version that marks the current convention of the four roll properties.
inline constexpr int kQelCharacterCurrentRollVersion = 460;

// One row of the solver-parameter table: the names the older character records use, mapped onto
// the properties that hold them (a Vector value property holds the parameter in one component).
struct QelCharacterParameter {
    const char* name;
    const char* modeProperty;  // null: none
    const char* valueProperty; // null: none (the parameter is a switch in its mode property)
    int component;
    int unit; // 0..6, carried for the native records
};

// The word lists of the character's Enum properties.
enum QelCharacterEnumWords : int {
    kQelCharacterWordsPosture,
    kQelCharacterWordsOffAutoUser,
    kQelCharacterWordsAutoUser,
    kQelCharacterWordsRollExtraction,
    kQelCharacterWordsFloorPivot,
    kQelCharacterWordsHipsTranslationMode,
    kQelCharacterWordsFootContactType,
    kQelCharacterWordsHandContactType,
    kQelCharacterWordsFingerContactMode,
    kQelCharacterWordsContactBehaviour,
    kQelCharacterWordsCount,
};

class QelCharacter : public QelConstraint {
public:
    static QelClassId ClassId;

    static QelCharacter* Create(QelManager* manager, const char* name)
    {
        return QelCreateOfClass<QelCharacter>(manager, name);
    }
    // Null for a null container or one without manager.
    static QelCharacter* CreateInContainer(QelObject* container, const char* name)
    {
        return QelCreateOfClassInContainer<QelCharacter>(container, name);
    }
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    // Virtual operations.
    QelClassId GetClassId() const override { return ClassId; }
    // From another character: names and values, each of its non-empty links' values (without
    // node), and its control set's settings and links (without nodes); effectors come empty and
    // auxiliary pivots are not copied.
    QelObject& Copy(const QelObject& other) override;
    // Type 0: a copy in the container whose control set takes this one's nodes mapped to their
    // clones (cloned now when the map has no clone for them yet); the links get their nodes when
    // the clone manager repeats the link-property connections. Other types as the base.
    QelObject* Clone(int cloneType, QelObject* container = nullptr, QelCloneMap* cloneMap = nullptr) const override;
    // Version 460, every link reset, an empty control set owned by this character, the 201 link
    // properties.
    void Construct(const QelObject* source) override;
    void ConstructProperties(bool first) override;
    // Reset (every node loses its records), then the object part.
    void Destruct(bool recursive) override;
    QelStringList GetTypeFlags() const override;
    // Keeps the links in step with their link properties and takes a plug or a character
    // connected as a source of the character as its input.
    bool ConnectNotify(const QelConnectEvent& event) override;
    int GetConstraintType() const override { return kQelConstraintCharacter; }

    // Links. Ids are taken as unsigned: a negative id is out of range.
    // False out of range. Stores the link's values (the handles stay); with update, the link
    // property is reconnected to the new node.
    bool SetCharacterLink(int nodeId, const QelCharacterLink& link, bool update = true);
    // False out of range or for an empty link; the values are copied out when link is given.
    bool GetCharacterLink(int nodeId, QelCharacterLink* link) const;
    // The stored link, for the readers to fill its value fields; null out of range.
    QelCharacterLink* GetCharacterLink(int nodeId);
    QelControlSet& GetControlSet() { return mControlSet; }
    const QelControlSet& GetControlSet() const { return mControlSet; }

    // Input: kind 1 a character, 2 a control-set plug; anything else, or an object of the wrong
    // class, changes nothing.
    void SetInput(int kind, QelObject* input);
    // 1, 2 or 4 (none, or a source of another class).
    int GetInputType() const;
    QelObject* GetInputObject() const;

    // Names, links and control set back to their initial state; the link properties stay.
    void Reset();
    // A node being destroyed clears the slot its back-record names (kinds 0 to 3).
    void ClearNodeSlot(int kind, int index, int subIndex);

    // Node ids and groups (QelCharacterNodeIds.cpp). The member accessors check nothing: callers
    // pass a group 0..12 and an index below its count.
    static int GetGroupMemberCount(int group);
    static int GetGroupMemberNodeId(int group, int index);
    static const char* GetGroupMemberName(int group, int index);
    static int GetGroupMemberVersion(int group, int index);
    // With limit, groups 0 to the given group are scanned, else all. Outputs written on success.
    static bool FindCharacterGroupIndexByName(const char* name, bool limit, int& group, int& index);
    static bool GetCharacterGroupIndexByNodeId(int nodeId, int& group, int& index);
    // Id 67 ("Reference", in no group) answers 4000 and "Reference".
    static bool GetCharacterGroupVersionByNodeId(int nodeId, int& version);
    static bool GetCharacterGroupNameByNodeId(int nodeId, const char*& name);
    static bool GetCharacterNodeIdByName(const char* name, int& nodeId);

    // Solver parameters (QelCharacterProperties.cpp).
    static int GetParameterCount() { return kQelCharacterParameterCount; }
    // No range check: callers loop from 0 to the count. Both mode outputs get the mode property.
    static void GetParameter(int index, const char** valueProperty, const char** modeProperty, int* unit,
                             int* component, const char** name, const char** modeProperty2);
    // The first row with exactly that name; outputs untouched when none.
    static void FindParameter(const char* name, const char** valueProperty, const char** modeProperty, int* unit,
                              int* component);
    static const QelCharacterParameter* FindParameterEntry(const char* name);
    static void AddEnumWords(QelProperty& property, QelCharacterEnumWords list);

    // Roll convention: below version 460 "LeftLegRoll", "RightLegRoll", "LeftForeArmRoll" and
    // "RightForeArmRoll" hold 100 minus their value (their animation too).
    bool HasLegacyRolls() const { return mVersion < kQelCharacterCurrentRollVersion; }
    // After reading: converts when below 460; the version then is 460.
    void ConvertLegacyRolls();
    // Before writing the older convention: the version becomes the value, then the rolls convert.
    void SetVersionAndConvertRolls(int version);
    // After such writing.
    void RestoreCurrentRolls() { ConvertLegacyRolls(); }
    void SetVersion(int version) { mVersion = version; }
    int GetVersion() const { return mVersion; }

    // The 236 character properties in creation order; invalid for an index out of range.
    QelProperty GetCharacterProperty(int index) const;

    QelProperty SourceObject;
    QelProperty DestinationObject;
    QelProperty Actor;
    QelProperty Character;
    QelProperty ControlSet;

protected:
    QelCharacter(QelManager* manager, const char* name) : QelConstraint(manager, name) {}
    ~QelCharacter() override = default;

private:
    // Stores the link's values at the id, moving the back-record to the new node.
    void StoreLink(int nodeId, const QelCharacterLink& link);
    // Static value and animation of one roll property become 100 - value (Bool: negated).
    void InvertRollProperty(const QelProperty& property);
    void InvertRolls();

    QelProperty mProperties[kQelCharacterPropertyCount];
    int mVersion = kQelCharacterCurrentRollVersion;
    QelCharacterLink mLinks[kQelCharacterNodeIdCount];
    // Set on a clone of a character whose input is a plug: the clone's control set is the
    // pattern's already, so the plug's clone, when the clone manager connects it, must not fill it
    // again from a plug whose own connections may not be repeated yet.
    bool mKeepControlSetOnPlug = false;
    // Held by value: it lives exactly as long as the character, and Destruct empties it.
    QelControlSet mControlSet;
};
