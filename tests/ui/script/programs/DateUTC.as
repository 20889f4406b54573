package {
public class DateUTC {}
}

// Only UTC forms: the output is the same in every time zone.
trace(Date.UTC(1970, 0), Date.UTC(1970, 0, 1, 0, 0, 0, 999.9), Date.UTC(2000, 0, 1), Date.UTC(99, 11, 31));
trace(Date.UTC(2000, 13, 1) == Date.UTC(2001, 1, 1), Date.UTC(2000, 0, 0) == Date.UTC(1999, 11, 31), Date.UTC(-1, 0) < Date.UTC(0, 0));
var utc:* = Date.UTC;
trace(utc(), utc(2000));

var d:Date = new Date(Date.UTC(2024, 1, 29, 13, 5, 9, 250));
trace(d.getUTCFullYear(), d.getUTCMonth(), d.getUTCDate(), d.getUTCDay(), d.getUTCHours(), d.getUTCMinutes(), d.getUTCSeconds(), d.getUTCMilliseconds());
trace(d.fullYearUTC, d.monthUTC, d.dateUTC, d.dayUTC, d.hoursUTC, d.minutesUTC, d.secondsUTC, d.millisecondsUTC);
trace(d.toUTCString(), d.getTime(), d.valueOf(), d.time);

trace(d.setUTCFullYear(2025), d.toUTCString());
d.setUTCHours(25);
trace(d.toUTCString());
d.setUTCMonth(-1);
trace(d.toUTCString());
d.setUTCDate(0);
trace(d.toUTCString());
d.setUTCSeconds(70);
trace(d.toUTCString(), d.millisecondsUTC);
d.millisecondsUTC = 1999;
d.hoursUTC = 23;
trace(d.toUTCString(), d.time);
trace(d.setUTCMinutes(0, 0, 0), d.setUTCFullYear(), d.toUTCString());

d.setUTCMonth(NaN);
trace(d.time, d.toUTCString(), d.getUTCDate(), d.fullYearUTC);
d.setTime(0);
trace(d.toUTCString(), d.getUTCDay());
d.time = -1;
trace(d.getUTCFullYear(), d.getUTCDay(), d.toUTCString());

trace(new Date(8.64e15).time, new Date(8.64e15 + 1).time, new Date(1.9).time, new Date(-1.9).time);
trace(new Date(null).time, new Date(true).time, new Date(undefined).time);
var src:Date = new Date(Date.UTC(2010, 5, 15, 8, 30, 45, 678));
var copy:Date = new Date(src);
trace(copy.time == src.time - 678, copy.getUTCMilliseconds());

trace(Date.parse("Thu Feb 29 13:05:09 2024 UTC"), Date.parse(d.toUTCString()), Date.parse("Jan 1 2000"));
trace(Date.parse("Jan 1 2000 10:00 GMT+0530"), Date.parse("Jan 1 2000 12:30 AM"), Date.parse("Jan 1 2000 10:00 GMT+5") == Date.parse("Jan 1 2000 09:55"));
trace(Date.parse("January 1 2000"), Date.parse("2000-01-01"), Date.parse("Jan 1 2000 10:00 UTC GMT+0100"), Date.parse("Jan 1 2000 10:00 GMT"));

var proto:* = Date.prototype;
trace(proto.toString(), proto.toUTCString());
var anyDate:* = d;
try {
    anyDate.setUTCHours(1, 2, 3, 4, 5);
} catch (e:ArgumentError) {
    trace("setUTCHours", e.errorID);
}
try {
    var parse:* = Date.parse;
    parse();
} catch (e:ArgumentError) {
    trace("parse", e.errorID);
}
// Year-first dates with slashes.
trace(Date.parse("2000/01/02 UTC"), Date.parse("2000/01/02 10:20:30 UTC"), Date.parse("01/02/2000 UTC"), Date.parse("2000/13/02 UTC") == Date.parse("2001/01/02 UTC"));
