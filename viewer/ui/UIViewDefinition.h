// The movie definition a view plays: loaded once by file name through the UI manager's loader.
#pragma once

namespace Vantorium::Wqo {
class Loader;
class MovieDefImpl;
} // namespace Vantorium::Wqo

namespace Tessarin {

class UIViewDefinition {
public:
    // Nothing is loaded without a loader; a file that cannot be opened or read leaves no definition.
    UIViewDefinition(const char* fileName, Vantorium::Wqo::Loader* loader);
    virtual ~UIViewDefinition();
    UIViewDefinition(const UIViewDefinition&) = delete;
    UIViewDefinition& operator=(const UIViewDefinition&) = delete;

    Vantorium::Wqo::MovieDefImpl* GetMovieDef() const { return movieDef; }

protected:
    Vantorium::Wqo::MovieDefImpl* movieDef = nullptr;
};

} // namespace Tessarin
