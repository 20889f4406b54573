// ButtonDef: the character of a DefineButton2 tag: its records (which character shows at which
// depth in which states, placed by a matrix and a colour transform) and the track-as-menu flag.
// Records keep their filters; the button's condition actions belong to the older script engine.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/player/CharacterDef.h"
#include "ui/render/core/Cxform.h"
#include "ui/render/core/Matrix2x4.h"
#include "ui/render/image/FilterSet.h"

namespace Vantorium::Wqo {

class LoadProcess;
class Stream;

class ButtonDef : public CharacterDef {
public:
    enum : uint8_t { State_Up = 1, State_Over = 2, State_Down = 4, State_HitTest = 8 };

    struct ButtonRecord {
        Render::Matrix2x4 Matrix;
        Render::Cxform ColorTransform;
        uint32_t CharacterId = 0;
        uint32_t Depth = 0;
        Ptr<Render::FilterSet> Filters;
        uint8_t BlendMode = 0;
        uint8_t StateFlags = 0;
    };

    uint32_t GetResourceTypeCode() const override { return RT_CharDef_Button; }
    CharacterDefType GetType() const override { return Button; }

    enum class ReadStatus { Ok, Corrupt, OverBudget };
    // Reads the tag's data after the id: Corrupt on records that run past the tag. With a load,
    // each record and the children it makes in its states are charged to the load's memory
    // budget before the record is kept; OverBudget (logged) when one does not fit.
    ReadStatus Read(Stream& in, uint32_t tagCode, LoadProcess* load = nullptr);
    size_t GetRecordCount() const { return Records.GetSize(); }
    const ButtonRecord& GetRecord(size_t i) const { return Records[i]; }
    bool IsMenu() const { return Menu; }

private:
    ArrayData<ButtonRecord> Records;
    bool Menu = false;
};

} // namespace Vantorium::Wqo
