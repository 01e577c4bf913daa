#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QKeyEvent;
class QQuickItem;
class QQuickWindow;

namespace kirt {

class AppState;

// The quick-capture shortcut card's state: whether it is waiting for a key, why the last
// combination was refused, and what its key box, button and line under the row say. While it
// records it sees every key of its window before anything else does (the home page's shortcuts
// included) and keeps them all: the next key press, with the modifiers the keyboard holds at that
// moment, becomes the stored shortcut, or is refused with a reason and recording goes on. Leaving
// the card (focus gone, a press elsewhere) ends recording without saving.
class ShortcutRecorder : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE(<QQuickItem>)
    QML_ELEMENT

    // The card's focus area: it takes the focus while recording, and losing it ends recording.
    Q_PROPERTY(QQuickItem *focusArea READ focusArea WRITE setFocusArea NOTIFY focusAreaChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(QString rowTitle READ rowTitle NOTIFY changed)
    Q_PROPERTY(QString boxText READ boxText NOTIFY changed)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY changed)
    Q_PROPERTY(bool showReset READ showReset NOTIFY changed)
    Q_PROPERTY(QString resetLabel READ resetLabel NOTIFY changed)
    Q_PROPERTY(QString line READ line NOTIFY changed)
    Q_PROPERTY(bool lineIsError READ lineIsError NOTIFY changed)

public:
    // The shortcut that is stored as no value: plain N.
    static inline const QString defaultSpec = QStringLiteral("110");

    explicit ShortcutRecorder(QObject *parent = nullptr);
    ~ShortcutRecorder() override;

    QQuickItem *focusArea() const { return _focusArea; }
    void setFocusArea(QQuickItem *item);
    bool recording() const { return _recording; }
    QString error() const { return _error.value_or(QString()); }
    QString title() const;
    // Names the combination that always opens quick capture besides the chosen one.
    QString description() const;
    QString rowTitle() const;
    // "Press a key…" while recording, else the stored shortcut's label.
    QString boxText() const;
    QString buttonLabel() const;
    bool showReset() const;
    QString resetLabel() const;
    // The error's text when one is set, else the hint while recording, else nothing.
    QString line() const;
    bool lineIsError() const { return _error.has_value(); }

    // The card's button: Change starts recording, Cancel ends it.
    Q_INVOKABLE void toggle();
    Q_INVOKABLE void startRecording();
    Q_INVOKABLE void stopRecording();
    // Back to the default shortcut; the error goes too.
    Q_INVOKABLE void reset();

signals:
    void changed();
    void focusAreaChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool german() const;
    void handleKeyPress(QKeyEvent *key);
    void watchWindow(QQuickWindow *window);
    void focusAreaFocusChanged(bool active);
    void storeSpec(const QString &spec);

    QPointer<AppState> _state;
    QPointer<QQuickItem> _focusArea;
    QPointer<QQuickWindow> _window;
    bool _recording = false;
    std::optional<QString> _error;
};

} // namespace kirt
