// ConstShapeNoStyles: the paths of one movie shape record, kept as the file's own bit records in
// a page-arena block and read in place. The block starts with the byte of the fill and line index
// bit counts; then come the records as stored, except that each new-styles record's style arrays
// are replaced by a varint (ShapeDataFloat's form) naming the style group they became (0: both
// arrays empty), followed by the byte of the new bit counts. Shapes of fonts (tag kind 75) read
// their coordinates scaled by 0.05. The block lives in the arena of the load data that read it.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/render/shapes/ShapeData.h"

#include <cstdint>

namespace Vantorium {
class Log;
}

namespace Vantorium::Wqo {

class LoadProcess;
class PageArena;
class Stream;

class ConstShapeNoStyles : public Render::ShapeDataInterface {
public:
    enum : uint32_t { Flag_Scaled005 = 0x1, Flag_NonZeroFill = 0x2 };
    // Records longer than this are not shrunk; such a shape is still read.
    static constexpr uint32_t kMaxRecordSize = 0x1FFFFF;

    // Where a new-styles record's arrays went: 1-based bases into the style lists.
    struct StyleGroup {
        uint32_t FillBase, FillCount, LineBase, LineCount;
    };

    ConstShapeNoStyles() = default;

    // Reads the shape's records (length bytes from the stream's position) of a tag of the given
    // kind (2, 22, 32, 83 shapes; 10, 48, 75 fonts). False for a broken record: the shape is then
    // empty and the corruption logged.
    bool Read(LoadProcess* process, uint32_t tagKind, uint32_t length);
    bool Read(Stream& in, PageArena& arena, uint32_t tagKind, uint32_t length);

    bool IsEmpty() const override { return RecordSize <= 2; }
    uint32_t FillStyleCount() const override { return 0; }
    uint32_t StrokeStyleCount() const override { return 0; }
    bool ReadFillStyle(uint32_t, Render::FillStyle* out) const override
    {
        *out = Render::FillStyle();
        return false;
    }
    bool ReadStrokeStyle(uint32_t, Render::StrokeStyle* out) const override
    {
        *out = Render::StrokeStyle();
        return false;
    }
    bool FillsNonZero() const override { return (Flags & Flag_NonZeroFill) != 0; }
    // DefineShape4's fill winding flag.
    void SetNonZeroFill(bool on) { Flags = on ? Flags | Flag_NonZeroFill : Flags & ~uint32_t(Flag_NonZeroFill); }
    uint32_t FirstPathPosition() const override { return 0; }
    int ReadPathHeader(Render::ShapeReadState* state, float point[2], uint32_t styles[3],
                       uint32_t* pathFlags = nullptr) const override;
    int ReadPathEdge(Render::ShapeReadState* state, float points[6]) const override;

    // The bounds of every path under the identity matrix.
    void GetBounds(Render::RectF* out) const;
    const uint8_t* GetRecords() const { return pRecords; }
    uint32_t GetRecordSize() const { return RecordSize; }
    uint32_t GetFlags() const { return Flags; }
    // True for a bitmap fill read from a movie, with the character id of the bitmap it names.
    static bool GetBitmapFillId(const Render::ComplexFill& fill, uint32_t* id);

protected:
    // Reads one fill and one line style array, appending to the lists given (null: parsed and
    // dropped); counts are checked against the bytes left first. False on a broken array. The
    // stream stands at the arrays' first byte and ends behind them.
    static bool ParseStyleArrays(Stream& in, uint32_t tagKind, ArrayData<Render::FillStyle>* fills,
                                 ArrayData<Render::StrokeStyle>* lines, uint32_t* fillCount, uint32_t* lineCount);
    static bool ParseOneFill(Stream& in, uint32_t tagKind, Render::FillStyle* out);
    // The fill matrix of a gradient the file's matrix places in the shape.
    static void SetGradientMatrix(const Render::Matrix2x4& gradientToShape, Render::ComplexFill* fill);
    // A bitmap fill (type 0x40 to 0x43) of the bitmap with the character id: its matrix read
    // from the stream, its setting made. The image is left to the loader.
    static void SetBitmapFill(uint8_t type, uint32_t id, Stream& in, Render::ComplexFill* fill);
    // The caps, join, scale mode and hinting bits of a line style of the later shape tags (and
    // its miter limit); true when a fill style follows in place of the colour.
    static bool ReadLineFlags(Stream& in, Render::StrokeStyle* style);
    // The shape with styles keeps what a new-styles record adds; this one drops it.
    virtual bool ReadStyleArrays(Stream& in, uint32_t tagKind, StyleGroup* group);
    // Groups without styles share index 0.
    bool AddGroupIndex(const StyleGroup& group, uint32_t* index);
    // The first group: the styles stored ahead of the records.
    StyleGroup BaseGroup{1, 0, 1, 0};

private:
    struct Cursor;
    bool WalkRecords(uint8_t* block, uint32_t* size, uint32_t tagKind, Log* log, const char* file);
    int ReadRecord(Cursor* c) const;
    friend struct Cursor;

    const uint8_t* pRecords = nullptr;
    uint32_t RecordSize = 0;
    uint32_t Flags = 0;
    ArrayData<StyleGroup> Groups;
};

} // namespace Vantorium::Wqo
