// Test support for the version-6 writer: the version-7 writer's fixture (scene, settings, scratch
// folder, file reading and import) with a write through the version-6 writer.
#pragma once

#include "QelWriter7TestSupport.h"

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
};
