#ifndef TESTS_FLASH_FLASHFIXTURE_H
#define TESTS_FLASH_FLASHFIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/base/debugviewer.h"
#include "tests/flash/bitfilebytes.h"

// "0x" and eight upper-case hexadecimal digits, as the simulator's
// configuration takes register numbers and values.
std::string Hex8(uint32_t value);

// A temporary folder for one test, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::string& Path() const { return fPath; }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    std::string WriteText(const std::string& name, const std::string& text) const;
    std::string File(const std::string& name) const { return fPath + "/" + name; }

private:
    std::string fPath;
};

// The firmware unit's messages since the fixture started, as a viewer of the
// shared debug log reads them.
class FirmwareLog {
public:
    FirmwareLog();
    ~FirmwareLog();
    bool ok() const { return fViewer.ok(); }
    std::vector<std::string> Texts() const;
    // How many messages since the start equal text.
    int Count(const std::string& text) const;
    // Whether a message since the start begins with prefix.
    bool HasPrefix(const std::string& prefix) const;

private:
    debugview::Viewer fViewer;
    uint64_t fStart = 0;
};

#endif
