// The payload of a native-file value held as binary data chunks: the current field's next value is
// the byte count, its block holds "BinaryData" fields whose values are the chunks, in order. The
// sink is told the count, then given at most that many bytes. A count above a megabyte is taken
// only when the chunks hold that many bytes, so a few bytes of a file cannot make a sink that
// allocates at Begin reserve a gigabyte. A refused count or a chunk that does not decode sets
// status 1 "Error decoding binary data chunk" and answers false.
#pragma once

class QelBinaryDataSink;
class QelNativeFile;
class QelStatus;

bool QelReadNativeBinaryChunks(QelNativeFile& file, QelBinaryDataSink& sink, QelStatus* status);
