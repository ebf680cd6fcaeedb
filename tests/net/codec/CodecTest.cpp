/*
 * Checks integer codecs for both byte orders, the packing of 32-bit values through
 * StructConverter, and the traffic totals of MessageCounter. Most expectations are literal bytes,
 * so a wrong order fails even if packing and unpacking agree with each other. The final flag of
 * Pack and Unpack is true for little-endian and false for big-endian. Buffers that are too short
 * must give zeros and stay unwritten.
 */
#include <gtest/gtest.h>
#include <string_view>
#include <vector>

#include "net/codec/BigEndian.h"
#include "net/codec/LittleEndian.h"
#include "net/codec/MessageCounter.h"
#include "net/codec/StructConverter.h"

using namespace BX::Network::skynet;

namespace {
// Copies any byte range into a vector, so results of different container types compare with the
// same kind of literal.
template <class Bytes>
std::vector<uint8_t> Vec(const Bytes& b) {
    return std::vector<uint8_t>(b.begin(), b.end());
}
}  // namespace

TEST(ByteOrder, Decode16uReadsEachOrder) {
    const uint8_t p[] = {0x01, 0x02};
    // Big-endian gives 1 * 256 + 2 = 258; little-endian gives 2 * 256 + 1 = 513.
    EXPECT_EQ(BigEndian::decode16u(p, 0), 258);
    EXPECT_EQ(LittleEndian::decode16u(p, 0), 513);
}

TEST(ByteOrder, EncodeThenDecodeAtAnOffset) {
    uint8_t p[6] = {};
    // Writing at offset 1 fills bytes 1 to 4; the zeros at both ends show that the neighbours are
    // untouched.
    LittleEndian::encode32u(p, 1, 0x11223344u);
    EXPECT_EQ(Vec(std::vector<uint8_t>(p, p + 6)), (std::vector<uint8_t>{0, 0x44, 0x33, 0x22, 0x11, 0}));
    EXPECT_EQ(LittleEndian::decode32u(p, 1), 0x11223344u);
    BigEndian::encode32u(p, 2, 0xA1B2C3D4u);
    EXPECT_EQ(p[2], 0xA1);
    EXPECT_EQ(BigEndian::decode32u(p, 2), 0xA1B2C3D4u);
    // Overwrites the last two bytes of the value above, so it has to come after that value is
    // decoded.
    BigEndian::encode16u(p, 4, 0xBEEF);
    EXPECT_EQ(p[4], 0xBE);
    LittleEndian::encode16u(p, 0, 0xBEEF);
    EXPECT_EQ(p[0], 0xEF);
}

TEST(ByteOrder, AnIndexPastTheEndIsRefused) {
    uint8_t p[3] = {9, 9, 9};
    // Four bytes do not fit in three, and the write is dropped whole, not cut short. The next call
    // has one byte left for two.
    LittleEndian::encode32u(p, 0, 1);
    BigEndian::encode16u(p, 2, 1);
    EXPECT_EQ(p[0], 9);
    EXPECT_EQ(p[2], 9);
    EXPECT_EQ(LittleEndian::decode16u(p, 2), 0);
    EXPECT_EQ(BigEndian::decode32u(p, 0), 0u);
    EXPECT_EQ(LittleEndian::decode16u(p, 99), 0);
}

TEST(StructConverter, PacksInTheRequestedOrder) {
    EXPECT_EQ(Vec(StructConverter::Pack(1, true)), (std::vector<uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(Vec(StructConverter::Pack(1, false)), (std::vector<uint8_t>{0, 0, 0, 1}));
    EXPECT_EQ(Vec(StructConverter::Pack(0, 2, 7, true)),
              (std::vector<uint8_t>{0, 0, 0, 0, 2, 0, 0, 0, 7, 0, 0, 0}));
    // -1 is all FF in either order; 258 is 0x0102, so its bytes show the order.
    EXPECT_EQ(Vec(StructConverter::Pack(-1, 258, false)), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 1, 2}));
}

TEST(StructConverter, UnpacksWhatItPacked) {
    const auto bytes = StructConverter::Pack(0, 2, 7, true);
    int32_t a = -1, b = -1, c = -1;
    EXPECT_TRUE(StructConverter::Unpack(bytes, a, b, c, true));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 7);
    const auto big = StructConverter::Pack(-5, 100000, false);
    EXPECT_TRUE(StructConverter::Unpack(big, a, b, false));
    EXPECT_EQ(a, -5);
    EXPECT_EQ(b, 100000);
    // Asking for fewer values than were packed is fine: only the leading four bytes are used.
    EXPECT_TRUE(StructConverter::Unpack(big, a, false));
    EXPECT_EQ(a, -5);
}

TEST(StructConverter, TooFewBytesGiveFalseAndZeros) {
    // One byte short of three values. The first would decode to 3, yet all outputs become 0, so a
    // caller never sees a partial result. The same bytes are enough for two values.
    const uint8_t eleven[11] = {3, 0, 0, 0, 5, 0, 0, 0, 9, 0, 0};
    int32_t a = 1, b = 1, c = 1;
    EXPECT_FALSE(StructConverter::Unpack(eleven, a, b, c, true));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(c, 0);
    EXPECT_TRUE(StructConverter::Unpack(eleven, a, b, true));
    EXPECT_EQ(b, 5);
}

TEST(StructConverter, BufferHelpers) {
    std::vector<uint8_t> out{9};
    const uint8_t in[] = {1, 2, 3};
    // The flag true appends the bytes reversed, false as they are; what the buffer already held
    // stays in front.
    StructConverter::AddToBuffer(in, out, true);
    StructConverter::AddToBuffer(in, out, false);
    EXPECT_EQ(out, (std::vector<uint8_t>{9, 3, 2, 1, 1, 2, 3}));
    const uint8_t six[] = {0, 1, 2, 3, 4, 5};
    EXPECT_EQ(Vec(StructConverter::GetAndFlip4BytesFromBuffer(six, 2)), (std::vector<uint8_t>{5, 4, 3, 2}));
    // Offset 3 would need a byte at index 6, past the end, so four zeros come back.
    EXPECT_EQ(Vec(StructConverter::GetAndFlip4BytesFromBuffer(six, 3)), (std::vector<uint8_t>{0, 0, 0, 0}));
}

// The KCP handshake's control datagrams, built from these codecs as the UDP transport
// builds them: SYN = Pack(0) + "helloworld", ACK = Pack(fd, 2, token), PING = Pack(fd, 6, token).
TEST(StructConverter, BuildsTheKcpControlDatagrams) {
    std::vector<uint8_t> syn = Vec(StructConverter::Pack(0, true));
    const std::string_view hello = "helloworld";
    syn.insert(syn.end(), hello.begin(), hello.end());
    // Four zero bytes and ten letters make 14; no terminator is sent.
    EXPECT_EQ(syn, (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x00, 0x68, 0x65, 0x6C, 0x6C, 0x6F, 0x77, 0x6F, 0x72,
                                         0x6C, 0x64}));
    // 1000 is 0x03E8, so the token goes out as E8 03 00 00.
    EXPECT_EQ(Vec(StructConverter::Pack(5, 2, 1000, true)),
              (std::vector<uint8_t>{0x05, 0, 0, 0, 0x02, 0, 0, 0, 0xE8, 0x03, 0, 0}));
    EXPECT_EQ(Vec(StructConverter::Pack(5, 6, 1000, true)),
              (std::vector<uint8_t>{0x05, 0, 0, 0, 0x06, 0, 0, 0, 0xE8, 0x03, 0, 0}));
}

TEST(MessageCounter, ShowSnapshotsTheByteCountersOnly) {
    uint32_t now = 42;
    // The clock reads now by reference, so the test moves time by assigning to it. The constructor
    // already takes one reading.
    MessageCounter counter([&] { return now; });
    EXPECT_EQ(counter.lastTime.load(), 42u);
    counter.SendPacketCount(10);
    counter.SendPacketCount(5);
    counter.RecvPacketCount(7);
    now = 99;
    // Copies the running byte totals and the time into the last* fields without resetting the
    // totals.
    counter.Show("any tag");
    EXPECT_EQ(counter.sendByteCounter.load(), 15);
    // SendPacketCount takes a number of bytes and counts one packet per call: 10 and 5 make 15
    // bytes in 2 packets.
    EXPECT_EQ(counter.sendPacketCounter.load(), 2);
    EXPECT_EQ(counter.receivePacketCounter.load(), 1);
    EXPECT_EQ(counter.lastSendByteCounter.load(), 15);
    EXPECT_EQ(counter.lastReceiveByteCounter.load(), 7);
    EXPECT_EQ(counter.lastTime.load(), 99u);
}
