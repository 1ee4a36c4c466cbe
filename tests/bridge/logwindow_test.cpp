// The log window and its tray menu under the offscreen platform, where there is no system tray.

#include "logwindow.h"

#include "bridgetestapp.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QListView>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Gives each test an application and empty user settings. Windows made within one test share the
// settings file, which is how the tests imitate a restart of the program.
class LogWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come first, as Qt can't create a widget without an application object.
        bridgeTestApp();
        // Switches and geometry outlive a window in the settings file, so leftovers of an earlier
        // test would break the checks of a first start.
        clearUserSettings();
    }

    // Building the window logs a row, which is echoed to stderr; the capture keeps that out of the
    // test output. googletest allows one stderr capture at a time, so don't call this while a test
    // is capturing.
    static std::unique_ptr<LogWindow> quietWindow()
    {
        ::testing::internal::CaptureStderr();
        auto window = std::make_unique<LogWindow>();
        ::testing::internal::GetCapturedStderr();
        return window;
    }
    // Finds an entry by its position in the tray menu, the same order as in Entry. The menu owns
    // the action.
    static QAction* entry(LogWindow& window, int index)
    {
        return window.trayIcon()->contextMenu()->actions().at(index);
    }
    // Runs body from a running event loop; the loop's exit code (kNoExit when it never ended
    // by itself within a minute).
    static int runLoop(const std::function<void()>& body)
    {
        // Queued with a zero delay, so body runs once exec() has started. Quitting before that
        // would have no effect on the loop.
        QTimer::singleShot(0, qApp, body);
        // A local timer: it goes away on return and can't end the loop of a later call.
        QTimer safety;
        safety.setSingleShot(true);
        QObject::connect(&safety, &QTimer::timeout, qApp, [] { qApp->exit(kNoExit); });
        safety.start(60000);
        return qApp->exec();
    }
    // Both codes differ from 0, the code of an ordinary quit, so a test can tell the three ways
    // out of the loop apart.
    static constexpr int kNoExit = 99;
    // Passed to exit() by a body that wants to show that nothing else had ended the loop.
    static constexpr int kStillRunning = 7;
    static QStringList rows(LogWindow& window) { return window.logModel()->stringList(); }
    // The settings file as written, without going through QSettings' cache.
    static QString settingsText()
    {
        QFile file(userSettingsFile());
        // A file that can't be opened reads as empty text, so a check that a key is absent also
        // passes when nothing has been written yet.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

// Must follow the order of the menu, because the values are used as indexes into its actions.
// FirstStartMenuTextsOrderAndStates checks that order.
enum Entry { kView, kService, kDebug, kVerbose, kDns, kAnc, kInterface, kRegistry, kQuit };

TEST_F(LogWindowTest, FirstStartMenuTextsOrderAndStates)
{
    std::unique_ptr<LogWindow> window = quietWindow();
    struct Want {
        const char* text;
        bool enabled;
    };
    // Service, interface and registry start disabled and wait for enableMenu(); the others can be
    // used at once.
    const Want want[] = {{"View Log", true},          {"Stop Service", false},
                         {"Enable Debug Log", true},  {"Enable Verbose Debug", true},
                         {"Enable DNS Debug", true},  {"Disable Anc Channels", true},
                         {"Select Interface", false}, {"Set Registry IP", false},
                         {"Quit", true}};
    const QList<QAction*> actions = window->trayIcon()->contextMenu()->actions();
    // Ends the test on a wrong count, before the loop indexes past the list.
    ASSERT_EQ(9, actions.size());
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(want[i].text);
        EXPECT_EQ(QString(want[i].text), actions[i]->text());
        EXPECT_EQ(want[i].enabled, actions[i]->isEnabled());
    }
    EXPECT_FALSE(window->debugLogOn());
    EXPECT_FALSE(window->verboseDebugOn());
    EXPECT_FALSE(window->dnsDebugOn());
    EXPECT_TRUE(window->ancChannelsOn());
    EXPECT_EQ(QString("VYX NMOS"), window->windowTitle());
    EXPECT_EQ(QString("VYX NMOS\nClick to View Log"), window->trayIcon()->toolTip());
    EXPECT_FALSE(window->isVisible());

    // The action pointers fetched above are used again, so enableMenu() has to enable the existing
    // actions and not rebuild the menu.
    window->enableMenu();
    for (QAction* action : actions)
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
}

TEST_F(LogWindowTest, FirstShowIsAt100x100With600x400)
{
    std::unique_ptr<LogWindow> window = quietWindow();
    window->viewLog();
    EXPECT_TRUE(window->isVisible());
    // Without stored geometry the defaults apply. geometry() leaves out the window frame, so these
    // are the numbers of the client area.
    EXPECT_EQ(QRect(100, 100, 600, 400), window->geometry());
    // The entry names what the next click will do, so its text changes along with the visibility.
    EXPECT_EQ(QString("Hide Log"), entry(*window, kView)->text());
}

// One on/off entry of the menu, with the settings key behind it and its two texts.
struct SwitchCase {
    const char* name;
    Entry entry;
    const char* key;
    const char* textWhenSet;
    const char* textWhenClear;
    // Tells whether the stored key is true. For anc that is the reverse of ancChannelsOn(), as the
    // key there means disabled.
    bool (*on)(const LogWindow&);
};

const SwitchCase kSwitches[] = {
    {"debug", kDebug, "debugLog", "Disable Debug Log", "Enable Debug Log",
     [](const LogWindow& w) { return w.debugLogOn(); }},
    {"verbose", kVerbose, "verboseDebug", "Disable Verbose Debug", "Enable Verbose Debug",
     [](const LogWindow& w) { return w.verboseDebugOn(); }},
    {"dns", kDns, "dnsDebug", "Disable DNS Debug", "Enable DNS Debug",
     [](const LogWindow& w) { return w.dnsDebugOn(); }},
    // The switch turns the channels off: the entry offers the opposite of its name.
    {"anc", kAnc, "disableAnc", "Enable Anc Channels", "Disable Anc Channels",
     [](const LogWindow& w) { return !w.ancChannelsOn(); }},
};

// Uses WithParamInterface because LogWindowTest already brings in testing::Test; TestWithParam
// would add that base a second time.
class LogWindowSwitch : public LogWindowTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(LogWindowSwitch, ChoosingFlipsStoresAndRenames)
{
    const SwitchCase& c = GetParam();
    {
        std::unique_ptr<LogWindow> window = quietWindow();
        entry(*window, c.entry)->trigger();
        EXPECT_TRUE(c.on(*window));
        EXPECT_EQ(QString(c.textWhenSet), entry(*window, c.entry)->text());
        // Read while the window is still open, so the choice must reach the file at once and not
        // on closing. The line breaks around the pattern keep it from matching the tail of a
        // longer key or value.
        EXPECT_TRUE(settingsText().contains(QString("\n%1=true\n").arg(c.key)))
            << settingsText().toStdString();
    }
    {
        // A new start reads the switch back.
        std::unique_ptr<LogWindow> window = quietWindow();
        // The first window is gone by now, so the state can only have come from the settings.
        EXPECT_TRUE(c.on(*window));
        EXPECT_EQ(QString(c.textWhenSet), entry(*window, c.entry)->text());
        entry(*window, c.entry)->trigger();
        EXPECT_FALSE(c.on(*window));
        EXPECT_EQ(QString(c.textWhenClear), entry(*window, c.entry)->text());
        // Switching off stores an explicit false; the key isn't removed.
        EXPECT_TRUE(settingsText().contains(QString("\n%1=false\n").arg(c.key)));
    }
}

INSTANTIATE_TEST_SUITE_P(LogWindow, LogWindowSwitch, ::testing::ValuesIn(kSwitches),
                         [](const auto& p) { return std::string(p.param.name); });

// The stamp "MM-dd-yy:hh:mm:ss " of a row, checked against the clock around the call.
bool stampedBetween(const QString& row, const QDateTime& before, const QDateTime& after,
                    QString& rest)
{
    // Eight characters of date, a colon, eight of time and a space make the 18 that are split off
    // below.
    static const QRegularExpression shape("^\\d\\d-\\d\\d-\\d\\d:\\d\\d:\\d\\d:\\d\\d ");
    if (!shape.match(row).hasMatch())
        return false;
    const QString stamp = row.left(18);
    rest = row.mid(18);
    // Walks from before in steps of one second. The extra second is needed because before carries
    // milliseconds: from 10:00:00.900 to 10:00:01.100 the next step is 10:00:01.900, past after,
    // and a valid stamp of 10:00:01 would be missed.
    for (QDateTime t = before; t <= after.addSecs(1); t = t.addSecs(1))
        if (t.toString("MM-dd-yy:hh:mm:ss ") == stamp)
            return true;
    return false;
}

// A text to log and the rows it should become, written without their stamps.
struct AddCase {
    const char* name;
    bool verbose;
    const char* text;
    std::vector<const char*> rows;
};

// With verbose off, a line feed turns into a backslash and an n, so a message stays on one row.
// With verbose on it splits the text, and empty parts are kept: a trailing line feed gives a
// second, empty row.
const AddCase kAddCases[] = {
    {"plain", false, "hello", {"hello"}},
    {"verbose_off_keeps_backslash_n", false, "a\nb", {"a\\nb"}},
    {"verbose_on_splits", true, "a\nb", {"a", "b"}},
    {"verbose_on_trailing_line_feed", true, "a\n", {"a", ""}},
    {"verbose_on_empty_lines_kept", true, "\n\nx", {"", "", "x"}},
};

class LogWindowAdd : public LogWindowTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(LogWindowAdd, RowsAreStampedAndEchoedToStderr)
{
    const AddCase& c = GetParam();
    std::unique_ptr<LogWindow> window = quietWindow();
    if (c.verbose)
        entry(*window, kVerbose)->trigger();
    // Counted after the switch has been set, so only rows added by addLog() are measured; the
    // starting row is already in.
    const int before = window->logModel()->rowCount();
    // Taken just before the call, with t1 just after it, to bound the time the stamp may show.
    const QDateTime t0 = QDateTime::currentDateTime();
    ::testing::internal::CaptureStderr();
    window->addLog(QString::fromUtf8(c.text));
    const std::string echoed = ::testing::internal::GetCapturedStderr();
    const QDateTime t1 = QDateTime::currentDateTime();

    const QStringList all = rows(*window);
    // Guards the indexing in the loop below if fewer rows arrive than expected.
    ASSERT_EQ(before + int(c.rows.size()), all.size());
    // The echo is built from the stamped rows, one line each. Comparing the whole text shows that
    // stderr receives the same stamps and nothing more.
    std::string wantEcho;
    for (size_t i = 0; i < c.rows.size(); ++i) {
        SCOPED_TRACE(i);
        const QString row = all[before + int(i)];
        QString rest;
        EXPECT_TRUE(stampedBetween(row, t0, t1, rest)) << row.toStdString();
        EXPECT_EQ(QString::fromUtf8(c.rows[i]), rest);
        wantEcho += row.toStdString() + "\n";
    }
    EXPECT_EQ(wantEcho, echoed);
}

INSTANTIATE_TEST_SUITE_P(LogWindow, LogWindowAdd, ::testing::ValuesIn(kAddCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(LogWindowTest, StartsWithOneStartingRow)
{
    std::unique_ptr<LogWindow> window = quietWindow();
    // Must hold before row 0 is read.
    ASSERT_EQ(1, window->logModel()->rowCount());
    EXPECT_TRUE(rows(*window)[0].endsWith(" starting"));
}

TEST_F(LogWindowTest, The5001stRowRemovesTheOldest)
{
    std::unique_ptr<LogWindow> window = quietWindow();
    ::testing::internal::CaptureStderr();
    // The starting row plus rows 1 to 4999 fill the model to exactly 5000, so nothing has been
    // dropped so far.
    for (int i = 1; i < LogWindow::kMaxRows; ++i)
        window->addLog(QString("row %1").arg(i));
    ASSERT_EQ(5000, window->logModel()->rowCount());
    EXPECT_TRUE(rows(*window)[0].endsWith(" starting"));
    // Pushes out the starting row, which leaves row 1 as the oldest.
    window->addLog("row 5000");
    // A multi-line message past the cap trims as many rows as it adds.
    entry(*window, kVerbose)->trigger();
    // Two rows come in, so rows 1 and 2 go and row 3 is the oldest. It also shows that switching
    // verbose on logs no row of its own, or row 4 would be first.
    window->addLog("x\ny");
    ::testing::internal::GetCapturedStderr();
    const QStringList all = rows(*window);
    ASSERT_EQ(5000, all.size());
    EXPECT_TRUE(all[0].endsWith(" row 3")) << all[0].toStdString();
    EXPECT_TRUE(all[4999].endsWith(" y"));
}

TEST_F(LogWindowTest, CloseButtonHidesAndStoresGeometry)
{
    {
        std::unique_ptr<LogWindow> window = quietWindow();
        // Closing by the button must not count as quitting, so this spy has to stay at 0.
        QSignalSpy quit(window.get(), &LogWindow::quit);
        window->viewLog();
        window->setGeometry(140, 120, 640, 420);
        // Inside the event loop, where a last window closing would end the program.
        bool closed = true;
        // Both results start at values that fail the checks, in case the body never runs.
        int lastClosed = -1;
        const int code = runLoop([&] {
            QSignalSpy spy(qApp, &QGuiApplication::lastWindowClosed);
            closed = window->close();
            lastClosed = spy.count();
            qApp->exit(kStillRunning);
        });
        EXPECT_EQ(kStillRunning, code);
        // close() returns false when the close event is refused; the window hides itself instead.
        EXPECT_FALSE(closed);
        EXPECT_EQ(0, lastClosed);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(QString("View Log"), entry(*window, kView)->text());
        EXPECT_EQ(0, quit.count());
        EXPECT_TRUE(settingsText().contains("geometry="));
        EXPECT_TRUE(settingsText().contains("windowState="));
        // Shown again at the stored place.
        window->viewLog();
        // viewLog() is a toggle: it showed the hidden window in the line above, and the next call
        // hides it again.
        EXPECT_EQ(QRect(140, 120, 640, 420), window->geometry());
        window->viewLog();
    }
    // A second window on the same settings file, to show that the place also survives a restart.
    std::unique_ptr<LogWindow> window = quietWindow();
    window->viewLog();
    EXPECT_EQ(QRect(140, 120, 640, 420), window->geometry());
}

TEST_F(LogWindowTest, GeometryIsStoredOnHideNotOnMove)
{
    std::unique_ptr<LogWindow> window = quietWindow();
    window->viewLog();
    window->setGeometry(150, 150, 500, 300);
    // Delivers the pending move and resize events, so the check below would notice geometry saved
    // by their handlers.
    QApplication::processEvents();
    EXPECT_FALSE(settingsText().contains("geometry="));
    // The window is visible, so this call hides it, and hiding is what stores the geometry.
    window->viewLog();
    EXPECT_TRUE(settingsText().contains("geometry="));
}

struct QuitCase {
    const char* name;
    bool shown;
};

// Runs the same quit twice, once with a window that was never shown.
class LogWindowQuit : public LogWindowTest, public ::testing::WithParamInterface<QuitCase> {};

// "Quit" closes the window for good: the event loop ends, shown or hidden.
TEST_P(LogWindowQuit, EmitsQuitAndEndsTheEventLoop)
{
    std::unique_ptr<LogWindow> window = quietWindow();
    if (GetParam().shown)
        window->viewLog();
    QSignalSpy quit(window.get(), &LogWindow::quit);
    // Expected once in both cases, even though a hidden window has nothing visible to close.
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    // The body never calls exit() itself, so 0 means that the entry ended the loop; the timeout
    // would return kNoExit.
    EXPECT_EQ(0, runLoop([&] { entry(*window, kQuit)->trigger(); }));
    EXPECT_EQ(1, quit.count());
    EXPECT_EQ(1, lastClosed.count());
    EXPECT_FALSE(window->isVisible());
    // Geometry is stored only if the window was on screen; a window that was never shown leaves no
    // such key.
    EXPECT_EQ(GetParam().shown, settingsText().contains("geometry="));
}

const QuitCase kQuitCases[] = {{"hidden", false}, {"shown", true}};
INSTANTIATE_TEST_SUITE_P(LogWindow, LogWindowQuit, ::testing::ValuesIn(kQuitCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(LogWindowTest, ServiceEntryFlipsAndSignals)
{
    std::unique_ptr<LogWindow> window = quietWindow();
    // Needed first: triggering a disabled action does nothing, and the service entry starts
    // disabled.
    window->enableMenu();
    QSignalSpy enable(window.get(), &LogWindow::enableNmos);
    entry(*window, kService)->trigger();
    EXPECT_EQ(QString("Start Service"), entry(*window, kService)->text());
    entry(*window, kService)->trigger();
    EXPECT_EQ(QString("Stop Service"), entry(*window, kService)->text());
    ASSERT_EQ(2, enable.count());
    // The first choice stops the service and sends false, the second starts it again and sends
    // true.
    EXPECT_FALSE(enable[0][0].toBool());
    EXPECT_TRUE(enable[1][0].toBool());
}

TEST_F(LogWindowTest, InterfaceAndRegistryEntriesSignal)
{
    std::unique_ptr<LogWindow> window = quietWindow();
    window->enableMenu();
    QSignalSpy select(window.get(), &LogWindow::selectInterface);
    QSignalSpy registry(window.get(), &LogWindow::setRegistry);
    entry(*window, kInterface)->trigger();
    EXPECT_EQ(1, select.count());
    // Checked between the two triggers, so entries wired to each other's signal would be caught.
    EXPECT_EQ(0, registry.count());
    entry(*window, kRegistry)->trigger();
    EXPECT_EQ(1, registry.count());
}

TEST_F(LogWindowTest, OnlyAPlainClickOnTheIconTogglesTheWindow)
{
    struct Case {
        QSystemTrayIcon::ActivationReason reason;
        bool shows;
    };
    const Case cases[] = {{QSystemTrayIcon::Trigger, true},
                          {QSystemTrayIcon::DoubleClick, false},
                          {QSystemTrayIcon::Context, false},
                          {QSystemTrayIcon::MiddleClick, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.reason));
        std::unique_ptr<LogWindow> window = quietWindow();
        // Emitted by hand, since no real tray exists here to click on. A new window per case means
        // it starts out hidden.
        emit window->trayIcon()->activated(c.reason);
        EXPECT_EQ(c.shows, window->isVisible());
    }
}

TEST_F(LogWindowTest, ViewFollowsNewRowsOnlyFromTheEnd)
{
    std::unique_ptr<LogWindow> window = quietWindow();
    window->viewLog();
    ::testing::internal::CaptureStderr();
    // Far more rows than a window 400 pixels high can show, so the view has to scroll.
    for (int i = 0; i < 200; ++i)
        window->addLog(QString("row %1").arg(i));
    QApplication::processEvents();
    QScrollBar* bar = window->logView()->verticalScrollBar();
    // Without a scroll range, maximum and value would both be 0 and the next check would pass
    // without showing anything.
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->maximum(), bar->value());

    // Stands for a user reading old rows; new rows must not pull the view away from them.
    bar->setValue(0);
    for (int i = 0; i < 20; ++i)
        window->addLog("more");
    QApplication::processEvents();
    EXPECT_EQ(0, bar->value());

    // Back at the end, following starts again with the next row.
    bar->setValue(bar->maximum());
    window->addLog("last");
    QApplication::processEvents();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(bar->maximum(), bar->value());
}

// Regression: after a maximise and a restore the view stood at its first row and new rows no
// longer moved it. Rows that all fit the maximised window, and rows that never fit.
TEST_F(LogWindowTest, ViewFollowsNewRowsAfterAMaximiseAndARestore)
{
    for (const bool allFitMaximised : {true, false}) {
        SCOPED_TRACE(allFitMaximised ? "all rows fit maximised" : "rows never fit");
        std::unique_ptr<LogWindow> window = quietWindow();
        window->viewLog();
        // Waits until the window is really on screen, so the geometry and scroll range used below
        // are settled.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QScrollBar* bar = window->logView()->verticalScrollBar();
        ::testing::internal::CaptureStderr();
        // Rows until the window scrolls, then a few more, or many more.
        for (int i = 0; bar->maximum() == 0 && i < LogWindow::kMaxRows; ++i) {
            window->addLog(QString("row %1").arg(i));
            // The scroll range is brought up to date by events, and the loop condition depends on
            // it. The row limit keeps the loop finite if the view never scrolls.
            QApplication::processEvents();
        }
        // Two more rows overflow the normal window but still fit the maximised one; 400 are meant
        // to be too many for both.
        for (int i = 0; i < (allFitMaximised ? 2 : 400); ++i)
            window->addLog("more");
        QApplication::processEvents();
        ASSERT_GT(bar->maximum(), 0);
        ASSERT_EQ(bar->maximum(), bar->value());

        // Kept to recognise both changes, as the window may take a new state some time after the
        // call.
        const QRect normal = window->geometry();
        window->showMaximized();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->geometry() != normal; }));
        QApplication::processEvents();
        if (allFitMaximised) {
            // The range shrinks to 0 and takes the scroll position with it. After the restore,
            // position 0 is the first row, so the view has to remember that it was following the
            // end.
            ASSERT_EQ(0, bar->maximum());
        }
        window->showNormal();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->geometry() == normal; }));
        QApplication::processEvents();
        EXPECT_EQ(bar->maximum(), bar->value());
        window->addLog("after the restore");
        QApplication::processEvents();
        ::testing::internal::GetCapturedStderr();
        // Keeps the last comparison meaningful, as 0 would also equal 0 in a view that can't
        // scroll.
        ASSERT_GT(bar->maximum(), 0);
        EXPECT_EQ(bar->maximum(), bar->value());
    }
}

TEST_F(LogWindowTest, RunsWithoutASystemTray)
{
    // The test is about a missing tray, so it proves nothing on a desktop that has one.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "this platform has a system tray";
    std::unique_ptr<LogWindow> window = quietWindow();
    // Showing the icon without a tray must leave the window usable, which the visibility check
    // below confirms.
    window->trayIcon()->show();
    window->viewLog();
    QApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
}

} // namespace
