#include "vyxbase/system/vyxownedfile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>

namespace {

// The users of a test: alice (4242) with a group of her own, bob (4243), and root.
const uid_t kAlice = 4242;
const uid_t kBob = 4243;
const gid_t kStaff = 4300;  // alice's and bob's

// The user database a case's process sees in place of the machine's.
enum class Users {
    Plain,               // each user's primary group is theirs alone
    SecondMember,        // bob is a member of alice's group and of root's
    SharedPrimary,       // carol has alice's group, and root's, as hers
};

std::string passwdOf(Users users)
{
    std::string text = "root:x:0:0:root:/root:/bin/sh\nalice:x:4242:4242::/:/bin/sh\nbob:x:4243:4243::/:/bin/sh\n";
    if (users == Users::SharedPrimary)
        text += "carol:x:4244:4242::/:/bin/sh\ndave:x:4245:0::/:/bin/sh\n";
    return text;
}

std::string groupOf(Users users)
{
    const bool second = users == Users::SecondMember;
    return std::string("root:x:0:") + (second ? "bob" : "") + "\nalice:x:4242:" + (second ? "alice,bob" : "") +
           "\nbob:x:4243:\nstaff:x:4300:alice,bob\n";
}

struct Outcome {
    VYXOwnedFile::Opened opened = VYXOwnedFile::Opened::Missing;
    std::string why;
};

// What OpenFolder, or CheckInFolder for a file, answers for path in a process of the user that
// sees `users` as its database (a mount namespace of its own, the two files bound over
// /etc's). Empty why with Missing and "cannot" when the process could not be set up.
Outcome checkAs(uid_t uid, Users users, const std::string& scratch, const std::string& path, bool isFile)
{
    const std::string passwd = scratch + "/passwd";
    const std::string group = scratch + "/group";
    std::ofstream(passwd) << passwdOf(users);
    std::ofstream(group) << groupOf(users);
    if (chmod(passwd.c_str(), 0644) != 0 || chmod(group.c_str(), 0644) != 0)
        return {VYXOwnedFile::Opened::Missing, "cannot"};
    int out[2];
    if (pipe(out) != 0)
        return {VYXOwnedFile::Opened::Missing, "cannot"};
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        const gid_t gid = uid == 0 ? 0 : gid_t(uid);
        const gid_t extra[] = {kStaff};
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(passwd.c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0 ||
            mount(group.c_str(), "/etc/group", nullptr, MS_BIND, nullptr) != 0 ||
            setgroups(uid == 0 ? 0 : 1, extra) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
            _exit(2);
        Outcome o;
        int fd = -1;
        if (isFile) {
            std::string folder, name;
            VYXOwnedFile::Split(path, folder, name);
            o.opened = VYXOwnedFile::OpenFolder(folder, fd, o.why);
            if (o.opened == VYXOwnedFile::Opened::Yes)
                o.opened = VYXOwnedFile::CheckInFolder(fd, name, o.why);
        } else {
            o.opened = VYXOwnedFile::OpenFolder(path, fd, o.why);
        }
        const std::string text = std::to_string(int(o.opened)) + o.why;
        (void)!write(out[1], text.data(), text.size());
        _exit(0);
    }
    close(out[1]);
    std::string text;
    char chunk[512];
    ssize_t n;
    while ((n = read(out[0], chunk, sizeof chunk)) > 0)
        text.append(chunk, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty())
        return {VYXOwnedFile::Opened::Missing, "cannot"};
    return {VYXOwnedFile::Opened(text[0] - '0'), text.substr(1)};
}

// Makes the case's place under top as `user` would have it; returns the path to check.
using Layout = std::function<std::string(const std::string& top, uid_t user)>;

gid_t primaryOf(uid_t user)
{
    return user == 0 ? 0 : gid_t(user);
}

std::string folderAt(const std::string& path, uid_t owner, gid_t group, mode_t mode)
{
    EXPECT_EQ(0, mkdir(path.c_str(), 0700)) << path;
    EXPECT_EQ(0, chown(path.c_str(), owner, group));
    EXPECT_EQ(0, chmod(path.c_str(), mode));
    return path;
}

// The user's own folder, 0755, with a group-writable store beside it.
Layout ownFolder(mode_t mode, bool primaryGroup)
{
    return [mode, primaryGroup](const std::string& top, uid_t user) {
        return folderAt(top + "/store", user, primaryGroup ? primaryOf(user) : kStaff, mode);
    };
}

// A file the user made under umask 002 in a folder of theirs.
Layout ownFile(bool primaryGroup)
{
    return [primaryGroup](const std::string& top, uid_t user) {
        const std::string folder = folderAt(top + "/store", user, primaryOf(user), 0755);
        const std::string file = folder + "/settings";
        std::ofstream(file) << "x";
        EXPECT_EQ(0, chown(file.c_str(), user, primaryGroup ? primaryOf(user) : kStaff));
        EXPECT_EQ(0, chmod(file.c_str(), 0664));
        return file;
    };
}

// The user's folder under a sticky one that everybody may write (as /tmp is).
std::string underSticky(const std::string& top, uid_t user)
{
    folderAt(top + "/open", 0, 0, 01777);
    return folderAt(top + "/open/store", user, primaryOf(user), 0755);
}

// A link in a sticky folder that everybody may write, to a folder of the user's, made by linker.
Layout linkInSticky(uid_t linker)
{
    return [linker](const std::string& top, uid_t user) {
        folderAt(top + "/open", 0, 0, 01777);
        const std::string target = folderAt(top + "/store", user, primaryOf(user), 0755);
        const std::string link = top + "/open/store";
        EXPECT_EQ(0, symlink(target.c_str(), link.c_str()));
        const uid_t owner = linker == uid_t(-1) ? user : linker;
        EXPECT_EQ(0, lchown(link.c_str(), owner, owner));
        return link;
    };
}

struct PlaceCase {
    const char* name;
    Users users;
    Layout layout;
    bool isFile;
    const char* why;  // "" when it is the user's
};

const PlaceCase kPlaces[] = {
    {"own_0755", Users::Plain, ownFolder(0755, true), false, ""},
    // What mkdir makes under umask 002 for a user with a group of their own.
    {"own_0775_personal_group", Users::Plain, ownFolder(0775, true), false, ""},
    {"own_0775_group_with_another_member", Users::SecondMember, ownFolder(0775, true), false,
     "writable by group or others (group "},
    {"own_0775_group_another_users_primary", Users::SharedPrimary, ownFolder(0775, true), false,
     "writable by group or others (group "},
    {"own_0775_shared_group", Users::Plain, ownFolder(0775, false), false,
     "is writable by group or others (group 4300 is not this user's alone)"},
    {"own_0777", Users::Plain, ownFolder(0777, true), false, "is writable by group or others"},
    {"own_sticky_0777", Users::Plain, ownFolder(01777, true), false, "is writable by group or others"},
    {"own_under_sticky_0777", Users::Plain, underSticky, false, ""},
    {"own_file_0664_personal_group", Users::Plain, ownFile(true), true, ""},
    {"own_file_0664_shared_group", Users::Plain, ownFile(false), true,
     "is writable by group or others (group 4300 is not this user's alone)"},
    {"own_link_in_sticky", Users::Plain, linkInSticky(uid_t(-1)), false, ""},
    {"another_users_link_in_sticky", Users::Plain, linkInSticky(kBob), false,
     "' of uid 4243 in a sticky folder everybody may write"},
};

struct Who {
    const char* name;
    uid_t uid;
};
const Who kWho[] = {{"user", kAlice}, {"root", 0}};

class OwnedPlace : public ::testing::TestWithParam<std::tuple<PlaceCase, Who>> {};

TEST_P(OwnedPlace, IsTheUsersOnlyWhenNobodyElseCanChangeIt)
{
    const PlaceCase& c = std::get<0>(GetParam());
    const Who& who = std::get<1>(GetParam());
    if (geteuid() != 0)
        GTEST_SKIP() << "acting as another user in a user database of the test's own needs root";
    char top[] = "/tmp/vyxownedfile-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(top));
    ASSERT_EQ(0, chmod(top, 0755));
    char scratch[] = "/tmp/vyxownedfile-db-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(scratch));
    ASSERT_EQ(0, chmod(scratch, 0755));
    const std::string path = c.layout(top, who.uid);
    const Outcome o = checkAs(who.uid, c.users, scratch, path, c.isFile);
    (void)!std::system(("rm -rf '" + std::string(top) + "' '" + std::string(scratch) + "'").c_str());
    if (o.why == "cannot")
        GTEST_SKIP() << "no mount namespace of the test's own here";
    if (!*c.why) {
        EXPECT_EQ(VYXOwnedFile::Opened::Yes, o.opened) << o.why;
        return;
    }
    EXPECT_EQ(VYXOwnedFile::Opened::Refused, o.opened);
    EXPECT_NE(std::string::npos, o.why.find(c.why)) << o.why;
}

INSTANTIATE_TEST_SUITE_P(OwnedFile, OwnedPlace, ::testing::Combine(::testing::ValuesIn(kPlaces), ::testing::ValuesIn(kWho)),
                         [](const auto& param) {
                             return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
                         });

}  // namespace
