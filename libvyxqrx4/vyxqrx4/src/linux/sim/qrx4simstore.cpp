/*
 * Maps one QRX4SimShared block, either anonymous memory or a state file, and hands out pointers
 * into it. Attach builds the cards unless the file's header matches the configuration, while
 * AttachFile takes an existing file and never creates or resizes it. Both detach first and set the
 * members only once the mapping is accepted, so a failed call leaves the store empty. Card
 * pointers end with the mapping, at the next attach or detach. Work on a card goes inside a Lock,
 * whose mutex lies in the mapping and so also holds between processes.
 */
#include "vyxqrx4/src/linux/sim/qrx4simstore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "vyxbase/system/vyxownedfile.h"
#include "vyxqrx4/src/linux/sim/qrx4simcard.h"
#include "vyxqrx4/src/linux/sim/qrx4simconfig.h"
#include "vyxqrx4/src/linux/sim/qrx4simstate.h"

namespace {

// Process-shared because the mutex lies in memory that several processes map; robust so that the
// next locker gets EOWNERDEAD instead of waiting forever for a holder that died. Lock depends on
// both.
void InitMutex(pthread_mutex_t* m) {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(m, &attr);
    pthread_mutexattr_destroy(&attr);
}

// The state file by its name in its folder, both of this user (or root) and
// writable by nobody else, never through a link: the cards' state steers what
// a program does, and it is written through the mapping. -1 with error.
int OpenStateFile(const std::string& path, bool create, std::string& error) {
    std::string folder, name, why;
    VYXOwnedFile::Split(path, folder, name);
    int folderFd = -1;
    VYXOwnedFile::Opened opened = VYXOwnedFile::OpenFolder(folder, folderFd, why);
    if (opened != VYXOwnedFile::Opened::Yes) {
        error = "cannot open state file '" + path + "': " + (opened == VYXOwnedFile::Opened::Refused ? "folder '" + folder + "' " : "") + why;
        return -1;
    }
    int fd = -1;
    // Its size is reset when it is not a state's: no bound needed to read it.
    opened = VYXOwnedFile::OpenInFolder(folderFd, name, O_RDWR | (create ? O_CREAT : 0), UINT64_MAX, fd, why);
    // The folder is needed only to look the name up; closing it before the result is checked
    // covers both ways out.
    close(folderFd);
    if (opened != VYXOwnedFile::Opened::Yes) {
        error = "cannot open state file '" + path + "': " + (opened == VYXOwnedFile::Opened::Refused ? "it " : "") + why;
        return -1;
    }
    return fd;
}

}  // namespace

QRX4SimStore::~QRX4SimStore() { Detach(); }

// Does nothing harmful on an empty store. The mutexes are not destroyed, since other processes may
// still use them through their own mappings.
void QRX4SimStore::Detach() {
    if (fShared)
        munmap(fShared, fSize);
    fShared = nullptr;
    fSize = 0;
    fPath.clear();
}

uint32_t QRX4SimStore::CardCount() const { return fShared ? fShared->cardCount : 0; }

QRX4SimCardState* QRX4SimStore::Card(uint32_t index) const {
    if (!fShared || index >= fShared->cardCount)
        return nullptr;
    return &fShared->cards[index];
}

bool QRX4SimStore::Attach(const QRX4SimConfig& config, std::string& error) {
    Detach();
    const size_t size = sizeof(QRX4SimShared);
    void* base = MAP_FAILED;
    bool fresh = true;
    int fd = -1;
    // Anonymous memory has no earlier content, so fresh stays true and the cards are built.
    if (config.stateFile.empty()) {
        base = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    } else {
        fd = OpenStateFile(config.stateFile, true, error);
        if (fd < 0)
            return false;
        // Two processes starting at once must not both initialise the file.
        flock(fd, LOCK_EX);
        struct stat st;
        // A file of another size is cut to nothing first, so that growing it again yields zeros
        // and no old bytes survive. A file of the right size keeps its content for the header
        // check below.
        if (fstat(fd, &st) != 0 || (size_t(st.st_size) != size && ftruncate(fd, 0) != 0) ||
            ftruncate(fd, off_t(size)) != 0) {
            error = "cannot size state file '" + config.stateFile + "': " + std::strerror(errno);
            close(fd);
            return false;
        }
        base = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    if (base == MAP_FAILED) {
        error = std::string("cannot map the card state: ") + std::strerror(errno);
        if (fd >= 0)
            close(fd);
        return false;
    }
    fShared = static_cast<QRX4SimShared*>(base);
    fSize = size;
    fPath = config.stateFile;
    if (fd >= 0) {
        // All five must match for the cards to be kept. A changed configuration gives another hash
        // and so rebuilds every card.
        fresh = !(fShared->magic == kQRX4SimMagic && fShared->layoutVersion == kQRX4SimLayoutVersion &&
                  fShared->size == size && fShared->configHash == config.hash &&
                  fShared->cardCount == config.cards.size());
    }
    if (fresh) {
        // Fresh anonymous memory is zero already; clearing it would touch every page.
        if (fd >= 0)
            std::memset(base, 0, size);
        fShared->layoutVersion = kQRX4SimLayoutVersion;
        fShared->size = size;
        fShared->configHash = config.hash;
        fShared->cardCount = uint32_t(config.cards.size());
        for (uint32_t i = 0; i < fShared->cardCount; ++i) {
            // Mutexes are set up only in a fresh build. Kept cards keep theirs, because another
            // process may hold one at this moment.
            InitMutex(&fShared->cards[i].mutex);
            QRX4SimCard(&fShared->cards[i]).Reset(config.cards[i], i);
        }
        fShared->magic = kQRX4SimMagic;  // last: marks the file complete
    }
    if (fd >= 0) {
        msync(base, size, MS_ASYNC);
        // Released only after the cards are complete, so a process that waited in flock finds a
        // finished header. The mapping outlives the descriptor.
        flock(fd, LOCK_UN);
        close(fd);
    }
    return true;
}

bool QRX4SimStore::AttachFile(const std::string& path, std::string& error) {
    Detach();
    int fd = OpenStateFile(path, false, error);
    if (fd < 0)
        return false;
    struct stat st;
    // The size is checked before mapping, because touching pages past the end of a shorter file
    // would raise SIGBUS.
    if (fstat(fd, &st) != 0 || size_t(st.st_size) != sizeof(QRX4SimShared)) {
        error = "'" + path + "' is not a card state file of this build";
        close(fd);
        return false;
    }
    void* base = mmap(nullptr, sizeof(QRX4SimShared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (base == MAP_FAILED) {
        error = std::string("cannot map '") + path + "': " + std::strerror(errno);
        return false;
    }
    QRX4SimShared* shared = static_cast<QRX4SimShared*>(base);
    // There is no configuration to compare with here, so only the magic and the layout decide. The
    // check uses a local pointer, which leaves the members empty on refusal.
    if (shared->magic != kQRX4SimMagic || shared->layoutVersion != kQRX4SimLayoutVersion) {
        munmap(base, sizeof(QRX4SimShared));
        error = "'" + path + "' holds no card state of this layout";
        return false;
    }
    fShared = shared;
    fSize = sizeof(QRX4SimShared);
    fPath = path;
    return true;
}

QRX4SimStore::Lock::Lock(QRX4SimCardState* card) : fCard(card) {
    int rc = pthread_mutex_lock(&fCard->mutex);
    // With EOWNERDEAD the lock is held all the same. Unlocking without marking the mutex
    // consistent would make it unusable for everyone afterwards.
    if (rc == EOWNERDEAD)
        pthread_mutex_consistent(&fCard->mutex);
}

QRX4SimStore::Lock::~Lock() { pthread_mutex_unlock(&fCard->mutex); }
