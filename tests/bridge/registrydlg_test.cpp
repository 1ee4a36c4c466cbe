// The fixed-registry dialog: what it shows, and what OK and Cancel leave in the caller's values.

#include "registrydlg.h"

#include "bridgetestapp.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

struct Registry {
    QString address;
    int port;
    int version;
    bool operator==(const Registry& o) const
    {
        return address == o.address && port == o.port && version == o.version;
    }
};

// Pointers to a dialog's children. The dialog owns them, so they are valid only while it lives.
struct Fields {
    QLineEdit* address;
    QLineEdit* port;
    QRadioButton* v12;
    QRadioButton* v13;
    QDialogButtonBox* buttons;
    QLabel* reason;
};

// Finds the widgets by object name, and the button box by type alone. The names have to match
// those the dialog sets, as findChild gives null when nothing matches. The order of the results
// follows the members of Fields.
Fields fieldsOf(RegistryDlg& dialog)
{
    return {dialog.findChild<QLineEdit*>("address"), dialog.findChild<QLineEdit*>("port"),
            dialog.findChild<QRadioButton*>("v1.2"), dialog.findChild<QRadioButton*>("v1.3"),
            dialog.findChild<QDialogButtonBox*>(), dialog.findChild<QLabel*>("reason")};
}

TEST(RegistryDlg, ShowsTheCallersValues)
{
    // Qt widgets need an application object, so this comes before the dialog.
    bridgeTestApp();
    struct Case {
        Registry start;
        const char* portText;
        bool v12, v13;
    };
    // Port 0 shows as an empty field, not as "0", and version 0 checks neither button.
    const Case cases[] = {{{"10.0.0.9", 0, 13}, "", false, true},
                          {{"", 3210, 12}, "3210", true, false},
                          {{"reg.local", 80, 0}, "80", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.address.toStdString());
        // The dialog writes to the variables it is given, so it gets a copy and c.start stays as
        // the expectation.
        Registry r = c.start;
        RegistryDlg dialog(r.address, r.port, r.version);
        const Fields f = fieldsOf(dialog);
        // Stops the test if a widget is missing, before the checks below would use a null pointer.
        ASSERT_TRUE(f.address && f.port && f.v12 && f.v13 && f.buttons && f.reason);
        // isHidden reports the label's own state; isVisible would be false in any case, since this
        // dialog is never shown.
        EXPECT_TRUE(f.reason->isHidden());
        EXPECT_EQ(QString("Set Registry Info"), dialog.windowTitle());
        EXPECT_EQ(c.start.address, f.address->text());
        EXPECT_EQ(QString(c.portText), f.port->text());
        EXPECT_EQ(c.v12, f.v12->isChecked());
        EXPECT_EQ(c.v13, f.v13->isChecked());
    }
}

struct EditCase {
    const char* name;
    Registry start;
    const char* address;
    const char* port;
    int check; // 12, 13, or 0 to leave the choices alone
    bool ok;   // OK, else Cancel
    QDialog::DialogCode want;
    Registry after;
};

// OK gives Accepted only when something changed: with all three values as they were it gives
// Rejected. An emptied port field becomes 0, the reverse of how 0 is shown. In
// cancel_keeps_edits_out port 1 and version 12 are entered, yet 8235 and 13 remain.
const EditCase kEdits[] = {
    {"unchanged_ok_counts_as_cancel", {"10.0.0.9", 8235, 13}, "10.0.0.9", "8235", 0, true,
     QDialog::Rejected, {"10.0.0.9", 8235, 13}},
    {"new_port", {"10.0.0.9", 8235, 13}, "10.0.0.9", "8080", 0, true, QDialog::Accepted,
     {"10.0.0.9", 8080, 13}},
    {"new_version", {"10.0.0.9", 8235, 13}, "10.0.0.9", "8235", 12, true, QDialog::Accepted,
     {"10.0.0.9", 8235, 12}},
    {"cleared_address", {"10.0.0.9", 8235, 13}, "", "8235", 0, true, QDialog::Accepted,
     {"", 8235, 13}},
    {"cleared_port_is_0", {"10.0.0.9", 8235, 13}, "10.0.0.9", "", 0, true, QDialog::Accepted,
     {"10.0.0.9", 0, 13}},
    {"host_name", {"10.0.0.9", 8235, 13}, "registry.studio-a.local", "8235", 0, true,
     QDialog::Accepted, {"registry.studio-a.local", 8235, 13}},
    {"highest_port", {"10.0.0.9", 8235, 13}, "10.0.0.9", "65535", 0, true, QDialog::Accepted,
     {"10.0.0.9", 65535, 13}},
    {"highest_unicast_address", {"10.0.0.9", 8235, 13}, "223.255.255.254", "8235", 0, true, QDialog::Accepted,
     {"223.255.255.254", 8235, 13}},
    {"first_registry", {"", 0, 0}, "192.168.1.5", "3210", 13, true, QDialog::Accepted,
     {"192.168.1.5", 3210, 13}},
    {"cancel_keeps_edits_out", {"10.0.0.9", 8235, 13}, "10.0.0.1", "1", 12, false,
     QDialog::Rejected, {"10.0.0.9", 8235, 13}},
};

class RegistryDlgEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(RegistryDlgEdit, LeavesTheValuesItShould)
{
    bridgeTestApp();
    const EditCase& c = GetParam();
    Registry r = c.start;
    RegistryDlg dialog(r.address, r.port, r.version);
    const Fields f = fieldsOf(dialog);
    f.address->setText(c.address);
    f.port->setText(c.port);
    // With 0 neither branch is taken, so the version the dialog opened with stands.
    if (c.check == 12)
        f.v12->setChecked(true);
    if (c.check == 13)
        f.v13->setChecked(true);
    // click runs the connected slots before it returns, so the result and r can be read at once,
    // without exec or an event loop.
    f.buttons->button(c.ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(c.want, dialog.result());
    EXPECT_TRUE(c.after == r) << r.address.toStdString() << " " << r.port << " " << r.version;
}

INSTANTIATE_TEST_SUITE_P(RegistryDlg, RegistryDlgEdit, ::testing::ValuesIn(kEdits),
                         [](const auto& p) { return std::string(p.param.name); });

// reason is the label's whole text, with one line for each refused field.
struct RefusalCase {
    const char* name;
    const char* address;
    const char* port;
    const char* reason;
};

// A typed port of 0 is refused, although an empty field is taken as 0. address_out_of_range and
// address_leading_zero fail as IPv4 addresses and do not pass as host names either. When both
// fields are wrong, the address line comes first and a newline separates it from the port line.
const RefusalCase kRefusals[] = {
    {"not_an_address", "not an address!", "8235",
     "IP address: \"not an address!\" is neither an IPv4 address nor a host name"},
    {"address_out_of_range", "10.0.0.256", "8235",
     "IP address: \"10.0.0.256\" is neither an IPv4 address nor a host name"},
    {"address_unspecified", "0.0.0.0", "8235",
     "IP address: \"0.0.0.0\" is not an address a registry can have (unspecified, multicast or broadcast)"},
    {"address_multicast", "239.1.2.3", "8235",
     "IP address: \"239.1.2.3\" is not an address a registry can have (unspecified, multicast or broadcast)"},
    {"address_broadcast", "255.255.255.255", "8235",
     "IP address: \"255.255.255.255\" is not an address a registry can have (unspecified, multicast or broadcast)"},
    {"address_leading_zero", "10.0.0.09", "8235",
     "IP address: \"10.0.0.09\" is neither an IPv4 address nor a host name"},
    {"address_ipv6", "::1", "8235", "IP address: \"::1\" is neither an IPv4 address nor a host name"},
    {"address_unicode", "r\u00e9gie.local", "8235",
     "IP address: \"r\u00e9gie.local\" is neither an IPv4 address nor a host name"},
    {"port_too_high", "10.0.0.9", "99999", "Port: \"99999\" is not a port of 1-65535"},
    {"port_0", "10.0.0.9", "0", "Port: \"0\" is not a port of 1-65535"},
    {"port_negative", "10.0.0.9", "-1", "Port: \"-1\" is not a port of 1-65535"},
    {"port_not_a_number", "10.0.0.9", "80a", "Port: \"80a\" is not a port of 1-65535"},
    {"both", "not an address!", "99999",
     "IP address: \"not an address!\" is neither an IPv4 address nor a host name\n"
     "Port: \"99999\" is not a port of 1-65535"},
};

class RegistryDlgRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Refused in the dialog, with the reason, and nothing reaches the caller; mended, it is taken.
TEST_P(RegistryDlgRefusal, StaysOpenWithTheReasonAndChangesNothing)
{
    bridgeTestApp();
    const RefusalCase& c = GetParam();
    const Registry start{"10.0.0.9", 8235, 13};
    Registry r = start;
    RegistryDlg dialog(r.address, r.port, r.version);
    // finished is emitted when a dialog is accepted or rejected, so a refused OK that ended it
    // anyway would be recorded as a failure.
    QObject::connect(&dialog, &QDialog::finished, [] { ADD_FAILURE() << "the dialog ended"; });
    // Shown so that isVisible below can tell an open dialog from a closed one.
    dialog.show();
    const Fields f = fieldsOf(dialog);
    f.address->setText(c.address);
    f.port->setText(c.port);
    f.buttons->button(QDialogButtonBox::Ok)->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(start == r) << r.address.toStdString() << " " << r.port << " " << r.version;
    EXPECT_FALSE(f.reason->isHidden());
    EXPECT_EQ(QString(c.reason), f.reason->text());

    // The same dialog goes on with mended texts, which shows that a refusal leaves it usable. The
    // version buttons are not touched, so 13 is kept.
    f.address->setText("10.0.0.1");
    f.port->setText("3210");
    // The next OK is meant to end the dialog, so the failing handler has to go first. The null
    // receiver and method match each connection of this signal.
    QObject::disconnect(&dialog, &QDialog::finished, nullptr, nullptr);
    f.buttons->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(QDialog::Accepted, dialog.result());
    // Closing a dialog does not mark its children as hidden, so this shows that the label itself
    // was hidden again.
    EXPECT_TRUE(f.reason->isHidden());
    EXPECT_TRUE((Registry{"10.0.0.1", 3210, 13}) == r) << r.address.toStdString() << " " << r.port;
}

INSTANTIATE_TEST_SUITE_P(RegistryDlg, RegistryDlgRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
