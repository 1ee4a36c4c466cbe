#ifndef VYXQRX4_SRC_REGEXPERT_QRX4REGTABLEROW_H
#define VYXQRX4_SRC_REGEXPERT_QRX4REGTABLEROW_H

#include <cstddef>
#include <cstdint>

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

// One row of a register table step. The first three classes go with the row,
// further ones follow it in order; unused slots stay null. A null name is
// an empty one (registers below 512 keep the name table's name).
struct QRX4RegTableRow {
    uint32_t reg;
    const char* name;
    const RegisterExpert::Decoder* decoder;
    uint32_t access;
    const char* classes[8];
};

// Stands for the class of the row's own channel in a per-channel step.
inline constexpr const char kRegTableChannelClass[] = "<channel>";

inline void AddRegTableRow(RegisterExpert& expert, const QRX4RegTableRow& row, const char* channelClass = nullptr) {
    auto cls = [channelClass](const char* c) -> const char* {
        if (!c)
            return "";
        return c == kRegTableChannelClass && channelClass ? channelClass : c;
    };
    expert.AddRegister(row.reg, row.name ? row.name : "", row.decoder, row.access, cls(row.classes[0]),
                       cls(row.classes[1]), cls(row.classes[2]));
    for (size_t i = 3; i < 8 && row.classes[i]; ++i)
        expert.AddRegisterClass(row.reg, cls(row.classes[i]));
}

inline void AddRegTableRows(RegisterExpert& expert, const QRX4RegTableRow* rows, size_t count) {
    for (size_t i = 0; i < count; ++i)
        AddRegTableRow(expert, rows[i]);
}

// A per-channel step: one row for each channel 1 to count in order, register
// regs[n - 1], the template's name, decoder, access and classes, with
// kRegTableChannelClass turned into that channel's class.
inline void AddChannelRows(RegisterExpert& expert, const uint32_t* regs, size_t count, const QRX4RegTableRow& row,
                           size_t firstChannel = 1) {
    for (size_t i = 0; i < count; ++i) {
        QRX4RegTableRow one = row;
        one.reg = regs[i];
        AddRegTableRow(expert, one, RegisterExpert::ChannelRegClasses[firstChannel - 1 + i]);
    }
}

#endif
