// QelTrcReader: the TRC import plug-in, an optical reader over TRC files.
#pragma once

#include "sdk/formats/motion/QelOpticalReader.h"

class QelImporter;

class QelTrcReader : public QelOpticalReader {
public:
    // The registry's create callback: a reader with the importer's status and IO settings.
    static QelReader* Create(QelManager* manager, QelImporter* importer, int subIndex, int id);

    QelTrcReader(QelManager* manager, int formatId, QelStatus* status);

protected:
    QelOpticalFile* CreateFile(const char* path) override;
    void SetDefaultOptions() override;
};
