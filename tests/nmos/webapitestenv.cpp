/*
 * Wraps a fake card behind short setters that take C strings and plain integers and pass them on
 * as the fake's own types. The constructor makes the application object before the fake, and a
 * later environment in the same process finds and reuses it.
 */
#include "tests/nmos/webapitestenv.h"

#include <QCoreApplication>

#include "tests/nmos/support/fakehw.h"

namespace {
void ensureApplication()
{
    // QCoreApplication keeps a reference to argc and uses argv for its whole life, so both need
    // static storage rather than this function's stack.
    static int argc = 1;
    static char name[] = "nmos_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);  // lives until the process ends
}
}  // namespace

WebApiTestEnv::WebApiTestEnv()
{
    ensureApplication();
    fake_ = std::make_unique<FakeHW>();
}

WebApiTestEnv::~WebApiTestEnv()
{
    // Log messages queued to the fake must not outlive it.
    QCoreApplication::removePostedEvents(fake_.get());
}

HWInterface* WebApiTestEnv::hw()
{
    return fake_.get();
}

void WebApiTestEnv::setTimeNs(uint64_t ns)
{
    fake_->setTimeNs(ns);
}

void WebApiTestEnv::setLeg(int card, int stream, int format, int leg, const char* sourceIp, const char* sourcePort,
                           const char* destinationIp, const char* destinationPort, bool enabled)
{
    FakeHW::StreamParams p;
    p.sourceIp = QString::fromLatin1(sourceIp);
    p.sourcePort = QString::fromLatin1(sourcePort);
    p.destinationIp = QString::fromLatin1(destinationIp);
    p.destinationPort = QString::fromLatin1(destinationPort);
    p.enabled = enabled;
    fake_->setStreamParams(card, stream, format, leg, p);
}

void WebApiTestEnv::setSfpAddress(int card, int, int, int leg, const char* address)
{
    fake_->setSfpAddress(card, leg, QString::fromLatin1(address));
}

void WebApiTestEnv::setAudioChannels(int card, int stream, int channels)
{
    fake_->setAudioFormat(card, stream, channels, 1);
}

void WebApiTestEnv::setVideoFormat(int card, int stream, int format)
{
    fake_->setVideoFormat(card, stream, QRX4VideoFormat(format));
}

void WebApiTestEnv::resetCard()
{
    // Zeroes the last argument too, which setAudioChannels sets to 1.
    fake_->setAudioFormat(0, 1, 0, 0);
    fake_->setVideoFormat(0, 1, QRX4VideoFormat(0));
}
