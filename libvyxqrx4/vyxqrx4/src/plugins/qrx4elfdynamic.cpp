/*
 * Reads from an ELF file which libraries it needs, its search paths and its own name, without
 * loading it. The read method goes from the ELF header to the program headers, from there to the
 * dynamic section, and last to the string table that holds the names. Each step checks offsets and
 * sizes taken from the file before using them. An empty return text means success; otherwise it is
 * a phrase to put behind the file's name.
 */
#include "vyxqrx4/src/plugins/qrx4elfdynamic.h"

#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Far beyond any real library; they bound what a hostile file makes us read.
const uint64_t kMaxProgramHeaders = 4096;
const uint64_t kMaxDynamicEntries = 65536;
const size_t kMaxNeeded = 1024;
// Counts the closing zero byte, so the longest name accepted has 4095 bytes.
const size_t kMaxString = 4096;

// Reads exactly count bytes at offset, never past the file's end.
bool ReadAt(int fd, uint64_t fileSize, uint64_t offset, size_t count, std::vector<unsigned char>& out) {
    // Subtracting after the first test avoids offset + count, which could wrap around for huge
    // values from the file.
    if (offset > fileSize || count > fileSize - offset)
        return false;
    out.resize(count);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = pread(fd, out.data() + done, count - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the file ended early, for instance because it shrank after its size was
        // taken.
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Fields of the file's own width and byte order.
struct Fields {
    const unsigned char* bytes;
    size_t size;
    bool big;
    // Builds the value byte by byte, so neither the host's byte order nor alignment matters: bytes
    // 01 02 give 0x0201 in a little-endian file and 0x0102 in a big-endian one. A field outside
    // the bytes reads as 0.
    uint64_t get(size_t at, size_t width) const {
        if (at > size || width > size - at)
            return 0;
        uint64_t value = 0;
        for (size_t i = 0; i < width; ++i)
            value |= uint64_t(bytes[at + i]) << (8 * (big ? width - 1 - i : i));
        return value;
    }
};

// A loaded segment's place in the file and in memory; fileSize counts the bytes the file supplies,
// not the size in memory.
struct Load {
    uint64_t offset, vaddr, fileSize;
};

}  // namespace

// Meaningful after both objects were read successfully, since read sets the three fields.
bool QRX4ElfDynamic::loadsWith(const QRX4ElfDynamic& other) const {
    return is64 == other.is64 && bigEndian == other.bigEndian && machine == other.machine;
}

// Starts from a fresh object, so one can be used again. A failure may leave fields partly filled,
// so test the returned text first. The descriptor stays open, and pread leaves its file position
// alone.
std::string QRX4ElfDynamic::read(int fd) {
    *this = QRX4ElfDynamic();
    struct stat st;
    if (fstat(fd, &st) != 0)
        return std::string("cannot be examined: ") + std::strerror(errno);
    if (!S_ISREG(st.st_mode))
        return "is not a regular file";
    const uint64_t fileSize = uint64_t(st.st_size);

    std::vector<unsigned char> header;
    // Just the identification bytes at first: they tell the class, and with it how long the whole
    // header is.
    if (!ReadAt(fd, fileSize, 0, EI_NIDENT, header) || std::memcmp(header.data(), ELFMAG, SELFMAG) != 0)
        return "has no ELF header";
    if (header[EI_CLASS] != ELFCLASS32 && header[EI_CLASS] != ELFCLASS64)
        return "has an unknown ELF class";
    if (header[EI_DATA] != ELFDATA2LSB && header[EI_DATA] != ELFDATA2MSB)
        return "has an unknown byte order";
    if (header[EI_VERSION] != EV_CURRENT)
        return "has an unknown ELF version";
    is64 = header[EI_CLASS] == ELFCLASS64;
    bigEndian = header[EI_DATA] == ELFDATA2MSB;
    const size_t word = is64 ? 8 : 4;
    if (!ReadAt(fd, fileSize, 0, is64 ? sizeof(Elf64_Ehdr) : sizeof(Elf32_Ehdr), header))
        return "has a short ELF header";
    const Fields eh{header.data(), header.size(), bigEndian};
    const uint64_t type = eh.get(16, 2);
    if (type != ET_DYN && type != ET_EXEC)
        return "is no executable or shared object";
    machine = uint16_t(eh.get(18, 2));
    // From here on the field offsets differ between the classes, because addresses and file
    // offsets take 8 bytes in one and 4 in the other.
    const uint64_t phoff = eh.get(is64 ? 32 : 28, word);
    const uint64_t phentsize = eh.get(is64 ? 54 : 42, 2);
    const uint64_t phnum = eh.get(is64 ? 56 : 44, 2);
    // The entry size must match exactly, since the fields below are read at fixed offsets within
    // each entry.
    if (phentsize != (is64 ? sizeof(Elf64_Phdr) : sizeof(Elf32_Phdr)) || phnum == 0 || phnum > kMaxProgramHeaders)
        return "has malformed program headers";
    std::vector<unsigned char> table;
    if (!ReadAt(fd, fileSize, phoff, size_t(phentsize * phnum), table))
        return "has program headers beyond its end";

    std::vector<Load> loads;
    bool haveDynamic = false;
    uint64_t dynOffset = 0, dynSize = 0;
    for (uint64_t i = 0; i < phnum; ++i) {
        const Fields ph{table.data() + i * phentsize, size_t(phentsize), bigEndian};
        const uint64_t kind = ph.get(0, 4);
        const uint64_t offset = ph.get(is64 ? 8 : 4, word);
        const uint64_t vaddr = ph.get(is64 ? 16 : 8, word);
        const uint64_t size = ph.get(is64 ? 32 : 16, word);
        // Applies to segments of every kind, so later steps can add offsets within a segment
        // without leaving the file.
        if (offset > fileSize || size > fileSize - offset)
            return "has a segment beyond its end";
        if (kind == PT_LOAD)
            loads.push_back({offset, vaddr, size});
        if (kind == PT_DYNAMIC) {
            if (haveDynamic)
                return "has two dynamic sections";
            haveDynamic = true;
            dynOffset = offset;
            dynSize = size;
        }
    }
    if (!haveDynamic)
        return std::string();  // linked statically: it needs nothing

    // An entry is a tag and a value of one word each: 16 bytes in a 64-bit file, 8 in a 32-bit
    // one.
    const uint64_t entry = 2 * word;
    if (dynSize % entry != 0 || dynSize / entry > kMaxDynamicEntries)
        return "has a malformed dynamic section";
    std::vector<unsigned char> dynamic;
    if (!ReadAt(fd, fileSize, dynOffset, size_t(dynSize), dynamic))
        return "has a dynamic section beyond its end";
    // Names are noted as string table offsets for now, because the table's own entries may come
    // after them.
    std::vector<uint64_t> neededAt;
    bool haveStrtab = false, haveStrsz = false;
    uint64_t strtab = 0, strsz = 0, rpathAt = 0, runpathAt = 0, sonameAt = 0;
    for (uint64_t at = 0; at < dynSize; at += entry) {
        const Fields dyn{dynamic.data() + at, size_t(entry), bigEndian};
        const uint64_t tag = dyn.get(0, word), value = dyn.get(word, word);
        if (tag == DT_NULL)
            break;
        // Tags other than DT_NEEDED handled here may appear once; a second one would leave open
        // which value counts. The has... members double as "seen" marks, which relies on the reset
        // at the start.
        bool twice = false;
        switch (tag) {
        case DT_NEEDED:
            if (neededAt.size() >= kMaxNeeded)
                return "needs too many libraries";
            neededAt.push_back(value);
            break;
        case DT_STRTAB:
            twice = haveStrtab;
            haveStrtab = true;
            strtab = value;
            break;
        case DT_STRSZ:
            twice = haveStrsz;
            haveStrsz = true;
            strsz = value;
            break;
        case DT_RPATH:
            twice = hasRpath;
            hasRpath = true;
            rpathAt = value;
            break;
        case DT_RUNPATH:
            twice = hasRunpath;
            hasRunpath = true;
            runpathAt = value;
            break;
        case DT_SONAME:
            twice = hasSoname;
            hasSoname = true;
            sonameAt = value;
            break;
        default:
            break;
        }
        if (twice)
            return "has a dynamic entry twice";
    }
    if (neededAt.empty() && !hasRpath && !hasRunpath && !hasSoname)
        return std::string();
    if (!haveStrtab || !haveStrsz)
        return "has names but no string table";

    // The string table is given by address: find the file bytes loaded there.
    uint64_t strOffset = 0;
    bool mapped = false;
    // The whole table must lie in the file bytes of one segment. With a segment at file offset
    // 0x1000 and address 0x401000, a table at 0x401200 starts at file offset 0x1200.
    for (const Load& load : loads)
        if (strtab >= load.vaddr && strtab - load.vaddr < load.fileSize && strsz <= load.fileSize - (strtab - load.vaddr)) {
            strOffset = load.offset + (strtab - load.vaddr);
            mapped = true;
            break;
        }
    if (!mapped)
        return "has a string table outside its loaded bytes";

    std::string why;
    // Fetches the name at a string table offset, reading no further than the table's end. On
    // failure it sets why and returns an empty text, so an empty result alone does not tell an
    // error from an empty name.
    auto name = [&](uint64_t at) {
        std::vector<unsigned char> text;
        const uint64_t room = at < strsz ? strsz - at : 0;
        const size_t count = size_t(room < kMaxString ? room : kMaxString);
        if (count == 0 || !ReadAt(fd, fileSize, strOffset + at, count, text)) {
            why = "has a name outside its string table";
            return std::string();
        }
        const void* end = std::memchr(text.data(), 0, text.size());
        if (!end) {
            why = "has a name without its end";
            return std::string();
        }
        return std::string(reinterpret_cast<const char*>(text.data()),
                           size_t(static_cast<const unsigned char*>(end) - text.data()));
    };
    for (uint64_t at : neededAt) {
        needed.push_back(name(at));
        // A failed lookup is empty too; testing why keeps its more exact reason from being
        // replaced.
        if (needed.back().empty() && why.empty())
            why = "needs a library without a name";
    }
    // An empty path is no error here; hasRpath and hasRunpath tell it from a missing entry.
    if (hasRpath)
        rpath = name(rpathAt);
    if (hasRunpath)
        runpath = name(runpathAt);
    if (hasSoname)
        soname = name(sonameAt);
    return why;
}
