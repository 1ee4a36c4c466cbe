/*
 * Fills a fake card with two network ports, then with the requested streams for each of formats 1
 * to 3, two legs apiece. Addresses and port numbers are computed from card, leg, format and
 * stream, so a test can predict them.
 */
#include "tests/nmos/harness/fakecard.h"

#include "tests/nmos/support/fakehw.h"

void configureFakeCard(FakeHW* hw, int card, int streams, bool dualPath)
{
    QList<NetworkInterfaceInfo> ports;
    for (int leg = 0; leg < 2; ++leg) {
        NetworkInterfaceInfo port;
        port.name = QStringLiteral("eth%1").arg(leg);
        port.macAddress = QStringLiteral("00-11-22-33-4%1-0%2").arg(card).arg(leg);
        // Appended in leg order, so a port's index in the list is its leg number.
        ports.append(port);
        hw->setSfpAddress(card, leg, QStringLiteral("192.168.10%1.%2").arg(leg).arg(10 + card));
    }
    hw->setInterfaces(card, ports);
    hw->setDeviceLabel(card, QStringLiteral("Card%1").arg(card));
    hw->setDeviceDescription(card, QStringLiteral("Ovra IP"));
    for (int format = 1; format <= 3; ++format) {
        for (int stream = 1; stream <= streams; ++stream) {
            for (int leg = 0; leg < 2; ++leg) {
                FakeHW::StreamParams p;
                // Format 2, stream 3 gives 5023. Formats share no port number up to ten streams;
                // the destination address differs in any case.
                const QString port = QString::number(5000 + format * 10 + stream);
                // No source address of its own: the fake answers the leg's
                // SFP address, the only one a card sends from.
                p.sourcePort = port;
                p.destinationIp = QStringLiteral("239.%1.%2.%3").arg(format).arg(leg).arg(stream);
                p.destinationPort = port;
                p.enabled = leg == 0 || dualPath;
                hw->setStreamParams(card, stream, format, leg, p);
            }
            // Does not depend on the format, so each outer pass sets the same value again.
            hw->setDualPath(card, stream, true, dualPath);
            // A receiver listens on one leg, as the card bridge answers.
            hw->setDualPath(card, stream, false, false);
            if (format == 2)
                hw->setAudioFormat(card, stream, 2, 1);
            // Formats 1, 2 and 3 get 96, 97 and 98, from RTP's dynamic range.
            hw->setPayloadType(card, stream, format, uint16_t(95 + format));
        }
    }
}
