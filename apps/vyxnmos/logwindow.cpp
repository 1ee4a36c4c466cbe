/*
 * Ties the tray menu, the log list and the stored switches together. Each menu entry triggers a
 * slot that either flips a switch through toggle, which stores it at once, or emits a signal for
 * the rest of the program to act on. Log text goes into the string list model, whose insert
 * signals run chkBottom before and setBottom after the rows arrive, so the view follows the end
 * only if it was there already. viewLog does all showing and hiding, for the menu, the icon and
 * closeEvent alike, and mQuitting decides whether a close is accepted.
 */
#include "logwindow.h"

#include "usersettings.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QIcon>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QStringListModel>

#include <cstdio>
#include <memory>

namespace {

// An entry's text names what the next click does, not the present state, so the "On" text reads
// "Disable".
const char* const kDebugOn = "Disable Debug Log";
const char* const kDebugOff = "Enable Debug Log";
const char* const kVerboseOn = "Disable Verbose Debug";
const char* const kVerboseOff = "Enable Verbose Debug";
const char* const kDnsOn = "Disable DNS Debug";
const char* const kDnsOff = "Enable DNS Debug";
// The switch turns the channels off, so the entry reads the other way round.
const char* const kAncOffSet = "Enable Anc Channels";
const char* const kAncOffClear = "Disable Anc Channels";

} // namespace

DisableAppSleep::~DisableAppSleep() = default;

LogWindow::LogWindow(QWidget* parent)
    : QMainWindow(parent),
      mTrayIcon(nullptr),
      mQuitting(false),
      mServiceRunning(true),
      mAtBottom(false),
      mAppSleep(new DisableAppSleep)
{
    // Registers the compiled-in files that the icon paths below refer to; resources linked from a
    // static library are not reliably registered without this.
    Q_INIT_RESOURCE(vyxnmos);
    setGeometry(100, 100, 600, 400);
    setWindowTitle("VYX NMOS");
    {
        // Read before the menu is built, because the entries take their first texts from these
        // switches. With nothing stored, restoreGeometry gets an empty array and leaves the size
        // set above.
        const std::unique_ptr<QSettings> settings = vyxUserSettings();
        restoreGeometry(settings->value("geometry").toByteArray());
        restoreState(settings->value("windowState").toByteArray());
        mDebugLog = settings->value("debugLog", false).toBool();
        mDnsDebug = settings->value("dnsDebug", false).toBool();
        mVerboseDebug = settings->value("verboseDebug", false).toBool();
        mDisableAnc = settings->value("disableAnc", false).toBool();
    }

    mTrayIcon = new QSystemTrayIcon(this);
    QIcon icon;
    // Size 16 loads ":icons/NMOS-16px.png"; the several sizes let the tray and the title bar pick
    // a near one instead of scaling a single image.
    for (int size : {16, 22, 24, 32, 48})
        icon.addFile(QString(":icons/NMOS-%1px.png").arg(size), QSize(size, size));
    mTrayIcon->setIcon(icon);
    mTrayIcon->setToolTip("VYX NMOS\nClick to View Log");
    setWindowIcon(icon);

    QMenu* menu = new QMenu(this);
    mViewEntry = new QAction("View Log", this);
    mServiceEntry = new QAction("Stop Service", this);
    mDebugEntry = new QAction(mDebugLog ? kDebugOn : kDebugOff, this);
    mVerboseEntry = new QAction(mVerboseDebug ? kVerboseOn : kVerboseOff, this);
    mDnsEntry = new QAction(mDnsDebug ? kDnsOn : kDnsOff, this);
    mAncEntry = new QAction(mDisableAnc ? kAncOffSet : kAncOffClear, this);
    mInterfaceEntry = new QAction("Select Interface", this);
    mRegistryEntry = new QAction("Set Registry IP", this);
    QAction* quitEntry = new QAction("Quit", this);
    // These three stay grey until enableMenu is called.
    mServiceEntry->setEnabled(false);
    mInterfaceEntry->setEnabled(false);
    mRegistryEntry->setEnabled(false);

    connect(mViewEntry, &QAction::triggered, this, &LogWindow::viewLog);
    connect(mServiceEntry, &QAction::triggered, this, &LogWindow::startStop);
    connect(mDebugEntry, &QAction::triggered, this, &LogWindow::debugLog);
    connect(mVerboseEntry, &QAction::triggered, this, &LogWindow::verboseDebug);
    connect(mDnsEntry, &QAction::triggered, this, &LogWindow::dnsDebug);
    connect(mAncEntry, &QAction::triggered, this, &LogWindow::disableAnc);
    connect(mInterfaceEntry, &QAction::triggered, this, &LogWindow::selectAnInterface);
    connect(mRegistryEntry, &QAction::triggered, this, &LogWindow::setARegistry);
    connect(quitEntry, &QAction::triggered, this, &LogWindow::closing);
    for (QAction* entry : {mViewEntry, mServiceEntry, mDebugEntry, mVerboseEntry, mDnsEntry, mAncEntry,
                           mInterfaceEntry, mRegistryEntry, quitEntry})
        menu->addAction(entry);
    mTrayIcon->setContextMenu(menu);
    // Without a system tray (a bare X server, offscreen) this shows nothing; the program runs on.
    mTrayIcon->show();
    connect(mTrayIcon, &QSystemTrayIcon::activated, this, &LogWindow::iconActivated);

    mModel = new QStringListModel(this);
    mView = new QListView(this);
    mView->setModel(mModel);
    mView->setUniformItemSizes(true);
    // The check has to come before the insert: once the rows are in, a view that stood at the old
    // end no longer stands at the new one.
    connect(mModel, &QAbstractItemModel::rowsAboutToBeInserted, this, &LogWindow::chkBottom);
    connect(mModel, &QAbstractItemModel::rowsInserted, this, &LogWindow::setBottom);
    // A resize (a maximise, a restore) changes the range under a view that stays where it was:
    // one that followed the end goes on following it, one the user scrolled up stays put.
    QScrollBar* bar = mView->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &LogWindow::chkBottom);
    // The scroll bar reports a new range before it adjusts its value, so setBottom still works
    // from the mAtBottom of the old range.
    connect(bar, &QScrollBar::rangeChanged, this, &LogWindow::setBottom);
    setCentralWidget(mView);

    // Comes last because addLog needs the model and the verbose switch.
    addLog("starting");
}

LogWindow::~LogWindow()
{
    // Not a QObject, so the window's parent-child clean-up does not cover it.
    delete mAppSleep;
}

void LogWindow::addLog(const QString& text)
{
    // The new rows start at the old row count; row then moves on by one for each part.
    int row = mModel->rowCount();
    // Taken once, so all rows of one call carry the same time.
    const QString stamp = QDateTime::currentDateTime().toString("MM-dd-yy:hh:mm:ss ");
    // Never stays empty: splitting an empty text still gives one empty part, so an empty message
    // is logged as a bare time stamp.
    QStringList parts;
    if (mVerboseDebug)
        parts = text.split('\n');
    else
        parts << QString(text).replace('\n', "\\n");
    // Inserted in one go and filled afterwards, so the bottom check and the scroll run once per
    // call rather than once per line.
    mModel->insertRows(row, parts.size());
    for (const QString& part : parts) {
        const QString stored = stamp + part;
        mModel->setData(mModel->index(row++), stored);
        std::fprintf(stderr, "%s\n", stored.toLocal8Bit().constData());
    }
    // Drops the oldest rows: with 4999 rows and 3 new ones the count is 5002, and the first 2 go.
    if (mModel->rowCount() > kMaxRows)
        mModel->removeRows(0, mModel->rowCount() - kMaxRows);
}

void LogWindow::enableMenu()
{
    mRegistryEntry->setEnabled(true);
    mInterfaceEntry->setEnabled(true);
    mServiceEntry->setEnabled(true);
}

void LogWindow::viewLog()
{
    // A minimised window also counts as visible, so this hides it rather than bringing it back.
    if (isVisible()) {
        // Stored on hide only, not on every move.
        const std::unique_ptr<QSettings> settings = vyxUserSettings();
        settings->setValue("geometry", saveGeometry());
        settings->setValue("windowState", saveState(0));
        hide();
    } else {
        show();
        // Without clearing the minimised flag, a window hidden while minimised would come back
        // minimised.
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        mView->scrollToBottom();
    }
    // Asked again after the change, so the text fits the state the window is in now.
    mViewEntry->setText(isVisible() ? "Hide Log" : "View Log");
}

void LogWindow::closing()
{
    // Set before close(), which delivers the close event before it returns; closeEvent would
    // otherwise ignore it.
    mQuitting = true;
    // Told first: what is open of the program's (a dialog) goes before the close ends it.
    emit quit();
    close();
}

void LogWindow::iconActivated(QSystemTrayIcon::ActivationReason reason)
{
    // A plain click only; a double click, a middle click or the context menu request changes
    // nothing here.
    if (reason == QSystemTrayIcon::Trigger)
        viewLog();
}

void LogWindow::startStop()
{
    // The service counts as running from the start, so the first click emits enableNmos(false).
    // This state is not stored.
    mServiceRunning = !mServiceRunning;
    mServiceEntry->setText(mServiceRunning ? "Stop Service" : "Start Service");
    emit enableNmos(mServiceRunning);
}

void LogWindow::toggle(bool& value, const char* key, QAction* entry, const char* textWhenSet,
                       const char* textWhenClear)
{
    // value refers to the member itself, so the getters show the new state at once. From false,
    // debugLog stores true and the entry turns to "Disable Debug Log".
    value = !value;
    vyxUserSettings()->setValue(key, value);
    entry->setText(value ? textWhenSet : textWhenClear);
}

void LogWindow::debugLog()
{
    toggle(mDebugLog, "debugLog", mDebugEntry, kDebugOn, kDebugOff);
}

void LogWindow::verboseDebug()
{
    toggle(mVerboseDebug, "verboseDebug", mVerboseEntry, kVerboseOn, kVerboseOff);
}

void LogWindow::dnsDebug()
{
    toggle(mDnsDebug, "dnsDebug", mDnsEntry, kDnsOn, kDnsOff);
}

void LogWindow::disableAnc()
{
    toggle(mDisableAnc, "disableAnc", mAncEntry, kAncOffSet, kAncOffClear);
}

void LogWindow::chkBottom()
{
    const QScrollBar* bar = mView->verticalScrollBar();
    // A list short enough to need no scrolling has value and maximum both 0 and so counts as being
    // at the end.
    mAtBottom = bar && bar->value() == bar->maximum();
}

void LogWindow::setBottom()
{
    if (mAtBottom)
        mView->scrollToBottom();
}

void LogWindow::selectAnInterface()
{
    emit selectInterface();
}

void LogWindow::setARegistry()
{
    emit setRegistry();
}

void LogWindow::closeEvent(QCloseEvent* event)
{
    // Going through viewLog stores the geometry and corrects the menu text; a window already
    // hidden had both done when it was hidden.
    if (isVisible())
        viewLog();
    if (mQuitting)
        event->accept();
    else
        event->ignore();
}
