package {
public class DictionaryWeakKeys {}
}

import flash.events.TimerEvent;
import flash.system.System;
import flash.utils.Dictionary;
import flash.utils.Timer;

// Weak keys: once nothing else holds a key object and the collector has run, its entry is gone;
// texts, numbers and held objects stay, and a dictionary with strong keys keeps everything. Any
// non-empty text asks for weak keys, even "false".

function count(d:Dictionary):int {
    var n:int = 0;
    for (var k:* in d) n++;
    return n;
}

var weak:Dictionary = new Dictionary("false");
var strong:Dictionary = new Dictionary();
var kept:Object = {name: "kept"};

function fill():void {
    weak[{name: "dropped"}] = "dropped";
    weak[kept] = "kept";
    weak["text"] = "text";
    weak[5] = "five";
    strong[{name: "held"}] = "held";
}

fill();
System.gc();
var later:Timer = new Timer(10, 2);
later.addEventListener(TimerEvent.TIMER_COMPLETE, function (e:TimerEvent):void {
    var values:Array = [];
    for each (var v:* in weak) values.push(v);
    values.sort();
    trace("weak", count(weak), values.join(","), weak[kept], weak["text"], weak[5]);
    var held:Array = [];
    for (var k:* in strong) held.push(k.name);
    trace("strong", count(strong), held.join(","));
});
later.start();
