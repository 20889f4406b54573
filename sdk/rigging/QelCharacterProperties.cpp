#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelCreateProperty.h"
#include "sdk/scene/QelScene.h"

#include <cstring>

namespace {

using namespace QelPropertyRowFlags;

struct WordList {
    const char* const* words;
    int count;
};

constexpr const char* kPosture[] = {"Biped", "Quadruped"};
constexpr const char* kOffAutoUser[] = {"Off", "Auto", "User"};
constexpr const char* kAutoUser[] = {"Auto", "User"};
constexpr const char* kRollExtraction[] = {"Relative", "Absolute"};
constexpr const char* kFloorPivot[] = {"Auto", "Ankle", "Toes"};
constexpr const char* kHipsTranslationMode[] = {"World Rigid", "Body Rigid"};
constexpr const char* kFootContactType[] = {"Normal", "Ankle", "ToeBase", "Hoof"};
constexpr const char* kHandContactType[] = {"Normal", "Wrist", "FingerBase", "Hoof"};
constexpr const char* kFingerContactMode[] = {"Sticky", "Spread", "Sticky & Spread"};
constexpr const char* kContactBehaviour[] = {"Never Sync", "Sync On Key", "Always Sync"};

template <size_t N> constexpr WordList W(const char* const (&words)[N]) { return {words, int(N)}; }

constexpr WordList kWordLists[kQelCharacterWordsCount] = {
    W(kPosture),          W(kOffAutoUser),         W(kAutoUser),         W(kRollExtraction),
    W(kFloorPivot),       W(kHipsTranslationMode), W(kFootContactType), W(kHandContactType),
    W(kFingerContactMode), W(kContactBehaviour),
};

constexpr int kNoWords = -1;

struct CharacterPropertyRow {
    const char* name;
    QelStandardDataType dataType;
    double value[3];
    QelPropertyFlags flags;
    int words; // a QelCharacterEnumWords, or kNoWords
};

// The 236 character properties in creation order: the vocabulary under which files store a
// character's settings.
constexpr CharacterPropertyRow kCharacterProperties[kQelCharacterPropertyCount] = {
    {"SourceObject", kQelDataTypeObject, {}, N, kNoWords},
    {"DestinationObject", kQelDataTypeObject, {}, N, kNoWords},
    {"Actor", kQelDataTypeObject, {}, N, kNoWords},
    {"Character", kQelDataTypeObject, {}, N, kNoWords},
    {"ControlSet", kQelDataTypeObject, {}, N, kNoWords},
    {"PullIterationCount", kQelDataTypeInteger, {10.0}, N, kNoWords},
    {"Posture", kQelDataTypeEnum, {0.0}, N, kQelCharacterWordsPosture},
    {"ForceActorSpace", kQelDataTypeBool, {0.0}, N, kNoWords},
    {"ScaleCompensation", kQelDataTypeNumber, {100.0}, A, kNoWords},
    {"ScaleCompensationMode", kQelDataTypeEnum, {1.0}, N, kQelCharacterWordsOffAutoUser},
    {"HipsHeightCompensation", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"HipsHeightCompensationMode", kQelDataTypeEnum, {1.0}, N, kQelCharacterWordsOffAutoUser},
    {"AnkleHeightCompensation", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"AnkleHeightCompensationMode", kQelDataTypeEnum, {1.0}, N, kQelCharacterWordsOffAutoUser},
    {"AnkleProximityCompensation", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"AnkleProximityCompensationMode", kQelDataTypeEnum, {1.0}, N, kQelCharacterWordsOffAutoUser},
    {"MassCenterCompensation", kQelDataTypeNumber, {80.0}, A, kNoWords},
    {"ApplyLimits", kQelDataTypeBool, {0.0}, N, kNoWords},
    {"ChestReduction", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"CollarReduction", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"NeckReduction", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"HeadReduction", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"ReachActorLeftAnkle", kQelDataTypeNumber, {100.0}, A, kNoWords},
    {"ReachActorRightAnkle", kQelDataTypeNumber, {100.0}, A, kNoWords},
    {"ReachActorLeftKnee", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"ReachActorRightKnee", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"ReachActorChest", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"ReachActorHead", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"ReachActorLeftWrist", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"ReachActorRightWrist", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"ReachActorLeftElbow", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"ReachActorRightElbow", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"ReachActorLeftFingerBase", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"ReachActorRightFingerBase", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"ReachActorLeftToesBase", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"ReachActorRightToesBase", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"ReachActorLeftFingerBaseRotation", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"ReachActorRightFingerBaseRotation", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"ReachActorLeftToesBaseRotation", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"ReachActorRightToesBaseRotation", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"ReachActorLeftAnkleRotation", kQelDataTypeNumber, {100.0}, A, kNoWords},
    {"ReachActorRightAnkleRotation", kQelDataTypeNumber, {100.0}, A, kNoWords},
    {"ReachActorHeadRotation", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"ReachActorLeftWristRotation", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"ReachActorRightWristRotation", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"ReachActorChestRotation", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"ReachActorLowerChestRotation", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"HipsTOffset", kQelDataTypeVector, {0.0, 0.0, 0.0}, A, kNoWords},
    {"ChestTOffset", kQelDataTypeVector, {0.0, 0.0, 0.0}, A, kNoWords},
    {"LeftUpLegRoll", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"LeftUpLegRollMode", kQelDataTypeBool, {1.0}, N, kNoWords},
    {"LeftLegRoll", kQelDataTypeNumber, {60.0}, A, kNoWords},
    {"LeftLegRollMode", kQelDataTypeBool, {1.0}, N, kNoWords},
    {"RightUpLegRoll", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"RightUpLegRollMode", kQelDataTypeBool, {1.0}, N, kNoWords},
    {"RightLegRoll", kQelDataTypeNumber, {60.0}, A, kNoWords},
    {"RightLegRollMode", kQelDataTypeBool, {1.0}, N, kNoWords},
    {"LeftArmRoll", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"LeftArmRollMode", kQelDataTypeBool, {1.0}, N, kNoWords},
    {"LeftForeArmRoll", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"LeftForeArmRollMode", kQelDataTypeBool, {1.0}, N, kNoWords},
    {"RightArmRoll", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"RightArmRollMode", kQelDataTypeBool, {1.0}, N, kNoWords},
    {"RightForeArmRoll", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"RightForeArmRollMode", kQelDataTypeBool, {1.0}, N, kNoWords},
    {"LeftUpLegRollEx", kQelDataTypeNumber, {40.0}, A, kNoWords},
    {"LeftUpLegRollExMode", kQelDataTypeBool, {1.0}, N, kNoWords},
    {"LeftLegRollEx", kQelDataTypeNumber, {80.0}, A, kNoWords},
    {"LeftLegRollExMode", kQelDataTypeBool, {1.0}, N, kNoWords},
    {"RightUpLegRollEx", kQelDataTypeNumber, {40.0}, A, kNoWords},
    {"RightUpLegRollExMode", kQelDataTypeBool, {1.0}, N, kNoWords},
    {"RightLegRollEx", kQelDataTypeNumber, {80.0}, A, kNoWords},
    {"RightLegRollExMode", kQelDataTypeBool, {1.0}, N, kNoWords},
    {"LeftArmRollEx", kQelDataTypeNumber, {40.0}, A, kNoWords},
    {"LeftArmRollExMode", kQelDataTypeBool, {1.0}, N, kNoWords},
    {"LeftForeArmRollEx", kQelDataTypeNumber, {40.0}, A, kNoWords},
    {"LeftForeArmRollExMode", kQelDataTypeBool, {1.0}, N, kNoWords},
    {"RightArmRollEx", kQelDataTypeNumber, {40.0}, A, kNoWords},
    {"RightArmRollExMode", kQelDataTypeBool, {1.0}, N, kNoWords},
    {"RightForeArmRollEx", kQelDataTypeNumber, {40.0}, A, kNoWords},
    {"RightForeArmRollExMode", kQelDataTypeBool, {1.0}, N, kNoWords},
    {"RollExtractionMode", kQelDataTypeEnum, {0.0}, N, kQelCharacterWordsRollExtraction},
    {"FootFloorContact", kQelDataTypeBool, {0.0}, N, kNoWords},
    {"FootAutomaticToes", kQelDataTypeBool, {0.0}, N, kNoWords},
    {"FootFloorPivot", kQelDataTypeEnum, {0.0}, N, kQelCharacterWordsFloorPivot},
    {"FootBottomToAnkle", kQelDataTypeNumber, {0.0}, N, kNoWords},
    {"FootBackToAnkle", kQelDataTypeNumber, {4.5}, N, kNoWords},
    {"FootMiddleToAnkle", kQelDataTypeNumber, {13.0}, N, kNoWords},
    {"FootFrontToMiddle", kQelDataTypeNumber, {7.0}, N, kNoWords},
    {"FootInToAnkle", kQelDataTypeNumber, {5.0}, N, kNoWords},
    {"FootOutToAnkle", kQelDataTypeNumber, {5.0}, N, kNoWords},
    {"FootContactSize", kQelDataTypeNumber, {100.0}, N, kNoWords},
    {"FootContactStiffness", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"FootFingerContactRollStiffness", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"HandFloorContact", kQelDataTypeBool, {0.0}, N, kNoWords},
    {"HandAutomaticFingers", kQelDataTypeBool, {0.0}, N, kNoWords},
    {"HandFloorPivot", kQelDataTypeEnum, {0.0}, N, kQelCharacterWordsFloorPivot},
    {"HandBottomToWrist", kQelDataTypeNumber, {0.0}, N, kNoWords},
    {"HandBackToWrist", kQelDataTypeNumber, {4.5}, N, kNoWords},
    {"HandMiddleToWrist", kQelDataTypeNumber, {13.0}, N, kNoWords},
    {"HandFrontToMiddle", kQelDataTypeNumber, {7.0}, N, kNoWords},
    {"HandInToWrist", kQelDataTypeNumber, {5.0}, N, kNoWords},
    {"HandOutToWrist", kQelDataTypeNumber, {5.0}, N, kNoWords},
    {"HandContactSize", kQelDataTypeNumber, {100.0}, N, kNoWords},
    {"HandContactStiffness", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"HandFingerContactRollStiffness", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"CtrlPullLeftToeBase", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"CtrlPullLeftFoot", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"CtrlPullLeftKnee", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"CtrlPullRightToeBase", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"CtrlPullRightFoot", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"CtrlPullRightKnee", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"CtrlPullLeftFingerBase", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"CtrlPullLeftHand", kQelDataTypeNumber, {100.0}, A, kNoWords},
    {"CtrlPullLeftElbow", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"CtrlPullRightFingerBase", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"CtrlPullRightHand", kQelDataTypeNumber, {100.0}, A, kNoWords},
    {"CtrlPullRightElbow", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"CtrlChestPullLeftHand", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"CtrlChestPullRightHand", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"CtrlPullHead", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"CtrlResistHipsPosition", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"CtrlEnforceGravity", kQelDataTypeNumber, {60.0}, A, kNoWords},
    {"CtrlResistHipsOrientation", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"CtrlResistChestPosition", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"CtrlResistChestOrientation", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"CtrlResistLeftCollar", kQelDataTypeNumber, {50.0}, A, kNoWords},
    {"CtrlResistRightCollar", kQelDataTypeNumber, {50.0}, A, kNoWords},
    {"CtrlResistLeftKnee", kQelDataTypeNumber, {50.0}, A, kNoWords},
    {"CtrlResistMaximumExtensionLeftKnee", kQelDataTypeNumber, {50.0}, A, kNoWords},
    {"CtrlResistCompressionFactorLeftKnee", kQelDataTypeNumber, {50.0}, A, kNoWords},
    {"CtrlResistRightKnee", kQelDataTypeNumber, {50.0}, A, kNoWords},
    {"CtrlResistMaximumExtensionRightKnee", kQelDataTypeNumber, {50.0}, A, kNoWords},
    {"CtrlResistCompressionFactorRightKnee", kQelDataTypeNumber, {50.0}, A, kNoWords},
    {"CtrlResistLeftElbow", kQelDataTypeNumber, {50.0}, A, kNoWords},
    {"CtrlResistMaximumExtensionLeftElbow", kQelDataTypeNumber, {50.0}, A, kNoWords},
    {"CtrlResistCompressionFactorLeftElbow", kQelDataTypeNumber, {50.0}, A, kNoWords},
    {"CtrlResistRightElbow", kQelDataTypeNumber, {50.0}, A, kNoWords},
    {"CtrlResistMaximumExtensionRightElbow", kQelDataTypeNumber, {50.0}, A, kNoWords},
    {"CtrlResistCompressionFactorRightElbow", kQelDataTypeNumber, {50.0}, A, kNoWords},
    {"CtrlSpineStiffness", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"CtrlNeckStiffness", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"MirrorMode", kQelDataTypeBool, {0.0}, N, kNoWords},
    {"ShoulderCorrection", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"LeftKneeKillPitch", kQelDataTypeBool, {0.0}, N, kNoWords},
    {"RightKneeKillPitch", kQelDataTypeBool, {0.0}, N, kNoWords},
    {"LeftElbowKillPitch", kQelDataTypeBool, {0.0}, N, kNoWords},
    {"RightElbowKillPitch", kQelDataTypeBool, {0.0}, N, kNoWords},
    {"HipsTranslationMode", kQelDataTypeEnum, {0.0}, N, kQelCharacterWordsHipsTranslationMode},
    {"WriteReference", kQelDataTypeBool, {0.0}, N, kNoWords},
    {"SyncMode", kQelDataTypeBool, {0.0}, H, kNoWords},
    {"Damping", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"OrientationDamping", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"OrientationDampingMode", kQelDataTypeEnum, {1.0}, N, kQelCharacterWordsOffAutoUser},
    {"DisplacementDamping", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"DisplacementDampingMode", kQelDataTypeEnum, {1.0}, N, kQelCharacterWordsOffAutoUser},
    {"DisplacementMemory", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"DisplacementMemoryMode", kQelDataTypeEnum, {0.0}, N, kQelCharacterWordsAutoUser},
    {"HipsDisplacementDamping", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"HipsDisplacementDampingMode", kQelDataTypeEnum, {0.0}, N, kQelCharacterWordsAutoUser},
    {"AnkleDisplacementDamping", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"AnkleDisplacementDampingMode", kQelDataTypeEnum, {0.0}, N, kQelCharacterWordsAutoUser},
    {"WristDisplacementDamping", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"WristDisplacementDampingMode", kQelDataTypeEnum, {0.0}, N, kQelCharacterWordsAutoUser},
    {"Stabilization", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"AnkleStabilizationTime", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"AnkleStabilizationTimeMode", kQelDataTypeEnum, {0.0}, N, kQelCharacterWordsAutoUser},
    {"AnkleStabilizationPerimeter", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"AnkleStabilizationPerimeterMode", kQelDataTypeEnum, {0.0}, N, kQelCharacterWordsAutoUser},
    {"AnkleStabilizationAngularPerimeter", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"AnkleStabilizationAngularPerimeterMode", kQelDataTypeEnum, {1.0}, N, kQelCharacterWordsOffAutoUser},
    {"AnkleStabilizationFloorProximity", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"AnkleStabilizationFloorProximityMode", kQelDataTypeEnum, {1.0}, N, kQelCharacterWordsOffAutoUser},
    {"AnkleStabilizationDamping", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"AnkleStabilizationDampingMode", kQelDataTypeEnum, {0.0}, N, kQelCharacterWordsOffAutoUser},
    {"AnkleStabilizationRecoveryTime", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"AnkleStabilizationRecoveryTimeMode", kQelDataTypeEnum, {1.0}, N, kQelCharacterWordsOffAutoUser},
    {"LeftHandThumbTip", kQelDataTypeNumber, {0.5}, N, kNoWords},
    {"LeftHandIndexTip", kQelDataTypeNumber, {0.5}, N, kNoWords},
    {"LeftHandMiddleTip", kQelDataTypeNumber, {0.5}, N, kNoWords},
    {"LeftHandRingTip", kQelDataTypeNumber, {0.5}, N, kNoWords},
    {"LeftHandPinkyTip", kQelDataTypeNumber, {0.5}, N, kNoWords},
    {"LeftHandExtraFingerTip", kQelDataTypeNumber, {0.5}, N, kNoWords},
    {"RightHandThumbTip", kQelDataTypeNumber, {0.5}, N, kNoWords},
    {"RightHandIndexTip", kQelDataTypeNumber, {0.5}, N, kNoWords},
    {"RightHandMiddleTip", kQelDataTypeNumber, {0.5}, N, kNoWords},
    {"RightHandRingTip", kQelDataTypeNumber, {0.5}, N, kNoWords},
    {"RightHandPinkyTip", kQelDataTypeNumber, {0.5}, N, kNoWords},
    {"RightHandExtraFingerTip", kQelDataTypeNumber, {0.5}, N, kNoWords},
    {"LeftFootThumbTip", kQelDataTypeNumber, {0.5}, N, kNoWords},
    {"LeftFootIndexTip", kQelDataTypeNumber, {0.5}, N, kNoWords},
    {"LeftFootMiddleTip", kQelDataTypeNumber, {0.5}, N, kNoWords},
    {"LeftFootRingTip", kQelDataTypeNumber, {0.5}, N, kNoWords},
    {"LeftFootPinkyTip", kQelDataTypeNumber, {0.5}, N, kNoWords},
    {"LeftFootExtraFingerTip", kQelDataTypeNumber, {0.5}, N, kNoWords},
    {"RightFootThumbTip", kQelDataTypeNumber, {0.5}, N, kNoWords},
    {"RightFootIndexTip", kQelDataTypeNumber, {0.5}, N, kNoWords},
    {"RightFootMiddleTip", kQelDataTypeNumber, {0.5}, N, kNoWords},
    {"RightFootRingTip", kQelDataTypeNumber, {0.5}, N, kNoWords},
    {"RightFootPinkyTip", kQelDataTypeNumber, {0.5}, N, kNoWords},
    {"RightFootExtraFingerTip", kQelDataTypeNumber, {0.5}, N, kNoWords},
    {"FingerSolving", kQelDataTypeBool, {1.0}, N, kNoWords},
    {"FootFingerContact", kQelDataTypeBool, {0.0}, N, kNoWords},
    {"FootContactType", kQelDataTypeEnum, {0.0}, N, kQelCharacterWordsFootContactType},
    {"FootFingerContactMode", kQelDataTypeEnum, {1.0}, N, kQelCharacterWordsFingerContactMode},
    {"HandFingerContact", kQelDataTypeBool, {0.0}, N, kNoWords},
    {"HandContactType", kQelDataTypeEnum, {0.0}, N, kQelCharacterWordsHandContactType},
    {"HandFingerContactMode", kQelDataTypeEnum, {1.0}, N, kQelCharacterWordsFingerContactMode},
    {"ContactBehaviour", kQelDataTypeEnum, {0.0}, N, kQelCharacterWordsContactBehaviour},
    {"ZeqVersion", kQelDataTypeNumber, {1.0}, N, kNoWords},
    {"Characterize", kQelDataTypeBool, {1.0}, N, kNoWords},
    {"LockXForm", kQelDataTypeBool, {0.0}, S, kNoWords},
    {"LockPick", kQelDataTypeBool, {0.0}, S, kNoWords},
    {"RealisticShoulder", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"CollarStiffnessX", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"CollarStiffnessY", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"CollarStiffnessZ", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"ExtraCollarRatio", kQelDataTypeNumber, {50.0}, A, kNoWords},
    {"LeftLegMaxExtensionAngle", kQelDataTypeNumber, {180.0}, A, kNoWords},
    {"RightLegMaxExtensionAngle", kQelDataTypeNumber, {180.0}, A, kNoWords},
    {"LeftArmMaxExtensionAngle", kQelDataTypeNumber, {180.0}, A, kNoWords},
    {"RightArmMaxExtensionAngle", kQelDataTypeNumber, {180.0}, A, kNoWords},
    {"StretchStartArmsAndLegs", kQelDataTypeNumber, {90.0}, A, kNoWords},
    {"StretchStopArmsAndLegs", kQelDataTypeNumber, {110.0}, A, kNoWords},
    {"SnSScaleArmsAndLegs", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"SnSReachLeftWrist", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"SnSReachRightWrist", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"SnSReachLeftAnkle", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"SnSReachRightAnkle", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"SnSScaleSpine", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"SnSScaleSpineChildren", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"SnSSpineFreedom", kQelDataTypeNumber, {10.0}, A, kNoWords},
    {"SnSReachChestEnd", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"SnSScaleNeck", kQelDataTypeNumber, {0.0}, A, kNoWords},
    {"SnSNeckFreedom", kQelDataTypeNumber, {10.0}, A, kNoWords},
    {"SnSReachHead", kQelDataTypeNumber, {0.0}, A, kNoWords},
};

// The solver-parameter table of the older character records, in row order: parameter name, mode
// property, value property, component, unit. "ShoulderCorrection" is there twice; lookups find the
// first.
constexpr QelCharacterParameter kParameters[kQelCharacterParameterCount] = {
    {"PullIterationCount", nullptr, "PullIterationCount", 0, 6},
    {"Posture", nullptr, "Posture", 0, 5},
    {"ForceActorSpace", "ForceActorSpace", nullptr, 0, 0},
    {"ScaleCompensation", "ScaleCompensationMode", "ScaleCompensation", 0, 6},
    {"HipsHeightCompensation", "HipsHeightCompensationMode", "HipsHeightCompensation", 0, 3},
    {"AnkleHeightCompensation", "AnkleHeightCompensationMode", "AnkleHeightCompensation", 0, 3},
    {"AnkleProximityCompensation", "AnkleProximityCompensationMode", "AnkleProximityCompensation", 0, 3},
    {"MassCenterCompensation", nullptr, "MassCenterCompensation", 0, 6},
    {"ApplyLimits", "ApplyLimits", nullptr, 0, 0},
    {"ChestReduction", nullptr, "ChestReduction", 0, 1},
    {"CollarReduction", nullptr, "CollarReduction", 0, 1},
    {"NeckReduction", nullptr, "NeckReduction", 0, 1},
    {"HeadReduction", nullptr, "HeadReduction", 0, 1},
    {"ParamFootContactStiffness", nullptr, "FootContactStiffness", 0, 1},
    {"ParamHandContactStiffness", nullptr, "HandContactStiffness", 0, 1},
    {"ParamFootFingerContactRollStiffness", nullptr, "FootFingerContactRollStiffness", 0, 1},
    {"ParamHandFingerContactRollStiffness", nullptr, "HandFingerContactRollStiffness", 0, 1},
    {"ReachActorLeftAnkle", nullptr, "ReachActorLeftAnkle", 0, 1},
    {"ReachActorRightAnkle", nullptr, "ReachActorRightAnkle", 0, 1},
    {"ReachActorLeftKnee", nullptr, "ReachActorLeftKnee", 0, 1},
    {"ReachActorRightKnee", nullptr, "ReachActorRightKnee", 0, 1},
    {"ReachActorChest", nullptr, "ReachActorChest", 0, 1},
    {"ReachActorHead", nullptr, "ReachActorHead", 0, 1},
    {"ReachActorLeftWrist", nullptr, "ReachActorLeftWrist", 0, 1},
    {"ReachActorRightWrist", nullptr, "ReachActorRightWrist", 0, 1},
    {"ReachActorLeftElbow", nullptr, "ReachActorLeftElbow", 0, 1},
    {"ReachActorRightElbow", nullptr, "ReachActorRightElbow", 0, 1},
    {"ReachActorRightFingerBase", nullptr, "ReachActorRightFingerBase", 0, 1},
    {"ReachActorLeftFingerBase", nullptr, "ReachActorLeftFingerBase", 0, 1},
    {"ReachActorRightToesBase", nullptr, "ReachActorRightToesBase", 0, 1},
    {"ReachActorLeftToesBase", nullptr, "ReachActorLeftToesBase", 0, 1},
    {"ReachActorRightFingerBaseRotation", nullptr, "ReachActorRightFingerBaseRotation", 0, 1},
    {"ReachActorLeftFingerBaseRotation", nullptr, "ReachActorLeftFingerBaseRotation", 0, 1},
    {"ReachActorRightToesBaseRotation", nullptr, "ReachActorRightToesBaseRotation", 0, 1},
    {"ReachActorLeftToesBaseRotation", nullptr, "ReachActorLeftToesBaseRotation", 0, 1},
    {"ReachActorLeftAnkleRotationRotation", nullptr, "ReachActorLeftAnkleRotation", 0, 1},
    {"ReachActorRightAnkleRotation", nullptr, "ReachActorRightAnkleRotation", 0, 1},
    {"ReachActorHeadRotation", nullptr, "ReachActorHeadRotation", 0, 1},
    {"ReachActorLeftWristRotation", nullptr, "ReachActorLeftWristRotation", 0, 1},
    {"ReachActorRightWristRotation", nullptr, "ReachActorRightWristRotation", 0, 1},
    {"ReachActorChestRotation", nullptr, "ReachActorChestRotation", 0, 1},
    {"ReachActorLowerChestRotation", nullptr, "ReachActorLowerChestRotation", 0, 1},
    {"HipsTOffsetX", nullptr, "HipsTOffset", 0, 3},
    {"HipsTOffsetY", nullptr, "HipsTOffset", 1, 3},
    {"HipsTOffsetZ", nullptr, "HipsTOffset", 2, 3},
    {"ChestTOffsetX", nullptr, "ChestTOffset", 0, 3},
    {"ChestTOffsetY", nullptr, "ChestTOffset", 1, 3},
    {"ChestTOffsetZ", nullptr, "ChestTOffset", 2, 3},
    {"LeftUpLegRollEx", "LeftUpLegRollExMode", "LeftUpLegRollEx", 0, 1},
    {"LeftLegRollEx", "LeftLegRollExMode", "LeftLegRollEx", 0, 1},
    {"RightUpLegRollEx", "RightUpLegRollExMode", "RightUpLegRollEx", 0, 1},
    {"RightLegRollEx", "RightLegRollExMode", "RightLegRollEx", 0, 1},
    {"LeftArmRollEx", "LeftArmRollExMode", "LeftArmRollEx", 0, 1},
    {"LeftForeArmRollEx", "LeftForeArmRollExMode", "LeftForeArmRollEx", 0, 1},
    {"RightArmRollEx", "RightArmRollExMode", "RightArmRollEx", 0, 1},
    {"RightForeArmRollEx", "RightForeArmRollExMode", "RightForeArmRollEx", 0, 1},
    {"LeftUpLegRoll", "LeftUpLegRollMode", "LeftUpLegRoll", 0, 1},
    {"LeftLegRoll", "LeftLegRollMode", "LeftLegRoll", 0, 1},
    {"RightUpLegRoll", "RightUpLegRollMode", "RightUpLegRoll", 0, 1},
    {"RightLegRoll", "RightLegRollMode", "RightLegRoll", 0, 1},
    {"LeftArmRoll", "LeftArmRollMode", "LeftArmRoll", 0, 1},
    {"LeftForeArmRoll", "LeftForeArmRollMode", "LeftForeArmRoll", 0, 1},
    {"RightArmRoll", "RightArmRollMode", "RightArmRoll", 0, 1},
    {"RightForeArmRoll", "RightForeArmRollMode", "RightForeArmRoll", 0, 1},
    {"FloorContact", "FootFloorContact", "FootFloorContact", 0, 0},
    {"AutomaticToes", "FootAutomaticToes", nullptr, 0, 0},
    {"RollExtractionMode", nullptr, "RollExtractionMode", 0, 5},
    {"FloorPivot", nullptr, "FootFloorPivot", 0, 5},
    {"FootBottomToAnkle", nullptr, "FootBottomToAnkle", 0, 3},
    {"FootBackToAnkle", nullptr, "FootBackToAnkle", 0, 3},
    {"FootMiddleToAnkle", nullptr, "FootMiddleToAnkle", 0, 3},
    {"FootFrontToMiddle", nullptr, "FootFrontToMiddle", 0, 3},
    {"FootInToAnkle", nullptr, "FootInToAnkle", 0, 3},
    {"FootOutToAnkle", nullptr, "FootOutToAnkle", 0, 3},
    {"ContactSize", nullptr, "FootContactSize", 0, 6},
    {"HandFloorContact", "HandFloorContact", "HandFloorContact", 0, 0},
    {"AutomaticFingers", "HandAutomaticFingers", nullptr, 0, 0},
    {"HandFloorPivot", nullptr, "HandFloorPivot", 0, 5},
    {"HandBottomToWrist", nullptr, "HandBottomToWrist", 0, 3},
    {"HandBackToWrist", nullptr, "HandBackToWrist", 0, 3},
    {"HandMiddleToWrist", nullptr, "HandMiddleToWrist", 0, 3},
    {"HandFrontToMiddle", nullptr, "HandFrontToMiddle", 0, 3},
    {"HandInToWrist", nullptr, "HandInToWrist", 0, 3},
    {"HandOutToWrist", nullptr, "HandOutToWrist", 0, 3},
    {"HandContactSize", nullptr, "HandContactSize", 0, 3},
    {"LeftHandThumbTip", nullptr, "LeftHandThumbTip", 0, 3},
    {"LeftHandIndexTip", nullptr, "LeftHandIndexTip", 0, 3},
    {"LeftHandMiddleTip", nullptr, "LeftHandMiddleTip", 0, 3},
    {"LeftHandRingTip", nullptr, "LeftHandRingTip", 0, 3},
    {"LeftHandPinkyTip", nullptr, "LeftHandPinkyTip", 0, 3},
    {"LeftHandExtraFingerTip", nullptr, "LeftHandExtraFingerTip", 0, 3},
    {"RightHandThumbTip", nullptr, "RightHandThumbTip", 0, 3},
    {"RightHandIndexTip", nullptr, "RightHandIndexTip", 0, 3},
    {"RightHandMiddleTip", nullptr, "RightHandMiddleTip", 0, 3},
    {"RightHandRingTip", nullptr, "RightHandRingTip", 0, 3},
    {"RightHandPinkyTip", nullptr, "RightHandPinkyTip", 0, 3},
    {"RightHandExtraFingerTip", nullptr, "RightHandExtraFingerTip", 0, 3},
    {"LeftFootThumbTip", nullptr, "LeftFootThumbTip", 0, 3},
    {"LeftFootIndexTip", nullptr, "LeftFootIndexTip", 0, 3},
    {"LeftFootMiddleTip", nullptr, "LeftFootMiddleTip", 0, 3},
    {"LeftFootRingTip", nullptr, "LeftFootRingTip", 0, 3},
    {"LeftFootPinkyTip", nullptr, "LeftFootPinkyTip", 0, 3},
    {"LeftFootExtraFingerTip", nullptr, "LeftFootExtraFingerTip", 0, 3},
    {"RightFootThumbTip", nullptr, "RightFootThumbTip", 0, 3},
    {"RightFootIndexTip", nullptr, "RightFootIndexTip", 0, 3},
    {"RightFootMiddleTip", nullptr, "RightFootMiddleTip", 0, 3},
    {"RightFootRingTip", nullptr, "RightFootRingTip", 0, 3},
    {"RightFootPinkyTip", nullptr, "RightFootPinkyTip", 0, 3},
    {"RightFootExtraFingerTip", nullptr, "RightFootExtraFingerTip", 0, 3},
    {"FingerSolving", "FingerSolving", nullptr, 0, 0},
    {"FootFingerContact", "FootFingerContact", "FootFingerContact", 0, 0},
    {"FootContactType", nullptr, "FootContactType", 0, 5},
    {"FootFingerContactMode", nullptr, "FootFingerContactMode", 0, 5},
    {"HandFingerContact", "HandFingerContact", "HandFingerContact", 0, 0},
    {"HandContactType", nullptr, "HandContactType", 0, 5},
    {"HandFingerContactMode", nullptr, "HandFingerContactMode", 0, 5},
    {"CtrlPullLeftToeBase", nullptr, "CtrlPullLeftToeBase", 0, 1},
    {"CtrlPullLeftFoot", nullptr, "CtrlPullLeftFoot", 0, 1},
    {"CtrlPullLeftKnee", nullptr, "CtrlPullLeftKnee", 0, 1},
    {"CtrlPullRightToeBase", nullptr, "CtrlPullRightToeBase", 0, 1},
    {"CtrlPullRightFoot", nullptr, "CtrlPullRightFoot", 0, 1},
    {"CtrlPullRightKnee", nullptr, "CtrlPullRightKnee", 0, 1},
    {"CtrlPullLeftFingerBase", nullptr, "CtrlPullLeftFingerBase", 0, 1},
    {"CtrlPullLeftHand", nullptr, "CtrlPullLeftHand", 0, 1},
    {"CtrlPullLeftElbow", nullptr, "CtrlPullLeftElbow", 0, 1},
    {"CtrlPullRightFingerBase", nullptr, "CtrlPullRightFingerBase", 0, 1},
    {"CtrlPullRightHand", nullptr, "CtrlPullRightHand", 0, 1},
    {"CtrlPullRightElbow", nullptr, "CtrlPullRightElbow", 0, 1},
    {"CtrlChestPullLeftHand", nullptr, "CtrlChestPullLeftHand", 0, 1},
    {"CtrlChestPullRightHand", nullptr, "CtrlChestPullRightHand", 0, 1},
    {"CtrlPullHead", nullptr, "CtrlPullHead", 0, 1},
    {"CtrlResistHipsPosition", nullptr, "CtrlResistHipsPosition", 0, 1},
    {"CtrlEnforceGravity", nullptr, "CtrlEnforceGravity", 0, 1},
    {"CtrlResistHipsOrientation", nullptr, "CtrlResistHipsOrientation", 0, 1},
    {"CtrlResistChestPosition", nullptr, "CtrlResistChestPosition", 0, 1},
    {"CtrlResistChestOrientation", nullptr, "CtrlResistChestOrientation", 0, 1},
    {"CtrlResistLeftCollar", nullptr, "CtrlResistLeftCollar", 0, 1},
    {"CtrlResistRightCollar", nullptr, "CtrlResistRightCollar", 0, 1},
    {"CtrlResistLeftKnee", nullptr, "CtrlResistLeftKnee", 0, 1},
    {"CtrlResistMaximumExtensionLeftKnee", nullptr, "CtrlResistMaximumExtensionLeftKnee", 0, 1},
    {"CtrlResistCompressionFactorLeftKnee", nullptr, "CtrlResistCompressionFactorLeftKnee", 0, 1},
    {"CtrlResistRightKnee", nullptr, "CtrlResistRightKnee", 0, 1},
    {"CtrlResistMaximumExtensionRightKnee", nullptr, "CtrlResistMaximumExtensionRightKnee", 0, 1},
    {"CtrlResistCompressionFactorRightKnee", nullptr, "CtrlResistCompressionFactorRightKnee", 0, 1},
    {"CtrlResistLeftElbow", nullptr, "CtrlResistLeftElbow", 0, 1},
    {"CtrlResistMaximumExtensionLeftElbow", nullptr, "CtrlResistMaximumExtensionLeftElbow", 0, 1},
    {"CtrlResistCompressionFactorLeftElbow", nullptr, "CtrlResistCompressionFactorLeftElbow", 0, 1},
    {"CtrlResistRightElbow", nullptr, "CtrlResistRightElbow", 0, 1},
    {"CtrlResistMaximumExtensionRightElbow", nullptr, "CtrlResistMaximumExtensionRightElbow", 0, 1},
    {"CtrlResistCompressionFactorRightElbow", nullptr, "CtrlResistCompressionFactorRightElbow", 0, 1},
    {"ParamCtrlSpineStiffness", nullptr, "CtrlSpineStiffness", 0, 1},
    {"ParamCtrlNeckStiffness", nullptr, "CtrlNeckStiffness", 0, 1},
    {"Mirror", "MirrorMode", nullptr, 0, 0},
    {"ShoulderCorrection", nullptr, "ShoulderCorrection", 0, 1},
    {"LeftKneeKillPitch", "LeftKneeKillPitch", nullptr, 0, 0},
    {"RightKneeKillPitch", "RightKneeKillPitch", nullptr, 0, 0},
    {"LeftElbowKillPitch", "LeftElbowKillPitch", nullptr, 0, 0},
    {"RightElbowKillPitch", "RightElbowKillPitch", nullptr, 0, 0},
    {"HipsTranslationMode", nullptr, "HipsTranslationMode", 0, 5},
    {"WriteReference", "WriteReference", nullptr, 0, 0},
    {"SyncMode", "SyncMode", nullptr, 0, 0},
    {"Damping", nullptr, "Damping", 0, 6},
    {"Orientation", "OrientationDampingMode", "OrientationDamping", 0, 2},
    {"Displacement", "DisplacementDampingMode", "DisplacementDamping", 0, 6},
    {"DisplacementMemory", "DisplacementMemoryMode", "DisplacementMemory", 0, 2},
    {"HipsDisplacementDamping", "HipsDisplacementDampingMode", "HipsDisplacementDamping", 0, 6},
    {"AnkleDisplacementDamping", "AnkleDisplacementDampingMode", "AnkleDisplacementDamping", 0, 6},
    {"WristDisplacementDamping", "WristDisplacementDampingMode", "WristDisplacementDamping", 0, 6},
    {"Stabilization", nullptr, "Stabilization", 0, 6},
    {"AnkleStabilizationTime", "AnkleStabilizationTimeMode", "AnkleStabilizationTime", 0, 2},
    {"AnkleStabilizationPerimeter", "AnkleStabilizationPerimeterMode", "AnkleStabilizationPerimeter", 0, 3},
    {"AnkleStabilizationAngularPerimeter", "AnkleStabilizationAngularPerimeterMode",
     "AnkleStabilizationAngularPerimeter", 0, 4},
    {"AnkleStabilizationFloorProximity", "AnkleStabilizationFloorProximityMode",
     "AnkleStabilizationFloorProximity", 0, 3},
    {"AnkleStabilizationDamping", "AnkleStabilizationDampingMode", "AnkleStabilizationDamping", 0, 2},
    {"AnkleStabilizationRecoveryTime", "AnkleStabilizationRecoveryTimeMode", "AnkleStabilizationRecoveryTime", 0, 2},
    {"ContactBehaviour", nullptr, "ContactBehaviour", 0, 0},
    {"ShoulderCorrection", nullptr, "RealisticShoulder", 0, 6},
    {"CollarStiffnessX", nullptr, "CollarStiffnessX", 0, 6},
    {"CollarStiffnessY", nullptr, "CollarStiffnessY", 0, 6},
    {"CollarStiffnessZ", nullptr, "CollarStiffnessZ", 0, 6},
    {"ExtraCollarRatio", nullptr, "ExtraCollarRatio", 0, 1},
    {"LeftLegMaxExtensionAngle", nullptr, "LeftLegMaxExtensionAngle", 0, 6},
    {"RightLegMaxExtensionAngle", nullptr, "RightLegMaxExtensionAngle", 0, 6},
    {"LeftArmMaxExtensionAngle", nullptr, "LeftArmMaxExtensionAngle", 0, 6},
    {"RightArmMaxExtensionAngle", nullptr, "RightArmMaxExtensionAngle", 0, 6},
    {"StretchStartArmsAndLegs", nullptr, "StretchStartArmsAndLegs", 0, 6},
    {"StretchStopArmsAndLegs", nullptr, "StretchStopArmsAndLegs", 0, 6},
    {"SnSScaleArmsAndLegs", nullptr, "SnSScaleArmsAndLegs", 0, 1},
    {"SnSReachLeftWrist", nullptr, "SnSReachLeftWrist", 0, 1},
    {"SnSReachRightWrist", nullptr, "SnSReachRightWrist", 0, 1},
    {"SnSReachLeftAnkle", nullptr, "SnSReachLeftAnkle", 0, 1},
    {"SnSReachRightAnkle", nullptr, "SnSReachRightAnkle", 0, 1},
    {"SnSScaleSpine", nullptr, "SnSScaleSpine", 0, 1},
    {"SnSScaleSpineChildren", nullptr, "SnSScaleSpineChildren", 0, 1},
    {"SnSSpineFreedom", nullptr, "SnSSpineFreedom", 0, 1},
    {"SnSReachChestEnd", nullptr, "SnSReachChestEnd", 0, 1},
    {"SnSScaleNeck", nullptr, "SnSScaleNeck", 0, 1},
    {"SnSNeckFreedom", nullptr, "SnSNeckFreedom", 0, 1},
    {"SnSReachHead", nullptr, "SnSReachHead", 0, 1},
};

// The roll properties stored as 100 minus their value by older files, in conversion order.
constexpr const char* kLegacyRolls[] = {"LeftLegRoll", "RightLegRoll", "LeftForeArmRoll", "RightForeArmRoll"};

} // namespace

void QelCharacter::AddEnumWords(QelProperty& property, QelCharacterEnumWords list)
{
    if (unsigned(list) >= unsigned(kQelCharacterWordsCount)) return;
    const WordList& words = kWordLists[list];
    for (int i = 0; i < words.count; ++i) property.AddEnumValue(words.words[i]);
}

void QelCharacter::ConstructProperties(bool first)
{
    QelConstraint::ConstructProperties(first);
    for (int i = 0; i < kQelCharacterPropertyCount; ++i) {
        const CharacterPropertyRow& row = kCharacterProperties[i];
        QelPropertyRow declared{row.name, row.dataType, {row.value[0], row.value[1], row.value[2]}, row.flags};
        if (row.words != kNoWords) {
            declared.words = kWordLists[row.words].words;
            declared.wordCount = kWordLists[row.words].count;
        }
        mProperties[i] = QelCreatePropertyFromRow(this, declared, first);
    }
    SourceObject = mProperties[0];
    DestinationObject = mProperties[1];
    Actor = mProperties[2];
    Character = mProperties[3];
    ControlSet = mProperties[4];
}

QelProperty QelCharacter::GetCharacterProperty(int index) const
{
    return unsigned(index) < unsigned(kQelCharacterPropertyCount) ? mProperties[index] : QelProperty();
}

// ---------------------------------------------------------------------------------------------
// Solver parameters

const QelCharacterParameter* QelCharacter::FindParameterEntry(const char* name)
{
    if (!name) return nullptr;
    for (const QelCharacterParameter& row : kParameters)
        if (std::strcmp(row.name, name) == 0) return &row;
    return nullptr;
}

namespace {

// The given outputs of a row.
void CopyParameter(const QelCharacterParameter& row, const char** valueProperty, const char** modeProperty, int* unit,
                   int* component)
{
    if (valueProperty) *valueProperty = row.valueProperty;
    if (modeProperty) *modeProperty = row.modeProperty;
    if (unit) *unit = row.unit;
    if (component) *component = row.component;
}

} // namespace

void QelCharacter::FindParameter(const char* name, const char** valueProperty, const char** modeProperty, int* unit,
                                 int* component)
{
    if (const QelCharacterParameter* row = FindParameterEntry(name))
        CopyParameter(*row, valueProperty, modeProperty, unit, component);
}

void QelCharacter::GetParameter(int index, const char** valueProperty, const char** modeProperty, int* unit,
                                int* component, const char** name, const char** modeProperty2)
{
    const QelCharacterParameter& row = kParameters[index];
    CopyParameter(row, valueProperty, modeProperty, unit, component);
    if (name) *name = row.name;
    if (modeProperty2) *modeProperty2 = row.modeProperty;
}

// ---------------------------------------------------------------------------------------------
// Roll convention

void QelCharacter::InvertRollProperty(const QelProperty& constProperty)
{
    if (!constProperty.IsValid()) return;
    QelProperty property = constProperty;
    const QelValueType type = property.GetDataType().GetType();
    if (type == kQelValueNumber) {
        const double value = 100.0 - property.Get<double>();
        property.Set(&value, kQelValueNumber, true);
    } else if (type == kQelValueBool) {
        const bool value = !property.Get<bool>();
        property.Set(&value, kQelValueBool, true);
    }
    QelScene* scene = GetScene();
    if (!scene) return;
    const int stackCount = scene->GetRootProperty().GetSourceObjectCount(QelAnimStack::ClassId);
    for (int s = 0; s < stackCount; ++s) {
        auto* stack = static_cast<QelAnimStack*>(scene->GetRootProperty().GetSourceObject(QelAnimStack::ClassId, s));
        const QelProperty* layers = stack ? &stack->GetRootProperty() : nullptr;
        const int layerCount = layers ? layers->GetSourceObjectCount(QelAnimLayer::ClassId) : 0;
        for (int l = 0; l < layerCount; ++l) {
            auto* layer = static_cast<QelAnimLayer*>(layers->GetSourceObject(QelAnimLayer::ClassId, l));
            QelAnimCurveNode* curveNode = property.GetCurveNode(layer, false);
            if (!curveNode) continue;
            const bool hasChannel = curveNode->GetChannel(0).IsValid();
            if (type == kQelValueNumber) {
                if (hasChannel) curveNode->SetChannelValue(0, 100.0 - curveNode->GetChannelValue(0, 0.0f));
            } else if (type == kQelValueBool) {
                const bool on = hasChannel && curveNode->GetChannel(0).Get<bool>();
                if (hasChannel) curveNode->SetChannelValue(0, on ? 0.0 : 1.0);
            } else {
                continue;
            }
            const int curveCount = curveNode->GetCurveCount(0);
            for (int c = 0; c < curveCount; ++c) {
                QelAnimCurve* curve = curveNode->GetCurve(0, c);
                if (!curve) continue;
                const int keyCount = curve->KeyGetCount();
                for (int k = 0; k < keyCount; ++k) {
                    const float v = curve->KeyGetValue(k);
                    curve->KeySetValue(k, type == kQelValueNumber ? 100.0f - v : (v == 0.0f ? 1.0f : 0.0f));
                }
            }
        }
    }
}

void QelCharacter::InvertRolls()
{
    for (const char* name : kLegacyRolls) InvertRollProperty(FindProperty(name, true));
}

void QelCharacter::ConvertLegacyRolls()
{
    if (mVersion < kQelCharacterCurrentRollVersion) InvertRolls();
    mVersion = kQelCharacterCurrentRollVersion;
}

void QelCharacter::SetVersionAndConvertRolls(int version)
{
    mVersion = version;
    InvertRolls();
}
