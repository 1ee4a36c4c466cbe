/*
 * Runs one fuzz input through the bitfile header parser and the MCS image reader, and aborts
 * through Check when a rule is broken. The first byte picks the image options; the rest goes to
 * FeedBitfile from memory and to FeedImage through a file in the process's scratch folder. Both
 * also write accepted content back and read it again, which must give the same result. Scratch
 * files are reused under fixed names, so calls must not overlap.
 */
#include "tests/flash/flashfuzzinput.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/flash/bitfilebytes.h"
#include "vyxqrx4/src/firmware/qrx4bitfile.h"
#include "vyxqrx4/src/firmware/qrx4mcsfile.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"

namespace {

// An abort is what libFuzzer records as a crash, and unlike assert it does not depend on NDEBUG.
void Check(bool ok, const char* what) {
    if (ok)
        return;
    std::fprintf(stderr, "flash fuzz: %s\n", what);
    std::abort();
}

// One folder for the process's files, removed when it ends.
class Scratch {
public:
    Scratch() {
        // Memory-backed where there is such a folder: every input is written a few times.
        const char* base = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset.
        if (!base || !*base)
            base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/vyxflashfuzz.XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back(0);
        Check(::mkdtemp(name.data()) != nullptr, "no scratch folder");
        fPath = name.data();
    }
    // rmdir needs an empty folder, so every file in it must have come through Write. An abort in
    // Check skips this destructor and leaves the folder behind.
    ~Scratch() {
        for (const std::string& file : fFiles)
            ::unlink(file.c_str());
        ::rmdir(fPath.c_str());
    }
    std::string Write(const std::string& name, const void* bytes, size_t size) {
        const std::string path = fPath + "/" + name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(bytes), std::streamsize(size));
        // Closing flushes the buffer, so a failure on the last bytes still shows in the check
        // below.
        out.close();
        Check(out.good(), "a scratch file was not written");
        // The same names return with every input; recording each path once keeps the list from
        // growing.
        if (std::find(fFiles.begin(), fFiles.end(), path) == fFiles.end())
            fFiles.push_back(path);
        return path;
    }
    std::string WriteLines(const std::string& name, const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        return Write(name, text.data(), text.size());
    }

private:
    std::string fPath;
    std::vector<std::string> fFiles;
};

// Created at first use and destroyed at normal process exit, so all inputs share one folder.
Scratch& Folder() {
    static Scratch scratch;
    return scratch;
}

// Keeps the written image instead of printing it.
class CapturedImage : public CQRX4MCSfile {
public:
    // Lines are kept without a line end; Scratch::WriteLines adds a newline to each when they go
    // to a file.
    void WriteLine(const std::string& line) override { out.push_back(line); }
    std::vector<std::string> out;
};

// programOffset is left out on purpose: BitBytes writes its own preamble and terminators, so the
// program may start elsewhere in the rewritten file.
bool SameHeader(const QRX4BitfileHeaderParser& x, const QRX4BitfileHeaderParser& y) {
    return x.date == y.date && x.time == y.time && x.partName == y.partName && x.rawDesign == y.rawDesign &&
           x.userID == y.userID && x.programLength == y.programLength && x.designID == y.designID &&
           x.designVersion == y.designVersion && x.bitfileID == y.bitfileID &&
           x.bitfileVersion == y.bitfileVersion && x.hasProgram == y.hasProgram;
}

void FeedBitfile(const uint8_t* data, size_t size) {
    // A heap block of exactly the input's size lets a memory checker notice a read past the end.
    // Empty input still gets one byte, while the buffer is told size 0.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size ? size : 1]);
    if (size)
        std::memcpy(copy.get(), data, size);
    const QRX4ByteBuffer buffer(copy.get(), size);
    QRX4BitfileHeaderParser header;
    std::ostringstream errors;
    const bool ok = header.ParseHeader(buffer, errors);
    Check(ok == errors.str().empty(), "the result disagrees with the error text");
    CQRX4Bitfile bitfile;
    Check(bitfile.ParseHeaderFromBuffer(buffer).empty() == ok, "the bitfile and its header parser disagree");
    // The answer is ignored, and refused headers get here too: the call just has to return.
    bitfile.CanFlashDevice(bitfile.GetDeviceID());
    if (!ok)
        return;
    Check(header.hasProgram && header.programLength > 0 && header.programOffset > 0 &&
              size_t(header.programOffset) < size,
          "the program starts outside the header");
    Check(header.date.size() == 10 && header.time.size() == 8 && !header.GetDesignName().empty() &&
              header.rawDesign.size() <= 128 && header.partName.size() <= 128,
          "a field outside its form");
    BitSpec spec;
    spec.design = header.rawDesign;
    spec.part = header.partName;
    spec.date = header.date;
    spec.time = header.time;
    // Takes everything up to the end of the input, which can differ from the declared length; that
    // is why programLength is set explicitly instead of being left at -1.
    spec.program.assign(copy.get() + header.programOffset, copy.get() + size);
    spec.programLength = header.programLength;
    const std::vector<uint8_t> again = BitBytes(spec);
    QRX4BitfileHeaderParser reread;
    Check(reread.ParseHeader(QRX4ByteBuffer(again.data(), again.size()), errors), "the header written back is refused");
    Check(SameHeader(reread, header), "the header written back parses differently");
}

// A read of segments either leaves the bytes or returns their new count,
// having added at most a byte for two characters of the file.
uint32_t ReadRun(CQRX4MCSfile& image, uint16_t upper, bool continueRun, size_t fileSize,
                 std::vector<uint8_t>& bytes) {
    const std::vector<uint8_t> before = bytes;
    uint16_t first = 0;
    const uint32_t n = image.ReadSegmentBytes(bytes, upper, first, continueRun);
    if (n == 0) {
        Check(bytes == before, "a refused read changed the bytes");
        return 0;
    }
    Check(n == bytes.size() && std::equal(before.begin(), before.end(), bytes.begin()),
          "the count is not that of the bytes, or the bytes before changed");
    // Sixteen new bytes, for example, need a file of at least 32 characters. Callers that read
    // back a file written here pass ~size_t(0), which lifts the limit.
    Check((bytes.size() - before.size()) * 2 <= fileSize, "more bytes than the file holds");
    return n;
}

// Bit 0 of mode selects how the image is opened, and the other seven bits give one more upper
// value to read: 0x0B opens for info and adds upper 5.
void FeedImage(const uint8_t* data, size_t size, uint8_t mode) {
    const std::string path = Folder().Write("image.mcs", data, size);
    CQRX4MCSfile image;
    const bool forInfo = (mode & 1) != 0;
    Check(forInfo ? image.OpenForInfo(path) : image.Open(path), "the image does not open");
    // With no lines the first line is taken as empty, and the check then passes only if both
    // package texts are empty as well.
    const std::string first = image.Lines().empty() ? std::string() : image.Lines().front();
    Check(first.find(image.GetPackageNumberText()) != std::string::npos &&
              first.find(image.GetPackageDateText()) != std::string::npos,
          "package texts that are not in the first line");
    const uint16_t uppers[] = {0, 0x01F4, 0x0200, uint16_t(mode >> 1)};
    for (uint16_t upper : uppers) {
        // The three marker bytes reveal a read that clears or overwrites what was there. The
        // second read continues with whatever the first one left.
        std::vector<uint8_t> bytes = {0xEE, 0xEE, 0xEE};
        ReadRun(image, upper, false, size, bytes);
        ReadRun(image, upper, true, size, bytes);
    }

    std::vector<uint8_t> run;
    // A count of 0 means there is nothing at upper 0 to write back, so the round trip is skipped.
    if (ReadRun(image, 0, false, size, run)) {
        CapturedImage written;
        written.WriteBitfileRecords(run.data(), run.size());
        CQRX4MCSfile back;
        Check(back.Open(Folder().WriteLines("again.mcs", written.out)), "the written run does not open");
        std::vector<uint8_t> again;
        ReadRun(back, 0, false, ~size_t(0), again);
        Check(again == run, "a run written back reads differently");
    }

    // A bitfile of the kind the build tools write, into the image.
    static const std::vector<uint8_t> kBitfile = BitBytes(BitSpec());
    // Static, so the file is written once and serves all later inputs; nothing else may be written
    // under this name.
    static const std::string bitPath = Folder().Write("design.bit", kBitfile.data(), kBitfile.size());
    CapturedImage inserted;
    // A refused insert is a valid outcome for a fuzzed image, provided no line was written before
    // the refusal.
    if (!inserted.InsertBitFile(bitPath, path, "PACKAGE_NUMBER 1 DATE 2024-05-06")) {
        Check(inserted.out.empty(), "a refused insert wrote part of an image");
        return;
    }
    CQRX4MCSfile source, result;
    Check(source.Open(path) && result.Open(Folder().WriteLines("inserted.mcs", inserted.out)),
          "the images do not open");
    // The result is read at three places: the bitfile at upper 0, the header text at 0x01F4 and
    // the image's own part at 0x0200.
    std::vector<uint8_t> bits, text, kept, keptBefore;
    ReadRun(result, 0, false, ~size_t(0), bits);
    Check(bits == kBitfile, "the inserted bitfile reads differently");
    ReadRun(result, 0x01F4, false, ~size_t(0), text);
    const std::string header(text.begin(), text.end());
    // The size test must come before the subtraction, which would wrap around for a text shorter
    // than 32. Whatever stands between the prefix and the package line is not checked.
    Check(header.compare(0, 17, "Generation Time: ") == 0 &&
              header.size() >= 32 && header.compare(header.size() - 32, 32, "PACKAGE_NUMBER 1 DATE 2024-05-06") == 0,
          "the header text reads differently");
    ReadRun(result, 0x0200, false, ~size_t(0), kept);
    // If the source has nothing at 0x0200, keptBefore stays empty and the result must have nothing
    // there either.
    ReadRun(source, 0x0200, false, size, keptBefore);
    Check(kept == keptBefore, "the image's own part reads differently");
}

}  // namespace

void flashFeedFuzzInput(const uint8_t* data, size_t size) {
    // Without a first byte there is no mode. A single byte is enough: both readers then get empty
    // content.
    if (!size)
        return;
    FeedBitfile(data + 1, size - 1);
    FeedImage(data + 1, size - 1, data[0]);
}
