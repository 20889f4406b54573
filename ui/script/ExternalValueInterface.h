// ExternalValueInterface: the movie's door for the host's values. It adds and drops the script
// references that host values hold, reads and writes members of script objects by name, stores
// Array elements and calls methods; every script error on the way is written to the movie's log
// and the operation answers false. One per movie, made by its script root.
#pragma once

#include "ui/script/ExternalValue.h"

#include <cstdint>

namespace Vantorium::Wqo {

class MovieImpl;
class ScriptMovieRoot;

class ExternalValueInterface {
public:
    ExternalValueInterface(MovieImpl* movie, ScriptMovieRoot* root) : pMovie(movie), pRoot(root) {}
    virtual ~ExternalValueInterface() = default;

    MovieImpl* GetMovie() const { return pMovie; }

    // object: the Data word of a value of type 8 to 11. A leading '@' names an attribute.
    bool GetMember(uint64_t object, const char* name, ExternalValue* out);
    bool SetMember(uint64_t object, const char* name, const ExternalValue& value);
    // Only an Array takes elements.
    bool SetElement(uint64_t array, uint32_t index, const ExternalValue& value);
    // result may be null.
    bool Invoke(uint64_t object, ExternalValue* result, const char* name, const ExternalValue* args, unsigned count);
    // A movie clip's move to a labelled frame, and a display object's world matrix (2 x 4 floats,
    // pixels): they take the script object of a display object.
    bool GotoLabeledFrame(uint64_t object, const char* label, bool stop);
    bool GetWorldMatrix(uint64_t object, float* matrix);

    void ObjectAddRef(ExternalValue* value, uint64_t data);
    void ReleaseData(ExternalValue* value, uint64_t data);

private:
    MovieImpl* pMovie;
    ScriptMovieRoot* pRoot;
};

} // namespace Vantorium::Wqo
