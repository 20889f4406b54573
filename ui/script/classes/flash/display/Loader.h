// flash.display.Loader: a container that shows one loaded movie or image as its only child. The
// loads themselves are the movie root's (load and loadBytes hand it an entry); a script-made
// Loader owns a content LoaderInfo that hears the load's events and points back to it. A Loader
// the player made has none, so its loads raise no events. close, unload, unloadAndStop and a new
// load first let go of the current content.
#pragma once

#include "ui/script/ScriptLoadEntry.h"
#include "ui/script/classes/flash/display/DisplayObjectContainer.h"

namespace Vantorium::Wqo {

namespace instance {

class LoaderInfo;

class Loader : public DisplayObjectContainer {
public:
    Loader(ScriptCycleCollector* collector, ScriptTraits* traits);
    ~Loader() override;

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    // Script-made: the content LoaderInfo first, then the player container (an empty sprite).
    // Player-made: the Loader's own LoaderInfo, when it has one, learns its Loader.
    void InitInstance(unsigned argc, const ScriptValue* argv) override;
    DisplayObjectBase* CreateStageObject() override;
    void OnBound(bool player) override;

    // What the movie root's loads report to.
    ScriptLoadTarget GetLoadTarget();
    // Drops the content (the unload event, pending loads, the children); with stop also what the
    // unloaded movie's code left behind; with gc a collection is asked for.
    void UnloadContent(bool stop, bool gc);

    ScriptPtr<Wqo::instance::LoaderInfo> ContentLoaderInfo;
};

} // namespace instance

struct LoaderClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    static constexpr const char* QualifiedName = "flash.display.Loader";
};

} // namespace Vantorium::Wqo
