// QelStripNamespace: a name without the type prefix that file formats store in front of it
// ("Model::Cube" -> "Cube"): the text after the first "::", or the whole name when it has none.
#pragma once

class QelString;

// A pointer into the name itself (no copy, no length limit); null gives "".
const char* QelStripNamespace(const char* name);
QelString QelStripNamespace(const QelString& name);
