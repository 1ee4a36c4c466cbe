#ifndef APPS_VYXNMOS_NETINTERFACE_H
#define APPS_VYXNMOS_NETINTERFACE_H

#include <QDialog>
#include <QMap>
#include <QString>

// "Select Interface": one choice per named interface ("name - address") and "Autoselect"
// (the empty choice). OK with a different choice writes it to the caller's text, which must
// outlive the dialog; OK with the current one rejects like Cancel.
class NetInterface : public QDialog {
    Q_OBJECT

public:
    NetInterface(const QMap<QString, QString>& interfaces, QString& choice, QWidget* parent = nullptr);

    const QString& workingChoice() const { return mWorking; }

public slots:
    void clicked();
    void accept() override;

private:
    QString mWorking;
    QString* mChoice;
};

// Picks, among interfaceAddresses (name to IPv4 text, in key order), the first interface whose
// address shares the most leading characters with registryAddress. When it shares at least
// one and is not interfaceName already, sets interfaceName and hostAddress to it and returns
// true; otherwise changes nothing and returns false.
bool selectInterfaceForRegistry(const QMap<QString, QString>& interfaceAddresses,
                                const QString& registryAddress, QString& interfaceName,
                                QString& hostAddress);

#endif
