package {
public class ByteArrayEnds {}
}
import flash.errors.EOFError;
import flash.utils.ByteArray;
import flash.utils.Endian;

// Reads and writes in both byte orders, and reads past the end: EOFError 2030 with the position
// left where it was.
var b:ByteArray = new ByteArray();
b.writeInt(0x01020304);
b.endian = Endian.LITTLE_ENDIAN;
b.writeInt(0x01020304);
b.writeShort(-2);
b.writeFloat(1.5);
b.writeDouble(-0.25);
b.writeUTF("h\u00e9");
b.writeUTFBytes("ok");
b.writeByte(300);
b.writeBoolean(true);
trace(b.length, b.position, b.endian);
b.position = 0;
b.endian = Endian.BIG_ENDIAN;
trace(b.readInt().toString(16), b.readInt().toString(16), b.readUnsignedByte(), b.readByte());
b.endian = Endian.LITTLE_ENDIAN;
b.position = 8;
trace(b.readShort(), b.readFloat(), b.readDouble(), b.readUTF(), b.readUTFBytes(2), b.readByte(), b.readBoolean(),
      b.bytesAvailable);

var short:ByteArray = new ByteArray();
short.writeUTFBytes("abc");
var reads:Array = [
    ["readByte at the end", 3, function ():* { return short.readByte(); }],
    ["readInt over the end", 1, function ():* { return short.readInt(); }],
    ["readUTFBytes over the end", 0, function ():* { return short.readUTFBytes(5); }],
    ["readUTF of a long length", 0, function ():* { return short.readUTF(); }],
    ["readDouble", 0, function ():* { return short.readDouble(); }],
    ["readUTFBytes of all", 0, function ():* { return short.readUTFBytes(3); }],
];
for each (var row:Array in reads) {
    short.position = row[1];
    try {
        trace(row[0], row[2]());
    } catch (e:EOFError) {
        trace(row[0], e.name, e.errorID, e.message, short.position);
    }
}
short.position = 100;
trace(short.bytesAvailable, short.length);
short.writeByte(1);
trace(short.length, short.position);
short.length = 1;
trace(short.length, short.position, short[0], short[5]);
short[3] = 65;
trace(short.length, short[3], short[1]);
