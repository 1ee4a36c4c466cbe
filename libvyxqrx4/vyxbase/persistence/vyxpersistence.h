#ifndef VYXBASE_PERSISTENCE_VYXPERSISTENCE_H
#define VYXBASE_PERSISTENCE_VYXPERSISTENCE_H

#include "vyxbase/persistence/vyxpersistencetype.h"

#include <cstdint>
#include <string>

class VYXSystemInfo;

// Typed key/value settings per application id, device type and device number, in one SQLite
// file in the user's or the machine-wide store folder. A device number without its own value
// for a key inherits the value of another device of the same type. Holds no open file.
// The folder and the file are used only while they belong to root or this user and nobody
// else can write them (VYXOwnedFile); otherwise every call fails and Refusal says why.
// The file is made 0600, so that only its user can read it (its side files take its mode).
// The calls of all objects of the process take turns on one lock, so that the engine's lock,
// with its few retries, only ever meets other processes.
class VYXPersistence {
public:
    VYXPersistence();
    virtual ~VYXPersistence();

    // Selects the file (store folder + application id); touches no file.
    void SetParams(const std::string& appId, const std::string& deviceType,
                   const std::string& deviceNumber, bool shared);
    // False, the buffer untouched, when nothing is found; a missing file is not created.
    // ReadFailure then says whether it was for want of a value (0) or the store could not
    // answer (the SQLite code: 5 while another process holds the file locked).
    bool GetValue(const std::string& key, void* value, VYXPersistenceType type,
                  int32_t blobCapacity = 0);
    // Creates the file when missing (the folder must exist). False when not stored.
    bool SetValue(const std::string& key, const void* value, VYXPersistenceType type,
                  int32_t blobSize = 0);
    // False with -1 "db file does not exist", -2 and Refusal's text when the folder or the
    // file is refused, or with the SQLite code and its text when the file cannot be used as
    // a store; true with 0 and an empty text.
    bool FileIsValid(int32_t& code, std::string& text);
    int32_t ReadFailure() const { return mReadFailure; }
    // Takes read and write bits of the file and its side files away from everybody but its
    // user (and the group where it is this user's personal group, VYXOwnedFile). True when it
    // changed a mode; outChanged then names each file with its old and new mode.
    bool NarrowModes(std::string& outChanged);
    void GetPath(std::string& path) const;
    // Moves the file to path + "_%Y_%m_%d_%H%M%S" with backup, deletes it without. A failed
    // backup leaves the file where it is (false). True when no file is left at the path.
    // The name a backup was kept under goes to outBackupPath. A refused store is left alone.
    bool DeletePrefFile(bool backup, std::string* outBackupPath = nullptr);
    // Why the last call found the store refused ("store folder '/a/' is owned by uid 7",
    // "'/a/com.x' is a symbolic link"); empty when it was not.
    const std::string& Refusal() const { return mRefusal; }

private:
    VYXPersistence(const VYXPersistence&) = delete;
    VYXPersistence& operator=(const VYXPersistence&) = delete;

    // Whether the folder and the file (when there is one: outExists) may be used; false with
    // Refusal set when refused.
    // With create, a missing file is made (0600) in the checked folder.
    bool storeAllowed(bool& outExists, bool create = false);
    // One access object for one find (store false) or store; the result of either.
    bool access(bool store, const std::string& key, void* value, VYXPersistenceType type,
                int32_t size);
    // The text a get or set reports: path, open result, device, key, type and value.
    std::string describe(int32_t openResult, const std::string& key, const void* value, VYXPersistenceType type) const;

    std::string mAppId;
    std::string mDeviceType;
    bool mShared;
    std::string mDeviceNumber;
    std::string mPath;
    std::string mFolder;  // mPath split at its last "/"
    std::string mName;
    std::string mRefusal;
    int32_t mReadFailure;
    VYXSystemInfo* mSystemInfo;
};

#endif
