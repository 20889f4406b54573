package {
public class HashAlgorithms {}
}
// Bit-level algorithms written the way ported code writes them: uint and int variables mixed,
// sums past 32 bits stored back into uint, rotations by shift pairs, and untyped copies.
function hex8(n:uint):String {
    var s:String = n.toString(16);
    while (s.length < 8) s = "0" + s;
    return s;
}
var crcTable:Array = [];
for (var n:uint = 0; n < 256; n++) {
    var c:uint = n;
    for (var k:int = 0; k < 8; k++) c = (c & 1) ? (0xEDB88320 ^ (c >>> 1)) : (c >>> 1);
    crcTable[n] = c;
}
function crc32(s:String):uint {
    var crc:uint = 0xFFFFFFFF;
    for (var i:int = 0; i < s.length; i++) crc = crcTable[(crc ^ s.charCodeAt(i)) & 0xFF] ^ (crc >>> 8);
    return crc ^ 0xFFFFFFFF;
}
function fnv1a(s:String):uint {
    var h:uint = 2166136261;
    for (var i:int = 0; i < s.length; i++) {
        h ^= s.charCodeAt(i);
        h = (h * 16777619) >>> 0;
    }
    return h;
}
function fnv1aExact(s:String):uint {
    var h:uint = 2166136261;
    for (var i:int = 0; i < s.length; i++) {
        h ^= s.charCodeAt(i);
        h += (h << 1) + (h << 4) + (h << 7) + (h << 8) + (h << 24);
    }
    return h;
}
function rotl(x:uint, s:int):uint { return (x << s) | (x >>> (32 - s)); }
var md5S:Array = [7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                  5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20,
                  4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                  6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21];
var md5K:Array = [];
for (var t:int = 0; t < 64; t++) md5K[t] = uint(Math.floor(Math.abs(Math.sin(t + 1)) * 4294967296));
function md5(s:String):String {
    var bytes:Array = [];
    for (var i:int = 0; i < s.length; i++) bytes.push(s.charCodeAt(i) & 0xFF);
    var bitLength:Number = bytes.length * 8;
    bytes.push(0x80);
    while (bytes.length % 64 != 56) bytes.push(0);
    for (i = 0; i < 8; i++) bytes.push(i < 4 ? (bitLength >>> (8 * i)) & 0xFF : 0);
    var a0:uint = 0x67452301, b0:uint = 0xefcdab89, c0:uint = 0x98badcfe, d0:uint = 0x10325476;
    for (var chunk:int = 0; chunk < bytes.length; chunk += 64) {
        var m:Vector.<uint> = new Vector.<uint>(16);
        for (i = 0; i < 16; i++) {
            var p:int = chunk + i * 4;
            m[i] = bytes[p] | (bytes[p + 1] << 8) | (bytes[p + 2] << 16) | (bytes[p + 3] << 24);
        }
        var a:uint = a0, b:uint = b0, c:uint = c0, d:uint = d0;
        for (i = 0; i < 64; i++) {
            var f:uint, g:int;
            if (i < 16) { f = (b & c) | (~b & d); g = i; }
            else if (i < 32) { f = (d & b) | (~d & c); g = (5 * i + 1) % 16; }
            else if (i < 48) { f = b ^ c ^ d; g = (3 * i + 5) % 16; }
            else { f = c ^ (b | ~d); g = (7 * i) % 16; }
            f = f + a + md5K[i] + m[g];
            a = d; d = c; c = b;
            b = b + rotl(f, md5S[i]);
        }
        a0 += a; b0 += b; c0 += c; d0 += d;
    }
    var out:String = "";
    for each (var word:uint in [a0, b0, c0, d0]) {
        for (i = 0; i < 4; i++) {
            var byte:uint = (word >>> (8 * i)) & 0xFF;
            out += (byte < 16 ? "0" : "") + byte.toString(16);
        }
    }
    return out;
}
// xorshift32 and a linear congruential generator kept in int.
function xorshift(seed:uint, count:int):String {
    var out:Array = [];
    var x:uint = seed;
    for (var i:int = 0; i < count; i++) {
        x ^= x << 13;
        x ^= x >>> 17;
        x ^= x << 5;
        out.push(x);
    }
    return out.join(" ");
}
function lcg(seed:int, count:int):String {
    var out:Array = [];
    var x:int = seed;
    for (var i:int = 0; i < count; i++) {
        x = x * 1103515245 + 12345;
        out.push(x, (x >> 16) & 0x7fff);
    }
    return out.join(" ");
}
function lcgImul(seed:int, count:int):String {
    var out:Array = [];
    var x:* = seed;
    for (var i:int = 0; i < count; i++) {
        x = (x * 1103515245 + 12345) | 0;
        out.push(x);
    }
    return out.join(" ");
}
var texts:Array = ["", "a", "abc", "message digest", "The quick brown fox jumps over the lazy dog",
                   "12345678901234567890123456789012345678901234567890123456789012345678901234567890"];
for each (var text:String in texts) {
    trace(hex8(crc32(text)), hex8(fnv1a(text)), hex8(fnv1aExact(text)), md5(text));
}
trace(xorshift(2463534242, 6));
trace(xorshift(1, 6));
trace(lcg(42, 4));
trace(lcgImul(42, 4));
var u:uint = 0xFFFFFFFF;
var i2:int = -1;
var big:uint = 3000000000;
trace(u + 1, u * 2, big + big, uint(big + big), big * 3, int(big), big >> 1, big >>> 1, ~big, -big, big % 7, big / 3);
var one:int = 1;
var top:int = 0x7fffffff;
var high:Number = 0x80000000;
trace(i2 >>> 28, i2 << 31, (i2 << 31) >> 31, one << 31, (one << 31) >>> 0, high | 0, top + 1, (top + 1) | 0, one << 32, one << 33, i2 >>> 32, i2 >> 40);
