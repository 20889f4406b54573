#include "sdk/formats/cache/components/qz/qzCache/qzCacheDescription.h"

#include "sdk/core/QelFile.h"
#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelPath.h"
#include "sdk/core/QelXmlUtils.h"
#include "sdk/core/QelXmlWriter.h"

#include <libxml/tree.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct DescriptionTypeName {
    int code;
    const char* name;
};

// Code 5 (float array) has no name of its own: it is written as "UnknownData".
constexpr DescriptionTypeName kDescriptionTypes[] = {
    {1, "Double"}, {2, "DoubleArray"}, {3, "DoubleVectorArray"}, {4, "Int32Array"}, {6, "FloatVectorArray"},
};

constexpr const char* kRootName = "Halvoran_Cache_File";
constexpr const char* kOtherRootName = "Vorel_Cache_File";

// An int as "%d" scans it (leading blanks, a sign, digits); end is set after it.
bool ScanDescriptionInt(const char* text, int& value, const char** end = nullptr)
{
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\f' || *text == '\v') ++text;
    if (*text == '+') ++text;
    const char* last = text + std::strlen(text);
    const auto [next, error] = std::from_chars(text, last, value);
    if (error != std::errc()) return false;
    if (end) *end = next;
    return true;
}

// The attribute's text, when the element has it.
bool DescriptionAttribute(xmlNode* element, const char* name, QelString& value)
{
    if (!QelXmlHasAttribute(element, name)) return false;
    value = QelXmlGetAttribute(element, name);
    return true;
}

bool DescriptionIntAttribute(xmlNode* element, const char* name, int& value)
{
    QelString text;
    return DescriptionAttribute(element, name, text) && ScanDescriptionInt(text.Buffer(), value);
}

} // namespace

qzCacheDescription::qzCacheDescription(const qzWString& fileName) : mFileName(fileName) {}

const char* qzCacheDescription::dataTypeName(int type)
{
    for (const DescriptionTypeName& row : kDescriptionTypes)
        if (row.code == type) return row.name;
    return "UnknownData";
}

int qzCacheDescription::dataTypeOfName(const char* name)
{
    for (const DescriptionTypeName& row : kDescriptionTypes)
        if (name && std::strcmp(row.name, name) == 0) return row.code;
    return 0;
}

bool qzCacheDescription::read()
{
    // A plain regular file: a name taken from a scene is never interpreted or waited on.
    QelFile file;
    if (!file.OpenRegular(mFileName.Utf8(), true, QelNamedFileLimit::kText)) return false;
    const int64_t size = file.GetSize();
    if (size <= 0) return false;
    std::string bytes(size_t(size), '\0');
    const bool complete = file.Read(bytes.data(), bytes.size()) == bytes.size();
    file.Close();
    return complete && readText(bytes.data(), bytes.size());
}

bool qzCacheDescription::readText(const char* bytes, size_t size)
{
    xmlNode* root = QelXmlReadMemory(bytes, size, 0);
    if (!root) return false;
    bool ok = QelXmlIsElementNamed(root, kRootName) || QelXmlIsElementNamed(root, kOtherRootName);
    for (xmlNode* child = ok ? root->children : nullptr; child && ok; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        QelString text;
        if (QelXmlIsElementNamed(child, "cacheType")) {
            ok = DescriptionAttribute(child, "Type", text);
            if (ok && text == "OneFilePerFrame") mCacheType = kOneFilePerFrame;
            else if (ok && text == "OneFile") mCacheType = kOneFile;
            else ok = false;
            mFormat = DescriptionAttribute(child, "Format", text) ? qzWString(text.Buffer(), 1) : qzWString(u"mcc");
        } else if (QelXmlIsElementNamed(child, "cacheVersion")) {
            ok = DescriptionAttribute(child, "Version", text);
            if (ok) mVersion = qzWString(text.Buffer(), 1);
        } else if (QelXmlIsElementNamed(child, "time")) {
            const char* rest = nullptr;
            ok = DescriptionAttribute(child, "Range", text) && ScanDescriptionInt(text.Buffer(), mRangeStart, &rest) &&
                 *rest == '-' && ScanDescriptionInt(rest + 1, mRangeEnd);
            mHasRange = ok;
        } else if (QelXmlIsElementNamed(child, "cacheTimePerFrame")) {
            // A cache counts in whole frames of ticks: a frame of no ticks names no file.
            ok = DescriptionIntAttribute(child, "TimePerFrame", ticksPerFrame) && ticksPerFrame > 0;
        } else if (QelXmlIsElementNamed(child, "extra")) {
            xmlChar* content = xmlNodeGetContent(child);
            mExtras.push_back(qzWString(content ? reinterpret_cast<const char*>(content) : "", 1));
            if (content) xmlFree(content);
        } else if (QelXmlIsElementNamed(child, "Channels")) {
            ok = ReadChannels(child);
        }
    }
    QelXmlFreeDocumentOf(root);
    return ok;
}

bool qzCacheDescription::ReadChannels(void* channelsElement)
{
    for (xmlNode* node = static_cast<xmlNode*>(channelsElement)->children; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        QelString type, interpretation, name, sampling;
        qzCacheChannelInfo info;
        if (!DescriptionAttribute(node, "ChannelType", type) ||
            !DescriptionAttribute(node, "ChannelInterpretation", interpretation) ||
            !DescriptionAttribute(node, "ChannelName", name) || !DescriptionAttribute(node, "SamplingType", sampling) ||
            !DescriptionIntAttribute(node, "SamplingRate", info.samplingRate) ||
            !DescriptionIntAttribute(node, "StartTime", info.startTime) ||
            !DescriptionIntAttribute(node, "EndTime", info.endTime))
            return false;
        info.dataType = dataTypeOfName(type.Buffer());
        info.interpretation = qzWString(interpretation.Buffer(), 1);
        info.name = qzWString(name.Buffer(), 1);
        info.samplingType = sampling == "Regular" ? 0 : 1;
        // A regular channel over more than one time needs a step to have samples.
        if (info.samplingType == 0 && info.samplingRate <= 0 && info.startTime < info.endTime) return false;
        mChannels.push_back(info);
    }
    return true;
}

bool qzCacheDescription::write() const
{
    if (mCacheType != kOneFile && mCacheType != kOneFilePerFrame) return false;
    for (const qzCacheChannelInfo& c : mChannels)
        if (c.samplingType != 0 && c.samplingType != 1) return false;
    QelXmlWriter writer;
    auto number = [](int value) { return std::to_string(value); };
    bool ok = writer.BeginElement(kRootName) && writer.BeginElement("cacheType") &&
              writer.AddAttribute("Type", mCacheType == kOneFile ? "OneFile" : "OneFilePerFrame") &&
              writer.AddAttribute("Format", mFormat.Utf8()) && writer.EndElement();
    if (ok && mHasRange)
        ok = writer.BeginElement("time") &&
             writer.AddAttribute("Range", (number(mRangeStart) + "-" + number(mRangeEnd)).c_str()) && writer.EndElement();
    ok = ok && writer.BeginElement("cacheTimePerFrame") &&
         writer.AddAttribute("TimePerFrame", number(ticksPerFrame).c_str()) && writer.EndElement() &&
         writer.BeginElement("cacheVersion") && writer.AddAttribute("Version", mVersion.Utf8()) && writer.EndElement();
    for (const qzWString& extra : mExtras) ok = ok && writer.AddElement("extra", extra.Utf8());
    ok = ok && writer.BeginElement("Channels");
    for (size_t k = 0; k < mChannels.size() && ok; ++k) {
        const qzCacheChannelInfo& c = mChannels[k];
        ok = writer.BeginElement(("channel" + number(int(k))).c_str()) &&
             writer.AddAttribute("ChannelName", c.name.Utf8()) &&
             writer.AddAttribute("ChannelType", dataTypeName(c.dataType)) &&
             writer.AddAttribute("ChannelInterpretation", c.interpretation.Utf8()) &&
             writer.AddAttribute("SamplingType", c.samplingType == 0 ? "Regular" : "Irregular") &&
             writer.AddAttribute("SamplingRate", number(c.samplingRate).c_str()) &&
             writer.AddAttribute("StartTime", number(c.startTime).c_str()) &&
             writer.AddAttribute("EndTime", number(c.endTime).c_str()) && writer.EndElement();
    }
    ok = ok && writer.EndElement() && writer.EndElement();
    if (!ok) return false;
    // Beside the target, made exclusively and written through the handle that made it, then
    // renamed over it: a reader never meets half a description.
    const QelString target(mFileName.Utf8());
    QelString temporary;
    std::FILE* file = QelFileUtils::CreateTemporaryBeside(target, "wb", temporary);
    if (!file) return false;
    const bool written = writer.SaveTo(file);
    if (std::fclose(file) != 0 || !written) {
        QelFileUtils::Delete(temporary);
        return false;
    }
    return QelFileUtils::CommitTemporary(temporary, target);
}

void qzCacheDescription::setTimeRange(int start, int end)
{
    mRangeStart = start;
    mRangeEnd = end;
    mHasRange = true;
}

bool qzCacheDescription::extra(int k, qzWString& text) const
{
    if (k < 0 || k >= extraCount()) return false;
    text = mExtras[size_t(k)];
    return true;
}

void qzCacheDescription::addChannel(const qzWString& name, int dataType, const qzWString& interpretation,
                                    int samplingType, int samplingRate, int startTime, int endTime)
{
    mChannels.push_back({name, dataType, interpretation, samplingType, samplingRate, startTime, endTime});
}

const qzCacheChannelInfo* qzCacheDescription::Channel(int k) const
{
    return k >= 0 && k < channelCount() ? &mChannels[size_t(k)] : nullptr;
}

bool qzCacheDescription::channelName(int k, qzWString& name) const
{
    const qzCacheChannelInfo* c = Channel(k);
    if (c) name = c->name;
    return c != nullptr;
}

bool qzCacheDescription::channelType(int k, int& type) const
{
    const qzCacheChannelInfo* c = Channel(k);
    if (c) type = c->dataType;
    return c != nullptr;
}

bool qzCacheDescription::channelInterpretation(int k, qzWString& text) const
{
    const qzCacheChannelInfo* c = Channel(k);
    if (c) text = c->interpretation;
    return c != nullptr;
}

int qzCacheDescription::channelSamplingType(int k) const
{
    const qzCacheChannelInfo* c = Channel(k);
    return c ? c->samplingType : 1;
}

int qzCacheDescription::channelSamplingRate(int k) const
{
    const qzCacheChannelInfo* c = Channel(k);
    return c ? c->samplingRate : -1;
}

int qzCacheDescription::channelStartTime(int k) const
{
    const qzCacheChannelInfo* c = Channel(k);
    return c ? c->startTime : -1;
}

int qzCacheDescription::channelEndTime(int k) const
{
    const qzCacheChannelInfo* c = Channel(k);
    return c ? c->endTime : -1;
}
