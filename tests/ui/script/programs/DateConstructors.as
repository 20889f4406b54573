package {
public class DateConstructors {}
}

// Dates built from local components and read back through local getters: the same in every zone.
function fields(d:Date):String {
    return [d.getFullYear(), d.getMonth(), d.getDate(), d.getDay(), d.getHours(), d.getMinutes(), d.getSeconds(),
            d.getMilliseconds()].join(" ");
}
function props(d:Date):String {
    return [d.fullYear, d.month, d.date, d.day, d.hours, d.minutes, d.seconds, d.milliseconds].join(" ");
}

var nan:Number = NaN;
var AnyDate:Class = Date;
var inf:Number = Infinity;
var cases:Array = [
    ["two", new Date(2000, 0)],
    ["two-digit", new Date(99, 11, 31)],
    ["zero year", new Date(0, 0)],
    ["year 100", new Date(100, 0)],
    ["year 1", new Date(1, 0)],
    ["year -1", new Date(-1, 0)],
    ["fraction 99.5", new Date(99.5, 0)],
    ["month 13", new Date(2000, 13, 1)],
    ["month -1", new Date(2000, -1, 1)],
    ["month -13", new Date(2000, -13, 1)],
    ["date 0", new Date(2000, 0, 0)],
    ["date 32", new Date(2000, 0, 32)],
    ["date -1", new Date(2000, 2, -1)],
    ["leap 2000", new Date(2000, 1, 29)],
    ["leap 1900", new Date(1900, 1, 29)],
    ["leap 2100", new Date(2100, 1, 29)],
    ["hours 25", new Date(2000, 0, 1, 25)],
    ["minutes -1", new Date(2000, 0, 1, 0, -1)],
    ["seconds 3600", new Date(2000, 0, 1, 0, 0, 3600)],
    ["ms -1", new Date(2000, 0, 1, 0, 0, 0, -1)],
    ["fractions", new Date(2000.9, 0.9, 1.9, 1.9, 2.9, 3.9, 4.9)],
    ["negative fractions", new Date(2000, 5, 15, -1.5, -2.5, -3.5, -4.5)],
    ["seven", new Date(2004, 1, 29, 23, 59, 59, 999)],
    ["eighth ignored", new AnyDate(2004, 1, 29, 23, 59, 59, 999, nan)],
    ["string parts", new Date("2001", "1", "3", "4")],
    ["NaN month", new Date(2000, nan)],
    ["NaN year", new Date(nan, 0)],
    ["infinite date", new Date(2000, 0, inf)],
    ["NaN hours", new Date(2000, 0, 1, nan)],
    ["NaN ms", new Date(2000, 0, 1, 0, 0, 0, nan)],
    ["undefined date", new Date(2000, 0, undefined)],
    ["null date", new Date(2000, 0, null)],
    ["huge year", new Date(300000, 0)],
    ["text", new Date("Mar 4 2001 05:06:07")],
    ["text no time", new Date("12/31/1999")],
    ["text bad", new Date("not a date")]
];
for each (var c:Array in cases) {
    var d:Date = c[1];
    trace(c[0] + ": " + fields(d) + " | " + props(d) + " | " + (fields(d) == props(d)));
}

// One argument: a number is a time value, a string is parsed, anything else goes through its string.
var one:Array = [
    ["0", new Date(0)],
    ["1.9", new Date(1.9)],
    ["-1.9", new Date(-1.9)],
    ["max", new Date(8.64e15)],
    ["min", new Date(-8.64e15)],
    ["past max", new Date(8.64e15 + 1)],
    ["past min", new Date(-8.64e15 - 1)],
    ["infinity", new Date(inf)],
    ["NaN", new Date(nan)],
    ["true", new Date(true)],
    ["false", new Date(false)],
    ["null", new Date(null)],
    ["undefined", new Date(undefined)],
    ["empty", new Date("")],
    ["numeric text", new Date("1000")],
    ["object", new Date({valueOf: function():Number { return 5; }})],
    ["object text", new Date({toString: function():String { return "Jan 2 2000 UTC"; }, valueOf: function():Number { return 5; }})],
    ["UTC text", new Date("Thu Jan 1 00:00:01 1970 UTC")]
];
for each (var o:Array in one) trace(o[0] + ": " + o[1].time + " " + o[1].getTime() + " " + o[1].valueOf());

// Copies go through the text form: exact to the second.
var src:Date = new Date(2010, 5, 15, 8, 30, 45, 678);
var copy:Date = new Date(src);
trace("copy", copy.time == src.time - 678, copy.milliseconds, fields(copy));

// The local offset read three ways agrees with the distance between local and UTC construction.
var local:Date = new Date(2000, 0, 1);
var offset:Number = (local.time - Date.UTC(2000, 0, 1)) / 60000;
trace("offset", local.getTimezoneOffset() == offset, local.timezoneOffset == offset, new Date(nan).getTimezoneOffset());

// Date called as a function is the current time as text, whatever the arguments.
var called:* = Date();
var calledWith:* = Date(2000, 0, 1);
trace(typeof called, typeof calledWith, called is Date, Math.abs(Date.parse(calledWith) - new Date().time) < 5000);
var now:Date = new Date();
trace(typeof now, now is Date, Math.abs(now.time - Date.parse(Date())) < 5000, now.time % 1 == 0);
