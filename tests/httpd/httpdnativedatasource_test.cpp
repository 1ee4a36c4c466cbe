/*
 * Writes six known bytes to a temporary file, opens it as a data source and checks reads and views
 * at its edges.
 */
#include "httpd/httpdnativedatasource.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

TEST(HttpdFileSource, ReadsViewsAndBounds)
{
    char path[] = "/tmp/httpd_source_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const unsigned char bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    ASSERT_EQ(6, write(fd, bytes, sizeof bytes));
    close(fd);

    HttpdNativeDataSource* source = nullptr;
    ASSERT_EQ(kHttpdOk, httpdOpenFileSource(path, &source));
    ASSERT_NE(nullptr, source);
    EXPECT_EQ(6u, source->size());
    uint32_t u32 = 0;
    EXPECT_EQ(kHttpdOk, httpdReadU32(source, 1, &u32));
    // The bytes from offset 1 are 02 03 04 05, and the lowest address holds the lowest byte. The
    // offset is odd, so reads need no alignment.
    EXPECT_EQ(0x05040302u, u32);
    uint16_t u16 = 0;
    EXPECT_EQ(kHttpdOk, httpdReadU16(source, 4, &u16));
    EXPECT_EQ(0x0605u, u16);
    // Offset 3 plus 4 bytes is 7, one past the size of 6.
    EXPECT_EQ(kHttpdLimit, httpdReadU32(source, 3, &u32));
    EXPECT_NE(nullptr, source->view(0, 6));
    EXPECT_EQ(nullptr, source->view(5, 2));
    httpdCloseFileSource(source);
    unlink(path);

    HttpdNativeDataSource* missing = nullptr;
    // The file has just been unlinked, so the same path now names nothing, and the out pointer
    // must stay null.
    EXPECT_EQ(kHttpdFileNotFound, httpdOpenFileSource(path, &missing));
    EXPECT_EQ(nullptr, missing);
}

} // namespace
