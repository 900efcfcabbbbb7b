/*
 * Classifies a SqliteError by its result code.
 */
#include "memo/search/SqliteError.h"

#include <sqlite3.h>

namespace memo {

bool SqliteError::corrupt() const {
    // Extended result codes keep the primary code in the low byte.
    const int primary = code_ & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

}  // namespace memo
