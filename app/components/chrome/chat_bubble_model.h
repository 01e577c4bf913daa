#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

// The floating button that opens the feedback board's messages, with the dot of unread
// replies. Nothing reports unread replies yet, so the flag is an input that starts false.
class ChatBubbleModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool unread READ unread WRITE setUnread NOTIFY unreadChanged)
    Q_PROPERTY(QString label READ label NOTIFY labelChanged)

public:
    explicit ChatBubbleModel(QObject *parent = nullptr);

    bool unread() const { return _unread; }
    void setUnread(bool unread);
    QString label() const;

    Q_INVOKABLE void openMessages();

signals:
    void unreadChanged();
    void labelChanged();

private:
    QCoro::Task<void> toggleMessages(bool dark, QString title);

    bool _unread = false;
};

} // namespace kirt
