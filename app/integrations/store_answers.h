#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

// Small shapes that several stores give their answers.

// The parameters of "set_account_secret"; kind is "calendar" or "email".
QJsonObject accountSecretParameters(const QString &kind, const QString &accountId, const QString &secret);
// An RPC answer as text: null for null, a text as it is, any other value as its JSON text.
std::optional<QString> textAnswer(const QJsonValue &answer);

QCoro::Task<std::optional<QString>> optionalText(QCoro::Task<QJsonValue> answer);
// The text answer, or the empty text for null.
QCoro::Task<QString> textOrEmpty(QCoro::Task<QJsonValue> answer);
// The whole part of a number answer; 0 for anything else.
QCoro::Task<qint64> wholeCount(QCoro::Task<QJsonValue> answer);
// Runs a call and forgets what it answered.
QCoro::Task<void> discardRows(QCoro::Task<QJsonArray> write);
QCoro::Task<void> discardAnswer(QCoro::Task<QJsonValue> call);
// Finished tasks, for calls that need no request.
QCoro::Task<QJsonArray> readyRows(QJsonArray rows);
QCoro::Task<void> done();

} // namespace kirt
