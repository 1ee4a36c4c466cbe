#ifndef LIBVYXRETAIL_SRC_R2PREFS_H
#define LIBVYXRETAIL_SRC_R2PREFS_H

#include "libvyxretail/src/r2prefssettings.h"
#include "vyxbase/persistence/vyxpersistencetype.h"

#include "vyxqrx4/src/devices/qrx4deviceids.h"
#include "vyxqrx4/src/vocab/qrx4videodefines.h"

#include <cstdint>
#include <string>
#include <vector>

class CQRX4Card;
class VYXPersistence;

// The device settings of one card: typed values in the persistence store under
// "com.vyx.devicesettings" for the card's model and serial number, and the ST 2110 records
// mirrored into the card's virtual data for the agent service. Every read has a default from
// the settings record, so a caller always gets a value. No lock: GUI thread only, but for
// IsCardOpen, deviceId() and card(), which only read.
class R2Prefs {
public:
    static const uint32_t kTextBufferSize = 4096;

    R2Prefs();
    ~R2Prefs();

    // Releases the current card, binds the given one (opened at the index; the result of
    // the open is not looked at) and points the store at its database. With ownsCard the
    // store deletes the card when it lets it go.
    // The Set* writes and RequestStreamRefresh return false when anything of them failed (the
    // machine-wide store is read-only, the store or the card refused it); lastError says what.
    const std::string& lastError() const { return mLastError; }
    void SetCard(CQRX4Card* card, QRX4DeviceID deviceId, int32_t deviceIndex, bool ownsCard = true);
    void ReleaseCard();
    bool IsCardOpen() const;
    CQRX4Card* card() const { return mCard; }
    QRX4DeviceID deviceId() const { return mDeviceId; }
    int32_t deviceIndex() const { return mDeviceIndex; }
    const std::string& appId() const { return mAppId; }
    const std::string& deviceType() const { return mDeviceType; }
    const std::string& deviceNumber() const { return mDeviceNumber; }
    bool usesSystemStore() const { return mUseSystemStore; }

    // Selects the user's (writable) or the machine-wide (read-only) database. A damaged user
    // database is reported and moved aside; when the move fails it stays where it is. A
    // refused store (another user's folder or file) is reported and left alone.
    void SetPreferencePath(bool useSystemStore);
    // What the selections found worth telling since the last call (a refused store, a damaged
    // one moved aside), each once; the list is emptied.
    std::vector<std::string> takeStoreReports();
    // What they changed that is no failure (a store others could read, narrowed to its user),
    // each once; the list is emptied.
    std::vector<std::string> takeStoreNotices();
    // Whether the last read got no answer from the store because another process holds it
    // locked (the value read is then the default, not the store's).
    bool storeWasBusy() const;
    // Whether any read since the last call got no answer for that reason (its value was the
    // default); cleared. What is decided from such a read decides from what the store never said.
    bool takeBusyRead();
    // Fills the settings record once from the machine-wide database, then switches to the
    // user's. Later calls do nothing.
    void loadAll();
    const R2PrefsSettings& settings() const { return mSettings; }

    int32_t GetInt(const char* key, int32_t defaultValue);
    double GetDouble(const char* key, double defaultValue);
    // True when the store has a blob of at most size bytes; otherwise min(size, defaultSize)
    // default bytes go to the destination (when given) and the result is false. A longer
    // stored blob counts as absent and nothing of it is copied.
    bool GetBlob(const char* key, void* destination, uint32_t size, const void* defaultBytes,
                 uint32_t defaultSize);
    // Dropped while the machine-wide store is in use; a failed store is not reported.
    bool SetInt(const char* key, int32_t value);
    bool SetBlob(const char* key, const void* bytes, uint32_t size);

    // Records: from the card's virtual data when fromCard is set and the card is open, else
    // from the store; false with the settings record's image when neither had it. The typed
    // calls and the one for any record kind read and write the same way.
    bool GetIpConfig2110(IpConfig2110Record& record, bool fromCard = false);
    bool GetIpConfigNetwork2110(IpConfigNetwork2110& record, bool fromCard = false);
    bool GetIpConfigReceiveVideo2110(IpConfigReceiveVideo2110& record, bool fromCard = false);
    bool GetIpConfigReceiveAudio2110(IpConfigReceiveAudio2110& record, bool fromCard = false);
    bool GetIpConfigReceiveAnc2110(IpConfigReceiveAnc2110& record, bool fromCard = false);
    bool GetIpConfigTransmitVideo2110(IpConfigTransmitVideo2110& record, bool fromCard = false);
    bool GetIpConfigTransmitAudio2110(IpConfigTransmitAudio2110& record, bool fromCard = false);
    bool GetIpConfigTransmitAnc2110(IpConfigTransmitAnc2110& record, bool fromCard = false);
    // To the open card's virtual data (result not looked at), then to the store.
    bool SetIpConfig2110(const IpConfig2110Record& record);
    bool SetIpConfigReceiveVideo2110(const IpConfigReceiveVideo2110& record);
    bool SetIpConfigReceiveAudio2110(const IpConfigReceiveAudio2110& record);
    bool SetIpConfigReceiveAnc2110(const IpConfigReceiveAnc2110& record);
    bool SetIpConfigTransmitVideo2110(const IpConfigTransmitVideo2110& record);
    bool SetIpConfigTransmitAudio2110(const IpConfigTransmitAudio2110& record);
    bool SetIpConfigTransmitAnc2110(const IpConfigTransmitAnc2110& record);

    // Received SDP bookkeeping per receiver entry, card stream and active link; store only.
    // The SDP entry holds what the caller puts there (the bridge keeps a file path in it).
    // The calls naming the kind as an argument are the ones the named calls make.
    bool GetIpConfigReceiveIsSdp2110(R2PrefsStreamKind kind, int entry, int stream, int link);
    bool SetIpConfigReceiveIsSdp2110(R2PrefsStreamKind kind, int entry, int stream, int link, bool isSdp);
    bool GetIpConfigReceiveSdp2110(R2PrefsStreamKind kind, std::string& text, int entry, int stream, int link);
    bool SetIpConfigReceiveSdp2110(R2PrefsStreamKind kind, const std::string& text, int entry, int stream,
                                   int link);
    bool GetIpConfigReceiveIsSdpVideo2110(int entry, int stream, int link);
    bool GetIpConfigReceiveIsSdpAudio2110(int entry, int stream, int link);
    bool GetIpConfigReceiveIsSdpAnc2110(int entry, int stream, int link);
    bool SetIpConfigReceiveIsSdpVideo2110(int entry, int stream, int link, bool isSdp);
    bool SetIpConfigReceiveIsSdpAudio2110(int entry, int stream, int link, bool isSdp);
    bool SetIpConfigReceiveIsSdpAnc2110(int entry, int stream, int link, bool isSdp);
    // False, with the settings record's text, when the store has none of at most 4,096 bytes.
    bool GetIpConfigReceiveSdpVideo2110(std::string& text, int entry, int stream, int link);
    bool GetIpConfigReceiveSdpAudio2110(std::string& text, int entry, int stream, int link);
    bool GetIpConfigReceiveSdpAnc2110(std::string& text, int entry, int stream, int link);
    bool SetIpConfigReceiveSdpVideo2110(const std::string& text, int entry, int stream, int link);
    bool SetIpConfigReceiveSdpAudio2110(const std::string& text, int entry, int stream, int link);
    bool SetIpConfigReceiveSdpAnc2110(const std::string& text, int entry, int stream, int link);

    // Sets bit (stream mod 32) of the stream-refresh virtual register of the open card.
    bool RequestStreamRefresh(uint32_t stream);
    QRX4VideoFormat GetVideoFormat(bool fromCard = false);
    QRX4VideoFormat GetCurrentVideoFormat(bool fromCard = false);

private:
    R2Prefs(const R2Prefs&) = delete;
    R2Prefs& operator=(const R2Prefs&) = delete;

    void report(const std::string& text);
    void notice(const std::string& text);
    // GetValue, noting a read another process kept from an answer.
    bool readValue(const char* key, void* value, VYXPersistenceType type, int32_t capacity = 0);
    bool storeValue(const char* key, const void* bytes, VYXPersistenceType type, int32_t size);
    // GetBlob of a text key into the text buffer; the text up to its first zero byte.
    bool getText(const std::string& key, std::string& text, const std::string& defaultText);
    void readReceivedSdpKeys();

    CQRX4Card* mCard;
    std::string mAppId;
    std::string mDeviceType;
    std::string mDeviceNumber;
    bool mUseSystemStore;
    bool mOwnsCard;
    R2PrefsSettings mSettings;
    QRX4DeviceID mDeviceId;
    int32_t mDeviceIndex;
    VYXPersistence* mPersistence; // owned
    bool mLoaded;
    bool mBusyRead = false;
    std::string mLastError;
    std::vector<std::string> mStoreReports;
    std::vector<std::string> mStoreNotices;
    char mTextBuffer[kTextBufferSize];
};

#endif
