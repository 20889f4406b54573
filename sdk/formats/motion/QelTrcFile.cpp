#include "sdk/formats/motion/QelTrcFile.h"

#include "sdk/core/QelMemory.h"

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

bool QelTrcFile::ReadFrame(QelArray<QelVector4>& frame, int, QelTime& time, int& frameNumber, QelTime, bool)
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
    }
    SetSkipSet(skipSet);
    return ok;
}
