#pragma once

#include "quick_capture_rules.h"

#include "models/project.h"
#include "models/tag.h"

#include <QColor>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppState;
class CompletionAsker;

// The quick capture window's state: the line, read afresh on every keystroke, the chips'
// choices, the suggestions for a half-typed project, tag or goal link, and the captures made
// since the window opened. A capture hands its node to `created` without waiting for it; the
// window stays open for the next line, keeping the project and goal link of the last one.
class QuickCaptureModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString details READ details WRITE setDetails NOTIFY changed)
    Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY changed)
    Q_PROPERTY(double windowHeight READ windowHeight WRITE setWindowHeight NOTIFY changed)
    // The card.
    Q_PROPERTY(double cardWidth READ cardWidth NOTIFY changed)
    Q_PROPERTY(double cardTop READ cardTop NOTIFY changed)
    Q_PROPERTY(double maxCardHeight READ maxCardHeight NOTIFY changed)
    Q_PROPERTY(double barrierOpacity READ barrierOpacity NOTIFY changed)
    // The values a capture would take now.
    Q_PROPERTY(QString kind READ kind NOTIFY changed)
    Q_PROPERTY(bool isGoal READ isGoal NOTIFY changed)
    Q_PROPERTY(QString kindIcon READ kindIcon NOTIFY changed)
    Q_PROPERTY(QColor kindIconColor READ kindIconColor NOTIFY changed)
    Q_PROPERTY(QColor kindTint READ kindTint NOTIFY changed)
    Q_PROPERTY(QString projectId READ projectId NOTIFY changed)
    Q_PROPERTY(QString goalId READ goalId NOTIFY changed)
    Q_PROPERTY(int stars READ stars NOTIFY changed)
    Q_PROPERTY(int estimateMin READ estimateMin NOTIFY changed)
    Q_PROPERTY(QString effortLabel READ effortLabel NOTIFY changed)
    Q_PROPERTY(bool hasDate READ hasDate NOTIFY changed)
    Q_PROPERTY(QString dateLabel READ dateLabel NOTIFY changed)
    Q_PROPERTY(QVariantList effortMenu READ effortMenu NOTIFY changed)
    Q_PROPERTY(QVariantList dateMenu READ dateMenu NOTIFY changed)
    // The suggestions, at most six of each; only one list is ever filled.
    Q_PROPERTY(QVariantList projectSuggestions READ projectSuggestions NOTIFY changed)
    Q_PROPERTY(QVariantList tagSuggestions READ tagSuggestions NOTIFY changed)
    Q_PROPERTY(QVariantList goalSuggestions READ goalSuggestions NOTIFY changed)
    Q_PROPERTY(bool hasSuggestions READ hasSuggestions NOTIFY changed)
    Q_PROPERTY(bool showDetails READ showDetails NOTIFY changed)
    Q_PROPERTY(bool showSyntax READ showSyntax NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    // A capture or a switch is waiting for its new tags to be made.
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    static constexpr int maxSuggestions = 6;

    explicit QuickCaptureModel(QObject *parent = nullptr);
    ~QuickCaptureModel() override;

    // The state the line is read against and the captures go to; the app's unless a test
    // gives another.
    void setState(AppState *state);
    // Who shows the date picker; the app's dialog host unless a test gives another.
    void setAsker(CompletionAsker *asker) { _asker = asker; }

    // Opens the window: with a draft from the create form (a "nodes" row) or without one.
    Q_INVOKABLE void start(const QJsonObject &draft = {});
    void start(const std::optional<Node> &draft);

    QString text() const { return _text; }
    void setText(const QString &text);
    QString details() const { return _choices.details; }
    void setDetails(const QString &text);
    double windowWidth() const { return _width; }
    void setWindowWidth(double width);
    double windowHeight() const { return _height; }
    void setWindowHeight(double height);

    double cardWidth() const { return layout().cardWidth; }
    double cardTop() const { return layout().top; }
    double maxCardHeight() const { return layout().maxCardHeight; }
    double barrierOpacity() const { return layout().barrierOpacity; }

    const QuickCaptureResult &parsed() const { return _parsed; }
    const QuickCaptureChoices &choices() const { return _choices; }
    QuickCaptureValues values() const { return quickCaptureValues(_parsed, _choices); }
    QString kind() const { return values().kind; }
    bool isGoal() const { return kind() == u"goal"; }
    QString kindIcon() const;
    QColor kindIconColor() const;
    QColor kindTint() const;
    QString projectId() const { return values().projectId.value_or(QString()); }
    QString goalId() const { return values().goalId.value_or(QString()); }
    int stars() const { return values().stars; }
    int estimateMin() const { return int(values().estimateMin.value_or(0)); }
    QString effortLabel() const;
    bool hasDate() const { return values().dueDate.has_value(); }
    QString dateLabel() const;
    QVariantList effortMenu() const;
    QVariantList dateMenu() const;

    const QList<Project> &projectMatches() const { return _projectMatches; }
    const QList<Tag> &tagMatches() const { return _tagMatches; }
    const QList<Node> &goalMatches() const { return _goalMatches; }
    QVariantList projectSuggestions() const;
    QVariantList tagSuggestions() const;
    QVariantList goalSuggestions() const;
    bool hasSuggestions() const
    {
        return !_projectMatches.isEmpty() || !_tagMatches.isEmpty() || !_goalMatches.isEmpty();
    }

    bool showDetails() const { return _showDetails; }
    bool showSyntax() const { return _showSyntax; }
    int count() const { return _count; }
    bool busy() const { return _busy; }

    // --- Suggestions: the last word becomes the chosen item.
    Q_INVOKABLE void pickProjectSuggestion(const QString &id);
    Q_INVOKABLE void pickTagSuggestion(const QString &id);
    Q_INVOKABLE void pickGoalSuggestion(const QString &id);
    // Tab: the first suggestion, of projects, else tags, else goals; false when none shows.
    Q_INVOKABLE bool pickFirstSuggestion();

    // --- Chips: each first removes typed shorthand of its kind from the line.
    Q_INVOKABLE void toggleKind();
    // "" is no project.
    Q_INVOKABLE void chooseProject(const QString &projectId);
    // "" is no goal link.
    Q_INVOKABLE void chooseGoal(const QString &goalId);
    // 0 is no effort.
    Q_INVOKABLE void chooseEffort(int minutes);
    Q_INVOKABLE void chooseStars(int stars);
    // "today", "tomorrow", "next_week", "pick" (the date picker) or "none".
    Q_INVOKABLE void pickDate(const QString &choice);
    QCoro::Task<void> pickDateNow(QString choice);

    // --- Captures and hand-over.
    // Enter (closeAfter false) and Ctrl+Enter (true). Ignored while a capture waits for tags.
    Q_INVOKABLE void submit(bool closeAfter = false);
    QCoro::Task<void> submitNow(bool closeAfter);
    Q_INVOKABLE void switchToForm();
    QCoro::Task<void> switchToFormNow();

    Q_INVOKABLE void showDetailsField();
    Q_INVOKABLE void toggleSyntax();
    // Asks the window to close.
    Q_INVOKABLE void close();
    // The window closed, however: a capture still waiting for its tags is dropped.
    Q_INVOKABLE void windowClosed();

signals:
    void changed();
    void textChanged();
    // The model rewrote the line: the input shows this text with the caret at its end.
    void inputReplaced(const QString &text);
    void focusInputRequested();
    void focusDetailsRequested();
    void detailsReplaced(const QString &text);
    // A captured node, as a "nodes" row.
    void created(const QJsonObject &node);
    void closeRequested();
    // The draft for the create form, as a "nodes" row with the id "draft".
    void switchToFormRequested(const QJsonObject &draft);

private:
    AppState &state() const;
    QuickCaptureLayout layout() const;
    void reparse();
    void replaceText(const QString &text);
    // Completes the line's last word, typed after `prefix`, to the chosen name.
    void completeSuggestion(QChar prefix, const QString &name);
    // Strips the typed shorthand of `kind` from the line, then applies the choice.
    void override(const QString &kind, const std::function<void()> &apply);
    QCoro::Task<QStringList> resolveTags(QuickCaptureResult parsed);
    Node compose(const QuickCaptureResult &parsed, const QString &id, const QStringList &tagIds,
        const QString &title) const;
    bool gone() const { return _closed; }

    QPointer<AppState> _state;
    CompletionAsker *_asker = nullptr;
    QString _text;
    QuickCaptureResult _parsed;
    QuickCaptureChoices _choices;
    QList<Project> _projectMatches;
    QList<Tag> _tagMatches;
    QList<Node> _goalMatches;
    double _width = 0;
    double _height = 0;
    bool _showDetails = false;
    bool _showSyntax = false;
    int _count = 0;
    bool _busy = false;
    bool _closed = false;
};

} // namespace kirt
