// QelUlvNameRenamer: makes names short and unique for the ULV format's fixed fields. A name loses
// everything up to its first "::", is cut to the limit (or to limit - 3 when the cut form is
// already taken), and a name met before gets the clash count of its first entry appended ("Box",
// "Box1", "Box2"). Every result is listed, so nodes and materials renamed through one renamer
// never share a name. A name with appended digits is not checked again and may exceed the limit.
#pragma once

#include "sdk/io/QelNameRecord.h"
#include "sdk/io/QelRenamingStrategy.h"

class QelString;

class QelUlvNameRenamer : public QelRenamingStrategy {
public:
    static constexpr int kObjectNameLimit = 10;
    static constexpr int kMaterialNameLimit = 15;

    QelUlvNameRenamer() = default;
    ~QelUlvNameRenamer() override = default;

    void Clear() override;
    // Renames the record's current name with the object limit; true when it changed.
    bool MakeUnique(QelObjectName& name) override;
    QelRenamingStrategy* CreateNew() override;

    // Renames the name in place; true when a clash count was appended.
    bool Rename(QelString& name, int limit);

private:
    QelNameRecordTable mList;
};
