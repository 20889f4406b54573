#include "sdk/formats/native/QelNativeNameStrategy5.h"

#include "sdk/object/QelObjectName.h"

QelNativeNameStrategy5::QelNativeNameStrategy5() : QelNameStrategy(kDefaultSeparator) {}

QelNativeNameStrategy5::~QelNativeNameStrategy5() { Clear(); }

bool QelNativeNameStrategy5::DecodeScene(QelScene* scene) { return DecodeNamedObjects(scene); }

bool QelNativeNameStrategy5::EncodeScene(QelScene* scene) { return EncodeNamedObjects(scene, false); }

bool QelNativeNameStrategy5::DecodeName(QelObjectName& name) { return DecodeSuffixes(name); }

bool QelNativeNameStrategy5::EncodeName(QelObjectName& name, bool)
{
    QelString text(name.GetCurrentName());
    const bool escaped = EscapeMarkerText(text, true);
    return RenameOnClash(name, text) || escaped;
}
