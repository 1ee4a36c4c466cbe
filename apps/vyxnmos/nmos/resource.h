#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "nmos/jsoncache.h"

class HWInterface;
class QJsonArray;

enum class ResourceType : int32_t { Node = 0, Device = 1, Sender = 2, Receiver = 3, Source = 4, Flow = 5 };

// Also the stream kind of the HWInterface hooks (1 video, 2 audio, 3 anc).
enum class ResourceFormat : int32_t { None = 0, Video = 1, Audio = 2, Anc = 3 };

// One IS-04 resource. Every resource enters one process-wide list when built
// and is owned by it: only deleteAll destroys resources. The list and the
// resources are changed on the GUI thread; readers on other threads hold the
// node's state lock, which guards both.
class Resource {
public:
    Resource(ResourceType type, ResourceFormat format, const QString& id, const QString& description, int index,
             int channel, HWInterface* hw);
    virtual ~Resource();
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    // {"data":toJson,"type":kind word}, compact. `version` is 12 or 13.
    virtual QString registrationBody(int version) = 0;
    // IS-05 constraints; empty for kinds without any.
    virtual QString constraintsJson();
    // Refresh from the hardware; true when the JSON changed (the version then
    // has been renewed exactly once). readHardware, then applyHardware.
    bool update();
    // The two halves of update, so that the node's state lock is not held
    // while the card answers. readHardware asks the hardware (the card's
    // clock included) and keeps the answers where no reader looks: GUI
    // thread, without the lock. applyHardware stores them without calling
    // the hardware, under the lock; true when the JSON changed.
    void readHardware();
    bool applyHardware();
    // setPosted(false) with the time that the last readHardware read (the
    // hardware's time now when there was none): for the locked half.
    void renewVersionAtReadTime();
    virtual QJsonObject toJson(int version) = 0;

    // Resources built on a thread while a Batch lives there wait outside the
    // list until commit puts them at its end, in order; findById on that
    // thread finds them meanwhile. The node builds a card's resources, which
    // ask the card, without its state lock and commits them under it.
    // Resources never committed are destroyed with the batch.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        void commit();

    private:
        QList<Resource*> pending;
        QList<Resource*>* outer;
    };

    QString getId() const { return id; }
    ResourceType getType() const { return type; }
    ResourceFormat getFormat() const { return format; }
    int getIndex() const { return index; }
    int getChannel() const { return channel; }
    QString getVersion() const { return version; }
    QString getLabel() const { return label; }
    QString getDescription() const { return description; }
    bool isVideo() const { return format == ResourceFormat::Video; }
    bool isAudio() const { return format == ResourceFormat::Audio; }
    bool isPosted() const { return posted; }
    // False also renews the version: the way every change is announced.
    void setPosted(bool isPosted);
    // Due for registration again, same version (registry change, 4xx answer).
    void clearPosted() { posted = false; }
    QJsonObject baseJson() const;
    QString toJsonText(int version);
    // The compact JSON of toJsonText as UTF-8, rendered once per change and
    // kept for versions 12 and 13 (the node's readers hold the state lock).
    QByteArray jsonBytes(int version);
    // The same appended to `out`, without taking a reference to the kept text.
    void appendJson(QByteArray& out, int version);

    // The whole list, in order of construction.
    static const QList<Resource*>& all();
    // Null when no resource has the id.
    static Resource* findById(const QString& id);
    static QList<Resource*> listByKind(ResourceType type);
    static QStringList idsByKind(ResourceType type);
    static QList<Resource*> listByChannel(int channel);
    // -1 when no resource has the id.
    static int channelOf(const QString& id);
    static void markAllUnposted();
    static void deleteAll();
    // Every resource renders its JSON again on next use: for what the
    // renderings show of other resources (a Device lists its card's streams).
    static void dropAllJson();
    // "[a,b]" of the JSON of every resource of the kind, in list order; kept
    // like each member's text and dropped with any of them.
    static QByteArray listJson(ResourceType type, int version);

    // Kind word of the registration body ("node", "device", ...).
    static QString kindWord(ResourceType type);
    // "Video", "Audio", or "AncData" for every other format: the label word.
    static QString labelWord(ResourceFormat format);
    // "urn:x-nmos:format:video", "...:audio", or "...:data" for every other format.
    static QString formatUrn(ResourceFormat format);

protected:
    // The kinds' halves of update: readAnswers only asks `hw` and keeps the
    // answers in members that no JSON shows; applyAnswers compares and stores
    // them, renewing the version with renewVersionAtReadTime.
    virtual void readAnswers() = 0;
    virtual bool applyAnswers() = 0;
    QString registrationBodyFor(ResourceType kind, int version);
    // Stores `value` in `field` when it differs; returns whether it did.
    template <typename T>
    static bool storeIfChanged(T& field, const T& value)
    {
        if (field == value)
            return false;
        field = value;
        return true;
    }
    // True for a kind whose JSON shows what the hardware says at the moment
    // of rendering rather than a stored value: never kept.
    virtual bool rendersLive() const { return false; }
    // Drops the kept JSON; every change to what toJson shows calls it, under
    // the state lock held exclusively.
    void dropJson();

    ResourceType type;
    ResourceFormat format;
    QString id;
    QString version;
    QString label;
    QString description;
    int index;
    bool posted = false;
    int channel;
    HWInterface* hw;

private:
    const JsonCache* cacheFor(int version) const;
    QByteArray renderJson(int version);

    QString readTime;  // the hardware's time at the last readHardware
    // The JSON text for API versions 12 and 13, in that order.
    JsonCache json[2];
};

// Compact JSON text of an object or array, members sorted by key.
QString compactJson(const QJsonObject& obj);
QString compactJson(const QJsonArray& array);
