package {
public class DateUTCAudit {}
}

// Date fields through the UTC methods: setters carrying overflow into the larger fields, the text
// forms and the strings parse reads.
function utc(d:Date):String {
    if (isNaN(d.time)) return "invalid";
    return d.getUTCFullYear() + "-" + (d.getUTCMonth() + 1) + "-" + d.getUTCDate() + " " + d.getUTCHours() + ":" +
           d.getUTCMinutes() + ":" + d.getUTCSeconds() + "." + d.getUTCMilliseconds() + " day " + d.getUTCDay();
}
trace(utc(new Date(Date.UTC(2024, 12, 1))), utc(new Date(Date.UTC(2024, 0, 0))), utc(new Date(Date.UTC(2024, 1, 29, 24))));
trace(utc(new Date(Date.UTC(99, 0, 1))), utc(new Date(Date.UTC(2024, -1, 31, 0, 0, 0, -1))), utc(new Date(0)));

var d:Date = new Date(Date.UTC(2024, 0, 31));
d.setUTCMonth(13);
trace("month 13", utc(d));
d = new Date(Date.UTC(2024, 2, 15));
d.setUTCDate(0);
trace("date 0", utc(d));
d.setUTCHours(25);
trace("hours 25", utc(d));
d.setUTCMinutes(-1);
trace("minutes -1", utc(d));
d.setUTCSeconds(3600, 1500);
trace("seconds 3600", utc(d));
d = new Date(Date.UTC(2024, 1, 29));
d.setUTCFullYear(2023);
trace("leap day", utc(d));
d.setUTCFullYear(2020, 1, 30);
trace("three fields", utc(d));
d.setUTCMilliseconds(-1);
trace("milliseconds -1", utc(d));
var returned:Number = d.setUTCDate(1);
trace("setter result", returned == d.time, returned);
d.fullYearUTC = 2000;
d.monthUTC = 11;
d.dateUTC = 32;
trace("properties", utc(d), d.dayUTC);

trace(new Date(Date.UTC(2005, 1, 1)).toUTCString(), new Date(Date.UTC(2024, 10, 23, 7, 5, 9)).toUTCString());
trace(new Date(0).toUTCString(), new Date(NaN).toUTCString(), new Date(NaN).toString());
trace(utc(new Date(8.64e15)), utc(new Date(8.64e15 + 1)), utc(new Date(-8.64e15)));

var parseRows:Array = [
    "Tue Feb 1 00:00:00 2005 UTC", "Tue Feb 1 00:00:00 GMT-0800 2005", "02/01/2005", "Feb 1 2005", "1 Feb 2005",
    "Feb 1, 2005 13:30", "Feb 1 2005 12:00 AM", "Feb 1 2005 1:05 PM", "2005/02/01", "2005-02-01", "Feb 2005",
    "Thu Jan 1 00:00:00 1970 UTC", "Jan 1 2000 10:00 GMT+0530", "January 1 2000", "", "Jan 1 2000 10:00 UTC GMT+0100"
];
for each (var text:String in parseRows) {
    var t:Number = Date.parse(text);
    trace("parse", "[" + text + "]", t, isNaN(t) ? "" : new Date(t).toUTCString());
}

// Setters on an invalid date: only the year setters start again from time 0.
var lost:Date = new Date(NaN);
lost.setUTCMonth(1);
trace("invalid month", utc(lost));
lost.setUTCFullYear(2001);
trace("invalid year", utc(lost));
var nan:Date = new Date(Date.UTC(2000, 0, 1));
nan.setUTCDate(NaN);
trace("NaN date", utc(nan), nan.getTime());
var zero:Date = new Date(0);
trace(zero.toDateString(), "|" + zero.toTimeString() + "|", zero.toString(), zero.getTimezoneOffset(), zero.valueOf());
trace(Date.UTC(2000, 0), Date.UTC(2000, 0, 1, 0, 0, 0, 0.9), Date.UTC(1e9, 0, 1), Date.UTC(NaN, 0));
trace(utc(new Date(Date.UTC(2000, 0, 1, 0, 0, 0, -86400000))), utc(new Date(Date.UTC(2001, 1, 29))));
