#pragma once

#include <QList>
#include <QString>

#include "nmos/hwinterface.h"
#include "nmos/resource.h"

class QJsonArray;

// What a Sender and a Receiver share: their device, the card ports they bind,
// one leg or two, the IS-05 constraints and the IS-04 subscription. Every
// difference between the two that this part sees is in the Role.
class Connectable : public Resource {
public:
    struct Role {
        ResourceType type;
        bool transmit;           // as the hardware is asked about dual paths
        int portOrder;           // as the hardware is asked for the card's ports
        const char* labelTag;    // between the card's label and the format word
        const char* peerKey;     // the subscription's id member
        const char* addressKey;  // the leg constraint that lists the leg's address
        // The leg's other constraints: unconstrained, and port ranges; null
        // where a role has fewer.
        const char* openKeys[3];
        const char* portKeys[2];
    };

    QString registrationBody(int version) override;
    // One copy of the role's leg per leg in use; the address key lists that
    // leg's card port address.
    QString constraintsJson() override;

    // The peer (a receiver for a sender, a sender for a receiver) is kept
    // only while active; renews the version.
    void setSubscription(const QString& peerId, bool active);
    bool isDualPath() const { return dualPath; }

protected:
    // `index` is the 1-based stream number, `channel` the card.
    Connectable(const Role& role, ResourceFormat format, const QString& id, const QString& description,
                const QString& deviceId, int index, int channel, HWInterface* hw);

    // The base JSON with the members both kinds have.
    QJsonObject connectableJson() const;
    // Label and dual path; a kind that asks more calls this first.
    void readAnswers() override;
    // Stores what readAnswers read, with what applyOwnAnswers stores, and
    // renews the version once when anything changed.
    bool applyAnswers() override;
    // A kind's own part of applyAnswers, without renewing; true on a change.
    virtual bool applyOwnAnswers() { return false; }

private:
    // Names of the ports the stream uses: streams 1 and 2 start with the
    // list's first entry, 3 and 4 with its second; the other one follows for
    // a dual-path stream.
    QJsonArray bindings() const;

    const Role& role;
    QString deviceId;
    QList<NetworkInterfaceInfo> interfaces;
    bool dualPath;
    QString subscriptionPeerId;  // empty while inactive
    bool subscriptionActive = false;
    struct {
        QString label;
        bool dualPath = false;
    } read;
};
