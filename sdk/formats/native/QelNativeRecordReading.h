// QelNativeRecordReading: record reading the version-6 and version-7 readers share.
#pragma once

class QelDocumentInfo;
class QelNativeFile;

// The "MetaData" block of a scene information record, when there is one, into the information.
void QelReadNativeDocumentMetaData(QelNativeFile& file, QelDocumentInfo& info);
