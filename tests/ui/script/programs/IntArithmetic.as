package {
public class IntArithmetic {}
}

// int wraps at 32 bits only when the result is stored back into an int.
var i:int = 2147483647;
trace(i + 1);
i = i + 1;
trace(i);
i = -2147483648;
i = i - 1;
trace(i);
i = 65536;
trace(i * i);
i = i * i;
trace(i);
var seven:int = 7;
var q:int = seven / 2;
trace(q, seven / 2, -seven % 3, seven % -3);
trace(int(-3.7), int(3.7), int("0x10"), int(4294967295), int(2147483648));

var u:uint = 0;
u = u - 1;
trace(u);
u = u + 1;
trace(u);
trace(uint(-1), uint(4294967296 + 5), uint(-0.5));
var one:int = 1, m1:int = -1, m16:int = -16, five:int = 5, three3:int = 3;
trace(one << 31, one << 32, m1 >>> 0, m1 >>> 28, m16 >> 2, five & three3, five | three3, five ^ three3, ~five);

var n:Number = 0.1 + 0.2;
trace(n, 1 / 3, 2 / 0, -2 / 0, 0 / 0, 1e21, 1e-7, 123456789012345680000, -0.0);
trace(9007199254740992 + 1, 5e-324, 1.7976931348623157e308 * 10);

var nan:Number = NaN;
trace(nan == nan, nan != nan, nan < 1, nan > 1, nan <= 1, nan >= 1, !(nan < 1));
trace(isNaN(nan), isNaN(1), isFinite(1 / 0), nan === nan);
var a:* = "10";
var b:* = 9;
var two:* = "2";
var three:* = "3";
trace(a < b, "10" < "9", a + b, a - b, a * two, three * two);
trace(null + 1, undefined + 1, true + true, "" + null, int(null), int(undefined));
