// ByteArray: every fixed-size read and write in both byte orders, texts with their prefixes,
// character sets and byte order marks, the end-of-data error with the cursor kept, the length
// limit against 32-bit positions, zlib round trips and bad streams, index access and the bulk
// copies.
#include "UtilsTestSupport.h"

#include "ui/script/classes/flash/utils/ByteArray.h"

#include <zlib.h>

#include <cmath>

using namespace UtilsTest;

namespace {

class ByteArrayTest : public UtilsTestBase {
protected:
    instance::ByteArray* Make(std::vector<uint8_t> bytes = {})
    {
        auto* a = dynamic_cast<instance::ByteArray*>(New("flash.utils.ByteArray"));
        EXPECT_NE(a, nullptr);
        if (a && !bytes.empty()) {
            a->WriteBytesAtPosition(bytes.data(), bytes.size());
            a->SetPosition(0);
        }
        return a;
    }
    std::vector<uint8_t> Bytes(instance::ByteArray* a) { return {a->GetBytes(), a->GetBytes() + a->GetLength()}; }
    void Little(instance::ByteArray* a) { Set(a, "endian", Text("littleEndian")); }
};

} // namespace

TEST_F(ByteArrayTest, FixedSizeWritesAndReadsInBothByteOrders)
{
    const struct {
        const char* Write;
        double Value;
        std::vector<uint8_t> Big;
        const char* Read;
        double ReadBack;
    } cases[] = {
        {"writeBoolean", 5, {1}, "readBoolean", 1},
        {"writeBoolean", 0, {0}, "readBoolean", 0},
        {"writeByte", 511, {0xFF}, "readByte", -1},
        {"writeByte", 511, {0xFF}, "readUnsignedByte", 255},
        {"writeShort", -2, {0xFF, 0xFE}, "readShort", -2},
        {"writeShort", -2, {0xFF, 0xFE}, "readUnsignedShort", 65534},
        {"writeShort", 1, {0x00, 0x01}, "readShort", 1},
        {"writeInt", -16909061, {0xFE, 0xFD, 0xFC, 0xFB}, "readInt", -16909061},
        {"writeUnsignedInt", 4294967295.0, {0xFF, 0xFF, 0xFF, 0xFF}, "readUnsignedInt", 4294967295.0},
        {"writeUnsignedInt", 4294967295.0, {0xFF, 0xFF, 0xFF, 0xFF}, "readInt", -1},
        {"writeFloat", 0.1, {0x3D, 0xCC, 0xCC, 0xCD}, "readFloat", double(0.1f)},
        {"writeDouble", 1.5, {0x3F, 0xF8, 0, 0, 0, 0, 0, 0}, "readDouble", 1.5},
    };
    for (const auto& c : cases) {
        for (bool little : {false, true}) {
            SCOPED_TRACE(std::string(c.Write) + (little ? " little" : " big") + " " + c.Read);
            instance::ByteArray* a = Make();
            if (little) Little(a);
            Call(a, c.Write, {Num(c.Value)});
            std::vector<uint8_t> expected = c.Big;
            if (little) std::reverse(expected.begin(), expected.end());
            EXPECT_EQ(Bytes(a), expected);
            EXPECT_EQ(a->GetPosition(), expected.size());
            a->SetPosition(0);
            EXPECT_EQ(NumberOf(Call(a, c.Read)), c.ReadBack);
            EXPECT_EQ(a->GetPosition(), expected.size());
        }
    }
}

TEST_F(ByteArrayTest, ShortReadsRaiseEOFErrorAndKeepThePosition)
{
    const char* reads[] = {"readBoolean", "readByte", "readUnsignedByte", "readShort", "readUnsignedShort", "readInt",
                           "readUnsignedInt", "readFloat", "readDouble", "readUTF"};
    for (const char* read : reads) {
        SCOPED_TRACE(read);
        instance::ByteArray* a = Make({1, 2, 3, 4, 5, 6, 7, 8});
        a->SetPosition(8);
        Call(a, read);
        EXPECT_EQ(PendingError(), "EOFError 2030");
        EXPECT_EQ(a->GetPosition(), 8u);
    }
    // An EOFError is an IOError.
    instance::ByteArray* a = Make();
    Call(a, "readInt");
    ASSERT_TRUE(VM->IsExceptionPending());
    Held.push_back(VM->GetException());
    auto* error = static_cast<ScriptObject*>(VM->GetException().GetObject());
    VM->ClearExceptionPending();
    ScriptClass* io = ClassOf("flash.errors.IOError");
    EXPECT_TRUE(ScriptVM::IsSubtypeOf(error->GetTraits()->GetClass()->GetClassTraits(), io->GetClassTraits()));
    EXPECT_FALSE(ScriptVM::IsSubtypeOf(io->GetClassTraits(), ClassOf("flash.errors.EOFError")->GetClassTraits()));

    // A length prefix that promises more than is there.
    instance::ByteArray* b = Make({0x00, 0x05, 'a', 'b', 'c'});
    Call(b, "readUTF");
    EXPECT_EQ(PendingError(), "EOFError 2030");
    EXPECT_EQ(b->GetPosition(), 0u);
}

TEST_F(ByteArrayTest, TextsPrefixesAndByteOrderMarks)
{
    instance::ByteArray* a = Make();
    Call(a, "writeUTF", {Text("h\xC3\xA9")});
    EXPECT_EQ(Bytes(a), (std::vector<uint8_t>{0, 3, 'h', 0xC3, 0xA9}));
    a->SetPosition(0);
    EXPECT_EQ(Show(Call(a, "readUTF")), "h\xC3\xA9");

    instance::ByteArray* bom = Make({0xEF, 0xBB, 0xBF, 'h', 'i', 'x'});
    EXPECT_EQ(Show(Call(bom, "readUTFBytes", {UInt(5)})), "hi");
    EXPECT_EQ(bom->GetPosition(), 5u);
    EXPECT_EQ(Show(Call(bom, "toString")), "hix");

    // 65535 bytes fit the prefix, 65536 do not.
    std::string longText(65535, 'x');
    instance::ByteArray* big = Make();
    Call(big, "writeUTF", {Text(longText.c_str())});
    EXPECT_EQ(big->GetLength(), 65537u);
    longText += 'x';
    Call(big, "writeUTF", {Text(longText.c_str())});
    EXPECT_EQ(PendingError(), "RangeError 1001");
    EXPECT_EQ(big->GetLength(), 65537u);

    Call(big, "writeUTFBytes", {Null()});
    EXPECT_EQ(PendingError(), "TypeError 1507");
    Call(big, "writeUTFBytes", {ScriptValue()});
    EXPECT_EQ(PendingError(), "TypeError 1507");

    struct ToStringCase {
        std::vector<uint8_t> Bytes;
        const char* Text;
    } shown[] = {
        {{0xFF, 0xFE, 0x41, 0x00}, "A"},
        {{0xFE, 0xFF, 0x00, 0x41, 0x00}, "A"},
        {{0xEF, 0xBB, 0xBF, 0x41}, "A"},
        {{0x68, 0x69}, "hi"},
        {{}, ""},
    };
    for (const auto& c : shown) EXPECT_EQ(Show(Call(Make(c.Bytes), "toString")), c.Text);
}

TEST_F(ByteArrayTest, CharacterSets)
{
    // A single-byte set reads what is there; UTF-8 needs every byte.
    instance::ByteArray* a = Make({'a', 'b'});
    EXPECT_EQ(Show(Call(a, "readMultiByte", {UInt(4), Text("us-ascii")})), "ab");
    EXPECT_EQ(a->GetPosition(), 2u);
    a->SetPosition(0);
    Call(a, "readMultiByte", {UInt(4), Text("utf-8")});
    EXPECT_EQ(PendingError(), "EOFError 2030");
    EXPECT_EQ(Show(Call(a, "readMultiByte", {UInt(2), Text("x-unicode-2-0-utf-8")})), "ab");

    instance::ByteArray* u = Make();
    Set(u, "endian", Text("bigEndian"));
    Call(u, "writeMultiByte", {Text("h\xC3\xA9"), Text("unicode")});
    EXPECT_EQ(Bytes(u), (std::vector<uint8_t>{'h', 0, 0xE9, 0}));
    u->SetPosition(0);
    EXPECT_EQ(Show(Call(u, "readMultiByte", {UInt(9), Text("utf-16")})), "h\xC3\xA9");
    EXPECT_EQ(u->GetPosition(), 4u);

    // Characters beyond the 16-bit range are written as U+FFFD.
    instance::ByteArray* wide = Make();
    Call(wide, "writeMultiByte", {Text("\xF0\x9F\x98\x80"), Text("unicode")});
    EXPECT_EQ(Bytes(wide), (std::vector<uint8_t>{0xFD, 0xFF}));

    for (const char* refused : {"us-ascii", "UTF-8", "latin1"}) {
        SCOPED_TRACE(refused);
        instance::ByteArray* w = Make();
        Call(w, "writeMultiByte", {Text("ab"), Text(refused)});
        EXPECT_EQ(PendingError(), "TypeError 1508");
        EXPECT_EQ(w->GetLength(), 0u);
    }
    Call(a, "readMultiByte", {UInt(1), Text("Unicode")});
    EXPECT_EQ(PendingError(), "TypeError 1508");
}

TEST_F(ByteArrayTest, LengthPositionAndTheirErrors)
{
    instance::ByteArray* a = Make();
    Set(a, "position", UInt(10));
    Call(a, "writeByte", {Int(7)});
    EXPECT_EQ(Bytes(a), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}));
    Set(a, "position", UInt(5));
    Set(a, "length", UInt(3));
    EXPECT_EQ(NumberOf(Get(a, "position")), 3);
    Set(a, "position", UInt(9));
    EXPECT_EQ(NumberOf(Get(a, "bytesAvailable")), 0);
    Call(a, "clear");
    EXPECT_EQ(NumberOf(Get(a, "length")), 0);
    EXPECT_EQ(NumberOf(Get(a, "position")), 0);

    EXPECT_EQ(Show(Get(a, "endian")), "bigEndian");
    Set(a, "endian", Text("LittleEndian"));
    EXPECT_EQ(PendingError(), "ArgumentError 1508");
    Set(a, "endian", Null());
    EXPECT_EQ(PendingError(), "ArgumentError 1508");
    EXPECT_EQ(Show(Get(a, "endian")), "bigEndian");

    EXPECT_EQ(NumberOf(Get(a, "objectEncoding")), 3);
    Set(a, "objectEncoding", UInt(1));
    EXPECT_EQ(PendingError(), "RangeError 1058");
    ScriptClass* c = ClassOf("flash.utils.ByteArray");
    Set(c, "defaultObjectEncoding", UInt(2));
    EXPECT_EQ(PendingError(), "RangeError 1058");
    Set(c, "defaultObjectEncoding", UInt(0));
    EXPECT_EQ(NumberOf(Get(Make(), "objectEncoding")), 0);
    EXPECT_EQ(NumberOf(Get(a, "objectEncoding")), 3);

    Call(a, "readObject");
    EXPECT_EQ(PendingError(), "Error 1001");
    Call(a, "writeObject", {Num(1)});
    EXPECT_EQ(PendingError(), "Error 1001");
    Call(a, "deflate");
    EXPECT_FALSE(VM->IsExceptionPending());
    ASSERT_FALSE(Out.Lines.empty());
    EXPECT_EQ(Out.Lines.back(), "2:The method deflate() is not implemented\n");
}

TEST_F(ByteArrayTest, WritesNearThe32BitEndRaiseMemoryErrorWithoutWriting)
{
    struct Case {
        uint32_t Position;
        const char* Write;
        ScriptValue Arg;
    };
    instance::ByteArray* source = Make({1, 2, 3, 4});
    const Case cases[] = {
        {0xFFFFFFFFu, "writeByte", Int(1)},
        {0xFFFFFFFEu, "writeInt", Int(1)},
        {0xFFFFFFF9u, "writeDouble", Num(1)},
        {0xFFFFFFFDu, "writeBytes", ScriptValue(source)},
        {0xFFFFFFFFu, "writeUTFBytes", Text("abc")},
        {instance::ByteArray::MaxLength, "writeByte", Int(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Write);
        instance::ByteArray* a = Make({9});
        a->SetPosition(c.Position);
        Call(a, c.Write, {c.Arg});
        EXPECT_EQ(PendingError(), "MemoryError 1000");
        EXPECT_EQ(Bytes(a), std::vector<uint8_t>{9});
        EXPECT_EQ(a->GetPosition(), c.Position);
    }
    instance::ByteArray* a = Make({9});
    Set(a, "length", UInt(0xFFFFFFFFu));
    EXPECT_EQ(PendingError(), "MemoryError 1000");
    EXPECT_EQ(a->GetLength(), 1u);
    // An index write past the limit as well.
    EXPECT_FALSE(Set(a, "4294967294", UInt(1)));
    EXPECT_EQ(PendingError(), "MemoryError 1000");
    // Reads near the end fail as short reads, never wrapping around.
    a->SetPosition(0xFFFFFFFFu);
    Call(a, "readInt");
    EXPECT_EQ(PendingError(), "EOFError 2030");
}

TEST_F(ByteArrayTest, CompressAndUncompress)
{
    std::vector<uint8_t> data;
    for (int i = 0; i < 20000; ++i) data.push_back(uint8_t((i * 7) % 13 + (i / 1000)));
    instance::ByteArray* a = Make(data);
    Call(a, "compress");
    EXPECT_EQ(a->GetPosition(), a->GetLength());
    EXPECT_LT(a->GetLength(), data.size());
    // What zlib itself makes of the compressed bytes.
    std::vector<uint8_t> check(data.size());
    uLongf checkSize = uLongf(check.size());
    ASSERT_EQ(uncompress(check.data(), &checkSize, a->GetBytes(), a->GetLength()), Z_OK);
    EXPECT_EQ(check, data);
    Call(a, "uncompress");
    EXPECT_FALSE(VM->IsExceptionPending());
    EXPECT_EQ(Bytes(a), data);
    EXPECT_EQ(a->GetPosition(), 0u);

    // zlib's own stream.
    std::vector<uint8_t> packed(compressBound(uLong(data.size())));
    uLongf packedSize = uLongf(packed.size());
    ASSERT_EQ(compress2(packed.data(), &packedSize, data.data(), uLong(data.size()), 1), Z_OK);
    packed.resize(packedSize);
    instance::ByteArray* b = Make(packed);
    Call(b, "uncompress");
    EXPECT_EQ(Bytes(b), data);

    // Empty arrays stay empty.
    instance::ByteArray* e = Make();
    Call(e, "compress");
    Call(e, "uncompress");
    EXPECT_EQ(e->GetLength(), 0u);
    EXPECT_FALSE(VM->IsExceptionPending());

    // Not a stream, cut short, a bad checksum: Error 1509, what was inflated kept.
    std::vector<uint8_t> truncated(packed.begin(), packed.begin() + packed.size() / 2);
    std::vector<uint8_t> corrupt = packed;
    corrupt.back() ^= 0xFF;
    struct Bad {
        const char* Name;
        std::vector<uint8_t> Bytes;
        bool Partial;
    } bad[] = {{"garbage", {1, 2, 3}, false}, {"truncated", truncated, true}, {"checksum", corrupt, true}};
    for (const Bad& c : bad) {
        SCOPED_TRACE(c.Name);
        instance::ByteArray* x = Make(c.Bytes);
        Call(x, "uncompress");
        EXPECT_EQ(PendingError(), "Error 1509");
        EXPECT_EQ(x->GetPosition(), 0u);
        if (c.Partial) {
            ASSERT_GT(x->GetLength(), 0u);
            EXPECT_TRUE(std::equal(x->GetBytes(), x->GetBytes() + x->GetLength(), data.begin()));
        }
    }
}

TEST_F(ByteArrayTest, InflationStopsAtTheLengthLimit)
{
    std::vector<uint8_t> zeros(1 << 20);
    std::vector<uint8_t> packed(compressBound(uLong(zeros.size())));
    uLongf packedSize = uLongf(packed.size());
    ASSERT_EQ(compress2(packed.data(), &packedSize, zeros.data(), uLong(zeros.size()), 9), Z_OK);
    packed.resize(packedSize);
    instance::ByteArray* a = Make(packed);
    a->SetLengthLimit(100000);
    Call(a, "uncompress");
    EXPECT_EQ(PendingError(), "Error 1509");
    EXPECT_EQ(a->GetLength(), 100000u);
    EXPECT_EQ(a->GetPosition(), 0u);
}

TEST_F(ByteArrayTest, IndexAccess)
{
    instance::ByteArray* a = Make();
    EXPECT_TRUE(Set(a, "3", Int(511)));
    EXPECT_EQ(a->GetLength(), 4u);
    EXPECT_EQ(NumberOf(Get(a, "3")), 255);
    EXPECT_TRUE(Get(a, "4").IsUndefined());
    EXPECT_TRUE(a->HasProperty(Multiname(VM->GetPublicNamespace(), ScriptValue(Str("3"))), false));
    EXPECT_FALSE(a->HasProperty(Multiname(VM->GetPublicNamespace(), ScriptValue(Str("4"))), false));
    ScriptValue v;
    a->GetDynamicValueAt(3, v);
    EXPECT_EQ(NumberOf(v), -1);
    a->GetDynamicValueAt(4, v);
    EXPECT_EQ(PendingError(), "ArgumentError 1508");
}

TEST_F(ByteArrayTest, BulkCopies)
{
    struct Case {
        uint32_t Offset, Length;
        std::vector<uint8_t> Copied;
        const char* Error;
    } cases[] = {
        {2, 0, {3, 4, 5}, ""},
        {9, 0, {}, ""},
        {1, 2, {2, 3}, ""},
        {1, 9, {}, "RangeError 2006"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Offset);
        instance::ByteArray* source = Make({1, 2, 3, 4, 5});
        source->SetPosition(4);
        instance::ByteArray* a = Make();
        Call(a, "writeBytes", {ScriptValue(source), UInt(c.Offset), UInt(c.Length)});
        EXPECT_EQ(PendingError(), c.Error);
        EXPECT_EQ(Bytes(a), c.Copied);
        EXPECT_EQ(source->GetPosition(), 4u);
    }
    instance::ByteArray* a = Make();
    Call(a, "writeBytes", {Null()});
    EXPECT_FALSE(VM->IsExceptionPending());

    // readBytes grows the target at its offset and moves only this cursor.
    instance::ByteArray* from = Make({1, 2, 3, 4});
    from->SetPosition(1);
    instance::ByteArray* to = Make({9});
    to->SetPosition(7);
    Call(from, "readBytes", {ScriptValue(to), UInt(2)});
    EXPECT_EQ(Bytes(to), (std::vector<uint8_t>{9, 0, 2, 3, 4}));
    EXPECT_EQ(to->GetPosition(), 5u);
    EXPECT_EQ(from->GetPosition(), 4u);
    Call(from, "readBytes", {ScriptValue(to)});
    EXPECT_FALSE(VM->IsExceptionPending());
    from->SetPosition(2);
    Call(from, "readBytes", {ScriptValue(to), UInt(0), UInt(3)});
    EXPECT_EQ(PendingError(), "EOFError 2030");
    EXPECT_EQ(from->GetPosition(), 2u);
    Call(from, "readBytes", {Null(), UInt(0), UInt(1)});
    EXPECT_EQ(PendingError(), "TypeError 1009");

    // Copies within one array.
    instance::ByteArray* self = Make({1, 2, 3});
    self->SetPosition(3);
    Call(self, "writeBytes", {ScriptValue(self)});
    EXPECT_EQ(Bytes(self), (std::vector<uint8_t>{1, 2, 3, 1, 2, 3}));
}
