/*
 * Builds the exceptions that stand for failed backend calls and answers questions about them. Each
 * subclass composes its what() text from the status and its own fields, hands that text to
 * BackendFailure, and keeps the fields separate for callers that decide by code. The two
 * isUnreachableFailure overloads reduce an arbitrary error to a yes or no about trying again,
 * parseRetryAfter turns a header value into a wait, and throwWhenGone ends work whose owner has
 * gone with a status 0 error.
 */
#include "integrations/backend_errors.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

QString statusText(int status)
{
    return status == 0 ? u"no answer"_s : u"status "_s + QString::number(status);
}

} // namespace

BackendFailure::BackendFailure(int status, const QString &what) :
    std::runtime_error(what.toStdString()), _status(status)
{ }

// The base class is initialised before the members, so the text is composed while the strings are
// still intact, and only then are they moved. Status 404 with code PGRST205 and message "no table"
// reads "BackendError(status 404, code PGRST205): no table".
BackendError::BackendError(int status, QString code, QString message, QString details, QString hint) :
    BackendFailure(status,
        u"BackendError("_s + statusText(status) + (code.isEmpty() ? QString() : u", code "_s + code) + u"): "_s
            + message),
    _code(std::move(code)),
    _message(std::move(message)),
    _details(std::move(details)),
    _hint(std::move(hint))
{ }

AuthError::AuthError(int status, QString code, QString message) :
    BackendFailure(status,
        u"AuthError("_s + statusText(status) + (code.isEmpty() ? QString() : u", code "_s + code) + u"): "_s + message),
    _code(std::move(code)),
    _message(std::move(message))
{ }

EdgeFunctionError::EdgeFunctionError(int status, QJsonValue details, QString reasonPhrase) :
    BackendFailure(status,
        [&]() -> QString {
            // Objects and arrays appear as compact JSON; null, numbers and booleans leave the text
            // after the colon empty.
            QString detailText = details.isString() ? details.toString()
                : details.isObject()
                ? QString::fromUtf8(QJsonDocument(details.toObject()).toJson(QJsonDocument::Compact))
                : details.isArray() ? QString::fromUtf8(QJsonDocument(details.toArray()).toJson(QJsonDocument::Compact))
                                    : QString();
            return u"EdgeFunctionError("_s + statusText(status)
                + (reasonPhrase.isEmpty() ? QString() : u" "_s + reasonPhrase) + u"): "_s + detailText;
        }()),
    _details(std::move(details)),
    _reasonPhrase(std::move(reasonPhrase))
{ }

std::optional<std::chrono::milliseconds> parseRetryAfter(const QByteArray &value, const QDateTime &now)
{
    const QByteArray text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 seconds = text.toLongLong(&ok);
    if (ok) {
        if (seconds < 0)
            return std::nullopt;
        // A day is far beyond any wait a client honours; it also keeps the product in range.
        return std::chrono::milliseconds(std::min<qint64>(seconds, 86400) * 1000);
    }
    // HTTP dates end in "GMT", which Qt's reader of mail dates does not take.
    QString date = QString::fromLatin1(text);
    // Keeps the space and swaps only the zone: "09:00:10 GMT" becomes "09:00:10 +0000".
    if (date.endsWith(u" GMT"_s))
        date = date.chopped(3) + u"+0000"_s;
    const QDateTime at = QDateTime::fromString(date, Qt::RFC2822Date);
    if (!at.isValid())
        return std::nullopt;
    return std::chrono::milliseconds(std::max<qint64>(0, now.msecsTo(at)));
}

bool isUnreachableFailure(const std::exception &error)
{
    const auto *failure = dynamic_cast<const BackendFailure *>(&error);
    return failure && failure->isUnreachable();
}

bool isUnreachableFailure(const std::exception_ptr &error)
{
    // std::rethrow_exception must not be given a null pointer, so an empty one is answered first.
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return isUnreachableFailure(e);
    } catch (...) {
        return false;
    }
}

void throwWhenGone(const Liveness::Token &alive)
{
    if (!alive)
        throw BackendError(0, u"client_closed"_s, u"The owner of the request is gone"_s);
}

} // namespace kirt
