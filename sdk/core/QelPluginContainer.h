// Plug-in containers load plug-in libraries and initialise the plug-ins the libraries register.
// The plug-in list keeps registration order and does not own its plug-ins. The state is the
// result of the last load: 0 every plug-in initialised, 1 nothing loaded (also after an unload),
// 2 every plug-in failed, 3 some failed; plug-ins that fail are taken off the list at once.
// The container's own emitter carries the handlers its plug-ins bind (unless the loader hands them
// another one); the manager emits its plug-in events through it.
// Libraries are only loaded from the folder or the path the caller names: an empty folder, or a
// bare file name that the loader would look up on its own search path, loads nothing.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelPlugin.h"
#include "sdk/core/QelString.h"
#include "sdk/object/QelEmitter.h"

class QelPluginContainer {
public:
    static constexpr int kStateAllInitialized = 0;
    static constexpr int kStateNothingLoaded = 1;
    static constexpr int kStateAllFailed = 2;
    static constexpr int kStateSomeFailed = 3;

    QelPluginContainer(const QelPluginContainer&) = delete;
    QelPluginContainer& operator=(const QelPluginContainer&) = delete;

    // Unlinks every plug-in still listed (they are not destroyed) and destroys the emitter with
    // the handlers still on it.
    virtual ~QelPluginContainer();
    // Load the libraries and call their registration entry points; true when one registered.
    virtual bool OnLoad(const QelPluginData& data) = 0;
    // Call the unregistration entry points and unload the libraries.
    virtual void OnUnload(const QelPluginData& data) = 0;

    // Appends the plug-in at the end of the list (taking it out of any list it was in first).
    void Register(QelPlugin* plugin);
    // Unlinks the plug-in when it is in this list.
    void Unregister(QelPlugin* plugin);
    // The list head: walk from head.next until the head comes round again; each node's owner is
    // a plug-in.
    const QelPluginListNode& GetPlugins() const { return mPlugins; }
    QelEmitter& GetEmitter() { return mEmitter; }

    // Loads with the data (a null emitter in it means this container's own, a null container
    // this one) and returns the state.
    int Load(const QelPluginData& data);
    // Terminates the listed plug-ins and unloads the libraries; nothing after a load in which
    // every plug-in failed.
    void Unload();

protected:
    QelPluginContainer();

private:
    QelEmitter mEmitter;
    QelPluginListNode mPlugins;
    int mState = kStateNothingLoaded;
    QelPluginData mData;
};

// Every file of one folder whose extension (after the last dot) equals the container's exactly.
class QelPluginFolderContainer : public QelPluginContainer {
public:
    QelPluginFolderContainer(const char* folder, const char* extension);
    ~QelPluginFolderContainer() override;
    bool OnLoad(const QelPluginData& data) override;
    void OnUnload(const QelPluginData& data) override;

private:
    QelString mFolder;
    QelString mExtension;
    QelArray<void*> mLibraries; // registered libraries, in loading order
};

// One library file.
class QelPluginLibraryContainer : public QelPluginContainer {
public:
    explicit QelPluginLibraryContainer(const char* path);
    ~QelPluginLibraryContainer() override;
    // False when a library is already loaded; a library without the registration entry point
    // stays loaded until OnUnload.
    bool OnLoad(const QelPluginData& data) override;
    void OnUnload(const QelPluginData& data) override;

private:
    void* mLibrary = nullptr;
    QelString mPath;
};
