// QelNameUniquifier: gives repeated names a decimal counter. The first object of a name keeps it;
// each later one gets the name followed by 1, 2, ... Names compare exactly. A suffixed result is
// not recorded, so an object already named "Box1" keeps that name even after a second "Box" was
// renamed to it (the readers and writers rely on this plain behaviour).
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
    // Name -> how many later objects took it.
    QelRedBlackTree<QelString, int> mCounters;
};
