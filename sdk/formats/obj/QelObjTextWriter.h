// QelObjTextWriter: the line writer of the OBJ writer's two files. Text is gathered in a block and
// handed to the file in large pieces; numbers are written without the process locale: decimals as
// printf's "%lf" gives them in the C locale (six digits after the point), integers in decimal.
#pragma once

#include <cstddef>
#include <string_view>

class QelFile;

class QelObjTextWriter {
public:
    explicit QelObjTextWriter(QelFile& file) : mFile(file) {}
    ~QelObjTextWriter() { Flush(); }
    QelObjTextWriter(const QelObjTextWriter&) = delete;
    QelObjTextWriter& operator=(const QelObjTextWriter&) = delete;

    QelObjTextWriter& Text(std::string_view text);
    // Names go on one line: a line break inside one would start a statement of its own.
    QelObjTextWriter& Name(const char* name);
    QelObjTextWriter& Decimal(double value);
    QelObjTextWriter& Integer(long long value);
    // A keyword and decimals separated by blanks, then a line feed ("v 1.000000 2.000000 3.000000").
    QelObjTextWriter& Line(const char* keyword, const double* values, int count);
    // False once a write to the file fell short.
    bool Flush();
    bool Failed() const { return mFailed; }

private:
    void Reserve(size_t bytes);

    static constexpr size_t kBlock = 1 << 16;
    QelFile& mFile;
    char mBuffer[kBlock];
    size_t mUsed = 0;
    bool mFailed = false;
};
