/*
 * Lets the user pick a network interface, or picks one by comparing addresses. The dialog works on
 * a copy of the caller's choice: each click updates the copy, and accept writes it back only if it
 * differs. The free function needs no dialog and compares addresses as text, character by
 * character.
 */
#include "netinterface.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const char* const kAutoselect = "Autoselect";
const char* const kSeparator = " - ";

int sharedLeadingCharacters(const QString& a, const QString& b)
{
    const int n = qMin(a.size(), b.size());
    int i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

} // namespace

NetInterface::NetInterface(const QMap<QString, QString>& interfaces, QString& choice, QWidget* parent)
    : QDialog(parent), mWorking(choice), mChoice(&choice)
{
    setWindowTitle("Select Interface");
    QVBoxLayout* layout = new QVBoxLayout(this);
    for (auto it = interfaces.constBegin(); it != interfaces.constEnd(); ++it) {
        // The empty name stands for "no interface" and is offered as nothing.
        if (it.key().isEmpty())
            continue;
        QRadioButton* button = new QRadioButton(QString("%1%2%3").arg(it.key(), kSeparator, it.value()), this);
        // Buttons under one parent exclude each other. A choice that is not among the interfaces
        // leaves them all unchecked, yet mWorking keeps it until a click.
        button->setChecked(it.key() == choice);
        connect(button, &QRadioButton::clicked, this, &NetInterface::clicked);
        layout->addWidget(button);
    }
    QRadioButton* autoselect = new QRadioButton(kAutoselect, this);
    // clicked recognises this button by its object name, so an interface that happens to bear the
    // same name is not mistaken for it.
    autoselect->setObjectName(kAutoselect);
    autoselect->setChecked(choice.isEmpty());
    connect(autoselect, &QRadioButton::clicked, this, &NetInterface::clicked);
    layout->addWidget(autoselect);

    QDialogButtonBox* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &NetInterface::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The title bar is the window manager's and does not widen the dialog: room for the title
    // in a bold face and, at about two text lines square each, the icon and three buttons.
    QFont bold = font();
    bold.setBold(true);
    // Four squares of two text lines each: at a line height of 16 that adds 128 pixels to the
    // title.
    const int titleWidth = QFontMetrics(bold).horizontalAdvance(windowTitle()) + 4 * 2 * fontMetrics().height();
    setMinimumWidth(qMax(layout->minimumSize().width(), titleWidth));
}

void NetInterface::clicked()
{
    // sender() is null when the slot is called directly rather than by a button; the choice then
    // stays as it was.
    const QRadioButton* button = qobject_cast<const QRadioButton*>(sender());
    if (!button || !button->isChecked())
        return;
    if (button->objectName() == kAutoselect) {
        mWorking.clear();
        return;
    }
    // A name may itself hold " - ": the address follows the last one.
    const QString label = button->text();
    mWorking = label.left(label.lastIndexOf(kSeparator));
}

void NetInterface::accept()
{
    // Rejecting tells the caller that there is no change to act on.
    if (mWorking == *mChoice) {
        reject();
        return;
    }
    *mChoice = mWorking;
    QDialog::accept();
}

bool selectInterfaceForRegistry(const QMap<QString, QString>& interfaceAddresses,
                                const QString& registryAddress, QString& interfaceName,
                                QString& hostAddress)
{
    int best = 0;
    QString bestName;
    for (auto it = interfaceAddresses.constBegin(); it != interfaceAddresses.constEnd(); ++it) {
        const int shared = sharedLeadingCharacters(it.value(), registryAddress);
        if (shared > best) {
            best = shared;
            bestName = it.key();
        }
    }
    // best is still 0 when the map or the registry address is empty, so both end here.
    if (best < 1 || bestName == interfaceName)
        return false;
    interfaceName = bestName;
    hostAddress = interfaceAddresses.value(bestName);
    return true;
}
