/*
 * Reshapes the raw answers of backend calls into the plain values that stores hand on. The
 * coroutine adapters take a task by value, await it and convert or drop its result. A failure of
 * the awaited task passes through them as an exception.
 */
#include "integrations/store_answers.h"

#include <QCoroTask>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace kirt {

QJsonObject accountSecretParameters(const QString &kind, const QString &accountId, const QString &secret)
{
    return {{u"p_kind"_s, kind}, {u"p_account_id"_s, accountId}, {u"p_secret"_s, secret}};
}

std::optional<QString> textAnswer(const QJsonValue &answer)
{
    // An empty text is no null: it comes back as an empty string, not as a missing answer.
    if (answer.isNull() || answer.isUndefined())
        return std::nullopt;
    if (answer.isString())
        return answer.toString();
    // A scalar is written inside an array (a document cannot hold one alone) and unwrapped.
    const QJsonArray wrapped {answer};
    const QString text = QString::fromUtf8(QJsonDocument(wrapped).toJson(QJsonDocument::Compact));
    // Cuts off the array's own brackets: true is written as [true], and mid(1, 4) leaves true.
    return text.mid(1, text.size() - 2);
}

QCoro::Task<std::optional<QString>> optionalText(QCoro::Task<QJsonValue> answer)
{
    co_return textAnswer(co_await std::move(answer));
}

QCoro::Task<QString> textOrEmpty(QCoro::Task<QJsonValue> answer)
{
    co_return textAnswer(co_await std::move(answer)).value_or(QString());
}

QCoro::Task<qint64> wholeCount(QCoro::Task<QJsonValue> answer)
{
    const QJsonValue count = co_await std::move(answer);
    // The cast drops the fraction, so 2.9 gives 2.
    const qint64 whole = count.isDouble() ? qint64(count.toDouble()) : 0;
    co_return whole;
}

QCoro::Task<void> discardRows(QCoro::Task<QJsonArray> write)
{
    co_await std::move(write);
}

QCoro::Task<void> discardAnswer(QCoro::Task<QJsonValue> call)
{
    co_await std::move(call);
}

QCoro::Task<QJsonArray> readyRows(QJsonArray rows)
{
    co_return rows;
}

QCoro::Task<void> done()
{
    co_return;
}

} // namespace kirt
