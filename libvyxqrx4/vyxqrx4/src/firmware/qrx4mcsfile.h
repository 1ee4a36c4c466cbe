#ifndef VYXQRX4_SRC_FIRMWARE_QRX4MCSFILE_H
#define VYXQRX4_SRC_FIRMWARE_QRX4MCSFILE_H

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

enum QRX4HexRecordKind {
    HexRecordOther = 0,
    HexRecordData = 1,                    // type 00
    HexRecordEndOfFile = 2,               // type 01
    HexRecordExtendedSegmentAddress = 3,  // type 02
    HexRecordExtendedLinearAddress = 4,   // type 04
};

// The decoded head of one record.
struct QRX4HexRecordInfo {
    uint8_t byteCount;
    uint16_t address;  // for a type-04 record the upper 16 address bits it carries
    QRX4HexRecordKind recordKind;
};

// A flash image in Intel-HEX form, held as its text lines. Walks its records,
// reads the design of the bitfile it carries at address 0 and the package
// line at its top, and writes a new image with a bitfile and a header text
// inserted. Every record walked or copied is checked (hex digits, length,
// checksum); a damaged one is reported through the error text, never read
// as zeros. Not locked: one thread at a time.
class CQRX4MCSfile {
public:
    static constexpr uint32_t kMaxLines = 2000000;

    CQRX4MCSfile();
    virtual ~CQRX4MCSfile();

    // Loads the whole image. False when the file cannot be opened.
    virtual bool Open(const std::string& path);
    virtual void Close();
    // Writes (through WriteLine) the bitfile at address 0, the header text
    // plus extraText at 0x01F40000 and the image's records from 0x02000000
    // on. False with GetErrorText set; nothing is written unless the bitfile
    // and the image's part from 0x02000000 were read and checked.
    virtual bool InsertBitFile(const std::string& bitfilePath, const std::string& imagePath,
                               const std::string& extraText);
    // The line and a line feed to the standard output.
    virtual void WriteLine(const std::string& line);
    // Reads the open file's lines again (limit 0: all); a limited read ends
    // with an end-of-file record. Returns the file size; 0 with no file open.
    virtual uint32_t ReadLines(uint32_t lineLimit);
    virtual bool IsReady();
    // Finds the checked type-04 record for upper; false when there is none.
    virtual bool FindExtendedLinearAddressRecord(uint16_t upper);
    virtual bool GetCurrentRecord(QRX4HexRecordInfo& outRecord);
    // Appends the data of a run of consecutive 64 KiB segments starting at
    // upper (or, with continueRun, at the type-04 record the last run ended
    // on). Returns the length of bytes; 0 when there is no such segment or a
    // damaged record was met (bytes is then as it was).
    virtual uint32_t ReadSegmentBytes(std::vector<uint8_t>& bytes, uint16_t upper, uint16_t& outFirstAddress,
                                      bool continueRun);
    virtual std::string GetBitfileDate();
    virtual std::string GetDesignName();
    virtual std::string GetPartName();
    virtual std::string GetBitfileTime();
    virtual std::string GetPackageNumberText();
    virtual std::string GetPackageDateText();
    // Reads the top 50 lines only; the file stays open until Close or Open.
    virtual bool OpenForInfo(const std::string& path);
    virtual std::string GetErrorText();
    virtual void SetErrorText(const std::string& message, bool append = false);
    // Decodes the line at the walk's position. A line that does not start
    // with ':' reads as a data record without bytes; an empty line or ":" is
    // no record (false). A damaged record gives false and an error text.
    virtual bool ParseCurrentRecord(QRX4HexRecordInfo& outRecord);
    virtual void ParseDesignInfo();

    // The two record runs InsertBitFile writes: bytes from linear address 0
    // (a type-04 record before every 64 KiB), and the header text at
    // 0x01F40000 (nothing when it is empty).
    void WriteBitfileRecords(const uint8_t* bytes, uint64_t length);
    void WriteHeaderRecords();
    void SetHeaderText(const std::string& text) { fHeaderText = text; }

    // Tests and the image writer read these.
    const std::vector<std::string>& Lines() const { return fLines; }
    size_t CurrentRecordIndex() const { return fCurrentRecord; }
    size_t FoundRecordIndex() const { return fFoundRecord; }
    const std::string& HeaderText() const { return fHeaderText; }

private:
    CQRX4MCSfile(const CQRX4MCSfile&) = delete;
    CQRX4MCSfile& operator=(const CQRX4MCSfile&) = delete;

    // Checks the line as a record; false with the reason.
    bool DecodeRecord(const std::string& line, std::vector<uint8_t>& outBytes, std::string& outReason) const;
    // The data bytes of the record at the walk's position.
    bool CurrentDataBytes(std::vector<uint8_t>& outData);
    void ReportBadRecord(size_t index, const std::string& reason);
    void WriteRecord(uint8_t type, uint16_t address, const uint8_t* data, size_t count);

    std::ifstream fFile;
    uint32_t fFileSize;
    std::vector<std::string> fLines;
    size_t fFoundRecord;    // index into fLines; fLines.size() when none
    size_t fCurrentRecord;  // index into fLines
    std::string fHeaderText;
    std::string fPackageLine;
    std::string fBitfileDate;
    std::string fBitfileTime;
    std::string fDesignName;
    std::string fPartName;
    std::string fLastError;
};

#endif
