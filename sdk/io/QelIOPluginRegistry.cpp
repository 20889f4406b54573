#include "sdk/io/QelIOPluginRegistry.h"

#include "sdk/core/QelDynamicLibrary.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelString.h"

namespace {

// The parts of a registration that differ between readers and writers.
template <typename Entry> struct RegistryEntryTraits;

template <> struct RegistryEntryTraits<QelReaderEntry> {
    using CreateFunc = QelReaderCreateFunc;
    static void Fill(QelReaderEntry&, QelIOInfoFunc, unsigned int) {}
};

template <> struct RegistryEntryTraits<QelWriterEntry> {
    using CreateFunc = QelWriterCreateFunc;
    static void Fill(QelWriterEntry& entry, QelIOInfoFunc info, unsigned int index)
    {
        entry.versions = static_cast<const char* const*>(info(kQelIOInfoVersions, index));
    }
};

template <typename Entry> const Entry* RegistryEntryAt(const QelArray<Entry*>& table, int id)
{
    return id >= 0 && id < table.GetCount() ? table[id] : nullptr;
}

template <typename Entry>
int RegistryFindByText(const QelArray<Entry*>& table, const char* text, const char* Entry::*field)
{
    if (!text) return -1;
    for (int id = 0; id < table.GetCount(); ++id) {
        const Entry* entry = table[id];
        if (entry && entry->*field && QelStringCompareNoCase(entry->*field, text) == 0) return id;
    }
    return -1;
}

template <typename Entry>
void RegistryAdd(QelArray<Entry*>& table, typename RegistryEntryTraits<Entry>::CreateFunc create, QelIOInfoFunc info,
                 QelIOSettingsFillerFunc options, bool overrideExisting, bool builtIn, int& firstId, int& count)
{
    firstId = -1;
    count = 0;
    if (!info) return;
    const auto* extensions = static_cast<const char* const*>(info(kQelIOInfoExtensions, 0));
    const auto* descriptions = static_cast<const char* const*>(info(kQelIOInfoDescriptions, 0));
    if (!extensions) return;
    const int base = table.GetCount();
    for (unsigned int i = 0; extensions[i]; ++i) {
        const bool* native = static_cast<const bool*>(info(kQelIOInfoNativeFlag, i));
        Entry* entry = QelNew<Entry>();
        int id = -1;
        if (entry) {
            entry->extension = extensions[i];
            entry->description = descriptions ? descriptions[i] : nullptr;
            RegistryEntryTraits<Entry>::Fill(*entry, info, i);
            entry->create = create;
            entry->options = options;
            entry->firstId = base;
            entry->native = native && *native;
            entry->builtIn = builtIn;
            const int existing = overrideExisting ? RegistryFindByText(table, extensions[i], &Entry::extension) : -1;
            if (existing >= 0) {
                QelDelete(table[existing]);
                table[existing] = entry;
                id = existing;
            } else {
                id = table.Add(entry);
                if (id < 0) QelDelete(entry);
            }
        }
        if (firstId == -1) firstId = id;
        ++count;
    }
}

template <typename Entry> void RegistryFreeEntries(QelArray<Entry*>& table)
{
    for (int i = 0; i < table.GetCount(); ++i) QelDelete(table[i]);
    table.Clear();
}

// The extension of a file name for detection: everything after the last "." of the whole name,
// in lower case.
bool RegistryDetectExtension(const char* fileName, QelString& extension)
{
    if (!fileName) return false;
    const QelString name(fileName);
    const int dot = name.ReverseFind('.');
    if (dot < 0) return false;
    extension = name.Mid(size_t(dot) + 1).ToLower();
    return true;
}

template <typename Entry> void RegistryFillOptions(const QelArray<Entry*>& table, QelIOSettings* settings)
{
    for (int id = 0; id < table.GetCount(); ++id)
        if (table[id] && table[id]->options) table[id]->options(settings);
}

template <typename CreateFunc, typename Registration>
void RegistryLoadPlugin(const char* path, const char* createName, const char* infoName, Registration registerFormat)
{
    void* library = QelLoadLibrary(path);
    if (!library) return;
    auto create = reinterpret_cast<CreateFunc>(QelGetProcAddress(library, createName));
    auto info = reinterpret_cast<QelIOInfoFunc>(QelGetProcAddress(library, infoName));
    if (!create || !info) {
        QelFreeLibrary(library);
        return;
    }
    registerFormat(create, info);
}

// The outputs of a registration, into whichever of them the caller asked for.
void RegistryReport(int first, int made, int* firstId, int* count)
{
    if (firstId) *firstId = first;
    if (count) *count = made;
}

} // namespace

QelIOPluginRegistry::QelIOPluginRegistry() { RegisterBuiltInFormats(); }

QelIOPluginRegistry::~QelIOPluginRegistry()
{
    RegistryFreeEntries(mReaders);
    RegistryFreeEntries(mWriters);
}

void QelIOPluginRegistry::RegisterReader(QelReaderCreateFunc create, QelIOInfoFunc info, int* firstId, int* count,
                                         QelIOSettingsFillerFunc options, bool overrideExisting)
{
    int first = -1, made = 0;
    RegistryAdd(mReaders, create, info, options, overrideExisting, mRegisteringBuiltIns, first, made);
    RegistryReport(first, made, firstId, count);
}

void QelIOPluginRegistry::RegisterWriter(QelWriterCreateFunc create, QelIOInfoFunc info, int* firstId, int* count,
                                         QelIOSettingsFillerFunc options, bool overrideExisting)
{
    int first = -1, made = 0;
    RegistryAdd(mWriters, create, info, options, overrideExisting, mRegisteringBuiltIns, first, made);
    RegistryReport(first, made, firstId, count);
}

void QelIOPluginRegistry::LoadReaderPlugin(const char* path, int* firstId, int* count, bool overrideExisting)
{
    RegistryReport(-1, 0, firstId, count);
    RegistryLoadPlugin<QelReaderCreateFunc>(path, "CreateReader", "GetInfoReader",
                                            [&](QelReaderCreateFunc create, QelIOInfoFunc info) {
                                                RegisterReader(create, info, firstId, count, nullptr, overrideExisting);
                                            });
}

void QelIOPluginRegistry::LoadWriterPlugin(const char* path, int* firstId, int* count, bool overrideExisting)
{
    RegistryReport(-1, 0, firstId, count);
    RegistryLoadPlugin<QelWriterCreateFunc>(path, "CreateWriter", "GetInfoWriter",
                                            [&](QelWriterCreateFunc create, QelIOInfoFunc info) {
                                                RegisterWriter(create, info, firstId, count, nullptr, overrideExisting);
                                            });
}

const QelReaderEntry* QelIOPluginRegistry::ReaderAt(int id) const { return RegistryEntryAt(mReaders, id); }

const QelWriterEntry* QelIOPluginRegistry::WriterAt(int id) const { return RegistryEntryAt(mWriters, id); }

QelReader* QelIOPluginRegistry::CreateReader(QelManager* manager, QelImporter* importer, int id) const
{
    const QelReaderEntry* entry = ReaderAt(id);
    if (!entry || !entry->create) return nullptr;
    return entry->create(manager, importer, id - entry->firstId, id);
}

QelWriter* QelIOPluginRegistry::CreateWriter(QelManager* manager, QelExporter* exporter, int id) const
{
    const QelWriterEntry* entry = WriterAt(id);
    if (!entry || !entry->create) return nullptr;
    return entry->create(manager, exporter, id - entry->firstId, id);
}

int QelIOPluginRegistry::FindReaderByExtension(const char* extension) const
{
    return RegistryFindByText(mReaders, extension, &QelReaderEntry::extension);
}

int QelIOPluginRegistry::FindWriterByExtension(const char* extension) const
{
    return RegistryFindByText(mWriters, extension, &QelWriterEntry::extension);
}

int QelIOPluginRegistry::FindReaderByDescription(const char* description) const
{
    return RegistryFindByText(mReaders, description, &QelReaderEntry::description);
}

int QelIOPluginRegistry::FindWriterByDescription(const char* description) const
{
    return RegistryFindByText(mWriters, description, &QelWriterEntry::description);
}

bool QelIOPluginRegistry::DetectReaderFileFormat(const char* fileName, int& id) const
{
    QelString extension;
    if (!RegistryDetectExtension(fileName, extension)) return false;
    id = FindReaderByExtension(extension);
    return id >= 0;
}

bool QelIOPluginRegistry::DetectWriterFileFormat(const char* fileName, int& id) const
{
    QelString extension;
    if (!RegistryDetectExtension(fileName, extension)) return false;
    id = FindWriterByExtension(extension);
    return id >= 0;
}

const char* QelIOPluginRegistry::GetReaderExtension(int id) const
{
    const QelReaderEntry* entry = ReaderAt(id);
    return entry ? entry->extension : nullptr;
}

const char* QelIOPluginRegistry::GetWriterExtension(int id) const
{
    const QelWriterEntry* entry = WriterAt(id);
    return entry ? entry->extension : nullptr;
}

const char* QelIOPluginRegistry::GetReaderDescription(int id) const
{
    const QelReaderEntry* entry = ReaderAt(id);
    return entry ? entry->description : nullptr;
}

const char* QelIOPluginRegistry::GetWriterDescription(int id) const
{
    const QelWriterEntry* entry = WriterAt(id);
    return entry ? entry->description : nullptr;
}

const char* const* QelIOPluginRegistry::GetWriterVersions(int id) const
{
    const QelWriterEntry* entry = WriterAt(id);
    return entry ? entry->versions : nullptr;
}

bool QelIOPluginRegistry::IsNativeReader(int id) const
{
    const QelReaderEntry* entry = ReaderAt(id);
    return entry && entry->native;
}

bool QelIOPluginRegistry::IsNativeWriter(int id) const
{
    const QelWriterEntry* entry = WriterAt(id);
    return entry && entry->native;
}

bool QelIOPluginRegistry::IsBuiltInReader(int id) const
{
    const QelReaderEntry* entry = ReaderAt(id);
    return entry && entry->builtIn;
}

bool QelIOPluginRegistry::IsBuiltInWriter(int id) const
{
    const QelWriterEntry* entry = WriterAt(id);
    return entry && entry->builtIn;
}

void QelIOPluginRegistry::FillReaderOptions(QelIOSettings* settings) const { RegistryFillOptions(mReaders, settings); }

void QelIOPluginRegistry::FillWriterOptions(QelIOSettings* settings) const { RegistryFillOptions(mWriters, settings); }
