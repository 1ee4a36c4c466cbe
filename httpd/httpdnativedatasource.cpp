/*
 * Maps a whole file read-only and serves reads and views from that memory. httpdOpenFileSource()
 * builds the object and hands it over only once everything has succeeded; the destructor unmaps
 * it. Views point into the mapping, so they end with the source.
 */
#include "httpd/httpdnativedatasource.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "httpd/httpdtext.h"

HttpdNativeDataSource::~HttpdNativeDataSource()
{
    if (data_ && mappedBytes_)
        munmap(const_cast<unsigned char*>(data_), mappedBytes_);
}

HttpdResult HttpdNativeDataSource::read(void* destination, size_t length, uint64_t offset)
{
    // Subtracting from size_ avoids the overflow that offset + length could have. With size 10 and
    // offset 8, length 2 passes and 3 is refused.
    if (offset > size_ || length > size_ - offset)
        return kHttpdLimit;
    if (length)
        std::memcpy(destination, data_ + offset, length);
    return kHttpdOk;
}

const void* HttpdNativeDataSource::view(uint64_t offset, size_t length)
{
    if (offset > size_ || length > size_ - offset)
        return nullptr;
    // For an empty file data_ is null, so even a zero-length view is null.
    return data_ + offset;
}

HttpdResult httpdOpenFileSource(const char* path, HttpdNativeDataSource** source)
{
    *source = nullptr;
    HttpdNativeDataSource* s = new (std::nothrow) HttpdNativeDataSource();
    if (!s)
        return kHttpdNoMemory;
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // errno is taken before the cleanup, which could change it.
        HttpdResult r = httpdResultFromErrno(errno);
        delete s;
        return r;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_size > 0xFFFFFFFFll) {
        HttpdResult r = st.st_size > 0xFFFFFFFFll ? kHttpdLimit : httpdResultFromErrno(errno);
        ::close(fd);
        delete s;
        return r;
    }
    s->size_ = static_cast<uint32_t>(st.st_size);
    // mmap refuses a zero length, so an empty file stays unmapped and is still a valid source.
    if (s->size_ > 0) {
        void* view = mmap(nullptr, s->size_, PROT_READ, MAP_SHARED, fd, 0);
        if (view == MAP_FAILED) {
            HttpdResult r = httpdResultFromErrno(errno);
            ::close(fd);
            delete s;
            return r;
        }
        s->data_ = static_cast<const unsigned char*>(view);
        // The mapping stays valid after the descriptor is closed, so the source holds no
        // descriptor.
        s->mappedBytes_ = s->size_;
    }
    ::close(fd);
    *source = s;
    return kHttpdOk;
}

void httpdCloseFileSource(HttpdNativeDataSource* source)
{
    delete source;
}
