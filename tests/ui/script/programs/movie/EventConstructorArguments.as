package {
import flash.display.Sprite;
import flash.events.AsyncErrorEvent;
import flash.events.DataEvent;
import flash.events.ErrorEvent;
import flash.events.Event;
import flash.events.FocusEvent;
import flash.events.IMEEvent;
import flash.events.IOErrorEvent;
import flash.events.KeyboardEvent;
import flash.events.MouseEvent;
import flash.events.ProgressEvent;
import flash.events.SecurityErrorEvent;
import flash.events.TextEvent;

// What a script gives an event's constructor is what it reads back, in a copy too, and a mouse,
// key or focus event made with its type alone bubbles up to the parent.
public class EventConstructorArguments extends Sprite {
    public function EventConstructorArguments() {
        var t:TextEvent = new TextEvent("link", false, false, "hello");
        var tc:TextEvent = t.clone() as TextEvent;
        trace("text", t.text, tc.text, t);

        var io:IOErrorEvent = new IOErrorEvent("ioError", false, false, "io", 7);
        var ioc:IOErrorEvent = io.clone() as IOErrorEvent;
        trace("ioError", io.text, io.errorID, ioc.text, ioc.errorID);

        // Through a Class value, so the compiler lets arguments of other types through.
        var errorClass:Class = ErrorEvent;
        var inner:Error = new Error("inner");
        var rows:Array = [
            ["error", new ErrorEvent("error", false, false, "bad", 42)],
            ["errorString", new errorClass("error", false, false, 5, "7")],
            ["errorFraction", new ErrorEvent("error", false, false, "f", 3.9)],
            ["security", new SecurityErrorEvent("securityError", false, false, "sec", 9)],
            ["async", new AsyncErrorEvent("asyncError", false, false, "async", inner)],
        ];
        for each (var row:Array in rows) {
            var e:ErrorEvent = row[1];
            trace(row[0], e.text, e.errorID);
        }
        var async:AsyncErrorEvent = rows[4][1];
        trace("async error", async.error == inner, async.error.message);
        trace("data", new DataEvent("data", false, false, "payload").text);
        trace("ime", new IMEEvent("imeComposition", false, false, "kana").text);

        // Dispatched a second time, each travels as a copy that keeps its text.
        var copies:Array = [rows[0][1], rows[3][1], async, new DataEvent("data", false, false, "d2"),
                            new IMEEvent("imeComposition", false, false, "k2"), io];
        for each (var ev:Event in copies) {
            var s:Sprite = new Sprite();
            var heard:Array = [];
            s.addEventListener(ev.type, function (got:Event):void { heard.push(Object(got).text, got == ev); });
            s.dispatchEvent(ev);
            s.dispatchEvent(ev);
            trace("again", ev.type, heard.join(" "));
        }

        var p:ProgressEvent = new ProgressEvent("progress", false, false, 10, 20);
        var pc:ProgressEvent = p.clone() as ProgressEvent;
        trace("progress", p.bytesLoaded, p.bytesTotal, pc.bytesLoaded, pc.bytesTotal, p);
        var progressClass:Class = ProgressEvent;
        var q:ProgressEvent = new progressClass("progress", false, false, "12", 4294967296);
        trace("progress converted", q.bytesLoaded, q.bytesTotal);

        var k:KeyboardEvent = new KeyboardEvent("keyDown", true, false, 97, 65, 1, true, false, true);
        var kc:KeyboardEvent = k.clone() as KeyboardEvent;
        trace("key", k.charCode, k.keyCode, k.keyLocation, k.ctrlKey, k.altKey, k.shiftKey);
        trace("key clone", kc.charCode, kc.keyCode, kc.keyLocation, kc.ctrlKey, kc.altKey, kc.shiftKey);
        trace("key text", k);
        var keyClass:Class = KeyboardEvent;
        var kv:KeyboardEvent = new keyClass("keyUp", false, true, "98", -1, 2.7, 0, "x", "");
        trace("key converted", kv.charCode, kv.keyCode, kv.keyLocation, kv.ctrlKey, kv.altKey, kv.shiftKey);

        var made:Array = [new MouseEvent("click"), new KeyboardEvent("keyDown"), new FocusEvent("focusIn"),
                          new MouseEvent("click", false), new KeyboardEvent("keyDown", false),
                          new FocusEvent("focusIn", false)];
        for each (var d:Event in made) trace("default", d.type, d.bubbles, d.cancelable);

        var parentSprite:Sprite = new Sprite();
        var child:Sprite = new Sprite();
        parentSprite.name = "parent";
        child.name = "child";
        parentSprite.addChild(child);
        var reached:Array = [];
        for each (var type:String in ["click", "keyDown", "focusIn"]) {
            parentSprite.addEventListener(type, function (got:Event):void {
                reached.push(got.type + "@" + got.eventPhase + ":" + got.target.name);
            });
        }
        for each (var sent:Event in made) {
            reached.length = 0;
            child.dispatchEvent(sent);
            trace("from child", sent.type, sent.bubbles, "[" + reached.join(" ") + "]");
        }
    }
}
}
