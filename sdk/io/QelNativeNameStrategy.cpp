#include "sdk/io/QelNativeNameStrategy.h"

#include "sdk/object/QelObjectName.h"

QelNativeNameStrategy::QelNativeNameStrategy() : QelNameStrategy(kDefaultSeparator) {}

QelNativeNameStrategy::~QelNativeNameStrategy() { Clear(); }

bool QelNativeNameStrategy::DecodeScene(QelScene* scene) { return DecodeNamedObjects(scene); }

bool QelNativeNameStrategy::EncodeScene(QelScene* scene) { return EncodeNamedObjects(scene, true); }

bool QelNativeNameStrategy::DecodeName(QelObjectName& name) { return DecodeSuffixes(name); }

bool QelNativeNameStrategy::EncodeName(QelObjectName& name, bool allowReserved)
{
    QelString text(name.GetCurrentName());
    bool changed = EscapeMarkerText(text, true);
    if (!allowReserved && QelStringCompareNoCase(text, "SCENE") == 0) {
        AppendClashSuffix(text, mReservedCount++);
        changed = true;
    }
    return RenameOnClash(name, text) || changed;
}
