#include "databases/open_database.h"

#include <unistd.h>

#include <algorithm>

#include "databases/postgres_connection.h"
#include "databases/sql_production_database.h"
#include "databases/sqlite_connection.h"

namespace tovrel {
namespace {

constexpr std::string_view kUriSchemes[] = {"postgresql://", "postgres://"};
constexpr std::string_view kPasswordKey = "password=";

bool IsPostgresUri(const std::string& target) {
    for (std::string_view scheme : kUriSchemes) {
        if (target.starts_with(scheme)) return true;
    }
    return false;
}

std::unique_ptr<SqlConnection> Connect(const std::string& target, bool write, std::string& reason) {
    if (IsPostgresUri(target)) return PostgresConnection::Open(target, write, reason);
    return SqliteConnection::Open(target, write, reason);
}

}  // namespace

std::string DatabaseName(const std::string& target) {
    if (!IsPostgresUri(target)) return target;
    // postgresql://user:secret@host/...: the user stays, the secret goes.
    const std::size_t authority = target.find("://") + 3;
    const std::size_t hostEnd = std::min(target.find_first_of("/?", authority), target.size());
    const std::size_t at = target.rfind('@', hostEnd);
    const std::size_t colon = target.find(':', authority);
    std::string name = target;
    if (at != std::string::npos && at >= authority && colon < at) name.erase(colon, at - colon);
    // ...?password=secret&...: the other parameters stay.
    const std::size_t query = name.find('?');
    if (query == std::string::npos) return name;
    std::string kept;
    std::size_t from = query + 1;
    while (from <= name.size()) {
        const std::size_t end = std::min(name.find('&', from), name.size());
        const std::string parameter = name.substr(from, end - from);
        if (!parameter.starts_with(kPasswordKey)) kept += (kept.empty() ? "" : "&") + parameter;
        from = end + 1;
    }
    return name.substr(0, query) + (kept.empty() ? "" : "?" + kept);
}

std::unique_ptr<ProductionDatabase> OpenProductionDatabase(const std::string& target,
                                                           const DatabaseUser& user,
                                                           std::string& problem) {
    std::string reason;
    std::unique_ptr<SqlConnection> connection = Connect(target, true, reason);
    if (!connection) {
        problem = DatabaseName(target) + ": " + reason;
        return nullptr;
    }
    auto database =
        std::make_unique<SqlProductionDatabase>(std::move(connection), DatabaseName(target), user);
    problem = database->MakeTables();
    if (!problem.empty()) return nullptr;
    return database;
}

std::unique_ptr<RecordReader> OpenRecordReader(const std::string& target, std::string& problem) {
    std::string reason;
    std::unique_ptr<SqlConnection> connection = Connect(target, false, reason);
    if (!connection) {
        problem = DatabaseName(target) + ": " + reason;
        return nullptr;
    }
    return std::make_unique<SqlProductionDatabase>(std::move(connection), DatabaseName(target),
                                                   DatabaseUser{});
}

std::string HostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

}  // namespace tovrel
