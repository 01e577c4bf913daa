#pragma once

#include "globals/state_callbacks.h"
#include "models/inbound_phone_link.h"
#include "models/inbound_token.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class SupabaseInboundStore;

// The user's side of the two channels through which tasks arrive from outside: the capture
// tokens of a phone shortcut and the phone number linked for capture by SMS, each with the
// workspace that takes its tasks. The settings cards read and drive it through the state.
class InboundController {
public:
    struct Callbacks {
        StateCallbacks state;
        // The preferred target workspace (for SMS or for the shortcut), only while one of the
        // loaded workspaces has that id.
        std::function<std::optional<QString>(bool sms)> workspaceChoice;
        // Stores the preferred target workspace with the settings.
        std::function<void(bool sms, const std::optional<QString> &id)> setWorkspaceChoice;
    };

    InboundController(SupabaseInboundStore &store, Callbacks callbacks);
    ~InboundController();

    const std::optional<InboundPhoneLink> &phoneLink() const { return _phoneLink; }
    // Newest first; never holds a token's text.
    const QList<InboundToken> &tokens() const { return _tokens; }
    bool loaded() const { return _loaded; }
    // A phone-link start or verification is running.
    bool busy() const { return _busy; }

    // All tokens share one target: the first token's, else the preferred one.
    std::optional<QString> tokensWorkspaceId() const;
    // The verified link's target, else the preferred one.
    std::optional<QString> phoneWorkspaceId() const;

    // Reads the phone link, then the tokens; only the last load started applies.
    QCoro::Task<void> load();
    // Forgets everything; a load still waiting drops its result. No notification.
    void clear();
    // The new token's text, shown once and kept nowhere; none when the backend refused.
    QCoro::Task<std::optional<QString>> createToken(QString label);
    QCoro::Task<void> deleteToken(QString id);
    QCoro::Task<void> setTokensWorkspace(std::optional<QString> id);
    // Both answer the backend's status ("ok", "wrong", …, "failed" for any other failure).
    QCoro::Task<QString> startPhoneLink(QString phone);
    QCoro::Task<QString> verifyPhoneLink(QString code);
    QCoro::Task<void> setPhoneWorkspace(std::optional<QString> id);
    QCoro::Task<bool> unlinkPhone();

    void reportError(const QString &where, const std::exception_ptr &error, const std::optional<QString> &userKey = std::nullopt);

private:
    // Start (verify false) or verify, with the busy flag set while the request runs.
    QCoro::Task<QString> _runPhoneRequest(bool verify, QString text);

    SupabaseInboundStore &_store;
    Callbacks _callbacks;
    std::optional<InboundPhoneLink> _phoneLink;
    QList<InboundToken> _tokens;
    bool _loaded = false;
    bool _busy = false;
    qint64 _loadGeneration = 0;
    // Work that waits for the backend checks this after each wait: the controller may be gone.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace kirt
