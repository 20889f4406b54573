package {
public class ByteArrayMembers {}
}

import flash.errors.EOFError;
import flash.errors.IOError;
import flash.utils.ByteArray;
import flash.utils.Endian;

// ByteArray as scripts use it: both byte orders, every fixed-size read and write, the texts and
// their byte-order marks, character sets, bulk copies, zlib round trips of what the array itself
// compressed, damaged streams, and positions and lengths at the 32-bit and length limits.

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
        f();
        trace(label, "no error");
    } catch (e:Error) {
        trace(label, e.errorID, e.name, e is IOError);
    }
}

function bytes(values:Array):ByteArray {
    var b:ByteArray = new ByteArray();
    for each (var v:int in values) b.writeByte(v);
    b.position = 0;
    return b;
}

// Byte orders.
var order:ByteArray = new ByteArray();
trace("endian", order.endian);
order.writeShort(1);
order.endian = Endian.LITTLE_ENDIAN;
order.writeShort(1);
order.writeInt(0x01020304);
order.writeUnsignedInt(0xA0B0C0D0);
trace("orders", hex(order));
report("endian capital", function ():void { order.endian = "LittleEndian"; });
report("endian null", function ():void { order.endian = null; });
trace("endian kept", order.endian);
order.position = 2;
trace("le reads", order.readShort(), order.readInt().toString(16), order.readUnsignedInt().toString(16));

// Every fixed-size write, then every read in the same order.
var fixed:ByteArray = new ByteArray();
fixed.writeInt(-2);
fixed.writeUnsignedInt(4294967295);
fixed.writeFloat(0.1);
fixed.writeDouble(-1.5);
fixed.writeBoolean(true);
fixed.writeBoolean(false);
fixed.writeByte(0x1FF);
fixed.writeShort(0x18001);
trace("fixed", fixed.length, fixed.position);
trace("fixed bytes", hex(fixed));
fixed.position = 0;
trace("ints", fixed.readInt(), fixed.readUnsignedInt());
var single:Number = fixed.readFloat();
trace("float", single == 0.1, Math.round(single * 1e12));
trace("double", fixed.readDouble(), fixed.readBoolean(), fixed.readBoolean());
trace("byte short", fixed.readByte(), fixed.readShort(), fixed.bytesAvailable);
fixed.position = 22;
trace("unsigned", fixed.readUnsignedByte(), fixed.readUnsignedShort());
var signs:ByteArray = bytes([0xFF, 0xFE]);
trace("signs", signs.readByte(), signs.readUnsignedByte());
signs.position = 0;
trace("short", signs.readShort());
signs.endian = "littleEndian";
signs.position = 0;
trace("short le", signs.readShort());

// Short reads raise EOFError (an IOError) and leave the cursor.
fixed.position = 22;
report("eof int", function ():void { fixed.readInt(); });
report("eof double", function ():void { fixed.readDouble(); });
trace("eof position", fixed.position);
report("eof bytes", function ():void { fixed.readBytes(new ByteArray(), 0, 4); });
trace("eof bytes position", fixed.position);

// The cursor may pass the end; writes there leave zeros in the gap.
var gap:ByteArray = new ByteArray();
gap.position = 10;
gap.writeByte(7);
trace("gap", gap.length, gap[0], gap[9], gap[10]);
gap.position = 5;
gap.length = 3;
trace("cut", gap.position, gap.length);
gap.position = 9;
var target:ByteArray = new ByteArray();
gap.readBytes(target);
trace("beyond", gap.bytesAvailable, target.length, gap.position);

// Index access.
var indexed:ByteArray = new ByteArray();
indexed[3] = 511;
trace("index", indexed.length, indexed[3], 3 in indexed, 4 in indexed);
indexed[1] = -1;
trace("index bytes", hex(indexed));

// Texts and byte-order marks.
var text:ByteArray = new ByteArray();
text.writeUTFBytes("hello");
text.length = 2;
text.position = 0;
trace("text", text.toString(), text.bytesAvailable);
var utf:ByteArray = new ByteArray();
utf.writeUTF("h\u00e9");
trace("utf", hex(utf));
utf.position = 0;
trace("utf read", utf.readUTF(), utf.position);
var cut:ByteArray = bytes([0, 5, 0x61, 0x62, 0x63]);
report("utf short", function ():void { cut.readUTF(); });
trace("utf short position", cut.position);
var marked:ByteArray = bytes([0xEF, 0xBB, 0xBF, 0x68, 0x69, 0x21]);
trace("bom", marked.readUTFBytes(5), marked.position, marked.toString());
trace("utf16", bytes([0xFF, 0xFE, 0x41, 0, 0x42]).toString(), bytes([0xFE, 0xFF, 0, 0x41]).toString());
var wide:Array = [];
wide.length = 65536;
var longest:ByteArray = new ByteArray();
longest.writeUTF(wide.join("x"));
trace("utf 65535", longest.length);
report("utf 65536", function ():void { longest.writeUTF(wide.join("x") + "x"); });
report("utfbytes null", function ():void { longest.writeUTFBytes(null); });
trace("utf kept", longest.length);

// Character sets.
var multi:ByteArray = new ByteArray();
multi.writeUTFBytes("abcdef");
multi.position = 4;
trace("ascii", multi.readMultiByte(4, "us-ascii"), multi.position);
multi.position = 4;
report("utf-8 short", function ():void { multi.readMultiByte(4, "utf-8"); });
trace("utf-8", multi.readMultiByte(2, "x-unicode-2-0-utf-8"), multi.position);
var units:ByteArray = new ByteArray();
units.writeMultiByte("hi", "unicode");
trace("unicode", hex(units));
report("write ascii", function ():void { units.writeMultiByte("hi", "us-ascii"); });
report("read unknown", function ():void { units.readMultiByte(2, "UTF-8"); });
units.endian = Endian.BIG_ENDIAN;
units.position = 0;
trace("read utf-16", units.readMultiByte(9, "utf-16"), units.position);

// Bulk copies.
var source:ByteArray = new ByteArray();
source.writeUTFBytes("abcde");
source.position = 1;
var copy:ByteArray = new ByteArray();
copy.writeBytes(source, 2);
trace("writeBytes", copy.toString(), source.position);
copy.writeBytes(source, 9);
trace("writeBytes past", copy.length);
report("writeBytes long", function ():void { copy.writeBytes(source, 1, 9); });
copy.writeBytes(null);
trace("writeBytes null", copy.length);
var into:ByteArray = new ByteArray();
into.position = 7;
source.position = 3;
source.readBytes(into, 1);
trace("readBytes", hex(into), into.position, source.position);
source.writeBytes(source, 0, 2);
trace("self copy", source.toString(), source.position);
report("readBytes null", function ():void { source.position = 0; source.readBytes(null); });

// zlib round trips of data compressed here, then damaged streams.
var packed:ByteArray = new ByteArray();
for (var i:int = 0; i < 1000; i++) packed.writeByte(i % 7);
packed.compress();
trace("compressed", packed.length < 100, packed.position == packed.length, hex(packed).substr(0, 5));
var stream:ByteArray = new ByteArray();
stream.writeBytes(packed);
packed.uncompress();
var same:Boolean = packed.length == 1000;
for (i = 0; i < 1000; i++) same = same && packed[i] == i % 7;
trace("restored", same, packed.position);
var empty:ByteArray = new ByteArray();
empty.compress();
trace("empty compress", empty.length);
empty.uncompress();
trace("empty uncompress", empty.length);
report("not zlib", function ():void { bytes([1, 2, 3]).uncompress(); });
stream.length = stream.length - 4;
report("no checksum", function ():void { stream.uncompress(); });
trace("no checksum kept", stream.length, stream.position, stream[999]);
var corrupt:ByteArray = new ByteArray();
corrupt.writeBytes(packed);
corrupt.compress();
corrupt[5] = corrupt[5] ^ 0xFF;
corrupt[6] = corrupt[6] ^ 0xFF;
report("corrupt", function ():void { corrupt.uncompress(); });

// Object encoding.
report("encoding 1", function ():void { fixed.objectEncoding = 1; });
report("default 2", function ():void { ByteArray.defaultObjectEncoding = 2; });
ByteArray.defaultObjectEncoding = 0;
trace("encodings", fixed.objectEncoding, new ByteArray().objectEncoding);
ByteArray.defaultObjectEncoding = 3;
report("readObject", function ():void { fixed.readObject(); });
report("writeObject", function ():void { fixed.writeObject({}); });

// Positions near 2^32 and the length limit: nothing is written, nothing wraps.
var far:ByteArray = new ByteArray();
far.position = 4294967295;
report("write at 2^32-1", function ():void { far.writeByte(1); });
report("int at 2^32-1", function ():void { far.writeInt(1); });
trace("far", far.length, far.position, far.bytesAvailable);
report("read at 2^32-1", function ():void { far.readByte(); });
far.position = 1073741823;
report("write past 1 GiB", function ():void { far.writeShort(1); });
report("length past 1 GiB", function ():void { far.length = 1073741825; });
report("index past 1 GiB", function ():void { far[1073741824] = 1; });
trace("far kept", far.length, far.position);
far.clear();
trace("cleared", far.length, far.position, far.endian);
