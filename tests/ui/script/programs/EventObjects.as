package {
public class EventObjects {}
}
import flash.display.Shape;
import flash.display.Sprite;
import flash.events.ErrorEvent;
import flash.events.Event;
import flash.events.FocusEvent;
import flash.events.IOErrorEvent;
import flash.events.KeyboardEvent;
import flash.events.MouseEvent;
import flash.events.NetStatusEvent;
import flash.events.ProgressEvent;
import flash.events.TextEvent;
import flash.events.TimerEvent;
import flash.utils.getQualifiedClassName;
// Event objects that scripts build themselves: what each constructor takes and ignores, the
// conversions of the setters, what clone carries over and how toString lists the properties.
function attempt(label:String, f:Function):void {
    try {
        trace(label, f());
    } catch (e:Error) {
        trace(label, e.name, e.errorID);
    }
}
var sprite:Sprite = new Sprite();
sprite.name = "button";
var shape:Shape = new Shape();

attempt("M1", function ():* { var m:MouseEvent = new MouseEvent("click"); return [m.bubbles, m.cancelable, m.localX, m.localY, m.relatedObject, m.delta, m.buttonDown, m.ctrlKey, m.stageX, m.stageY, m.clickCount, m.eventPhase].join(" "); });
attempt("M2", function ():* { var m:MouseEvent = new MouseEvent("click", true, true, 1.5, 2.5, sprite, true, false, true, true, -3); return [m.bubbles, m.cancelable, m.localX, m.localY, m.relatedObject.name, m.ctrlKey, m.controlKey, m.commandKey, m.altKey, m.shiftKey, m.buttonDown, m.delta].join(" "); });
attempt("M3", function ():* { return new MouseEvent("click"); });
attempt("M4", function ():* { return new MouseEvent("mouseWheel", true, false, 10, 20, null, false, true, false, false, 2); });
attempt("M5", function ():* { var m:MouseEvent = new MouseEvent("m"); var out:Array = []; for each (var v:Number in [0.1, 0.7, 3.3, -1.1, 0.05, 1e-3]) { m.localX = v; m.localY = -v; out.push(m.localX, m.localY); } return out.join(" "); });
attempt("M6", function ():* { var m:* = new MouseEvent("m"); var out:Array = []; for each (var v:* in [3.9, -3.9, "7", "x", 4294967297, true]) { m.delta = v; out.push(m.delta); } return out.join(" "); });
attempt("M7", function ():* { var m:MouseEvent = new MouseEvent("m", false, false, 0, 0, shape); var n:MouseEvent = new MouseEvent("m", false, false, 0, 0, {}); return [m.relatedObject, n.relatedObject].join(" "); });
attempt("M8", function ():* { var m:MouseEvent = new MouseEvent("m"); m.ctrlKey = true; var a:Array = [m.controlKey, m.commandKey]; m.commandKey = false; return a.concat(m.ctrlKey, m.controlKey).join(" "); });
attempt("M9", function ():* { var m:MouseEvent = new MouseEvent("m", true, true, 4, 5, sprite, true, true, false, true, 7); var c:MouseEvent = m.clone() as MouseEvent; return [getQualifiedClassName(c), c.bubbles, c.cancelable, c.localX, c.localY, c.relatedObject == sprite, c.ctrlKey, c.altKey, c.shiftKey, c.buttonDown, c.delta].join(" "); });
attempt("M10", function ():* { var m:MouseEvent = new MouseEvent("m", false, false, NaN, Infinity); return m.localX + " " + m.localY + " " + m.stageX; });
attempt("M11", function ():* { var m:MouseEvent = new MouseEvent("m"); m.relatedObject = sprite; var a:* = m.relatedObject == sprite; m.relatedObject = null; return a + " " + m.relatedObject; });
attempt("M12", function ():* { var m:MouseEvent = new MouseEvent("m", false, false, 2, 3); m.buttonDown = true; m.buttonDown = false; return m.buttonDown + " " + m.clone(); });

attempt("K1", function ():* { var k:KeyboardEvent = new KeyboardEvent("keyDown", true, false, 65, 65); return [k.bubbles, k.cancelable, k.charCode, k.keyCode, k.keyLocation, k.ctrlKey, k.altKey, k.shiftKey].join(" "); });
attempt("K2", function ():* { var k:KeyboardEvent = new KeyboardEvent("keyDown"); var out:Array = []; for each (var v:* in [321, 65, -1, 255.9, "66"]) { k.charCode = v; out.push(k.charCode); } return out.join(" "); });
attempt("K3", function ():* { var k:KeyboardEvent = new KeyboardEvent("keyDown"); k.keyCode = -1; var a:uint = k.keyCode; k.keyCode = 4294967300; return a + " " + k.keyCode; });
attempt("K4", function ():* { var k:KeyboardEvent = new KeyboardEvent("keyUp"); k.shiftKey = true; var first:uint = k.keyLocation; k.shiftKey = false; return first + " " + k.keyLocation; });
attempt("K5", function ():* { var k:KeyboardEvent = new KeyboardEvent("keyUp"); k.keyLocation = 3; var c:KeyboardEvent = k.clone() as KeyboardEvent; return getQualifiedClassName(c) + " " + c.keyLocation; });
attempt("K6", function ():* { var k:KeyboardEvent = new KeyboardEvent("keyUp"); var before:uint = k.keyLocation; k.altKey = true; k.keyLocation = -5; return before + " " + k.keyLocation; });
attempt("K7", function ():* { var k:KeyboardEvent = new KeyboardEvent("keyDown", true); k.charCode = 97; k.keyCode = 65; k.keyLocation = 3; k.ctrlKey = true; return k; });
attempt("K8", function ():* { var k:KeyboardEvent = new KeyboardEvent("keyDown"); k.controlKey = true; k.altKey = true; k.commandKey = false; return [k.ctrlKey, k.controlKey, k.commandKey, k.altKey].join(" "); });

attempt("F1", function ():* { var f:FocusEvent = new FocusEvent("focusIn", true, false, sprite, true, 9); return [f.relatedObject.name, f.shiftKey, f.keyCode, f].join(" "); });
attempt("F2", function ():* { var f:FocusEvent = new FocusEvent("focusOut", false, false, shape, 1, -1); return [f.relatedObject, f.shiftKey, f.keyCode].join(" "); });
attempt("F3", function ():* { var f:FocusEvent = new FocusEvent("keyFocusChange"); f.direction = "top"; return "[" + f.direction + "] " + f; });
attempt("F4", function ():* { var f:FocusEvent = new FocusEvent("x", true, true, sprite, true, 13); var c:FocusEvent = f.clone() as FocusEvent; return [getQualifiedClassName(c), c.relatedObject == sprite, c.shiftKey, c.keyCode, c.cancelable].join(" "); });

attempt("T1", function ():* { var t:TextEvent = new TextEvent("link", false, false, "hello"); var a:String = "[" + t.text + "]"; t.text = "x"; return a + " " + t; });
attempt("T2", function ():* { var t:TextEvent = new TextEvent("link"); t.text = null; var a:* = t.text; var n:* = 5; t.text = n; return a + " " + (a === null) + " " + t.text; });
attempt("T3", function ():* { var t:TextEvent = new TextEvent("textInput", true, true); t.text = "abc"; var c:* = t.clone(); return getQualifiedClassName(c) + " " + c.text + " " + c.bubbles; });
attempt("E1", function ():* { var e:IOErrorEvent = new IOErrorEvent("ioError", true, true, "boom"); var c:IOErrorEvent = e.clone() as IOErrorEvent; return [e.text, e, getQualifiedClassName(c), c.text].join(" "); });
attempt("E2", function ():* { var e:IOErrorEvent = new IOErrorEvent("ioError"); var a:String = "[" + e.text + "]"; e.text = "later"; return a + " " + e.text; });
attempt("E3", function ():* { var e:ErrorEvent = new ErrorEvent("error", false, false, "t"); return ["[" + e.text + "]", e.errorID, "[" + e.toString() + "]", e.clone()].join(" "); });
attempt("P1", function ():* { var p:ProgressEvent = new ProgressEvent("progress", false, false, 10, 20); return p.bytesLoaded + " " + p.bytesTotal + " " + p; });
attempt("P2", function ():* { var p:ProgressEvent = new ProgressEvent("progress"); var out:Array = []; for each (var v:* in [1.9, -1.9, -1, NaN, 1e20, 4294967296.5, "12", Infinity, -Infinity]) { p.bytesLoaded = v; out.push(p.bytesLoaded); } return out.join(" "); });
attempt("P3", function ():* { var p:ProgressEvent = new ProgressEvent("progress", true); p.bytesLoaded = 5; p.bytesTotal = 9; var c:ProgressEvent = p.clone() as ProgressEvent; return getQualifiedClassName(c) + " " + c.bytesLoaded + " " + c.bytesTotal + " " + c.bubbles; });
attempt("N1", function ():* { var made:Class = NetStatusEvent; var n:NetStatusEvent = new made("netStatus", false, false, "code1", "lvl"); var i:Object = n.info; n.info = {code: "c2"}; return [i.code, i.level, n.info.code, n.info.level, n.info === n.info, n].join(" "); });
attempt("N2", function ():* { var n:NetStatusEvent = new NetStatusEvent("netStatus", false, false, {code: "x"}); var c:NetStatusEvent = n.clone() as NetStatusEvent; return [n.info.code, "[" + n.info.level + "]", getQualifiedClassName(c), c.info.code].join(" "); });
attempt("N3", function ():* { var n:NetStatusEvent = new NetStatusEvent("netStatus"); var i:Object = n.info; i.code = "changed"; n.info = {level: 5}; return "[" + n.info.code + "] " + n.info.level; });
attempt("R1", function ():* { var t:TimerEvent = new TimerEvent("timer", true); return t + " " + getQualifiedClassName(t.clone()); });
attempt("V1", function ():* { return new Event(null).type === "null"; });
attempt("V2", function ():* { var e:Event = new Event("a b", true); e.preventDefault(); var f:Event = new Event("c", false, true); f.preventDefault(); return e + " " + e.isDefaultPrevented() + " " + f.isDefaultPrevented(); });
attempt("V3", function ():* { var e:Event = new Event("x"); return [e.formatToString("X"), e.formatToString("Y", "cancelable", "type", "target"), Object(e).formatToString(5, "eventPhase")].join(" "); });
attempt("V4", function ():* { var m:MouseEvent = new MouseEvent("m", false, false, 1, 2); return m.formatToString("Custom", "localY", "buttonDown", "delta"); });
attempt("V5", function ():* { var k:KeyboardEvent = new KeyboardEvent("k"); return k.formatToString("Key", "keyCode", "relatedObject"); });
attempt("V6", function ():* { var p:ProgressEvent = new ProgressEvent("p"); return p.formatToString("P", "bytesTotal", "eventPhase", "type"); });
