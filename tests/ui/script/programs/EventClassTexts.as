package {
public class EventClassTexts {}
}
import flash.display.Shape;
import flash.display.Sprite;
import flash.events.*;
import flash.utils.getQualifiedClassName;

// The event classes as scripts meet them in loaders, sockets and connections: the values of
// their type constants, the text of a new event, what a clone keeps, and what a listener gets
// when one of them is dispatched a second time. Nothing here may write a note: the program's
// expected error output is empty.
function attempt(label:String, f:Function):void {
    try {
        trace(label, f());
    } catch (e:Error) {
        trace(label, e.name, e.errorID);
    }
}

trace(MouseEvent.CLICK, MouseEvent.DOUBLE_CLICK, MouseEvent.MOUSE_DOWN, MouseEvent.MOUSE_MOVE, MouseEvent.MOUSE_OUT,
      MouseEvent.MOUSE_OVER, MouseEvent.MOUSE_UP, MouseEvent.MOUSE_WHEEL, MouseEvent.ROLL_OUT, MouseEvent.ROLL_OVER,
      MouseEvent.CONTEXT_MENU, MouseEvent.MIDDLE_CLICK, MouseEvent.RIGHT_CLICK, MouseEvent.RIGHT_MOUSE_DOWN);
trace(Event.ACTIVATE, Event.ADDED, Event.CANCEL, Event.CHANGE, Event.CLOSE, Event.COMPLETE, Event.CONNECT,
      Event.DEACTIVATE, Event.ENTER_FRAME, Event.EXIT_FRAME, Event.FRAME_CONSTRUCTED, Event.FULLSCREEN, Event.ID3,
      Event.INIT, Event.MOUSE_LEAVE, Event.OPEN, Event.REMOVED, Event.REMOVED_FROM_STAGE, Event.RENDER, Event.RESIZE,
      Event.SCROLL, Event.SELECT, Event.SOUND_COMPLETE, Event.TAB_CHILDREN_CHANGE, Event.TAB_ENABLED_CHANGE,
      Event.TAB_INDEX_CHANGE, Event.UNLOAD);
trace(KeyboardEvent.KEY_DOWN, KeyboardEvent.KEY_UP, FocusEvent.FOCUS_IN, FocusEvent.FOCUS_OUT,
      FocusEvent.KEY_FOCUS_CHANGE, FocusEvent.MOUSE_FOCUS_CHANGE, TimerEvent.TIMER, TimerEvent.TIMER_COMPLETE,
      ProgressEvent.PROGRESS, ProgressEvent.SOCKET_DATA, IOErrorEvent.IO_ERROR, TextEvent.LINK, TextEvent.TEXT_INPUT);
trace(HTTPStatusEvent.HTTP_STATUS, HTTPStatusEvent.HTTP_RESPONSE_STATUS, SecurityErrorEvent.SECURITY_ERROR,
      NetStatusEvent.NET_STATUS, StatusEvent.STATUS, DataEvent.DATA, DataEvent.UPLOAD_COMPLETE_DATA,
      ContextMenuEvent.MENU_ITEM_SELECT, ContextMenuEvent.MENU_SELECT, FullScreenEvent.FULL_SCREEN,
      ErrorEvent.ERROR, AsyncErrorEvent.ASYNC_ERROR, ActivityEvent.ACTIVITY, SyncEvent.SYNC, IMEEvent.IME_COMPOSITION);

// Each row: the event, then the names of its own fields that a clone must carry.
var rows:Array = [
    [new StatusEvent("status"), []],
    [new StatusEvent(StatusEvent.STATUS, true, true, "NetConnection.Connect.Success", "status"), ["code", "level"]],
    [new DataEvent("data"), []],
    [new DataEvent(DataEvent.DATA, false, false, "<a/>"), ["data", "text"]],
    [new SecurityErrorEvent("securityError"), []],
    [new SecurityErrorEvent(SecurityErrorEvent.SECURITY_ERROR, false, false, "no access", 2048), ["text", "errorID"]],
    [new ActivityEvent("activity"), []],
    [new ActivityEvent(ActivityEvent.ACTIVITY, true, false, true), ["activating"]],
    [new HTTPStatusEvent(HTTPStatusEvent.HTTP_STATUS, false, false, 404), ["status", "responseURL"]],
    [new FullScreenEvent(FullScreenEvent.FULL_SCREEN, false, false, true), ["fullScreen", "activating"]],
    [new TextEvent("link", true, false, "event:x"), ["text"]],
    [new ProgressEvent("progress", false, false, 3, 9), ["bytesLoaded", "bytesTotal"]],
    [new ContextMenuEvent(ContextMenuEvent.MENU_SELECT, false, false, new Sprite(), null), ["mouseTarget", "contextMenuOwner"]],
    [new SyncEvent("sync"), ["changeList"]],
    [new SyncEvent(SyncEvent.SYNC, true, false, [{code: "change", name: "score"}, {code: "delete", name: "old"}]), ["changeList"]],
    [new IMEEvent("imeComposition"), []],
    [new IMEEvent(IMEEvent.IME_COMPOSITION, true, true, "kana"), ["text"]],
];
function fields(e:Object, names:Array):String {
    var out:Array = [];
    for each (var n:String in names) out.push(n + "=" + e[n]);
    return out.join(" ");
}
for each (var row:Array in rows) {
    var e:Event = row[0];
    var names:Array = row[1];
    var shown:Boolean = !(e is HTTPStatusEvent || e is FullScreenEvent || e is ContextMenuEvent);
    attempt("made", function ():* { return getQualifiedClassName(e) + " " + fields(e, names) + (shown ? " " + e : ""); });
    attempt("clone", function ():* {
        var c:Event = e.clone();
        return [getQualifiedClassName(c), c.type, c.bubbles, c.cancelable, fields(c, names), shown ? String(c) == String(e) : ""].join(" ");
    });
}
attempt("responseURL", function ():* { var h:HTTPStatusEvent = new HTTPStatusEvent("httpStatus"); var a:* = h.responseURL; h.responseURL = "http://a/"; return a + " " + h.responseURL + " " + h.clone()["responseURL"]; });
attempt("responseHeaders", function ():* {
    var h:HTTPStatusEvent = new HTTPStatusEvent("httpStatus", false, false, 200);
    var a:* = h.responseHeaders;
    h.responseHeaders = [{name: "Content-Type", value: "text/plain"}];
    var c:HTTPStatusEvent = h.clone() as HTTPStatusEvent;
    return [String(a), h.responseHeaders.length, h.responseHeaders[0].name, c.responseHeaders == h.responseHeaders, c.status].join(" ");
});
attempt("responseHeaders refused", function ():* { var h:Object = new HTTPStatusEvent("httpStatus"); h.responseHeaders = "a: b"; return h.responseHeaders; });
attempt("changeList set", function ():* {
    var s:SyncEvent = new SyncEvent("sync");
    s.changeList = [{code: "clear"}];
    var kept:Array = s.changeList;
    s.changeList = null;
    return kept[0].code + " " + s.changeList + " " + (s.clone() as SyncEvent).changeList;
});
attempt("changeList refused", function ():* { var s:Object = new SyncEvent("sync", false, false, []); s.changeList = 3; return s.changeList; });
attempt("direction", function ():* {
    var f:FocusEvent = new FocusEvent(FocusEvent.KEY_FOCUS_CHANGE);
    var before:String = f.direction;
    f.direction = "bottom";
    var c:FocusEvent = f.clone() as FocusEvent;
    return [before, f.direction, c.direction, f].join(" ");
});
// What drag handlers and ticking timers call all the time: answered without a note.
attempt("updateAfterEvent", function ():* {
    var m:MouseEvent = new MouseEvent(MouseEvent.MOUSE_MOVE);
    return [m.updateAfterEvent(), new KeyboardEvent(KeyboardEvent.KEY_DOWN).updateAfterEvent(),
            new TimerEvent(TimerEvent.TIMER).updateAfterEvent(), new TouchEvent(TouchEvent.TOUCH_MOVE).updateAfterEvent(),
            new GestureEvent(GestureEvent.GESTURE_TWO_FINGER_TAP).updateAfterEvent(), m.clickCount].join(" ");
});
attempt("menu owner", function ():* {
    var m:ContextMenuEvent = new ContextMenuEvent("menuItemSelect");
    var owner:Sprite = new Sprite();
    m.contextMenuOwner = owner;
    trace("menu owner kept", m.contextMenuOwner == owner, m.clone()["contextMenuOwner"] == owner);
    m.mouseTarget = new Shape();
    return m.mouseTarget;
});
attempt("menu owner cleared", function ():* { var m:ContextMenuEvent = new ContextMenuEvent("menuSelect", false, false, new Sprite()); m.mouseTarget = null; return m.mouseTarget; });
attempt("setters", function ():* {
    var s:StatusEvent = new StatusEvent("status");
    s.code = "c";
    s.level = "error";
    var d:DataEvent = new DataEvent("data");
    d.data = "x";
    var a:ActivityEvent = new ActivityEvent("activity");
    a.activating = true;
    return [s.code, s.level, d.data, d.text, a.activating].join(" ");
});

// Sent twice: the second time the listener gets a copy of the same class with the same fields.
var d:EventDispatcher = new EventDispatcher();
var heard:Array = [];
d.addEventListener("status", function (ev:StatusEvent):void { heard.push(ev.code + "/" + ev.level); });
d.addEventListener("data", function (ev:DataEvent):void { heard.push(ev.data); });
d.addEventListener("securityError", function (ev:SecurityErrorEvent):void { heard.push(ev.text + "/" + ev.errorID); });
var once:Array = [new StatusEvent("status", false, false, "C", "L"), new DataEvent("data", false, false, "D"),
                  new SecurityErrorEvent("securityError", false, false, "S", 7)];
for each (var sent:Event in once) {
    d.dispatchEvent(sent);
    d.dispatchEvent(sent);
}
trace("again", heard.join(" "));

// The same for the classes whose fields are lists or a direction: the copy is of the listener's
// class and holds what the event held.
var heardToo:Array = [];
var twice:Array = [new SyncEvent("sync", false, false, [{code: "success", name: "n"}]),
                   new IMEEvent("imeComposition", false, false, "k2"), new HTTPStatusEvent("httpStatus", false, false, 404),
                   new FocusEvent("keyFocusChange", false)];
HTTPStatusEvent(twice[2]).responseHeaders = [{name: "Server", value: "x"}];
FocusEvent(twice[3]).direction = "top";
d.addEventListener("sync", function (ev:SyncEvent):void { heardToo.push(ev.changeList[0].code + (ev == twice[0] ? "=" : "~")); });
d.addEventListener("imeComposition", function (ev:IMEEvent):void { heardToo.push(ev.text + (ev == twice[1] ? "=" : "~")); });
d.addEventListener("httpStatus", function (ev:HTTPStatusEvent):void { heardToo.push(ev.status + "/" + ev.responseHeaders[0].name + (ev == twice[2] ? "=" : "~")); });
d.addEventListener("keyFocusChange", function (ev:FocusEvent):void { heardToo.push(ev.direction + (ev == twice[3] ? "=" : "~")); });
for each (var sentToo:Event in twice) {
    attempt("sent " + sentToo.type, function ():* { return d.dispatchEvent(sentToo) + " " + d.dispatchEvent(sentToo); });
}
trace("again too", heardToo.join(" "));

// A subclass without its own clone copies as a plain Event, which a listener typed for the
// subclass cannot take.
class Tagged extends Event {
    public var tag:String;
    public function Tagged(type:String, tag:String) { super(type); this.tag = tag; }
}
var t:Tagged = new Tagged("tagged", "first");
var tags:Array = [];
var typed:Function = function (ev:Tagged):void { tags.push(ev.tag); };
d.addEventListener("tagged", typed);
attempt("tagged once", function ():* { return d.dispatchEvent(t) + " " + tags.join(" "); });
attempt("tagged copy", function ():* { return getQualifiedClassName(t.clone()); });
attempt("typed listener", function ():* { return typed(t.clone()); });
