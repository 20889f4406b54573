// QelNameUniquifier: gives repeated names a decimal counter. The first object of a name keeps it;
// each later one gets the name followed by 1, 2, ... Names compare exactly. Every name handed out
// is recorded and a counter whose result is taken is skipped, so the names given are all distinct:
// an object named "Box1" that comes after a "Box" renamed to "Box1" becomes "Box11".
// Names are kept in an ordered tree, so a file with very many names costs n log n, not n squared.
#pragma once

#include "sdk/core/QelRedBlackTree.h"
#include "sdk/core/QelString.h"
#include "sdk/io/QelRenamingStrategy.h"

class QelNameUniquifier : public QelRenamingStrategy {
public:
    QelNameUniquifier() = default;
    ~QelNameUniquifier() override = default;

    void Clear() override { mCounters.Clear(); }
    bool MakeUnique(QelObjectName& name) override;
    QelRenamingStrategy* CreateNew() override;

    // MakeUnique for a bare name: the name to use.
    QelString MakeUnique(const char* name);
    int GetNameCount() const { return mCounters.GetCount(); }

private:
    // Name handed out -> how many counters were tried for later objects of that name.
    QelRedBlackTree<QelString, int> mCounters;
};
