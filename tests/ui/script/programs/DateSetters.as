package {
public class DateSetters {}
}

// Every setter on one base date, in its UTC form (exact time values) and its local form (read back
// through local getters, so the same in every zone).
function utcFields(d:Date):String {
    return [d.getUTCFullYear(), d.getUTCMonth(), d.getUTCDate(), d.getUTCDay(), d.getUTCHours(), d.getUTCMinutes(),
            d.getUTCSeconds(), d.getUTCMilliseconds()].join(" ");
}
function localFields(d:Date):String {
    return [d.getFullYear(), d.getMonth(), d.getDate(), d.getDay(), d.getHours(), d.getMinutes(), d.getSeconds(),
            d.getMilliseconds()].join(" ");
}
function utcBase():Date { return new Date(Date.UTC(2000, 0, 31, 10, 20, 30, 400)); }
function localBase():Date { return new Date(2000, 0, 31, 10, 20, 30, 400); }

var nan:Number = NaN;
var three:* = "3";
var seven:* = "7";
var utcRows:Array = [
    ["setFullYear(2001)", function(d:Date):* { return d.setUTCFullYear(2001); }, function(d:Date):* { return d.setFullYear(2001); }],
    ["setFullYear(2001, 1)", function(d:Date):* { return d.setUTCFullYear(2001, 1); }, function(d:Date):* { return d.setFullYear(2001, 1); }],
    ["setFullYear(2004, 1, 29)", function(d:Date):* { return d.setUTCFullYear(2004, 1, 29); }, function(d:Date):* { return d.setFullYear(2004, 1, 29); }],
    ["setFullYear()", function(d:Date):* { return d.setUTCFullYear(); }, function(d:Date):* { return d.setFullYear(); }],
    ["setFullYear(nan)", function(d:Date):* { return d.setUTCFullYear(nan); }, function(d:Date):* { return d.setFullYear(nan); }],
    ["setFullYear(2001.7)", function(d:Date):* { return d.setUTCFullYear(2001.7); }, function(d:Date):* { return d.setFullYear(2001.7); }],
    ["setFullYear(-1)", function(d:Date):* { return d.setUTCFullYear(-1); }, function(d:Date):* { return d.setFullYear(-1); }],
    ["setFullYear(10000)", function(d:Date):* { return d.setUTCFullYear(10000); }, function(d:Date):* { return d.setFullYear(10000); }],
    ["setMonth(1)", function(d:Date):* { return d.setUTCMonth(1); }, function(d:Date):* { return d.setMonth(1); }],
    ["setMonth(1, 15)", function(d:Date):* { return d.setUTCMonth(1, 15); }, function(d:Date):* { return d.setMonth(1, 15); }],
    ["setMonth(12)", function(d:Date):* { return d.setUTCMonth(12); }, function(d:Date):* { return d.setMonth(12); }],
    ["setMonth(-1)", function(d:Date):* { return d.setUTCMonth(-1); }, function(d:Date):* { return d.setMonth(-1); }],
    ["setMonth(3, nan)", function(d:Date):* { return d.setUTCMonth(3, nan); }, function(d:Date):* { return d.setMonth(3, nan); }],
    ["setMonth()", function(d:Date):* { return d.setUTCMonth(); }, function(d:Date):* { return d.setMonth(); }],
    ["setDate(0)", function(d:Date):* { return d.setUTCDate(0); }, function(d:Date):* { return d.setDate(0); }],
    ["setDate(32)", function(d:Date):* { return d.setUTCDate(32); }, function(d:Date):* { return d.setDate(32); }],
    ["setDate(1.5)", function(d:Date):* { return d.setUTCDate(1.5); }, function(d:Date):* { return d.setDate(1.5); }],
    ["setDate(Infinity)", function(d:Date):* { return d.setUTCDate(Infinity); }, function(d:Date):* { return d.setDate(Infinity); }],
    ["setHours(0)", function(d:Date):* { return d.setUTCHours(0); }, function(d:Date):* { return d.setHours(0); }],
    ["setHours(1, 2, 3, 4)", function(d:Date):* { return d.setUTCHours(1, 2, 3, 4); }, function(d:Date):* { return d.setHours(1, 2, 3, 4); }],
    ["setHours(24)", function(d:Date):* { return d.setUTCHours(24); }, function(d:Date):* { return d.setHours(24); }],
    ["setHours(-1)", function(d:Date):* { return d.setUTCHours(-1); }, function(d:Date):* { return d.setHours(-1); }],
    ["setHours(1, undefined)", function(d:Date):* { return d.setUTCHours(1, undefined); }, function(d:Date):* { return d.setHours(1, undefined); }],
    ["setHours()", function(d:Date):* { return d.setUTCHours(); }, function(d:Date):* { return d.setHours(); }],
    ["setMinutes(61)", function(d:Date):* { return d.setUTCMinutes(61); }, function(d:Date):* { return d.setMinutes(61); }],
    ["setMinutes(0, 0, 0)", function(d:Date):* { return d.setUTCMinutes(0, 0, 0); }, function(d:Date):* { return d.setMinutes(0, 0, 0); }],
    ["setSeconds(-1)", function(d:Date):* { return d.setUTCSeconds(-1); }, function(d:Date):* { return d.setSeconds(-1); }],
    ["setSeconds(5, 6)", function(d:Date):* { return d.setUTCSeconds(5, 6); }, function(d:Date):* { return d.setSeconds(5, 6); }],
    ["setMilliseconds(1000)", function(d:Date):* { return d.setUTCMilliseconds(1000); }, function(d:Date):* { return d.setMilliseconds(1000); }],
    ["setMilliseconds(-0.5)", function(d:Date):* { return d.setUTCMilliseconds(-0.5); }, function(d:Date):* { return d.setMilliseconds(-0.5); }],
    ["setMilliseconds(nan)", function(d:Date):* { return d.setUTCMilliseconds(nan); }, function(d:Date):* { return d.setMilliseconds(nan); }],
    ["setMilliseconds(seven)", function(d:Date):* { return d.setUTCMilliseconds(seven); }, function(d:Date):* { return d.setMilliseconds(seven); }]
];
for each (var r:Array in utcRows) {
    var u:Date = utcBase();
    var returned:* = r[1](u);
    trace("UTC " + r[0] + ": " + returned + " " + u.time + " " + utcFields(u));
    var l:Date = localBase();
    returned = r[2](l);
    trace("local " + r[0] + ": " + (String(returned) == String(l.time)) + " " + localFields(l));
}

var propRows:Array = [
    ["fullYear = 2001", function(d:Date):void { d.fullYearUTC = 2001; }, function(d:Date):void { d.fullYear = 2001; }],
    ["month = 1", function(d:Date):void { d.monthUTC = 1; }, function(d:Date):void { d.month = 1; }],
    ["date = 0", function(d:Date):void { d.dateUTC = 0; }, function(d:Date):void { d.date = 0; }],
    ["hours = 24", function(d:Date):void { d.hoursUTC = 24; }, function(d:Date):void { d.hours = 24; }],
    ["minutes = -1", function(d:Date):void { d.minutesUTC = -1; }, function(d:Date):void { d.minutes = -1; }],
    ["seconds = 60", function(d:Date):void { d.secondsUTC = 60; }, function(d:Date):void { d.seconds = 60; }],
    ["milliseconds = 1000", function(d:Date):void { d.millisecondsUTC = 1000; }, function(d:Date):void { d.milliseconds = 1000; }],
    ["date = nan", function(d:Date):void { d.dateUTC = nan; }, function(d:Date):void { d.date = nan; }],
    ["hours = three", function(d:Date):void { d.hoursUTC = three; }, function(d:Date):void { d.hours = three; }]
];
for each (var p:Array in propRows) {
    var pu:Date = utcBase();
    p[1](pu);
    trace("UTC " + p[0] + ": " + pu.time + " " + utcFields(pu));
    var pl:Date = localBase();
    p[2](pl);
    trace("local " + p[0] + ": " + localFields(pl));
}

// An invalid date stays invalid through every setter; only the time makes it valid again.
var bad:Date = new Date(nan);
trace("invalid", bad.setFullYear(2000), bad.setUTCFullYear(2000, 0, 1), bad.setMonth(0), bad.setHours(1), bad.setUTCMilliseconds(0));
bad.fullYear = 2000;
bad.hoursUTC = 1;
trace("invalid properties", bad.time, bad.fullYear, bad.day, bad.timezoneOffset);
trace("setTime", bad.setTime(0), bad.time, bad.getUTCDay());
bad.time = nan;
trace("time NaN", bad.time, bad.getTime());
bad.time = 5;
trace("time 5", bad.time);

var t:Date = new Date(0);
var anyTime:* = t;
var timeRows:Array = [[1.9, 1], [-1.9, -1], [8.64e15, 8.64e15], [-8.64e15 - 1, NaN], ["10", 10], [true, 1], [null, 0],
                      [undefined, NaN], ["x", NaN]];
for each (var tr:Array in timeRows) trace("setTime(" + tr[0] + ")", t.setTime(tr[0]), t.time, String(t.time) == String(tr[1]));
trace("setTime()", anyTime.setTime(), t.time);

// Too many arguments are refused before any conversion.
var seen:Array = [];
var noisy:Object = {valueOf: function():Number { seen.push("converted"); return 1; }};
var tooMany:Array = [
    ["setDate", function():* { return anyTime.setDate(noisy, 2); }],
    ["setUTCDate", function():* { return anyTime.setUTCDate(noisy, 2); }],
    ["setMonth", function():* { return anyTime.setMonth(noisy, 2, 3); }],
    ["setFullYear", function():* { return anyTime.setFullYear(noisy, 2, 3, 4); }],
    ["setHours", function():* { return anyTime.setHours(noisy, 2, 3, 4, 5); }],
    ["setMinutes", function():* { return anyTime.setMinutes(noisy, 2, 3, 4); }],
    ["setSeconds", function():* { return anyTime.setSeconds(noisy, 2, 3); }],
    ["setMilliseconds", function():* { return anyTime.setMilliseconds(noisy, 2); }],
    ["setUTCMilliseconds", function():* { return anyTime.setUTCMilliseconds(noisy, 2); }],
    ["setTime", function():* { return anyTime.setTime(noisy, 2); }],
    ["getTime", function():* { return anyTime.getTime(noisy); }],
    ["toString", function():* { return anyTime.toString(noisy); }]
];
t.time = 0;
for each (var tm:Array in tooMany) {
    try {
        tm[1]();
        trace(tm[0], "accepted");
    } catch (refused:ArgumentError) {
        trace(tm[0], refused.errorID);
    }
}
trace("after refusals", t.time, seen.length);

// Arguments are converted in order; a conversion that throws leaves the date as it was.
var order:Array = [];
function arg(name:String, value:Number):Object {
    return {valueOf: function():Number { order.push(name); return value; }};
}
trace(t.setUTCHours(arg("h", 1), arg("m", 2), arg("s", 3), arg("ms", 4)), order.join(","));
var thrower:Object = {valueOf: function():Number { throw new Error("stop"); }};
try {
    t.setUTCMinutes(arg("m2", 9), thrower);
} catch (first:Error) {
    trace("threw", first.message, t.time, order.join(","));
}
try {
    anyTime.hours = thrower;
} catch (second:Error) {
    trace("property threw", second.message, t.time);
}
