// Names as read from files: every decoder takes any bytes without failing, and every encoding
// followed by its decoding gives the name back.
#include "sdk/core/QelString.h"
#include "sdk/io/QelNameStrategy.h"
#include "sdk/io/QelNativeNameStrategy.h"
#include "sdk/io/QelSceneRenamingStrategy.h"
#include "sdk/object/QelObjectName.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* name = text.c_str(); // up to the first NUL, as a name is

    // Decoders on hostile text.
    QelString probe(name);
    QelNameStrategy::RemoveClashSuffix(probe);
    probe = name;
    QelNameStrategy::DecodeCaseClash(probe);
    probe = name;
    QelNameStrategy::DecodeInvalidCharacters(probe);
    for (int direction : {7, 11, 13}) {
        QelSceneRenamingStrategy decoder(1);
        decoder.SetToSeparator(direction == 11 ? "." : ":");
        decoder.SetReplaceInvalidCharacters(direction != 13);
        QelObjectName record(name);
        decoder.Rename(record);
    }

    // Native strategy: the name twice, then a reserved name, then back.
    QelNativeNameStrategy writer;
    QelNativeNameStrategy reader;
    for (int i = 0; i < 2; ++i) {
        QelObjectName record(name);
        writer.EncodeName(record, false);
        reader.DecodeName(record);
        Check(std::strcmp(record.GetCurrentName(), name) == 0);
    }

    // Scene strategy without character rules (modes 12 and 13): the name twice and once in other
    // letter cases, through both passes, then back.
    std::string flipped = name;
    for (char& c : flipped)
        if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') c ^= 0x20;
    const std::string originals[] = {name, name, flipped};
    std::string written[] = {name, name, flipped};
    QelSceneRenamingStrategy encoder(0);
    encoder.SetReplaceInvalidCharacters(false);
    for (int pass : {QelSceneRenamingStrategy::kPassCaseClashes, QelSceneRenamingStrategy::kPassExactClashes}) {
        encoder.SetMode(pass);
        for (std::string& w : written) {
            QelObjectName record(w.c_str());
            encoder.Rename(record);
            w = record.GetCurrentName();
        }
    }
    QelSceneRenamingStrategy decoder(1);
    decoder.SetReplaceInvalidCharacters(false);
    for (int i = 0; i < 3; ++i) {
        QelObjectName record(written[i].c_str());
        decoder.Rename(record);
        Check(originals[i] == record.GetCurrentName());
    }

    // Escapes.
    for (bool ascii : {true, false}) {
        QelString escaped(name);
        QelNameStrategy::EncodeInvalidCharacters(escaped, true, "_", ascii);
        QelNameStrategy::DecodeInvalidCharacters(escaped);
        // The wide form carries UTF-16, so only well-formed UTF-8 comes back byte for byte.
        if (ascii) Check(escaped == name);
    }

    // Case clash against the name with its ASCII letters flipped.
    QelString clash(flipped.c_str());
    if (QelNameStrategy::EncodeCaseClash(clash, name)) {
        Check(QelNameStrategy::DecodeCaseClash(clash));
        // Only names without marker text come back as they are; the strategies escape it first.
        QelString plain(name);
        if (!QelNameStrategy::EscapeMarkerText(plain, false)) Check(std::string(clash.Buffer()) == flipped);
    }
    return 0;
}
