/*
 * Gives a test its own pair of preference databases under one temporary folder, and a direct way
 * to write and read them beside the class under test. Member initializers build both folder paths
 * and point HOME and the two store variables into that folder, so the environment is in place
 * before SetUp makes the machine-wide folder. A Db then ties a persistence store to one database
 * and one card type and number.
 */
#ifndef TESTS_BRIDGE_R2PREFSFIXTURE_H
#define TESTS_BRIDGE_R2PREFSFIXTURE_H

#include "tests/base/storetestenv.h"

#include "vyxbase/persistence/vyxpersistence.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// The user and machine-wide store folders in a temporary folder (the user one not made yet,
// as in a fresh home), and direct access to either database for a device.
class R2PrefsFixture : public ::testing::Test {
public:
    static constexpr const char* kAppId = "com.vyx.devicesettings";
    static constexpr const char* kNoCardType = "Unknown";
    static constexpr const char* kNoCardNumber = "00000000";

protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir.path().empty());
        ASSERT_TRUE(makeFolders(systemDir));
    }

public:
    std::string userDb() const { return userDir + kAppId; }
    std::string systemDb() const { return systemDir + kAppId; }

    // A store on one database for one device, as another program would open it.
    struct Db {
        Db(bool system, const std::string& type, const std::string& number)
        {
            store.SetParams(kAppId, type, number, system);
        }
        // A failed ASSERT returns from this helper only: the failure is recorded, but the calling
        // test goes on.
        void setInt(const std::string& key, int32_t v)
        {
            ASSERT_TRUE(store.SetValue(key, &v, VYX_PersistenceType_Int)) << key;
        }
        void setDouble(const std::string& key, double v)
        {
            ASSERT_TRUE(store.SetValue(key, &v, VYX_PersistenceType_Double)) << key;
        }
        void setBlob(const std::string& key, const void* bytes, uint32_t size)
        {
            ASSERT_TRUE(store.SetValue(key, bytes, VYX_PersistenceType_Blob, int32_t(size))) << key;
        }
        // The terminating NUL is stored too, so "1.sdp" takes 6 bytes.
        void setText(const std::string& key, const std::string& text)
        {
            setBlob(key, text.c_str(), uint32_t(text.size() + 1));
        }
        bool getInt(const std::string& key, int32_t& v) { return store.GetValue(key, &v, VYX_PersistenceType_Int); }
        // On success bytes is capacity long, zero padding included; on failure it keeps its old
        // content.
        bool getBlob(const std::string& key, std::string& bytes, uint32_t capacity)
        {
            std::string buffer(capacity, '\0');
            if (!store.GetValue(key, &buffer[0], VYX_PersistenceType_Blob, int32_t(capacity)))
                return false;
            bytes = buffer;
            return true;
        }
        VYXPersistence store;
    };
protected:
    Db systemStore(const std::string& type = kNoCardType, const std::string& number = kNoCardNumber)
    {
        return Db(true, type, number);
    }
    Db userStore(const std::string& type = kNoCardType, const std::string& number = kNoCardNumber)
    {
        return Db(false, type, number);
    }

    // Declaration order matters: the paths need dir and the guards need the paths. Destruction
    // runs in reverse, so the guards go before the folder.
    TempFolder dir;
    // The trailing slash is needed because userDb appends the file name directly.
    std::string userDir = dir.path() + "/home/.config/VYX/";
    std::string systemDir = dir.path() + "/etc/VYX/";
    ScopedEnv home{"HOME", (dir.path() + "/home").c_str()};
    ScopedEnv user{"VYX_USER_STORE", userDir.c_str()};
    ScopedEnv system{"VYX_SYSTEM_STORE", systemDir.c_str()};
};

#endif
