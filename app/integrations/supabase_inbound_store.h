#pragma once

#include "models/inbound_phone_link.h"
#include "models/inbound_token.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class BackendClient;

// Sets up the channels through which tasks arrive from outside: the capture tokens of a phone
// shortcut and the phone number linked for capture by SMS, each with the workspace that takes
// its tasks. Keeps no state.
class SupabaseInboundStore {
public:
    // client defaults to the process's backend client.
    explicit SupabaseInboundStore(BackendClient *client = nullptr);

    // The user's tokens, newest first (never the token texts themselves).
    QCoro::Task<QList<InboundToken>> loadTokens();
    // The new token's text, which the backend answers this once; fails for any other answer.
    QCoro::Task<QString> createToken(QString label, std::optional<QString> workspaceId);
    QCoro::Task<void> deleteToken(QString tokenId);
    QCoro::Task<void> setTokensWorkspace(std::optional<QString> workspaceId);

    QCoro::Task<std::optional<InboundPhoneLink>> loadPhoneLink();
    // Both answer the backend's status ("ok", "too_soon", "wrong", ...) and never fail: any
    // failure that carries no status is "failed".
    QCoro::Task<QString> startPhoneLink(QString phone);
    QCoro::Task<QString> verifyPhoneLink(QString code);
    QCoro::Task<void> unlinkPhone();
    QCoro::Task<void> setPhoneWorkspace(std::optional<QString> workspaceId);

    // The status an answer of "inbound-link" carries, or "failed".
    static QString statusOf(const QJsonValue &answer);

private:
    BackendClient &client() const;
    // The session's user, or the empty text without a session.
    QString currentUserId() const;
    QCoro::Task<QString> _link(QJsonObject body);

    QPointer<BackendClient> _client;
};

} // namespace kirt
