// The log window as an X server draws it, saved for a reviewer to look at.

#include "bridgetestapp.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(LogWindowShot, RendersUnderXvfb)
{
    bridgeTestApp();
    const QString xvfbRun = QStandardPaths::findExecutable("xvfb-run");
    if (xvfbRun.isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed (packages xvfb, xauth)";
    const QString output = LOGWINDOW_SHOT_OUTPUT;
    QFile::remove(output);

    QProcess shot;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The X server, not the offscreen platform of the tests; a bare server has no tray.
    env.insert("QT_QPA_PLATFORM", "xcb");
    // Under ThreadSanitizer: the X and GL client libraries' own threads and locks, not built
    // with it, are all the drawing tool would report; the window's code is checked in this
    // process on the offscreen platform.
    env.insert("TSAN_OPTIONS", "report_bugs=0");
    shot.setProcessEnvironment(env);
    shot.setProcessChannelMode(QProcess::MergedChannels);
    shot.start(xvfbRun, {"-a", "-s", "-screen 0 1024x768x24", LOGWINDOW_SHOT_PATH, output});
    ASSERT_TRUE(shot.waitForStarted(10000));
    // Only a bound for a hung child; a sanitizer build on a busy machine takes minutes.
    ASSERT_TRUE(shot.waitForFinished(300000)) << "no end within five minutes";
    const QByteArray said = shot.readAll();
    ASSERT_EQ(QProcess::NormalExit, shot.exitStatus());
    ASSERT_EQ(0, shot.exitCode()) << said.toStdString();
    // Every row went to stderr as well.
    EXPECT_TRUE(said.contains(" heartbeat answered 200\n")) << said.toStdString();

    QImage image(output);
    ASSERT_FALSE(image.isNull()) << output.toStdString();
    EXPECT_EQ(QSize(600, 400), image.size());
    // Text on a background: more than a couple of colours.
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 3u);
}

} // namespace
