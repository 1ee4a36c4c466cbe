#ifndef VYXBASE_PERSISTENCE_VYXPERSISTENCETYPE_H
#define VYXBASE_PERSISTENCE_VYXPERSISTENCETYPE_H

#include <cstdint>

// Value type of a stored setting; the buffer of a call is an int32_t, a one-byte bool, a
// double, a std::string or a byte area of the given size.
enum VYXPersistenceType : int32_t {
    VYX_PersistenceType_Int = 0,
    VYX_PersistenceType_Bool = 1,
    VYX_PersistenceType_Double = 2,
    VYX_PersistenceType_String = 3,
    VYX_PersistenceType_Blob = 4,
};

#endif
