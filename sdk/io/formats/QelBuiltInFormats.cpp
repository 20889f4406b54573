// The formats the SDK reads and writes without a plug-in, registered by every registry in a fixed
// order that decides their ids: 15 reader registrations, then 13 writer registrations (17
// entries; each native writer registration has one entry per file mode). A row's create callback
// makes that format's reader or writer; formats whose classes are not part of the SDK yet keep
// their ids and rows with no create callback, so creating them answers null.
#include "sdk/formats/dxf/QelDxfReader.h"
#include "sdk/formats/dxf/QelDxfWriter.h"
#include "sdk/formats/motion/QelAcclaimPlugins.h"
#include "sdk/formats/motion/QelAoaFile.h"
#include "sdk/formats/motion/QelBvhReader.h"
#include "sdk/formats/motion/QelC3dFile.h"
#include "sdk/formats/motion/QelBvhWriter.h"
#include "sdk/formats/motion/QelHtrWriter.h"
#include "sdk/formats/motion/QelMotionAnalysisReader.h"
#include "sdk/formats/motion/QelTrcReader.h"
#include "sdk/formats/motion/QelTrcWriter.h"
#include "sdk/formats/native/QelNativeWriter6.h"
#include "sdk/formats/native/QelNativeWriter7.h"
#include "sdk/formats/collada/QelColladaReader.h"
#include "sdk/formats/collada/QelColladaWriter.h"
#include "sdk/formats/obj/QelObjReader.h"
#include "sdk/formats/obj/QelObjWriter.h"
#include "sdk/formats/ulv/QelUlvReader.h"
#include "sdk/io/QelIOPluginRegistry.h"
#include "sdk/core/QelMemory.h"
#include "sdk/formats/native/QelNativeReader5.h"
#include "sdk/formats/native/QelNativeReader6.h"
#include "sdk/formats/native/QelNativeReader7.h"
#include "sdk/io/QelImporter.h"
#include "sdk/io/QelReader.h"
#include "sdk/io/formats/QelBuiltInFormats.h"
#include "sdk/io/formats/QelNativeReaderProbe.h"
#include "sdk/io/formats/QelAlembicReader.h"
#include "sdk/io/formats/QelZipReader.h"

#include <cstdint>

// ---- Native version tables ---------------------------------------------------------------------

const char* const kQelCurrentNativeVersions[] = {"QEL201400", "QEL201300", "QEL201200", "QEL201100", nullptr};
const char* const kQelCurrentNativeVersionLabels[] = {"QEL 2014", "QEL 2013", "QEL 2012", "QEL 2011", nullptr};
const char* const kQelCurrentNativeCompatibility[] = {
    "Compatible with Halvoran 2014 applications and 2014 QEL plug-ins",
    "Compatible with Halvoran 2013 applications and 2013 QEL plug-ins",
    "Compatible with Halvoran 2012 applications and 2012 QEL plug-ins",
    "Compatible with Halvoran 2011 applications and 2011 QEL plug-ins",
    nullptr,
};
const char* const kQelOlderNativeVersions[] = {"QEL201000", "QEL200900", "QEL200611", nullptr};
const char* const kQelOlderNativeVersionLabels[] = {"QEL 2010", "QEL 2009", "QEL 2006", nullptr};
const char* const kQelOlderNativeCompatibility[] = {
    "Compatible with Halvoran 2010 applications, 2010 QEL plug-ins and Kestrimo 2009",
    "Compatible with Halvoran 2009 applications and 2009 QEL plug-ins",
    "Compatible with Halvoran 2006 QEL plug-ins and Kestrimo 7.5, 7.0, 6.0",
    nullptr,
};

namespace QelBuiltInFormatRows {
namespace {

// What a format's information callback hands out.
struct FormatInfo {
    const char* const* extensions;
    const char* const* descriptions;
    bool native;
    // Writers: the version tables answered for entry indexes below versionEntries.
    const char* const* versions = nullptr;
    const char* const* compatibility = nullptr;
    const char* const* labels = nullptr;
    unsigned int versionEntries = 0;
};

constexpr bool kNativeFlag = true;

void* Table(const char* const* table) { return const_cast<char**>(table); }

template <const FormatInfo& F> void* Info(QelIOInfoRequest request, unsigned int entryIndex)
{
    switch (request) {
    case kQelIOInfoExtensions:
        return Table(F.extensions);
    case kQelIOInfoDescriptions:
        return Table(F.descriptions);
    case kQelIOInfoVersions:
        return entryIndex < F.versionEntries ? Table(F.versions) : nullptr;
    case kQelIOInfoCompatibility:
        return entryIndex < F.versionEntries ? Table(F.compatibility) : nullptr;
    case kQelIOInfoVersionLabels:
        return entryIndex < F.versionEntries ? Table(F.labels) : nullptr;
    case kQelIOInfoNativeFlag:
        return F.native ? const_cast<bool*>(&kNativeFlag) : nullptr;
    }
    return nullptr;
}

#define QEL_ONE_ENTRY(name, extension, description)                                                               \
    constexpr const char* name##Extensions[] = {extension, nullptr};                                              \
    constexpr const char* name##Descriptions[] = {description, nullptr};

QEL_ONE_ENTRY(kQel, "qel", "QEL (*.qel)")
QEL_ONE_ENTRY(kDxf, "dxf", "Drafnel DXF (*.dxf)")
QEL_ONE_ENTRY(kObj, "obj", "Vorel OBJ (*.obj)")
QEL_ONE_ENTRY(kUlv, "ulv", "Ulvane Studio ULV (*.ulv)")
QEL_ONE_ENTRY(kDae, "dae", "Collada DAE (*.dae)")
QEL_ONE_ENTRY(kAbc, "abc", "Alembic ABC (*.abc)")
QEL_ONE_ENTRY(kBvh, "bvh", "Biovision BVH (*.bvh)")
QEL_ONE_ENTRY(kHtr, "htr", "Motion Analysis HTR (*.htr)")
QEL_ONE_ENTRY(kTrc, "trc", "Motion Analysis TRC (*.trc)")
QEL_ONE_ENTRY(kAsf, "asf", "Acclaim ASF (*.asf)")
QEL_ONE_ENTRY(kAmc, "amc", "Acclaim AMC (*.amc)")
QEL_ONE_ENTRY(kC3d, "c3d", "Vicon C3D (*.c3d)")
QEL_ONE_ENTRY(kAoa, "aoa", "Adaptive Optics AOA (*.aoa)")
QEL_ONE_ENTRY(kMcd, "mcd", "Superfluo MCD (*.mcd)")
QEL_ONE_ENTRY(kZip, "zip", "(*.zip)")
#undef QEL_ONE_ENTRY

constexpr const char* kCurrentWriterExtensions[] = {"qel", "qel", "qel", nullptr};
constexpr const char* kCurrentWriterDescriptions[] = {"QEL binary (*.qel)", "QEL ascii (*.qel)",
                                                      "QEL encrypted (*.qel)", nullptr};
constexpr const char* kOlderWriterExtensions[] = {"qel", "qel", "qel", nullptr};
constexpr const char* kOlderWriterDescriptions[] = {"QEL 6.0 binary (*.qel)", "QEL 6.0 ascii (*.qel)",
                                                    "QEL 6.0 encrypted (*.qel)", nullptr};
constexpr unsigned int kNativeWriterEntries = 3;

constexpr FormatInfo kNativeReaderInfo{kQelExtensions, kQelDescriptions, true};
constexpr FormatInfo kDxfInfo{kDxfExtensions, kDxfDescriptions, false};
constexpr FormatInfo kObjInfo{kObjExtensions, kObjDescriptions, false};
constexpr FormatInfo kUlvInfo{kUlvExtensions, kUlvDescriptions, false};
// The COLLADA reader and writer share their tables.
constexpr FormatInfo kDaeInfo{kDaeExtensions, kDaeDescriptions, false};
constexpr FormatInfo kAbcInfo{kAbcExtensions, kAbcDescriptions, false};
constexpr FormatInfo kBvhInfo{kBvhExtensions, kBvhDescriptions, false};
constexpr FormatInfo kHtrInfo{kHtrExtensions, kHtrDescriptions, false};
constexpr FormatInfo kTrcInfo{kTrcExtensions, kTrcDescriptions, false};
constexpr FormatInfo kAsfInfo{kAsfExtensions, kAsfDescriptions, false};
constexpr FormatInfo kAmcInfo{kAmcExtensions, kAmcDescriptions, false};
constexpr FormatInfo kC3dInfo{kC3dExtensions, kC3dDescriptions, false};
constexpr FormatInfo kAoaInfo{kAoaExtensions, kAoaDescriptions, false};
constexpr FormatInfo kMcdInfo{kMcdExtensions, kMcdDescriptions, false};
constexpr FormatInfo kZipInfo{kZipExtensions, kZipDescriptions, false};
constexpr FormatInfo kCurrentWriterInfo{kCurrentWriterExtensions, kCurrentWriterDescriptions, true,
                                        kQelCurrentNativeVersions, kQelCurrentNativeCompatibility,
                                        kQelCurrentNativeVersionLabels, kNativeWriterEntries};
constexpr FormatInfo kOlderWriterInfo{kOlderWriterExtensions, kOlderWriterDescriptions, true,
                                      kQelOlderNativeVersions, kQelOlderNativeCompatibility,
                                      kQelOlderNativeVersionLabels, kNativeWriterEntries};

QelReader* CreateNativeReader(QelManager* manager, QelImporter* importer, int, int id)
{
    static constexpr QelNativeReaderMakers kMakers{&QelIOPluginRegistry::CreateNativeReader5,
                                                   &QelIOPluginRegistry::CreateNativeReader6,
                                                   &QelIOPluginRegistry::CreateNativeReader7};
    return QelCreateNativeReader(kMakers, manager, importer, id);
}

struct ReaderRow {
    QelIOInfoFunc info;
    QelReaderCreateFunc create; // null until the format's reader joins the SDK
    QelIOSettingsFillerFunc options;
};

struct WriterRow {
    QelIOInfoFunc info;
    QelWriterCreateFunc create; // null until the format's writer joins the SDK
    QelIOSettingsFillerFunc options;
};

// Registration order; the first row is the native reader (id 0).
constexpr ReaderRow kReaderRows[] = {
    {&Info<kNativeReaderInfo>, &CreateNativeReader, &QelFormatOptions::NativeImport},
    {&Info<kDxfInfo>, &QelDxfReader::Create, &QelFormatOptions::DxfImport},
    {&Info<kObjInfo>, &QelObjReader::Create, &QelFormatOptions::ObjImport},
    {&Info<kUlvInfo>, &QelUlvReader::Create, &QelFormatOptions::UlvImport},
    {&Info<kDaeInfo>, &QelColladaReader::Create, nullptr},
    {&Info<kAbcInfo>, &QelAlembicReader::Create, nullptr},
    {&Info<kBvhInfo>, &QelBvhReader::Create, &QelFormatOptions::BvhImport},
    {&Info<kHtrInfo>, &QelMotionAnalysisReader::Create, &QelFormatOptions::HtrImport},
    {&Info<kTrcInfo>, &QelTrcReader::Create, &QelFormatOptions::TrcImport},
    {&Info<kAsfInfo>, &QelAsfReader::Create, &QelFormatOptions::AsfImport},
    {&Info<kAmcInfo>, &QelAmcReader::Create, &QelFormatOptions::AmcImport},
    {&Info<kC3dInfo>, &QelC3dReader::Create, &QelFormatOptions::MotionBaseImport},
    {&Info<kAoaInfo>, &QelAoaReader::CreateAoa, &QelFormatOptions::MotionBaseImport},
    {&Info<kMcdInfo>, &QelAoaReader::CreateMcd, &QelFormatOptions::MotionBaseImport},
    {&Info<kZipInfo>, &QelZipReader::Create, nullptr},
};

// Registration order; the first row is the current native writer (ids 0 to 2).
constexpr WriterRow kWriterRows[] = {
    {&Info<kCurrentWriterInfo>, &QelNativeWriter7::Create, &QelFormatOptions::NativeExport},
    {&Info<kOlderWriterInfo>, &QelNativeWriter6::Create, &QelFormatOptions::NativeExport},
    {&Info<kDxfInfo>, &QelDxfWriter::Create, &QelFormatOptions::DxfExport},
    {&Info<kObjInfo>, &QelObjWriter::Create, &QelFormatOptions::ObjExport},
    {&Info<kDaeInfo>, &QelColladaWriter::Create, &QelFormatOptions::ColladaExport},
    {&Info<kBvhInfo>, &QelBvhWriter::Create, &QelFormatOptions::BvhExport},
    {&Info<kHtrInfo>, &QelHtrWriter::Create, &QelFormatOptions::HtrExport},
    {&Info<kTrcInfo>, &QelTrcWriter::Create, &QelFormatOptions::TrcExport},
    {&Info<kAsfInfo>, &QelAsfWriter::Create, &QelFormatOptions::AsfExport},
    {&Info<kAmcInfo>, &QelAmcWriter::Create, &QelFormatOptions::AmcExport},
    {&Info<kC3dInfo>, &QelC3dWriter::Create, &QelFormatOptions::MotionBaseExport},
    {&Info<kAoaInfo>, &QelAoaWriter::CreateAoa, &QelFormatOptions::MotionBaseExport},
    {&Info<kMcdInfo>, &QelAoaWriter::CreateMcd, &QelFormatOptions::MotionBaseExport},
};

} // namespace
} // namespace QelBuiltInFormatRows

void QelIOPluginRegistry::RegisterBuiltInFormats()
{
    mNativeReaderId = -1;
    mNativeWriterId = -1;
    mRegisteringBuiltIns = true;
    for (const QelBuiltInFormatRows::ReaderRow& row : QelBuiltInFormatRows::kReaderRows) {
        int firstId = -1;
        int count = 0;
        RegisterReader(row.create, row.info, &firstId, &count, row.options, false);
        if (&row == &QelBuiltInFormatRows::kReaderRows[0] && firstId >= 0) mNativeReaderId = firstId;
    }
    for (const QelBuiltInFormatRows::WriterRow& row : QelBuiltInFormatRows::kWriterRows) {
        int firstId = -1;
        int count = 0;
        RegisterWriter(row.create, row.info, &firstId, &count, row.options, false);
        if (&row == &QelBuiltInFormatRows::kWriterRows[0] && firstId >= 0) mNativeWriterId = firstId;
    }
    mRegisteringBuiltIns = false;
}

QelReader* QelIOPluginRegistry::CreateNativeReader5(QelManager* manager, QelImporter* importer, int& id,
                                                    QelStatus* status)
{
    return QelNew<QelNativeReader5>(manager, importer, id, status);
}
QelReader* QelIOPluginRegistry::CreateNativeReader6(QelManager* manager, QelImporter* importer, int& id,
                                                    QelStatus* status)
{
    return QelNew<QelNativeReader6>(manager, importer, id, status);
}
QelReader* QelIOPluginRegistry::CreateNativeReader7(QelManager* manager, QelImporter* importer, int& id,
                                                    QelStatus* status)
{
    return QelNew<QelNativeReader7>(manager, importer, id, status);
}
