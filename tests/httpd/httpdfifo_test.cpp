#include "httpd/httpdfifo.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string contents(const HttpdFifo& f)
{
    return f.count() ? std::string(f.data(), f.count()) : std::string();
}

TEST(HttpdFifo, WritesGrowAndStayOneContiguousRun)
{
    HttpdFifo f(4, HttpdFifo::kNoMaximum);
    EXPECT_EQ(4u, f.capacity());
    EXPECT_EQ(kHttpdOk, f.write(3, "abc"));
    char two[2];
    EXPECT_EQ(2u, f.readInto(two, 2));
    // Room only when the unread byte moves to the front.
    EXPECT_EQ(kHttpdOk, f.write(3, "def"));
    EXPECT_EQ("cdef", contents(f));
    EXPECT_EQ(4u, f.capacity());
    // Grows by length + length / 2.
    EXPECT_EQ(kHttpdOk, f.write(4, "ghij"));
    EXPECT_EQ(4u + 4 + 2, f.capacity());
    EXPECT_EQ("cdefghij", contents(f));
}

TEST(HttpdFifo, MaximumRefusesWithoutLosingData)
{
    HttpdFifo f(0, 8);
    EXPECT_EQ(kHttpdOk, f.write(6, "123456"));
    EXPECT_EQ(8u, f.capacity());  // 6 + 3 clamped to the maximum
    EXPECT_EQ(kHttpdNoMemory, f.write(3, "789"));
    EXPECT_EQ("123456", contents(f));
    EXPECT_EQ(nullptr, f.reserve(3));
    EXPECT_NE(nullptr, f.reserve(2));
}

TEST(HttpdFifo, ReserveCommitAndEmptyReset)
{
    HttpdFifo f;
    EXPECT_EQ(1024u, f.freeSpace());
    char* place = f.reserve(1024);
    ASSERT_NE(nullptr, place);
    std::memcpy(place, "xyz", 3);
    EXPECT_EQ(kHttpdOk, f.commit(3));
    EXPECT_EQ("xyz", contents(f));
    EXPECT_EQ(1024u, f.freeSpace());  // 1021 free after the data, but never less than 1024
    f.consume(3);
    EXPECT_EQ(0u, f.normalise());  // empty: offsets back to the start
    EXPECT_EQ(1024u, f.freeSpace());
    f.releaseIfEmpty();
    EXPECT_EQ(0u, f.capacity());
    EXPECT_EQ(nullptr, f.data());
}

TEST(HttpdFifo, ReadIntoTakesAtMostWhatIsThere)
{
    HttpdFifo f;
    ASSERT_EQ(kHttpdOk, f.write(3, "abc"));
    char out[8];
    EXPECT_EQ(3u, f.readInto(out, sizeof out));
    EXPECT_EQ(0u, f.readInto(out, sizeof out));
    f.consume(5);  // more than there is: nothing breaks
    EXPECT_EQ(0u, f.count());
}

} // namespace
