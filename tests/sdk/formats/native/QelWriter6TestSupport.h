// Test support for the version-6 and version-5 writers: the version-7 writer's fixture (scene,
// settings, scratch folder, file reading and import) with writes through the older writers.
#pragma once

#include "QelWriter7TestSupport.h"

#include "sdk/formats/native/QelNativeWriter5.h"
#include "sdk/formats/native/QelNativeWriter6.h"

#include <string>

class Writer6Fixture : public Writer7Fixture {
protected:
    // Writes the document into name with the file mode (0 ASCII, 1 binary, 2 encrypted) and the
    // version name; the writer's result.
    bool Write6(QelDocument* document, const std::string& name, int mode = 1, const char* version = "")
    {
        status.Clear();
        QelNativeWriter6 writer(manager, nullptr, mode, 0, &status);
        writer.SetIOSettings(settings);
        writer.SetFileExportVersion(version);
        writer.SetProgress(progress);
        if (!writer.CreateOutputFile(Path(name).c_str())) return false;
        const bool result = writer.Write(document);
        writer.CloseOutputFile();
        return result;
    }

    // Writes the scene as a standalone version-5 file through the writer driven directly.
    bool Write5(QelScene* document, const std::string& name, int mode)
    {
        status.Clear();
        QelNativeWriter5 writer(manager, nullptr, 0, &status);
        writer.SetIOSettings(settings);
        writer.SetFileMode(mode);
        if (!writer.CreateOutputFile(Path(name).c_str())) return false;
        const bool result = writer.Write(document);
        return writer.CloseOutputFile() && result;
    }
};
