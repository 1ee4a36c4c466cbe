#ifndef APPS_VYXNMOS_REGISTRYDLG_H
#define APPS_VYXNMOS_REGISTRYDLG_H

#include <QDialog>

class QLineEdit;
class QRadioButton;

// "Set Registry Info": edits the fixed registry's address, port and registration API version
// (12 for v1.2, 13 for v1.3, 0 for none) in the caller's variables, which must outlive the
// dialog. They change only when OK is pressed with something changed; an unchanged OK
// rejects like Cancel. The address and port are not checked further.
class RegistryDlg : public QDialog {
    Q_OBJECT

public:
    RegistryDlg(QString& address, int& port, int& version, QWidget* parent = nullptr);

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
};

#endif
