#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <deque>
#include <optional>

namespace kirt {

class AppMessenger;
class ClockTimer;

// The snack bar of the app root: it mounts itself on the messenger and shows what code without
// a view asks for (a refused write, a failed completion, "3 changes synced"). One message at a
// time, in the order they were asked for; each stays shownFor, or until it is dismissed. The
// background is the caller's (danger, warning or success of the theme); the text takes the
// theme's text or card colour, whichever reads better on it.
class SnackBarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QColor foreground READ foreground NOTIFY changed)
    // A glyph of the icon font drawn white before the text; empty for none.
    Q_PROPERTY(QString icon READ icon NOTIFY changed)

public:
    static constexpr std::chrono::milliseconds shownFor {4000};
    // Messages asked for while the queue holds this many are dropped; a burst of failures
    // must not keep the bar busy for minutes.
    static constexpr std::size_t maxWaiting = 4;

    // Mounts on the process's messenger.
    explicit SnackBarModel(QObject *parent = nullptr);
    // Mounts on the given messenger.
    SnackBarModel(AppMessenger *messenger, QObject *parent);
    ~SnackBarModel() override;

    bool shown() const { return _current.has_value(); }
    QString text() const { return _current ? _current->text : QString(); }
    QColor background() const { return _current ? _current->background : QColor(); }
    QColor foreground() const;
    QString icon() const { return _current ? _current->icon : QString(); }

    // Closes the message on screen; the next waiting one follows.
    Q_INVOKABLE void dismiss();

    // The one of the two colours with the higher contrast against background.
    static QColor readableOn(const QColor &background, const QColor &first, const QColor &second);

signals:
    void changed();

private:
    struct Message {
        QString text;
        QColor background;
        QString icon;
        std::chrono::milliseconds duration = shownFor;
    };
    void enqueue(const QString &text, const QColor &background);
    void enqueueWithIcon(const QString &text, const QColor &background, const QString &icon, int durationMs);
    void push(Message message);
    void showNext();

    QPointer<AppMessenger> _messenger;
    std::optional<Message> _current;
    std::deque<Message> _waiting;
    QPointer<ClockTimer> _timer;
};

} // namespace kirt
