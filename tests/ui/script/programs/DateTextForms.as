package {
public class DateTextForms {}
}

// The runner fixes the zone at UTC, so local texts read GMT+0000.
function yearOf(y:Number):Number {
    var d:Date = new Date(Date.UTC(2000, 0, 1, 9, 8, 7));
    d.setUTCFullYear(y);
    return d.time;
}
var nan:Number = NaN;
var stamps:Array = [
    ["leap", Date.UTC(2024, 1, 29, 13, 5, 9, 250)],
    ["epoch", 0],
    ["before epoch", -1],
    ["max", 8.64e15],
    ["min", -8.64e15],
    ["year 5", yearOf(5)],
    ["year -1", yearOf(-1)],
    ["year 10000", yearOf(10000)],
    ["invalid", nan]
];
for each (var s:Array in stamps) {
    var d:Date = new Date(s[1]);
    trace(s[0] + ": " + d.time);
    trace("  " + d.toString() + " | " + d.toLocaleString() + " | " + d);
    trace("  " + d.toUTCString());
    trace("  " + d.toDateString() + " | " + d.toLocaleDateString());
    trace("  " + d.toTimeString() + " | " + d.toLocaleTimeString());
    trace("  " + Date.parse(d.toString()) + " " + Date.parse(d.toUTCString()) + " " + Date.parse(d.toDateString()) + " " +
          Date.parse(d.toTimeString()) + " " + new Date(d.toString()).time + " " + new Date(d.toDateString()).time);
}

var texts:Array = [
    "Jan 1 2000",
    "1/2/2000",
    "2000",
    "Jan 2000",
    "Jan 2000 1",
    "Mon Jan 1 2000 Tue",
    "Sun Jan 1 2000",
    "12:30 AM Jan 1 2000",
    "Jan 1 2000 12:30 PM",
    "Jan 1 2000 1:30 PM",
    "Jan 1 2000 13:00 PM",
    "AM Jan 1 2000 10:00",
    "Jan 1 2000 10:00 GMT+0530",
    "Jan 1 2000 10:00 GMT-0800",
    "Jan 1 2000 10:00 GMT+5",
    "Jan 1 2000 10:00 GMT",
    "Jan 1 2000 10:00 UTC GMT+0100",
    "Jan 1 2000 10:00 UTC",
    "jan 1 2000",
    "January 1 2000",
    "2000-01-01",
    "Jan 1 -50",
    "Jan 1 70",
    "Jan 32 2000",
    "Jan 1 2000 24:00",
    "Jan 1 2000 10:61:61",
    "Jan 1 2000 10",
    "1 Jan 2000",
    "2000 Jan 1",
    "Jan 1, 2000",
    "Jan-1-2000",
    "Jan 1 2000 10:00:00.500",
    "",
    "Tue, 1 Jan 2000 10:00:00 GMT",
    "Jan 1 2000 10:",
    "Jan 1 2000 10 : 30",
    "Jan 1 2000 10:30 :45",
    "Jan 1 2000 10:20:30 10:20",
    "Feb 30 2001",
    "Jan 1 2000 GMT+0100 10:00",
    "Jan 1 2000 -5",
    "1/2/2000 3/4/2001",
    "13/1/2000",
    "1/ 2 /2000",
    "1/2",
    "Jan 1 2000 10:00 PM",
    "Jan 1 2000 0:00 PM",
    "Jan 1 2000 12:00 AM",
    "Thu Jan 1 1970",
    "Wed Dec 31 1969",
    "Dec 31 1969 23:59:59 GMT-0000",
    "Jan 1 2000 GMT+0100 GMT+0100",
    "Jan 1 2000 Feb",
    "Jan 1 2000 10:00 PM PM",
    "Jan 1 2000 2:00 AM PM"
];
for each (var text:String in texts) trace("[" + text + "] " + Date.parse(text));

var nbsp:String = String.fromCharCode(0xA0);
trace("no-break", Date.parse("Jan 1 2000" + nbsp + "10:00" + nbsp + "UTC"), Date.parse("Jan" + nbsp + "1" + nbsp + "2000"));
trace("non-strings", Date.parse(undefined), Date.parse(null), Date.parse(0), Date.parse(new Date(1000)));

// Date.UTC with each count of parts; parts past the seventh are not even converted.
var converted:Array = [];
var late:Object = {valueOf: function():Number { converted.push("late"); return 1; }};
trace(Date.UTC(2000, 0), Date.UTC(2000, 0, 2), Date.UTC(2000, 0, 1, 1), Date.UTC(2000, 0, 1, 1, 1), Date.UTC(2000, 0, 1, 1, 1, 1),
      Date.UTC(2000, 0, 1, 1, 1, 1, 1), Date.UTC(2000, 0, 1, 1, 1, 1, 1, late), converted.length);
trace(Date.UTC("2000", "0"), Date.UTC(99, 0), Date.UTC(100, 0), Date.UTC(-1, 0), Date.UTC(0, 0), Date.UTC(1970.9, 0.9, 1.9));
trace(Date.UTC(275760, 8, 13), Date.UTC(275760, 8, 13, 0, 0, 0, 1), Date.UTC(-271821, 3, 20), Date.UTC(-271821, 3, 19, 23, 59, 59, 999));
trace(Date.UTC(1970, 0, 1, 0, 0, 0, -1), Date.UTC(2000, nan), Date.UTC(Infinity, 0), Date.UTC(2000, 0, 1, 0, 0, 0, nan), Date.UTC(1970, 0, 1, 0, 0, -0.5));

// The prototype is a date holding 0 whose full text forms say it is no date.
var proto:* = Date.prototype;
trace(proto.toString(), "|", proto.toLocaleString(), "|", proto.toUTCString(), "|", proto.toDateString(), "|", proto.toTimeString(), "|", proto.getTime());

// Conversions: no hint and string hints give the text, number hints the time value.
var five:* = new Date(5);
trace("" + new Date(0), new Date(0) + 1, five - 0, five * 1, Number(five), String(new Date(0)), five < new Date(6), five == new Date(5));
