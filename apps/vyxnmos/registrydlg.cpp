/*
 * Puts three caller-owned values into a form and writes them back only after what was typed has
 * passed its checks. The constructor fills the widgets and keeps pointers to the caller's
 * variables. accept() then reads the widgets, gathers the refusals into one label, and either
 * stays open, rejects, or stores through those pointers.
 */
#include "registrydlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "nmos/patchcheck.h"

namespace {

// Letters, digits and inner hyphens, labels of 1-63 characters, 253 in all, a last label
// that is not all digits (that would be an address gone wrong); one trailing dot allowed.
bool isHostName(QString name)
{
    // A lone "." becomes empty here and is refused next; "a.." keeps one dot, so its last label is
    // empty and fails in the loop.
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (name.isEmpty() || name.size() > 253)
        return false;
    const QStringList labels = name.split(QLatin1Char('.'));
    for (const QString& label : labels) {
        if (label.isEmpty() || label.size() > 63 || label.startsWith(QLatin1Char('-')) ||
            label.endsWith(QLatin1Char('-')))
            return false;
        for (const QChar c : label) {
            // isLetterOrNumber() also accepts letters outside ASCII; the bound of 127 keeps them
            // out.
            if (c.unicode() > 127 || !(c.isLetterOrNumber() || c == QLatin1Char('-')))
                return false;
        }
    }
    bool digits = false;
    labels.last().toUInt(&digits);
    return !digits;
}

} // namespace

QString RegistryDlg::registryHostRefusal(const QString& text)
{
    if (!PatchCheck::isIpv4Address(text))
        return isHostName(text) ? QString() : QStringLiteral("is neither an IPv4 address nor a host name");
    // No registry answers there: 0.0.0.0 reaches this host, the others reach nobody or many.
    quint32 a = 0;
    for (const QString& part : text.split(QLatin1Char('.')))
        a = a << 8 | part.toUInt();
    if (a == 0 || a == 0xffffffffu || (a >> 28) >= 0xe)
        return QStringLiteral("is not an address a registry can have (unspecified, multicast or broadcast)");
    return QString();
}

RegistryDlg::RegistryDlg(QString& address, int& port, int& version, QWidget* parent)
    : QDialog(parent), mAddress(&address), mPort(&port), mVersion(&version)
{
    setWindowTitle("Set Registry Info");
    QVBoxLayout* layout = new QVBoxLayout(this);

    QHBoxLayout* addressRow = new QHBoxLayout;
    mAddressField = new QLineEdit(address, this);
    mAddressField->setObjectName("address");
    addressRow->addWidget(new QLabel("IP address:", this));
    addressRow->addWidget(mAddressField);
    layout->addLayout(addressRow);

    QHBoxLayout* portRow = new QHBoxLayout;
    // Port 0 shows as an empty field, and accept() reads an empty field back as 0, so an unset
    // port survives an untouched OK.
    mPortField = new QLineEdit(port == 0 ? QString() : QString::number(port), this);
    mPortField->setObjectName("port");
    portRow->addWidget(new QLabel("Port:", this));
    portRow->addWidget(mPortField);
    layout->addLayout(portRow);

    QHBoxLayout* versionRow = new QHBoxLayout;
    QVBoxLayout* versions = new QVBoxLayout;
    mV12 = new QRadioButton("v1.2", this);
    mV13 = new QRadioButton("v1.3", this);
    mV12->setObjectName("v1.2");
    mV13->setObjectName("v1.3");
    // Radio buttons under one parent exclude each other: with neither checked at the start
    // accept() gives version 0, but once one is chosen the user cannot go back to none.
    mV12->setChecked(version == 12);
    mV13->setChecked(version == 13);
    versions->addWidget(mV12);
    versions->addWidget(mV13);
    versionRow->addWidget(new QLabel("Version:", this));
    versionRow->addLayout(versions);
    layout->addLayout(versionRow);

    mReason = new QLabel(this);
    mReason->setObjectName("reason");
    mReason->setWordWrap(true);
    mReason->hide();
    layout->addWidget(mReason);

    QDialogButtonBox* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &RegistryDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void RegistryDlg::accept()
{
    const QString address = mAddressField->text();
    const QString portText = mPortField->text();
    bool isNumber = false;
    const int port = portText.isEmpty() ? 0 : portText.toInt(&isNumber, 10);
    // Checked here, where it can still be mended: nothing refused reaches the settings.
    QStringList refused;
    const QString addressRefusal = address.isEmpty() ? QString() : registryHostRefusal(address);
    if (!addressRefusal.isEmpty())
        refused << QStringLiteral("IP address: \"%1\" %2").arg(address, addressRefusal);
    // isNumber stays false for an empty text, hence the emptiness test first. "80a" fails the
    // conversion, 70000 the range.
    if (!portText.isEmpty() && (!isNumber || !isRegistryPort(port)))
        refused << QStringLiteral("Port: \"%1\" is not a port of 1-65535").arg(portText);
    mReason->setText(refused.join(QLatin1Char('\n')));
    mReason->setVisible(!refused.isEmpty());
    if (!refused.isEmpty())
        return;
    const int version = mV12->isChecked() ? 12 : mV13->isChecked() ? 13 : 0;
    if (address == *mAddress && port == *mPort && version == *mVersion) {
        reject();
        return;
    }
    *mAddress = address;
    *mPort = port;
    *mVersion = version;
    // The values are stored before this call, so a slot on the accepted signal already sees them.
    QDialog::accept();
}
