// The native reader creation: the reader class is chosen by the major version of the importer's
// source (its file name, else its file object, else its stream). Temporary readers of versions 5,
// 6 and 7 probe the source in turn (open, get version, close); the first that fits gives the new
// reader: major below 6 version 5, 6 version 6, 7 version 7. A source no probe can open, or a
// major version above 7, gives no reader; in the latter case the importer's status reports the
// unsupported version. An importer without any source gets a version-7 reader without probing.
#pragma once

class QelImporter;
class QelManager;
class QelReader;
class QelStatus;

// Makes a native reader of one file version: (manager, importer, id, status).
using QelNativeReaderMaker = QelReader* (*)(QelManager* manager, QelImporter* importer, int& id, QelStatus* status);

struct QelNativeReaderMakers {
    QelNativeReaderMaker version5;
    QelNativeReaderMaker version6;
    QelNativeReaderMaker version7;
};

QelReader* QelCreateNativeReader(const QelNativeReaderMakers& makers, QelManager* manager, QelImporter* importer,
                                 int id);
