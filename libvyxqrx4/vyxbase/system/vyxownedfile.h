#ifndef VYXBASE_SYSTEM_VYXOWNEDFILE_H
#define VYXBASE_SYSTEM_VYXOWNEDFILE_H

#include <cstdint>
#include <string>

// Files and folders that nobody but their owner can change or swap, that
// owner being root or this process's user. Used for what decides which code
// loads and for the stores and state files a program reads back. "Writable by
// nobody else" lets a group write bit pass only for this user's personal group
// (their primary group, with no other member and no other user's primary), as
// a umask of 002 leaves it on what a user of their own makes.
class VYXOwnedFile {
public:
    enum class Opened { Yes, Missing, Refused };

    // Opens a file for reading by a walk from "/", one folder at a time,
    // each opened from the one before, so a folder renamed meanwhile cannot
    // slip another in. The file must be a regular file owned by root (or,
    // when allowOwnUser, by this process's user) and writable by nobody
    // else; every folder on the way must be owned so too and writable by
    // nobody else, unless it is sticky. Symbolic links are followed only
    // with followLinks (a link can be changed only by its folder's owner,
    // who has passed), else refused; in a sticky folder that everybody may
    // write, only a link of this user or of the folder's owner is followed.
    // Yes: outFd is the open file (the caller closes it), outRealPath its
    // path without links. Missing: some part of it does not exist or cannot
    // be opened, and no folder before that part failed; outWhy is the
    // system's text. Nobody else can make it appear unless the folder where
    // the walk stopped is a sticky one that others may write (it passes,
    // but anyone may add a name to it): outOpenFolder then names that
    // folder, else it is left empty. Refused: outWhy says why ("is writable
    // by group or others", "is in folder '/a', owned by uid 7", "is a
    // symbolic link", ...).
    static Opened OpenChecked(const std::string& path, bool allowOwnUser, bool followLinks, int& outFd,
                              std::string& outWhy, std::string* outRealPath = nullptr,
                              std::string* outOpenFolder = nullptr);

    // A folder whose files this user keeps: reached as OpenChecked reaches a
    // file (links followed, root or this user), and the folder itself owned
    // by root or this user and writable by nobody else, sticky or not, so
    // that nobody else can put a name into it. Yes: outFd is a descriptor
    // of the folder for the calls below (the caller closes it).
    static Opened OpenFolder(const std::string& path, int& outFd, std::string& outWhy);

    // The file of that name (one component) in an open folder, opened with
    // flags (O_RDONLY or O_RDWR, O_CREAT makes it 0600 when missing) without
    // following a link and without blocking: only a regular file owned by
    // root or this user, writable by nobody else, of at most maxBytes.
    // Missing only when it does not exist (and O_CREAT is not given).
    static Opened OpenInFolder(int folderFd, const std::string& name, int flags, uint64_t maxBytes, int& outFd,
                               std::string& outWhy);

    // What lies at name in an open folder, not following a link: Missing
    // when nothing, Yes when the rule of OpenInFolder holds (size aside),
    // else Refused with why. Opens nothing.
    static Opened CheckInFolder(int folderFd, const std::string& name, std::string& outWhy);

    // The whole of folder/name, opened by OpenFolder and OpenInFolder, into
    // outBytes (emptied first). Refused also when it grows past maxBytes.
    static Opened Read(const std::string& folder, const std::string& name, uint64_t maxBytes, std::string& outBytes,
                       std::string& outWhy);

    // Whether gid is this user's personal group (the rule above): what it may
    // read or write, this user alone does. Unknown counts as shared.
    static bool GroupIsPersonal(unsigned gid);

    // Splits a path at its last "/" into a folder ("." when none, "/" for
    // the root) and the name after it.
    static void Split(const std::string& path, std::string& outFolder, std::string& outName);
};

#endif
