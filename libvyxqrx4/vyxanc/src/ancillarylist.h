#ifndef VYXANC_SRC_ANCILLARYLIST_H
#define VYXANC_SRC_ANCILLARYLIST_H

#include <cstdint>
#include <iosfwd>
#include <set>
#include <string>
#include <vector>

#include "vyxanc/src/ancillarydata.h"

class QRX4ByteBuffer;
class QRX4FormatDescriptor;

// DID * 256 + SID values, ascending.
typedef std::set<uint16_t> VYXAncDIDSIDSet;
// One field's RTP packets: each the packets' RFC 8331 words without the
// payload header; and the ancillary packet count of each.
typedef std::vector<std::vector<uint32_t>> VYXAncRTPPackets;
typedef std::vector<uint8_t> VYXAncRTPCounts;

// The ancillary packets of one frame, in order. The list owns every packet it
// holds: it stores clones (never a caller's packet) and deletes them when it
// is cleared, assigned to or destroyed. A pointer from a lookup stays the
// list's. No lock: one thread at a time.
class VYXAncillaryList {
public:
    // Also registers lines 20-22 and 283-285 as line-21 caption lines.
    VYXAncillaryList();
    VYXAncillaryList(const VYXAncillaryList& other);
    virtual ~VYXAncillaryList();
    // Copies the flags and holds clones of the other's packets.
    virtual VYXAncillaryList& operator=(const VYXAncillaryList& other);

    virtual uint32_t CountAncillaryData() const { return uint32_t(fPackets.size()); }
    virtual bool IsEmpty() const { return fPackets.empty(); }
    // Null when the index is not below the count.
    virtual VYXAncillaryData* GetAncillaryDataAtIndex(uint32_t index) const;
    virtual uint32_t CountAncillaryDataWithType(VYXAncDataType type) const;
    virtual VYXAncillaryData* GetAncillaryDataWithType(VYXAncDataType type, uint32_t n = 0) const;
    // 0xFF in either identifier matches any value.
    virtual uint32_t CountAncillaryDataWithID(uint8_t did, uint8_t sid) const;
    virtual VYXAncillaryData* GetAncillaryDataWithID(uint8_t did, uint8_t sid, uint32_t n = 0) const;
    virtual VYXAncDIDSIDSet GetAncillaryDataIDs() const;

    virtual VYXStatus Clear();
    virtual VYXStatus AddAncillaryDataByReference(const VYXAncillaryData& packet);
    // Appends a clone: VYX_STATUS_NULL for null, VYX_STATUS_FAIL when no clone came.
    virtual VYXStatus AddAncillaryData(const VYXAncillaryData* packet);
    // VYX_STATUS_BAD_PARAM for the list itself; clones made before a failure stay.
    virtual VYXStatus AddAncillaryDataList(const VYXAncillaryList& other);
    // Takes the packet out without deleting it: the caller owns it then.
    // VYX_STATUS_NOT_FOUND when it is not in the list.
    virtual VYXStatus RemoveAncillaryData(VYXAncillaryData* packet);
    virtual VYXStatus DeleteAncillaryData(VYXAncillaryData* packet);
    // Not stable: equal keys end in any order.
    virtual VYXStatus SortListByDID();
    virtual VYXStatus SortListBySID();
    virtual VYXStatus SortListByLocation();
    virtual VYXStatus Compare(const VYXAncillaryList& other, bool ignoreLocation = false,
                              bool ignoreChecksum = false) const;
    // True when equal; diffs receives one text per differing packet.
    virtual bool CompareWithInfo(std::vector<std::string>& diffs, const VYXAncillaryList& other,
                                 bool ignoreLocation = false, bool ignoreChecksum = false) const;
    // The first difference; empty when equal.
    virtual std::string CompareWithInfoText(const VYXAncillaryList& other, bool ignoreLocation = false,
                                            bool ignoreChecksum = false) const;

    // GUMP transmit. A packet goes to field 1 when progressive or its line is
    // below f2StartLine. The list ends sorted by location.
    virtual VYXStatus GetAncillaryDataTransmitSize(bool progressive, uint32_t f2StartLine, uint32_t& f1Bytes,
                                                   uint32_t& f2Bytes);
    virtual VYXStatus GetTransmitDataToPointers(bool progressive, uint32_t f2StartLine, uint8_t* f1, uint32_t f1Bytes,
                                                uint8_t* f2, uint32_t f2Bytes);
    virtual VYXStatus GetTransmitData(QRX4ByteBuffer& f1Buffer, QRX4ByteBuffer& f2Buffer, bool progressive,
                                      uint32_t f2StartLine);
    virtual VYXStatus GetAncillaryDataTransmitData(QRX4ByteBuffer& f1Buffer, QRX4ByteBuffer& f2Buffer, bool progressive,
                                                   uint32_t f2StartLine);
    // Writes the VANC packets into the VANC rows of a frame buffer (8- or
    // 10-bit YCbCr), raw lines of SD rasters as whole rows. A packet that does
    // not fit its row fails and writes nothing. VYX_STATUS_FAIL when none was
    // placed and one failed. The list ends sorted by location.
    virtual VYXStatus GetVANCTransmitData(QRX4ByteBuffer& frameBuffer, const QRX4FormatDescriptor& format);
    // RTP transmit: each RTP packet behind its payload header, 8-byte aligned.
    // The list ends sorted by location.
    virtual VYXStatus GetIPTransmitData(QRX4ByteBuffer& f1Buffer, QRX4ByteBuffer& f2Buffer, bool progressive,
                                        uint32_t f2StartLine);
    virtual VYXStatus UnsupportedTransmitOperation();
    // Bytes the RTP form would take; the list's order is left alone.
    virtual VYXStatus GetIPTransmitDataLength(uint32_t& f1Bytes, uint32_t& f2Bytes, bool progressive,
                                              uint32_t f2StartLine);
    virtual bool GetAllowMultiRTPTransmit() const { return fAllowMultiRTPTransmit; }
    virtual void SetAllowMultiRTPTransmit(bool allow) { fAllowMultiRTPTransmit = allow; }

    // Receive paths; packets with DC 0 never enter the list.
    virtual VYXStatus AddReceivedGUMPBytes(const uint8_t* bytes, uint32_t byteCount, uint32_t frameID = 0);
    // One RTP payload: its header, then its packets (wire words).
    virtual VYXStatus AddReceivedAncillaryData(const std::vector<uint32_t>& words);
    virtual VYXStatus AddReceivedGUMPData(const QRX4ByteBuffer& buffer, uint32_t frameID = 0);
    virtual VYXStatus AddReceivedAuxData(const QRX4ByteBuffer& buffer, uint32_t frameID = 0);
    // One packet of 10-bit words from a VANC line, flag words first.
    virtual VYXStatus AddVANCData(const std::vector<uint16_t>& words, const VYXAncDataLoc& location,
                                  uint32_t frameID = 0);
    virtual bool GetAllowMultiRTPReceive() const { return fAllowMultiRTPReceive; }
    virtual void SetAllowMultiRTPReceive(bool allow) { fAllowMultiRTPReceive = allow; }
    virtual bool GetIgnoreChecksumErrors() const { return fIgnoreChecksumErrors; }
    virtual void SetIgnoreChecksumErrors(bool ignore) { fIgnoreChecksumErrors = ignore; }
    // Every packet, also after a failure; the last failure or 0.
    virtual VYXStatus ParseAllAncillaryData();

    virtual std::ostream& Print(std::ostream& stream, bool detailed = false) const;
    // The analog line table's type for the packet's line; unknown without an entry.
    virtual VYXAncDataType GetAnalogAncillaryDataType(const VYXAncillaryData& packet) const;
    virtual VYXStatus GetRTPPackets(VYXAncRTPPackets& f1Packets, VYXAncRTPPackets& f2Packets, VYXAncRTPCounts& f1Counts,
                                    VYXAncRTPCounts& f2Counts, bool progressive, uint32_t f2StartLine);

    // Type 0 clears the line; above 14 VYX_STATUS_BAD_PARAM (the line stays cleared).
    static VYXStatus SetAnalogAncillaryDataTypeForLine(uint16_t line, VYXAncDataType type);
    // One device buffer: GUMP bytes (first byte 0xFF) or a run of RTP packets.
    static VYXStatus AddFromDeviceAncBuffer(const QRX4ByteBuffer& buffer, VYXAncillaryList& list,
                                            uint32_t frameID = 0);
    // Clears the list, then reads both field buffers.
    static VYXStatus SetFromDeviceAncBuffers(const QRX4ByteBuffer& f1Buffer, const QRX4ByteBuffer& f2Buffer,
                                             VYXAncillaryList& list, uint32_t frameID = 0);
    // Lays one field's RTP packets into the buffer; without memory it only
    // counts the bytes.
    static VYXStatus WriteRTPPackets(QRX4ByteBuffer& buffer, uint32_t& byteCount, const VYXAncRTPPackets& packets,
                                     const VYXAncRTPCounts& counts, bool isField2, bool progressive);

private:
    bool IsField1(const VYXAncillaryData& packet, bool progressive, uint32_t f2StartLine) const;
    // Appends packet (owned from here on) unless its DC is 0.
    void Keep(VYXAncillaryData* packet);

    std::vector<VYXAncillaryData*> fPackets;
    bool fAllowMultiRTPReceive;
    bool fAllowMultiRTPTransmit;
    bool fIgnoreChecksumErrors;
};

#endif
