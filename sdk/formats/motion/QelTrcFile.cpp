#include "sdk/formats/motion/QelTrcFile.h"

#include "sdk/core/QelMemory.h"

#include <cmath>
#include <cstring>

namespace {

constexpr const char* kTrcSeparators = "\t\r\n";

bool IsTrcSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

QelTrcFile::QelTrcFile() : QelMotionTextFile("TRC", kTrcSeparators, nullptr, false) {}

QelTrcFile::~QelTrcFile() { Close(); }

void QelTrcFile::Release() { QelDelete(this); }

bool QelTrcFile::Expect(const char* word)
{
    char token[kMaxToken + 1];
    if (!ReadToken(token, kMaxToken)) return false;
    const char* end = MatchPrefix(token, word);
    return end && *end == '\0';
}

bool QelTrcFile::NextToken(char* buffer, int limit)
{
    while (!ReadToken(buffer, limit))
        if (!NextLine()) return false;
    return true;
}

bool QelTrcFile::ReadHeader(int& markerCount, QelTime& start, int& frameCount, double& frameRate, double& scale)
{
    QelMotionKeyword units[] = {{"mm", 0}, {"cm", 0}, {"m", 0}, {"", 0}};
    constexpr double kScales[] = {0.1, 1.0, 100.0};
    int version = 0;
    char token[kMaxToken + 1];
    if (!Rewind() || !Expect("PathFileType") || !ReadInt(version) || (version != 3 && version != 4) ||
        !Expect("(X/Y/Z)") || !ReadToken(token, kMaxToken) || !NextLine())
        return false;
    const char* keys[] = {"DataRate", "CameraRate", "NumFrames", "NumMarkers", "Units", "OrigDataRate",
                          "OrigDataStartFrame", "OrigNumFrames"};
    for (int i = 0; i < (version == 4 ? 8 : 5); ++i)
        if (!Expect(keys[i])) return false;
    double cameraRate = 0.0;
    if (!NextLine() || !ReadDouble(frameRate, 1.0) || !(frameRate > 0.0) || !ReadDouble(cameraRate, 1.0) ||
        !ReadInt(frameCount) || frameCount < 0 || !ReadInt(markerCount) || markerCount < 0)
        return false;
    // "m" is a prefix of "mm": the unit word must be the whole token.
    if (!ReadToken(token, kMaxToken)) return false;
    int unit = -1;
    for (int i = 0; i < 3 && unit < 0; ++i) {
        const char* end = MatchPrefix(token, units[i].text);
        if (end && *end == '\0') unit = i;
    }
    if (unit < 0) return false;
    scale = kScales[unit];
    start = QelTime();
    if (version == 3) return true;
    double originalRate = 0.0;
    int startFrame = 0, originalFrames = 0;
    if (!ReadDouble(originalRate, 1.0) || !ReadInt(startFrame) || !ReadInt(originalFrames)) return false;
    start.SetSeconds((double(startFrame) - 1.0) / frameRate);
    return true;
}

bool QelTrcFile::ReadNames(QelArray<QelString*>& names, bool)
{
    if (!NextLine() || !Expect("Frame#") || !Expect("Time")) return false;
    char token[kMaxToken + 1];
    for (int i = 0; i < names.GetCount(); ++i) {
        if (!NextToken(token, kMaxToken)) return false;
        for (char* c = token; *c; ++c)
            if (*c == ' ') *c = '_';
        if (std::strstr(token, "Unnamed")) {
            *names[i] = "*Unnamed_";
            *names[i] += i + 1;
        } else {
            *names[i] = token;
        }
    }
    if (!NextLine()) return false;
    const int64_t labels = 3 * int64_t(names.GetCount());
    for (int64_t i = 0; i < labels; ++i) {
        if (!NextToken(token, kMaxToken)) return false;
        const char axis = "XYZ"[i % 3];
        if (token[0] != axis && token[0] != axis + 32) return false;
    }
    return true;
}

bool QelTrcFile::ReadFrame(QelArray<QelVector4>& frame, int markerCount, QelTime& time, int& frameNumber, QelTime,
                          bool)
{
    if (!NextLine()) return false;
    // Empty fields must stay visible: no separator is skipped while the line is read.
    const char* skipSet = SetSkipSet("");
    char c = 0;
    double seconds = 0.0;
    bool ok = ReadInt(frameNumber) && GetChar(c) && IsTrcSpace(c) && ReadDouble(seconds, 1.0) && GetChar(c) &&
              IsTrcSpace(c);
    if (ok) {
        time.SetSeconds(seconds);
        bool more = true;
        while (more) {
            QelVector4 v(0.0, 0.0, 0.0, 0.0);
            bool complete = true;
            for (int axis = 0; axis < 3 && complete; ++axis) {
                double value = 0.0;
                if (!PeekChar(c)) {
                    complete = false;
                } else if (IsTrcSpace(c)) {
                    v.w = 1.0;
                } else if (!ReadDouble(value, 1.0)) {
                    complete = false;
                }
                (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = value;
                if (complete && axis < 2 && !(GetChar(c) && IsTrcSpace(c))) complete = false;
            }
            if (!complete) break;
            if (frame.Add(v) < 0) {
                ok = false;
                break;
            }
            more = GetChar(c) && IsTrcSpace(c);
        }
        // A line trimmed after its last seen marker (or within the empty fields of an unseen last
        // one) leaves the unseen announced markers out: they are occluded like empty fields, not
        // markers that only show up later.
        while (ok && frame.GetCount() < markerCount)
            if (frame.Add(QelVector4(0.0, 0.0, 0.0, 1.0)) < 0) ok = false;
    }
    SetSkipSet(skipSet);
    return ok;
}

// ---- Writing ---------------------------------------------------------------------------------

bool QelTrcFile::WriteHeader(int markerCount, QelTime start, int frameCount, double frameRate, double)
{
    const double first = std::floor(start.GetSeconds() * frameRate + 1.0 + 0.5);
    if (!(first >= -2147483648.0 && first <= 2147483647.0)) return false;
    const Number rate = FormatFixed(frameRate, 2);
    Print(0, "PathFileType\t4\t(X/Y/Z)\tSorvane\t\n");
    Print(0, "DataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\tOrigDataRate\tOrigDataStartFrame\tOrigNumFrames\t\n");
    Print(0, "%s\t%s\t%d\t%d\tmm\t%s\t%d\t%d\t\n", rate.text, rate.text, frameCount, markerCount, rate.text, int(first),
          frameCount);
    return true;
}

bool QelTrcFile::WriteNames(const QelArray<QelString*>& names)
{
    Print(0, "Frame#\tTime\t");
    for (int i = 0; i < names.GetCount(); ++i) Print(0, "%s\t\t\t", names[i]->Buffer());
    Print(0, "\n\t\t");
    for (int i = 1; i <= names.GetCount(); ++i) Print(0, "X%d\tY%d\tZ%d\t", i, i, i);
    Print(0, "\n\n");
    return true;
}

bool QelTrcFile::WriteFrame(const QelArray<QelVector4>& positions, int markerCount, QelTime time, int frameNumber)
{
    Print(0, "%d\t%s", frameNumber, FormatFixed(time.GetSeconds(), 3).text);
    for (int i = 0; i < markerCount && i < positions.GetCount(); ++i) {
        const QelVector4& p = positions[i];
        if (p.w > 0.5) {
            Print(0, "\t\t\t");
            continue;
        }
        // Centimetres to the file's millimetres.
        Print(0, "\t%s\t%s\t%s", FormatFixed(p.x * 10.0, 5).text, FormatFixed(p.y * 10.0, 5).text,
              FormatFixed(p.z * 10.0, 5).text);
    }
    Print(0, " \n");
    return true;
}

bool QelTrcFile::Commit(bool keep)
{
    if (!keep) Abandon();
    return Close() || !keep;
}
