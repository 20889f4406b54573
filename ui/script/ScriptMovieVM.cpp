#include "ui/script/ScriptMovieVM.h"

#include "ui/script/ScriptClass.h"

#include <cstring>

namespace Vantorium::Wqo {

const char* const ScriptMovieVM::PlayerClassNames[PC_Count] = {
    "flash.display.Graphics",
    "flash.geom.Transform",
    "flash.geom.Matrix",
    "flash.geom.Matrix3D",
    "flash.geom.PerspectiveProjection",
    "flash.geom.ColorTransform",
    "flash.events.Event",
    "flash.events.MouseEvent",
    "vantorium.wqo.MouseEventEx",
    "flash.events.KeyboardEvent",
    "vantorium.wqo.KeyboardEventEx",
    "vantorium.wqo.GamePadAnalogEvent",
    "flash.events.FocusEvent",
    "vantorium.wqo.FocusEventEx",
    "flash.events.TextEvent",
    "vantorium.wqo.TextEventEx",
    "flash.events.TimerEvent",
    "flash.events.ProgressEvent",
    "flash.geom.Point",
    "flash.geom.Rectangle",
    "flash.text.TextFormat",
    "flash.events.EventDispatcher",
    "flash.geom.Vector3D",
};

const ScriptMovieVM::PlayerClass ScriptMovieVM::ResolveOrder[PC_Count] = {
    PC_Graphics,      PC_Transform,       PC_Matrix,           PC_Matrix3D,         PC_PerspectiveProjection,
    PC_ColorTransform, PC_Event,          PC_MouseEvent,       PC_KeyboardEvent,    PC_FocusEvent,
    PC_TextEvent,     PC_GamePadAnalogEvent, PC_MouseEventEx,  PC_KeyboardEventEx,  PC_FocusEventEx,
    PC_TextEventEx,   PC_TimerEvent,      PC_ProgressEvent,    PC_Point,            PC_Rectangle,
    PC_TextFormat,    PC_EventDispatcher, PC_Vector3D,
};

ScriptMovieVM::ScriptMovieVM(ScriptMovieRoot* root, MemoryHeap* heap, ASStringManager& strings,
                             ScriptCycleCollector& collector, const ScriptStartupFiles* startup)
    : ScriptVM(heap, strings, collector, startup)
{
    pMovieRoot = root;
    for (PlayerClass which : ResolveOrder) {
        const char* name = PlayerClassNames[which];
        PlayerClasses[which].SetPtr(GetClassByName(name, std::strlen(name), GetDefaultDomain()));
        // A class no library defines yet is not an error of the movie's.
        ClearExceptionPending();
    }
}

ScriptMovieVM::~ScriptMovieVM()
{
    for (int i = PC_Count; i-- > 0;) PlayerClasses[i].Reset();
}

} // namespace Vantorium::Wqo
