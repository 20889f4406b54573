// A view: one running movie of one movie file that the UI manager shows, hides, advances, draws
// and feeds pointer and resize records. Views push viewer state into display objects of their
// movie through member values fetched once by path ("root." and the instance name); a value is
// usable only when it names a script object, so a movie without a path is simply not updated
// there. Movie callbacks arrive through a handler set on the movie as its external interface.
// Every movie defines root.Initialize(int), root.Resize(int, int), root.SetDPI(Number) and
// root.SetScale(Number); the HUD and message movies also root.Show, root.Hide and root.Toggle.
#pragma once

#include "ui/render/core/RTHandle.h"
#include "ui/script/ExternalValue.h"
#include "viewer/ui/UIViewDefinition.h"

#include <cstdint>

namespace Vantorium::Wqo {
class ExternalInterface;
class MovieImpl;
class ScriptMovieRoot;
} // namespace Vantorium::Wqo

namespace Tessarin {

class UIManager;
class Viewport;
struct ViewerEvent;

class UIViewInstance : public UIViewDefinition {
public:
    using ExternalValue = Vantorium::Wqo::ExternalValue;

    UIViewInstance(UIManager* manager, Viewport* viewport, const char* fileName, Vantorium::Wqo::Loader* loader);
    ~UIViewInstance() override;

    virtual void Show();
    virtual void Hide();
    virtual void Toggle();
    virtual void SetDPI(float dpi);
    virtual void SetScale(float scale);
    // Advances the movie when it exists and the view is visible; whether it ran.
    virtual bool Advance(float seconds);
    virtual void Refresh() {}

    // True when the movie consumed the record (a pointer record over one of its shapes).
    bool HandleEvent(const ViewerEvent& event);
    // The movie's render tree, or an empty handle without a movie.
    Vantorium::Render::RTHandle GetDisplayHandle() const;
    void SetVisible(bool visible);
    void ToggleVisible() { SetVisible(!visible); }
    bool IsVisible() const { return visible; }
    bool IsShown() const { return shown; }
    bool IsInputEnabled() const { return inputEnabled; }
    Vantorium::Wqo::MovieImpl* GetMovie() const { return movie; }
    Vantorium::Wqo::ScriptMovieRoot* GetScriptRoot() const;

    // A member value is usable when it names an object, an array or a display object.
    static bool IsUsable(const ExternalValue& value);
    // Typed pushes to a member of a usable value; nothing for an unusable one.
    static void SetBool(ExternalValue& target, const char* member, bool value);
    static void SetInt(ExternalValue& target, const char* member, int32_t value);
    static void SetNumber(ExternalValue& target, const char* member, double value);
    static void SetText(ExternalValue& target, const char* member, const char* text);
    static void CallMethod(ExternalValue& target, const char* method);

protected:
    // Calls a root function by path through the movie root (arguments from a printf-like
    // format); a movie that does not define it is left as it is.
    void InvokeRoot(const char* path, const char* format, ...);
    // Fetches "root." + name into the value (unusable when the path does not resolve).
    void Fetch(ExternalValue& value, const char* path);
    // Gives the list a data provider over the items, the row count and the selected position.
    void FillList(ExternalValue& list, const char* const* items, int count, int rows, int position);
    // Sets the handler on the movie as its external interface; the movie keeps the reference.
    void InstallHandler(Vantorium::Wqo::ExternalInterface* handler);
    // The viewport record for a size: buffer and view both width x height at the origin.
    void ApplySize(int32_t width, int32_t height);

    UIManager* manager = nullptr;
    bool visible = false;
    bool shown = false;
    bool inputEnabled = true;
    Vantorium::Wqo::MovieImpl* movie = nullptr;
    Viewport* viewport = nullptr;
};

} // namespace Tessarin
