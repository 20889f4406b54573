package {
public class WqoExtensions {}
}
import flash.events.Event;
import flash.geom.Rectangle;
import vantorium.wqo.Extensions;
import vantorium.wqo.FocusEventEx;
import vantorium.wqo.GamePad;
import vantorium.wqo.GamePadAnalogEvent;
import vantorium.wqo.IMEEventEx;
import vantorium.wqo.KeyboardEventEx;
import vantorium.wqo.MouseCursorEvent;
import vantorium.wqo.MouseEventEx;
import vantorium.wqo.TextEventEx;

// The gated members answer their empty values and change nothing while the switch is off.
function gated(label:String):void {
    Extensions.noInvisibleAdvance = true;
    trace(label, Extensions.enabled, Extensions.noInvisibleAdvance, Extensions.numControllers);
    Extensions.noInvisibleAdvance = false;
}
gated("off");
Extensions.enabled = true;
gated("on");
Extensions.enabled = false;
gated("off again");

trace("isVantorium", Extensions.isVantorium, GamePad.supportsAnalogEvents());
var visible:Rectangle = Extensions.visibleRect;
trace("visibleRect", visible.width > 0, visible.height > 0);
trace("edge modes", Extensions.EDGEAA_INHERIT, Extensions.EDGEAA_ON, Extensions.EDGEAA_OFF, Extensions.EDGEAA_DISABLE);

// Cursor names: exact and case-sensitive; every other name, and every mouse the movie does not
// keep, reads as auto. A mouse index of 6 or more changes no mouse.
for each (var name:String in ["arrow", "hand", "ibeam", "button", "auto", "Hand", ""]) {
    Extensions.setMouseCursorType(name, 1);
    trace("cursor", name, Extensions.getMouseCursorType(1));
}
Extensions.setMouseCursorType("hand");
Extensions.setMouseCursorType("ibeam", 6);
trace("cursor 0 and 6", Extensions.getMouseCursorType(), Extensions.getMouseCursorType(6), Extensions.getMouseCursorType(99));

// The edge AA mode of no object is refused.
for each (var f:Function in [function ():void { Extensions.getEdgeAAMode(null); },
                             function ():void { Extensions.setEdgeAAMode(null, Extensions.EDGEAA_ON); },
                             function ():void { var loose:Object = Extensions; loose.getEdgeAAMode({}); }]) {
    try {
        f();
        trace("edge AA accepted");
    } catch (e:TypeError) {
        trace("edge AA", e.errorID);
    }
}
trace("top-most", Extensions.getMouseTopMostEntity(false, 1), Extensions.getMouseTopMostEntity(false, 6));

trace("pads", GamePad.PAD_NONE, GamePad.PAD_BACK.toString(16), GamePad.PAD_START.toString(16), GamePad.PAD_A.toString(16),
      GamePad.PAD_SELECT.toString(16), GamePad.PAD_LT.toString(16));

// The extended event classes.
trace(MouseEventEx.LEFT_BUTTON, MouseEventEx.RIGHT_BUTTON, MouseEventEx.MIDDLE_BUTTON, TextEventEx.LINK_MOUSE_OVER,
      TextEventEx.LINK_MOUSE_OUT, GamePadAnalogEvent.CHANGE, MouseCursorEvent.CURSOR_CHANGE,
      IMEEventEx.SET_CONVERSION_STATUS);
var mouse:MouseEventEx = new MouseEventEx("click", true, false, 3, 4);
mouse.mouseIdx = 1;
mouse.buttonIdx = MouseEventEx.RIGHT_BUTTON;
mouse.nestingIdx = 2;
var mouseClone:MouseEventEx = mouse.clone() as MouseEventEx;
trace("mouse", mouse.localX, mouse.mouseIdx, mouse.buttonIdx, mouse.nestingIdx, "clone", mouseClone.localX,
      mouseClone.mouseIdx, mouseClone.buttonIdx, mouseClone.nestingIdx);
var key:KeyboardEventEx = new KeyboardEventEx("keyDown");
key.keyCode = 65;
key.controllerIdx = 3;
trace("key", (key.clone() as KeyboardEventEx).controllerIdx, (key.clone() as KeyboardEventEx).keyCode);
var focus:FocusEventEx = new FocusEventEx("focusIn");
focus.controllerIdx = 2;
trace("focus", (focus.clone() as FocusEventEx).controllerIdx);
var text:TextEventEx = new TextEventEx(TextEventEx.LINK_MOUSE_OVER);
text.text = "event:go";
text.controllerIdx = 1;
text.buttonIdx = 2;
var textClone:TextEventEx = text.clone() as TextEventEx;
trace("text", textClone.text, textClone.controllerIdx, textClone.buttonIdx);
var pad:GamePadAnalogEvent = new GamePadAnalogEvent(GamePadAnalogEvent.CHANGE, false, false, 5, 2, 0.5, -1);
trace(pad);
trace(pad.clone());
trace(new GamePadAnalogEvent("partial", true, true, 9));
var cursor:MouseCursorEvent = new MouseCursorEvent(MouseCursorEvent.CURSOR_CHANGE);
trace("cursor event", cursor.cancelable, cursor.bubbles, cursor.cursor, cursor.mouseIdx);
cursor.cursor = "hand";
var cursorClone:Event = cursor.clone();
trace("cursor clone", cursorClone is MouseCursorEvent, cursorClone);
trace("not cancelable", new MouseCursorEvent("c", false, false).cancelable);
var ime:IMEEventEx = new IMEEventEx(IMEEventEx.SET_IMENAME);
trace("ime", ime.message, ime.clone() is IMEEventEx);
for each (var cls:Object in [MouseEventEx, KeyboardEventEx, FocusEventEx, TextEventEx, GamePadAnalogEvent,
                             MouseCursorEvent, IMEEventEx]) {
    try {
        new cls();
        trace("constructed without a type");
    } catch (e:ArgumentError) {
        trace("no type", e.errorID);
    }
}
