#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kirt {

struct Node;
struct Project;
struct Tag;

// Quick capture takes a whole task in one line: title words with short markers between them
// for the project ("/"), tags ("#"), a goal to link ("+"), stars ("!"), an effort ("90m"),
// a work-on date ("morgen") and a deadline ("bis fr"). The keywords are German and English,
// both accepted whatever the interface language.

// One word of the line: kind is "text", "goal", "project", "tag", "newTag", "goalLink",
// "deadline", "stars", "effort" or "date". Only text tokens carry a value: what they add to
// the title.
struct QuickCaptureToken {
    QString text;
    QString kind;
    QString value;

    friend bool operator==(const QuickCaptureToken &, const QuickCaptureToken &) = default;
};

struct QuickCaptureResult {
    QList<QuickCaptureToken> tokens;
    QString title;
    bool isGoal = false;
    std::optional<QString> projectId;
    // The text after an unmatched "/" when it is the last word: what the user is still typing.
    std::optional<QString> projectQuery;
    QStringList tagIds;
    QStringList newTagNames;
    std::optional<QString> tagQuery;
    std::optional<QString> goalId;
    std::optional<QString> goalQuery;
    std::optional<int> stars;
    std::optional<qint64> estimateMin;
    // Local midnight of the work-on date and of the deadline.
    std::optional<QDateTime> dueDate;
    std::optional<QDateTime> deadline;

    friend bool operator==(const QuickCaptureResult &, const QuickCaptureResult &) = default;
};

// Parses one line against the projects, open goals and tags, with today from the clock.
// Protected words (each as often as listed) stay title text: the inline title edit protects
// the words of the old title, so they are never read as markers.
QuickCaptureResult parseQuickCapture(const QString &text, const QList<Project> &projects, const QList<Node> &goals,
    const QList<Tag> &tags, bool allowGoalPrefix = true, const QStringList &protectedWords = {});
// The inline title edit: words that were already in the old title keep their meaning as text.
QuickCaptureResult parseEditedTitle(const QString &oldTitle, const QString &newText, const QList<Project> &projects,
    const QList<Node> &goals, const QList<Tag> &tags);

// The whitespace-separated words of the text.
QStringList quickCaptureWords(const QString &text);
// The key names are matched by: lower case without whitespace, "_" and "-".
QString quickCaptureProjectKey(const QString &name);

// The suggestions for an unfinished word: every item whose key starts with the query's key, in
// their order, or the first `limit` of them when a limit is given.
QList<Project> matchQuickCaptureProjects(const QString &query, const QList<Project> &projects, qsizetype limit = -1);
QList<Tag> matchQuickCaptureTags(const QString &query, const QList<Tag> &tags, qsizetype limit = -1);
QList<Node> matchQuickCaptureGoals(const QString &query, const QList<Node> &goals, qsizetype limit = -1);

// The line without the words of one token kind, the other words joined by single blanks.
QString stripQuickCaptureKind(const QString &text, const QList<Project> &projects, const QString &kind,
    const QList<Node> &goals, const QList<Tag> &tags);

} // namespace kirt
