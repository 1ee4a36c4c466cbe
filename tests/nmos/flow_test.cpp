/*
 * Drives flows against a fake card: a test changes the card's format or clock, calls update(),
 * then reads the JSON, change flag, version or label. Changes go in before update(), whose return
 * value tells whether the flow noticed them. A table covers the video description; single tests
 * cover change detection and labels.
 */
#include "nmos/flow.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "tests/nmos/support/onecard.h"

namespace {

using namespace onecard;

struct RasterCase {
    const char* name;
    QRX4VideoFormat format;
    int width;
    int height;
    const char* interlace;
    const char* colorspace;
};
// The colorspace does not follow from the height alone: 486 lines give BT601 when interlaced but
// BT709 when segmented.
const RasterCase kRasters[] = {
    {"hd_interlaced", QRX4_FORMAT_1080i59_94, 1920, 1080, "interlaced_tff", "BT709"},
    {"ntsc", QRX4_FORMAT_525i59_94, 720, 486, "interlaced_bff", "BT601"},
    {"pal", QRX4_FORMAT_625i50, 720, 576, "interlaced_bff", "BT601"},
    {"hd_720p", QRX4_FORMAT_720p59_94, 1280, 720, "progressive", "BT709"},
    // Segmented frames and 525 sf count as progressive here.
    {"hd_segmented", QRX4_FORMAT_1080sf25, 1920, 1080, "progressive", "BT709"},
    {"ntsc_segmented", QRX4_FORMAT_525sf29_97, 720, 486, "progressive", "BT709"},
    {"uhd", QRX4_FORMAT_UHDp50, 3840, 2160, "progressive", "BT709"},
};

class FlowRaster : public OneCardFixture, public ::testing::WithParamInterface<RasterCase> {};

TEST_P(FlowRaster, DescribesTheFrame)
{
    const RasterCase& c = GetParam();
    hw.setVideoFormat(0, 1, c.format);
    videoFlow->update();
    const QJsonObject o = videoFlow->toJson(13);
    EXPECT_EQ(c.width, o.value(QStringLiteral("frame_width")).toInt());
    EXPECT_EQ(c.height, o.value(QStringLiteral("frame_height")).toInt());
    EXPECT_EQ(QString::fromLatin1(c.interlace), o.value(QStringLiteral("interlace_mode")).toString());
    EXPECT_EQ(QString::fromLatin1(c.colorspace), o.value(QStringLiteral("colorspace")).toString());
    // Comparing text works because QJsonObject keeps its keys sorted, so the expected string must
    // list bit_depth, height, name, width in that order.
    const QString components = QString::fromUtf8(
        QJsonDocument(o.value(QStringLiteral("components")).toArray()).toJson(QJsonDocument::Compact));
    // Chroma is half as wide as luma and equally high: 1920 x 1080 gives Cb and Cr of 960 x 1080.
    EXPECT_EQ(QStringLiteral("[{\"bit_depth\":10,\"height\":%2,\"name\":\"Y\",\"width\":%1},"
                             "{\"bit_depth\":10,\"height\":%2,\"name\":\"Cb\",\"width\":%3},"
                             "{\"bit_depth\":10,\"height\":%2,\"name\":\"Cr\",\"width\":%3}]")
                  .arg(c.width)
                  .arg(c.height)
                  .arg(c.width / 2),
              components);
    EXPECT_FALSE(o.contains(QStringLiteral("grain_rate")));
}

// These become part of the test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Nmos, FlowRaster, ::testing::ValuesIn(kRasters),
                         [](const auto& tc) { return std::string(tc.param.name); });

class FlowResource : public OneCardFixture {};

TEST_F(FlowResource, IsChangedHoldsTheLastUpdatesResult)
{
    EXPECT_TRUE(videoFlow->isChanged());  // the fixture's first update set the label
    // Nothing changed on the card since, so this update clears the flag.
    EXPECT_FALSE(videoFlow->update());
    EXPECT_FALSE(videoFlow->isChanged());
    hw.setVideoFormat(0, 1, QRX4_FORMAT_1080p25);
    EXPECT_TRUE(videoFlow->update());
    EXPECT_TRUE(videoFlow->isChanged());
}

TEST_F(FlowResource, AudioFlowSeesTheVideoFormatOfItsStreamNumber)
{
    EXPECT_FALSE(audioFlow->update());
    hw.setVideoFormat(0, 2, QRX4_FORMAT_1080p25);
    // 6000000000 ns is 6 s and 0 ns, hence version 6:0; set before the update that finds the
    // change.
    hw.setTimeNs(6000000000ull);
    EXPECT_TRUE(audioFlow->update());
    EXPECT_EQ(QStringLiteral("6:0"), audioFlow->getVersion());
}

TEST_F(FlowResource, ThirdAncFlowLabel)
{
    Flow* third = new Flow(QStringLiteral("Anc Flow"), QStringLiteral("f10e0000-0000-3000-8000-0000000000a3"),
                           ResourceFormat::Anc, kDevice, kAncSource, 3, 0, &hw);
    EXPECT_TRUE(third->update());
    // The number at the end is the 3 given to the constructor.
    EXPECT_EQ(QStringLiteral("OVRAIP-1A2B3C-Flow-AncData3"), third->getLabel());
}

}  // namespace
