/*
 * Wraps one libpq connection for a single borrower. The constructor connects with the keyword and
 * value arrays of PgConnectParams and throws a PgError marked lost when it cannot. exec and
 * exec_script run SQL and send every failure through fail, which frees the result and throws a
 * PgError with the SQLSTATE and whether the connection is gone. still_open, socket, read_input and
 * next_notification serve an idle or listening connection without blocking. broken reads the libpq
 * status that most of these rely on.
 */
#include "server/pg/PgConnection.h"

#include <libpq-fe.h>
#include <poll.h>

#include "foundation/stream/DebugLog.h"
#include "server/pg/PgError.h"

namespace server {

namespace {
// libpq's messages end in a newline and may run over several lines: the first is enough.
std::string first_line(const char* message) {
    // A null message yields an empty string, and text without a newline is kept whole.
    std::string text = message != nullptr ? message : "";
    std::size_t end = text.find('\n');
    return end == std::string::npos ? text : text.substr(0, end);
}

// Notices ("already exists, skipping") go to the debug log, not to standard error.
void log_notice(void*, const char* message) { tarn::dlog() << "database: " << first_line(message) << "\n"; }

// rfind at position 0 is a prefix test: "08006" and "57P01" count as lost, while "57014" does not.
bool lost_with(const std::string& sqlstate) {
    // Connection exceptions, and a server that shuts down or cannot take connections yet.
    return sqlstate.rfind("08", 0) == 0 || sqlstate.rfind("57P0", 0) == 0;
}
}  // namespace

PgConnection::PgConnection(const PgConnectParams& params) {
    // Both arrays point into the strings of params, which outlive this blocking call;
    // expand_dbname 0 keeps a value from being read as a connection string.
    std::vector<const char*> keywords = params.keywords();
    std::vector<const char*> values = params.values();
    connection_ = PQconnectdbParams(keywords.data(), values.data(), 0);
    // libpq answers null here only when it cannot allocate the connection object itself.
    if (connection_ == nullptr) throw PgError("out of memory for a database connection", "", true);
    if (PQstatus(connection_) != CONNECTION_OK) {
        // The message is copied first because PQfinish frees the buffer that PQerrorMessage points
        // into.
        std::string message = first_line(PQerrorMessage(connection_));
        PQfinish(connection_);
        connection_ = nullptr;
        throw PgError(message, "", true);
    }
    // The processor is installed only on a connection that succeeded; log_notice ignores the null
    // context.
    PQsetNoticeProcessor(connection_, log_notice, nullptr);
}

PgConnection::~PgConnection() {
    if (connection_ != nullptr) PQfinish(connection_);
}

// A null result, as after an allocation failure or a lost link, has no SQLSTATE, so the error is
// judged lost only by the connection status. The result is cleared before the throw so it cannot
// leak.
void PgConnection::fail(const char* what, PGresult* result) {
    const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    std::string sqlstate = state != nullptr ? state : "";
    std::string message = std::string(what) + ": " + first_line(PQerrorMessage(connection_));
    if (result != nullptr) PQclear(result);
    throw PgError(message, sqlstate, broken() || lost_with(sqlstate));
}

PgResult PgConnection::exec(std::string_view sql, const PgParams& params) {
    std::string statement(sql);
    std::vector<const char*> values = params.values();
    // The last argument 1 asks for every column in binary; values must stay alive until the call
    // returns.
    PGresult* result = PQexecParams(connection_, statement.c_str(), params.count(), params.types(),
                                    values.data(), params.lengths(), params.formats(), 1);
    // A missing result is treated like a fatal one, so fail throws instead of wrapping null.
    ExecStatusType status = result != nullptr ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail("a statement failed", result);
    return PgResult(result);
}

void PgConnection::exec_script(std::string_view sql) {
    std::string script(sql);
    // PQexec accepts several semicolon-separated statements and returns only the last result, so a
    // script is checked by its final status.
    PGresult* result = PQexec(connection_, script.c_str());
    ExecStatusType status = result != nullptr ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail("a script failed", result);
    PQclear(result);
}

bool PgConnection::still_open() {
    if (broken()) return false;
    pollfd entry{PQsocket(connection_), POLLIN, 0};
    // A zero timeout makes poll return at once; 1 means the socket has data or was closed.
    if (::poll(&entry, 1, 0) == 1) {
        // Something came while idle: a notice, or the end of the connection.
        if (PQconsumeInput(connection_) == 0) return false;
    }
    return !broken();
}

int PgConnection::socket() const { return PQsocket(connection_); }

bool PgConnection::read_input() { return PQconsumeInput(connection_) == 1 && !broken(); }

std::optional<std::string> PgConnection::next_notification(std::string_view channel) {
    // PQnotifies hands out queued notifications one at a time, each freed here, so those on other
    // channels are consumed and lost.
    while (PGnotify* notification = PQnotifies(connection_)) {
        std::optional<std::string> payload;
        if (notification->relname != nullptr && channel == notification->relname && notification->extra != nullptr)
            payload = notification->extra;
        PQfreemem(notification);
        if (payload) return payload;
    }
    return std::nullopt;
}

bool PgConnection::in_transaction() const {
    PGTransactionStatusType status = PQtransactionStatus(connection_);
    // PQTRANS_IDLE and PQTRANS_ACTIVE count as outside a transaction.
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

bool PgConnection::broken() const { return PQstatus(connection_) == CONNECTION_BAD; }

std::string PgConnection::quote_identifier(std::string_view name) {
    std::string raw(name);
    // PQescapeIdentifier adds double quotes and doubles any quote inside; it answers null on an
    // encoding error or when memory runs out.
    char* quoted = PQescapeIdentifier(connection_, raw.data(), raw.size());
    if (quoted == nullptr) fail("an identifier could not be quoted", nullptr);
    std::string out(quoted);
    PQfreemem(quoted);
    return out;
}

}  // namespace server
