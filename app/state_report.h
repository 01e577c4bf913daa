#pragma once

#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QQuickItem;
class QQuickWindow;
class QSocketNotifier;
class QTimer;

namespace kirt {

class AppState;

// A window onto the running app for the end-to-end test, off unless KIRT_STATE_REPORT names
// a file. It writes what the app shows to that file (JSON, replaced whole on every change:
// the route, the session, the board's state and the visible items the test looks for) and
// takes input for the window from standard input, one command a line:
//     click <objectName>          a left click in the middle of the item
//     type <objectName> <text>    a click on the item, then the text as key presses
//     frame <label> <objectName>  times the first frame drawn from now on that shows the item
//                                 with the app's data loaded (for the start-up measurement)
//     quit                        ends the app as closing the window does
// The input travels as the window's own mouse and key events, so the views take it as they
// take a user's. Of items of one name, a click takes the first whose middle lies in the window.
// A timed frame enters the report under "frames": its label with the milliseconds since the
// command arrived ("sinceCommandMs") and since the process started ("sinceStartMs"), and the
// resident memory then ("residentMb").
class StateReport : public QObject {
    Q_OBJECT
public:
    // None when the environment does not ask for it.
    static StateReport *startIfAsked(QQuickWindow *window, QObject *parent);

    StateReport(QString path, QQuickWindow *window, QObject *parent = nullptr);

    void watch(AppState *state);

private:
    void scheduleWrite();
    void write();
    void readCommands();
    void run(const QString &command);
    QQuickItem *findItem(const QString &objectName) const;
    bool click(QQuickItem *item);
    void type(const QString &text);
    void checkFrameMarks();
    void recordFrameMarks();

    // A frame the measurement waits for: armed when a frame about to be drawn shows the item,
    // recorded when that frame reaches the screen.
    struct FrameMark {
        QString label;
        QString objectName;
        QElapsedTimer since;
        bool armed = false;
    };

    QString _path;
    QPointer<QQuickWindow> _window;
    QPointer<AppState> _state;
    QTimer *_writeTimer = nullptr;
    QSocketNotifier *_input = nullptr;
    QByteArray _pending;
    QStringList _snackBars;
    QList<FrameMark> _frameMarks;
    QJsonObject _frames;
    bool _routerReady = false;
};

} // namespace kirt
