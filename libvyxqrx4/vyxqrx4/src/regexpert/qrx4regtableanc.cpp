// Table steps of the ancillary inserters and extractors and the aux extractors.
// Each unit owns a 64-register block; names are the unit's prefix, its number
// and the field name of the offset ("Extract 2 Field Cutoff Lines").

#include "vyxqrx4/src/regexpert/qrx4registerexperttables.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"

namespace {

// Which decoder an offset's row gets; None names the register and adds no row.
enum class Dec {
    None,
    Default,
    ExtControl,
    AuxControl,
    FieldLines,
    Status,
    IgnoreDID,
    AnalogFilter,
    InsValuePair,
    InsControl,
    InsChromaBlank,
};

// An empty name leaves the offset unnamed and without a row.
struct Field {
    const char* name;
    Dec decoder;
};

const Field kAncExtractorFields[28] = {
    {"Control", Dec::ExtControl},
    {"F1 Start Address", Dec::Default},
    {"F1 End Address", Dec::Default},
    {"F2 Start Address", Dec::Default},
    {"F2 End Address", Dec::Default},
    {"Field Cutoff Lines", Dec::FieldLines},
    {"Memory Total", Dec::Status},
    {"F1 Memory Usage", Dec::Status},
    {"F2 Memory Usage", Dec::Status},
    {"V Blank Lines", Dec::FieldLines},
    {"Lines Per Frame", Dec::Default},
    {"Field ID Lines", Dec::FieldLines},
    {"Ignore DID 1-4", Dec::IgnoreDID},
    {"Ignore DID 5-8", Dec::IgnoreDID},
    {"Ignore DID 9-12", Dec::IgnoreDID},
    {"Ignore DID 13-16", Dec::IgnoreDID},
    {"Ignore DID 17-20", Dec::IgnoreDID},
    {"Analog Start Line", Dec::FieldLines},
    {"Analog F1 Y Filter", Dec::AnalogFilter},
    {"Analog F2 Y Filter", Dec::AnalogFilter},
    {"Analog F1 C Filter", Dec::AnalogFilter},
    {"Analog F2 C Filter", Dec::AnalogFilter},
    {"", Dec::None},
    {"", Dec::None},
    {"", Dec::None},
    {"", Dec::None},
    {"", Dec::None},
    {"Analog Act Line Len", Dec::Default},
};

const Field kAncInserterFields[19] = {
    {"Field Bytes", Dec::InsValuePair},
    {"Control", Dec::InsControl},
    {"F1 Start Address", Dec::Default},
    {"F2 Start Address", Dec::Default},
    {"Pixel Delay", Dec::InsValuePair},
    {"Active Start", Dec::InsValuePair},
    {"Pixels Per Line", Dec::InsValuePair},
    {"Lines Per Frame", Dec::Default},
    {"Field ID Lines", Dec::InsValuePair},
    {"Payload ID Control", Dec::Default},
    {"Payload ID", Dec::Default},
    {"Chroma Blank Lines", Dec::InsValuePair},
    {"F1 C Blanking Mask", Dec::InsChromaBlank},
    {"F2 C Blanking Mask", Dec::InsChromaBlank},
    {"Field Bytes High", Dec::InsValuePair},
    {"Reserved 15", Dec::None},
    {"RTP Payload ID", Dec::Default},
    {"RTP SSRC", Dec::Default},
    {"IP Channel", Dec::Default},
};

// The aux extractors' block follows the ancillary extractors' layout up to
// offset 15, with its own control register and two offsets left out.
std::array<Field, 17> AuxExtractorFields() {
    std::array<Field, 17> fields;
    std::copy(kAncExtractorFields, kAncExtractorFields + 16, fields.begin());
    fields[0].decoder = Dec::AuxControl;
    fields[4] = {"", Dec::None};
    fields[5] = {"", Dec::None};
    fields[16] = {"Buffer Fill", Dec::Default};
    return fields;
}
const RegisterExpert::Decoder* DecoderOf(const RegisterExpert& e, Dec d) {
    switch (d) {
    case Dec::ExtControl:
        return &e.mDecodeAncExtControlReg;
    case Dec::AuxControl:
        return &e.mDecodeAuxExtControlReg;
    case Dec::FieldLines:
        return &e.mDecodeAncExtFieldLinesReg;
    case Dec::Status:
        return &e.mDecodeAncExtStatusReg;
    case Dec::IgnoreDID:
        return &e.mDecodeAncExtIgnoreDIDReg;
    case Dec::AnalogFilter:
        return &e.mDecodeAncExtAnalogFilterReg;
    case Dec::InsValuePair:
        return &e.mDecodeAncInsValuePairReg;
    case Dec::InsControl:
        return &e.mDecodeAncInsControlReg;
    case Dec::InsChromaBlank:
        return &e.mDecodeAncInsChromaBlankReg;
    case Dec::None:
    case Dec::Default:
        break;
    }
    return &e.mDefaultDecoder;
}

struct Unit {
    const char* prefix;
    uint32_t firstBase;
    const Field* fields;
    size_t fieldCount;
    const char* kindClass;   // Anc or Aux
    const char* directionClass;
};

const Unit kAncExtractor = {"Extract ", kRegAncExtractorBase, kAncExtractorFields, std::size(kAncExtractorFields),
                            kRegClass_Anc, kRegClass_Input};
const Unit kAncInserter = {"Insert ", kRegAncInserterBase, kAncInserterFields, std::size(kAncInserterFields),
                           kRegClass_Anc, kRegClass_Output};
// Built on first use: a query may build the registry while statics still start up.
const Unit& AuxExtractor() {
    static const std::array<Field, 17> fields = AuxExtractorFields();
    static const Unit unit = {"Extract ", kRegAuxExtractorBase, fields.data(), fields.size(), kRegClass_Aux,
                              kRegClass_Input};
    return unit;
}

uint32_t Base(const Unit& u, uint32_t n) { return u.firstBase + kRegAncBlockStride * (n - 1); }

void NameUnit(RegisterExpert& e, const Unit& u, uint32_t n) {
    const std::string prefix = u.prefix + std::to_string(n) + " ";
    for (size_t k = 0; k < u.fieldCount; ++k)
        if (*u.fields[k].name)
            e.AddRegisterName(Base(u, n) + static_cast<uint32_t>(k), prefix + u.fields[k].name);
}

void DescribeUnit(RegisterExpert& e, const Unit& u, uint32_t n) {
    const char* channel = RegisterExpert::ChannelRegClasses[n - 1];
    for (size_t k = 0; k < u.fieldCount; ++k)
        if (u.fields[k].decoder != Dec::None)
            e.AddRegister(Base(u, n) + static_cast<uint32_t>(k), std::string(), DecoderOf(e, u.fields[k].decoder),
                          RegisterReadWrite, u.kindClass, u.directionClass, channel);
}

}  // namespace

// All names first, then all rows, each pass extractor before inserter per channel.
void AddAncInsertExtractRegisters(RegisterExpert& e) {
    for (uint32_t n = 1; n <= 8; ++n) {
        NameUnit(e, kAncExtractor, n);
        NameUnit(e, kAncInserter, n);
    }
    for (uint32_t n = 1; n <= 8; ++n) {
        DescribeUnit(e, kAncExtractor, n);
        DescribeUnit(e, kAncInserter, n);
    }
}

void AddAuxExtractRegisters(RegisterExpert& e) {
    for (uint32_t n = 1; n <= 4; ++n)
        NameUnit(e, AuxExtractor(), n);
    for (uint32_t n = 1; n <= 4; ++n)
        DescribeUnit(e, AuxExtractor(), n);
}
