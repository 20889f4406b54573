package {
public class ByteArrayAudit {}
}

import flash.errors.EOFError;
import flash.utils.ByteArray;
import flash.utils.Endian;

// ByteArray at its ends: each fixed width read exactly up to the last byte and one byte short, in
// both byte orders; the cursor after a failed read; lengths that grow and shrink under the cursor;
// bulk copies at their offset and length limits; character sets and compression round trips.

function hex(b:ByteArray):String {
    var parts:Array = [];
    for (var i:uint = 0; i < b.length; i++) {
        var s:String = b[i].toString(16);
        parts.push(s.length < 2 ? "0" + s : s);
    }
    return parts.join(" ");
}

function report(label:String, f:Function):void {
    try {
        trace(label, f());
    } catch (e:Error) {
        trace(label, e.errorID, e.name, e.message, e);
    }
}

// One row per width: the writer, the reader and the value that goes through them.
var widths:Array = [
    ["Boolean", 1, function (b:ByteArray):void { b.writeBoolean(true); }, function (b:ByteArray):* { return b.readBoolean(); }],
    ["Byte", 1, function (b:ByteArray):void { b.writeByte(-128); }, function (b:ByteArray):* { return b.readByte(); }],
    ["UnsignedByte", 1, function (b:ByteArray):void { b.writeByte(200); }, function (b:ByteArray):* { return b.readUnsignedByte(); }],
    ["Short", 2, function (b:ByteArray):void { b.writeShort(-2); }, function (b:ByteArray):* { return b.readShort(); }],
    ["UnsignedShort", 2, function (b:ByteArray):void { b.writeShort(-2); }, function (b:ByteArray):* { return b.readUnsignedShort(); }],
    ["Int", 4, function (b:ByteArray):void { b.writeInt(-123456789); }, function (b:ByteArray):* { return b.readInt(); }],
    ["UnsignedInt", 4, function (b:ByteArray):void { b.writeUnsignedInt(0xDEADBEEF); }, function (b:ByteArray):* { return b.readUnsignedInt(); }],
    ["Float", 4, function (b:ByteArray):void { b.writeFloat(-1.5); }, function (b:ByteArray):* { return b.readFloat(); }],
    ["Double", 8, function (b:ByteArray):void { b.writeDouble(Math.PI); }, function (b:ByteArray):* { return b.readDouble(); }],
];
for each (var order:String in [Endian.BIG_ENDIAN, Endian.LITTLE_ENDIAN]) {
    for each (var row:Array in widths) {
        var b:ByteArray = new ByteArray();
        b.endian = order;
        b.writeByte(0x55);
        row[2](b);
        var written:String = hex(b);
        b.position = 1;
        var value:* = row[3](b);
        var after:uint = b.position;
        b.position = 2;
        var failed:String = "no error";
        try {
            row[3](b);
        } catch (e:EOFError) {
            failed = e.errorID + " " + e;
        }
        trace(order, row[0], written, value, after, b.bytesAvailable, failed, b.position);
    }
}

// writeUTF's length prefix follows the byte order; an empty text is the prefix alone.
var prefixed:ByteArray = new ByteArray();
prefixed.writeUTF("");
prefixed.endian = Endian.LITTLE_ENDIAN;
prefixed.writeUTF("ab");
trace("utf prefix", hex(prefixed));
prefixed.position = 2;
trace("utf le read", prefixed.readUTF(), prefixed.position);
prefixed.endian = Endian.BIG_ENDIAN;
prefixed.position = 2;
report("utf be read", function ():* { return prefixed.readUTF(); });

// The length moves under the cursor: growth leaves it and zero-fills, a cut pulls it back.
var sized:ByteArray = new ByteArray();
sized.writeUTFBytes("abcd");
sized.position = 2;
sized.length = 6;
trace("grow", sized.length, sized.position, hex(sized), sized.bytesAvailable);
sized.length = 1;
trace("shrink", sized.length, sized.position, hex(sized), sized.bytesAvailable);
sized.length = 3;
trace("regrow", hex(sized), sized.position);
sized.position = 7;
trace("past", sized.bytesAvailable, sized.length, sized[7]);
report("read past", function ():* { return sized.readByte(); });
trace("past kept", sized.position, sized.length);

// Bulk copies at their limits.
var five:ByteArray = new ByteArray();
five.writeUTFBytes("abcde");
var out:ByteArray = new ByteArray();
out.writeBytes(five, 2, 3);
trace("write tail", out.toString(), out.length, out.position, five.position);
report("write over", function ():* { out.writeBytes(five, 3, 3); return out.length; });
report("write offset only", function ():* { out.writeBytes(five, 4); return out.toString(); });
five.position = 1;
var target:ByteArray = new ByteArray();
target.writeUTFBytes("xy");
five.readBytes(target, 4, 2);
trace("read into gap", hex(target), target.position, five.position);
report("read over", function ():* { five.readBytes(target, 0, 3); return hex(target); });
trace("read over kept", five.position, hex(target));
five.readBytes(target, 1);
trace("read rest", hex(target), five.position, five.bytesAvailable);

// Character sets: the UTF-8 names write and read the text's bytes; ASCII reads the bytes as they are.
var multi:ByteArray = new ByteArray();
multi.writeMultiByte("h\u00e9", "utf-8");
trace("multi utf-8", hex(multi), multi.position);
multi.position = 0;
trace("multi read", multi.readMultiByte(3, "utf-8"), multi.position);
var marked:ByteArray = new ByteArray();
marked.writeByte(0xEF);
marked.writeByte(0xBB);
marked.writeByte(0xBF);
marked.writeUTFBytes("ok");
marked.position = 3;
trace("ascii", marked.readMultiByte(2, "us-ascii"), marked.position);

// Compression round trips, whatever algorithm name is passed.
var plain:ByteArray = new ByteArray();
plain.writeUTFBytes("compress me, compress me, compress me");
plain.position = 5;
plain.compress();
plain.uncompress();
trace("zlib", plain.toString(), plain.position, plain.length);
plain.compress("deflate");
var deflated:uint = plain.length;
plain.uncompress("deflate");
trace("deflate", plain.toString(), deflated < plain.length, plain.position);

// Indexes: bytes read back unsigned; a write far out grows with zeros.
var indexed:ByteArray = new ByteArray();
indexed.writeByte(-1);
indexed[4] = 0x1234;
trace("index", indexed.length, indexed[0], indexed[4], indexed[2], indexed[5], indexed.position);

trace("encoding", ByteArray.defaultObjectEncoding, new ByteArray().objectEncoding);
var cleared:ByteArray = new ByteArray();
cleared.endian = Endian.LITTLE_ENDIAN;
cleared.writeInt(1);
cleared.clear();
trace("clear", cleared.length, cleared.position, cleared.bytesAvailable, cleared.endian, cleared.toString() == "");

// Values pass through the writers' conversions: integers wrap to their width, fractions are cut
// toward zero, NaN writes 0, and floats round to single precision (overflow to infinity, underflow
// to a signed zero).
var converted:ByteArray = new ByteArray();
var wide:Number = 4294967296 + 3;
var cut:Number = -2.9;
var nan:Number = NaN;
var text:* = "300";
converted.writeByte(-129);
converted.writeByte(text);
converted.writeShort(65541);
converted.writeInt(wide);
converted.writeInt(cut);
converted.writeInt(nan);
converted.writeUnsignedInt(-1);
converted.writeBoolean("");
converted.writeBoolean("0");
trace("converted", hex(converted));
var floats:ByteArray = new ByteArray();
floats.writeFloat(1e40);
floats.writeFloat(-1e-50);
floats.writeFloat(nan);
floats.writeDouble(-0);
trace("floats", hex(floats));
floats.position = 0;
var big:Number = floats.readFloat();
var tiny:Number = floats.readFloat();
trace("floats read", big, 1 / tiny, isNaN(floats.readFloat()), 1 / floats.readDouble());
