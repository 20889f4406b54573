// QelTrcWriter: the TRC export plug-in, an optical writer over TRC files.
#pragma once

#include "sdk/formats/motion/QelOpticalWriter.h"

class QelExporter;

class QelTrcWriter : public QelOpticalWriter {
public:
    // The registry's create callback: a writer with the exporter's status and IO settings.
    static QelWriter* Create(QelManager* manager, QelExporter* exporter, int subIndex, int id);

    QelTrcWriter(QelManager* manager, int writerId, QelStatus* status);

protected:
    QelOpticalFile* CreateFile(const char* path) override;
    void SetDefaultOptions() override;
};
