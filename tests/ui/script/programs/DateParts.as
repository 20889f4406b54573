package {
public class DateParts {}
}

// Parts beyond 32 bits count as they are; results outside the time range stay invalid.
var ms:Number = 1234567890123;
var fromMs:Date = new Date(1970, 0, 1, 0, 0, 0, ms);
var epoch:Date = new Date(1970, 0, 1);
trace(fromMs.time - epoch.time, isNaN(fromMs.fullYear), fromMs.milliseconds);
trace(Date.UTC(1970, 0, 1, 0, 0, 0, ms), Date.UTC(2000, 0, 1, 0, 0, 0, -3e9), Date.UTC(1970, 0, 1, 0, 0, 5e9));
var utc:Date = new Date(Date.UTC(1970, 0, 1, 0, 0, 0, ms));
trace(utc.fullYearUTC, utc.monthUTC, utc.dateUTC, utc.hoursUTC, utc.minutesUTC, utc.secondsUTC, utc.millisecondsUTC);
trace(Date.UTC(2000, 0, 1, 3e9), Date.UTC(3e9, 0), Date.UTC(2000, 0, 1, 0, 0, 0, NaN));
