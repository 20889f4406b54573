// QelNativeAsciiNumbers: numbers in the text of ASCII native files. One value text converts the way
// every reader of the file layer converts it (locale-free). The elements of an array are converted
// straight from the file's bytes when its block has the form writers give it: the one field "a",
// numbers separated by commas, blanks and line breaks, the closing brace. Such a block is read in
// one pass into the destination, without cutting it into value texts first. A block holding
// anything else (comments, quotes, escapes, braces, another name, more or fewer values than its
// count, no closing brace) is left to the general block reader, which gives the same values for
// every block this reads, and tells a corrupt one.
#pragma once

#include <cstdint>

class QelNativeBlockReader;
class QelNativeStream;
struct QelNativeFieldInstance;

class QelNativeAsciiNumbers {
public:
    // A decimal integer: blanks, an optional sign, digits. Unsigned values beyond the signed range
    // keep their bits; too many digits saturate; a text that starts otherwise is 0. Returns where
    // the number stopped.
    static const char* ParseInteger(const char* begin, const char* end, int64_t& value);
    // A decimal real, with an optional sign, rounded once to the nearest value of the type; beyond
    // the type's range it is an infinity or zero. A text that starts otherwise is 0.
    static const char* ParseReal(const char* begin, const char* end, double& value);
    static const char* ParseReal(const char* begin, const char* end, float& value);
    // Beyond the float range a double becomes an infinity, as the hardware's conversion does.
    static float ToFloat(double wide);
    // The text as element i of an array of the type code ('b', 'c', 'h', 'i', 'l', 'f', 'd'; a
    // bool is 0 or 1). False for any other code.
    static bool Store(char code, void* elements, int64_t i, const char* begin, const char* end);

    // Reads the count elements (of the type code, width bytes each) of the array block starting at
    // start, when it has the writers' form, into the instance's scratch memory; that grows as the
    // elements come and never beyond what the count and the text after start can fill. Null when
    // the block has another form or memory runs out.
    static void* ReadPlainArray(QelNativeStream& stream, int64_t start, int64_t count, char code, int width,
                                QelNativeBlockReader& block, QelNativeFieldInstance& instance);
};
