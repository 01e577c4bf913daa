/*
 * Backs the chat button with its label, its unread flag and the click that toggles the feedback
 * board's messages through a coroutine.
 */
#include "chat_bubble_model.h"

#include "chrome_texts.h"

#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "integrations/feedback_board_service.h"
#include "components/web/web_view_models.h"

#include <QCoro/QCoroTask>

namespace kirt {

ChatBubbleModel::ChatBubbleModel(QObject *parent)
    : QObject(parent)
{
    connect(TextLookup::instance(), &TextLookup::changed, this, &ChatBubbleModel::labelChanged);
}

void ChatBubbleModel::setUnread(bool unread)
{
    if (unread == _unread)
        return;
    _unread = unread;
    emit unreadChanged();
}

QString ChatBubbleModel::label() const
{
    return chromeText(QStringLiteral("chat_bubble_tooltip"));
}

void ChatBubbleModel::openMessages()
{
    // Dark mode and title are read at the click, so the messages open with the current values.
    QCoro::connect(toggleMessages(AppState::of()->isDarkMode(), label()), this, [] {});
}

// The title is taken by value, because the coroutine may still need it after openMessages() has
// returned.
QCoro::Task<void> ChatBubbleModel::toggleMessages(bool dark, QString title)
{
    // Without an in-app web view on screen the service opens the board's site in the browser.
    const QPointer<WebViewHost> host(DesktopWebViewHostModel::current());
    co_await UserJotService::instance().toggleMessages(host, dark, title);
}

} // namespace kirt
