#ifndef TESTS_DRIVER_SIMSTATEFILE_H
#define TESTS_DRIVER_SIMSTATEFILE_H

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "vyxqrx4/src/linux/sim/qrx4simdriver.h"

// Needs QRX4SIM_CTL_PATH, the tool's path, from the test target.
// Cards kept in a state file of a folder of the test's own, so that
// qrx4sim-ctl (another process) works on the same cards as the test.
class SimStateFileTest : public ::testing::Test {
protected:
    // cardsJson: the members of the "cards" array.
    void ConfigureWithStateFile(const std::string& cardsJson) {
        char dir[] = "/tmp/qrx4simctl-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(dir));
        folder = dir;
        state = folder + "/cards.state";
        config = folder + "/cards.json";
        std::ofstream(config) << "{\"stateFile\": \"" << state << "\", \"cards\": [" << cardsJson << "]}";
        std::string error;
        ASSERT_TRUE(QRX4SimDriver::Instance().Configure(config, error)) << error;
    }
    void TearDown() override {
        QRX4SimDriver::Instance().Unconfigure();
        std::remove(state.c_str());
        std::remove(config.c_str());
        rmdir(folder.c_str());
    }
    // Runs the tool on this test's state file; returns its exit code.
    int Ctl(const std::string& args, std::string* output = nullptr) {
        const std::string cmd = std::string(QRX4SIM_CTL_PATH) + " --state " + state + " " + args + " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        if (!p)
            return -1;
        std::string out;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        const int rc = pclose(p);
        if (output)
            *output = out;
        return WEXITSTATUS(rc);
    }
    std::string folder, state, config;
};

#endif
