/*
 * Reads and writes one device's settings through a persistence store, and sends the ST 2110
 * records to the open card's virtual data as well. The constructor selects no database: SetCard,
 * SetPreferencePath or loadAll must run before the first read or write. Store reads go through
 * readValue, which marks reads lost to a lock, and fall back to the caller's default or to
 * mSettings. Store writes go through storeValue, which refuses them while the machine-wide store
 * is selected and leaves the reason in mLastError. loadAll fills mSettings from the machine-wide
 * store and then selects the user's, so those values become the later fallbacks. What a selection
 * finds wrong is queued until a take call empties the queue.
 */
#include "libvyxretail/src/r2prefs.h"

#include "libvyxretail/src/r2prefskeys.h"

#include "vyxbase/persistence/vyxpersistence.h"
#include "vyxbase/system/vyxsysteminfo.h"
#include "vyxbase/vyxlog.h"
#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/devices/qrx4devicenames.h"
#include "vyxqrx4/src/devices/qrx4supportedsets.h"
#include "vyxqrx4/src/vocab/qrx4virtualregisters.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// Held from construction or ReleaseCard until the next SetPreferencePath. The store is not given
// this id, since SetPreferencePath sets kAppId before SetParams.
const char* const kUnboundAppId = "com.vyx.Device";
const char* const kAppId = "com.vyx.devicesettings";
// Takes the place of the serial number when no card is bound, so that settings without a card
// still have a database of their own.
const char* const kNoSerial = "00000000";

// SQLite results for a damaged file: corrupt, cannot open, not a database.
bool isDamagedStore(int32_t code)
{
    // A match lets SetPreferencePath move the file aside, so codes that can pass by themselves
    // must stay out: a busy store (5) gives false and its file is left in place.
    return code == 11 || code == 14 || code == 26;
}

// A fresh home has no user store folder, and the store does not make one: every write
// would fail.
void makeUserStoreFolder()
{
    VYXSystemInfo info(VYX_SystemInfoMemoryUnit_Megabytes, VYX_SystemInfoSection_Path);
    std::string folder;
    // Without a known path there is nothing to make; the caller goes on and selects the store all
    // the same.
    if (info.GetValue(VYX_SystemInfoTag_Path_UserPersistenceStore, folder) != VYX_STATUS_SUCCESS
        || folder.empty())
        return;
    // Made for this user alone, whatever the umask: a folder others can write is refused.
    std::error_code error;
    // Gathered from the leaf upwards and made in reverse, because create_directory makes one level
    // at a time. If /data exists and /data/a/b is wanted, the list is b, a and the second loop
    // makes a, then b.
    std::vector<std::filesystem::path> missing;
    std::filesystem::path leaf = std::filesystem::path(folder).lexically_normal();
    // A path ending in a slash has an empty file name. Its parent is the same folder without the
    // slash, so the folder would otherwise be listed twice.
    if (!leaf.has_filename())
        leaf = leaf.parent_path();
    for (std::filesystem::path p = leaf; !p.empty() && !std::filesystem::exists(p, error); p = p.parent_path()) {
        missing.push_back(p);
        // The root is its own parent; without this stop the loop would not end when even the root
        // is not found. A relative path ends with an empty parent instead.
        if (p == p.parent_path())
            break;
    }
    for (auto made = missing.rbegin(); made != missing.rend() && !error; ++made) {
        std::filesystem::create_directory(*made, error);
        if (!error)
            std::filesystem::permissions(*made, std::filesystem::perms::owner_all, error);
    }
    // A failure is logged and goes no further: SetPreferencePath still selects the store, and
    // FileIsValid then gives the verdict.
    if (error)
        VYX_LOG(ServiceGeneric, Notice,
                "VYXAgent: R2Prefs::SetPreferencePath: cannot create the store folder '" + folder
                    + "': " + error.message());
}

} // namespace

R2Prefs::R2Prefs()
    : mCard(nullptr),
      mAppId(kUnboundAppId),
      mUseSystemStore(false),
      mOwnsCard(true),
      mDeviceId(QRX4DeviceID(0)),
      mDeviceIndex(-1),
      mPersistence(new VYXPersistence),
      mLoaded(false)
{
    std::memset(mTextBuffer, 0, sizeof mTextBuffer);
}

R2Prefs::~R2Prefs()
{
    // Deletes the card only if it is owned, while the store object always belongs to this one.
    ReleaseCard();
    delete mPersistence;
}

void R2Prefs::SetCard(CQRX4Card* card, QRX4DeviceID deviceId, int32_t deviceIndex, bool ownsCard)
{
    // Must come before the new values are set: ReleaseCard decides by the old mOwnsCard whether to
    // delete the old card, and it zeroes mDeviceId. An owned card that is already bound must not
    // be passed in again, since it is deleted here.
    ReleaseCard();
    mOwnsCard = ownsCard;
    mDeviceId = deviceId;
    mDeviceIndex = deviceIndex;
    mCard = card;
    if (mCard)
        (void)mCard->Open(uint16_t(deviceIndex)); // a closed card is seen by IsCardOpen
    // Comes last because the database is chosen by the device id and by the serial number read
    // from the card just opened. The store choice made earlier stays in force for the new card.
    SetPreferencePath(mUseSystemStore);
}

void R2Prefs::ReleaseCard()
{
    // The members are cleared before the delete, so nothing here points at a card that is gone. A
    // second call finds null and deletes nothing. The store keeps the database selected last until
    // the next SetPreferencePath.
    CQRX4Card* card = mCard;
    mCard = nullptr;
    mAppId = kUnboundAppId;
    mDeviceId = QRX4DeviceID(0);
    if (card && mOwnsCard)
        delete card;
}

bool R2Prefs::IsCardOpen() const
{
    // No card counts as a closed one, so callers need no null check of their own before they use
    // mCard.
    return mCard && mCard->IsOpen();
}

// Turns the device id, the serial number and the store choice into store parameters, then checks
// the file they lead to. The user's store may be given a folder, narrowed or moved aside on the
// way; the machine-wide one is checked and otherwise left as it is.
void R2Prefs::SetPreferencePath(bool useSystemStore)
{
    mDeviceType = QRX4DeviceIDToString(mDeviceId, true);
    mDeviceNumber = kNoSerial;
    if (mCard) {
        std::string serial;
        (void)mCard->GetSerialNumberString(serial);
        mDeviceNumber = serial;
    }
    mAppId = kAppId;
    mUseSystemStore = useSystemStore;
    // Has to come before the checks below, so that a first run finds a folder to work in.
    if (!useSystemStore)
        makeUserStoreFolder();
    mPersistence->SetParams(mAppId, mDeviceType, mDeviceNumber, useSystemStore);
    std::string narrowed;
    // Done before the validity check and for the user's store alone. It goes to the notices, not
    // the reports, because a narrowed store works as before.
    if (!useSystemStore && mPersistence->NarrowModes(narrowed))
        notice("device settings store was readable by others, now by its user alone: " + narrowed);

    int32_t code = 0;
    std::string text;
    if (mPersistence->FileIsValid(code, text))
        return;
    std::string path;
    mPersistence->GetPath(path);
    // Tested before the machine-wide exit, so a refusal is reported for either store, and before
    // the damage test, so a refused file is not moved.
    if (code == -2) {
        report("device settings store refused: " + text + "; its defaults are used");
        return;
    }
    if (useSystemStore)
        return;
    VYX_LOG(ServiceGeneric, Notice,
            "VYXAgent: R2Prefs::SetPreferencePath: persistence db err: " + std::to_string(code) + " '" + text
                + "', path: '" + path + "'");
    // Other failures, such as a lock held by another process, are logged and the file stays where
    // it is.
    if (!isDamagedStore(code))
        return;
    VYX_LOG(ServiceGeneric, Notice,
            "VYXAgent: R2Prefs::SetPreferencePath: persistence db err: removing old file to repair db");
    // Moved aside, never deleted: a failed move leaves the file and reads use the defaults.
    std::string backup;
    // The backup name is filled in by the call and used in the report below, so the user can find
    // the old settings.
    if (!mPersistence->DeletePrefFile(true, &backup)) {
        VYX_LOG(ServiceGeneric, Notice,
                "VYXAgent: R2Prefs::SetPreferencePath: persistence db err: backup failed, file kept at '" + path + "'");
        report("device settings store '" + path + "' is damaged (" + text + ") and could not be moved aside");
        return;
    }
    report("device settings store '" + path + "' was damaged (" + text + "): moved aside to '" + backup +
           "', a new one is made");
}

// Queues a text unless the same one is waiting already, so repeated selections of one bad store
// give one report. After takeStoreReports has emptied the list, the same text can be queued again.
void R2Prefs::report(const std::string& text)
{
    if (std::find(mStoreReports.begin(), mStoreReports.end(), text) == mStoreReports.end())
        mStoreReports.push_back(text);
}

// Works as report does, on a list of its own, so that a caller can tell a change that did no harm
// from a failure.
void R2Prefs::notice(const std::string& text)
{
    if (std::find(mStoreNotices.begin(), mStoreNotices.end(), text) == mStoreNotices.end())
        mStoreNotices.push_back(text);
}

std::vector<std::string> R2Prefs::takeStoreNotices()
{
    std::vector<std::string> notices;
    // The swap with an empty list hands over the texts and clears the member in one step.
    notices.swap(mStoreNotices);
    return notices;
}

bool R2Prefs::storeWasBusy() const
{
    // SQLite puts the primary result in the low eight bits: 261 is 5 + 256, a special case of
    // busy, and the mask turns it back into 5.
    const int32_t failure = mPersistence->ReadFailure() & 0xff;  // extended codes keep the primary low
    return failure == 5 || failure == 6;                         // SQLITE_BUSY, SQLITE_LOCKED
}

// One mark serves all reads since the last call. To judge a group of reads, call this once before
// them to drop an older mark and once after them.
bool R2Prefs::takeBusyRead()
{
    const bool busy = mBusyRead;
    mBusyRead = false;
    return busy;
}

// The way to the store for all typed reads. The capacity counts for blobs, where it is the size of
// the destination; ints and doubles leave it at 0.
bool R2Prefs::readValue(const char* key, void* value, VYXPersistenceType type, int32_t capacity)
{
    if (mPersistence->GetValue(key, value, type, capacity))
        return true;
    // The failure is asked for at once, while it is still that of this read. The mark is only ever
    // added to here: a later read that succeeds must not hide an earlier one that got no answer.
    mBusyRead = mBusyRead || storeWasBusy();
    return false;
}

std::vector<std::string> R2Prefs::takeStoreReports()
{
    std::vector<std::string> reports;
    reports.swap(mStoreReports);
    return reports;
}

int32_t R2Prefs::GetInt(const char* key, int32_t defaultValue)
{
    int32_t value = 0;
    // The default stands for a missing key and for a failed read alike; takeBusyRead tells whether
    // a lock was the cause.
    return readValue(key, &value, VYX_PersistenceType_Int) ? value : defaultValue;
}

double R2Prefs::GetDouble(const char* key, double defaultValue)
{
    double value = 0;
    return readValue(key, &value, VYX_PersistenceType_Double) ? value : defaultValue;
}

bool R2Prefs::GetBlob(const char* key, void* destination, uint32_t size, const void* defaultBytes,
                      uint32_t defaultSize)
{
    // The store copies nothing of a blob longer than the destination.
    if (destination && size > 0
        && readValue(key, destination, VYX_PersistenceType_Blob, int32_t(size)))
        return true;
    // Bytes past the defaults keep what the caller had there: with a size of 4096 and an empty
    // default text of one byte, a single byte is written. That is why getText clears its buffer
    // first. memmove also allows the defaults to overlap the destination.
    if (destination && defaultBytes && defaultSize > 0)
        std::memmove(destination, defaultBytes, std::min(size, defaultSize));
    // False tells that the store had no answer, even though the destination may now hold usable
    // defaults.
    return false;
}

bool R2Prefs::SetInt(const char* key, int32_t value)
{
    return storeValue(key, &value, VYX_PersistenceType_Int, 0);
}

bool R2Prefs::SetBlob(const char* key, const void* bytes, uint32_t size)
{
    // The size goes on as a signed 32-bit number, so it must stay below 2 GB.
    return storeValue(key, bytes, VYX_PersistenceType_Blob, int32_t(size));
}

// The way to the store for both typed writes. mLastError is set on failure and not cleared on
// success, so it has a meaning only after a call that returned false.
bool R2Prefs::storeValue(const char* key, const void* bytes, VYXPersistenceType type, int32_t size)
{
    // Refused before the store is asked. Code that wants to write must select the user's store
    // first, as loadAll does at its end.
    if (mUseSystemStore) {
        mLastError = std::string("the machine-wide store is read-only (\"") + key + "\")";
        return false;
    }
    if (mPersistence->SetValue(key, bytes, type, size))
        return true;
    std::string path;
    mPersistence->GetPath(path);
    mLastError = std::string("the store refused \"") + key + "\" (" + path + ")";
    if (!mPersistence->Refusal().empty())
        mLastError += ": " + mPersistence->Refusal();
    return false;
}

// Picks one source and does not try the other: a failed read from an open card gives the image in
// mSettings, not the stored record. With fromCard set but no open card, the store is read.
bool R2Prefs::GetIpConfig2110(IpConfig2110Record& record, bool fromCard)
{
    const IpConfig2110RecordInfo& info = record.info();
    const IpConfig2110Record& image = mSettings.image(record.kind());
    if (fromCard && IsCardOpen()) {
        if (mCard->ReadVirtualData(info.tag, record.bytes(), info.size))
            return true;
        // Overwrites whatever the failed read may have left in the record, so the caller gets the
        // whole image and not a mixture.
        std::memcpy(record.bytes(), image.bytes(), info.size);
        return false;
    }
    return GetBlob(info.key, record.bytes(), info.size, image.bytes(), info.size);
}

bool R2Prefs::SetIpConfig2110(const IpConfig2110Record& record)
{
    const IpConfig2110RecordInfo& info = record.info();
    // Starts as true so that a missing or closed card is no failure: the record then goes to the
    // store alone.
    bool cardTook = true;
    if (IsCardOpen())
        cardTook = mCard->WriteVirtualData(info.tag, record.bytes(), info.size);
    // Both are written whatever the other did; a failure of either is reported.
    if (!SetBlob(info.key, record.bytes(), info.size))
        return false;
    if (!cardTook) {
        mLastError = "the card refused virtual data " + std::to_string(info.tag) + " (\"" + info.key + "\")";
        return false;
    }
    return true;
}

// The typed getters add nothing but the argument type; key, tag and size come from the record
// itself through info().
bool R2Prefs::GetIpConfigNetwork2110(IpConfigNetwork2110& record, bool fromCard)
{
    return GetIpConfig2110(record, fromCard);
}

bool R2Prefs::GetIpConfigReceiveVideo2110(IpConfigReceiveVideo2110& record, bool fromCard)
{
    return GetIpConfig2110(record, fromCard);
}

bool R2Prefs::GetIpConfigReceiveAudio2110(IpConfigReceiveAudio2110& record, bool fromCard)
{
    return GetIpConfig2110(record, fromCard);
}

bool R2Prefs::GetIpConfigReceiveAnc2110(IpConfigReceiveAnc2110& record, bool fromCard)
{
    return GetIpConfig2110(record, fromCard);
}

bool R2Prefs::GetIpConfigTransmitVideo2110(IpConfigTransmitVideo2110& record, bool fromCard)
{
    return GetIpConfig2110(record, fromCard);
}

bool R2Prefs::GetIpConfigTransmitAudio2110(IpConfigTransmitAudio2110& record, bool fromCard)
{
    return GetIpConfig2110(record, fromCard);
}

bool R2Prefs::GetIpConfigTransmitAnc2110(IpConfigTransmitAnc2110& record, bool fromCard)
{
    return GetIpConfig2110(record, fromCard);
}

// The typed setters likewise pass straight on. There is none for the network record, which is
// written with SetIpConfig2110 directly.
bool R2Prefs::SetIpConfigReceiveVideo2110(const IpConfigReceiveVideo2110& record)
{
    return SetIpConfig2110(record);
}

bool R2Prefs::SetIpConfigReceiveAudio2110(const IpConfigReceiveAudio2110& record)
{
    return SetIpConfig2110(record);
}

bool R2Prefs::SetIpConfigReceiveAnc2110(const IpConfigReceiveAnc2110& record)
{
    return SetIpConfig2110(record);
}

bool R2Prefs::SetIpConfigTransmitVideo2110(const IpConfigTransmitVideo2110& record)
{
    return SetIpConfig2110(record);
}

bool R2Prefs::SetIpConfigTransmitAudio2110(const IpConfigTransmitAudio2110& record)
{
    return SetIpConfig2110(record);
}

bool R2Prefs::SetIpConfigTransmitAnc2110(const IpConfigTransmitAnc2110& record)
{
    return SetIpConfig2110(record);
}

bool R2Prefs::GetIpConfigReceiveIsSdp2110(R2PrefsStreamKind kind, int entry, int stream, int link)
{
    const std::string key = R2PrefsKeys::receiveKey(R2PrefsKeys::isSdpBase(kind), entry, stream, link);
    // Any stored value but 0 counts as true. The default depends on the kind alone, so all
    // entries, streams and links of a kind share it.
    return GetInt(key.c_str(), mSettings.isSdp[kind]) != 0;
}

bool R2Prefs::SetIpConfigReceiveIsSdp2110(R2PrefsStreamKind kind, int entry, int stream, int link, bool isSdp)
{
    const std::string key = R2PrefsKeys::receiveKey(R2PrefsKeys::isSdpBase(kind), entry, stream, link);
    return SetInt(key.c_str(), isSdp ? 1 : 0);
}

// Goes through the shared mTextBuffer, so two calls must not run at the same time. The text is set
// on failure too, then to the default.
bool R2Prefs::getText(const std::string& key, std::string& text, const std::string& defaultText)
{
    // A stored text without its zero must not pick up the tail of the last one.
    std::memset(mTextBuffer, 0, sizeof mTextBuffer);
    // The + 1 takes in the closing zero, so an empty default still has one byte to copy.
    const bool found = GetBlob(key.c_str(), mTextBuffer, kTextBufferSize, defaultText.c_str(),
                               uint32_t(defaultText.size() + 1));
    // The search ends at the buffer's end, so a blob of exactly 4,096 bytes without a zero gives
    // 4,096 characters and nothing beyond is read.
    text.assign(mTextBuffer, std::find(mTextBuffer, mTextBuffer + kTextBufferSize, '\0'));
    return found;
}

bool R2Prefs::GetIpConfigReceiveSdp2110(R2PrefsStreamKind kind, std::string& text, int entry, int stream,
                                        int link)
{
    return getText(R2PrefsKeys::receiveKey(R2PrefsKeys::sdpBase(kind), entry, stream, link), text,
                   mSettings.sdp[kind]);
}

bool R2Prefs::SetIpConfigReceiveSdp2110(R2PrefsStreamKind kind, const std::string& text, int entry, int stream,
                                        int link)
{
    const std::string key = R2PrefsKeys::receiveKey(R2PrefsKeys::sdpBase(kind), entry, stream, link);
    // Stored with its closing zero: "v=0" takes 4 bytes. A text must have at most 4,095 characters
    // to be read back, since getText treats a longer blob as absent.
    return SetBlob(key.c_str(), text.c_str(), uint32_t(text.size() + 1));
}

// The named calls from here on fix the kind and pass the rest on, so a change in key or default
// belongs in the calls that take the kind.
bool R2Prefs::GetIpConfigReceiveIsSdpVideo2110(int entry, int stream, int link)
{
    return GetIpConfigReceiveIsSdp2110(kR2PrefsVideo, entry, stream, link);
}

bool R2Prefs::GetIpConfigReceiveIsSdpAudio2110(int entry, int stream, int link)
{
    return GetIpConfigReceiveIsSdp2110(kR2PrefsAudio, entry, stream, link);
}

bool R2Prefs::GetIpConfigReceiveIsSdpAnc2110(int entry, int stream, int link)
{
    return GetIpConfigReceiveIsSdp2110(kR2PrefsAnc, entry, stream, link);
}

bool R2Prefs::SetIpConfigReceiveIsSdpVideo2110(int entry, int stream, int link, bool isSdp)
{
    return SetIpConfigReceiveIsSdp2110(kR2PrefsVideo, entry, stream, link, isSdp);
}

bool R2Prefs::SetIpConfigReceiveIsSdpAudio2110(int entry, int stream, int link, bool isSdp)
{
    return SetIpConfigReceiveIsSdp2110(kR2PrefsAudio, entry, stream, link, isSdp);
}

bool R2Prefs::SetIpConfigReceiveIsSdpAnc2110(int entry, int stream, int link, bool isSdp)
{
    return SetIpConfigReceiveIsSdp2110(kR2PrefsAnc, entry, stream, link, isSdp);
}

bool R2Prefs::GetIpConfigReceiveSdpVideo2110(std::string& text, int entry, int stream, int link)
{
    return GetIpConfigReceiveSdp2110(kR2PrefsVideo, text, entry, stream, link);
}

bool R2Prefs::GetIpConfigReceiveSdpAudio2110(std::string& text, int entry, int stream, int link)
{
    return GetIpConfigReceiveSdp2110(kR2PrefsAudio, text, entry, stream, link);
}

bool R2Prefs::GetIpConfigReceiveSdpAnc2110(std::string& text, int entry, int stream, int link)
{
    return GetIpConfigReceiveSdp2110(kR2PrefsAnc, text, entry, stream, link);
}

bool R2Prefs::SetIpConfigReceiveSdpVideo2110(const std::string& text, int entry, int stream, int link)
{
    return SetIpConfigReceiveSdp2110(kR2PrefsVideo, text, entry, stream, link);
}

bool R2Prefs::SetIpConfigReceiveSdpAudio2110(const std::string& text, int entry, int stream, int link)
{
    return SetIpConfigReceiveSdp2110(kR2PrefsAudio, text, entry, stream, link);
}

bool R2Prefs::SetIpConfigReceiveSdpAnc2110(const std::string& text, int entry, int stream, int link)
{
    return SetIpConfigReceiveSdp2110(kR2PrefsAnc, text, entry, stream, link);
}

// Reads the register, adds one bit and writes it back, so that requests for other streams still
// waiting there are kept.
bool R2Prefs::RequestStreamRefresh(uint32_t stream)
{
    if (!IsCardOpen()) {
        mLastError = "no card is open for the stream refresh";
        return false;
    }
    uint32_t value = 0;
    // After a failed read the request starts from 0 and carries this stream's bit alone.
    if (!mCard->ReadRegister(kVRegIpConfigStreamRefresh, value))
        value = 0;
    // The remainder keeps the shift below 32, the width of the word. Stream 35 gives 35 % 32 = 3
    // and sets the value 8, the same bit as stream 3.
    value |= 1u << (stream % 32);
    if (mCard->WriteRegister(kVRegIpConfigStreamRefresh, value))
        return true;
    mLastError = "the card refused the stream refresh register " + std::to_string(kVRegIpConfigStreamRefresh);
    return false;
}

QRX4VideoFormat R2Prefs::GetVideoFormat(bool fromCard)
{
    // The value from the settings record, used when a read fails and when the device does not
    // support the format found.
    const int32_t fallback = mSettings.general[R2PrefsSettings::kVideoFormatWord];
    uint32_t candidate = uint32_t(fallback);
    if (fromCard && IsCardOpen()) {
        // Set again because the failed read may have changed the candidate.
        if (!mCard->ReadRegister(kVRegDefaultVideoFormat, candidate))
            candidate = uint32_t(fallback);
    } else {
        candidate = uint32_t(GetInt("Video Format", fallback));
    }
    // The device is asked only while its card is open; otherwise the value passes as it is. If the
    // store has 9, the fallback is 2 and the device does not support 9, the result is 2. The
    // fallback itself is not tested.
    if (IsCardOpen() && !QRX4DeviceSupportsVideoFormat(mDeviceId, QRX4VideoFormat(candidate)))
        return QRX4VideoFormat(fallback);
    return QRX4VideoFormat(candidate);
}

QRX4VideoFormat R2Prefs::GetCurrentVideoFormat(bool fromCard)
{
    QRX4VideoFormat format = QRX4VideoFormat(0);
    if (fromCard && IsCardOpen() && mCard->GetVideoFormat(format, 0))
        return format;
    // Asks for the stored format, even if fromCard was set: once the card cannot tell its current
    // format, its default-format register is not tried.
    return GetVideoFormat(false);
}

void R2Prefs::loadAll()
{
    if (mLoaded)
        return;
    // Not cleared again, not even by SetCard, so the card whose settings are wanted must be bound
    // before the first call.
    mLoaded = true;
    SetPreferencePath(true);

    // Without a card the device id is -1 and not the 0 that ReleaseCard leaves in mDeviceId. It
    // serves the playout question below.
    const QRX4DeviceID device = mCard ? mDeviceId : QRX4DeviceID(-1);
    // The null test comes first, so the feature query is made only on a bound card.
    const bool quadSwap = mCard && (*mCard->GetFeatureQueryObject())->IsFeatureSupported(QRX4_BoolFeature105);
    for (int i = 0; i < R2PrefsKeys::generalCount(); ++i) {
        const R2PrefsKeys::GeneralKey& k = R2PrefsKeys::general(i);
        // The row's own word number decides the place, not i: the table has rows whose order
        // differs from their words.
        int32_t& word = mSettings.general[k.word];
        switch (k.read) {
        case R2PrefsKeys::kReadInt:
            word = GetInt(k.key.c_str(), k.defaultValue);
            break;
        case R2PrefsKeys::kReadDouble:
            // The cast drops the fraction, so a stored 1.75 becomes 1.
            word = int32_t(GetDouble(k.key.c_str(), double(k.defaultValue)));
            break;
        case R2PrefsKeys::kReadPlayoutDefault:
            // The default comes from the device here, and in the quad-swap case below; the table's
            // own default is not used for these rows.
            word = GetInt(k.key.c_str(), QRX4DeviceCanPlayout(device) ? 4 : 1);
            break;
        case R2PrefsKeys::kReadQuadSwapDefault:
            word = GetInt(k.key.c_str(), quadSwap ? 1 : 0);
            break;
        case R2PrefsKeys::kReadNone:
            // This row has no key, so the store is not asked.
            word = k.defaultValue;
            break;
        }
    }
    for (int i = 0; i < R2PrefsSettings::kNetworkWords; ++i)
        mSettings.network[i] = GetInt(R2PrefsKeys::network(i).key.c_str(), R2PrefsKeys::network(i).defaultValue);
    for (int i = 0; i < R2PrefsSettings::kLegacyIpWords; ++i)
        mSettings.legacyIp[i] = GetInt(R2PrefsKeys::legacyIp(i).key.c_str(), R2PrefsKeys::legacyIp(i).defaultValue);

    for (int kind = 0; kind < kIpConfig2110RecordKinds; ++kind) {
        IpConfig2110Record& image = mSettings.image(IpConfig2110RecordKind(kind));
        // Zeros are the default rather than the image itself, so a record the machine-wide store
        // lacks ends up all zero and keeps nothing from before.
        const std::vector<uint8_t> zeros(image.size(), 0);
        (void)GetBlob(image.info().key, image.bytes(), image.size(), zeros.data(), image.size());
    }
    readReceivedSdpKeys();
    for (int i = 0; i < R2PrefsSettings::kMixerWords; ++i)
        mSettings.mixer[i] = GetInt(R2PrefsKeys::mixer(i).key.c_str(), R2PrefsKeys::mixer(i).defaultValue);

    // Comes after the last read, since all of them are meant for the machine-wide store. From here
    // on writes are possible, whichever store was selected before the call.
    SetPreferencePath(false);
}

// Every received-SDP key is read, each replacing the last: what is left is the value under the
// kind's last key (entry 3, last stream, link 1), or empty and 0.
void R2Prefs::readReceivedSdpKeys()
{
    // The empty default matters: a missing key empties the text found under an earlier key instead
    // of leaving it.
    const std::string none;
    for (int k = 0; k < kR2PrefsStreamKinds; ++k) {
        const R2PrefsStreamKind kind = R2PrefsStreamKind(k);
        for (int entry = 0; entry < IpConfigStream2110Record::kEntryCount; ++entry)
            for (int stream = R2PrefsKeys::firstStream(kind); stream <= R2PrefsKeys::lastStream(kind); ++stream)
                for (int link = 0; link < IpConfigStream2110Record::kLinkCount; ++link) {
                    (void)getText(R2PrefsKeys::receiveKey(R2PrefsKeys::urlBase(kind), entry, stream, link),
                                  mSettings.url[kind], none);
                    (void)getText(R2PrefsKeys::receiveKey(R2PrefsKeys::sdpBase(kind), entry, stream, link),
                                  mSettings.sdp[kind], none);
                    const std::string isSdp =
                        R2PrefsKeys::receiveKey(R2PrefsKeys::isSdpBase(kind), entry, stream, link);
                    // The default is 0 and not the value so far, for the same reason: a missing
                    // last key must give 0.
                    mSettings.isSdp[kind] = GetInt(isSdp.c_str(), 0);
                }
    }
}
