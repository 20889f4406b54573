#include "sdk/core/QelPluginContainer.h"

#include "sdk/core/QelDynamicLibrary.h"
#include "sdk/core/QelFolder.h"

#include <cstring>

namespace {

// Paths are read with "\" as a separator too; the loader only knows "/".
QelString LoaderPath(const char* path)
{
    QelString result(path);
    result.ReplaceChar('\\', '/');
    return result;
}

QelPluginEntryPoint EntryPoint(void* library, const char* name)
{
    return reinterpret_cast<QelPluginEntryPoint>(QelGetProcAddress(library, name));
}

} // namespace

QelPluginContainer::QelPluginContainer() { mPlugins.next = mPlugins.previous = &mPlugins; }

QelPluginContainer::~QelPluginContainer()
{
    while (mPlugins.next != &mPlugins) mPlugins.next->Unlink();
}

void QelPluginContainer::Register(QelPlugin* plugin)
{
    if (!plugin) return;
    QelPluginListNode& node = plugin->mContainerNode;
    // A node in two lists would corrupt both.
    node.Unlink();
    node.owner = plugin;
    node.next = &mPlugins;
    node.previous = mPlugins.previous;
    mPlugins.previous->next = &node;
    mPlugins.previous = &node;
}

void QelPluginContainer::Unregister(QelPlugin* plugin)
{
    if (!plugin) return;
    for (QelPluginListNode* node = mPlugins.next; node != &mPlugins; node = node->next) {
        if (node->owner == plugin) {
            node->Unlink();
            return;
        }
    }
}

int QelPluginContainer::Load(const QelPluginData& data)
{
    mState = kStateNothingLoaded;
    mData = data;
    if (!mData.emitter) mData.emitter = &mEmitter;
    if (!mData.container) mData.container = this;

    OnLoad(mData);

    QelPluginListNode& list = mData.container->mPlugins;
    int total = 0;
    int failed = 0;
    for (QelPluginListNode* node = list.next; node != &list;) {
        // Initialisation may unregister the plug-in, so the next link is taken first.
        QelPluginListNode* next = node->next;
        ++total;
        if (!node->owner->Initialize(mData)) ++failed;
        node = next;
    }
    mState = total == 0 ? kStateNothingLoaded
           : failed == 0 ? kStateAllInitialized
           : failed == total ? kStateAllFailed
                              : kStateSomeFailed;

    // The failed plug-ins stay alive: their library still owns them.
    for (QelPluginListNode* node = list.next; node != &list;) {
        QelPluginListNode* next = node->next;
        if (!node->owner->IsInitialized()) node->Unlink();
        node = next;
    }
    return mState;
}

void QelPluginContainer::Unload()
{
    if (mState == kStateAllFailed) return;
    // Once unloaded (a derived destructor unloads again) the plug-ins are terminated already, and
    // a container the load was given may be gone by now.
    if (mState != kStateNothingLoaded && mData.container) {
        QelPluginListNode& list = mData.container->mPlugins;
        for (QelPluginListNode* node = list.next; node != &list;) {
            QelPluginListNode* next = node->next;
            node->owner->Terminate();
            node = next;
        }
    }
    OnUnload(mData);
    mState = kStateNothingLoaded;
}

QelPluginFolderContainer::QelPluginFolderContainer(const char* folder, const char* extension)
    : mFolder(LoaderPath(folder))
    , mExtension(extension)
{
}

QelPluginFolderContainer::~QelPluginFolderContainer() { Unload(); }

bool QelPluginFolderContainer::OnLoad(const QelPluginData& data)
{
    // An empty folder would mean the current one, which is never searched implicitly.
    if (mFolder.IsEmpty()) return false;
    bool registered = false;
    QelFolderEnumerator entries;
    if (!entries.Open(mFolder)) return false;
    do {
        if (entries.IsFolder()) continue;
        const char* extension = entries.GetEntryExtension();
        if (!extension || std::strcmp(extension, mExtension.Buffer()) != 0) continue;
        const QelString path = mFolder + "/" + entries.GetEntryName();
        void* library = QelLoadLibrary(path);
        if (!library) continue;
        QelPluginEntryPoint registration = EntryPoint(library, kQelPluginRegistrationName);
        if (!registration) {
            // Not a plug-in library: nothing would ever unload it otherwise.
            QelFreeLibrary(library);
            continue;
        }
        registration(data.container, library);
        if (mLibraries.Add(library) < 0) {
            // Unlisted libraries are never unloaded, so give back what it registered now.
            if (QelPluginEntryPoint unregistration = EntryPoint(library, kQelPluginUnregistrationName))
                unregistration(data.container, library);
            QelFreeLibrary(library);
            continue;
        }
        registered = true;
    } while (entries.Next());
    entries.Close();
    return registered;
}

void QelPluginFolderContainer::OnUnload(const QelPluginData& data)
{
    for (int i = 0; i < mLibraries.GetCount(); ++i) {
        void* library = mLibraries[i];
        if (QelPluginEntryPoint unregistration = EntryPoint(library, kQelPluginUnregistrationName))
            unregistration(data.container, library);
        QelFreeLibrary(library);
    }
    mLibraries.Clear();
}

QelPluginLibraryContainer::QelPluginLibraryContainer(const char* path)
    : mPath(LoaderPath(path))
{
}

QelPluginLibraryContainer::~QelPluginLibraryContainer() { Unload(); }

bool QelPluginLibraryContainer::OnLoad(const QelPluginData& data)
{
    if (mLibrary) return false;
    // A name without a folder would send the loader through its own search path.
    if (mPath.Find('/') < 0) return false;
    mLibrary = QelLoadLibrary(mPath);
    if (!mLibrary) return false;
    QelPluginEntryPoint registration = EntryPoint(mLibrary, kQelPluginRegistrationName);
    if (!registration) return false;
    registration(data.container, mLibrary);
    return true;
}

void QelPluginLibraryContainer::OnUnload(const QelPluginData& data)
{
    if (!mLibrary) return;
    if (QelPluginEntryPoint unregistration = EntryPoint(mLibrary, kQelPluginUnregistrationName))
        unregistration(data.container, mLibrary);
    if (QelFreeLibrary(mLibrary)) mLibrary = nullptr;
}
