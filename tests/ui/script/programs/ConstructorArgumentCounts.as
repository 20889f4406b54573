package {
public class ConstructorArgumentCounts {}
}

import flash.display.BitmapData;
import flash.display.Sprite;
import flash.errors.IOError;
import flash.events.Event;
import flash.events.EventDispatcher;
import flash.filters.BlurFilter;
import flash.geom.Point;
import flash.net.URLRequest;
import flash.text.TextLineMetrics;
import flash.utils.ByteArray;
import flash.utils.Dictionary;
import flash.utils.Proxy;
import flash.utils.Timer;
import flash.utils.getQualifiedClassName;

// Native constructors take from their required to all of their declared parameters; fewer or more
// raise ArgumentError 1063 before the constructor runs. Built through a Class value, as a compiled
// call with a wrong count would not compile.
function build(c:Class, a:Array):* {
    switch (a.length) {
    case 0: return new c();
    case 1: return new c(a[0]);
    case 2: return new c(a[0], a[1]);
    case 3: return new c(a[0], a[1], a[2]);
    case 4: return new c(a[0], a[1], a[2], a[3]);
    case 5: return new c(a[0], a[1], a[2], a[3], a[4]);
    case 6: return new c(a[0], a[1], a[2], a[3], a[4], a[5]);
    case 7: return new c(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    }
    return null;
}
function attempt(c:Class, a:Array):void {
    var label:String = getQualifiedClassName(c) + " " + a.length;
    try {
        trace(label, getQualifiedClassName(build(c, a)));
    } catch (e:Error) {
        trace(label, e.name, e.errorID);
    }
}
// Class, arguments that fit, arguments one past the declared ones.
var cases:Array = [
    [Event, ["t", true, false], ["t", true, false, 1]],
    [EventDispatcher, [null], [null, 1]],
    [Timer, [10, 1], [10, 1, 2]],
    [ByteArray, [], [1]],
    [Dictionary, [true], [true, 1]],
    [Proxy, [], [1]],
    [URLRequest, ["a"], ["a", "b"]],
    [BlurFilter, [1, 2, 1], [1, 2, 1, 4]],
    [TextLineMetrics, [1, 2, 3, 4, 5, 6], [1, 2, 3, 4, 5, 6, 7]],
    [IOError, ["m", 1], ["m", 1, 2]],
    [BitmapData, [1, 1, true, 0], [1, 1, true, 0, 5]],
    [Point, [1, 2], [1, 2, 3]],
    [Sprite, null, [1]],
];
for each (var c:Array in cases) {
    if (c[1]) attempt(c[0], c[1]);
    attempt(c[0], c[2]);
}
// Fewer than the required ones.
attempt(Timer, []);
attempt(BitmapData, [1]);
attempt(Event, []);
