// qrx4sim-ctl: reads and changes the simulated cards of a running program (or
// of a stopped one: the state file keeps them) through their shared state.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "vyxqrx4/src/linux/sim/qrx4simagent.h"
#include "vyxqrx4/src/linux/sim/qrx4simcard.h"
#include "vyxqrx4/src/linux/sim/qrx4simconfig.h"
#include "vyxqrx4/src/linux/sim/qrx4simmcu.h"
#include "vyxqrx4/src/linux/sim/qrx4simstate.h"
#include "vyxqrx4/src/linux/sim/qrx4simstore.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/win/qrx4driverrequests.h"
#include "vyxqrx4/src/win/qrx4requestheader.h"

namespace {

// Written to stderr for help, for a missing command, for a command line that matches no branch of
// Run, and after a failing mcu command. Run and Fault match the names separately, so a command
// added there has to be added here by hand.
const char kUsage[] =
    "usage: qrx4sim-ctl [--state FILE | --config FILE] COMMAND [ARGS]\n"
    "  The state file defaults to the \"stateFile\" of $VYX_QRX4_SIM_CONFIG.\n"
    "commands (CARD from 0; numbers decimal or 0x-hex):\n"
    "  list                               cards, identity, readiness, lock, requests\n"
    "                                     so far, requests a hang fault holds now\n"
    "  peek CARD REG                      stored register value (no side effects)\n"
    "  poke CARD REG VALUE                store a register value\n"
    "  peek-bank CARD REG BANK            banked register under a bank value\n"
    "  poke-bank CARD REG BANK VALUE      store a banked register under a bank value\n"
    "  vdata CARD                         list virtual data blocks\n"
    "  vdata-dump CARD TAG                block as hex (TAG four characters or number)\n"
    "  vdata-set CARD TAG HEX             store a block\n"
    "  log CARD [COUNT]                   last requests (default 20)\n"
    "  sdp CARD                           list pushed SDP files\n"
    "  sdp-print CARD NAME                print one pushed SDP file\n"
    "  link CARD 1|2 up|down              link state bit of register 0x4001A\n"
    "  rx-push CARD WORD...               words into the receive FIFO\n"
    "  tx-pop CARD                        drain the transmit FIFO\n"
    "  reboot CARD                        power-up again: readiness delay restarts,\n"
    "                                     mailbox lock freed, FIFOs emptied\n"
    "  fault CARD refuse-code N|none      refuse control code 0x221800+4N\n"
    "  fault CARD refuse-type TYPE|none   refuse a record type (\"regR\")\n"
    "  fault CARD fail-read REG|none      fail reads of a register\n"
    "  fault CARD fail-write REG|none     fail writes of a register\n"
    "  fault CARD fail-write-after REG N|none  take N more writes of a register, then fail them\n"
    "  fault CARD hang-write REG MS|none  take writes of a register, answer them MS ms late\n"
    "                                     (none: those under way are answered now)\n"
    "  fault CARD hang-read REG MS|none   read a register when asked, answer MS ms late\n"
    "                                     (any request that reads it; none as above)\n"
    "  fault CARD lock-held on|off        mailbox lock held by another\n"
    "  fault CARD fifo-stall on|off       transmit FIFO full\n"
    "  fault CARD tx-busy BLOCK|none      transmit block (0x84000, 0x84800, 0x84C00, 0x85000) stays busy\n"
    "  fault CARD agent on|off            agent heartbeat advancing\n"
    "  agent CARD on|off                  the agent service stand-in: task mode 1 and heartbeat\n"
    "  fault CARD ready-after MS          readiness delay from power-up\n"
    "  fault CARD present-after MS        card appears this long after the program started\n"
    "  fault CARD clear                   remove every fault\n"
    "  mcu CARD log [COUNT]               microcontroller commands handled (default 20)\n"
    "  mcu CARD lldp-name                 the LLDP system name it was given\n"
    "  mcu CARD reply KIND [TIMES]        next replies go wrong: normal, no-reply, stale-first,\n"
    "                                     count-zero, count-1025, marker-only, no-count, short-text\n"
    "                                     (TIMES 0 or absent: until changed)\n"
    "  mcu CARD override CMD|any TEXT [TIMES]  answer with TEXT; \"override none\" ends it\n"
    "  mcu CARD delay MS                  replies come this long after the request\n"
    "  mcu CARD fifo-accept N|off         transmit FIFO takes N more words, then is full\n"
    "  mcu CARD ptp-frozen NS STEP|off    PTP time frozen at NS, moving STEP per read\n";

// Base 0 lets the prefix choose the radix: "31" and "0x1F" both give 31, while "010" is octal and
// gives 8. out is written only on success, so callers can keep an old value when the text is bad.
bool Number(const std::string& text, uint32_t& out) {
    if (text.empty())
        return false;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    // *end catches trailing characters such as "12x". A number too large even for 64 bits comes
    // back from strtoull as its maximum, which the 32-bit limit refuses too, so errno needs no
    // check.
    if (!end || *end || v > 0xFFFFFFFFULL)
        return false;
    out = uint32_t(v);
    return true;
}

// Packs the first character into the top byte, so "regR" becomes 0x72656752. Four characters
// starting with 0x are read as a number instead ("0x1F" is 31), but four plain digits such as
// "1234" count as characters.
bool Tag(const std::string& text, uint32_t& out) {
    if (text.size() == 4 && !(text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))) {
        out = (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
              (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
        return true;
    }
    return Number(text, out);
}

// The reverse of Tag for display. Unprintable bytes become dots, so different tags can look alike;
// the vdata listing therefore prints the number beside the text.
std::string TagText(uint32_t tag) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = char((tag >> shift) & 0xFF);
        // The cast matters: isprint is undefined for a negative char, which a byte of 0x80 or more
        // can be.
        s.push_back(std::isprint(static_cast<unsigned char>(c)) ? c : '.');
    }
    return s;
}

// Two lower-case digits per byte, high half first: 0x4B gives "4b". With n of 0 the pointer is not
// read.
std::string Hex(const uint8_t* p, uint32_t n) {
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    for (uint32_t i = 0; i < n; ++i) {
        s.push_back(kDigits[p[i] >> 4]);
        s.push_back(kDigits[p[i] & 0xF]);
    }
    return s;
}

// Appends one number or tag to a fault list of fixed size; a full list refuses it. "none" resets
// only the count, which is what makes the old entries dead. Repeated items are not merged, so each
// takes a slot.
bool AddItem(uint32_t* items, uint32_t& count, const std::string& arg, bool asTag) {
    if (arg == "none") {
        count = 0;
        return true;
    }
    uint32_t v;
    if (!(asTag ? Tag(arg, v) : Number(arg, v)) || count >= kQRX4SimMaxFaultItems)
        return false;
    items[count++] = v;
    return true;
}

// A transmit block, named by its first register, that reads busy on every
// status read from now on; "none" lets every block settle again.
bool StuckBusyBlock(const QRX4SimCardState* s, const std::string& arg, uint32_t& blocks) {
    if (arg == "none") {
        blocks = 0;
        return true;
    }
    uint32_t base = 0;
    if (!Number(arg, base))
        return false;
    // The block's position in the card's table becomes its bit, so the third block sets 0x4. Calls
    // add up: naming a second block keeps the first one busy. The extra limit keeps a count read
    // from shared state inside the array.
    for (uint32_t b = 0; b < s->bankBlockCount && b < kQRX4SimMaxBankBlocks; ++b)
        if (s->bankBlocks[b].base == base) {
            blocks |= 1u << b;
            return true;
        }
    return false;
}

// REG MS, or none: off, and the requests it holds are answered now.
bool Hang(const std::vector<std::string>& a, uint32_t& reg, uint32_t& ms) {
    // Clearing the delay is enough, since the driver treats 0 ms as no fault. A request already
    // waiting compares the delay with the one it started under and leaves when they differ.
    if (a.size() > 1 && a[1] == "none") {
        ms = 0;
        return true;
    }
    uint32_t r = 0, m = 0;
    // Both numbers go through temporaries, so a bad MS leaves the running fault whole instead of
    // pairing a new register with the old delay.
    if (a.size() != 3 || !Number(a[1], r) || !Number(a[2], m))
        return false;
    reg = r;
    ms = m;
    return true;
}

bool OnOff(const std::string& arg, uint32_t& flag) {
    if (arg != "on" && arg != "off")
        return false;
    flag = arg == "on" ? 1 : 0;
    return true;
}

// Edits the fault settings in the shared state directly, so Run must already hold the card's lock.
// a[0] names the fault and a[1] is its argument. Returns 0, or 2 after a message when the name or
// argument is not accepted.
int Fault(QRX4SimCardState* s, const std::vector<std::string>& a) {
    if (a.empty())
        return 2;
    QRX4SimFaults& f = s->faults;
    const std::string& what = a[0];
    const std::string arg = a.size() > 1 ? a[1] : std::string();
    bool ok = false;
    if (what == "clear") {
        // The agent's heartbeat switch lives among the faults but is no fault to be cleared, so it
        // is carried over the memset. The readiness and presence delays lie outside this struct
        // and keep their values.
        uint32_t agent = f.agentRunning;
        std::memset(&f, 0, sizeof(f));
        f.agentRunning = agent;
        // The driver answers refused control codes with this number, so it is put back after the
        // memset zeroed it.
        f.refusedCodeError = 50;
        // The microcontroller's faults are reset through its own class, under the same lock.
        QRX4SimMcu(s).ClearFaults();
        ok = true;
    } else if (what == "refuse-code") {
        uint32_t n;
        if (arg == "none") {
            f.refusedCodes = 0;
            ok = true;
        } else if (Number(arg, n) && n < 32) {
            // One bit per request number, hence the limit of 32. N = 3 stands for code 0x22180C
            // and sets 0x8; further codes add to the mask until "none" empties it.
            f.refusedCodes |= 1u << n;
            ok = true;
        }
    } else if (what == "refuse-type") {
        ok = AddItem(f.refusedTypes, f.refusedTypeCount, arg, true);
    } else if (what == "fail-read") {
        ok = AddItem(f.failReadRegs, f.failReadCount, arg, false);
    } else if (what == "fail-write") {
        ok = AddItem(f.failWriteRegs, f.failWriteCount, arg, false);
    } else if (what == "fail-write-after") {
        uint32_t reg = 0, taken = 0;
        if (arg == "none") {
            f.failLaterOn = 0;
            ok = true;
        } else if (a.size() == 3 && Number(arg, reg) && Number(a[2], taken)) {
            // A separate switch marks the fault as set, so register 0 and a count of 0 both remain
            // usable values.
            f.failLaterOn = 1;
            f.failLaterReg = reg;
            f.failLaterTaken = taken;
            ok = true;
        }
    } else if (what == "hang-write") {
        ok = Hang(a, f.hangWriteReg, f.hangWriteMs);
    } else if (what == "hang-read") {
        ok = Hang(a, f.hangReadReg, f.hangReadMs);
    } else if (what == "lock-held") {
        ok = OnOff(arg, f.lockHeldByOther);
    } else if (what == "fifo-stall") {
        ok = OnOff(arg, f.fifoStall);
    } else if (what == "tx-busy") {
        ok = StuckBusyBlock(s, arg, f.busyStuckBlocks);
    } else if (what == "agent") {
        ok = OnOff(arg, f.agentRunning);
    } else if (what == "ready-after") {
        ok = Number(arg, s->readyAfterMs);
    } else if (what == "present-after") {
        ok = Number(arg, s->presentAfterMs);
    }
    // A fault named without its argument ends here too, because the empty string is neither a
    // number, a tag of four characters, nor on or off.
    if (!ok) {
        std::cerr << "qrx4sim-ctl: bad fault '" << what << (arg.empty() ? "" : " " + arg) << "'\n";
        return 2;
    }
    return 0;
}

// Runs one command and returns the exit code: 0 when done, 1 when a named item is absent or a
// block cannot be stored, 2 for bad usage; mcu passes on its own code. Branch conditions also
// parse the arguments, so a wrong count or number falls through to the usage text at the end.
int Run(QRX4SimStore& store, const std::string& cmd, const std::vector<std::string>& a) {
    if (cmd == "list") {
        for (uint32_t i = 0; i < store.CardCount(); ++i) {
            QRX4SimCardState* s = store.Card(i);
            // Taken per card and released before the next, so one line is consistent in itself but
            // the listing as a whole is no single snapshot.
            QRX4SimStore::Lock lock(s);
            QRX4SimCard card(s);
            std::printf("card %u: deviceId=0x%08x serial=%s driver=0x%08x ready=%s lock=%s requests=%llu late=%u '%s'\n",
                        i, s->deviceId, s->serial, s->driverVersion, card.IsReady() ? "yes" : "no",
                        s->lockHeld ? "held" : (s->faults.lockHeldByOther ? "other" : "free"),
                        static_cast<unsigned long long>(s->logSeq), s->lateUnderWay, s->instanceId);
        }
        return 0;
    }
    uint32_t index;
    // The order of the tests matters: index has no value until Number succeeds, and a null card
    // ends the command before anything is locked.
    if (a.empty() || !Number(a[0], index) || !store.Card(index)) {
        std::cerr << "qrx4sim-ctl: no such card\n";
        return 2;
    }
    QRX4SimCardState* s = store.Card(index);
    // Held until Run returns, so reading, changing and printing happen as one step. Requests of
    // the running program to this card wait meanwhile, since the driver takes the same lock.
    QRX4SimStore::Lock lock(s);
    QRX4SimCard card(s);
    uint32_t reg = 0, value = 0, tag = 0;
    if (cmd == "peek" && a.size() == 2 && Number(a[1], reg)) {
        value = card.Peek(reg);
        std::printf("%u (0x%x) = 0x%08x (%u)\n", reg, reg, value, value);
        return 0;
    }
    if (cmd == "poke" && a.size() == 3 && Number(a[1], reg) && Number(a[2], value)) {
        card.Poke(reg, value);
        return 0;
    }
    // Here and in poke-bank, tag carries the bank value, not a four-character tag.
    if (cmd == "peek-bank" && a.size() == 3 && Number(a[1], reg) && Number(a[2], tag)) {
        value = card.PeekBanked(reg, tag);
        std::printf("%u (0x%x) bank %u = 0x%08x (%u)\n", reg, reg, tag, value, value);
        return 0;
    }
    if (cmd == "poke-bank" && a.size() == 4 && Number(a[1], reg) && Number(a[2], tag) && Number(a[3], value)) {
        card.PokeBanked(reg, tag, value);
        return 0;
    }
    if (cmd == "vdata" && a.size() == 1) {
        for (const QRX4SimVDataSlot& v : s->vdata)
            if (v.used)
                std::printf("'%s' 0x%08x %u bytes\n", TagText(v.tag).c_str(), v.tag, v.size);
        return 0;
    }
    if (cmd == "vdata-dump" && a.size() == 2 && Tag(a[1], tag)) {
        std::vector<uint8_t> bytes;
        if (!card.GetVirtualData(tag, bytes)) {
            std::cerr << "qrx4sim-ctl: no block '" << a[1] << "'\n";
            return 1;
        }
        std::printf("%s\n", Hex(bytes.data(), uint32_t(bytes.size())).c_str());
        return 0;
    }
    // Two digits make a byte, so an odd length is refused. "0aff" stores 0x0A and 0xFF.
    if (cmd == "vdata-set" && a.size() == 3 && Tag(a[1], tag) && a[2].size() % 2 == 0) {
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i < a[2].size(); i += 2) {
            uint32_t b;
            // Bytes collect in a local vector first, so a bad pair ends the command with the
            // stored block unchanged.
            if (!Number("0x" + a[2].substr(i, 2), b))
                return 2;
            bytes.push_back(uint8_t(b));
        }
        return card.SetVirtualData(tag, bytes.data(), uint32_t(bytes.size())) ? 0 : 1;
    }
    if (cmd == "log" && a.size() <= 2) {
        uint32_t count = 20;
        if (a.size() == 2 && !Number(a[1], count))
            return 2;
        // first is the number just before the first entry printed: with 100 requests logged and a
        // count of 20 it is 80, and the loop prints 81 to 100.
        uint64_t first = s->logSeq > count ? s->logSeq - count : 0;
        // The log is a ring, so older entries have been overwritten. Without this limit a large
        // count would print newer entries in place of the lost ones.
        if (s->logSeq > kQRX4SimLogEntries && first < s->logSeq - kQRX4SimLogEntries)
            first = s->logSeq - kQRX4SimLogEntries;
        for (uint64_t seq = first + 1; seq <= s->logSeq; ++seq) {
            // Sequence numbers start at 1, so number 1 sits in slot 0.
            const QRX4SimLogEntry& e = s->log[(seq - 1) % kQRX4SimLogEntries];
            std::string detail;
            // A register request has its flags at byte 20 and then register, value, mask and shift
            // from byte 24 to 39, so all 40 bytes must have been kept. memcpy avoids unaligned
            // reads.
            if (e.code == QRX4ControlCode(kQRX4RequestRegister) && e.copied >= 40) {
                uint32_t w[4];
                std::memcpy(w, e.data + 24, 16);
                uint32_t flags;
                std::memcpy(&flags, e.data + 20, 4);
                std::ostringstream os;
                os << (flags == 1 ? " read" : " write") << " reg=" << w[0];
                if (w[0] > 0xFFFF)
                    os << "(0x" << std::hex << w[0] << std::dec << ")";
                os << " val=0x" << std::hex << w[1]
                   << " msk=0x" << w[2] << std::dec << " shf=" << w[3];
                detail = os.str();
            } else if (e.code == QRX4ControlCode(kQRX4RequestMessage) && e.copied >= 8) {
                uint32_t type;
                std::memcpy(&type, e.data + 4, 4);
                detail = " '" + TagText(type) + "'";
            }
            // The temporary error string lives until the whole printf call ends, which makes its
            // c_str() usable here.
            std::printf("#%llu pid=%u code=0x%06x in=%u out=%u %s%s%s\n  %s\n", static_cast<unsigned long long>(e.seq),
                        e.pid, e.code, e.inLength, e.outLength, e.result ? "ok" : "refused",
                        e.result ? "" : (" error=" + std::to_string(e.error)).c_str(), detail.c_str(),
                        Hex(e.data, e.copied).c_str());
        }
        return 0;
    }
    if (cmd == "sdp" && a.size() == 1) {
        for (const QRX4SimSdpSlot& f : s->sdp)
            if (f.used)
                std::printf("%s %u bytes\n", f.name, f.length);
        return 0;
    }
    if (cmd == "sdp-print" && a.size() == 2) {
        for (const QRX4SimSdpSlot& f : s->sdp)
            if (f.used && a[1] == f.name) {
                // The stored length decides how much is written, not a terminating zero.
                std::fwrite(f.text, 1, f.length, stdout);
                return 0;
            }
        std::cerr << "qrx4sim-ctl: no SDP file '" << a[1] << "'\n";
        return 1;
    }
    if (cmd == "link" && a.size() == 3 && Number(a[1], value) && (value == 1 || value == 2) &&
        (a[2] == "up" || a[2] == "down")) {
        // Port 1 is bit 30 (0x40000000) and port 2 is bit 31 (0x80000000). The other bits of the
        // register are read and written back unchanged.
        const uint32_t bit = 1u << (29 + value);
        uint32_t state = card.Peek(kRegLinkState);
        card.Poke(kRegLinkState, a[2] == "up" ? (state | bit) : (state & ~bit));
        return 0;
    }
    if (cmd == "rx-push" && a.size() >= 2) {
        // Words enter the FIFO as they are parsed, so those before a bad word stay there.
        for (size_t i = 1; i < a.size(); ++i) {
            if (!Number(a[i], value))
                return 2;
            card.PushReceiveWord(value);
        }
        return 0;
    }
    if (cmd == "tx-pop" && a.size() == 1) {
        while (card.PopTransmitWord(value))
            std::printf("0x%08x\n", value);
        return 0;
    }
    if (cmd == "reboot" && a.size() == 1) {
        // Readiness counts from this time. Stored registers, data blocks, SDP files and the log
        // are not touched here; for the FIFOs, zeroing head and count is enough to drop their
        // words.
        s->bootMs = QRX4SimCard::NowMs();
        s->lockHeld = 0;
        s->lockPid = 0;
        s->txFifo.head = s->txFifo.count = 0;
        s->rxFifo.head = s->rxFifo.count = 0;
        return 0;
    }
    if (cmd == "agent" && a.size() == 2 && (a[1] == "on" || a[1] == "off")) {
        QRX4SimSetAgent(s, a[1] == "on");
        return 0;
    }
    if (cmd == "fault")
        return Fault(s, std::vector<std::string>(a.begin() + 1, a.end()));
    if (cmd == "mcu") {
        std::string output;
        // The output is printed whether or not the command succeeded, and a nonzero code adds the
        // usage text.
        const int rc = QRX4SimMcu::Control(s, std::vector<std::string>(a.begin() + 1, a.end()), output);
        std::fputs(output.c_str(), stdout);
        if (rc)
            std::cerr << kUsage;
        return rc;
    }
    std::cerr << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string statePath, configPath;
    const char* env = std::getenv("VYX_QRX4_SIM_CONFIG");
    if (env)
        configPath = env;
    // Options count only before the command, and a repeated one overrides the earlier, as --config
    // overrides the environment. An option without a value stays in args and ends up as an unknown
    // command.
    while (args.size() >= 2 && (args[0] == "--state" || args[0] == "--config")) {
        (args[0] == "--state" ? statePath : configPath) = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty() || args[0] == "-h" || args[0] == "--help") {
        std::cerr << kUsage;
        return args.empty() ? 2 : 0;
    }
    std::string error;
    // A state file named directly wins, and then the configuration is not even read.
    if (statePath.empty()) {
        QRX4SimConfig config;
        if (configPath.empty() || !QRX4SimConfig::Load(configPath, config, error)) {
            std::cerr << "qrx4sim-ctl: " << (configPath.empty() ? "no --state and no VYX_QRX4_SIM_CONFIG" : error)
                      << "\n";
            return 2;
        }
        // Cards kept only in the memory of another process cannot be reached from here, so a
        // shared file is required.
        if (config.stateFile.empty()) {
            std::cerr << "qrx4sim-ctl: the configuration keeps its cards in-process (no \"stateFile\")\n";
            return 2;
        }
        statePath = config.stateFile;
    }
    QRX4SimStore store;
    if (!store.AttachFile(statePath, error)) {
        std::cerr << "qrx4sim-ctl: " << error << "\n";
        return 1;
    }
    const std::string cmd = args[0];
    return Run(store, cmd, std::vector<std::string>(args.begin() + 1, args.end()));
}
