#ifndef VYXQRX4_SRC_PLUGINS_QRX4ELFDYNAMIC_H
#define VYXQRX4_SRC_PLUGINS_QRX4ELFDYNAMIC_H

#include <cstdint>
#include <string>
#include <vector>

// What the dynamic loader reads from a shared library to find the libraries
// it needs: the ELF identity and the dynamic section's names and run paths.
// 32- and 64-bit files of either byte order are read; every offset, size
// and count is checked against the file before it is used.
class QRX4ElfDynamic {
public:
    // Reads the open file from its start with pread (its file offset is left
    // alone). "" on success; else why the file is no well-formed executable
    // or shared object, and the fields are unspecified.
    std::string read(int fd);

    // Same class, byte order and machine: the dynamic loader skips a
    // library that differs from the object that needs it.
    bool loadsWith(const QRX4ElfDynamic& other) const;

    bool is64 = false;
    bool bigEndian = false;
    uint16_t machine = 0;
    std::vector<std::string> needed;  // DT_NEEDED, in order
    bool hasRpath = false, hasRunpath = false, hasSoname = false;
    std::string rpath, runpath, soname;
};

#endif
