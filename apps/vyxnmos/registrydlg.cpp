#include "registrydlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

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
    mV12->setChecked(version == 12);
    mV13->setChecked(version == 13);
    versions->addWidget(mV12);
    versions->addWidget(mV13);
    versionRow->addWidget(new QLabel("Version:", this));
    versionRow->addLayout(versions);
    layout->addLayout(versionRow);

    QDialogButtonBox* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &RegistryDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void RegistryDlg::accept()
{
    const QString address = mAddressField->text();
    bool isNumber = false;
    int port = mPortField->text().toInt(&isNumber, 10);
    if (!isNumber)
        port = 0;
    const int version = mV12->isChecked() ? 12 : mV13->isChecked() ? 13 : 0;
    if (address == *mAddress && port == *mPort && version == *mVersion) {
        reject();
        return;
    }
    *mAddress = address;
    *mPort = port;
    *mVersion = version;
    QDialog::accept();
}
