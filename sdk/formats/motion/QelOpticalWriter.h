// QelOpticalWriter: the export of every optical marker format. It takes the flagged nodes of the
// exported tree (optical references aside), samples their global positions on every frame of the
// export range with their occlusion from the take's first layer, and hands names and frames to
// the format's file object. The file replaces the target only when the write succeeded.
#pragma once

#include "sdk/core/QelString.h"
#include "sdk/formats/native/QelWriter.h"

class QelOpticalFile;

class QelOpticalWriter : public QelWriter {
public:
    QelOpticalWriter(QelManager* manager, int writerId, QelStatus* status, const char* description);
    ~QelOpticalWriter() override;

    bool CreateOutputFile(const char* path) override;
    // False when a written file could not take the target's place.
    bool CloseOutputFile() override;
    bool IsOutputFileOpen() override;
    bool GetWriteOptions() override;
    bool Write(QelDocument* document) override;
    bool PrepareScene(QelScene* scene) override;
    bool RestoreScene(QelScene* scene) override;

    const QelString& GetDescription() const { return mDescription; }

protected:
    // The tree written: the flagged skeleton root when positions are global, else the scene's root.
    QelNode* ExportRoot(QelScene* scene);
    // A file object of the format opened for writing, or null.
    virtual QelOpticalFile* CreateFile(const char* path) = 0;
    virtual void SetDefaultOptions() = 0;

private:
    QelOpticalFile* mFile = nullptr;
    QelString mDescription;
    bool mWritten = false;
};
