// The ELF reader behind the plug-in's library checks: the names and run
// paths of small images built here in all four classes and byte orders and
// of the test plug-ins as built, and a refusal for each malformed image
// (in a file of exactly its size, so a read past the end shows).

#include "vyxqrx4/src/plugins/qrx4elfdynamic.h"

#include "tests/remote/pluginsigning.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// Builds small ELF images in memory, writes them to files and checks what QRX4ElfDynamic reads
// from them or why it refuses them. Plan computes a consistent Layout, a bad case may then change
// some of its fields, Image turns it into bytes, and Read passes the file's descriptor to the
// reader. Because Image follows the changed fields without correcting them, a case can make
// headers disagree with the contents. Load addresses are file offsets plus this base, so a reader
// that took the string table's address for an offset would miss it.
const uint64_t kBase = 0x10000;

// Where the pieces of a small shared object go; a case may spoil any of it.
struct Layout {
    bool is64 = true, big = false;
    uint64_t type = ET_DYN;
    // Two headers are counted by default, one PT_LOAD and one PT_DYNAMIC.
    uint64_t phoff = 0, phentsize = 0, phnum = 2;
    uint64_t dynOffset = 0, dynSize = 0;
    // strOffset is where the string bytes are really put; strAddr and strsz are only what the
    // dynamic entries claim, so a case can falsify these without moving the bytes.
    uint64_t strOffset = 0, strAddr = 0, strsz = 0;
    // Final length of the image, applied last; a smaller value cuts it.
    uint64_t fileSize = 0;
    bool twoDynamic = false, badMagic = false;
    // Tag and value pairs in file order. The values stored here for DT_STRTAB and DT_STRSZ are not
    // written; Image takes strAddr and strsz instead.
    std::vector<std::pair<uint64_t, uint64_t>> dynamic;
    std::string strings;
};

// Lays out ELF header, program headers, dynamic entries and strings without gaps. For 64 bits:
// headers start at 64, three of 56 bytes put the dynamic entries at 232, seven entries of 16 bytes
// put the strings at 344, and 56 string bytes make a file of 400.
Layout Plan(bool is64, bool big) {
    Layout l;
    l.is64 = is64;
    l.big = big;
    const uint64_t word = is64 ? 8 : 4;
    l.phentsize = is64 ? sizeof(Elf64_Phdr) : sizeof(Elf32_Phdr);
    l.phoff = is64 ? sizeof(Elf64_Ehdr) : sizeof(Elf32_Ehdr);
    l.dynOffset = l.phoff + 3 * l.phentsize;  // room for a third header
    // Offset 0 of an ELF string table is the empty string, so real names start at 1.
    l.strings.push_back('\0');
    // Appends a name with its terminating NUL and returns its offset in the table, which is the
    // value a dynamic entry holds.
    auto add = [&l](const std::string& name) {
        const uint64_t at = l.strings.size();
        l.strings += name;
        l.strings.push_back('\0');
        return at;
    };
    l.dynamic.push_back({DT_NEEDED, add("libc.so.6")});
    l.dynamic.push_back({DT_NEEDED, add("libcompanion.so.2")});
    l.dynamic.push_back({DT_SONAME, add("libnub.so")});
    l.dynamic.push_back({DT_RUNPATH, add("$ORIGIN:/opt/lib")});
    l.dynamic.push_back({DT_STRTAB, 0});
    // Must come after the last add(), as the table is still growing until then.
    l.dynamic.push_back({DT_STRSZ, l.strings.size()});
    l.dynamic.push_back({DT_NULL, 0});
    // A dynamic entry is two words, a tag and a value.
    l.dynSize = l.dynamic.size() * 2 * word;
    l.strOffset = l.dynOffset + l.dynSize;
    l.strAddr = kBase + l.strOffset;
    // The address depends on the size of the dynamic entries, so it is filled in once they are
    // complete. Index 4 is the DT_STRTAB entry; an entry added before it shifts that index.
    l.dynamic[4].second = l.strAddr;
    l.strsz = l.strings.size();
    l.fileSize = l.strOffset + l.strings.size();
    return l;
}

std::vector<unsigned char> Image(const Layout& l) {
    // Sized for the full layout whatever fileSize says, so a shortened file is written completely
    // first and cut at the end.
    std::vector<unsigned char> bytes(size_t(l.strOffset + l.strings.size()), 0);
    const uint64_t word = l.is64 ? 8 : 4;
    auto put = [&](uint64_t at, uint64_t width, uint64_t value) {
        // Bytes past the end are dropped, which lets a case place headers partly outside the
        // image. Big-endian puts the highest byte first: 0x0102 in two bytes gives 01 02,
        // little-endian 02 01.
        for (uint64_t i = 0; i < width && at + i < bytes.size(); ++i)
            bytes[size_t(at + i)] = uint8_t(value >> (8 * (l.big ? width - 1 - i : i)));
    };
    const unsigned char ident[] = {ELFMAG0, ELFMAG1, ELFMAG2, ELFMAG3};
    for (size_t i = 0; i < 4; ++i)
        bytes[i] = ident[i];
    if (l.badMagic)
        bytes[1] = 'X';
    bytes[EI_CLASS] = l.is64 ? ELFCLASS64 : ELFCLASS32;
    bytes[EI_DATA] = l.big ? ELFDATA2MSB : ELFDATA2LSB;
    bytes[EI_VERSION] = EV_CURRENT;
    put(16, 2, l.type);
    put(18, 2, EM_X86_64);
    put(20, 4, EV_CURRENT);
    // From here on field positions differ by class, because address-sized fields take 8 bytes
    // instead of 4 and push the later ones back.
    put(l.is64 ? 32 : 28, word, l.phoff);
    put(l.is64 ? 54 : 42, 2, l.phentsize);
    put(l.is64 ? 56 : 44, 2, l.phnum);
    auto header = [&](uint64_t index, uint64_t kind, uint64_t offset, uint64_t size) {
        // The step is the true structure size, not l.phentsize, so a wrong phentsize changes just
        // the field in the ELF header and leaves the program headers well formed.
        const uint64_t at = l.phoff + index * (l.is64 ? sizeof(Elf64_Phdr) : sizeof(Elf32_Phdr));
        put(at, 4, kind);
        put(at + (l.is64 ? 8 : 4), word, offset);
        put(at + (l.is64 ? 16 : 8), word, kBase + offset);
        put(at + (l.is64 ? 32 : 16), word, size);
    };
    // The load segment covers the whole image from offset 0, so an address resolves by subtracting
    // kBase. Its size is that of the uncut image.
    header(0, PT_LOAD, 0, bytes.size());
    header(1, PT_DYNAMIC, l.dynOffset, l.dynSize);
    if (l.twoDynamic)
        header(2, PT_DYNAMIC, l.dynOffset, l.dynSize);
    for (size_t i = 0; i < l.dynamic.size(); ++i) {
        const uint64_t value = l.dynamic[i].first == DT_STRTAB ? l.strAddr
                               : l.dynamic[i].first == DT_STRSZ ? l.strsz
                                                                : l.dynamic[i].second;
        put(l.dynOffset + i * 2 * word, word, l.dynamic[i].first);
        put(l.dynOffset + i * 2 * word + word, word, value);
    }
    for (size_t i = 0; i < l.strings.size(); ++i)
        bytes[size_t(l.strOffset + i)] = uint8_t(l.strings[i]);
    // Has to be last: the writes above index the full buffer.
    bytes.resize(size_t(l.fileSize));
    return bytes;
}

// The image in a file of exactly its size, open for reading.
int Open(const std::vector<unsigned char>& bytes) {
    const std::string path = pluginsigning::NewFolder() + "/image.so";
    pluginsigning::WriteFile(path, std::string(bytes.begin(), bytes.end()));
    return open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

// Returns the reader's text, which is empty on success and otherwise the reason for the refusal.
// The descriptor is opened and closed here, and out keeps what was read.
std::string Read(const std::vector<unsigned char>& bytes, QRX4ElfDynamic& out) {
    const int fd = Open(bytes);
    const std::string why = out.read(fd);
    close(fd);
    return why;
}

TEST(ElfDynamic, ReadsEachClassAndByteOrder) {
    for (bool is64 : {false, true})
        for (bool big : {false, true}) {
            SCOPED_TRACE(std::string(is64 ? "64" : "32") + (big ? " big" : " little"));
            QRX4ElfDynamic elf;
            ASSERT_EQ("", Read(Image(Plan(is64, big)), elf));
            EXPECT_EQ(is64, elf.is64);
            EXPECT_EQ(big, elf.bigEndian);
            // The machine field is reported as written, even in the 32-bit images, where x86-64 is
            // not the usual partner of the class.
            EXPECT_EQ(EM_X86_64, elf.machine);
            // Names come in the order of their DT_NEEDED entries.
            EXPECT_EQ((std::vector<std::string>{"libc.so.6", "libcompanion.so.2"}), elf.needed);
            EXPECT_TRUE(elf.hasSoname);
            EXPECT_EQ("libnub.so", elf.soname);
            EXPECT_TRUE(elf.hasRunpath);
            EXPECT_EQ("$ORIGIN:/opt/lib", elf.runpath);
            // The image has DT_RUNPATH but no DT_RPATH, and the two must not be mixed up.
            EXPECT_FALSE(elf.hasRpath);
        }
}

TEST(ElfDynamic, ReadsTheTestPluginsAsBuilt) {
    for (const char* path : {QRX4_TEST_NUB_COMPANION_PATH, QRX4_TEST_COMPANION_PATH}) {
        SCOPED_TRACE(path);
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        QRX4ElfDynamic elf;
        EXPECT_EQ("", elf.read(fd));
        close(fd);
        // The plug-ins are built for the same target as this test, so their class follows its
        // pointer size.
        EXPECT_EQ(sizeof(void*) == 8, elf.is64);
        if (std::string(path) == QRX4_TEST_NUB_COMPANION_PATH) {
            // Other libraries may be listed too, depending on the build, so the companion is
            // searched for rather than compared by position.
            EXPECT_NE(elf.needed.end(), std::find(elf.needed.begin(), elf.needed.end(), QRX4_TEST_COMPANION_SONAME));
            EXPECT_EQ("$ORIGIN", elf.runpath);
        } else {
            EXPECT_EQ(QRX4_TEST_COMPANION_SONAME, elf.soname);
        }
    }
}

struct BadCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*spoil)(Layout& l);
    const char* why;
};

// The changes are made after Plan, so offsets already computed stay as they were. Some values are
// picked to fail in both classes: 40 bytes is shorter than either ELF header (52 and 64), and a
// program header size of 40 is neither 32 nor 56. With strsz 1 even the first name, at offset 1,
// lies outside the table; with strsz one less the last name loses its NUL.
const BadCase kBadCases[] = {
    {"not_elf", [](Layout& l) { l.badMagic = true; }, "has no ELF header"},
    {"cut_in_its_header", [](Layout& l) { l.fileSize = 40; }, "has a short ELF header"},
    {"object_file", [](Layout& l) { l.type = ET_REL; }, "is no executable or shared object"},
    {"program_header_size_wrong", [](Layout& l) { l.phentsize = 40; }, "has malformed program headers"},
    {"no_program_headers", [](Layout& l) { l.phnum = 0; }, "has malformed program headers"},
    {"program_headers_past_the_end", [](Layout& l) { l.phoff = l.fileSize - 8; },
     "has program headers beyond its end"},
    {"dynamic_section_past_the_end", [](Layout& l) { l.dynSize += 16 * 64; }, "has a segment beyond its end"},
    {"two_dynamic_sections",
     [](Layout& l) {
         l.phnum = 3;
         l.twoDynamic = true;
     },
     "has two dynamic sections"},
    {"string_table_not_loaded", [](Layout& l) { l.strAddr = kBase + l.fileSize + 64; },
     "has a string table outside its loaded bytes"},
    {"string_table_past_the_end", [](Layout& l) { l.strsz += 64; }, "has a string table outside its loaded bytes"},
    {"name_outside_the_string_table", [](Layout& l) { l.strsz = 1; }, "has a name outside its string table"},
    {"name_without_its_end", [](Layout& l) { l.strsz -= 1; }, "has a name without its end"},
};

class ElfDynamicBad : public ::testing::TestWithParam<BadCase> {};

TEST_P(ElfDynamicBad, IsRefused) {
    for (bool is64 : {false, true})
        for (bool big : {false, true}) {
            SCOPED_TRACE(std::string(is64 ? "64" : "32") + (big ? " big" : " little"));
            // Planned anew for each combination, since spoil changes the layout in place.
            Layout layout = Plan(is64, big);
            GetParam().spoil(layout);
            QRX4ElfDynamic elf;
            // The exact reason is compared, so an image refused by a different check than intended
            // fails the test.
            EXPECT_EQ(GetParam().why, Read(Image(layout), elf));
        }
}

INSTANTIATE_TEST_SUITE_P(ElfDynamic, ElfDynamicBad, ::testing::ValuesIn(kBadCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
