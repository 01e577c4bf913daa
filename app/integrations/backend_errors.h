#pragma once

#include "support/liveness.h"

#include <QJsonValue>
#include <QString>

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>

class QByteArray;
class QDateTime;

namespace kirt {

// A failure of a backend call. Status is the HTTP status of the answer, or 0 when no answer
// arrived (no connection, a transport error, a time-out).
class BackendFailure : public std::runtime_error {
public:
    BackendFailure(int status, const QString &what);
    int status() const { return _status; }
    // True when the backend could not be reached or failed on its own side (no answer or a
    // 5xx): the same request may well succeed later. A 4xx is a refusal and will not.
    bool isUnreachable() const { return _status == 0 || _status >= 500; }
    // How long the backend asked the client to wait before trying again, when it said so.
    std::optional<std::chrono::milliseconds> retryAfter() const { return _retryAfter; }
    void setRetryAfter(std::optional<std::chrono::milliseconds> wait) { _retryAfter = wait; }

private:
    int _status;
    std::optional<std::chrono::milliseconds> _retryAfter;
};

// The wait that a "Retry-After" header asks for: whole seconds or an HTTP date (counted from
// now, never negative); none for an empty or unreadable value.
std::optional<std::chrono::milliseconds> parseRetryAfter(const QByteArray &value, const QDateTime &now);

// A refused or failed table, RPC or storage request, with the backend's code, message,
// details and hint ("42501", "PGRST116", "Duplicate", …).
class BackendError : public BackendFailure {
public:
    BackendError(int status, QString code, QString message, QString details = {}, QString hint = {});
    const QString &code() const { return _code; }
    const QString &message() const { return _message; }
    const QString &details() const { return _details; }
    const QString &hint() const { return _hint; }

private:
    QString _code;
    QString _message;
    QString _details;
    QString _hint;
};

// A failed call to the auth service, with its error code ("invalid_credentials",
// "refresh_token_not_found", …) and message.
class AuthError : public BackendFailure {
public:
    AuthError(int status, QString code, QString message);
    const QString &code() const { return _code; }
    const QString &message() const { return _message; }

private:
    QString _code;
    QString _message;
};

// An edge function answered outside 200–299, or could not be reached (status 0). Details
// hold the decoded answer body (JSON when it was JSON, else its text; the transport error
// for status 0).
class EdgeFunctionError : public BackendFailure {
public:
    EdgeFunctionError(int status, QJsonValue details, QString reasonPhrase);
    const QJsonValue &details() const { return _details; }
    const QString &reasonPhrase() const { return _reasonPhrase; }

private:
    QJsonValue _details;
    QString _reasonPhrase;
};

// True when the error is a backend failure whose request may succeed later (see
// BackendFailure::isUnreachable); false for refusals and for any other error.
bool isUnreachableFailure(const std::exception &error);
bool isUnreachableFailure(const std::exception_ptr &error);

// After a wait of an object that is no QObject: when its owner let it go meanwhile, the wait
// ends as the backend client's own closing does ("client_closed"), and nothing of the object is
// touched again.
void throwWhenGone(const Liveness::Token &alive);

} // namespace kirt
