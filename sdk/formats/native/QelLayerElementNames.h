// The words native files use for the mapping and reference modes of layer elements and for the
// blend modes of texture elements, both ways. A value outside a table gives its default word
// ("NoMappingInformation", "Direct", "Normal"); an unknown word gives mode 0.
#pragma once

const char* QelMappingModeName(int mode);
const char* QelReferenceModeName(int mode);
// Two of the words end in a tab ("Screen\t", "Hardlight\t"), as the readers of the format expect.
const char* QelBlendModeName(int mode);

int QelMappingModeFromName(const char* word);
int QelReferenceModeFromName(const char* word);
