/*
 * Checks the quick capture parser against a fixed clock and small lists of projects, tags and
 * goals. Three tables cover the syntax: a line with its tokens and title, a word with its date,
 * and a word with its minutes. The single tests cover repeated markers, matching by key, the
 * calendar's edges, the title edit and the removal of one kind. GoogleTest builds a new fixture
 * for each test, so a test may move the clock or extend a list without touching the others.
 */
#include "functions/quick_capture.h"

#include "models/node.h"
#include "models/project.h"
#include "models/tag.h"
#include "testing/test_clock.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Built from QDate and QTime directly, not with the parser's own date helpers, so the expected
// values do not depend on the code under test.
QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0), Qt::LocalTime);
}

Project project(const QString &id, const QString &name)
{
    return Project::fromJson(QJsonObject {{u"id"_s, id}, {u"name"_s, name}});
}

Tag tag(const QString &id, const QString &name)
{
    return Tag::fromJson(QJsonObject {{u"id"_s, id}, {u"name"_s, name}});
}

// The parser reads only the id and title of a goal and does not look at its kind, so whoever calls
// it has to pass a list of goals.
Node goal(const QString &id, const QString &title)
{
    return Node::fromJson(QJsonObject {{u"id"_s, id}, {u"title"_s, title}, {u"kind"_s, u"goal"_s}});
}

// Today is Friday, 10 May 2024, in the afternoon.
class QuickCapture : public ::testing::Test {
protected:
    // An hour well away from midnight shows that the time of day does not leak into the parsed
    // dates. The weekday and the year decide most expected dates below, so changing this day means
    // working them out again.
    kirt::testing::TestClock clock {QDateTime(QDate(2024, 5, 10), QTime(14, 30), Qt::LocalTime)};
    // "Work" is a prefix of "Workshop", which makes "/work" a test of the exact match and "/wor"
    // an ambiguous one. "Big-Project" has a separator that the key must drop.
    QList<Project> projects {
        project(u"p-work"_s, u"Work"_s), project(u"p-shop"_s, u"Workshop"_s), project(u"p-big"_s, u"Big-Project"_s)};
    // "Home" and "home" have the same key on purpose: "#home" counts two exact matches and so
    // finds neither.
    QList<Tag> tags {tag(u"t-urgent"_s, u"urgent"_s), tag(u"t-home"_s, u"Home"_s), tag(u"t-home2"_s, u"home"_s)};
    QList<Node> goals {goal(u"g-run"_s, u"Marathon"_s), goal(u"g-fit"_s, u"Fitness plan"_s)};

    // Reads the lists as they are at the call, so a test can append an item first. The goal prefix
    // is allowed and no word is protected, as by default.
    QuickCaptureResult parse(const QString &text) { return parseQuickCapture(text, projects, goals, tags); }
};

// The tokens written as kind(text) or kind(text=value) for text tokens whose value differs.
QString describe(const QList<QuickCaptureToken> &tokens)
{
    QStringList parts;
    for (const QuickCaptureToken &t : tokens) {
        QString part = t.kind + u'(' + t.text;
        // A value is written only where it differs, so an escaped word stands out, as in
        // text(\/work=/work).
        if (t.kind == u"text" && t.value != t.text)
            part += u'=' + t.value;
        parts << part + u')';
    }
    return parts.join(u' ');
}

// The members point to string literals, which live as long as the program, so the cases can be
// copied freely.
struct TokenCase {
    const char16_t *line;
    const char16_t *tokens;
    const char16_t *title;
};

class QuickCaptureTokens : public QuickCapture, public ::testing::WithParamInterface<TokenCase> { };

TEST_P(QuickCaptureTokens, OneTokenPerWordAndTitleFromText)
{
    const TokenCase &c = GetParam();
    // Names the failing line in the output, since the parameter itself holds only pointers.
    SCOPED_TRACE(QString::fromUtf16(c.line).toStdString());
    const QString line = QString::fromUtf16(c.line);
    const QuickCaptureResult r = parse(line);
    EXPECT_EQ(describe(r.tokens), QString::fromUtf16(c.tokens));
    EXPECT_EQ(r.title, QString::fromUtf16(c.title));

    // The highlighter walks the words of the line and needs one token per word, in order; only
    // a goal prefix with characters behind it is split in two.
    QStringList texts;
    for (const QuickCaptureToken &t : r.tokens)
        texts << t.text;
    const QStringList words = quickCaptureWords(line);
    // Five is the length of "ziel:" and "goal:". A first word of just that length gives one token
    // and needs no merging; "ziel:Marathon" gives two, which are put together again before the
    // comparison.
    if (r.isGoal && !words.isEmpty() && words.first().size() > 5) {
        const QString prefix = texts.takeFirst();
        texts.first().prepend(prefix);
    }
    EXPECT_EQ(texts, words);
}

// Several cases sit just outside a rule. In "1441m 0m 25h 5.3 mo" the efforts are over 1440, zero
// and 1500 minutes, the date lacks its closing dot and the short weekday lacks its at-sign, so all
// five words stay text. "+fitness" stays text because the line is a goal, and "#2024" because it
// has no letter.
INSTANTIATE_TEST_SUITE_P(Syntax, QuickCaptureTokens,
    ::testing::Values(TokenCase {u"", u"", u""}, TokenCase {u"  \t ", u"", u""},
        TokenCase {u"Report /work #urgent !! 90m morgen bis fr",
            u"text(Report) project(/work) tag(#urgent) stars(!!) effort(90m) date(morgen) deadline(bis) "
            u"deadline(fr)",
            u"Report"},
        TokenCase {u"ziel:Marathon laufen", u"goal(ziel:) text(Marathon) text(laufen)", u"Marathon laufen"},
        TokenCase {u"GOAL:", u"goal(GOAL:)", u""},
        TokenCase {u"Laufen ziel:x", u"text(Laufen) text(ziel:x)", u"Laufen ziel:x"},
        TokenCase {u"goal: run +fitness", u"goal(goal:) text(run) text(+fitness)", u"run +fitness"},
        TokenCase {u"Plan +mara", u"text(Plan) goalLink(+mara)", u"Plan"},
        TokenCase {u"/wor it", u"text(/wor) text(it)", u"/wor it"},
        TokenCase {u"#New #new", u"newTag(#New) newTag(#new)", u""},
        TokenCase {u"#home #2024 #", u"newTag(#home) text(#2024) text(#)", u"#2024 #"},
        TokenCase {u"\\/work \\#urgent \\ x", u"text(\\/work=/work) text(\\#urgent=#urgent) text(\\) text(x)",
            u"/work #urgent \\ x"},
        TokenCase {u"bis", u"text(bis)", u"bis"}, TokenCase {u"bis xyz", u"text(bis) text(xyz)", u"bis xyz"},
        TokenCase {u"Call by tomorrow", u"text(Call) deadline(by) deadline(tomorrow)", u"Call"},
        // The keyword before a word that is no date goes on to the later rules.
        TokenCase {u"bis morgen", u"deadline(bis) deadline(morgen)", u""},
        TokenCase {u"bis bis 5.3.", u"text(bis) deadline(bis) deadline(5.3.)", u"bis"},
        TokenCase {u"!!!! ! x", u"text(!!!!) stars(!) text(x)", u"!!!! x"},
        TokenCase {
            u"1441m 0m 25h 5.3 mo", u"text(1441m) text(0m) text(25h) text(5.3) text(mo)", u"1441m 0m 25h 5.3 mo"},
        TokenCase {u"morgen heute 30m 1h", u"date(morgen) date(heute) effort(30m) effort(1h)", u""},
        TokenCase {u"a   b\u00A0c", u"text(a) text(b) text(c)", u"a b c"},
        TokenCase {u"Übung #Übung #日本 +", u"text(Übung) newTag(#Übung) newTag(#日本) text(+)", u"Übung +"}));

TEST_F(QuickCapture, ValuesOfTheFullLine)
{
    // "morgen" stands before "bis", so it is the work-on date, and only "fr" belongs to the
    // deadline.
    const QuickCaptureResult r = parse(u"Report /work #urgent !! 90m morgen bis fr"_s);
    EXPECT_EQ(r.projectId, u"p-work");
    EXPECT_EQ(r.tagIds, QStringList {u"t-urgent"_s});
    EXPECT_EQ(r.stars, 2);
    EXPECT_EQ(r.estimateMin, 90);
    EXPECT_EQ(r.dueDate, day(2024, 5, 11));
    // Today is a Friday: "fr" means the Friday a week later.
    EXPECT_EQ(r.deadline, day(2024, 5, 17));
    EXPECT_FALSE(r.isGoal);
    // The last word was used up by the deadline, so nothing is left over as a query.
    EXPECT_FALSE(r.projectQuery || r.tagQuery || r.goalQuery || r.goalId);
    EXPECT_TRUE(r.newTagNames.isEmpty());
}

TEST_F(QuickCapture, LastWordOfAKindWins)
{
    // Later words replace earlier ones and are not added up: "1h 30m" as two words is 30 minutes,
    // not 90. Tags do collect, but the repeated "#urgent" gives its id once.
    const QuickCaptureResult r = parse(u"/work /workshop !!! ! 1h 30m morgen heute bis fr by mo #urgent #urgent"_s);
    EXPECT_EQ(r.projectId, u"p-shop");
    EXPECT_EQ(r.stars, 1);
    EXPECT_EQ(r.estimateMin, 30);
    EXPECT_EQ(r.dueDate, day(2024, 5, 10));
    EXPECT_EQ(r.deadline, day(2024, 5, 13));
    EXPECT_EQ(r.tagIds, QStringList {u"t-urgent"_s});
    // Qt treats a null and an empty string as equal, so this checks only that no word reached the
    // title.
    EXPECT_EQ(r.title, QString());
}

TEST_F(QuickCapture, ProjectsMatchByKeyExactlyOrByUniquePrefix)
{
    EXPECT_EQ(parse(u"/work"_s).projectId, u"p-work");
    // The key of "WORK_shop" is "workshop", which equals the key of one project.
    EXPECT_EQ(parse(u"/WORK_shop"_s).projectId, u"p-shop");
    EXPECT_EQ(parse(u"/big_pro"_s).projectId, u"p-big");
    // "wor" starts both "work" and "workshop", so the word stays in the title and, being the last,
    // becomes the query.
    const QuickCaptureResult unmatched = parse(u"x /wor"_s);
    EXPECT_EQ(unmatched.projectId, std::nullopt);
    EXPECT_EQ(unmatched.projectQuery, u"wor");
    EXPECT_EQ(unmatched.title, u"x /wor");
    // The same word with another behind it is no longer being typed and sets no query.
    EXPECT_EQ(parse(u"/wor x"_s).projectQuery, std::nullopt);
    // A lone "/" is no project word and sets no query.
    EXPECT_EQ(parse(u"x /"_s).projectQuery, std::nullopt);
    // Two projects with the same key never match.
    projects.append(project(u"p-big2"_s, u"big project"_s));
    EXPECT_EQ(parse(u"/bigproject"_s).projectId, std::nullopt);
}

TEST_F(QuickCapture, TagsMatchOrBecomeNewTags)
{
    // "Home" and "home" share a key, so neither matches and the word names a new tag.
    const QuickCaptureResult r = parse(u"#urg #home #Neu #neu #NEU"_s);
    EXPECT_EQ(r.tagIds, QStringList {u"t-urgent"_s});
    // "Neu", "neu" and "NEU" share the key "neu"; the first spelling is the one kept.
    EXPECT_EQ(r.newTagNames, (QStringList {u"home"_s, u"Neu"_s}));
    // The query is the last word as typed, even though that spelling was not added as a new name.
    EXPECT_EQ(r.tagQuery, u"NEU");
    EXPECT_EQ(parse(u"#neu x"_s).tagQuery, std::nullopt);
    // A lone "#" has no letter, so it never reaches the tag rule.
    EXPECT_EQ(parse(u"x #"_s).tagQuery, std::nullopt);
}

// A line of thousands of new tags, each written twice in other spellings: each is named once,
// in the order of first use, and the line is read in one pass.
TEST_F(QuickCapture, ManyNewTagsAreNamedOnceEach)
{
    QString line;
    QStringList expected;
    for (int i = 0; i < 3000; ++i) {
        line += u"#Tag-%1 "_s.arg(i);
        expected.append(u"Tag-%1"_s.arg(i));
    }
    // The second round differs in case and separator, but "#tag_7" and "#Tag-7" both have the key
    // "tag7", so no name is added.
    for (int i = 0; i < 3000; ++i)
        line += u"#tag_%1 "_s.arg(i);
    const QuickCaptureResult r = parse(line);
    EXPECT_EQ(r.newTagNames, expected);
    // Repeated names still get a token each: 3000 words in each of the two rounds.
    EXPECT_EQ(r.tokens.size(), 6000);
}

TEST_F(QuickCapture, GoalLinksAndTheGoalQuery)
{
    // The key drops the underscore of the query and the blank of the title, so both become
    // "fitnessplan".
    EXPECT_EQ(parse(u"Train +fitness_plan"_s).goalId, u"g-fit");
    const QuickCaptureResult trailing = parse(u"Train +"_s);
    EXPECT_EQ(trailing.goalId, std::nullopt);
    // The query is set but empty, which differs from no query at all: it lets the suggestions list
    // every goal, as the next check shows.
    EXPECT_EQ(trailing.goalQuery, u"");
    EXPECT_EQ(matchQuickCaptureGoals(*trailing.goalQuery, goals), goals);
    EXPECT_EQ(parse(u"Train +xyz"_s).goalQuery, u"xyz");
    // A goal cannot be linked to a goal: the "+" word stays in the title.
    const QuickCaptureResult asGoal = parse(u"Ziel:Lauf +mara"_s);
    EXPECT_TRUE(asGoal.isGoal);
    EXPECT_EQ(asGoal.goalId, std::nullopt);
    EXPECT_EQ(asGoal.goalQuery, std::nullopt);
    EXPECT_EQ(asGoal.title, u"Lauf +mara");
}

struct DateCase {
    const char16_t *word;
    QDate date; // invalid for no date
};

class QuickCaptureDates : public QuickCapture, public ::testing::WithParamInterface<DateCase> { };

TEST_P(QuickCaptureDates, WorkOnDateOfAWord)
{
    const DateCase &c = GetParam();
    SCOPED_TRACE(QString::fromUtf16(c.word).toStdString());
    // The word is the whole line, so no keyword stands before it and a short weekday name needs
    // its at-sign.
    const QuickCaptureResult r = parse(QString::fromUtf16(c.word));
    if (c.date.isValid())
        EXPECT_EQ(r.dueDate, QDateTime(c.date, QTime(0, 0), Qt::LocalTime));
    else
        EXPECT_EQ(r.dueDate, std::nullopt);
}

// The cases without a date fail at different places. "5.3.024" has a year of three digits and does
// not fit the pattern, while "0.5.", "31.4." and "29.2.27" fit it but are no days of the calendar.
INSTANTIATE_TEST_SUITE_P(Syntax, QuickCaptureDates,
    ::testing::Values(DateCase {u"heute", {2024, 5, 10}}, DateCase {u"today", {2024, 5, 10}},
        DateCase {u"@heute", {2024, 5, 10}}, DateCase {u"morgen", {2024, 5, 11}}, DateCase {u"Tomorrow", {2024, 5, 11}},
        DateCase {u"übermorgen", {2024, 5, 12}}, DateCase {u"UEBERMORGEN", {2024, 5, 12}},
        DateCase {u"Übermorgen", {2024, 5, 12}},
        // Weekdays give the next such day after today; today's weekday means next week.
        DateCase {u"freitag", {2024, 5, 17}}, DateCase {u"friday", {2024, 5, 17}}, DateCase {u"@fr", {2024, 5, 17}},
        DateCase {u"@fri", {2024, 5, 17}}, DateCase {u"samstag", {2024, 5, 11}}, DateCase {u"sunday", {2024, 5, 12}},
        DateCase {u"Montag", {2024, 5, 13}}, DateCase {u"@mo", {2024, 5, 13}}, DateCase {u"@thu", {2024, 5, 16}},
        DateCase {u"donnerstag", {2024, 5, 16}}, DateCase {u"mo", {}}, DateCase {u"fri", {}},
        // Day and month: past days roll into next year, today stays.
        DateCase {u"5.3.", {2025, 3, 5}}, DateCase {u"10.5.", {2024, 5, 10}}, DateCase {u"11.5.", {2024, 5, 11}},
        DateCase {u"9.5.", {2025, 5, 9}}, DateCase {u"05.03.", {2025, 3, 5}}, DateCase {u"@5.3", {2025, 3, 5}},
        DateCase {u"@5.3.", {2025, 3, 5}}, DateCase {u"5.3", {}},
        // With a year the date stands, even in the past.
        DateCase {u"5.3.24", {2024, 3, 5}}, DateCase {u"1.4.27", {2027, 4, 1}}, DateCase {u"1.4.2027", {2027, 4, 1}},
        DateCase {u"@1.4.27", {2027, 4, 1}}, DateCase {u"29.2.28", {2028, 2, 29}}, DateCase {u"29.2.27", {}},
        DateCase {u"31.4.", {}}, DateCase {u"1.13.", {}}, DateCase {u"0.5.", {}}, DateCase {u"5.3.024", {}},
        DateCase {u"5.3.2024.", {}}, DateCase {u"123.4.", {}}, DateCase {u"@", {}}, DateCase {u"@@heute", {}},
        DateCase {u"٥.٣.", {}}));

TEST_F(QuickCapture, LeapDayPastThisYearRollsToFirstOfMarch)
{
    // On 5 March 2028 the leap day of that year is past, and 2029 has none. In January it still
    // lies ahead and is taken as it stands.
    clock.setNow(QDateTime(QDate(2028, 3, 5), QTime(9, 0), Qt::LocalTime));
    EXPECT_EQ(parse(u"29.2."_s).dueDate, day(2029, 3, 1));
    clock.setNow(QDateTime(QDate(2028, 1, 5), QTime(9, 0), Qt::LocalTime));
    EXPECT_EQ(parse(u"29.2."_s).dueDate, day(2028, 2, 29));
}

TEST_F(QuickCapture, DatesAcrossTheYearEndAndDaylightSaving)
{
    // One minute before the year ends, "morgen" must still be the next calendar day, and "1.1."
    // has passed for 2024, so it means 2025.
    clock.setNow(QDateTime(QDate(2024, 12, 31), QTime(23, 59), Qt::LocalTime));
    EXPECT_EQ(parse(u"morgen"_s).dueDate, day(2025, 1, 1));
    EXPECT_EQ(parse(u"1.1."_s).dueDate, day(2025, 1, 1));
    // The night the clocks go forward: still the next calendar day at midnight.
    clock.setNow(QDateTime(QDate(2024, 3, 30), QTime(12, 0), Qt::LocalTime));
    // Where the clocks change on 31 March 2024, that day has 23 hours, and adding 48 hours to
    // midnight would give 01:00 on 1 April. In other time zones this check is an ordinary one.
    EXPECT_EQ(parse(u"übermorgen"_s).dueDate, day(2024, 4, 1));
}

TEST_F(QuickCapture, DeadlineNeedsADateBehindTheKeyword)
{
    EXPECT_EQ(parse(u"bis 5.3"_s).deadline, day(2025, 3, 5));
    EXPECT_EQ(parse(u"BIS Freitag"_s).deadline, day(2024, 5, 17));
    // A word that already has an at-sign is passed on as it is; a second one would make it
    // unreadable as a date.
    EXPECT_EQ(parse(u"by @mon"_s).deadline, day(2024, 5, 13));
    EXPECT_EQ(parse(u"bis 1.6.25"_s).deadline, day(2025, 6, 1));
    // Only the word right behind the keyword is tried. "xyz" is no date, so "bis" becomes text and
    // "morgen" is read later as the work-on date.
    const QuickCaptureResult r = parse(u"bis xyz morgen"_s);
    EXPECT_EQ(r.deadline, std::nullopt);
    EXPECT_EQ(r.dueDate, day(2024, 5, 11));
    EXPECT_EQ(r.title, u"bis xyz");
}

struct EffortCase {
    const char16_t *word;
    std::optional<qint64> minutes;
};

class QuickCaptureEfforts : public QuickCapture, public ::testing::WithParamInterface<EffortCase> { };

TEST_P(QuickCaptureEfforts, MinutesOfAWord)
{
    const EffortCase &c = GetParam();
    SCOPED_TRACE(QString::fromUtf16(c.word).toStdString());
    // Comparing the optionals covers both outcomes: the right minutes, or no effort at all.
    EXPECT_EQ(parse(QString::fromUtf16(c.word)).estimateMin, c.minutes);
}

// The fractions check the rounding: "0.01h" is 0.6 minutes and gives 1, and "1.99h" is 60 plus
// 59.4 and gives 119. "23h60" reaches exactly 1440 and passes, and "0.001h" has one digit too
// many.
INSTANTIATE_TEST_SUITE_P(Syntax, QuickCaptureEfforts,
    ::testing::Values(EffortCase {u"90m", 90}, EffortCase {u"45min", 45}, EffortCase {u"90M", 90},
        EffortCase {u"1.5h", 90}, EffortCase {u"1,5h", 90}, EffortCase {u"0.25h", 15}, EffortCase {u"1.30h", 78},
        EffortCase {u"2h", 120}, EffortCase {u"2H", 120}, EffortCase {u"0.01h", 1}, EffortCase {u"1.99h", 119},
        EffortCase {u"0.5h", 30}, EffortCase {u"1h30", 90}, EffortCase {u"2h5", 125}, EffortCase {u"1h75", 135},
        EffortCase {u"1440m", 1440}, EffortCase {u"24h", 1440}, EffortCase {u"23h60", 1440},
        EffortCase {u"1441m", std::nullopt}, EffortCase {u"0m", std::nullopt}, EffortCase {u"25h", std::nullopt},
        EffortCase {u"0h", std::nullopt}, EffortCase {u"0.001h", std::nullopt}, EffortCase {u"12345m", std::nullopt},
        EffortCase {u"100h", std::nullopt}, EffortCase {u"1.5", std::nullopt}, EffortCase {u"h", std::nullopt},
        EffortCase {u"1h30m", std::nullopt}, EffortCase {u"٩٠m", std::nullopt}));

TEST_F(QuickCapture, EditedTitleKeepsOldWordsAsText)
{
    // Both old words are protected once and stay text, while "30m" is new and is read as an
    // effort.
    const QuickCaptureResult r = parseEditedTitle(u"Call morgen"_s, u"Call morgen 30m"_s, projects, goals, tags);
    EXPECT_EQ(describe(r.tokens), u"text(Call) text(morgen) effort(30m)");
    EXPECT_EQ(r.title, u"Call morgen");
    EXPECT_EQ(r.estimateMin, 30);
    EXPECT_EQ(r.dueDate, std::nullopt);

    // Each old word is protected as often as it occurred.
    EXPECT_EQ(describe(parseEditedTitle(u"morgen"_s, u"morgen morgen"_s, projects, goals, tags).tokens),
        u"text(morgen) date(morgen)");
    // A protected word is no date behind "bis" either, and the protection is not used up there.
    EXPECT_EQ(describe(parseEditedTitle(u"Treffen morgen"_s, u"Treffen bis morgen"_s, projects, goals, tags).tokens),
        u"text(Treffen) text(bis) text(morgen)");
    // No goal prefix in a title edit.
    const QuickCaptureResult goalWord = parseEditedTitle(u"x"_s, u"ziel:y"_s, projects, goals, tags);
    EXPECT_FALSE(goalWord.isGoal);
    EXPECT_EQ(goalWord.title, u"ziel:y");
    // Protection compares exactly: another case is a new word.
    EXPECT_EQ(parseEditedTitle(u"Morgen"_s, u"morgen"_s, projects, goals, tags).dueDate, day(2024, 5, 11));
}

TEST_F(QuickCapture, MatchersReturnEveryItemWithThePrefix)
{
    EXPECT_EQ(matchQuickCaptureProjects(u"wor"_s, projects), (QList<Project> {projects[0], projects[1]}));
    EXPECT_EQ(matchQuickCaptureProjects(u"Big pro"_s, projects), QList<Project> {projects[2]});
    // An empty query has an empty key, with which every name starts.
    EXPECT_EQ(matchQuickCaptureProjects(QString(), projects), projects);
    EXPECT_EQ(matchQuickCaptureTags(u"HO"_s, tags), (QList<Tag> {tags[1], tags[2]}));
    EXPECT_TRUE(matchQuickCaptureTags(u"x"_s, tags).isEmpty());
    // The key drops the trailing hyphen, so a query that stops at a separator still finds its
    // goal.
    EXPECT_EQ(matchQuickCaptureGoals(u"fitness-"_s, goals), QList<Node> {goals[1]});
    EXPECT_EQ(quickCaptureProjectKey(u"Big-Project"_s), u"bigproject");
    EXPECT_EQ(quickCaptureProjectKey(u"big project"_s), u"bigproject");
    EXPECT_EQ(quickCaptureProjectKey(u"BIG_PROJECT"_s), u"bigproject");
}

TEST_F(QuickCapture, StripRemovesOneKindOfWord)
{
    // The keyword and its date are both deadline tokens, so they go together.
    EXPECT_EQ(stripQuickCaptureKind(u"Report bis fr 30m"_s, projects, u"deadline"_s, goals, tags), u"Report 30m");
    // The prefix is a token of its own, so the rest of its word stays.
    EXPECT_EQ(stripQuickCaptureKind(u"ziel:Marathon laufen"_s, projects, u"goal"_s, goals, tags), u"Marathon laufen");
    // Both "#urgent" words go, and the double blank shrinks to one because the line is joined
    // anew. A tag that matched nothing would have the kind "newTag" and stay.
    EXPECT_EQ(stripQuickCaptureKind(u"a  #urgent b #urgent"_s, projects, u"tag"_s, goals, tags), u"a b");
    EXPECT_EQ(stripQuickCaptureKind(u"a +mara /work"_s, projects, u"goalLink"_s, goals, tags), u"a /work");
    EXPECT_EQ(stripQuickCaptureKind(QString(), projects, u"text"_s, goals, tags), QString());
}

} // namespace
} // namespace kirt
