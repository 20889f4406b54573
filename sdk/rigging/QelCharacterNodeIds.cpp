#include "sdk/rigging/QelCharacter.h"

#include <cstring>

namespace {

struct QelCharacterGroupMember {
    int nodeId;
    const char* name;
    int version; // the solver version that added the member
};

// The thirteen groups in the order the native character records list them; the order inside a
// group is part of the data (it is not sorted by id).
constexpr QelCharacterGroupMember kGroup0[] = {
    {0, "Hips", 4000},
    {1, "LeftUpLeg", 4000},
    {2, "LeftLeg", 4000},
    {3, "LeftFoot", 4000},
    {5, "RightUpLeg", 4000},
    {6, "RightLeg", 4000},
    {7, "RightFoot", 4000},
    {9, "Spine", 4000},
    {12, "LeftArm", 4000},
    {13, "LeftForeArm", 4000},
    {14, "LeftHand", 4000},
    {16, "RightArm", 4000},
    {17, "RightForeArm", 4000},
    {18, "RightHand", 4000},
    {20, "Head", 4000},
};
constexpr QelCharacterGroupMember kGroup1[] = {
    {4, "LeftToeBase", 4000},
    {8, "RightToeBase", 4000},
    {11, "LeftShoulder", 4000},
    {15, "RightShoulder", 4000},
    {19, "Neck", 4000},
    {98, "LeftFingerBase", 4500},
    {99, "RightFingerBase", 4500},
    {199, "LeftShoulderExtra", 4500},
    {200, "RightShoulderExtra", 4500},
};
constexpr QelCharacterGroupMember kGroup2[] = {
    {10, "Spine1", 4000},
    {29, "Spine2", 4000},
    {30, "Spine3", 4000},
    {31, "Spine4", 4000},
    {32, "Spine5", 4000},
    {33, "Spine6", 4000},
    {34, "Spine7", 4000},
    {35, "Spine8", 4000},
    {36, "Spine9", 4000},
};
constexpr QelCharacterGroupMember kGroup3[] = {
    {21, "LeftUpLegRoll", 4000},
    {22, "LeftLegRoll", 4000},
    {23, "RightUpLegRoll", 4000},
    {24, "RightLegRoll", 4000},
    {25, "LeftArmRoll", 4000},
    {26, "LeftForeArmRoll", 4000},
    {27, "RightArmRoll", 4000},
    {28, "RightForeArmRoll", 4000},
    {88, "LeftUpLegRollEx", 4600},
    {89, "LeftLegRollEx", 4600},
    {90, "RightUpLegRollEx", 4600},
    {91, "RightLegRollEx", 4600},
    {93, "LeftForeArmRollEx", 4600},
    {92, "LeftArmRollEx", 4600},
    {95, "RightForeArmRollEx", 4600},
    {94, "RightArmRollEx", 4600},
};
constexpr QelCharacterGroupMember kGroup4[] = {
    {70, "HipsTranslation", 4000},
};
constexpr QelCharacterGroupMember kGroup5[] = {
    {37, "LeftHandThumb1", 4000},
    {38, "LeftHandThumb2", 4000},
    {39, "LeftHandThumb3", 4000},
    {40, "LeftHandIndex1", 4000},
    {41, "LeftHandIndex2", 4000},
    {42, "LeftHandIndex3", 4000},
    {43, "LeftHandMiddle1", 4000},
    {44, "LeftHandMiddle2", 4000},
    {45, "LeftHandMiddle3", 4000},
    {46, "LeftHandRing1", 4000},
    {47, "LeftHandRing2", 4000},
    {48, "LeftHandRing3", 4000},
    {49, "LeftHandPinky1", 4000},
    {50, "LeftHandPinky2", 4000},
    {51, "LeftHandPinky3", 4000},
    {109, "LeftInHandThumb", 4500},
    {110, "LeftHandThumb4", 4500},
    {111, "LeftInHandIndex", 4500},
    {112, "LeftHandIndex4", 4500},
    {113, "LeftInHandMiddle", 4500},
    {114, "LeftHandMiddle4", 4500},
    {115, "LeftInHandRing", 4500},
    {116, "LeftHandRing4", 4500},
    {117, "LeftInHandPinky", 4500},
    {118, "LeftHandPinky4", 4500},
    {119, "LeftInHandExtraFinger", 4500},
    {120, "LeftHandExtraFinger1", 4500},
    {121, "LeftHandExtraFinger2", 4500},
    {122, "LeftHandExtraFinger3", 4500},
    {123, "LeftHandExtraFinger4", 4500},
};
constexpr QelCharacterGroupMember kGroup6[] = {
    {52, "RightHandThumb1", 4000},
    {53, "RightHandThumb2", 4000},
    {54, "RightHandThumb3", 4000},
    {55, "RightHandIndex1", 4000},
    {56, "RightHandIndex2", 4000},
    {57, "RightHandIndex3", 4000},
    {58, "RightHandMiddle1", 4000},
    {59, "RightHandMiddle2", 4000},
    {60, "RightHandMiddle3", 4000},
    {61, "RightHandRing1", 4000},
    {62, "RightHandRing2", 4000},
    {63, "RightHandRing3", 4000},
    {64, "RightHandPinky1", 4000},
    {65, "RightHandPinky2", 4000},
    {66, "RightHandPinky3", 4000},
    {124, "RightInHandThumb", 4500},
    {125, "RightHandThumb4", 4500},
    {126, "RightInHandIndex", 4500},
    {127, "RightHandIndex4", 4500},
    {128, "RightInHandMiddle", 4500},
    {129, "RightHandMiddle4", 4500},
    {130, "RightInHandRing", 4500},
    {131, "RightHandRing4", 4500},
    {132, "RightInHandPinky", 4500},
    {133, "RightHandPinky4", 4500},
    {134, "RightInHandExtraFinger", 4500},
    {135, "RightHandExtraFinger1", 4500},
    {136, "RightHandExtraFinger2", 4500},
    {137, "RightHandExtraFinger3", 4500},
    {138, "RightHandExtraFinger4", 4500},
};
constexpr QelCharacterGroupMember kGroup7[] = {
    {71, "Props0", 4000},
    {72, "Props1", 4000},
    {73, "Props2", 4000},
    {74, "Props3", 4000},
    {75, "Props4", 4000},
};
constexpr QelCharacterGroupMember kGroup8[] = {
    {76, "GameModeParentLeftHipRoll", 4000},
    {77, "GameModeParentLeftKnee", 4000},
    {78, "GameModeParentLeftKneeRoll", 4000},
    {79, "GameModeParentRightHipRoll", 4000},
    {80, "GameModeParentRightKnee", 4000},
    {81, "GameModeParentRightKneeRoll", 4000},
    {82, "GameModeParentLeftShoulderRoll", 4000},
    {83, "GameModeParentLeftElbow", 4000},
    {84, "GameModeParentLeftElbowRoll", 4000},
    {85, "GameModeParentRightShoulderRoll", 4000},
    {86, "GameModeParentRightElbow", 4000},
    {87, "GameModeParentRightElbowRoll", 4000},
};
constexpr QelCharacterGroupMember kGroup9[] = {
    {100, "Neck1", 4500},
    {101, "Neck2", 4500},
    {102, "Neck3", 4500},
    {103, "Neck4", 4500},
    {104, "Neck5", 4500},
    {105, "Neck6", 4500},
    {106, "Neck7", 4500},
    {107, "Neck8", 4500},
    {108, "Neck9", 4500},
};
constexpr QelCharacterGroupMember kGroup10[] = {
    {139, "LeftInFootThumb", 4500},
    {140, "LeftFootThumb1", 4500},
    {141, "LeftFootThumb2", 4500},
    {142, "LeftFootThumb3", 4500},
    {143, "LeftFootThumb4", 4500},
    {144, "LeftInFootIndex", 4500},
    {145, "LeftFootIndex1", 4500},
    {146, "LeftFootIndex2", 4500},
    {147, "LeftFootIndex3", 4500},
    {148, "LeftFootIndex4", 4500},
    {149, "LeftInFootMiddle", 4500},
    {150, "LeftFootMiddle1", 4500},
    {151, "LeftFootMiddle2", 4500},
    {152, "LeftFootMiddle3", 4500},
    {153, "LeftFootMiddle4", 4500},
    {154, "LeftInFootRing", 4500},
    {155, "LeftFootRing1", 4500},
    {156, "LeftFootRing2", 4500},
    {157, "LeftFootRing3", 4500},
    {158, "LeftFootRing4", 4500},
    {159, "LeftInFootPinky", 4500},
    {160, "LeftFootPinky1", 4500},
    {161, "LeftFootPinky2", 4500},
    {162, "LeftFootPinky3", 4500},
    {163, "LeftFootPinky4", 4500},
    {164, "LeftInFootExtraFinger", 4500},
    {165, "LeftFootExtraFinger1", 4500},
    {166, "LeftFootExtraFinger2", 4500},
    {167, "LeftFootExtraFinger3", 4500},
    {168, "LeftFootExtraFinger4", 4500},
};
constexpr QelCharacterGroupMember kGroup11[] = {
    {169, "RightInFootThumb", 4500},
    {170, "RightFootThumb1", 4500},
    {171, "RightFootThumb2", 4500},
    {172, "RightFootThumb3", 4500},
    {173, "RightFootThumb4", 4500},
    {174, "RightInFootIndex", 4500},
    {175, "RightFootIndex1", 4500},
    {176, "RightFootIndex2", 4500},
    {177, "RightFootIndex3", 4500},
    {178, "RightFootIndex4", 4500},
    {179, "RightInFootMiddle", 4500},
    {180, "RightFootMiddle1", 4500},
    {181, "RightFootMiddle2", 4500},
    {182, "RightFootMiddle3", 4500},
    {183, "RightFootMiddle4", 4500},
    {184, "RightInFootRing", 4500},
    {185, "RightFootRing1", 4500},
    {186, "RightFootRing2", 4500},
    {187, "RightFootRing3", 4500},
    {188, "RightFootRing4", 4500},
    {189, "RightInFootPinky", 4500},
    {190, "RightFootPinky1", 4500},
    {191, "RightFootPinky2", 4500},
    {192, "RightFootPinky3", 4500},
    {193, "RightFootPinky4", 4500},
    {194, "RightInFootExtraFinger", 4500},
    {195, "RightFootExtraFinger1", 4500},
    {196, "RightFootExtraFinger2", 4500},
    {197, "RightFootExtraFinger3", 4500},
    {198, "RightFootExtraFinger4", 4500},
};
constexpr QelCharacterGroupMember kGroup12[] = {
    {68, "LeftFloorContact", 4000},
    {69, "RightFloorContact", 4000},
    {96, "LeftHandFloorContact", 4000},
    {97, "RightHandFloorContact", 4000},
};

struct Group {
    const QelCharacterGroupMember* members;
    int count;
};

template <size_t N> constexpr Group G(const QelCharacterGroupMember (&members)[N]) { return {members, int(N)}; }

constexpr Group kGroups[kQelCharacterGroupCount] = {
    G(kGroup0), G(kGroup1), G(kGroup2), G(kGroup3), G(kGroup4), G(kGroup5),  G(kGroup6),
    G(kGroup7), G(kGroup8), G(kGroup9), G(kGroup10), G(kGroup11), G(kGroup12),
};

// Id 67 belongs to no group.
constexpr int kReferenceId = 67;
constexpr const char* kReferenceName = "Reference";
constexpr int kReferenceVersion = 4000;

// The first member (groups 0..last, table order) the predicate accepts; null when none.
template <typename Match> const QelCharacterGroupMember* FindMember(int last, Match&& match, int* group, int* index)
{
    for (int g = 0; g <= last; ++g)
        for (int i = 0; i < kGroups[g].count; ++i)
            if (match(kGroups[g].members[i])) {
                if (group) *group = g;
                if (index) *index = i;
                return &kGroups[g].members[i];
            }
    return nullptr;
}

const QelCharacterGroupMember* FindById(int nodeId, int* group = nullptr, int* index = nullptr)
{
    return FindMember(kQelCharacterGroupCount - 1, [&](const QelCharacterGroupMember& m) { return m.nodeId == nodeId; },
                      group, index);
}

const QelCharacterGroupMember* FindByName(const char* name, int last, int* group = nullptr, int* index = nullptr)
{
    if (!name) return nullptr;
    return FindMember(last, [&](const QelCharacterGroupMember& m) { return std::strcmp(m.name, name) == 0; }, group,
                      index);
}

} // namespace

int QelCharacter::GetGroupMemberCount(int group) { return kGroups[group].count; }

int QelCharacter::GetGroupMemberNodeId(int group, int index) { return kGroups[group].members[index].nodeId; }

const char* QelCharacter::GetGroupMemberName(int group, int index) { return kGroups[group].members[index].name; }

int QelCharacter::GetGroupMemberVersion(int group, int index) { return kGroups[group].members[index].version; }

bool QelCharacter::FindCharacterGroupIndexByName(const char* name, bool limit, int& group, int& index)
{
    int last = kQelCharacterGroupCount - 1;
    if (limit) last = group < 0 ? -1 : (group < last ? group : last);
    int g = 0, i = 0;
    if (!FindByName(name, last, &g, &i)) return false;
    group = g;
    index = i;
    return true;
}

bool QelCharacter::GetCharacterGroupIndexByNodeId(int nodeId, int& group, int& index)
{
    int g = 0, i = 0;
    if (!FindById(nodeId, &g, &i)) return false;
    group = g;
    index = i;
    return true;
}

bool QelCharacter::GetCharacterGroupVersionByNodeId(int nodeId, int& version)
{
    if (const QelCharacterGroupMember* member = FindById(nodeId)) {
        version = member->version;
        return true;
    }
    if (nodeId != kReferenceId) return false;
    version = kReferenceVersion;
    return true;
}

bool QelCharacter::GetCharacterGroupNameByNodeId(int nodeId, const char*& name)
{
    if (const QelCharacterGroupMember* member = FindById(nodeId)) {
        name = member->name;
        return true;
    }
    if (nodeId != kReferenceId) return false;
    name = kReferenceName;
    return true;
}

bool QelCharacter::GetCharacterNodeIdByName(const char* name, int& nodeId)
{
    if (const QelCharacterGroupMember* member = FindByName(name, kQelCharacterGroupCount - 1)) {
        nodeId = member->nodeId;
        return true;
    }
    if (!name || std::strcmp(name, kReferenceName) != 0) return false;
    nodeId = kReferenceId;
    return true;
}
