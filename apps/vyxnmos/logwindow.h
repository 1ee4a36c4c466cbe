#ifndef APPS_VYXNMOS_LOGWINDOW_H
#define APPS_VYXNMOS_LOGWINDOW_H

#include <QMainWindow>
#include <QSystemTrayIcon>

class QAction;
class QListView;
class QStringListModel;

// Keeps the machine from sleeping while the program runs; nothing to do on this platform.
class DisableAppSleep {
public:
    virtual ~DisableAppSleep();
};

// The program's window: the log list, the tray icon with its menu, and the four user switches
// kept in the user settings. The close button only hides it; "Quit" closes it for good. Runs
// without a system tray (the icon then simply never shows). GUI thread only.
class LogWindow : public QMainWindow {
    Q_OBJECT

public:
    static const int kMaxRows = 5000;

    explicit LogWindow(QWidget* parent = nullptr);
    ~LogWindow() override;

    // Appends the text as time-stamped rows (one per line with verbose debug on, else one
    // with each line feed written as backslash-n); every stored row also goes to stderr.
    void addLog(const QString& text);
    // Enables the entries that need a running node: service, interface, registry.
    void enableMenu();

    bool debugLogOn() const { return mDebugLog; }
    bool dnsDebugOn() const { return mDnsDebug; }
    bool verboseDebugOn() const { return mVerboseDebug; }
    bool ancChannelsOn() const { return !mDisableAnc; }

    QSystemTrayIcon* trayIcon() const { return mTrayIcon; }
    QStringListModel* logModel() const { return mModel; }
    QListView* logView() const { return mView; }

signals:
    void enableNmos(bool enable);
    void selectInterface();
    void setRegistry();
    void quit();

public slots:
    void viewLog();
    void closing();
    void iconActivated(QSystemTrayIcon::ActivationReason reason);
    void startStop();
    void debugLog();
    void verboseDebug();
    void dnsDebug();
    void disableAnc();
    void chkBottom();
    void setBottom();
    void selectAnInterface();
    void setARegistry();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Flips a switch, stores it under key and names the entry after the new state.
    void toggle(bool& value, const char* key, QAction* entry, const char* textWhenSet,
                const char* textWhenClear);

    QSystemTrayIcon* mTrayIcon;
    bool mQuitting;
    QAction* mServiceEntry;
    bool mServiceRunning;
    QAction* mDebugEntry;
    bool mDebugLog;
    QAction* mVerboseEntry;
    bool mVerboseDebug;
    QAction* mDnsEntry;
    bool mDnsDebug;
    QAction* mAncEntry;
    bool mDisableAnc;
    QAction* mViewEntry;
    QAction* mInterfaceEntry;
    QAction* mRegistryEntry;
    bool mAtBottom;
    QListView* mView;
    QStringListModel* mModel;
    DisableAppSleep* mAppSleep; // owned
};

#endif
