// Reads arbitrary bytes as a PC2 file: the header is accepted only when its counts fit the file,
// and every sample it then announces reads within the file, into a buffer of the header's size.
#include "sdk/formats/cache/QelPC2File.h"

#include "fuzz/FuzzScratch.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzScratch scratch("pc2fuzz.", "input.pc2");
    if (!scratch.WriteInput(data, size)) return 0;
    QelPC2File file;
    if (!file.Open(scratch.input.c_str(), false)) return 0;
    FuzzCheck(int64_t(file.GetPointCount()) * 12 * file.GetSampleCount() + 32 <= int64_t(size));
    std::vector<float> buffer(size_t(file.GetPointCount()) * 3);
    // The first, the last and one past the last; a wrong expectation reads nothing.
    for (int index : {0, file.GetSampleCount() - 1, file.GetSampleCount()}) {
        int points = file.GetPointCount();
        FuzzCheck(file.ReadSample(index, buffer.data(), &points) == (index < file.GetSampleCount()));
    }
    int wrong = file.GetPointCount() + 1;
    FuzzCheck(!file.ReadSample(0, buffer.data(), &wrong) && wrong == file.GetPointCount());
    return 0;
}
