// The card bridge's receiver SDP: the SDP file, its keys in the device settings, the stream
// refresh and the receive record filled from the parsed SDP.
#include "ovrainterface.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryFile>
#include <QTextStream>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include "bridgerecords.h"
#include "nmos/nmos.h"
#include "nmos/resource.h"
#include "vyxbase/system/vyxownedfile.h"
#include "vyxqrx4/src/card/qrx4card.h"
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
    setSdpOnCard(FormatVideo, id, sdp);
}

void OvraInterface::setAudioSDP(QString id, QString sdp)
{
    setSdpOnCard(FormatAudio, id, sdp);
}

void OvraInterface::setAncSDP(QString id, QString sdp)
{
    setSdpOnCard(FormatAnc, id, sdp);
}

void OvraInterface::setSdpOnCard(int format, const QString& id, const QString& sdp)
{
    // On the card's thread, after what was handed to it before: a write may hold it.
    const int k = Resource::channelOf(id);
    if (k >= 0 && k < cardCount && onCard(k, [this, format, id, sdp] { setSdp(format, id, sdp); },
                                         [this] { --sdpWrites; }))
        ++sdpWrites;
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
    BridgeRecords records(c.prefs, format);
    IpConfigReceive2110& record = records.readReceive();
    const int entry = n - 1;
    const int stream = int(record.value(entry, IpConfig2110Field::Stream));
    APP_LOG(AppLog::Debug, QStringLiteral("%1: num=%2 stream=%3").arg(QLatin1String(kSlotName[format])).arg(n).arg(stream));

    const QString name = streamName(c, format, false, n);
    PendingSdp pending;
    bool taken = prepareSdp(c, format, n, sdp, true, pending).isEmpty() && commitSdp(c, pending).isEmpty();
    taken = storeWrite(c, c.prefs.RequestStreamRefresh(uint32_t(stream)), name, "requesting the stream refresh").isEmpty() &&
            taken;
    if (fillReceiveRecord(c, format, entry, sdp, record))
        taken = storeWrite(c, records.writeReceive(), name, "writing the receive record").isEmpty() && taken;
    APP_LOG(AppLog::Debug, QStringLiteral("setting %1 receiver %2").arg(QLatin1String(kKindName[format])).arg(entry));
    return taken;
}

bool OvraInterface::fillReceiveRecord(CardRecord& c, int format, int entry, const QString& sdp,
                                      IpConfigReceive2110& record)
{
    const std::string text = sdp.toStdString();
    if (format == FormatVideo && text.find("a=group:MULTI-2SI") != std::string::npos) {
        QRX4ReceiveStreamSettings four[4];
        for (QRX4ReceiveStreamSettings& s : four)
            s.Reset();
        if (!c.st2110->ParseVideo4KSDP(text, four))
            return false;
        for (int j = 0; j < 4; ++j)
            record.fillFrom(j, four[j]);
        return true;
    }
    QRX4ReceiveStreamSettings parsed;
    if (!parseSdp(c, format, text, parsed))
        return false;
    record.fillFrom(entry, parsed);
    return true;
}

OvraInterface::PendingSdp::~PendingSdp()
{
    // Never committed: nothing of it stays beside the file.
    if (!written.isEmpty())
        QFile::remove(written);
}

QString OvraInterface::prepareSdp(CardRecord& c, int format, int n, const QString& sdp, bool always,
                                  PendingSdp& pending)
{
    pending.text = sdp;
    pending.path = sdpFilePath(format, int(&c - cards), n);
    pending.format = format;
    pending.n = n;
    if (!always && sdp.isEmpty()) {
        // Nothing stored, nothing to clear: an activation without a file writes no store. A
        // store another process holds gave no answer, which is not "nothing stored".
        (void)c.prefs.takeBusyRead();
        BridgeRecords records(c.prefs, format);
        IpConfigReceive2110& record = records.readReceive();
        const int stream = int(record.value(n - 1, IpConfig2110Field::Stream));
        std::string path;
        const bool found = records.sdpPath(path, n - 1, stream, record.activeLink(n - 1));
        const QString refusal = storeRead(c, streamName(c, format, false, n), "reading the SDP keys");
        if (!refusal.isEmpty())
            return refusal;
        if (!found || path.empty())
            return QString();
    }
    pending.needed = true;
    if (sdp.isEmpty() || prepareSdpFile(sdp, pending.path, pending.written))
        return QString();
    return logWriteError(streamName(c, format, false, n), "writing the SDP file",
                         QStringLiteral("cannot write ") + pending.path);
}

QString OvraInterface::commitSdp(CardRecord& c, PendingSdp& pending)
{
    if (!pending.needed)
        return QString();
    BridgeRecords records(c.prefs, pending.format);
    IpConfigReceive2110& record = records.readReceive();
    const int entry = pending.n - 1;
    const int stream = int(record.value(entry, IpConfig2110Field::Stream));
    const int link = record.activeLink(entry);
    const QString name = streamName(c, pending.format, false, pending.n);
    const bool wasSdp = records.isSdp(entry, stream, link);
    std::string oldPath;
    records.sdpPath(oldPath, entry, stream, link);
    const std::string path = pending.text.isEmpty() ? std::string() : pending.path.toStdString();
    // The keys first, then the file: a refusal of either leaves the keys as they were, and the
    // old file stays whole until the rename.
    QString why;
    bool isSdpWritten = false;
    bool pathWritten = false;
    if (!wasSdp) {
        why = storeWrite(c, records.setIsSdp(entry, stream, link, true), name, "storing the is-SDP key");
        isSdpWritten = why.isEmpty();
    }
    if (why.isEmpty() && oldPath != path) {
        why = storeWrite(c, records.setSdpPath(path, entry, stream, link), name, "storing the SDP key");
        pathWritten = why.isEmpty();
    }
    if (why.isEmpty() && !pending.text.isEmpty() && !commitSdpFile(pending.written, pending.path))
        why = logWriteError(name, "writing the SDP file", QStringLiteral("cannot rename it to ") + pending.path);
    if (why.isEmpty() && pending.text.isEmpty() && !removeSdpFile(pending.path))
        why = logWriteError(name, "removing the SDP file", QStringLiteral("cannot remove ") + pending.path);
    if (why.isEmpty()) {
        pending.written.clear();
        return why;
    }
    const bool keysBack = (!isSdpWritten || records.setIsSdp(entry, stream, link, false)) &&
                          (!pathWritten || records.setSdpPath(oldPath, entry, stream, link));
    if (!keysBack)
        APP_LOG(AppLog::Info, QStringLiteral("Error: %1: the SDP keys could not be put back: %2")
                                  .arg(name, QString::fromStdString(c.prefs.lastError())));
    return why;
}

namespace {

// The folder of path, checked: never one another user can read from or put names into.
// Refused: false, logged. A folder that is not there gives -1, and what follows fails on it.
bool openSdpFolder(const QString& path, int& folderFd, std::string& name)
{
    std::string folder, why;
    VYXOwnedFile::Split(QFile::encodeName(path).toStdString(), folder, name);
    folderFd = -1;
    if (VYXOwnedFile::OpenFolder(folder, folderFd, why) == VYXOwnedFile::Opened::Refused) {
        APP_LOG(AppLog::Info, QStringLiteral("Error: SDP file '%1' not written: folder %2").arg(path, QString::fromStdString(why)));
        return false;
    }
    return true;
}

void closeFd(int* fd)
{
    if (*fd >= 0)
        ::close(*fd);
}

}  // namespace

bool OvraInterface::removeSdpFile(const QString& path)
{
    int folderFd = -1;
    std::string name;
    if (!openSdpFolder(path, folderFd, name))
        return false;
    const std::unique_ptr<int, void (*)(int*)> folderGuard(&folderFd, closeFd);
    // A link in its place goes, not what it names; a missing file is no error.
    const int result = folderFd >= 0 ? ::unlinkat(folderFd, name.c_str(), 0)
                                     : ::unlink(QFile::encodeName(path).constData());
    return result == 0 || errno == ENOENT;
}

bool OvraInterface::prepareSdpFile(const QString& sdp, const QString& path, QString& written)
{
    written.clear();
    int folderFd = -1;
    std::string name;
    if (!openSdpFolder(path, folderFd, name))
        return false;
    const std::unique_ptr<int, void (*)(int*)> folderGuard(&folderFd, closeFd);
    // Written beside the name and renamed over it later, so a link in its place is replaced, not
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
    if (file.error() != QFileDevice::NoError)
        return false;
    file.setAutoRemove(false);
    written = file.fileName();
    return true;
}

bool OvraInterface::commitSdpFile(const QString& written, const QString& path)
{
    int folderFd = -1;
    std::string name;
    if (!openSdpFolder(path, folderFd, name))
        return false;
    const std::unique_ptr<int, void (*)(int*)> folderGuard(&folderFd, closeFd);
    if (std::rename(QFile::encodeName(written).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    // The rename is the folder's change: until the folder is synced a crash may lose it. The file
    // is in place whatever the sync gives, so a failed one is told and the file stands.
    // The checked folder's descriptor is only a place (O_PATH): sync it through one opened from it.
    const int syncFd = folderFd >= 0 ? ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                     : ::open(QFile::encodeName(QFileInfo(path).path()).constData(),
                                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = syncFd >= 0 && ::fsync(syncFd) == 0;
    if (syncFd >= 0)
        ::close(syncFd);
    if (!synced)
        APP_LOG(AppLog::Info, QStringLiteral("Error: SDP file '%1' written, but its folder not synced: a crash may "
                                             "lose it")
                                  .arg(path));
    return true;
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

bool OvraInterface::restoreSdp(int format, int card, int receiver, QString& text, bool atStart)
{
    CardRecord& c = cards[card];
    const QString name = streamName(c, format, false, receiver + 1);
    const QString own = sdpFilePath(format, card, receiver + 1);
    if (atStart)
        removeSdpLeftovers(name, own);
    BridgeRecords records(c.prefs, format);
    IpConfigReceive2110& record = records.readReceive();
    if (c.prefs.storeWasBusy())
        return false;
    const int stream = int(record.value(receiver, IpConfig2110Field::Stream));
    const int link = record.activeLink(receiver);
    std::string keyPath;
    const bool keyRead = records.sdpPath(keyPath, receiver, stream, link);
    if (c.prefs.storeWasBusy())
        return false;
    const bool isSdp = records.isSdp(receiver, stream, link);
    if (c.prefs.storeWasBusy())
        return false;
    // Only the receiver's own file in the store: a record naming any other is not ours.
    const QString stored = QString::fromStdString(keyPath);
    const bool named = keyRead && isSdp && stored == own;
    if (keyRead && isSdp && !stored.isEmpty() && !named)
        APP_LOG(AppLog::Info, QStringLiteral("Error: %1: stored SDP path '%2' is not its file in the store, ignored")
                                  .arg(name, stored));
    QString read;
    QString why = readSdpFile(own, read);
    if (why.isEmpty() && read.isEmpty() && QFileInfo::exists(own))
        why = QStringLiteral("'%1' is empty").arg(own);
    if (!why.isEmpty()) {
        // Kept for whoever looks, under another name: the name itself is rewritten by the node.
        moveSdpAside(name, own, QStringLiteral("stored SDP refused: %1").arg(why));
        return true;
    }
    if (read.isEmpty())
        return true;
    // The card is the truth for what it receives: a stop between its write and the file's
    // leaves a file of another stream, which /active must not show.
    if (!cardHoldsSdp(c, format, receiver, read)) {
        moveSdpAside(name, own, QStringLiteral("stored SDP is not the stream the card receives"));
        return true;
    }
    if (!named)
        APP_LOG(AppLog::Info, QStringLiteral("%1: stored SDP '%2' taken back into the device settings store, which "
                                             "did not name it")
                                  .arg(name, own));
    text = read;
    return true;
}

bool OvraInterface::cardHoldsSdp(CardRecord& c, int format, int receiver, const QString& sdp)
{
    // With the agent the card is the agent's to program, from the record, in its own time, and
    // a record entry without a link enabled keeps no address: nothing to hold the file against.
    uint32_t mode = 0;
    if (c.prefs.IsCardOpen() && c.prefs.card()->GetEveryFrameTaskMode(mode) && mode == 1)
        return true;
    QString ip, port;
    {
        std::lock_guard<std::mutex> values(c.valuesLock);
        const CardRecord::Receive& r = c.receive[streamIndex(format, receiver + 1)];
        if (!r.known)
            return true;
        ip = r.destinationIp;
        port = r.destinationPort;
    }
    const std::string text = sdp.toStdString();
    const auto holds = [&ip, &port](const QRX4ReceiveStreamSettings& s) {
        return ip == QString::fromStdString(s.destIP) && port == QString::number(s.destPort);
    };
    // A four-stream SDP is held when the card receives any of its streams here.
    QRX4ReceiveStreamSettings streams[4];
    for (QRX4ReceiveStreamSettings& one : streams)
        one.Reset();
    if (format == FormatVideo && text.find("a=group:MULTI-2SI") != std::string::npos)
        return !c.st2110->ParseVideo4KSDP(text, streams) || std::any_of(streams, streams + 4, holds);
    // One the parser refuses is the node's to refuse, with its own line.
    return !parseSdp(c, format, text, streams[0]) || holds(streams[0]);
}

bool OvraInterface::moveSdpAside(const QString& name, const QString& path, const QString& why)
{
    std::string folder, file, folderWhy;
    VYXOwnedFile::Split(QFile::encodeName(path).toStdString(), folder, file);
    int folderFd = -1;
    if (VYXOwnedFile::OpenFolder(folder, folderFd, folderWhy) != VYXOwnedFile::Opened::Yes) {
        APP_LOG(AppLog::Info, QStringLiteral("Error: %1: %2; left where it is: folder %3")
                                  .arg(name, why, QString::fromStdString(folderWhy)));
        return false;
    }
    const std::unique_ptr<int, void (*)(int*)> folderGuard(&folderFd, closeFd);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("_yyyy_MM_dd_HHmmss"));
    for (int tries = 0; tries < 100; ++tries) {
        const QString aside = QString::fromStdString(file) + stamp + (tries ? QStringLiteral("_%1").arg(tries) : QString());
        const QByteArray asideName = QFile::encodeName(aside);
        // Never over another: a name already taken gets the next number. Where the file system
        // cannot rename so, a second name and then the first one's removal do the same.
        bool moved = ::renameat2(folderFd, file.c_str(), folderFd, asideName.constData(), RENAME_NOREPLACE) == 0;
        if (!moved && (errno == EINVAL || errno == ENOSYS))
            moved = ::linkat(folderFd, file.c_str(), folderFd, asideName.constData(), 0) == 0 &&
                    ::unlinkat(folderFd, file.c_str(), 0) == 0;
        if (moved) {
            APP_LOG(AppLog::Info, QStringLiteral("Error: %1: %2: '%3' moved aside to '%4'")
                                      .arg(name, why, path, QFileInfo(path).path() + QLatin1Char('/') + aside));
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    APP_LOG(AppLog::Info, QStringLiteral("Error: %1: %2; '%3' left where it is: %4")
                              .arg(name, why, path, QString::fromLocal8Bit(std::strerror(errno))));
    return false;
}

void OvraInterface::removeSdpLeftovers(const QString& name, const QString& path)
{
    std::string folder, file, why;
    VYXOwnedFile::Split(QFile::encodeName(path).toStdString(), folder, file);
    int folderFd = -1;
    if (VYXOwnedFile::OpenFolder(folder, folderFd, why) != VYXOwnedFile::Opened::Yes)
        return;
    const std::unique_ptr<int, void (*)(int*)> folderGuard(&folderFd, closeFd);
    // What prepareSdpFile writes beside the file: its name, "." and six characters.
    const QString base = QString::fromStdString(file);
    const QStringList found = QDir(QString::fromStdString(folder))
                                  .entryList({base + QStringLiteral(".??????")},
                                             QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& leftover : found) {
        // Through the checked folder, never following a link in its place.
        if (::unlinkat(folderFd, QFile::encodeName(leftover).constData(), 0) == 0)
            APP_LOG(AppLog::Info, QStringLiteral("%1: leftover '%2' of an unfinished SDP write removed")
                                      .arg(name, QFileInfo(path).path() + QLatin1Char('/') + leftover));
        else if (errno != ENOENT)
            APP_LOG(AppLog::Info, QStringLiteral("Error: %1: leftover '%2' of an unfinished SDP write not removed: %3")
                                      .arg(name, leftover, QString::fromLocal8Bit(std::strerror(errno))));
    }
}

void OvraInterface::restoreVideoSdp(int card, int receiver, QString& text)
{
    (void)restoreSdp(FormatVideo, card, receiver, text);
}

void OvraInterface::restoreAudioSdp(int card, int receiver, QString& text)
{
    (void)restoreSdp(FormatAudio, card, receiver, text);
}

void OvraInterface::restoreAncSdp(int card, int receiver, QString& text)
{
    (void)restoreSdp(FormatAnc, card, receiver, text);
}
