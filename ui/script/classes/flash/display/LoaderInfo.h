// flash.display.LoaderInfo: what a script reads of a loaded movie or image (its URL, size, frame
// rate, version and progress) and the dispatcher of a load's events. The movie root raises the
// events through the operations below while it processes a Loader's load; they reach only the
// LoaderInfo's own listeners (it is no display object). Facts of the content come from the
// content's movie definition once there is content, else from the fields the progress event set.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/script/ScriptAppDomain.h"
#include "ui/script/ScriptPtr.h"
#include "ui/script/classes/flash/events/EventDispatcher.h"

#include <cstdint>

namespace Vantorium::Wqo {

class DisplayObjectBase;
class MovieDefImpl;

namespace instance {

class LoaderInfo : public EventDispatcher {
public:
    LoaderInfo(ScriptCycleCollector* collector, ScriptTraits* traits);
    ~LoaderInfo() override;

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;

    // The definition the content display object belongs to, or null without content.
    MovieDefImpl* GetContentMovieDef() const;
    DisplayObjectBase* GetContentDisplay() const { return ContentDisplay.Get(); }

    // ---- load events ----
    // "open" to the listeners when there are any.
    void DispatchOpen() { DispatchPlain("open"); }
    void DispatchComplete() { DispatchPlain("complete"); }
    // With "progress" listeners: the counts are kept and a ProgressEvent carries them; without,
    // nothing changes.
    void DispatchProgress(uint32_t loaded, uint32_t total);
    // The content (its script object made through its peer) becomes the content link; then
    // "init" to the listeners.
    void DispatchInit(DisplayObjectBase* content);
    // "ioError" with "Error reading <url>".
    void DispatchIOError(const char* url);
    // "unload" to the listeners.
    void DispatchUnload() { DispatchPlain("unload"); }
    void ClearContent();
    // The content is being unloaded: its domain leaves the domain tree, so a movie loading and
    // unloading child movies keeps none of their domains listed. Lookups from the domain still
    // reach its parent (a class a live object still uses keeps working), and the reference here
    // stays for applicationDomain. The VM's own domains stay where they are.
    void ReleaseAppDomain();
    // The content of a movie's own root: kept without events.
    void SetContent(DisplayObjectBase* content);

    int32_t BytesLoaded = 0;
    int32_t BytesTotal = 0;
    ScriptPtr<ScriptObject> Content;
    ScriptPtr<ScriptObject> LoaderLink;
    // The domain the content's code joins: the creating code's, then the one a load names.
    ScriptPtr<ScriptAppDomain> AppDomain;

private:
    void DispatchPlain(const char* type);
    void Deliver(ScriptObject* event);

    // The player object behind Content; held while the link is.
    Ptr<DisplayObjectBase> ContentDisplay;
};

} // namespace instance

struct LoaderInfoClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
};

} // namespace Vantorium::Wqo
