#include "integrations/backend_errors.h"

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

bool isUnreachableFailure(const std::exception &error)
{
    const auto *failure = dynamic_cast<const BackendFailure *>(&error);
    return failure && failure->isUnreachable();
}

bool isUnreachableFailure(const std::exception_ptr &error)
{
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

} // namespace kirt
