#include "sdk/io/QelSceneNameConverter.h"

#include "sdk/core/QelMemory.h"
#include "sdk/io/QelNameStrategy.h"
#include "sdk/io/QelSceneRenamingStrategy.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

namespace {

enum class AfterWalk { Nothing, ResolveNameSpaceClashes, RemoveNameSpaceClashSuffixes };

struct ConversionMode {
    int mode;
    int direction; // 0 encodes, 1 decodes
    const char* from;
    const char* to;
    bool keepCaseClashes;
    bool replaceInvalidCharacters;
    bool prefixLeadingDigit;
    AfterWalk after;
};

constexpr ConversionMode kConversionModes[] = {
    {1, 0, ":", ":", false, true, false, AfterWalk::ResolveNameSpaceClashes},
    {3, 0, ":", ":", false, true, false, AfterWalk::ResolveNameSpaceClashes},
    {2, 0, ":", ":", false, true, false, AfterWalk::Nothing},
    {6, 0, ":", ":", false, true, false, AfterWalk::Nothing},
    {4, 0, ":", ":", true, false, false, AfterWalk::ResolveNameSpaceClashes},
    {7, 1, ":", ":", false, true, false, AfterWalk::RemoveNameSpaceClashSuffixes},
    {10, 0, ".", ":", true, true, false, AfterWalk::RemoveNameSpaceClashSuffixes},
    {11, 1, ":", ".", false, true, false, AfterWalk::ResolveNameSpaceClashes},
    {12, 0, ":", ":", true, false, false, AfterWalk::Nothing},
    {16, 0, ":", ":", true, false, false, AfterWalk::Nothing},
    {13, 1, ":", ":", true, false, false, AfterWalk::RemoveNameSpaceClashSuffixes},
    {17, 0, ":", "_", true, false, true, AfterWalk::RemoveNameSpaceClashSuffixes},
};

const ConversionMode* FindMode(int mode)
{
    for (const ConversionMode& row : kConversionModes)
        if (row.mode == mode) return &row;
    return nullptr;
}

void RenameClass(QelScene* scene, int classIndex, QelSceneRenamingStrategy& strategy)
{
    auto rename = [](void* self, QelObjectName& record) { return static_cast<QelSceneRenamingStrategy*>(self)->Rename(record); };
    QelNameStrategy::RenameNamedObjects(scene, classIndex, false, rename, &strategy);
}

} // namespace

QelSceneNameConverter::QelSceneNameConverter(QelScene* scene) : mScene(scene) {}

QelSceneNameConverter::~QelSceneNameConverter() { mStrategy = nullptr; }

void QelSceneNameConverter::Convert(int mode)
{
    const ConversionMode* row = FindMode(mode);
    if (!row || !mScene) return;
    mStrategy = QelNew<QelSceneRenamingStrategy>(row->direction);
    if (!mStrategy) return;
    mStrategy->SetKeepCaseClashes(row->keepCaseClashes);
    mStrategy->SetFromSeparator(row->from);
    mStrategy->SetToSeparator(row->to);
    mStrategy->SetReplaceInvalidCharacters(row->replaceInvalidCharacters);
    mStrategy->SetPrefixLeadingDigit(row->prefixLeadingDigit);
    // Modes that take name-space marks off after encoding mean to remove them from the names.
    mStrategy->SetEscapeNameSpaceMarks(row->direction == 0 && row->after != AfterWalk::RemoveNameSpaceClashSuffixes);

    QelNode* root = mScene->GetRootNode();
    // Decoding takes the name-space marks off first: they were added after the case masks were
    // written, and the masks count positions in the names as they were then.
    if (row->direction != 0 && row->after == AfterWalk::RemoveNameSpaceClashSuffixes)
        mStrategy->RemoveNameSpaceClashSuffixes(root);
    for (int c = 0; c < QelNameStrategy::kNamedClassCount; ++c) {
        if (row->direction != 0) {
            RenameClass(mScene, c, *mStrategy);
            continue;
        }
        // Case clashes first, then exact repeats; clashes are found within one class.
        mStrategy->SetMode(QelSceneRenamingStrategy::kPassCaseClashes);
        RenameClass(mScene, c, *mStrategy);
        mStrategy->SetMode(QelSceneRenamingStrategy::kPassExactClashes);
        RenameClass(mScene, c, *mStrategy);
    }
    if (row->after == AfterWalk::ResolveNameSpaceClashes) mStrategy->ResolveNameSpaceClashes(root, true);
    if (row->direction == 0 && row->after == AfterWalk::RemoveNameSpaceClashSuffixes)
        mStrategy->RemoveNameSpaceClashSuffixes(root);
    QelDelete(mStrategy);
    mStrategy = nullptr;
}
