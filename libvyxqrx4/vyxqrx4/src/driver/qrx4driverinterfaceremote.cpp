// The driver interface's remote devices: opening by device specifier, the
// remote client's texts, and the transfer and streaming requests that the
// base hands to the client.

#include "vyxqrx4/src/driver/qrx4driverinterface.h"

#include <atomic>
#include <sstream>

#include "vyxbase/system/vyxtime.h"
#include "vyxbase/vyxlog.h"
#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/card/qrx4devicescanner.h"
#include "vyxqrx4/src/driver/records/qrx4autocirculatecommand.h"
#include "vyxqrx4/src/plugins/devicelocatorparser.h"
#include "vyxqrx4/src/plugins/qrx4nubaccess.h"
#include "vyxqrx4/src/plugins/qrx4rpcclientapi.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"

namespace {

// The sockets library is process-wide; this platform has nothing to start,
// the flag only keeps the once-per-process rule of the open.
std::atomic<bool> gSocketsStarted{false};

// Collects what the client prints into a string, so CloseRemote can take the text at a fixed
// moment and log it later.
std::string Printed(const QRX4RPCClientAPI& client) {
    std::ostringstream text;
    client.Print(text);
    return text.str();
}

}  // namespace

// Parses the specifier, then takes one of two paths. A local scheme opens a card on this machine
// in this same object and leaves fRemoteClient null; any other scheme creates a client, connects
// it and proves the link by reading the board ID.
bool CQRX4DriverInterface::OpenRemote(const std::string& deviceSpecifier) {
    gSocketsStarted.store(true);
    fRemoteClient = nullptr;  // the Close before every open has deleted any earlier one
    DeviceLocatorParser parser(deviceSpecifier);
    if (!parser.Errors().empty()) {
        VYX_LOG(DriverInterface, Error,
                LogText("CQRX4DriverInterface::OpenRemote",
                        "Bad device specification '" + deviceSpecifier + "': " + parser.Errors().front()));
        return false;
    }
    if (parser.IsLocalScheme()) {
        // IsOpen is asked as well, so a true result from the open call alone is not enough.
        if (OpenLocalBySpecifier(parser) && IsOpen())
            return true;
        VYX_LOG(DriverInterface, Error,
                LogText("CQRX4DriverInterface::OpenRemote", "Failed to open " + parser.InfoString()));
        return false;
    }
    VYX_LOG(DriverInterface, Debug, LogText("CQRX4DriverInterface::OpenRemote", "Opening " + parser.InfoString()));
    ParamMap params = parser.Results();
    // The plug-in reference is handed over along with the parameters because the client's code
    // must stay loaded for as long as the client exists.
    fRemoteClient = QRX4RPCClientAPI::CreateClient(params, *fRemotePlugin);
    if (!fRemoteClient)
        return false;
    // A client may come back from creation already connected, and then no second connect is made.
    // The connect result is not looked at; the board ID read below decides whether the open
    // worked.
    if (!fRemoteClient->IsConnected())
        fRemoteClient->QRX4Connect();
    uint32_t id = 0;
    // With fRemoteClient set, this read tests the connection from end to end. _boardID changes
    // only when the read succeeds, and a failed read forces id to 0 so that the test below rejects
    // it.
    if (ReadRegister(kRegBoardID, id))
        _boardID = QRX4DeviceID(id);
    else
        id = 0;
    // An ID of all zeros or all ones is not accepted as a card, even when the read itself reported
    // success.
    fOpened = id != 0 && id != 0xFFFFFFFF;
    if (!fOpened)
        VYX_LOG(DriverInterface, Error,
                LogText("CQRX4DriverInterface::OpenRemote", "Failed to open '" + deviceSpecifier + "'"));
    return fOpened;
}

// Returns false when there is no client to close, though fOpened is cleared in that case too. With
// a client it returns true even if the disconnect fails: the failure is only logged, and the
// client is deleted either way.
bool CQRX4DriverInterface::CloseRemote() {
    if (!fRemoteClient) {
        fOpened = false;
        return false;
    }
    // Printing calls into the plug-in: it happens before and after the
    // disconnect whether or not the unit is on, so it stays out of the lines.
    const std::string closing = Printed(*fRemoteClient);
    VYX_LOG(DriverInterface, Debug, LogText("CQRX4DriverInterface::CloseRemote", "Closing remote: " + closing));
    const bool disconnected = fRemoteClient->QRX4Disconnect();
    const std::string closed = Printed(*fRemoteClient);
    if (disconnected)
        VYX_LOG(DriverInterface, Info, LogText("CQRX4DriverInterface::CloseRemote", "Remote closed: " + closed));
    else
        VYX_LOG(DriverInterface, Error,
                LogText("CQRX4DriverInterface::CloseRemote", "Remote close (QRX4Disconnect) failed: " + closed));
    // Must come after the last use of the client, including the second print above.
    DeleteRemoteClient();
    fOpened = false;
    return true;
}

std::string CQRX4DriverInterface::GetRemoteClientText() const {
    return fRemoteClient ? fRemoteClient->GetRemoteClientText() : std::string();
}

ParamMap CQRX4DriverInterface::GetConnectParams() const {
    return fRemoteClient ? fRemoteClient->GetConnectParams() : ParamMap();
}

std::string CQRX4DriverInterface::GetDescription() {
    if (!IsRemote())
        return std::string();
    const std::string description = fRemoteClient->GetDescription();
    if (!description.empty())
        return description;
    const ParamMap params = GetConnectParams();
    std::string joined;
    // Puts the separator before each part except the first, so absent parameters leave no stray
    // commas.
    auto add = [&joined](const std::string& part) { joined += (joined.empty() ? "" : ", ") + part; };
    if (params.HasKey("LongName"))
        add("\"" + params.GetValue("LongName") + "\" plugin");
    if (params.HasKey("Description"))
        add(params.GetValue("Description"));
    if (params.HasKey("Copyright"))
        add(params.GetValue("Copyright"));
    else if (params.HasKey("Vendor"))
        add(params.GetValue("Vendor"));
    return joined;
}

// Acts as a filter in front of the client: a command outside the listed cases fails here and is
// never sent. The record is passed on by reference.
bool CQRX4DriverInterface::AutoCirculate(QRX4AutoCirculateCommand& command) {
    if (!fRemoteClient)
        return false;
    switch (command.command) {
    case QRX4AutoCirculateCommand::kInit:
    case QRX4AutoCirculateCommand::kStart:
    case QRX4AutoCirculateCommand::kStop:
    case QRX4AutoCirculateCommand::kPauseResume:
    case QRX4AutoCirculateCommand::kGetStatus:
    case QRX4AutoCirculateCommand::kFlush:
    case QRX4AutoCirculateCommand::kAbort:
    case QRX4AutoCirculateCommand::kSetActiveFrame:
        return fRemoteClient->AutoCirculate(command);
    default:
        return false;
    }
}

// Unsegmented form: the view spans the whole byteCount, and the segment count and both pitches are
// passed as 0.
bool CQRX4DriverInterface::DmaTransfer(uint32_t engine, bool isRead, uint32_t frame, const void* hostBuffer,
                                       uint32_t cardOffset, uint32_t byteCount, bool synchronous) {
    if (!fRemoteClient)
        return false;
    QRX4ByteBuffer view(hostBuffer, byteCount);
    return fRemoteClient->DmaTransfer(engine, isRead, frame, view, cardOffset, 0, 0, 0, synchronous);
}

// Segmented form: the segment count and both pitches go to the client unchanged.
bool CQRX4DriverInterface::DmaTransfer(uint32_t engine, bool isRead, uint32_t frame, const void* hostBuffer,
                                       uint32_t cardOffset, uint32_t bytesPerSegment, uint32_t segmentCount,
                                       uint32_t hostPitch, uint32_t cardPitch, bool synchronous) {
    if (!fRemoteClient)
        return false;
    QRX4ByteBuffer view(hostBuffer, bytesPerSegment);
    return fRemoteClient->DmaTransfer(engine, isRead, frame, view, cardOffset, segmentCount, hostPitch, cardPitch,
                                      synchronous);
}

// Fails with or without a client and leaves the peer-to-peer pointer untouched.
bool CQRX4DriverInterface::DmaTransfer(uint32_t, uint32_t, bool, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                       uint32_t, CHANNEL_P2P_STRUCT*&) {
    return false;  // no remote peer-to-peer
}

// Being virtual, this also lets an override change the pause between claim tries in the stream
// acquire methods.
int CQRX4DriverInterface::SleepMs(int32_t milliseconds) const {
    VYXTime::Sleep(milliseconds);
    return 0;
}

// Turns a serial number, model name or device ID into a device index by scanning, then opens that
// index in this object. A specifier that already gives an index needs no scan.
bool CQRX4DriverInterface::OpenLocalBySpecifier(const DeviceLocatorParser& parser) {
    const ParamMap results = parser.Results();
    // The scanner opens a temporary card, then this object opens the same
    // index while the temporary is still open: no exclusive opens here.
    CQRX4Card temporary;
    CQRX4DeviceScanner scanner;
    bool found = false;
    // The order sets the priority when several keys are present: serial, model, ID, index. Only
    // the first key found is tried, so a serial that matches no card fails even if an index was
    // given too.
    if (results.HasKey("DeviceSerial"))
        found = scanner.OpenBySerial(parser.DeviceSerial(), temporary);
    else if (results.HasKey("DeviceModel"))
        found = scanner.OpenByName(results.GetValue("DeviceModel"), temporary);
    else if (results.HasKey("DeviceID"))
        found = scanner.OpenByDeviceID(QRX4DeviceID(parser.DeviceID()), temporary);
    else if (results.HasKey("DeviceIndex"))
        return Open(parser.DeviceIndex());
    // With none of the four keys present, found is still false and the open fails without touching
    // this object.
    return found && Open(temporary.GetDeviceIndex());
}
