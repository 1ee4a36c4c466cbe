#ifndef TESTS_ST2110_ST2110TRANSMITFIXTURE_H
#define TESTS_ST2110_ST2110TRANSMITFIXTURE_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "tests/st2110/st2110fixture.h"
#include "vyxqrx4/src/st2110/qrx4st2110settings.h"

// The SDP file the card's microcontroller keeps under name; empty when none.
inline std::string SimPushedSdp(const std::string& name) {
    std::string text;
    QRX4SimDriver::Instance().WithCard(0, [&](QRX4SimCard& c) {
        for (const QRX4SimSdpSlot& slot : c.State()->sdp)
            if (slot.used && name == slot.name)
                text.assign(slot.text, slot.length);
    });
    return text;
}

inline uint32_t SimPeekBanked(uint32_t reg, uint32_t bank) {
    uint32_t v = 0;
    QRX4SimDriver::Instance().WithCard(0, [&](QRX4SimCard& c) { v = c.PeekBanked(reg, bank); });
    return v;
}

// Keeps a generated SDP for the outside SDP checker that runs after these tests.
inline void KeepSdpForChecker(const std::string& name, const std::string& text) {
#ifdef ST2110_SDP_CHECK_DIR
    // Written aside and renamed: the checker never reads half a file.
    const std::string path = std::string(ST2110_SDP_CHECK_DIR) + "/" + name + ".sdp";
    const std::string part = path + ".part" + std::to_string(getpid());
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text;
        ASSERT_TRUE(out.good()) << "cannot keep " << name << " for the SDP checker";
    }
    ASSERT_EQ(0, std::rename(part.c_str(), path.c_str())) << "cannot keep " << name << " for the SDP checker";
#else
    (void)name;
    (void)text;
#endif
}

// The link addresses and PTP identity of the worked SDP example; the
// microcontroller resolves each link's gateway and one receiver on link 1.
inline std::string TransmitCardFields(const std::string& deviceId = "0x10646706") {
    return "\"deviceId\": \"" + deviceId +
           "\","
           "\"links\": [{\"ip\": \"192.168.1.10\", \"mask\": \"255.255.255.0\", \"gateway\": \"192.168.1.1\"},"
           "            {\"ip\": \"192.168.2.10\", \"mask\": \"255.255.255.0\", \"gateway\": \"192.168.2.1\"}],"
           "\"ptp\": {\"domain\": 127, \"clockIdentity\": \"001122fffe33445500000000000000aa\"},"
           "\"mcu\": {\"addresses\": [{\"ip\": \"192.168.1.1\", \"link\": 0, \"mac\": \"02:00:00:01:00:01\"},"
           "                          {\"ip\": \"192.168.2.1\", \"link\": 1, \"mac\": \"02:00:00:02:00:01\"},"
           "                          {\"ip\": \"192.168.1.77\", \"link\": 0, \"mac\": \"02:00:00:01:00:4d\","
           "                           \"pendingFirst\": true}]}";
}

// One transmit-capable IP card with a PTP clock frozen at a known session id.
class TransmitTest : public IpCardTest {
protected:
    void SetUp() override { UseCard(TransmitCardFields()); }
    void UseCard(const std::string& fields) {
        settings.reset();
        Configure(fields);
        settings.reset(new CQRX4St2110Settings(card.get()));
        FreezePtp(12345);
    }
    static void FreezePtp(uint64_t ns) {
        SimMcu([ns](QRX4SimMcuState& m) {
            m.ptpFrozen = 1;
            m.ptpFrozenNs = ns;
            m.ptpStepNs = 0;
        });
    }
    static void SetLinkUp(uint32_t link, bool up) {
        const uint32_t bit = link == 0 ? 0x40000000u : 0x80000000u;
        const uint32_t state = SimPeek(0x4001A);
        SimPoke(0x4001A, up ? state | bit : state & ~bit);
    }
    // Writes the stream and switches its links as the card bridge does.
    void Apply(uint32_t stream, const QRX4TransmitStreamSettings& tx, bool link1, bool link2) {
        ASSERT_TRUE(settings->WriteTransmitEnable(stream, false, false)) << settings->GetLastError();
        ASSERT_TRUE(settings->WriteTransmitStream(stream, tx)) << settings->GetLastError();
        ASSERT_TRUE(settings->WriteTransmitEnable(stream, link1, link2)) << settings->GetLastError();
    }
    static QRX4TransmitStreamSettings Video(uint32_t format) {
        QRX4TransmitStreamSettings tx;
        tx.remoteIP[0] = "239.10.20.30";
        tx.remoteIP[1] = "239.10.20.31";
        tx.localPort[0] = tx.localPort[1] = 5010;
        tx.remotePort[0] = 5000;
        tx.remotePort[1] = 5002;
        tx.payloadType = 96;
        tx.ssrc = 0x1234;
        tx.videoFormat = format;
        return tx;
    }
    static QRX4TransmitStreamSettings Audio(uint8_t channels) {
        QRX4TransmitStreamSettings tx;
        tx.remoteIP[0] = "239.10.21.1";
        tx.remoteIP[1] = "239.10.21.2";
        tx.remotePort[0] = tx.remotePort[1] = 5030;
        tx.payloadType = 97;
        tx.numAudioChannels = channels;
        return tx;
    }
    std::unique_ptr<CQRX4St2110Settings> settings;
};

#endif
