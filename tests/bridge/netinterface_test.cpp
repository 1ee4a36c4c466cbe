// The interface dialog and the automatic choice of the interface nearest the registry.

#include "netinterface.h"

#include "bridgetestapp.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// Drives the interface dialog through its real child buttons and calls the registry matching
// function directly, both over small maps from interface name to address. The dialog is built on a
// caller's string, which gives the choice to check first and receives the new one when the dialog
// is accepted. The click cases therefore look at two results together: the dialog code and what is
// left in that string. The matching cases do the same with the returned flag and the name and
// address passed in.
QMap<QString, QString> hostInterfaces()
{
    // The bridge's map holds an empty name for "no interface".
    return {{"", ""}, {"Ethernet", "192.168.1.10"}, {"Wi-Fi", "10.0.0.7"}, {"br - lab", "172.16.0.2"}};
}

// The list follows the order of the dialog's children, so a position in it can be compared with a
// position in the expected labels.
QList<QRadioButton*> choices(NetInterface& dialog)
{
    return dialog.findChildren<QRadioButton*>();
}

TEST(NetInterface, OffersEachNamedInterfaceThenAutoselect)
{
    bridgeTestApp();
    const QMap<QString, QString> map = hostInterfaces();
    struct Case {
        QString choice;
        int checked;
    };
    // The number is an index into the buttons: with this map, 3 is Autoselect, which the empty
    // name selects. A name missing from the map gives -1, which equals no index, so no button may
    // be checked.
    const Case cases[] = {{"Wi-Fi", 1}, {"br - lab", 2}, {"", 3}, {"gone", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice.toStdString());
        // The dialog needs a string it can write to, and the case table is const.
        QString choice = c.choice;
        NetInterface dialog(map, choice);
        EXPECT_EQ(QString("Select Interface"), dialog.windowTitle());
        const QList<QRadioButton*> buttons = choices(dialog);
        QStringList labels;
        for (QRadioButton* b : buttons)
            labels << b->text();
        // The empty name yields no label of its own. Upper case sorts before lower case, so "br -
        // lab" comes after "Wi-Fi".
        EXPECT_EQ(QStringList({"Ethernet - 192.168.1.10", "Wi-Fi - 10.0.0.7", "br - lab - 172.16.0.2",
                               "Autoselect"})
                      .join("|")
                      .toStdString(),
                  // key order: "Ethernet" < "Wi-Fi" < "br - lab"
                  labels.join("|").toStdString());
        for (int i = 0; i < buttons.size(); ++i)
            EXPECT_EQ(i == c.checked, buttons[i]->isChecked()) << i;
    }
}

// Regression: with one short choice the dialog was narrower than its title ("Select ... erface").
// The title bar draws the title in a bold face beside its icon and three buttons.
TEST(NetInterface, IsWideEnoughForItsTitle)
{
    bridgeTestApp();
    for (const QMap<QString, QString>& map : {QMap<QString, QString>{{"", "0.0.0.0"}}, hostInterfaces()}) {
        SCOPED_TRACE(map.size());
        QString choice;
        NetInterface dialog(map, choice);
        dialog.show();
        QFont bold = dialog.font();
        bold.setBold(true);
        // The icon and three buttons count as four squares, each two text lines wide: a font
        // height of 16 asks for 4 * 2 * 16 = 128 pixels beyond the bold title.
        const int buttons = 4 * 2 * dialog.fontMetrics().height();
        EXPECT_GE(dialog.width(), QFontMetrics(bold).horizontalAdvance(dialog.windowTitle()) + buttons);
        EXPECT_GE(dialog.width(), dialog.sizeHint().width());
    }
}

struct ClickCase {
    const char* name;
    const char* start;
    const char* click; // label of the choice clicked, nullptr for none
    bool ok;
    QDialog::DialogCode want;
    const char* after;
};

// Acceptance means that the choice really changed: OK on the interface already in use is Rejected,
// just like Cancel, and the string keeps its start value.
const ClickCase kClicks[] = {
    {"other_interface", "Ethernet", "Wi-Fi - 10.0.0.7", true, QDialog::Accepted, "Wi-Fi"},
    {"name_with_separator", "", "br - lab - 172.16.0.2", true, QDialog::Accepted, "br - lab"},
    {"autoselect", "Wi-Fi", "Autoselect", true, QDialog::Accepted, ""},
    {"current_again_counts_as_cancel", "Wi-Fi", "Wi-Fi - 10.0.0.7", true, QDialog::Rejected, "Wi-Fi"},
    {"ok_without_click", "Ethernet", nullptr, true, QDialog::Rejected, "Ethernet"},
    {"cancel", "Ethernet", "Wi-Fi - 10.0.0.7", false, QDialog::Rejected, "Ethernet"},
};

class NetInterfaceClick : public ::testing::TestWithParam<ClickCase> {};

TEST_P(NetInterfaceClick, LeavesTheChoiceItShould)
{
    bridgeTestApp();
    const ClickCase& c = GetParam();
    QString choice = c.start;
    NetInterface dialog(hostInterfaces(), choice);
    if (c.click) {
        QRadioButton* target = nullptr;
        for (QRadioButton* b : choices(dialog))
            if (b->text() == c.click)
                target = b;
        ASSERT_TRUE(target);
        target->click();
    }
    // The dialog is never run modally; click() calls the connected slots before it returns, so the
    // result can be read on the next line.
    dialog.findChild<QDialogButtonBox*>()->button(c.ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(c.want, dialog.result());
    EXPECT_EQ(QString(c.after), choice);
}

INSTANTIATE_TEST_SUITE_P(NetInterface, NetInterfaceClick, ::testing::ValuesIn(kClicks),
                         [](const auto& p) { return std::string(p.param.name); });

struct NearestCase {
    const char* name;
    QMap<QString, QString> interfaces;
    const char* registry;
    const char* current;
    bool changed;
    const char* name_after;
    const char* address_after;
};

const NearestCase kNearest[] = {
    {"longest_shared_prefix", {{"Ethernet", "192.168.1.10"}, {"Wi-Fi", "10.0.0.7"}}, "192.168.1.50",
     "Wi-Fi", true, "Ethernet", "192.168.1.10"},
    {"tie_goes_to_first_in_key_order", {{"Ethernet", "10.0.0.5"}, {"Wi-Fi", "192.168.1.10"}},
     "172.16.0.1", "", true, "Ethernet", "10.0.0.5"},
    {"nothing_shared", {{"Ethernet", "10.0.0.5"}, {"Wi-Fi", "192.168.1.10"}}, "8.8.4.4", "Wi-Fi",
     false, "Wi-Fi", "old"},
    {"best_is_current", {{"Ethernet", "192.168.1.10"}, {"Wi-Fi", "10.0.0.7"}}, "192.168.1.50",
     "Ethernet", false, "Ethernet", "old"},
    {"empty_entry_never_wins", {{"", ""}, {"lo", "127.0.0.1"}}, "127.0.0.53", "", true, "lo",
     "127.0.0.1"},
};

class NearestInterface : public ::testing::TestWithParam<NearestCase> {};

TEST_P(NearestInterface, PicksTheLongestLeadingMatch)
{
    const NearestCase& c = GetParam();
    QString name = c.current;
    // This marker shows whether the address was written: it must survive when the function returns
    // false.
    QString address = "old";
    EXPECT_EQ(c.changed, selectInterfaceForRegistry(c.interfaces, c.registry, name, address));
    EXPECT_EQ(QString(c.name_after), name);
    EXPECT_EQ(QString(c.address_after), address);
}

INSTANTIATE_TEST_SUITE_P(NetInterface, NearestInterface, ::testing::ValuesIn(kNearest),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
