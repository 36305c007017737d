/*
 * Sends command blocks straight to the simulated device and checks its replies, its flash contents
 * and its RAM state, without any Windows front in between. Most tests build a MemDisk from a
 * configuration, have the device's own check disk lay out the system and temporary blocks where
 * the test needs them, and then send commands and compare bytes. Zone tests go one step further:
 * they rewrite the zone table in the system block and make the device reload it, since a change in
 * flash takes effect only on a reload or a power-on. Faults are put in the disk's plan before the
 * command they should hit. Buffers are often prefilled with a marker value, so that bytes the
 * device did not write show up.
 */
#include <gtest/gtest.h>

#include <string>

#include "SimDiskFixture.h"

namespace qvsim {
namespace {

std::string Hex(const uint8_t* p, size_t n) {
    return HexBytes(p, n);
}

// Erase, then send the block in the chunks the host uses: 16 or 32 pages per chunk,
// byte 9 the chunk's first page.
bool WriteBlock(DeviceModel& m, bool third, int bank, int block, int pages, const std::vector<uint8_t>& data,
                const uint8_t* spare) {
    // A slot carries one page: 512 data bytes, 16 spare bytes, and padding up to 576 or 1024
    // bytes. The flag must match the disk's generation, or each chunk has the wrong length.
    size_t slot = third ? 1024 : 576;
    // Strict flash refuses to program a page twice, so a rewrite without this erase would fail.
    if (!Send(m, BlockCmd(0x06, bank, block)).Ok()) return false;
    // A 256-page block goes in 8 chunks of 32, with first pages 0 to 224, which fit in one byte; a
    // 16-page block goes in one chunk of 16.
    int per = std::min(pages, 32);
    for (int first = 0; first < pages; first += per) {
        std::vector<uint8_t> chunk(per * slot, 0);
        for (int i = 0; i < per; ++i) {
            std::memcpy(&chunk[i * slot], &data[(first + i) * 512], 512);
            // Every page gets the same 16 spare bytes, so a marker meant for one page ends up on
            // all of them.
            std::memcpy(&chunk[i * slot + 512], spare, 16);
        }
        if (!Send(m, BlockCmd(0x03, bank, block, uint8_t(first), uint8_t(per)), Dir::Out, chunk.data(),
                  uint32_t(chunk.size()))
                 .Ok())
            return false;
    }
    return true;
}

// The counterpart of WriteBlock: it splits the slots into page data and spares, at 512 and 16
// bytes per page. On false the outputs have their full size but hold only the chunks read before
// the failure.
bool ReadBlock(DeviceModel& m, bool third, int bank, int block, int pages, std::vector<uint8_t>* data,
               std::vector<uint8_t>* spares) {
    size_t slot = third ? 1024 : 576;
    int per = std::min(pages, 32);
    data->assign(pages * 512, 0);
    spares->assign(pages * 16, 0);
    for (int first = 0; first < pages; first += per) {
        std::vector<uint8_t> chunk(per * slot, 0xEE);
        Reply r = Send(m, BlockCmd(0x04, bank, block, uint8_t(first), uint8_t(per)), Dir::In, chunk.data(),
                       uint32_t(chunk.size()));
        // A short delivery counts as a failure even when the device calls it good.
        if (!r.Ok() || r.delivered != chunk.size()) return false;
        for (int i = 0; i < per; ++i) {
            std::memcpy(&(*data)[(first + i) * 512], &chunk[i * slot], 512);
            std::memcpy(&(*spares)[(first + i) * 16], &chunk[i * slot + 512], 16);
        }
    }
    return true;
}

// ---- reply layouts ----------------------------------------------------------------

struct LayoutCase {
    const char* what;
    Generation gen;
    const char* revision;
    std::vector<uint8_t> cdb;
    int cdbLength;  // as the host line sends it (the 95 line sends short blocks)
    Dir dir;
    // The host's transfer length, which may differ from the length or count inside the command;
    // the smaller one limits the reply.
    uint32_t allocation;
    bool ok;
    const char* reply;  // hex of the delivered bytes ("" for none), or nullptr to skip
};

TEST(DeviceModelLayout, EveryCommandAnswersWithItsLayout) {
    const Generation K1 = Generation::K401, K2 = Generation::K402;
    // Pairs of rows show what decides the reply. An inquiry that asks for 5 bytes gets 5 although
    // the host allows 36, and a bad-mark query for 3 blocks gets 1 byte when the host takes only
    // 1. Memory status has 11 bytes at revision 2.10 but 4 at 3.10. The rows with K401 opcodes on
    // K402, or the reverse, and those with the wrong direction must fail.
    const std::vector<LayoutCase> cases = {
        {"inquiry",
         K2,
         "2.10",
         {0x12, 0, 0, 0, 36, 0},
         6,
         Dir::In,
         36,
         true,
         "00800202"
         "1F000000"
         "5553422D4449534B"
         "5155415256454C5F464C415348555342"
         "322E3130"},
        {"inquiry allocation 5", K2, "2.10", {0x12, 0, 0, 0, 5, 0}, 6, Dir::In, 36, true, "008002021F"},
        {"status text", K2, "2.10", {0xF0}, 2, Dir::In, 4, true, "322E3130"},
        {"status text K401", K1, "1.10", {0xF0}, 2, Dir::In, 4, true, "312E3130"},
        {"memory status 2.10", K2, "2.10", V(0x01), 7, Dir::In, 11, true, "0100020400000000000000"},
        {"memory status 3.10", K2, "3.10", V(0x01), 7, Dir::In, 11, true, "01000204"},
        {"memory status K401", K1, "1.10", {0xF1, 0x04}, 3, Dir::In, 4, true, "01040020"},
        {"K401 F1 without 04", K1, "1.10", {0xF1, 0x01}, 3, Dir::In, 4, false, nullptr},
        {"vendor F1 on K401", K1, "1.10", V(0x01), 16, Dir::In, 11, false, nullptr},
        {"K401 opcode on K402", K2, "2.10", {0xF4, 0, 0, 0}, 5, Dir::In, 16384, false, nullptr},
        {"bad mark, 3 blocks", K2, "2.10", BlockCmd(0x02, 0, 7, 0, 3), 13, Dir::In, 3, true, "000000"},
        {"bad mark, NT asks 1 of 3", K2, "2.10", BlockCmd(0x02, 0, 7, 0, 3), 16, Dir::In, 1, true, "00"},
        {"bad mark K401", K1, "1.10", {0xF2, 0, 0, 7, 0, 0, 2}, 7, Dir::In, 2, true, "0000"},
        {"is write protected", K2, "2.10", V(0x07), 7, Dir::In, 1, true, "00"},
        {"lock mode zone 0", K2, "2.10", V(0x10, {0}), 7, Dir::In, 1, true, "01"},
        {"lock mode K401", K1, "1.10", {0xFE}, 2, Dir::In, 1, true, "01"},
        {"vendor data", K2, "2.10", V(0x12, {0x0E, 0x10, 0, 16}), 11, Dir::In, 16, true,
         "0E100010"
         "E1F0C3D2"
         "2D3C0F1E69784B5A"},
        {"high speed 3.10", K2, "3.10", V(0x19), 7, Dir::In, 1, true, "00"},
        {"high speed 2.50 unknown", K2, "2.50", V(0x19), 7, Dir::In, 1, false, nullptr},
        {"read spare of erased page", K2, "2.10", BlockCmd(0x0D, 0, 300, 3), 11, Dir::In, 16, true,
         "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
        {"read capacity", K2, "2.10", {0x25}, 2, Dir::In, 8, true, nullptr},
        {"mode sense",
         K2,
         "2.10",
         {0x5A, 0, 0x3F, 0, 0, 0, 0, 0, 0xC0, 0},
         10,
         Dir::In,
         192,
         true,
         "0006000000000000"},
        {"end format", K2, "2.10", V(0x05), 7, Dir::None, 0, true, ""},
        {"set LED", K2, "2.10", V(0x0A, {1, 2}), 9, Dir::None, 0, true, ""},
        {"unlock zone 0", K2, "2.10", V(0x08, {0}), 7, Dir::None, 0, true, ""},
        {"unlock zone 1 of 1", K2, "2.10", V(0x08, {1}), 7, Dir::None, 0, false, nullptr},
        {"lock zone 0", K2, "2.10", V(0x11, {0}), 8, Dir::None, 0, true, ""},
        {"change media", K2, "2.10", V(0x0F, {0}), 7, Dir::None, 0, true, ""},
        {"write protect on", K2, "2.10", V(0x13), 7, Dir::None, 0, true, ""},
        {"write protect off", K2, "2.10", V(0x14), 7, Dir::None, 0, true, ""},
        {"E3", K2, "2.10", V(0xE3), 7, Dir::None, 0, true, ""},
        {"E4", K2, "2.10", V(0xE4), 7, Dir::None, 0, true, ""},
        {"unknown sub-operation", K2, "2.10", V(0x16), 16, Dir::None, 0, false, nullptr},
        {"K401 end format", K1, "1.10", {0xF5}, 2, Dir::None, 0, true, ""},
        {"K401 unlock", K1, "1.10", {0xF8}, 2, Dir::None, 0, true, ""},
        {"K401 change media", K1, "1.10", {0xFF}, 2, Dir::None, 0, true, ""},
        {"in command sent as out", K2, "2.10", V(0x07), 16, Dir::Out, 1, false, nullptr},
        {"none command sent as in", K2, "2.10", V(0x05), 16, Dir::In, 4, false, nullptr},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        // A new disk for each row, so that a lock, a write protection or an LED setting does not
        // carry over to the next.
        MemDisk d(Config(t.gen, t.revision));
        // The rows that address zone 0, the capacity or sectors rely on the layout this makes.
        ASSERT_TRUE(d->CheckDisk());
        // The extra bytes serve as a guard behind the transfer, and keep the buffer non-empty for
        // commands that move no data.
        std::vector<uint8_t> buf(t.allocation + 8, 0xCC);
        Reply r = Send(*d, t.cdb, t.dir, buf.data(), t.allocation, 0, t.cdbLength);
        EXPECT_EQ(t.ok, r.Ok());
        // An empty string is compared too and demands that nothing was delivered; only a null
        // pointer skips the check.
        if (t.reply) {
            EXPECT_EQ(t.reply, Hex(buf.data(), r.delivered));
        }
        EXPECT_EQ(0xCC, buf[t.allocation]) << "wrote past the transfer length";
    }
}

TEST(DeviceModelLayout, BanksOfDifferentSizes) {
    DiskConfig c = Config(Generation::K402, "2.23");
    c.banks = 2;
    // One entry per bank. In the reply below, the 1024 blocks of bank 0 show as 04 in byte 3 and
    // the 512 of bank 1 as 02 in byte 4.
    c.bankBlocks = {1024, 512};
    ASSERT_EQ("", c.Check());
    MemDisk d(c);
    uint8_t reply[11];
    ASSERT_TRUE(Send(*d, V(0x01), Dir::In, reply, 11).Ok());
    EXPECT_EQ("0200020402000000000000", Hex(reply, 11));
    // Bank 1 ends at block 511. Block 512 would exist in bank 0, so the limit has to be the
    // addressed bank's own.
    EXPECT_TRUE(Send(*d, BlockCmd(0x06, 1, 511)).Ok());
    EXPECT_FALSE(Send(*d, BlockCmd(0x06, 1, 512)).Ok()) << "past the end of the smaller bank";
    ASSERT_TRUE(d->CheckDisk());
    // Both banks count together: 1024 + 512 = 1536 blocks, less 2 for the system and temporary
    // blocks and 1536 / 32 = 48 in reserve, leaves 1486 blocks of 32 sectors, or 47552.
    EXPECT_EQ(uint32_t(1536 - 2 - 1536 / 32) * 32, d.ram.capacity);
    // One size for two banks; the configuration's check must not answer as it did for the complete
    // list.
    c.bankBlocks = {1024};
    EXPECT_NE("", c.Check());
}

TEST(DeviceModelLayout, ReadCapacityAndSectorsFollowTheZone) {
    MemDisk d(Config(Generation::K402, "2.10"));
    ASSERT_TRUE(d->CheckDisk());
    uint32_t capacity = d.ram.capacity;
    ASSERT_GT(capacity, 0u);
    uint8_t cap[8];
    ASSERT_TRUE(Send(*d, {0x25}, Dir::In, cap, 8, 0, 2).Ok());
    // READ CAPACITY gives the last sector's number, not the count, followed by the sector size.
    EXPECT_EQ(capacity - 1, Be32(cap));
    EXPECT_EQ(512u, Be32(cap + 4));

    // The 95 line's READ(10) and WRITE(10) arrive with 9 bytes.
    std::vector<uint8_t> data(1024), back(1024);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7);
    // Writes the last two sectors of the zone and reads them back with the vendor command. With a
    // single zone starting at sector 0, both ways of addressing mean the same sectors.
    ASSERT_TRUE(Send(*d, Read10(capacity - 2, 2, 0x2A), Dir::Out, data.data(), 1024, 0, 9).Ok());
    ASSERT_TRUE(Send(*d, ZoneIo(0x0B, capacity - 2, 2), Dir::In, back.data(), 1024, 0, 13).Ok());
    EXPECT_EQ(data, back);
    // Starting one sector later, the second of the two lies past the end, which both commands must
    // refuse.
    EXPECT_FALSE(Send(*d, Read10(capacity - 1, 2), Dir::In, back.data(), 1024).Ok());
    EXPECT_FALSE(Send(*d, ZoneIo(0x0B, capacity - 1, 2), Dir::In, back.data(), 1024).Ok());
    EXPECT_FALSE(Send(*d, Read10(0, 2, 0x2A), Dir::Out, data.data(), 1000).Ok())
        << "length must match the count";
    EXPECT_FALSE(Send(*d, Read10(0, 1), Dir::In, back.data(), 512, 1).Ok()) << "unit 1 does not exist";
}

// ---- physical blocks ----------------------------------------------------------------

TEST(DeviceModelBlocks, ChunkedTransfersForEveryBlockAndSlotSize) {
    // From 8192-byte blocks, sent as one chunk, to 131072-byte blocks in eight; the two revisions
    // give the 576-byte and the 1024-byte slot.
    for (int pages : {16, 32, 64, 256}) {
        for (const char* rev : {"2.10", "3.10"}) {
            SCOPED_TRACE(std::to_string(pages * 512) + " bytes, revision " + rev);
            MemDisk d(Config(Generation::K402, rev, pages));
            bool third = d.cfg.ThirdGeneration();
            std::vector<uint8_t> data(pages * 512);
            // i * 31 alone repeats every 256 bytes and would make all pages equal; adding the page
            // number lets a swapped or repeated page show.
            for (size_t i = 0; i < data.size(); ++i)
                data[i] = uint8_t(i * 31 + i / 512);
            uint8_t spare[16];
            for (int i = 0; i < 16; ++i)
                spare[i] = uint8_t(0x10 + i);
            ASSERT_TRUE(WriteBlock(*d, third, 0, 40, pages, data, spare));
            std::vector<uint8_t> back, spares;
            ASSERT_TRUE(ReadBlock(*d, third, 0, 40, pages, &back, &spares));
            EXPECT_EQ(data, back);
            // Looks at the last page, which arrives in the last chunk.
            EXPECT_EQ(Hex(spare, 16), Hex(&spares[(pages - 1) * 16], 16));

            // One page with its spare, as the host reads it before a rewrite.
            size_t slot = third ? 1024 : 576;
            std::vector<uint8_t> one(slot);
            // In the largest block this is page 255, the highest that the page byte can hold.
            ASSERT_TRUE(
                Send(*d, BlockCmd(0x04, 0, 40, uint8_t(pages - 1), 1), Dir::In, one.data(), uint32_t(slot))
                    .Ok());
            EXPECT_EQ(Hex(&data[(pages - 1) * 512], 512), Hex(one.data(), 512));
            // A chunk of the wrong size, or past the block's end, is refused.
            std::vector<uint8_t> chunk(16 * slot + 1);
            // One byte more than 16 slots.
            EXPECT_FALSE(
                Send(*d, BlockCmd(0x03, 0, 41, 0, 16), Dir::Out, chunk.data(), uint32_t(chunk.size())).Ok());
            // Eight of the 16 pages lie inside the block and eight behind it. For 256 pages the
            // range is 248 to 263, so the end must be worked out in more than one byte.
            EXPECT_FALSE(Send(*d, BlockCmd(0x04, 0, 41, uint8_t(pages - 8), 16), Dir::In, chunk.data(),
                              uint32_t(16 * slot))
                             .Ok());
        }
    }
}

TEST(DeviceModelBlocks, FirstGenerationMovesTheWholeBlockAndErasesItself) {
    MemDisk d(Config(Generation::K401, "1.10", 64));
    std::vector<uint8_t> data(32768), back(32768);
    // Mixes in the page number, i >> 9, so that no two of the 64 pages are alike.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i ^ (i >> 9));
    // The block number, 12, is the last byte; there is no page or count, since these commands move
    // the block as a whole. Each is sent as 5 bytes.
    std::vector<uint8_t> f3 = {0xF3, 0, 0, 12}, f4 = {0xF4, 0, 0, 12};
    ASSERT_TRUE(Send(*d, f3, Dir::Out, data.data(), 32768, 0, 5).Ok());
    ASSERT_TRUE(Send(*d, f3, Dir::Out, data.data(), 32768, 0, 5).Ok()) << "a rewrite needs no erase command";
    ASSERT_TRUE(Send(*d, f4, Dir::In, back.data(), 32768, 0, 5).Ok());
    EXPECT_EQ(data, back);
    // Half of the 64-page block, which a command without a page count cannot express.
    EXPECT_FALSE(Send(*d, f3, Dir::Out, data.data(), 16384, 0, 5).Ok()) << "a partial block";
}

TEST(DeviceModelBlocks, StrictFlashNeedsAnEraseBeforeEachProgram) {
    // The same steps run in both modes, and only the second program of a page may differ: refused
    // when strict, accepted when lenient.
    for (bool strict : {true, false}) {
        SCOPED_TRACE(strict ? "strict" : "lenient");
        DiskConfig c = Config(Generation::K402, "2.10");
        c.strict = strict;
        MemDisk d(c);
        std::vector<uint8_t> slot(576, 0x11);
        auto program = [&] { return Send(*d, BlockCmd(0x03, 0, 50, 5, 1), Dir::Out, slot.data(), 576).Ok(); };
        EXPECT_TRUE(program());
        EXPECT_EQ(!strict, program()) << "second program without erase";
        // Frees all pages of the block at once, including page 9, which the spare writes below
        // use.
        ASSERT_TRUE(Send(*d, BlockCmd(0x06, 0, 50)).Ok());
        EXPECT_TRUE(program());

        uint8_t spare[16];
        std::memset(spare, 0x22, 16);
        // A spare area follows the same rule as page data: one write after an erase, and a second
        // is refused when strict.
        auto writeSpare = [&] { return Send(*d, BlockCmd(0x0E, 0, 50, 9), Dir::Out, spare, 16).Ok(); };
        EXPECT_TRUE(writeSpare());
        EXPECT_EQ(!strict, writeSpare());
    }
}

// ---- bad and weak blocks --------------------------------------------------------------

TEST(DeviceModelBlocks, BadMarksFromFactoryHostAndFirmware) {
    DiskConfig c = Config(Generation::K402, "2.10");
    // Both lists hold pairs of bank and block.
    c.factoryBad = {{0, 3}};
    c.weak = {{0, 4}};
    MemDisk d(c);
    // Asks for one block's mark; the 0xEE start value differs from both valid answers.
    auto mark = [&](int block) {
        uint8_t m = 0xEE;
        EXPECT_TRUE(Send(*d, BlockCmd(0x02, 0, block, 0, 1), Dir::In, &m, 1).Ok());
        return m;
    };
    EXPECT_EQ(1, mark(3));
    EXPECT_EQ(0, mark(4)) << "a weak block looks good until tested";
    EXPECT_FALSE(Send(*d, BlockCmd(0x06, 0, 3)).Ok()) << "a factory-bad block does not erase";

    // The host's mark: erase, then 0xF0 spare bytes in the marker page.
    uint8_t f0[16];
    // A page of ordinary data is not needed for the mark: the spare bytes of page 0 alone decide
    // what the query above reports.
    std::memset(f0, 0xF0, 16);
    ASSERT_TRUE(Send(*d, BlockCmd(0x06, 0, 5)).Ok());
    ASSERT_TRUE(Send(*d, BlockCmd(0x0E, 0, 5, 0), Dir::Out, f0, 16).Ok());
    EXPECT_EQ(1, mark(5));

    // A weak block does not keep a pattern; the firmware's block check finds and marks it.
    std::vector<uint8_t> slot(576, 0x55), back(576);
    // The program and the read both answer good; only the comparison shows that the weak block did
    // not keep the data.
    ASSERT_TRUE(Send(*d, BlockCmd(0x03, 0, 4, 0, 1), Dir::Out, slot.data(), 576).Ok());
    ASSERT_TRUE(Send(*d, BlockCmd(0x04, 0, 4, 0, 1), Dir::In, back.data(), 576).Ok());
    EXPECT_NE(Hex(slot.data(), 512), Hex(back.data(), 512));
    // The command names the block and the two patterns to try. It answers good even for block 4,
    // where it finds the fault, so the result has to be read from the mark.
    ASSERT_TRUE(Send(*d, V(0x15, {0, 0, 4, 0x55, 0xAA}), Dir::None, nullptr, 0, 0, 12).Ok());
    EXPECT_EQ(1, mark(4));
    ASSERT_TRUE(Send(*d, V(0x15, {0, 0, 6, 0x55, 0xAA}), Dir::None, nullptr, 0, 0, 12).Ok());
    EXPECT_EQ(0, mark(6));
    uint8_t spare[16];
    // All 16 spare bytes read FF, so the test patterns are gone again.
    ASSERT_TRUE(Send(*d, BlockCmd(0x0D, 0, 6, 0), Dir::In, spare, 16).Ok());
    EXPECT_EQ(std::string(32, 'F'), Hex(spare, 16)) << "a good block is left erased";
}

TEST(DeviceModelBlocks, FirstGenerationSetBadBlock) {
    MemDisk d(Config(Generation::K401, "1.10"));
    uint8_t m = 0;
    // The command carries only the block number; the query after it asks for one block, its count
    // being in the last byte.
    ASSERT_TRUE(Send(*d, {0xF6, 0, 0, 9}, Dir::None, nullptr, 0, 0, 5).Ok());
    ASSERT_TRUE(Send(*d, {0xF2, 0, 0, 9, 0, 0, 1}, Dir::In, &m, 1, 0, 7).Ok());
    EXPECT_EQ(1, m);
    std::vector<uint8_t> data(16384);
    // Such a write needs no erase beforehand, so the refusal comes from the mark alone.
    EXPECT_FALSE(Send(*d, {0xF3, 0, 0, 9}, Dir::Out, data.data(), 16384, 0, 5).Ok())
        << "a marked block is refused";
}

// ---- the device's check disk ------------------------------------------------------------

TEST(DeviceModelCheckDisk, LeavesSystemAndTemporaryBlocks) {
    struct Case {
        const char* revision;
        int flashType;
        const char* signature;
    };
    // The three rows cover each signature; flash type 2 also moves the marker page.
    for (const Case& t : {Case{"2.10", 0, "SB02"}, Case{"2.23", 2, "SB23"}, Case{"3.10", 0, "SB03"}}) {
        SCOPED_TRACE(t.revision);
        DiskConfig c = Config(Generation::K402, t.revision, 32, t.flashType);
        // With block 0 bad from the factory and block 2 weak, the system block must land in block
        // 1 and the temporary block in block 3, the first two that can be used.
        c.factoryBad = {{0, 0}};
        c.weak = {{0, 2}};
        MemDisk d(c);
        std::vector<uint8_t> junk(512, 0x77);
        ASSERT_TRUE(Send(*d, V(0x09, {0}), Dir::None, nullptr, 0, 0, 8).Ok());
        EXPECT_TRUE(d->IsBad(0, 2)) << "weak block marked";

        // The host's search: spare byte 4 of the marker page.
        int markPage = t.flashType == 2 ? 31 : 0;
        uint8_t spare[16];
        ASSERT_TRUE(Send(*d, BlockCmd(0x0D, 0, 1, uint8_t(markPage)), Dir::In, spare, 16).Ok());
        // 0xFD marks the system block, and 0xFB below the temporary one.
        EXPECT_EQ(0xFD, spare[4]);
        ASSERT_TRUE(Send(*d, BlockCmd(0x0D, 0, 3, uint8_t(markPage)), Dir::In, spare, 16).Ok());
        EXPECT_EQ(0xFB, spare[4]);

        std::vector<uint8_t> block, spares;
        ASSERT_TRUE(ReadBlock(*d, d.cfg.ThirdGeneration(), 0, 1, 32, &block, &spares));
        const uint8_t* b = block.data();
        EXPECT_EQ(t.signature, std::string(reinterpret_cast<const char*>(b), 4));
        // Two of the 1024 blocks are bad, leaving 1022; less the system and temporary blocks and
        // 1024 / 32 = 32 in reserve, 988 remain, or 31616 sectors. Both bad blocks must be found
        // first, as each lowers the count.
        int total = 1024, good = total - 2;
        uint32_t usable = uint32_t(good - 2 - total / 32);
        EXPECT_EQ(usable * 32, Be32(b + 4));
        EXPECT_EQ(0x3A51, Be16(b + 36));
        EXPECT_EQ(0x0402, Be16(b + 38));
        // The number of zones, followed at byte 64 by one 16-byte record per zone.
        EXPECT_EQ(1, b[63]);
        // The record of the single zone is zero except for its size in blocks. The two size bytes
        // are taken from the block itself here, so that this check covers the rest; the size is
        // checked on the next line.
        EXPECT_EQ(
            "00"
            "0000000000000000"
            "0000" +
                Hex(b + 75, 2) +
                "00"
                "0000",
            Hex(b + 64, 16));
        EXPECT_EQ(usable, Be16(b + 75));
        // The form of a USB string descriptor: 22 is two leading bytes plus ten characters of two
        // bytes each. The text starts at byte 646, low byte first, with 0, 1, 2.
        EXPECT_EQ(22, b[644]);
        EXPECT_EQ("300031003200", Hex(b + 646, 6));
        EXPECT_EQ("QUARVEL_FLASHUSB", std::string(reinterpret_cast<const char*>(b + 768), 16));
        // This type holds a second copy of page 0 in page 31, the page that carries its marker.
        if (t.flashType == 2) {
            EXPECT_EQ(Hex(b, 512), Hex(b + 31 * 512, 512));
        }
        // The device must work from the new layout at once, without a reload or a power-on.
        EXPECT_EQ(usable * 32, d.ram.capacity);
        EXPECT_EQ(1, d.ram.zoneCount);
        EXPECT_EQ(1, d.ram.locks[0]);
    }
}

TEST(DeviceModelCheckDisk, FirstGenerationFactoryLayout) {
    MemDisk d(Config(Generation::K401, "1.10"));
    ASSERT_TRUE(d->CheckDisk());
    std::vector<uint8_t> block(16384);
    ASSERT_TRUE(Send(*d, {0xF4, 0, 0, 0}, Dir::In, block.data(), 16384, 0, 5).Ok());
    EXPECT_EQ("SBLK", std::string(reinterpret_cast<const char*>(block.data()), 4));
    // Eight blocks are held back whatever their state: 1016 blocks of 32 sectors make 32512,
    // stored in two places and used for the unit's size.
    EXPECT_EQ(32u * (1024 - 8), Be32(&block[40]));
    EXPECT_EQ(Be32(&block[40]), Be32(&block[10]));
    EXPECT_EQ("USB-DISKQUARVEL_FLASHUSB", std::string(reinterpret_cast<const char*>(&block[16]), 24));
    EXPECT_EQ(32u * (1024 - 8), d->View(0).count);
}

// ---- zones as logical units ----------------------------------------------------------------

// A formatted disk with a normal zone of 10 blocks and a security zone of 20 blocks
// whose first 2 blocks are the front area; the table is written the host's way.
struct TwoZones {
    // Public so that a test can send commands and look at the RAM state through it.
    MemDisk d;
    explicit TwoZones(const char* revision = "2.10") : d(Config(Generation::K402, revision)) {
        EXPECT_TRUE(d->CheckDisk());
        std::vector<uint8_t> block, spares;
        bool third = d.cfg.ThirdGeneration();
        // The block is read first, so that all but the table, and the spare bytes with the marker,
        // can be put back.
        EXPECT_TRUE(ReadBlock(*d, third, 0, d.ram.systemBlock, 32, &block, &spares));
        block[63] = 2;
        // Byte 12 is the low byte of the size in blocks, so this zone has 10 blocks, or 320
        // sectors.
        uint8_t z0[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0};
        // Byte 0 makes this a security zone, byte 10 gives it 2 front blocks and byte 12 a size of
        // 20 blocks in all.
        uint8_t z1[16] = {1, 'p', 'w', 0, 0, 0, 0, 0, 0, 0, 2, 0, 20, 1, 0, 0};
        std::memcpy(&block[64], z0, 16);
        std::memcpy(&block[80], z1, 16);
        // Writing starts with an erase, which removes the marker; passing the first page's old
        // spare bytes puts it back. Without it the device could not find its system block again.
        EXPECT_TRUE(WriteBlock(*d, third, 0, d.ram.systemBlock, 32, block, &spares[0]));
        // Makes the device read the table from flash. Until then it would go on with the single
        // zone of the check disk.
        EXPECT_TRUE(Send(*d, V(0x05)).Ok());
    }
};

TEST(DeviceModelZones, LockedAndUnlockedViews) {
    TwoZones z;
    DeviceModel& m = *z.d;
    // Mark sectors through the absolute vendor commands: zone 1 starts at 320.
    auto put = [&](uint32_t lba, uint8_t v) {
        // The vendor write counts sectors from the start of the disk and takes no notice of locks,
        // so it reaches the front area and the main volume alike.
        std::vector<uint8_t> s(512, v);
        ASSERT_TRUE(Send(m, ZoneIo(0x0C, lba, 1), Dir::Out, s.data(), 512).Ok());
    };
    put(0, 0xA0);
    // The front area of 2 blocks is 64 sectors long, so the main volume starts at 384.
    put(320, 0xB0);
    put(320 + 64, 0xC0);
    // Returns the first byte of the unit's sector 0, or -1 on failure, a value no byte can have.
    auto first = [&](int unit) {
        uint8_t s[512] = {};
        Reply r = Send(m, Read10(0, 1), Dir::In, s, 512, unit);
        return r.Ok() ? s[0] : -1;
    };
    // Adds 1 because the device reports the last sector's number; a failed command gives -1.
    auto count = [&](int unit) {
        uint8_t cap[8] = {};
        return Send(m, {0x25}, Dir::In, cap, 8, unit).Ok() ? int(Be32(cap)) + 1 : -1;
    };
    // Byte 3 of the MODE SENSE(10) header has the write-protect bit at the top, 0x80.
    auto wp = [&](int unit) {
        uint8_t h[8] = {};
        Send(m, {0x5A, 0, 0x3F, 0, 0, 0, 0, 0, 0xC0, 0}, Dir::In, h, 8, unit);
        return h[3];
    };
    EXPECT_EQ(0xA0, first(0));
    EXPECT_EQ(320, count(0));
    // Locked: the front area only, read-only.
    EXPECT_EQ(0xB0, first(1));
    EXPECT_EQ(64, count(1));
    EXPECT_EQ(0x80, wp(1));
    std::vector<uint8_t> s(512, 1);
    Reply r = Send(m, Read10(0, 1, 0x2A), Dir::Out, s.data(), 512, 1);
    // Sense key 7 is data protect, which tells this refusal from a bad address or an unknown
    // command.
    EXPECT_EQ(0x07, r.senseKey);
    // Unlocked: the main volume behind the front area.
    ASSERT_TRUE(Send(m, V(0x08, {1})).Ok());
    EXPECT_EQ(0xC0, first(1));
    // The zone's 20 blocks are 640 sectors; without the front area 576 remain.
    EXPECT_EQ(640 - 64, count(1));
    EXPECT_EQ(0, wp(1));
    EXPECT_TRUE(Send(m, Read10(0, 1, 0x2A), Dir::Out, s.data(), 512, 1).Ok());
    uint8_t lock = 0xEE;
    ASSERT_TRUE(Send(m, V(0x10, {1}), Dir::In, &lock, 1).Ok());
    EXPECT_EQ(0, lock);
    // Locking again brings back the front area at once, with no reload.
    ASSERT_TRUE(Send(m, V(0x11, {1})).Ok());
    EXPECT_EQ(0xB0, first(1));
    EXPECT_EQ(-1, first(2)) << "no third zone";
    // The table has zones 0 and 1, so 2 is the first number past it.
    EXPECT_FALSE(Send(m, V(0x08, {2})).Ok());
}

TEST(DeviceModelZones, FirstGenerationSecurityZone) {
    MemDisk d(Config(Generation::K401, "1.10"));
    ASSERT_TRUE(d->CheckDisk());
    std::vector<uint8_t> block(16384);
    ASSERT_TRUE(Send(*d, {0xF4, 0, 0, 0}, Dir::In, block.data(), 16384).Ok());
    // Eight bytes from 60 on; with them and the front area set, the disk becomes a security zone
    // at the next reload.
    std::memcpy(&block[60], "PASSWORD", 8);
    block[68] = 3;  // front area of 3 blocks = 96 sectors
    // The size of the main volume in sectors, not counting the front area.
    PutBe32(&block[10], 1000);
    ASSERT_TRUE(Send(*d, {0xF3, 0, 0, 0}, Dir::Out, block.data(), 16384).Ok());
    std::vector<uint8_t> s(512, 0x5C);
    // Written while the disk is still one plain zone, so 96 counts from its start. After the
    // reload and the unlock the same sector is the main volume's first.
    ASSERT_TRUE(Send(*d, Read10(96, 1, 0x2A), Dir::Out, s.data(), 512).Ok()) << "normal until reloaded";
    ASSERT_TRUE(Send(*d, {0xF5}).Ok());
    // Locked after the reload: three front blocks of 32 sectors, read-only.
    EXPECT_EQ(96u, d->View(0).count);
    EXPECT_TRUE(d->View(0).readOnly);
    ASSERT_TRUE(Send(*d, {0xF8}).Ok());
    UnitView v = d->View(0);
    EXPECT_EQ(96u, v.start);
    EXPECT_EQ(1000u, v.count);
    uint8_t back[512];
    // Sector 0 of the unlocked view is sector 96 of the disk, where 0x5C was written.
    ASSERT_TRUE(Send(*d, Read10(0, 1), Dir::In, back, 512).Ok());
    EXPECT_EQ(0x5C, back[0]);
}

// ---- write protection and replug ------------------------------------------------------------

TEST(DeviceModelWriteProtect, SwitchOrSoftwareModeAndFlag) {
    struct Case {
        const char* what;
        Generation gen;
        bool hw;
        bool swOn;  // 0x13 sent
        bool protect;
    };
    // K401 has no row for the software flag, since the command that sets it belongs to K402.
    const Case cases[] = {
        {"nothing", Generation::K402, false, false, false},
        {"switch", Generation::K402, true, false, true},
        {"software", Generation::K402, false, true, true},
        {"K401 switch", Generation::K401, true, false, true},
        {"K401 nothing", Generation::K401, false, false, false},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        DiskConfig c = Config(t.gen, t.gen == Generation::K402 ? "2.10" : "1.10");
        // The switch is part of the configuration and is set before the disk is made; the software
        // flag is sent as a command later.
        c.hwWriteProtect = t.hw;
        MemDisk d(c);
        ASSERT_TRUE(d->CheckDisk());
        if (t.swOn) {
            ASSERT_TRUE(Send(*d, V(0x13)).Ok());
        }
        std::vector<uint8_t> s(512, 3);
        EXPECT_EQ(!t.protect, Send(*d, Read10(0, 1, 0x2A), Dir::Out, s.data(), 512).Ok());
        if (t.gen == Generation::K402) {
            uint8_t wp = 0xEE;
            ASSERT_TRUE(Send(*d, V(0x07), Dir::In, &wp, 1).Ok());
            // The query reports the protection in effect, whether the switch or the software flag
            // caused it.
            EXPECT_EQ(t.protect ? 1 : 0, wp);
            // The vendor sector write obeys the protection just as WRITE(10) does.
            EXPECT_EQ(!t.protect, Send(*d, ZoneIo(0x0C, 0, 1), Dir::Out, s.data(), 512).Ok());
            // The physical-block commands are never blocked.
            EXPECT_TRUE(Send(*d, BlockCmd(0x06, 0, 700)).Ok());
            std::vector<uint8_t> slot(576, 0);
            EXPECT_TRUE(Send(*d, BlockCmd(0x03, 0, 700, 0, 1), Dir::Out, slot.data(), 576).Ok());
        }
    }
}

TEST(DeviceModelWriteProtect, FlagReloadsFromTheSystemBlock) {
    TwoZones z;
    MemDisk& d = z.d;
    // Sets the flag in RAM only; byte 51 of the system block stays 0, so the reload two lines down
    // drops it.
    ASSERT_TRUE(Send(*d, V(0x13)).Ok());
    EXPECT_TRUE(d->EffectiveWriteProtect());
    ASSERT_TRUE(Send(*d, V(0x05)).Ok());
    EXPECT_FALSE(d->EffectiveWriteProtect()) << "byte 51 is 0";
    // The host stores the flag in the information block, then sends the command.
    std::vector<uint8_t> block, spares;
    // The flag false means 576-byte slots, which fits the default revision of the two-zone disk.
    ASSERT_TRUE(ReadBlock(*d, false, 0, d.ram.systemBlock, 32, &block, &spares));
    block[51] = 1;
    ASSERT_TRUE(WriteBlock(*d, false, 0, d.ram.systemBlock, 32, block, &spares[0]));
    // The flag now comes from flash, so it survives a replug.
    d->PowerOn();
    EXPECT_TRUE(d->EffectiveWriteProtect());
    block[50] = 0;  // hardware mode: the flag counts for nothing
    ASSERT_TRUE(WriteBlock(*d, false, 0, d.ram.systemBlock, 32, block, &spares[0]));
    d->PowerOn();
    EXPECT_FALSE(d->EffectiveWriteProtect());
}

TEST(DeviceModelReplug, ResetsTheRamState) {
    TwoZones z;
    MemDisk& d = z.d;
    // Three settings that live in RAM: an unlocked zone, LED values and the software write
    // protection.
    ASSERT_TRUE(Send(*d, V(0x08, {1})).Ok());
    ASSERT_TRUE(Send(*d, V(0x0A, {3, 4})).Ok());
    ASSERT_TRUE(Send(*d, V(0x13)).Ok());
    EXPECT_EQ(0, d.ram.locks[1]);
    // Locks and LED values go back to their start values, while the zone count returns to 2
    // because the table is read from flash again.
    d->PowerOn();
    EXPECT_EQ(1, d.ram.locks[1]);
    EXPECT_EQ(0, d.ram.led[0]);
    EXPECT_FALSE(d.ram.swWriteProtect);
    EXPECT_EQ(2, d.ram.zoneCount);
}

// ---- faults -----------------------------------------------------------------------------------

TEST(DeviceModelFaults, EachKindOnItsCommand) {
    struct Case {
        const char* what;
        // Either a command's name, its opcode with the sub-operation as in F1.07, or "any".
        const char* selector;
        FaultKind kind;
        std::vector<uint8_t> cdb;
        Dir dir;
        uint32_t length;
        Outcome outcome;
        const char* reply;  // hex of what was delivered, nullptr to skip
    };
    // Read against the normal replies of the layout test. A fault need not show in the outcome:
    // the short reply brings 5 of 11 bytes and the changed values come with a good status, so the
    // host has to notice them itself.
    const std::vector<Case> cases = {
        {"fail", "is-wp", FaultKind::Fail, V(0x07), Dir::In, 1, Outcome::CheckCondition, nullptr},
        {"timeout", "F1.07", FaultKind::Timeout, V(0x07), Dir::In, 1, Outcome::Timeout, nullptr},
        {"short", "mem-status", FaultKind::Short, V(0x01), Dir::In, 11, Outcome::Good, "0100020400"},
        {"corrupt", "status-text", FaultKind::Corrupt, {0xF0}, Dir::In, 4, Outcome::Good, "CD2E6BB1"},
        {"banks 0", "mem-status", FaultKind::Banks0, V(0x01), Dir::In, 11, Outcome::Good,
         "0000020400000000000000"},
        {"banks 9", "any", FaultKind::Banks9, V(0x01), Dir::In, 11, Outcome::Good, "0900020400000000000000"},
        {"page code 0", "F1.01", FaultKind::Pages0, V(0x01), Dir::In, 11, Outcome::Good,
         "0100000400000000000000"},
        {"revision low",
         "status-text",
         FaultKind::RevisionLow,
         {0xF0},
         Dir::In,
         4,
         Outcome::Good,
         "302E3930"},
        {"other command untouched", "read-spare", FaultKind::Fail, V(0x07), Dir::In, 1, Outcome::Good, "00"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        MemDisk d(Config(Generation::K402, "2.10"));
        // The check disk comes before the fault is added, so it cannot use the fault up.
        ASSERT_TRUE(d->CheckDisk());
        // The numbers after the kind are the occurrence to hit, 0 meaning the next one, and how
        // many times to fire.
        d.plan.faults.push_back({t.selector, t.kind, 0, 1, 0});
        std::vector<uint8_t> buf(t.length, 0);
        Reply r = Send(*d, t.cdb, t.dir, buf.data(), t.length);
        EXPECT_EQ(int(t.outcome), int(r.outcome));
        if (t.reply) {
            EXPECT_EQ(t.reply, Hex(buf.data(), r.delivered));
        }
        // Spent: the next one is normal.
        EXPECT_TRUE(Send(*d, t.cdb, t.dir, buf.data(), t.length).Ok());
    }
}

TEST(DeviceModelFaults, NthAndCountOccurrences) {
    MemDisk d(Config(Generation::K402, "2.10"));
    uint8_t b = 0;
    // Sends the same command five times and writes a dot for each success and an F for each
    // failure.
    auto results = [&] {
        std::string s;
        for (int i = 0; i < 5; ++i)
            s += Send(*d, V(0x07), Dir::In, &b, 1).Ok() ? '.' : 'F';
        return s;
    };
    // Occurrence 3, once: the first two pass, the third fails.
    d.plan.faults.push_back({"is-wp", FaultKind::Fail, 3, 1, 0});
    EXPECT_EQ("..F..", results());
    // Counting starts when the fault is added, so the five commands already sent do not matter;
    // the next two fail.
    d.plan.faults.push_back({"is-wp", FaultKind::Fail, 0, 2, 0});
    EXPECT_EQ("FF...", results());
    // A fault that has fired its full number of times is removed from the plan.
    EXPECT_TRUE(d.plan.faults.empty());
}

TEST(DeviceModelFaults, InformationBlockValues) {
    TwoZones z;
    MemDisk& d = z.d;
    int sys = d.ram.systemBlock;
    std::vector<uint8_t> slot(576);
    // The zone count is byte 63 of the block, so the read must include page 0 for the fault to
    // show.
    d.plan.faults.push_back({"read-block", FaultKind::Zones9, 0, 1, 0});
    ASSERT_TRUE(Send(*d, BlockCmd(0x04, 0, sys, 0, 1), Dir::In, slot.data(), 576).Ok());
    EXPECT_EQ(9, slot[63]);
    d.plan.faults.push_back({"read-block", FaultKind::Serial255, 0, 1, 0});
    // Page 1 starts at byte 512 of the block, so byte 644 is at 132 in the slot.
    ASSERT_TRUE(Send(*d, BlockCmd(0x04, 0, sys, 1, 1), Dir::In, slot.data(), 576).Ok());
    EXPECT_EQ(255, slot[644 - 512]);
    // Read without a fault, the page shows 2 again: the fault altered the reply alone.
    ASSERT_TRUE(Send(*d, BlockCmd(0x04, 0, sys, 0, 1), Dir::In, slot.data(), 576).Ok());
    EXPECT_EQ(2, slot[63]) << "the flash itself is unchanged";
    EXPECT_EQ(2, d.ram.zoneCount);
}

TEST(DeviceModelFaults, ErasedSystemBlockWithAndWithoutTemporary) {
    for (bool withTemp : {true, false}) {
        SCOPED_TRACE(withTemp ? "with temporary block" : "without");
        TwoZones z;
        MemDisk& d = z.d;
        // Noted before the fault fires and before the power-on, which works out the RAM state
        // anew.
        int sys = d.ram.systemBlock, temp = d.ram.tempBlock;
        d.plan.faults.push_back(
            {"read-spare", withTemp ? FaultKind::EraseSystem : FaultKind::EraseSystemNoTemp, 0, 1, 0});
        uint8_t spare[16];
        // This spare read matches the selector and so sets off the erasure; unlike the value
        // faults, it changes the flash itself.
        ASSERT_TRUE(Send(*d, BlockCmd(0x0D, 0, sys, 0), Dir::In, spare, 16).Ok());
        EXPECT_EQ(0xFD, spare[4]) << "the marker survives";
        std::vector<uint8_t> slot(576);
        ASSERT_TRUE(Send(*d, BlockCmd(0x04, 0, sys, 2, 1), Dir::In, slot.data(), 576).Ok());
        // 1024 digits are the 512 data bytes of page 2.
        EXPECT_EQ(std::string(1024, 'F'), Hex(slot.data(), 512)) << "validity area erased";
        ASSERT_TRUE(Send(*d, BlockCmd(0x0D, 0, temp, 0), Dir::In, spare, 16).Ok());
        // 0xFB is the temporary block's marker; 0xFF means that the block has been erased as well.
        EXPECT_EQ(withTemp ? 0xFB : 0xFF, spare[4]);
        d->PowerOn();
        EXPECT_EQ(withTemp, d.ram.formatted) << "the firmware runs from the temporary copy";
    }
}

TEST(DeviceModelFaults, BadAndWeakBlocksAppearOnTheAddressedBlock) {
    MemDisk d(Config(Generation::K402, "2.10"));
    // Fires on the second erase, so block 30 is spared and the fault falls on the block that
    // command names, 31.
    d.plan.faults.push_back({"erase", FaultKind::Bad, 2, 1, 0});
    EXPECT_TRUE(Send(*d, BlockCmd(0x06, 0, 30)).Ok());
    EXPECT_FALSE(Send(*d, BlockCmd(0x06, 0, 31)).Ok());
    EXPECT_TRUE(d->IsBad(0, 31));
    d.plan.faults.push_back({"write-block", FaultKind::Weak, 0, 1, 0});
    std::vector<uint8_t> slot(576, 0), back(576);
    // The write is still answered as good; that the block has turned weak shows only when it is
    // read back, where byte 0 is 1 instead of the 0 sent.
    ASSERT_TRUE(Send(*d, BlockCmd(0x03, 0, 30, 0, 1), Dir::Out, slot.data(), 576).Ok());
    ASSERT_TRUE(Send(*d, BlockCmd(0x04, 0, 30, 0, 1), Dir::In, back.data(), 576).Ok());
    EXPECT_EQ(1, back[0]);
    // The weakness is kept in the disk's configuration, so it outlasts the fault that caused it.
    EXPECT_EQ(1u, d.cfg.weak.count({0, 30}));
}

// ---- the hostile device -------------------------------------------------------------------------

TEST(DeviceModelHostile, RepeatableAndWithinTheTransferLength) {
    // Runs 200 commands on a new disk and strings together what each delivered, with + for good
    // and - for anything else, so that a single comparison covers data and outcomes.
    auto run = [](uint32_t seed) {
        DiskConfig c = Config(Generation::K402, "2.10");
        c.hostileSeed = seed;
        MemDisk d(c);
        std::string trace;
        for (int i = 0; i < 200; ++i) {
            // Lengths from 0 to 599 in a fixed order: command 0 has length 0, command 17 has 629 %
            // 600 = 29. Most fit neither command's normal reply.
            uint32_t length = uint32_t(i * 37 % 600);
            std::vector<uint8_t> buf(length + 4, 0xCC);
            // Every third command reads one page of block i, the others ask for the memory status.
            Reply r = Send(*d, i % 3 ? V(0x01) : BlockCmd(0x04, 0, i, 0, 1), Dir::In, buf.data(), length);
            EXPECT_LE(r.delivered, length);
            // The four guard bytes begin right behind the transfer length; for length 0 they are
            // the whole buffer.
            EXPECT_EQ("CCCCCCCC", Hex(&buf[length], 4));
            trace += Hex(buf.data(), r.delivered) + (r.Ok() ? "+" : "-");
        }
        return trace;
    };
    // Each run makes its own disk, so equal traces show that the seed alone decides the behaviour
    // and a failure found with one seed can be repeated.
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
}

}  // namespace
}  // namespace qvsim
