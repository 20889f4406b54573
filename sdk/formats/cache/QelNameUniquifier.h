// QelNameUniquifier: the renaming strategy the text formats use to make repeated node and material
// names unique within one read or write: a name met again gets a decimal counter ("Box", "Box1",
// "Box2"). Names it hands out count as used, so no two objects it renamed end with one name.
#pragma once

#include "sdk/io/QelNameRecord.h"
#include "sdk/io/QelRenamingStrategy.h"

class QelNameUniquifier : public QelRenamingStrategy {
public:
    QelNameUniquifier() = default;
    ~QelNameUniquifier() override;

    // Records a name met for the first time (false); a name met before takes its record's next
    // count, skipping counts whose names are taken, and is recorded in turn (true).
    bool MakeUnique(QelObjectName& name);
    // Forgets every name.
    void Clear();
    // A new, empty uniquifier (QelNew'ed; null when out of memory).
    QelNameUniquifier* CreateNew();

    void Reset() override { Clear(); }
    bool Rename(QelObjectName& name) override { return MakeUnique(name); }
    QelRenamingStrategy* Clone() override { return CreateNew(); }

private:
    QelNameRecordTable mNames;
};
