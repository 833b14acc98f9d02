#ifndef QV_I18N_ID_KEY_TABLE_H
#define QV_I18N_ID_KEY_TABLE_H

#include <span>

// The translation key of each dialog, control and command that has one.
struct IdKeyPair {
    int id;
    const char* key;
};
extern const std::span<const IdKeyPair> IdKeyTable;

#endif
