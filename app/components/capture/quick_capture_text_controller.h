#pragma once

#include "functions/quick_capture.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QString>
#include <QStringList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>

namespace kirt {

class AppState;
class QuickCaptureFormatter;

// One coloured stretch of a capture line: a word, or the goal prefix of a first word, that the
// parser read as shorthand of `kind`.
struct QuickCaptureSpan {
    qsizetype start = 0;
    qsizetype length = 0;
    QString kind;

    friend bool operator==(const QuickCaptureSpan &, const QuickCaptureSpan &) = default;
};

// The stretches of the text to colour, from the parser's reading of that same text. The words
// are walked in order with one token each, except that a goal prefix with more text behind it
// took two tokens: only its five prefix characters are coloured.
QList<QuickCaptureSpan> quickCaptureSpans(const QString &text, const QuickCaptureResult &result);

// Colours each word of a capture line by what the parser makes of it while the user types: the
// project in the colour of the project the line resolved to, a goal prefix and goal links in the
// goal colour, stars in the warning colour, a deadline in the danger colour and every other
// shorthand in the accent colour. The line is parsed afresh on every change, against the
// current projects, open goals and tags.
//
// The quick capture input uses it as it is made. The inline title editor protects the words the
// title already has (configureForTitle), so only words the user adds read as shorthand, and a
// goal prefix does not count there.
class QuickCaptureTextController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY settingsChanged)
    Q_PROPERTY(QStringList protectedWords READ protectedWords WRITE setProtectedWords NOTIFY settingsChanged)
    Q_PROPERTY(bool allowGoalPrefix READ allowGoalPrefix WRITE setAllowGoalPrefix NOTIFY settingsChanged)

public:
    explicit QuickCaptureTextController(QObject *parent = nullptr);
    ~QuickCaptureTextController() override;

    QQuickTextDocument *document() const { return _document; }
    void setDocument(QQuickTextDocument *document);
    bool active() const { return _active; }
    void setActive(bool active);
    const QStringList &protectedWords() const { return _protectedWords; }
    void setProtectedWords(const QStringList &words);
    bool allowGoalPrefix() const { return _allowGoalPrefix; }
    void setAllowGoalPrefix(bool allow);

    // The state whose projects, open goals and tags the words are read against.
    void setState(AppState *state);

    // The words of the title stay plain and a goal prefix does not count: an editor of an
    // existing title calls this each time editing starts.
    Q_INVOKABLE void configureForTitle(const QString &title);

    // The parse of the text with this controller's settings, and the colour of each span of it.
    QuickCaptureResult parse(const QString &text) const;
    QColor colorFor(const QString &kind, const QuickCaptureResult &result) const;
    struct ColoredSpan {
        QuickCaptureSpan span;
        QColor color;
    };
    QList<ColoredSpan> coloredSpans(const QString &text) const;

signals:
    void documentChanged();
    void settingsChanged();

private:
    friend class QuickCaptureFormatter;
    AppState &state() const;
    void rehighlight();

    QPointer<QQuickTextDocument> _document;
    QPointer<AppState> _state;
    // Owned by the document it colours, which may go first.
    QPointer<QObject> _formatter;
    bool _active = true;
    QStringList _protectedWords;
    bool _allowGoalPrefix = true;
};

// A controller with empty protected words and the goal prefix allowed.
std::unique_ptr<QuickCaptureTextController> createQuickCaptureController();
// Sets the protected words and turns the goal prefix off when `controller` is a capture
// controller; leaves any other object alone.
void configureQuickCaptureController(QObject *controller, const QStringList &words);

} // namespace kirt
