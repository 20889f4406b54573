// QelNativeNameStrategy5: the name strategy of version-5 native files. It is the native strategy
// without its two special rules: no name is reserved, and blend-shape targets are encoded too.
#pragma once

#include "sdk/io/QelNameStrategy.h"

class QelNativeNameStrategy5 : public QelNameStrategy {
public:
    QelNativeNameStrategy5();
    ~QelNativeNameStrategy5() override;

    bool DecodeScene(QelScene* scene) override;
    bool EncodeScene(QelScene* scene) override;
    bool DecodeName(QelObjectName& name) override;
    // allowReserved changes nothing: this strategy reserves no name.
    bool EncodeName(QelObjectName& name, bool allowReserved) override;
};
