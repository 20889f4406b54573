// QelNativeNameStrategy: the name strategy of the native scene format. Encoding (before a write)
// makes every name of the walked classes unique across them all and renames objects called like
// the scene itself ("Scene" in any letter case); decoding (after a read) removes the suffixes.
// Blend-shape targets keep their names when a scene is encoded. The reserved-name counter belongs
// to the strategy, so the names a file gets never depend on what the process wrote before.
#pragma once

#include "sdk/io/QelNameStrategy.h"

class QelNativeNameStrategy : public QelNameStrategy {
public:
    QelNativeNameStrategy();
    ~QelNativeNameStrategy() override;

    bool DecodeScene(QelScene* scene) override;
    bool EncodeScene(QelScene* scene) override;
    bool DecodeName(QelObjectName& name) override;
    bool EncodeName(QelObjectName& name, bool allowReserved) override;

private:
    // The number the next reserved name gets, from 1.
    int mReservedCount = 1;
};
