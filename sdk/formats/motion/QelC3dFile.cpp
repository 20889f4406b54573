#include "sdk/formats/motion/QelC3dFile.h"

#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/formats/motion/QelMotionExportRange.h"
#include "sdk/formats/motion/QelMotionOptions.h"
#include "sdk/formats/obj/QelObjFileSupport.h"
#include "sdk/io/QelExporter.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelImporter.h"
#include "sdk/object/QelStatus.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr double kC3dIntegerScale = 0.14490029;
constexpr double kC3dUnitFactor = 0.1;
constexpr int kC3dLabelChunk = 255;
// A label longer than a dimension byte can size is cut.
constexpr int kC3dMaxLabel = 254;

bool C3dNameIs(const QelC3dParameter& entry, const char* name) { return std::strcmp(entry.name, name) == 0; }

// The characters of a character value's first row.
QelString C3dText(const QelC3dParameter& entry)
{
    if (entry.type != -1 || !entry.data) return QelString();
    int64_t length = entry.FirstDimension();
    if (length > entry.elementCount) length = entry.elementCount;
    char text[256];
    int n = 0;
    for (int64_t i = 0; i < length && n < 255; ++i) text[n++] = char(entry.data[i]);
    text[n] = '\0';
    return QelString(text);
}

// "+X", "-z" and the like: the sign and axis 1..3, or false.
bool C3dScreenAxis(const QelString& text, int& sign, int& axis)
{
    const char* p = text.Buffer();
    sign = 1;
    if (*p == '-' || *p == '+') sign = *p++ == '-' ? -1 : 1;
    const char c = char(std::toupper(static_cast<unsigned char>(*p)));
    if (c < 'X' || c > 'Z') return false;
    axis = c - 'X' + 1;
    return true;
}

void C3dApplyScreen(int map[3], int slot, int sign, int axis)
{
    for (int k = 0; k < 3; ++k) {
        if (std::abs(map[k]) == axis) {
            map[k] = std::abs(map[slot]) * sign;
            break;
        }
    }
    map[slot] = axis * sign;
}

// start seconds x rate rounded half up, within [lo, hi], else false.
bool C3dFirstFrame(QelTime start, double rate, double lo, double hi, int64_t& first)
{
    const double value = std::floor(start.GetSeconds() * rate + 0.5);
    if (!(value >= lo && value <= hi)) return false;
    first = int64_t(value);
    return true;
}

} // namespace

QelC3dFile::~QelC3dFile() { Commit(false); }

void QelC3dFile::Release() { QelDelete(this); }

bool QelC3dFile::Open(const char* path, const char* mode)
{
    Commit(false);
    if (!path || !mode) return false;
    std::FILE* file = nullptr;
    if (mode[0] == 'w') {
        // The shared check (no folder, no read-only target) and an exclusive temporary file.
        file = QelFileUtils::CreateTemporaryBeside(path, "w+b", mTemporaryPath);
        if (!file) return false;
        mTargetPath = path;
    } else {
        file = QelFileUtils::OpenFile(path, "rb");
        if (!file) return false;
    }
    SetStream(file);
    return true;
}

bool QelC3dFile::Close() { return Commit(true); }

bool QelC3dFile::Commit(bool keep)
{
    std::FILE* file = GetStream();
    if (!file) return !keep;
    const bool writeError = std::ferror(file) != 0;
    bool ok = std::fclose(file) == 0 && !writeError;
    SetStream(nullptr);
    if (mTemporaryPath.Buffer()[0]) {
        if (ok && keep) {
            ok = QelFileUtils::CommitTemporary(mTemporaryPath.Buffer(), mTargetPath.Buffer());
        } else {
            QelFileUtils::Delete(mTemporaryPath.Buffer());
            ok = !keep;
        }
    }
    mTemporaryPath = "";
    mTargetPath = "";
    return ok;
}

int64_t QelC3dFile::RemainingBytes() const
{
    const int64_t at = Tell();
    return at < 0 || at > FileSize() ? 0 : FileSize() - at;
}

// ---- Reading ---------------------------------------------------------------------------------

bool QelC3dFile::ReadHeader(int& markerCount, QelTime& start, int& frameCount, double& rate, double& scaleOut)
{
    if (!DetectProcessor() || !QelC3dBlockFile::ReadHeader() || pointCount == 0) return false;
    markerCount = pointCount;
    start.SetSeconds(double(firstFrame) / frameRate);
    frameCount = lastFrame - firstFrame + 1;
    rate = frameRate;
    scaleOut = 1.0;
    // Every frame holds its points: a count the data cannot back is no C3D file.
    const int64_t pointBytes = scale >= 0.0 ? 8 : 16;
    const int64_t frameBytes = int64_t(pointCount) * pointBytes + int64_t(analogPerFrame) * (scale >= 0.0 ? 2 : 4);
    const int64_t dataStart = int64_t(dataStartBlock - 1) * kBlock;
    if (dataStartBlock < 1 || dataStart > FileSize()) return false;
    if (int64_t(frameCount) * frameBytes > FileSize() - dataStart) return false;
    return LoadParameters();
}

bool QelC3dFile::ReadNames(QelArray<QelString*>& names, bool actorPrefix)
{
    pointGroup = 1;
    usesPrefixes = false;
    unitFactor = kC3dUnitFactor;
    axisMap[0] = 1, axisMap[1] = 3, axisMap[2] = 2;
    const int count = names.GetCount();
    int filled = 0;
    QelC3dParameter entry;
    bool ok = true;
    // Groups and parameters come in any order, and the POINT group need not be group 1: its
    // number must be known before any parameter is taken as the points' own.
    RestartEntries();
    while (NextEntry(entry, ok)) {
        if (entry.id < 0 && C3dNameIs(entry, "POINT")) {
            pointGroup = entry.GroupNumber();
            break;
        }
    }
    RestartEntries();
    while (NextEntry(entry, ok)) {
        if (entry.id < 0) continue;
        if (C3dNameIs(entry, "UNITS")) {
            // Only the points' own unit scales them: the analog group's units ("mV", "V") name
            // what its channels measure, and a second parameter must not apply a factor again.
            if (entry.id != pointGroup) continue;
            const QelString text = C3dText(entry);
            const char c = char(std::tolower(static_cast<unsigned char>(text.Buffer()[0])));
            unitFactor = kC3dUnitFactor;
            if (c == 'c') unitFactor *= 10.0;
            else if (c == 'f') unitFactor *= 304.8;
            else if (c == 'i') unitFactor *= 25.4;
            else if (c == 'm') unitFactor *= std::tolower(static_cast<unsigned char>(text.Buffer()[1])) == 'm' ? 1.0 : 1000.0;
        } else if (C3dNameIs(entry, "X_SCREEN") || C3dNameIs(entry, "Y_SCREEN")) {
            int sign = 1, axis = 0;
            if (C3dScreenAxis(C3dText(entry), sign, axis)) C3dApplyScreen(axisMap, entry.name[0] == 'X' ? 0 : 1, sign, axis);
        } else if (std::strstr(entry.name, "LABELS") && entry.id == pointGroup && entry.type == -1 && entry.data) {
            const int64_t length = entry.FirstDimension();
            const int64_t rows = length > 0 ? entry.elementCount / length : 0;
            for (int64_t i = 0; i < rows && i < kC3dLabelChunk && filled < count; ++i) {
                const uint8_t* label = entry.data + i * length;
                int64_t from = 0, to = length;
                while (from < to && std::isspace(label[from])) ++from;
                while (to > from && (std::isspace(label[to - 1]) || label[to - 1] == 0)) --to;
                char text[256];
                int n = 0;
                for (int64_t k = from; k < to && n < 255; ++k) text[n++] = char(label[k]);
                text[n] = '\0';
                *names[filled++] = text;
            }
        } else if (C3dNameIs(entry, "USES_PREFIXES")) {
            if (actorPrefix) usesPrefixes = true;
        }
    }
    if (!ok) return false;
    for (int i = 0; i < count; ++i) {
        QelString& name = *names[i];
        if (name.Buffer()[0] == '\0') {
            char number[16];
            std::snprintf(number, sizeof number, "%04d", i);
            name = number;
        }
        if (!usesPrefixes) {
            const char* colon = std::strchr(name.Buffer(), ':');
            if (colon) name = QelString(colon + 1);
        }
        char joined[256];
        std::snprintf(joined, sizeof joined, "%s", name.Buffer());
        for (char* c = joined; *c; ++c)
            if (*c == ':') *c = '_';
        name = joined;
    }
    return GoToData();
}

bool QelC3dFile::ReadFrame(QelArray<QelVector4>& frame, int markerCount, QelTime& time, int& frameNumber,
                           QelTime period, bool)
{
    const int base = frame.GetCount();
    if (!frame.Resize(base + markerCount) || !LoadPoints(markerCount)) return false;
    for (int i = 0; i < markerCount; ++i) {
        QelC3dPoint point;
        TakePoint(i, point, unitFactor);
        double v[3] = {};
        const double file[3] = {point.x, point.y, point.z};
        // x goes mirrored into its axis, y and z as they stand; a negative map entry flips them.
        const double flip[3] = {-1.0, 1.0, 1.0};
        for (int k = 0; k < 3; ++k) {
            const int target = std::abs(axisMap[k]) - 1;
            if (target < 0 || target > 2) continue;
            v[target] = file[k] * flip[k] * (axisMap[k] > 0 ? 1.0 : -1.0);
        }
        frame[base + i] = QelVector4(v[0], v[1], v[2], point.valid ? 0.0 : 1.0);
    }
    if (!SkipAnalog()) return false;
    ++frameNumber;
    time = time + period;
    return true;
}

void QelC3dFile::ReadTimeCode()
{
    const int64_t at = Tell();
    RestartEntries();
    QelC3dParameter entry;
    bool ok = true;
    while (NextEntry(entry, ok)) {
        if (entry.id < 0 || entry.type == 0 || !C3dNameIs(entry, "TIMECODES")) continue;
        QelTime code;
        code.SetTime(ValueWord(entry, 0), ValueWord(entry, 1), ValueWord(entry, 2), int(ValueWord(entry, 3)));
        if (mSettings) {
            const QelTime start = mSettings->GetTimeProp(QelMotionOptions::kImportStart, QelTime());
            int64_t sum = 0;
            if (!__builtin_add_overflow(start.Get(), code.Get(), &sum))
                mSettings->SetTimeProp(QelMotionOptions::kImportStart, QelTime(sum));
        }
        break;
    }
    if (at >= 0 && GetStream()) std::fseek(GetStream(), long(at), SEEK_SET);
}

// ---- Writing ---------------------------------------------------------------------------------

bool QelC3dFile::WriteHeader(int markerCount, QelTime start, int frameCount, double rate, double numberForm)
{
    int64_t first = 0;
    if (markerCount > kMaxPoints || frameCount < 0 || !C3dFirstFrame(start, rate, 0.0, 65535.0, first) ||
        first + frameCount - 1 > 65535)
        return false;
    pointCount = markerCount;
    analogPerFrame = 0;
    maxGap = 0;
    scale = numberForm >= 0.0 ? kC3dIntegerScale : -1.0;
    dataStartBlock = 0;
    analogSamplesPerFrame = 1;
    frameRate = rate;
    firstFrame = int(first);
    lastFrame = int(first + frameCount - 1);
    firstParameterBlock = 2;
    return WriteHeaderBlock();
}

bool QelC3dFile::WriteNames(const QelArray<QelString*>& names)
{
    const int count = names.GetCount();
    const uint8_t start[4] = {1, 0x50, 8, 85};
    mBlockCountByte = Tell() + 2;
    bool ok = WriteBytes(start, 4);
    ok = ok && WriteEntry("POINT", -1, 0, nullptr, 0, nullptr);
    const int one[1] = {1};
    const int16_t used = int16_t(uint16_t(count));
    const int16_t frames = int16_t(uint16_t(lastFrame - firstFrame + 1));
    const int16_t dataStart = 0;
    const float scaleValue = float(scale);
    const float rateValue = float(frameRate);
    ok = ok && WriteEntry("USED", 1, 2, one, 1, &used);
    ok = ok && WriteEntry("FRAMES", 1, 2, one, 1, &frames);
    ok = ok && WriteEntry("DATA_START", 1, 2, one, 1, &dataStart, &mDataStartValue);
    ok = ok && WriteEntry("SCALE", 1, 4, one, 1, &scaleValue);
    ok = ok && WriteEntry("RATE", 1, 4, one, 1, &rateValue);
    const int two[1] = {2};
    const int four[1] = {4};
    ok = ok && WriteEntry("X_SCREEN", 1, -1, two, 1, "+X");
    ok = ok && WriteEntry("Y_SCREEN", 1, -1, two, 1, "+Z");
    ok = ok && WriteEntry("UNITS", 1, -1, four, 1, "mm  ");
    int longest = 0;
    for (int i = 0; i < count; ++i) {
        const int length = int(std::strlen(names[i]->Buffer()));
        if (length > longest) longest = length;
    }
    if (longest > kC3dMaxLabel) longest = kC3dMaxLabel;
    const int width = longest + 1;
    for (int pass = 0; pass < 2 && ok; ++pass) {
        const char* stem = pass == 0 ? "LABELS" : "DESCRIPTIONS";
        const int rowWidth = pass == 0 ? width : 32;
        for (int chunk = 0; chunk * kC3dLabelChunk < count && ok; ++chunk) {
            const int first = chunk * kC3dLabelChunk;
            const int rows = count - first < kC3dLabelChunk ? count - first : kC3dLabelChunk;
            QelArray<char> text;
            if (!text.Resize(rows * rowWidth)) return false;
            std::memset(text.GetArray(), ' ', size_t(rows) * size_t(rowWidth));
            if (pass == 0)
                for (int r = 0; r < rows; ++r) {
                    const char* name = names[first + r]->Buffer();
                    const size_t length = std::strlen(name);
                    std::memcpy(text.GetArray() + size_t(r) * size_t(rowWidth), name,
                                length < size_t(longest) ? length : size_t(longest));
                }
            char name[32];
            if (chunk == 0) std::snprintf(name, sizeof name, "%s", stem);
            else std::snprintf(name, sizeof name, "%s%i", stem, chunk + 1);
            const int dims[2] = {rowWidth, rows};
            ok = WriteEntry(name, 1, -1, dims, 2, text.GetArray());
        }
    }
    ok = ok && PadToBlock();
    const int64_t end = Tell();
    if (!ok || end < 0) return false;
    const int64_t blocks = end / kBlock;
    dataStartBlock = int(blocks + 1);
    if (dataStartBlock > 65535) return false;
    // The section's real block count, which a long label list takes past the usual 8.
    const int64_t sectionBlocks = blocks - (firstParameterBlock - 1);
    return Patch(mDataStartValue, dataStartBlock) && PatchByte(mBlockCountByte, sectionBlocks > 255 ? 255 : int(sectionBlocks));
}

bool QelC3dFile::WriteFrame(const QelArray<QelVector4>& positions, int markerCount, QelTime, int)
{
    for (int i = 0; i < markerCount && i < positions.GetCount(); ++i) {
        const QelVector4& p = positions[i];
        QelC3dPoint point;
        point.x = -p.x;
        point.y = p.z;
        point.z = p.y;
        point.valid = p.w <= 0.5;
        if (!WritePoint(point, scale, kC3dUnitFactor)) return false;
    }
    return true;
}

bool QelC3dFile::WriteEnd()
{
    return Patch(headerPatch, 0x5000 | firstParameterBlock) && Patch(dataStartPatch, dataStartBlock);
}

// ---- Plug-ins --------------------------------------------------------------------------------

QelReader* QelC3dReader::Create(QelManager* manager, QelImporter* importer, int, int id)
{
    QelC3dReader* reader = QelNew<QelC3dReader>(manager, id, importer ? &importer->GetStatus() : nullptr);
    if (reader && importer) reader->SetIOSettings(importer->GetIOSettings());
    return reader;
}

QelC3dReader::QelC3dReader(QelManager* manager, int formatId, QelStatus* status)
    : QelOpticalReader(manager, formatId, status, "Vicon C3D File Importer", "C3D")
{
}

QelOpticalFile* QelC3dReader::CreateFile(const char* path)
{
    QelC3dFile* file = QelNew<QelC3dFile>(mIOSettings);
    if (file && !file->Open(path, "rb")) QelDeleteAndClear(file);
    return file;
}

void QelC3dReader::SetDefaultOptions()
{
    if (mIOSettings) {
        mIOSettings->SetBoolProp("Import|AdvOptGrp|FileFormat|Motion_Base|MotionAsOpticalSegments", true);
        mIOSettings->SetBoolProp("Import|AdvOptGrp|FileFormat|Motion_Base|MotionSetOccludedToLastValidPos", true);
        mIOSettings->SetBoolProp("Import|AdvOptGrp|FileFormat|Motion_Base|MotionActorPrefix", true);
    }
    if (auto* file = dynamic_cast<QelC3dFile*>(GetFile())) file->ReadTimeCode();
}

QelWriter* QelC3dWriter::Create(QelManager* manager, QelExporter* exporter, int, int id)
{
    QelC3dWriter* writer = QelNew<QelC3dWriter>(manager, id, exporter ? &exporter->GetStatus() : nullptr);
    if (writer && exporter) writer->SetIOSettings(exporter->GetIOSettings());
    return writer;
}

QelC3dWriter::QelC3dWriter(QelManager* manager, int writerId, QelStatus* status)
    : QelOpticalWriter(manager, writerId, status, "Vicon C3D File Exporter")
{
}

QelOpticalFile* QelC3dWriter::CreateFile(const char* path)
{
    QelC3dFile* file = QelNew<QelC3dFile>(mIOSettings);
    if (file && !file->Open(path, "wb")) QelDeleteAndClear(file);
    return file;
}

void QelC3dWriter::SetDefaultOptions()
{
    if (!mIOSettings) return;
    mIOSettings->SetBoolProp("Export|AdvOptGrp|FileFormat|Motion_Base|MotionGapsAsValidData", false);
    mIOSettings->SetBoolProp("Export|AdvOptGrp|FileFormat|Motion_Base|MotionC3DRealFormat", true);
    mIOSettings->SetBoolProp("Export|AdvOptGrp|FileFormat|Motion_Base|MotionFromGlobalPosition", false);
}

bool QelC3dWriter::PrepareScene(QelScene* scene)
{
    int count = mIOSettings ? mIOSettings->GetIntProp(QelMotionOptions::kExportFrameCount, 0) : 0;
    QelTime start = mIOSettings ? mIOSettings->GetTimeProp(QelMotionOptions::kExportStart, QelTime()) : QelTime();
    double rate = mIOSettings ? mIOSettings->GetDoubleProp(QelMotionOptions::kExportFrameRate, 0.0) : 0.0;
    // Without a frame count of the caller's the range is the take's, as Write samples it.
    if (count < 1 && scene) {
        const QelMotionExportRange range = QelMotionExportRange::Find(mIOSettings, scene, ExportRoot(scene));
        count = range.count;
        start = range.start;
        rate = range.Rate();
    }
    int64_t first = 0;
    if (count < 1 || !C3dFirstFrame(start, rate, 0.0, 65535.0, first) || first + count - 1 > 65535) {
        QelObjFileSupport::SetFailure(mStatus, "Vicon C3D only support frame range [0, 65536]");
        return false;
    }
    return true;
}
