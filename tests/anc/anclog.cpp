/*
 * Switches three debug units on in the viewer's debug block and reads back the message texts that
 * follow. SetUp notes how many texts already exist; NewTexts returns those past that mark and then
 * moves it. OnlyTextWith goes through NewTexts, so each call also uses up the texts that did not
 * match.
 */
#include "tests/anc/anclog.h"

#include "vyxbase/vyxdebug.h"

void AncLogTest::SetUp()
{
    ASSERT_TRUE(viewer.ok());
    viewer.addClient();
    for (uint32_t unit : {VYX_DebugUnit_VYXAncData, VYX_DebugUnit_Anc2110Xmit, VYX_DebugUnit_Anc2110Rcv})
        viewer.setUnit(unit, 1);
    seen = viewer.texts().size();
}

void AncLogTest::TearDown()
{
    VYXDebug::Close(false);
}

std::vector<std::string> AncLogTest::NewTexts()
{
    const std::vector<std::string> all = viewer.texts();
    // Clamping the mark yields an empty list, not a bad iterator, if fewer texts remain than were
    // seen.
    std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(seen < all.size() ? seen : all.size()),
                                   all.end());
    seen = all.size();
    return fresh;
}

std::string AncLogTest::OnlyTextWith(const std::string& needle)
{
    std::vector<std::string> hits;
    for (const std::string& text : NewTexts())
        if (text.find(needle) != std::string::npos)
            hits.push_back(text);
    EXPECT_EQ(1u, hits.size()) << needle;
    return hits.empty() ? std::string() : hits.front();
}

int AncLogTest::SeverityOf(const std::string& text) const
{
    uint64_t newest = 0;
    int severity = -1;
    for (uint32_t slot = 0; slot < 4096; ++slot) {
        const uint64_t sequence = viewer.slotU64(slot, debugview::kMsgSequence);
        // Slot order doesn't matter: the highest sequence wins, and sequence 0 never matches.
        if (sequence > newest && viewer.slotText(slot, debugview::kMsgText) == text) {
            newest = sequence;
            severity = int(viewer.slotU32(slot, debugview::kMsgSeverity));
        }
    }
    return severity;
}
