// The simulated card keeps the 12-bit LUT window (registers 14336-16383) once per
// component page, as the page field of the LUT control (register 376, bits 24-25:
// 3 red, 2 green, 1 blue) selects it; page 0 shows none. So 12-bit tables, and
// 10-bit ones written in 12-bit mode, read back component by component.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/regapi/colourfixture.h"

namespace {

const uint32_t kRegLUTV2Control = 376;
// Bit 28 of the LUT control. Tests poke it directly to put the card in 12-bit mode.
const uint32_t kTwelveBitMode = 1u << 28;

typedef std::vector<uint16_t> Words;

// A version 2 LUT device with eight LUTs, in 10-bit mode.
class LUT : public LoggedRegApiTest {
protected:
    void SetUp() override {
        OpenLogged(VYX_DebugUnit_LUT);
        // Feature 2004 is the LUT version and 2032 the number of LUTs. Tests overwrite them to
        // reach the version 1 paths or a device without LUTs.
        card->numericFeatures = {{2004, 2}, {2032, 8}};
    }
    // The log line of a mode check: a read of bit 28 alone, with the bit's value as the result.
    static std::string ModeRead(uint32_t bit) { return R(kRegLUTV2Control, 0x10000000, 28, bit); }
    static std::string PageWrite(uint32_t page) { return W(kRegLUTV2Control, 0x3000000, 24, page); }
    int Lines(const std::string& text) const { return viewer.count(text); }
    // A word of the 12-bit window as a component page holds it, set behind the
    // code under test; the page field is put back.
    static void PokePage(uint32_t page, uint32_t reg, uint32_t value) {
        // The whole control word is kept, so the poke leaves mode, bank and access bits as they
        // were along with the page.
        const uint32_t control = SimPeek(kRegLUTV2Control);
        SimPoke(kRegLUTV2Control, (control & ~kPageField) | (page << 24));
        SimPoke(reg, value);
        SimPoke(kRegLUTV2Control, control);
    }
    static const uint32_t kPageField = 0x3000000;
    static const uint32_t kRedPage = 3, kGreenPage = 2, kBluePage = 1;
};

// Entries i, i + 1, ... cut to the table's width by the card, not here.
Words Ramp(size_t count, uint32_t start, uint32_t step) {
    // Sums are cut to 16 bits, so a step of 0xFFFF counts down by one: 0xFFF + 0xFFFF = 0x10FFE,
    // stored as 0xFFE. A step of 0 gives a constant table.
    Words t(count);
    for (size_t i = 0; i < count; ++i)
        t[i] = uint16_t(start + i * step);
    return t;
}

// Two 10-bit entries share a register: the even one sits in bits 6-15 and the odd one in bits
// 22-31. Red's 0x3FF and 0x001 become 0xFFC0 + 0x400000 = 0x40FFC0. Red starts at register 512,
// green at 1024 and blue at 1536.
TEST_F(LUT, TenBitWindowHoldsTwoEntriesPerRegister) {
    Words red = Ramp(1024, 0, 1), green = Ramp(1024, 0x400, 1), blue(1024, 0);
    red[0] = 0x3FF;
    red[1] = 0x001;
    blue[1023] = 0x2AA;
    ASSERT_TRUE(card->WriteLUTTables(red, green, blue));
    const std::vector<std::string> log = Log();
    const std::vector<std::string> head(log.begin(), log.begin() + 8);
    // The tables are written side by side, not one after another: the first pair of red, green and
    // blue goes out, and then the mode is read again before the next pair.
    const std::vector<std::string> want = {ModeRead(0), ModeRead(0), ModeRead(0), ModeRead(0),
                                           W(512, 0xFFFFFFFF, 0, 0x40FFC0), W(1024, 0xFFFFFFFF, 0, 0x400000),
                                           W(1536, 0xFFFFFFFF, 0, 0), ModeRead(0)};
    EXPECT_EQ(want, head);
    // Three components of 1024 entries at two per register: 3 x 512.
    EXPECT_EQ(1536u, WritesOf(log).size());
    // Entry 1023 is odd, so it lands in the upper half of blue's last register, 1536 + 511.
    EXPECT_EQ(0x2AAu << 22, SimPeek(2047));
    Words r, g, b;
    ASSERT_TRUE(card->ReadLUTTables(r, g, b));
    EXPECT_EQ(red, r);
    EXPECT_EQ(Ramp(1024, 0, 1), g);  // green's 0x400 bit is cut: entries are 10 bits
    EXPECT_EQ(blue, b);
    std::vector<double> dr, dg, db;
    ASSERT_TRUE(card->GetLUTTables(dr, dg, db));
    ASSERT_EQ(1024u, dr.size());
    EXPECT_EQ(1023.0, dr[0]);
    // 0x2AA is 682: the doubles are the entry values themselves and are not scaled to 0-1.
    EXPECT_EQ(682.0, db[1023]);
}

TEST_F(LUT, TenBitEntriesInTwelveBitModeFillFourRegistersPerComponentPage) {
    SimPoke(kRegLUTV2Control, kTwelveBitMode);
    Mark();
    const Words red(1024, 0x3FF), green(1024, 0x001), blue(1024, 0x155);
    ASSERT_TRUE(card->WriteLUTTables(red, green, blue));
    // The last entry pair: page by page, each entry's value x 4 in both halves of two registers.
    const std::vector<std::string> log = Log();
    std::vector<std::string> want = {ModeRead(1)};
    const uint32_t pages[3] = {3, 2, 1};
    // Multiplying by 0x40004 does two things at once: it takes the entry times 4 and copies it
    // into both 16-bit halves. For 0x3FF that is 0xFFC, giving 0x0FFC0FFC.
    const uint32_t words[3] = {0x3FF * 0x40004u, 0x40004u, 0x155 * 0x40004u};
    for (int c = 0; c < 3; ++c) {
        want.push_back(ModeRead(1));
        want.push_back(PageWrite(pages[c]));
        // Pair 511, entries 1022 and 1023, starts at 14336 + 511 x 4 = 16380 and ends the window.
        for (uint32_t reg = 16380; reg <= 16383; ++reg)
            want.push_back(W(reg, 0xFFFFFFFF, 0, words[c]));
    }
    ASSERT_GE(log.size(), want.size());
    // Compares the tail of the log, because the pairs before it repeat the same pattern at lower
    // registers.
    EXPECT_EQ(want, std::vector<std::string>(log.end() - long(want.size()), log.end()));
    EXPECT_EQ(0x0FFC0FFCu, words[0]);
    // Reading back goes to the 10-bit window whatever the mode.
    Mark();
    Words r, g, b;
    card->ReadLUTTables(r, g, b);
    const std::vector<std::string> reads = Log();
    // Exactly one read per register of the 10-bit window, with no mode check among them. The words
    // are 0 because the write above went to the 12-bit window.
    ASSERT_EQ(1536u, reads.size());
    EXPECT_EQ(R(512, 0xFFFFFFFF, 0, 0), reads[0]);
    EXPECT_EQ(R(2047, 0xFFFFFFFF, 0, 0), reads.back());
}

TEST_F(LUT, TwelveBitTablesGoPageByPage) {
    SimPoke(kRegLUTV2Control, kTwelveBitMode);
    Mark();
    ASSERT_TRUE(card->Write12BitLUTTables(Ramp(4096, 0xFFF, 1), Ramp(4096, 0x1000, 2), Ramp(4096, 5, 0)));
    const std::vector<std::string> log = Log();
    // One mode read opens the transfer. Each component then costs 2050 accesses: a mode read, a
    // page write and 2048 data words. Component n, counted from 0, therefore has its page write at
    // index 2 + n x 2050 and its data right after.
    ASSERT_EQ(1u + 3 * 2050, log.size());
    EXPECT_EQ(ModeRead(1), log[0]);
    EXPECT_EQ(PageWrite(3), log[2]);
    EXPECT_EQ(W(14336, 0xFFFFFFFF, 0, 0x00000FFF), log[3]);  // 0xFFF, then 0x1000 cut to 0
    EXPECT_EQ(PageWrite(2), log[2 + 2050]);
    // Green's second register holds entries 2 and 3. They are 0x1004 and 0x1006, cut to 12 bits as
    // 4 and 6, with the later entry in the upper half.
    EXPECT_EQ(W(14337, 0xFFFFFFFF, 0, 0x00060004), log[4 + 2050]);
    EXPECT_EQ(PageWrite(1), log[2 + 2 * 2050]);
    EXPECT_EQ(W(16383, 0xFFFFFFFF, 0, 0x00050005), log.back());
}

TEST_F(LUT, TwelveBitReadGoesPageByPageAndTakesTwelveBitsPerHalf) {
    SimPoke(kRegLUTV2Control, kTwelveBitMode);
    // The F in the top four bits of each half is no part of an entry and must be dropped:
    // 0xF123F456 gives entry 0 = 0x456 and entry 1 = 0x123.
    PokePage(kRedPage, 14336, 0xF123F456);
    PokePage(kBluePage, 16383, 0x0ABC0DEF);
    PokePage(kGreenPage, 16383, 0x0ABC0000);
    Mark();
    // Blue starts with three stale entries, so the size check below also shows that the read
    // resizes the caller's table.
    Words r, g, b(3, 9);
    ASSERT_TRUE(card->Read12BitLUTTables(r, g, b));
    const std::vector<std::string> log = Log();
    ASSERT_EQ(1u + 3 * 2050, log.size());
    EXPECT_EQ(PageWrite(3), log[2]);
    EXPECT_EQ(R(14336, 0xFFFFFFFF, 0, 0xF123F456), log[3]);
    EXPECT_EQ(PageWrite(2), log[2 + 2050]);
    EXPECT_EQ(PageWrite(1), log[2 + 2 * 2050]);
    ASSERT_EQ(4096u, b.size());
    EXPECT_EQ(0x456u, r[0]);
    EXPECT_EQ(0x123u, r[1]);
    EXPECT_EQ(0xDEFu, b[4094]);
    EXPECT_EQ(0xABCu, b[4095]);
    EXPECT_EQ(0u, g[2]);
    std::vector<double> dr, dg, db;
    ASSERT_TRUE(card->Get12BitLUTTables(dr, dg, db));
    ASSERT_EQ(4096u, dg.size());
    // 0xABC in the upper half of register 16383 is green's last entry, 2748 in decimal.
    EXPECT_EQ(2748.0, dg[4095]);
}

// Each component keeps its own page of the 12-bit window, so the three
// tables read back apart: a write to one page that landed on another shows.
TEST_F(LUT, TwelveBitTablesReadBackPerComponent) {
    SimPoke(kRegLUTV2Control, kTwelveBitMode);
    // Red counts up, green counts down from 0xFFF and blue climbs by 3, so no table can pass for
    // another. Blue outgrows 12 bits on the way.
    const Words red = Ramp(4096, 0, 1), green = Ramp(4096, 0xFFF, 0xFFFF), blue = Ramp(4096, 0x800, 3);
    ASSERT_TRUE(card->Write12BitLUTTables(red, green, blue));
    Words r, g, b;
    ASSERT_TRUE(card->Read12BitLUTTables(r, g, b));
    // What the card should hold: the tables as written, with each entry cut to its low 12 bits.
    Words want[3] = {red, green, blue};
    for (Words& t : want)
        for (uint16_t& e : t)
            e &= 0xFFF;
    EXPECT_EQ(want[0], r);
    EXPECT_EQ(want[1], g);
    EXPECT_EQ(want[2], b);
    std::vector<double> dr, dg, db;
    ASSERT_TRUE(card->Get12BitLUTTables(dr, dg, db));
    ASSERT_EQ(4096u, db.size());
    EXPECT_EQ(double(want[2][4095]), db[4095]);
    EXPECT_EQ(4095.0, dg[0]);
}

// A 10-bit table in 12-bit mode: each entry v fills four 12-bit entries of
// v x 4, on its component's page.
TEST_F(LUT, TenBitTablesInTwelveBitModeReadBackAsFourfoldEntries) {
    SimPoke(kRegLUTV2Control, kTwelveBitMode);
    const Words red = Ramp(1024, 0, 1), green(1024, 0x3FF), blue = Ramp(1024, 0x3FF, 0xFFFF);
    ASSERT_TRUE(card->WriteLUTTables(red, green, blue));
    Words r, g, b;
    ASSERT_TRUE(card->Read12BitLUTTables(r, g, b));
    ASSERT_EQ(4096u, r.size());
    const Words* in[3] = {&red, &green, &blue};
    const Words* out[3] = {&r, &g, &b};
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        // Entry i comes from 10-bit entry i / 4. Entries 4 to 7, for instance, all come from red's
        // entry 1 and read 4.
        for (size_t i = 0; i < 4096; ++i)
            if ((*out[c])[i] != uint16_t((*in[c])[i / 4] * 4)) {
                // One report per component is enough; a shifted table would otherwise add
                // thousands of lines.
                ADD_FAILURE() << "entry " << i << " reads " << (*out[c])[i];
                break;
            }
    }
}

// The page field decides what the window shows; page 0 shows no component.
TEST_F(LUT, TwelveBitWindowShowsTheSelectedPageOnly) {
    SimPoke(kRegLUTV2Control, kTwelveBitMode);
    // Red and green get different words at the same register, and blue gets none, so the word read
    // back names the page that was showing.
    PokePage(kRedPage, 15000, 0x03330333);
    PokePage(kGreenPage, 15000, 0x02220222);
    ASSERT_TRUE(card->Set12BitLUTPage(kGreenPage));
    uint32_t word = 0;
    ASSERT_TRUE(card->ReadRegister(15000, word));
    EXPECT_EQ(0x02220222u, word);
    ASSERT_TRUE(card->Set12BitLUTPage(kBluePage));
    ASSERT_TRUE(card->ReadRegister(15000, word));
    // Nothing was written to blue's page at this register, so the 0 shows that green's word did
    // not leak through.
    EXPECT_EQ(0u, word);
    ASSERT_TRUE(card->Set12BitLUTPage(0));
    // With page 0 selected the write is accepted but kept nowhere: it reads back as 0 here, and
    // red's word is unchanged when its page returns below.
    ASSERT_TRUE(card->WriteRegister(15000, 0x01110111));
    ASSERT_TRUE(card->ReadRegister(15000, word));
    EXPECT_EQ(0u, word);
    ASSERT_TRUE(card->Set12BitLUTPage(kRedPage));
    ASSERT_TRUE(card->ReadRegister(15000, word));
    EXPECT_EQ(0x03330333u, word);
}

TEST_F(LUT, TwelveBitCallsNeedTwelveBitMode) {
    // Five sevens that must outlive the refused read: it may neither resize nor clear the caller's
    // table.
    Words r(5, 7), g, b;
    EXPECT_FALSE(card->Set12BitLUTPage(3));
    EXPECT_FALSE(card->Read12BitLUTTables(r, g, b));
    EXPECT_FALSE(card->Write12BitLUTTables(Words(4096), Words(4096), Words(4096)));
    EXPECT_FALSE(card->Download12BitLUTToHW(Words(4096), Words(4096), Words(4096), 0, 0));
    EXPECT_EQ(Words(5, 7), r);
    // Only writes are ruled out, since finding out the mode takes a read. The refused download
    // must not have opened host access either.
    EXPECT_TRUE(WritesOf(Log()).empty());
}

TEST_F(LUT, DoublesRoundHalfUpAndClampToTheEntryRange) {
    std::vector<double> red(1024, 0.0);
    // Halves go up, so 0.5 becomes 1 and 1022.4 stays 1022. Results are then held to 0-1023: 5000
    // gives 1023 and -3.2 gives 0. NaN also becomes 0.
    const double values[] = {-3.2, 0.49, 0.5, 1022.6, 5000, 1022.4, std::numeric_limits<double>::quiet_NaN(), -0.5};
    const uint16_t want[] = {0, 0, 1, 1023, 1023, 1022, 0, 0};
    for (size_t i = 0; i < 8; ++i)
        red[i] = values[i];
    // Green's 2.5 rounds to 3 throughout. Blue is both too long and too large: 1024 of its 2000
    // entries are used, each clamped to 1023.
    ASSERT_TRUE(card->LoadLUTTables(red, std::vector<double>(1024, 2.5), std::vector<double>(2000, 1e9)));
    Words r, g, b;
    ASSERT_TRUE(card->ReadLUTTables(r, g, b));
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(want[i], r[i]) << values[i];
    EXPECT_EQ(Words(1024, 3), g);
    EXPECT_EQ(Words(1024, 1023), b);
}

TEST_F(LUT, OneTableLoadsAllThreeComponentsOfTheBank) {
    std::vector<double> table(1100);
    // A falling ramp that relies on rounding: entry 0 is 1022.75 and loads as 1023, entry 1023 is
    // -0.25 and loads as 0. The 76 entries beyond 1024 start the ramp again and must be ignored.
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = double(1023 - i % 1024) - 0.25;
    ASSERT_TRUE(card->LoadLUTTableToBank(table, 1, 1));
    EXPECT_EQ(0x200u, SimPeek(kRegLUTV2Control));  // access closed, bank 1 of LUT 2 selected
    Words r, g, b;
    ASSERT_TRUE(card->ReadLUTTables(r, g, b));
    EXPECT_EQ(1023u, r[0]);
    EXPECT_EQ(0u, r[1023]);
    EXPECT_EQ(r, g);
    EXPECT_EQ(r, b);
    // Both indexes count from 0, so LUT 8 and bank 2 are each one past the end.
    EXPECT_FALSE(card->LoadLUTTableToBank(table, 8, 0));
    EXPECT_FALSE(card->LoadLUTTableToBank(table, 0, 2));
}

TEST_F(LUT, ShortTablesAreRefusedBeforeAnyAccess) {
    const Words shortTable(1023), table(1024);
    EXPECT_FALSE(card->DownloadLUTToHW(shortTable, shortTable, shortTable, 0, 0));
    EXPECT_FALSE(card->DownloadLUTToHW(std::vector<double>(1024), std::vector<double>(1023),
                                       std::vector<double>(1024), 0, 0));
    EXPECT_FALSE(card->LoadLUTTableToBank(std::vector<double>(1023), 0, 0));
    EXPECT_FALSE(card->LoadLUTTable(std::vector<double>(10)));
    EXPECT_FALSE(card->Write12BitLUTTables(Words(4096), Words(4095), Words(4096)));
    // The sizes are checked first, so a short table causes not even a read.
    EXPECT_TRUE(Log().empty());
    // The message gives all three sizes, whichever component is short, and names the function that
    // made the check.
    EXPECT_EQ(1, Lines(Prefix("CQRX4Card::DownloadLUTToHW") + "Size error (< 1024): R=1023 G=1023 B=1023"));
    EXPECT_EQ(1, Lines(Prefix("CQRX4Card::DownloadLUTToHW") + "Size error (< 1024): R=1024 G=1023 B=1024"));
    EXPECT_EQ(1, Lines(Prefix("CQRX4Card::Write12BitLUTTables") + "Size error (< 4096): R=4096 G=4095 B=4096"));
    // The tables are long enough here, so the LUT and bank checks are what refuses these two
    // calls.
    EXPECT_FALSE(card->DownloadLUTToHW(table, table, table, 8, 0));
    EXPECT_FALSE(card->DownloadLUTToHW(table, table, table, 0, 2));
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(1, Lines(Prefix("CQRX4Card::DownloadLUTToHW") + "Bad LUT/channel (> 7): 8"));
    EXPECT_EQ(1, Lines(Prefix("CQRX4Card::DownloadLUTToHW") + "Bad bank value (> 1): 2"));
    // Longer tables are fine; only their first 1024 entries count.
    Words longTable = Ramp(2000, 0, 1);
    ASSERT_TRUE(card->DownloadLUTToHW(longTable, longTable, longTable, 0, 0));
    // Two control writes, host access and bank, come before the 1536 table words, so the last
    // table word has index 1535 + 2. It holds entries 1022 and 1023, not the end of the longer
    // table.
    EXPECT_EQ(W(2047, 0xFFFFFFFF, 0, (1023u << 22) | (1022u << 6)), WritesOf(Log())[1535 + 2]);
}

// Provokes two different refusals from one function and compares the source lines recorded with
// them. They would be equal if the line were taken inside a shared helper.
TEST_F(LUT, EachCheckRecordsItsOwnLine) {
    const Words table(1024);
    EXPECT_FALSE(card->DownloadLUTToHW(table, table, table, 8, 0));
    EXPECT_FALSE(card->DownloadLUTToHW(table, table, table, 0, 2));
    const uint32_t lut = viewer.lineOf(Prefix("CQRX4Card::DownloadLUTToHW") + "Bad LUT/channel (> 7): 8");
    const uint32_t bank = viewer.lineOf(Prefix("CQRX4Card::DownloadLUTToHW") + "Bad bank value (> 1): 2");
    EXPECT_NE(0u, lut);
    EXPECT_NE(0u, bank);
    EXPECT_NE(lut, bank) << "a record carries the line of its check, not its log helper's";
}

TEST_F(LUT, DownloadOpensTheBankWritesAndClosesAccess) {
    ASSERT_TRUE(card->DownloadLUTToHW(Ramp(1024, 1, 0), Ramp(1024, 2, 0), Ramp(1024, 3, 0), 2, 1));
    const std::vector<std::string> log = Log();
    ASSERT_GT(log.size(), 5u);
    // LUT index 2 uses bit 2 for host access and bit 8 + 2 = 10 for its bank. Access is opened
    // before the bank is chosen, and both come before the first table word.
    const std::vector<std::string> head = {R(kRegLUTV2Control, 0xFFFFFFFF, 0, 0), W(kRegLUTV2Control, 0x4, 2, 1),
                                           W(kRegLUTV2Control, 0x400, 10, 1)};
    EXPECT_EQ(head, std::vector<std::string>(log.begin(), log.begin() + 3));
    // Closing clears the access bit and then reads the low byte, which holds the access bits of
    // all eight LUTs, to see whether any is still set.
    const std::vector<std::string> tail = {W(kRegLUTV2Control, 0x4, 2, 0), R(kRegLUTV2Control, 0xFF, 0, 0)};
    EXPECT_EQ(tail, std::vector<std::string>(log.end() - 2, log.end()));
    // Access on and bank select, then the table, then access off.
    EXPECT_EQ(2u + 1536 + 1, WritesOf(log).size());
    EXPECT_EQ(0x400u, SimPeek(kRegLUTV2Control));  // bank 1 of LUT 3 stays selected
}

TEST_F(LUT, RefusedBankSelectionStillClosesHostAccess) {
    // The first write to the control register, which opens access, goes through; the second, which
    // selects the bank, is refused.
    Fail(RegFile::kWrite, kRegLUTV2Control, 1, 1);
    EXPECT_FALSE(card->DownloadLUTToHW(Words(1024), Words(1024), Words(1024), 0, 1));
    // After the refused bank write no table word follows, but the access bit is still taken back.
    // Without that step LUT 1 would stay open to the host after a failed download.
    const std::vector<std::string> want = {R(kRegLUTV2Control, 0xFFFFFFFF, 0, 0), W(kRegLUTV2Control, 0x1, 0, 1),
                                           W(kRegLUTV2Control, 0x100, 8, 1, true), R(kRegLUTV2Control, 0xFFFFFFFF, 0, 1),
                                           W(kRegLUTV2Control, 0x1, 0, 0),
                                           R(kRegLUTV2Control, 0xFF, 0, 0)};
    EXPECT_EQ(want, Log());
}

TEST_F(LUT, DeviceWithoutLUTsTakesTenBitDownloadsOnly) {
    card->numericFeatures[2032] = 0;
    // With no LUT to load, a 10-bit download counts as done and touches no register.
    EXPECT_TRUE(card->DownloadLUTToHW(Words(1024), Words(1024), Words(1024), 0, 0));
    EXPECT_TRUE(card->LoadLUTTableToBank(std::vector<double>(1024), 0, 0));
    EXPECT_TRUE(Log().empty());
    SimPoke(kRegLUTV2Control, kTwelveBitMode);
    // The 12-bit download has no such exception: it fails even with the mode bit set.
    EXPECT_FALSE(card->Download12BitLUTToHW(Words(4096), Words(4096), Words(4096), 0, 0));
}

TEST_F(LUT, TableTransferCountsFailuresAndFinishesTheTable) {
    // Register 1030 lies in green's window and is written once per table, so exactly one failure
    // is counted. The other 1535 writes still go out.
    Fail(RegFile::kWrite, 1030);
    EXPECT_FALSE(card->WriteLUTTables(Words(1024, 1), Words(1024, 1), Words(1024, 1)));
    EXPECT_EQ(1536u, WritesOf(Log()).size());
    EXPECT_EQ(1, Lines(Prefix("CQRX4Card::WriteLUTTables") + DisplayName() + " 1 WriteRegister calls failed"));
    // One refused read in red's window and one in blue's: the count in the message runs over all
    // three components.
    Fail(RegFile::kRead, 600, 0, 1);
    Fail(RegFile::kRead, 1600, 0, 1);
    Words r, g, b;
    EXPECT_FALSE(card->ReadLUTTables(r, g, b));
    // The failed read still hands back full-length tables, so the return value, not the size,
    // tells whether they can be used.
    EXPECT_EQ(1024u, b.size());
    EXPECT_EQ(1, Lines(Prefix("CQRX4Card::ReadLUTTables") + DisplayName() + " 2 ReadRegister calls failed"));
}

// Zeros in all three tables are legal: the words are written and the call succeeds, with the
// warning as the only difference.
TEST_F(LUT, AllZeroTableIsWrittenWithAWarning) {
    EXPECT_TRUE(card->WriteLUTTables(Words(1024), Words(1024), Words(1024)));
    EXPECT_EQ(1536u, WritesOf(Log()).size());
    EXPECT_EQ(1, Lines(Prefix("CQRX4Card::WriteLUTTables") + DisplayName() + " All zero LUT table values!"));
}

TEST_F(LUT, EnablingASecondLUTWarnsAndLeavesTheFirst) {
    SimPoke(kRegLUTV2Control, 0x1);
    // Index 2 is bit 2, named LUT3 in the messages because those count from 1. The new bit joins
    // the old: 0x1 + 0x4 = 0x5. The message lists the other bits that are set, not the new one.
    ASSERT_TRUE(card->SetLUTEnable(true, 2));
    EXPECT_EQ(0x5u, SimPeek(kRegLUTV2Control));
    EXPECT_EQ(1, Lines(Prefix("CQRX4Card::SetLUTEnable") + DisplayName() +
                       " Setting V2 LUT3 Enable bit: multiple Enable bits set: 0x0001"));
    ASSERT_TRUE(card->SetLUTEnable(false, 2));
    EXPECT_EQ(1, Lines(Prefix("CQRX4Card::SetLUTEnable") + DisplayName() +
                       " Clearing V2 LUT3 Enable bit: still has Enable bit(s) set: 0x0001"));
    // Clearing a bit that is already clear succeeds and leaves a note in the log.
    ASSERT_TRUE(card->SetLUTEnable(false, 2));
    EXPECT_EQ(1, Lines(Prefix("CQRX4Card::SetLUTEnable") + DisplayName() + " V2 LUT3 Enable bit already clear"));
    // Only the next write is refused, so this call fails with its own message. LUT 8 below is
    // refused by its number instead.
    Fail(RegFile::kWrite, kRegLUTV2Control, 0, 1);
    EXPECT_FALSE(card->SetLUTEnable(true, 7));
    EXPECT_EQ(1, Lines(Prefix("CQRX4Card::SetLUTEnable") + DisplayName() +
                       " WriteRegister kRegLUTV2Control failed, enable=1"));
    EXPECT_FALSE(card->SetLUTEnable(true, 8));
    EXPECT_EQ(1, Lines(Prefix("CQRX4Card::SetLUTEnable") + "Bad LUT number (> 7): 8"));
    card->numericFeatures[2004] = 1;  // older LUTs need no host access switch
    Mark();
    EXPECT_TRUE(card->SetLUTEnable(true, 3));
    EXPECT_TRUE(Log().empty());
}

TEST_F(LUT, V2BanksAndPage) {
    // A host access value is LUT x 2 + bank, so 15 is bank 1 of LUT index 7 and sets bit 8 + 7.
    // Output banks start at bit 16, which puts index 6 at bit 22.
    ASSERT_TRUE(card->SetColorCorrectionHostAccessBank(15));
    ASSERT_TRUE(card->SetColorCorrectionOutputBank(6, 1));
    // 16 would be LUT index 8. It is refused without a write, as the log below shows.
    EXPECT_FALSE(card->SetLUTV2HostAccessBank(16));
    EXPECT_EQ((std::vector<std::string>{W(kRegLUTV2Control, 0x8000, 15, 1), W(kRegLUTV2Control, 0x400000, 22, 1)}),
              Log());
    uint32_t value = 0;
    // The getter is told which LUT to look at and gives back the combined value, 7 x 2 + 1 = 15.
    ASSERT_TRUE(card->GetColorCorrectionHostAccessBank(value, 7));
    EXPECT_EQ(15u, value);
    ASSERT_TRUE(card->GetColorCorrectionOutputBank(6, value));
    EXPECT_EQ(1u, value);
    // The page calls work only in 12-bit mode, so the mode bit has to be set first.
    SimPoke(kRegLUTV2Control, kTwelveBitMode);
    ASSERT_TRUE(card->Set12BitLUTPage(2));
    ASSERT_TRUE(card->Get12BitLUTPage(value));
    EXPECT_EQ(2u, value);
    EXPECT_TRUE(card->Is12BitLUTMode());
}

// Host access bank values on version 1 LUTs, one write sequence each.
struct V1BankCase {
    const char* name;
    uint32_t lutCount, value;
    std::vector<std::string> writes;
    uint32_t lut;  // whose bank then reads back as the value
};

// The value is again LUT x 2 + bank. Values 0-3 clear bit 29 of register 68 and go into bits 30-31
// of register 0. Values 4-7 set bit 29 and put the value less 4 into bits 30-31 of register 68, so
// 6 is written as 2. Values 8 and 9 mean the fifth LUT, chosen by bit 28 with its bank in bit 20.
// Bit 28 is written only on devices with five LUTs.
const V1BankCase kV1Banks[] = {
    {"five_luts_lut5_bank1", 5, 9,
     {W(68, 0x20000000, 29, 0), W(0, 0xC0000000, 30, 0), W(68, 0x10000000, 28, 1), W(68, 0x100000, 20, 1)}, 4},
    {"five_luts_lut3_bank1", 5, 5, {W(68, 0x10000000, 28, 0), W(68, 0x20000000, 29, 1), W(68, 0xC0000000, 30, 1)},
     2},
    {"five_luts_lut2_bank0", 5, 2, {W(68, 0x10000000, 28, 0), W(68, 0x20000000, 29, 0), W(0, 0xC0000000, 30, 2)},
     1},
    {"four_luts_lut1_bank1", 4, 1, {W(68, 0x20000000, 29, 0), W(0, 0xC0000000, 30, 1)}, 0},
    {"four_luts_lut4_bank0", 4, 6, {W(68, 0x20000000, 29, 1), W(68, 0xC0000000, 30, 2)}, 3},
    {"value_10_refused", 5, 10, {}, 0},
};

class V1HostAccessBank : public LUT, public ::testing::WithParamInterface<V1BankCase> {};

TEST_P(V1HostAccessBank, WritesItsSequenceInOrder) {
    const V1BankCase& c = GetParam();
    // Replaces the version 2 features that LUT::SetUp chose.
    card->numericFeatures = {{2004, 1}, {2032, c.lutCount}};
    // An empty write list also stands for a refused value, so it decides the expected return as
    // well as the log.
    EXPECT_EQ(!c.writes.empty(), card->SetColorCorrectionHostAccessBank(c.value));
    EXPECT_EQ(c.writes, Log());
    if (c.writes.empty())
        return;
    uint32_t value = 99;
    // Reads back through the registers just written, so setter and getter must agree on the
    // layout.
    ASSERT_TRUE(card->GetColorCorrectionHostAccessBank(value, c.lut));
    EXPECT_EQ(c.value, value);
}

INSTANTIATE_TEST_SUITE_P(RegApi, V1HostAccessBank, ::testing::ValuesIn(kV1Banks),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(LUT, V1BankSequenceStopsAtARefusedWrite) {
    card->numericFeatures = {{2004, 1}, {2032, 5}};
    Fail(RegFile::kWrite, 68, 0, 1);
    EXPECT_FALSE(card->SetColorCorrectionHostAccessBank(9));
    // The first of the four writes for value 9 is refused and the other three are not tried.
    EXPECT_EQ(std::vector<std::string>{W(68, 0x20000000, 29, 0, true)}, Log());
}

TEST_F(LUT, V1OutputBanksAndColourCorrection) {
    card->numericFeatures = {{2004, 1}, {2032, 5}};
    ASSERT_TRUE(card->SetColorCorrectionOutputBank(0, 1));
    ASSERT_TRUE(card->SetColorCorrectionOutputBank(2, 1));
    ASSERT_TRUE(card->SetColorCorrectionOutputBank(3, 1));
    ASSERT_TRUE(card->SetColorCorrectionOutputBank(4, 1));
    // There are five output banks, 0 to 4, so 5 is refused and leaves no line in the log.
    EXPECT_FALSE(card->SetColorCorrectionOutputBank(5, 1));
    ASSERT_TRUE(card->SetColorCorrectionMode(0, 3));
    ASSERT_TRUE(card->SetColorCorrectionSaturation(7, 0x3FF));
    // The version 1 output bank bits are scattered: index 0 is bit 16 and index 4 is bit 21 of
    // register 68, while 2 and 3 are bits 30 and 31 of register 69. Mode for channel 0 fills bits
    // 17-18 of register 68, and saturation for channel 7 the low ten bits of register 69.
    const std::vector<std::string> want = {W(68, 0x10000, 16, 1),   W(69, 0x40000000, 30, 1), W(69, 0x80000000, 31, 1),
                                           W(68, 0x200000, 21, 1),  W(68, 0x60000, 17, 3),
                                           W(69, 0x3FF, 0, 0x3FF)};
    EXPECT_EQ(want, Log());
    uint32_t value = 0;
    ASSERT_TRUE(card->GetColorCorrectionOutputBank(3, value));
    EXPECT_EQ(1u, value);
    EXPECT_FALSE(card->SetColorCorrectionMode(8, 1));
    // Starts as 9, so the 0 below must have been read from the card.
    uint32_t lut5 = 9;
    ASSERT_TRUE(card->GetLUT5Select(lut5));
    EXPECT_EQ(0u, lut5);
}

class LUTFrameLocation : public LUT {
protected:
    void SetUp() override {
        LUT::SetUp();
        SimPoke(1, 2u << 20);  // channel 1 frames of 8 MB
        Mark();
    }
};

// Positions count 32-bit words: an 8 MB frame is 0x200000 of them and each offset step is 0x10000.
// The offset index is taken modulo 16384, so 16385 lands where 1 does, at 3 x 0x200000 + 0x10000.
// Register 2203 is 2200 plus the LUT index; the call without a LUT uses 343.
TEST_F(LUTFrameLocation, OffsetIndexWrapsAt16384) {
    ASSERT_TRUE(card->SetLUTTableFrameLocationForLUT(3, 3, 16385));
    ASSERT_TRUE(card->SetLUTTableFrameLocationForLUT(3, 3, 1));
    ASSERT_TRUE(card->SetLUTTableFrameLocation(0, 16383));
    const std::vector<std::string> want = {W(2203, 0x3FFFFFFF, 0, 3 * 0x200000 + 0x10000),
                                           W(2203, 0x3FFFFFFF, 0, 3 * 0x200000 + 0x10000),
                                           W(343, 0x3FFFFFFF, 0, 0x3FFF0000)};
    // Only writes are compared, which leaves out any reads made to find the frame size.
    EXPECT_EQ(want, WritesOf(Log()));
    EXPECT_FALSE(card->SetLUTTableFrameLocationForLUT(8, 0, 0));
}

// Regression: the position was computed in 32 bits, so frame 512 of 8 MB
// wrapped to word 0 and loaded another table.
TEST_F(LUTFrameLocation, PositionPastThirtyBitsIsRefused) {
    // The last frame that fits: 511 x 0x200000 = 0x3FE00000, within the 30-bit field.
    ASSERT_TRUE(card->SetLUTTableFrameLocation(511, 0));
    EXPECT_EQ(std::vector<std::string>{W(343, 0x3FFFFFFF, 0, 0x3FE00000)}, WritesOf(Log()));
    // Drops the accepted write from the log, so the final check covers the refused calls alone.
    Mark();
    EXPECT_FALSE(card->SetLUTTableFrameLocation(512, 0));
    // The frame alone would fit, but the offset adds 0x2000 x 0x10000 = 0x20000000 and the sum
    // 0x5FE00000 does not. The limit has to be checked on the sum.
    EXPECT_FALSE(card->SetLUTTableFrameLocationForLUT(0, 511, 0x2000));
    EXPECT_FALSE(card->SetLUTTableFrameLocation(0xFFFFFFFF, 0));
    EXPECT_TRUE(WritesOf(Log()).empty());
}

TEST_F(LUTFrameLocation, LoadTriggerTogglesBit31) {
    ASSERT_TRUE(card->LoadLUTFromFrameLocationForLUT(7));
    ASSERT_TRUE(card->LoadLUTFromFrameLocation());
    // The bit is written as 0 and then as 1, so there is a change from 0 to 1 even if an earlier
    // load left it set. The mask is bit 31 alone, which keeps the position in the low 30 bits.
    const std::vector<std::string> want = {W(2207, 0x80000000, 31, 0), W(2207, 0x80000000, 31, 1),
                                           W(343, 0x80000000, 31, 0), W(343, 0x80000000, 31, 1)};
    EXPECT_EQ(want, Log());
    EXPECT_FALSE(card->LoadLUTFromFrameLocationForLUT(8));
}

}  // namespace
