/*
 * Turns one typed line into tokens and the values they carry: the line is split at whitespace, and
 * each word is tried against a fixed order of rules until one accepts it. A word that no rule
 * takes becomes title text, so no input is rejected. Names of projects, tags and goals are
 * compared through one normalised key, which also drives the suggestion lists. The title edit and
 * the removal of one token kind run the same parse and differ in its arguments or in what they
 * keep. The clock is read once per parse, so all dates in a line count from the same day.
 */
#include "functions/quick_capture.h"

#include "functions/date_utils.h"
#include "models/node.h"
#include "models/project.h"
#include "models/tag.h"
#include "support/clock.h"
#include "support/ecma_regex.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

constexpr qint64 kMaxEffortMinutes = 1440;
constexpr qsizetype kGoalPrefixLength = 5;

// Callers compare these kinds as plain strings, as stripQuickCaptureKind does, so a changed value
// changes what they match.
const QString kText = u"text"_s;
const QString kGoal = u"goal"_s;
const QString kProject = u"project"_s;
const QString kTag = u"tag"_s;
const QString kNewTag = u"newTag"_s;
const QString kGoalLink = u"goalLink"_s;
const QString kDeadline = u"deadline"_s;
const QString kStars = u"stars"_s;
const QString kEffort = u"effort"_s;
const QString kDate = u"date"_s;

// The one item whose key equals the query's key, else the one item whose key starts with it.
// Two items with the same key never match.
template<typename T, typename NameOf> const T *uniqueMatch(const QList<T> &items, const QString &query, NameOf nameOf)
{
    const QString key = quickCaptureProjectKey(query);
    // Every key starts with an empty one, so a query such as "-" would otherwise match the sole
    // item of a one-item list.
    if (key.isEmpty())
        return nullptr;
    // Both pointers lead into the caller's list, so the result is valid only while that list lives
    // unchanged.
    const T *exact = nullptr;
    const T *prefixed = nullptr;
    int exactCount = 0;
    int prefixCount = 0;
    for (const T &item : items) {
        const QString itemKey = quickCaptureProjectKey(nameOf(item));
        if (itemKey == key) {
            exact = &item;
            ++exactCount;
        }
        // An exact match is counted here as well. Two items with the same key therefore give a
        // prefix count of at least 2, and the last line returns null.
        if (itemKey.startsWith(key)) {
            prefixed = &item;
            ++prefixCount;
        }
    }
    // With "Work" and "Workshop", the query "work" counts 1 exact and 2 prefixed and finds "Work";
    // "wor" counts 0 and 2 and finds nothing.
    if (exactCount == 1)
        return exact;
    return prefixCount == 1 ? prefixed : nullptr;
}

// Unlike uniqueMatch, this accepts an empty key, which matches every item: a marker with nothing
// behind it yet suggests the whole list.
template<typename T, typename NameOf>
QList<T> matchingPrefix(const QString &query, const QList<T> &items, NameOf nameOf, qsizetype limit)
{
    const QString key = quickCaptureProjectKey(query);
    QList<T> out;
    for (const T &item : items) {
        // Tested before the append, so a limit of 0 gives an empty list; a negative limit means no
        // limit.
        if (limit >= 0 && out.size() >= limit)
            break;
        if (quickCaptureProjectKey(nameOf(item)).startsWith(key))
            out.append(item);
    }
    return out;
}

const QString &projectName(const Project &p)
{
    return p.name;
}
const QString &tagName(const Tag &t)
{
    return t.name;
}
const QString &goalTitle(const Node &n)
{
    return n.title;
}

// Walks code points, not UTF-16 units, so a letter stored as a surrogate pair counts too.
bool hasLetter(QStringView word)
{
    for (const char32_t c : word.toUcs4()) {
        if (QChar::isLetter(c))
            return true;
    }
    return false;
}

// Minutes of an effort word ("90m", "45min", "1.5h", "1,5h", "2h", "1h30"), 1 to 1440.
std::optional<qint64> parseEffort(const QString &lower)
{
    // The patterns are anchored at both ends, so "1h30m" fits none of them, and the few digits
    // they allow keep the sums far from overflow.
    static const auto minutes = ecmaRegex(uR"re(^(\d{1,4})(?:m|min)$)re");
    static const auto decimalHours = ecmaRegex(uR"re(^(\d{1,2})(?:[.,](\d{1,2}))?h$)re");
    static const auto hoursMinutes = ecmaRegex(uR"re(^(\d{1,2})h(\d{1,2})$)re");
    std::optional<qint64> total;
    if (const auto m = minutes.match(lower); m.hasMatch()) {
        total = m.captured(1).toLongLong();
    } else if (const auto m = decimalHours.match(lower); m.hasMatch()) {
        total = m.captured(1).toLongLong() * 60;
        // The digits behind the separator are a decimal fraction of an hour ("1.30h" is 78
        // minutes), rounded to whole minutes with halves away from zero. In whole numbers, so
        // that no binary fraction tips a rounding.
        const QString fraction = m.captured(2);
        if (!fraction.isEmpty()) {
            // Adding the scale before dividing by twice the scale does the rounding. For "1.30h"
            // that is (30 * 120 + 100) / 200 = 18 minutes on top of 60; for "1.5h" it is (5 * 120
            // + 10) / 20 = 30.
            const qint64 scale = fraction.size() == 1 ? 10 : 100;
            *total += (fraction.toLongLong() * 60 * 2 + scale) / (2 * scale);
        }
    } else if (const auto m = hoursMinutes.match(lower); m.hasMatch()) {
        // The minutes may exceed 59: "1h75" is 135.
        total = m.captured(1).toLongLong() * 60 + m.captured(2).toLongLong();
    }
    if (!total || *total < 1 || *total > kMaxEffortMinutes)
        return std::nullopt;
    return total;
}

// Gives 1 for Monday to 7 for Sunday, the numbering of QDate::dayOfWeek, or 0 for no weekday,
// because QHash::value returns a zero int for an absent key.
int weekdayOf(const QString &name, bool afterAtSign)
{
    static const QHash<QString, int> longNames {{u"montag"_s, 1}, {u"dienstag"_s, 2}, {u"mittwoch"_s, 3},
        {u"donnerstag"_s, 4}, {u"freitag"_s, 5}, {u"samstag"_s, 6}, {u"sonntag"_s, 7}, {u"monday"_s, 1},
        {u"tuesday"_s, 2}, {u"wednesday"_s, 3}, {u"thursday"_s, 4}, {u"friday"_s, 5}, {u"saturday"_s, 6},
        {u"sunday"_s, 7}};
    // Short names only with an at-sign: "so" and "do" are ordinary German words.
    static const QHash<QString, int> shortNames {{u"mo"_s, 1}, {u"di"_s, 2}, {u"mi"_s, 3}, {u"do"_s, 4}, {u"fr"_s, 5},
        {u"sa"_s, 6}, {u"so"_s, 7}, {u"mon"_s, 1}, {u"tue"_s, 2}, {u"wed"_s, 3}, {u"thu"_s, 4}, {u"fri"_s, 5},
        {u"sat"_s, 6}, {u"sun"_s, 7}};
    if (const int day = longNames.value(name))
        return day;
    return afterAtSign ? shortNames.value(name) : 0;
}

// The date of a date word: relative words, weekday names and day.month with an optional year.
std::optional<QDateTime> parseDate(const QString &word, const QDate &today)
{
    const bool atSign = word.startsWith(u'@');
    const QString rest = (atSign ? word.mid(1) : word).toLower();
    if (rest.isEmpty())
        return std::nullopt;
    const QDateTime start = localMidnight(today);
    if (rest == u"heute" || rest == u"today")
        return start;
    if (rest == u"morgen" || rest == u"tomorrow")
        return addCalendarDays(start, 1);
    if (rest == u"übermorgen" || rest == u"uebermorgen")
        return addCalendarDays(start, 2);
    if (const int weekday = weekdayOf(rest, atSign)) {
        // The next such day strictly after today: naming today's weekday means next week.
        const int ahead = (weekday - today.dayOfWeek() + 7) % 7;
        // On a Friday (5), Monday (1) gives (1 - 5 + 7) % 7 = 3 days. Adding 7 keeps the left side
        // of the remainder from going negative.
        return addCalendarDays(start, ahead == 0 ? 7 : ahead);
    }
    // After an at-sign the dot behind the month may be left out ("@5.3").
    static const auto dayMonth = ecmaRegex(uR"re(^(\d{1,2})\.(\d{1,2})\.(\d{2}|\d{4})?$)re");
    static const auto dayMonthRelaxed = ecmaRegex(uR"re(^(\d{1,2})\.(\d{1,2})(?:\.(\d{2}|\d{4})?)?$)re");
    const auto m = (atSign ? dayMonthRelaxed : dayMonth).match(rest);
    if (!m.hasMatch())
        return std::nullopt;
    const int day = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const QString yearText = m.captured(3);
    int year = yearText.isEmpty() ? today.year() : yearText.toInt();
    // Decided by the number of digits, not by the value: "27" is 2027, but "0027" stays the year
    // 27.
    if (yearText.size() == 2)
        year += 2000;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    if (!yearText.isEmpty() || date >= today)
        return localMidnight(date);
    // A day and month already past this year mean next year. 29 February rolling into a year
    // without it becomes 1 March, as calendar normalisation would have it.
    const QDate next(year + 1, month, day);
    // Only 29 February can be invalid here, as the same day and month has just proved valid in
    // this year.
    return localMidnight(next.isValid() ? next : QDate(year + 1, 3, 1));
}

// The length limit matters to the caller, which takes the word's length as the number of stars.
// The empty test is needed because all_of is true for no characters.
bool isStarsWord(const QString &word)
{
    if (word.isEmpty() || word.size() > 3)
        return false;
    return std::all_of(word.cbegin(), word.cend(), [](QChar c) { return c == u'!'; });
}

} // namespace

QStringList quickCaptureWords(const QString &text)
{
    QStringList words;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        // The end of the text counts as a space, which closes the last word; testing it first
        // keeps text[i] from being read past the end.
        const bool space = i == text.size() || isEcmaSpace(text[i].unicode());
        if (space && start >= 0) {
            words.append(text.mid(start, i - start));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return words;
}

QString quickCaptureProjectKey(const QString &name)
{
    // Every keystroke keys every project, tag and goal name, and the names rarely change: the
    // keys are kept, a bounded number of them, per thread.
    constexpr qsizetype keptKeys = 16384;
    thread_local QHash<QString, QString> kept;
    if (const auto found = kept.constFind(name); found != kept.constEnd())
        return *found;
    QString key = name.toLower();
    const auto dropped = [](QChar c) { return isEcmaSpace(c.unicode()) || c == u'_' || c == u'-'; };
    if (std::any_of(key.cbegin(), key.cend(), dropped))
        key.removeIf(dropped);
    // A full table is dropped as a whole. Callers hold copies of their keys, so this costs only
    // computing them again.
    if (kept.size() >= keptKeys)
        kept.clear();
    kept.insert(name, key);
    return key;
}

// The order of the rules settles words that could be read in two ways, so moving one changes the
// language. A later project, goal link, stars, effort or date replaces an earlier one, while tags
// add up.
QuickCaptureResult parseQuickCapture(const QString &text, const QList<Project> &projects, const QList<Node> &goals,
    const QList<Tag> &tags, bool allowGoalPrefix, const QStringList &protectedWords)
{
    const QDate today = clockNow().date();
    const QStringList words = quickCaptureWords(text);
    QHash<QString, int> protectedCount;
    for (const QString &word : protectedWords)
        ++protectedCount[word];

    QuickCaptureResult result;
    QSet<QString> newTagKeys;
    QStringList titleWords;
    // The token keeps the word as typed and the value is what the title gets. Both are added
    // together, so the title is always the joined values of the text tokens.
    auto addText = [&](const QString &word, const QString &value) {
        result.tokens.append({word, kText, value});
        titleWords.append(value);
    };
    auto add = [&](const QString &word, const QString &kind) { result.tokens.append({word, kind, QString()}); };

    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &word = words[i];
        const QString lower = word.toLower();
        const bool isLast = i == words.size() - 1;

        // This comes before all other rules, so an old title word stays text even if it looks like
        // a marker. Each use spends one count.
        if (auto count = protectedCount.find(word); count != protectedCount.end() && *count > 0) {
            --*count;
            addText(word, word);
            continue;
        }
        // One backslash is taken off and the rest skips the later rules: "\#x" puts "#x" into the
        // title. A lone backslash stays text.
        if (word.size() >= 2 && word.startsWith(u'\\')) {
            addText(word, word.mid(1));
            continue;
        }
        if (allowGoalPrefix && i == 0 && (lower.startsWith(u"ziel:") || lower.startsWith(u"goal:"))) {
            add(word.left(kGoalPrefixLength), kGoal);
            // The rest of the word goes straight to the title without meeting the marker rules, so
            // "ziel:#x" yields the text "#x".
            if (word.size() > kGoalPrefixLength)
                addText(word.mid(kGoalPrefixLength), word.mid(kGoalPrefixLength));
            result.isGoal = true;
            continue;
        }
        if (word.startsWith(u'#') && hasLetter(word)) {
            const QString name = word.mid(1);
            if (const Tag *tag = uniqueMatch(tags, name, tagName)) {
                if (!result.tagIds.contains(tag->id))
                    result.tagIds.append(tag->id);
                add(word, kTag);
            } else {
                // A set of the keys seen: comparing with every earlier new tag made a line of
                // many new tags quadratic.
                const QString key = quickCaptureProjectKey(name);
                if (!newTagKeys.contains(key)) {
                    newTagKeys.insert(key);
                    result.newTagNames.append(name);
                }
                // Added for a repeated name too, since every word needs its token.
                add(word, kNewTag);
                if (isLast)
                    result.tagQuery = name;
            }
            continue;
        }
        if (word.size() >= 2 && word.startsWith(u'/')) {
            const QString name = word.mid(1);
            if (const Project *project = uniqueMatch(projects, name, projectName)) {
                result.projectId = project->id;
                add(word, kProject);
            } else {
                // An unknown project stays in the title, whereas an unknown tag becomes a new one.
                addText(word, word);
                if (isLast)
                    result.projectQuery = name;
            }
            continue;
        }
        // There is no length test here: a lone "+" as the last word sets an empty goal query,
        // which matches every goal. Only the first word can set isGoal, so it is settled by now.
        if (word.startsWith(u'+') && !result.isGoal) {
            const QString name = word.mid(1);
            if (const Node *goal = uniqueMatch(goals, name, goalTitle)) {
                result.goalId = goal->id;
                add(word, kGoalLink);
            } else {
                addText(word, word);
                if (isLast)
                    result.goalQuery = name;
            }
            continue;
        }
        if ((lower == u"bis" || lower == u"by") && !isLast) {
            // The date is read as if it had an at-sign, so "bis fr" and "bis 5.3" work although
            // "fr" and "5.3" alone are text.
            const QString &next = words[i + 1];
            std::optional<QDateTime> date;
            // Looks at the count without spending it, because a protected word still gets its own
            // turn in the loop.
            if (protectedCount.value(next) < 1)
                date = parseDate(next.startsWith(u'@') ? next : u'@' + next, today);
            if (date) {
                add(word, kDeadline);
                add(next, kDeadline);
                result.deadline = date;
                // Skips the date word, which could otherwise be read again as the work-on date.
                ++i;
                continue;
            }
        }
        if (isStarsWord(word)) {
            result.stars = int(word.size());
            add(word, kStars);
            continue;
        }
        if (const auto minutes = parseEffort(lower)) {
            result.estimateMin = minutes;
            add(word, kEffort);
            continue;
        }
        if (const auto date = parseDate(word, today)) {
            result.dueDate = date;
            add(word, kDate);
            continue;
        }
        addText(word, word);
    }
    result.title = titleWords.join(u' ');
    return result;
}

QuickCaptureResult parseEditedTitle(const QString &oldTitle, const QString &newText, const QList<Project> &projects,
    const QList<Node> &goals, const QList<Tag> &tags)
{
    return parseQuickCapture(newText, projects, goals, tags, false, quickCaptureWords(oldTitle));
}

QList<Project> matchQuickCaptureProjects(const QString &query, const QList<Project> &projects, qsizetype limit)
{
    return matchingPrefix(query, projects, projectName, limit);
}

QList<Tag> matchQuickCaptureTags(const QString &query, const QList<Tag> &tags, qsizetype limit)
{
    return matchingPrefix(query, tags, tagName, limit);
}

QList<Node> matchQuickCaptureGoals(const QString &query, const QList<Node> &goals, qsizetype limit)
{
    return matchingPrefix(query, goals, goalTitle, limit);
}

// Joins the typed text of the tokens, not their values, so backslashes survive. A goal prefix that
// is kept ends up apart from its word: "ziel:Lauf" becomes "ziel: Lauf".
QString stripQuickCaptureKind(const QString &text, const QList<Project> &projects, const QString &kind,
    const QList<Node> &goals, const QList<Tag> &tags)
{
    QStringList kept;
    for (const QuickCaptureToken &token : parseQuickCapture(text, projects, goals, tags).tokens) {
        if (token.kind != kind)
            kept.append(token.text);
    }
    return kept.join(u' ');
}

} // namespace kirt
