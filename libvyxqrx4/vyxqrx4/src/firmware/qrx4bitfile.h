#ifndef VYXQRX4_SRC_FIRMWARE_QRX4BITFILE_H
#define VYXQRX4_SRC_FIRMWARE_QRX4BITFILE_H

#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <string>

#include "vyxqrx4/src/devices/qrx4deviceids.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"

// The header of an FPGA bitfile: preamble, the 'a' to 'e' fields and the
// position of the program stream. Filled by ParseHeader; the owner reads the
// fields directly.
class QRX4BitfileHeaderParser {
public:
    QRX4BitfileHeaderParser();
    ~QRX4BitfileHeaderParser();

    void Clear();
    // Decodes the header at the start of the buffer. True when no error was
    // found; otherwise the one error text is appended to errors and logged,
    // and the fields decoded before the failure keep their values.
    bool ParseHeader(const QRX4ByteBuffer& buffer, std::ostream& errors);
    // The leading run of 0-9, A-Z, a-z and '_' of rawDesign.
    std::string GetDesignName() const;
    bool ParseRawDesign(const std::string& text, std::ostream& errors);
    bool SetTime(const std::string& text, std::ostream& errors);

    std::string date;
    std::string time;
    std::string partName;
    std::string rawDesign;
    uint32_t userID;
    int32_t programOffset;
    uint32_t programLength;
    uint32_t designID;
    uint32_t designVersion;
    uint32_t bitfileID;
    uint32_t bitfileVersion;
    bool hasProgram;

private:
    bool SetDate(const std::string& text, std::ostream& errors);
};

// Reader of one FPGA bitfile (".bit"): its header from the first 512 bytes,
// the identity its design text carries, and on request the program bytes or
// the whole file. Not locked: one thread at a time.
class CQRX4Bitfile {
public:
    CQRX4Bitfile();
    virtual ~CQRX4Bitfile();

    // Ready when the file opened, its first 512 bytes were read and the
    // header decoded; otherwise GetLastError says why.
    virtual bool Open(const std::string& path);
    virtual void Close();
    // Decodes a header held in memory (no file is open afterwards). Returns
    // the error text, empty on success.
    virtual std::string ParseHeaderFromBuffer(const QRX4ByteBuffer& header);
    virtual std::string ParseHeaderFromBuffer(const uint8_t* bytes, uint32_t byteCount);

    // The header's fields; after a failed parse whatever was decoded.
    virtual std::string GetDate() const;
    virtual std::string GetTime() const;
    virtual std::string GetDesignName() const;
    virtual std::string GetPartName() const;
    virtual std::string GetLastError() const;
    virtual bool IsTandem() const;
    virtual bool IsPartial() const;
    virtual bool IsClear() const;
    virtual bool IsCompressed() const;
    virtual uint32_t GetDesignID() const;
    virtual uint32_t GetDesignVersion() const;
    virtual uint32_t GetBitfileID() const;
    virtual uint32_t GetBitfileVersion() const;
    virtual uint32_t GetUserID() const;

    // Whether this bitfile may be written to the flash of that device.
    virtual bool CanFlashDevice(QRX4DeviceID deviceID) const;
    // The device the UserID's design and bitfile IDs name, else the device
    // of the design name; DEVICE_ID_NOTFOUND when neither is known.
    virtual QRX4DeviceID GetDeviceID() const;

    // 0 unless ready.
    virtual uint32_t GetProgramStreamLength() const;
    virtual uint64_t GetFileStreamLength() const;
    // Reads the program bytes into the buffer (an empty or owning buffer that
    // is too small is resized; caller memory never is). Returns the byte
    // count, 0 on failure with GetLastError set.
    virtual uint32_t GetProgramByteStream(QRX4ByteBuffer& buffer);
    // The whole file, header included, by the same buffer rule.
    virtual uint64_t GetFileByteStream(QRX4ByteBuffer& buffer);

    // Logs a non-empty text; appends it (after a line feed) when append is
    // set, else replaces lastError with it.
    virtual void SetLastError(const std::string& text, bool append = false);

    // Device tables (qrx4bitfiletables.cpp).
    static std::string GetDesignNameForDevice(QRX4DeviceID deviceID);
    static QRX4DeviceID GetDeviceIDForDesignName(const std::string& name);
    static QRX4DeviceID GetDeviceIDForDesign(uint32_t designID, uint32_t bitfileID);
    // 0 also for devices the design table does not hold.
    static uint32_t GetBitfileIDForDevice(QRX4DeviceID deviceID);

    static const uint32_t kHeaderBufferSize = 512;

private:
    CQRX4Bitfile(const CQRX4Bitfile&) = delete;
    CQRX4Bitfile& operator=(const CQRX4Bitfile&) = delete;

    // The buffer rule of both stream reads; false with lastError set.
    bool SizeBuffer(QRX4ByteBuffer& buffer, uint64_t length, const char* unit);
    bool ReadAt(QRX4ByteBuffer& buffer, uint64_t offset, uint64_t length, const std::string& what);
    bool HasMark(const char* mark) const;

    std::ifstream fFile;
    QRX4ByteBuffer fHeaderBuffer;
    QRX4BitfileHeaderParser fHeader;
    std::string fLastError;
    uint64_t fFileStreamLength;
    bool fReady;
};

#endif
