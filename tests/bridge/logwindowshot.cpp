// Shows the log window with a few rows on whatever display the platform gives (the tests run it
// under Xvfb) and saves what the screen shows of it: logwindow_shot OUTPUT.png
// Exit codes: 0 saved, 1 bad use, 2 the window never showed, 3 the image was not written.

#include "logwindow.h"

#include <QApplication>
#include <QScreen>
#include <QStringListModel>
#include <QTest>
#include <QWindow>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: logwindow_shot OUTPUT.png\n");
        return 1;
    }
    QApplication app(argc, argv);
    LogWindow window;
    window.addLog("card 0: Ovra IP 25G '1A234567' ready");
    window.addLog("interface Ethernet - 192.168.1.10");
    window.addLog("registry 192.168.1.50:8235 v1.3\nregistered node");
    window.addLog("heartbeat answered 200");
    window.viewLog();
    if (!QTest::qWaitForWindowExposed(&window, 10000))
        return 2;
    // Painted once the queued paint events have run.
    QApplication::processEvents();
    QTest::qWait(200);
    QScreen* screen = window.windowHandle() ? window.windowHandle()->screen() : QGuiApplication::primaryScreen();
    const QPixmap shot = screen ? screen->grabWindow(window.winId()) : window.grab();
    return shot.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 3;
}
