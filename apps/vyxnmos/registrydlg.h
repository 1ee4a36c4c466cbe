#ifndef APPS_VYXNMOS_REGISTRYDLG_H
#define APPS_VYXNMOS_REGISTRYDLG_H

#include <QDialog>

class QLabel;
class QLineEdit;
class QRadioButton;

// "Set Registry Info": edits the fixed registry's address, port and registration API version
// (12 for v1.2, 13 for v1.3, 0 for none) in the caller's variables, which must outlive the
// dialog. They change only when OK is pressed with something changed; an unchanged OK
// rejects like Cancel. An address that is neither empty, an IPv4 address nor a host name, or
// a port text that is neither empty nor 1-65535, keeps the dialog open with the reason shown
// and changes nothing.
class RegistryDlg : public QDialog {
    Q_OBJECT

public:
    RegistryDlg(QString& address, int& port, int& version, QWidget* parent = nullptr);

    // Why text cannot be a fixed registry's address, empty when it can: an IPv4 address in
    // dotted form (one host's) or a host name.
    static QString registryHostRefusal(const QString& text);
    static bool isRegistryPort(int port) { return port >= 1 && port <= 65535; }

public slots:
    void accept() override;

private:
    QString* mAddress;
    int* mPort;
    int* mVersion;
    QLineEdit* mAddressField;
    QLineEdit* mPortField;
    QRadioButton* mV12;
    QRadioButton* mV13;
    QLabel* mReason;
};

#endif
