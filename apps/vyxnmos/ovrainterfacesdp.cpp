// The card bridge's receiver SDP: the SDP file, its keys in the device settings, the stream
// refresh and the receive record filled from the parsed SDP.
#include "ovrainterface.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryFile>
#include <QTextStream>

#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include "bridgerecords.h"
#include "nmos/nmos.h"
#include "nmos/resource.h"
#include "vyxbase/system/vyxownedfile.h"
#include "vyxqrx4/src/st2110/qrx4st2110settings.h"

namespace {

const char* const kPrefix[] = {"", "rxvideo", "rxaudio", "rxanc"};
const char* const kSlotName[] = {"", "setVideoSDP", "setAudioSDP", "setAncSDP"};
const char* const kKindName[] = {"", "video", "audio", "anc"};

}  // namespace

// As large as a request body may be: every SDP the node took fits.
const int OvraInterface::kMaxSdpFileBytes = 4 * 1024 * 1024;

QString OvraInterface::sdpFilePath(int format, int k, int n)
{
    std::string folder;
    sysInfo.GetValue(VYX_SystemInfoTag_Path_UserPersistenceStore, folder);
    return QString::fromStdString(folder) + QLatin1String(kPrefix[format]) + QString::number(k + 1) +
           QLatin1Char('_') + QString::number(n) + QStringLiteral(".sdp");
}

void OvraInterface::setVideoSDP(QString id, QString sdp)
{
    setSdp(FormatVideo, id, sdp);
}

void OvraInterface::setAudioSDP(QString id, QString sdp)
{
    setSdp(FormatAudio, id, sdp);
}

void OvraInterface::setAncSDP(QString id, QString sdp)
{
    setSdp(FormatAnc, id, sdp);
}

bool OvraInterface::parseSdp(CardRecord& card, int format, const std::string& sdp, QRX4ReceiveStreamSettings& out)
{
    if (format == FormatVideo)
        return card.st2110->ParseVideoSDP(sdp, out);
    if (format == FormatAudio)
        return card.st2110->ParseAudioSDP(sdp, out);
    return card.st2110->ParseAncSDP(sdp, out);
}

bool OvraInterface::setSdp(int format, const QString& id, const QString& sdp)
{
    const int k = Resource::channelOf(id);
    const int n = nmos->getResourceIndex(id);
    CardRecord& c = cards[k];
    std::lock_guard<std::recursive_mutex> guard(c.lock);
    BridgeRecords records(c.prefs, format);
    IpConfigReceive2110& record = records.readReceive();
    const int entry = n - 1;
    const int stream = int(record.value(entry, IpConfig2110Field::Stream));
    APP_LOG(AppLog::Debug, QStringLiteral("%1: num=%2 stream=%3").arg(QLatin1String(kSlotName[format])).arg(n).arg(stream));

    const QString name = streamName(c, format, false, n);
    bool taken = storeSdp(c, records, format, n, sdp);
    taken = storeWrite(c, c.prefs.RequestStreamRefresh(uint32_t(stream)), name, "requesting the stream refresh").isEmpty() &&
            taken;

    const std::string text = sdp.toStdString();
    if (format == FormatVideo && text.find("a=group:MULTI-2SI") != std::string::npos) {
        QRX4ReceiveStreamSettings four[4];
        for (QRX4ReceiveStreamSettings& s : four)
            s.Reset();
        if (c.st2110->ParseVideo4KSDP(text, four)) {
            for (int j = 0; j < 4; ++j)
                record.fillFrom(j, four[j]);
            taken = storeWrite(c, records.writeReceive(), name, "writing the receive record").isEmpty() && taken;
        }
    } else {
        QRX4ReceiveStreamSettings parsed;
        if (parseSdp(c, format, text, parsed)) {
            record.fillFrom(entry, parsed);
            taken = storeWrite(c, records.writeReceive(), name, "writing the receive record").isEmpty() && taken;
        }
    }
    APP_LOG(AppLog::Debug, QStringLiteral("setting %1 receiver %2").arg(QLatin1String(kKindName[format])).arg(entry));
    return taken;
}

bool OvraInterface::storeSdp(CardRecord& c, BridgeRecords& records, int format, int n, const QString& sdp)
{
    IpConfigReceive2110& record = records.readReceive();
    const int entry = n - 1;
    const int stream = int(record.value(entry, IpConfig2110Field::Stream));
    QString path = sdpFilePath(format, int(&c - cards), n);
    const QString name = streamName(c, format, false, n);
    bool taken = writeSdpFile(sdp, path);
    if (!taken)
        logWriteError(name, "writing the SDP file", QStringLiteral("cannot write ") + path);
    if (sdp.isEmpty())
        path.clear();
    const int link = record.activeLink(entry);
    taken = storeWrite(c, records.setIsSdp(entry, stream, link, true), name, "storing the is-SDP key").isEmpty() && taken;
    return storeWrite(c, records.setSdpPath(path.toStdString(), entry, stream, link), name, "storing the SDP key")
               .isEmpty() &&
           taken;
}

bool OvraInterface::keepActivatedSdp(int format, const QString& id, const QJsonObject& activated)
{
    const QJsonObject file = activated.value(QLatin1String("transport_file")).toObject();
    const QString sdp = file.value(QLatin1String("type")).toString() == QLatin1String("application/sdp")
                            ? file.value(QLatin1String("data")).toString()
                            : QString();
    CardRecord& c = cards[Resource::channelOf(id)];
    std::lock_guard<std::recursive_mutex> guard(c.lock);
    BridgeRecords records(c.prefs, format);
    const int n = nmos->getResourceIndex(id);
    if (sdp.isEmpty()) {
        // Nothing stored, nothing to clear: an activation without a file writes no store.
        IpConfigReceive2110& record = records.readReceive();
        const int stream = int(record.value(n - 1, IpConfig2110Field::Stream));
        std::string path;
        if (!records.sdpPath(path, n - 1, stream, record.activeLink(n - 1)) || path.empty())
            return true;
    }
    return storeSdp(c, records, format, n, sdp);
}

bool OvraInterface::writeSdpFile(const QString& sdp, const QString& path)
{
    // Never into a folder another user can read from or put names into.
    std::string folder, name, why;
    VYXOwnedFile::Split(QFile::encodeName(path).toStdString(), folder, name);
    int folderFd = -1;
    if (VYXOwnedFile::OpenFolder(folder, folderFd, why) == VYXOwnedFile::Opened::Refused) {
        APP_LOG(AppLog::Info, QStringLiteral("Error: SDP file '%1' not written: folder %2").arg(path, QString::fromStdString(why)));
        return false;
    }
    // Closed on every way out; synced after the rename.
    const std::unique_ptr<int, void (*)(int*)> folderGuard(&folderFd, [](int* fd) {
        if (*fd >= 0)
            ::close(*fd);
    });
    if (sdp.isEmpty()) {
        QFile::remove(path);
        return true;
    }
    // Written beside the name and renamed over it, so a link in its place is replaced, not
    // followed, and a crash leaves the old file whole. Not QSaveFile: it writes through a link.
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open()) {
        APP_LOG(AppLog::Debug, QStringLiteral("Error opening file for video SDP!"));
        return false;
    }
    file.setTextModeEnabled(true);
    // The mode a file made in place had: others may read it, as before.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                             QFileDevice::ReadOther))
        return false;
    QTextStream out(&file);
    out << sdp;
    out.flush();
    if (out.status() != QTextStream::Ok || !file.flush() || ::fsync(file.handle()) != 0)
        return false;
    file.close();
    if (file.error() != QFileDevice::NoError ||
        std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    file.setAutoRemove(false);
    // The rename is the folder's change: until the folder is synced a crash may lose it.
    // The checked folder's descriptor is only a place (O_PATH): sync it through one opened from it.
    const int syncFd = folderFd >= 0 ? ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                     : ::open(QFile::encodeName(QFileInfo(path).path()).constData(),
                                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (syncFd < 0)
        return false;
    const bool synced = ::fsync(syncFd) == 0;
    ::close(syncFd);
    return synced;
}

QString OvraInterface::readSdpFile(const QString& path, QString& text)
{
    text.clear();
    std::string folder, name, bytes, why;
    VYXOwnedFile::Split(QFile::encodeName(path).toStdString(), folder, name);
    const VYXOwnedFile::Opened opened = VYXOwnedFile::Read(folder, name, kMaxSdpFileBytes, bytes, why);
    if (opened == VYXOwnedFile::Opened::Missing)
        return QString();
    if (opened == VYXOwnedFile::Opened::Refused)
        return QStringLiteral("'%1' %2").arg(path, QString::fromStdString(why));
    QByteArray data = QByteArray::fromStdString(bytes);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    QTextStream in(&buffer);
    text = in.readAll();
    return QString();
}

void OvraInterface::restoreSdp(int format, int card, int receiver, QString& text)
{
    CardRecord& c = cards[card];
    std::lock_guard<std::recursive_mutex> guard(c.lock);
    BridgeRecords records(c.prefs, format);
    IpConfigReceive2110& record = records.readReceive();
    const int stream = int(record.value(receiver, IpConfig2110Field::Stream));
    const int link = record.activeLink(receiver);
    std::string path;
    if (!records.sdpPath(path, receiver, stream, link) || path.empty() || !records.isSdp(receiver, stream, link))
        return;
    const QString name = streamName(c, format, false, receiver + 1);
    // Only the receiver's own file in the store: a record naming any other is not ours.
    const QString stored = QString::fromStdString(path);
    if (stored != sdpFilePath(format, card, receiver + 1)) {
        APP_LOG(AppLog::Info, QStringLiteral("Error: %1: stored SDP path '%2' is not its file in the store, ignored")
                                  .arg(name, stored));
        return;
    }
    const QString why = readSdpFile(stored, text);
    if (!why.isEmpty())
        APP_LOG(AppLog::Info, QStringLiteral("Error: %1: stored SDP refused: %2").arg(name, why));
}

void OvraInterface::restoreVideoSdp(int card, int receiver, QString& text)
{
    restoreSdp(FormatVideo, card, receiver, text);
}

void OvraInterface::restoreAudioSdp(int card, int receiver, QString& text)
{
    restoreSdp(FormatAudio, card, receiver, text);
}

void OvraInterface::restoreAncSdp(int card, int receiver, QString& text)
{
    restoreSdp(FormatAnc, card, receiver, text);
}
