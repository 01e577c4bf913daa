/*
 * Drives the completion dialogs as a user would and checks what the waiting flow receives. A view
 * test starts an ask on the host through collect(), lets the window settle so the dialog opens,
 * clicks or types, and then reads the Answer that collect() filled in. The fixture loads the host
 * in a real QML window and resets the shared theme and language objects afterwards, since they
 * outlive a single test. Tests further down use the host or the partial-done model without a view,
 * and the last ones take screenshots.
 */
#include "completion_dialog_host_model.h"
#include "completion_prompts.h"
#include "components/kit/date_picker_model.h"
#include "partial_done_model.h"

#include "app_translations.h"
#include "font_manager.h"
#include "functions/date_utils.h"
#include "globals/modal_focus.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "models/node.h"
#include "support/clock.h"
#include "testing/looks.h"
#include "testing/run_task.h"
#include "testing/view_harness.h"

#include <QCoroTask>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::ViewHarness;

// Keeps what an ask answers once the dialog on screen has closed.
template<typename T> struct Answer {
    // Needed beside the value: a dismissed ask gives an empty optional, which looks just like an
    // answer that has not arrived yet.
    bool done = false;
    T value {};
};
// The task starts running when it is called, so the ask has already opened its dialog when this
// returns to the test. The result is written through the pointer later, so the Answer has to live
// until the ask is answered or dismissed.
template<typename T> QCoro::Task<void> collect(QCoro::Task<T> ask, Answer<T> *answer)
{
    answer->value = co_await std::move(ask);
    answer->done = true;
}

// Sets just the id, title and kind; a test that depends on an estimate or a deadline adds it
// itself.
Node taskNode(const QString &title)
{
    Node node;
    node.id = u"t1"_s;
    node.title = title;
    node.kind = u"task"_s;
    return node;
}

// Read from the same clock the host uses for its pickers, so expected dates and shown dates agree
// even when that clock is not the system's.
QDate today()
{
    return Clock::current().now().date();
}

// The host over a window-sized screen; every test fails on any QML warning.
class DialogView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected texts are looked up with german set to false, so the dialogs have to be in
        // English too.
        TextLookup::instance()->setGerman(false);
        QQuickItem *root = harness.load("import QtQuick\nimport Kirt\nItem { CompletionDialogHost { objectName: \"host\" } }",
            QSize(720, 640));
        ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        // The QML item wraps the model; the tests call the asks on the model it exposes as its
        // "host" property.
        host = harness.findObject(u"host"_s)->property("host").value<CompletionDialogHostModel *>();
        ASSERT_NE(host, nullptr);
    }
    void TearDown() override
    {
        EXPECT_EQ(harness.warnings(), QStringList());
        ThemeTokens::instance()->setDarkMode(false);
        TextLookup::instance()->setGerman(true);
    }
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // The item of that name inside one dialog; several dialogs carry the same names.
    QQuickItem *in(const QString &dialog, const QString &name)
    {
        // Positioners place their items when the window polishes, which a rendered frame does.
        harness.grab();
        // The popup is looked up as an object rather than an item, and the search then begins at
        // its content item, so equal names in other dialogs are not found by mistake.
        QObject *popup = harness.findObject(dialog);
        EXPECT_NE(popup, nullptr) << dialog.toStdString();
        QQuickItem *found = popup ? findItem(popup->property("contentItem").value<QQuickItem *>(), name) : nullptr;
        EXPECT_NE(found, nullptr) << dialog.toStdString() << " / " << name.toStdString();
        return found;
    }
    // Searches depth first and includes the starting item. The first match wins, so a name has to
    // be unique within one dialog.
    static QQuickItem *findItem(QQuickItem *from, const QString &name)
    {
        if (!from)
            return nullptr;
        if (from->objectName() == name)
            return from;
        for (QQuickItem *child : from->childItems()) {
            if (QQuickItem *found = findItem(child, name))
                return found;
        }
        return nullptr;
    }
    bool opened(const QString &dialog) const { return harness.findObject(dialog)->property("opened").toBool(); }
    // The point (6, 6) is in the corner of the 720 by 640 window, outside the dialog, so the click
    // counts as a tap beside it.
    void clickBeside()
    {
        harness.moveMouseTo(QPointF(6, 6));
        QTest::mouseClick(harness.window(), Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
        harness.settle();
    }
    // Always in English, whatever the current language; the screenshots replace the four texts
    // with their own. The title put into the body, "Release notes", is what the question test
    // looks for.
    YesNoQuestion question() const
    {
        YesNoQuestion q;
        q.icon = QString(QChar(0xe226));
        q.iconColor = QColor(u"#0284C7"_s);
        q.title = AppTranslations::t(u"prompt_complete_parent_title"_s, false);
        q.body = AppTranslations::t(u"prompt_complete_parent_desc"_s, false, {{u"title"_s, u"Release notes"_s}});
        q.noLabel = AppTranslations::t(u"prompt_complete_parent_keep"_s, false);
        q.yesLabel = AppTranslations::t(u"prompt_complete_parent_confirm"_s, false);
        return q;
    }

    ViewHarness harness;
    CompletionDialogHostModel *host = nullptr;
};

// Nothing registers the host by hand here: loading the QML completes the component, and that makes
// it the current asker.
TEST_F(DialogView, TheHostIsTheFlowsAskerWhileItExists)
{
    EXPECT_EQ(CompletionAsker::current(), host);
}

struct QuestionCase {
    const char *name;
    // "yes", "no", "beside" or "escape".
    const char *action;
    // Empty when the action dismisses the dialog, which has to stay distinct from a "no".
    std::optional<bool> answer;
};

class QuestionView : public DialogView, public ::testing::WithParamInterface<QuestionCase> {};

// Runs one way of leaving the question dialog per case. Closing it without a button has to give no
// answer at all, because "no" may itself be an action.
TEST_P(QuestionView, AnswersOnlyYesForTheConfirmButton)
{
    const QuestionCase c = GetParam();
    Answer<std::optional<bool>> answer;
    auto asking = collect(host->ask(question()), &answer);
    harness.settle();
    ASSERT_TRUE(opened(u"questionDialog"_s));
    // The open dialog holds the modal focus exactly once; the end of the test checks that it is
    // given back.
    EXPECT_EQ(ModalFocus::instance()->depth(), 1);
    EXPECT_EQ(in(u"questionDialog"_s, u"questionTitle"_s)->property("text").toString(), question().title);
    EXPECT_TRUE(in(u"questionDialog"_s, u"questionBody"_s)->property("text").toString().contains(u"Release notes"_s));

    const QString action = QString::fromLatin1(c.action);
    // The two special actions are handled first; "yes" and "no" are also the object names of the
    // buttons, so they are clicked directly.
    if (action == u"escape")
        harness.press(Qt::Key_Escape);
    else if (action == u"beside")
        clickBeside();
    else
        harness.click(in(u"questionDialog"_s, action));
    harness.settle();

    ASSERT_TRUE(answer.done);
    EXPECT_EQ(answer.value, c.answer);
    EXPECT_FALSE(opened(u"questionDialog"_s));
    // Polled instead of checked at once, as the focus may be released a little after the dialog
    // reports itself closed.
    EXPECT_TRUE(harness.waitFor([] { return ModalFocus::instance()->depth() == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Completion, QuestionView, ::testing::Values(
    QuestionCase {"Yes", "yes", true},
    QuestionCase {"No", "no", false},
    QuestionCase {"TapBeside", "beside", std::nullopt},
    QuestionCase {"Escape", "escape", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// Both asks are made before the window settles. The second one closes the first with an invalid
// answer, so the first is done without any input, and the click on "yes" reaches the second alone.
TEST_F(DialogView, ANewQuestionDismissesTheOneStillOpen)
{
    Answer<std::optional<bool>> first;
    Answer<std::optional<bool>> second;
    auto one = collect(host->ask(question()), &first);
    auto two = collect(host->ask(question()), &second);
    harness.settle();
    EXPECT_TRUE(first.done);
    EXPECT_EQ(first.value, std::nullopt);
    EXPECT_TRUE(opened(u"questionDialog"_s));
    harness.click(in(u"questionDialog"_s, u"yes"_s));
    EXPECT_EQ(second.value, true);
}

// Confirms without touching a chip. The expected default result is 30 minutes worked with no
// effort left, note or next day given.
TEST_F(DialogView, PartialDoneConfirmedAtOnceLogsHalfAnHourAndNothingElse)
{
    Answer<std::optional<PartialDoneResult>> answer;
    auto asking = collect(host->askPartialDone(taskNode(u"Write report"_s)), &answer);
    harness.settle();
    ASSERT_TRUE(opened(u"partialDoneDialog"_s));
    EXPECT_EQ(in(u"partialDoneDialog"_s, u"remainingHeader"_s)->property("text").toString(),
        AppTranslations::t(u"progress_remaining_label"_s, false));

    harness.click(in(u"partialDoneDialog"_s, u"primary"_s));

    ASSERT_TRUE(answer.done);
    EXPECT_EQ(answer.value, PartialDoneResult {});
}

TEST_F(DialogView, PartialDoneTakesTheChosenChipsAndTheTrimmedNote)
{
    Node node = taskNode(u"Write report"_s);
    // With an estimate the header over the remaining chips names it; the test before this one has
    // none and sees the plain label.
    node.estimateMin = 90;
    Answer<std::optional<PartialDoneResult>> answer;
    auto asking = collect(host->askPartialDone(node), &answer);
    harness.settle();
    EXPECT_EQ(in(u"partialDoneDialog"_s, u"remainingHeader"_s)->property("text").toString(),
        AppTranslations::t(u"progress_remaining_label_estimate"_s, false, {{u"minutes"_s, formatMinutes(90)}}));

    harness.click(in(u"partialDoneDialog"_s, u"worked45"_s));
    harness.click(in(u"partialDoneDialog"_s, u"remaining60"_s));
    harness.click(in(u"partialDoneDialog"_s, u"nextWeek"_s));
    EXPECT_TRUE(in(u"partialDoneDialog"_s, u"nextWeek"_s)->property("selected").toBool());
    EXPECT_FALSE(in(u"partialDoneDialog"_s, u"nextNone"_s)->property("selected").toBool());
    // The click gives the note field the keyboard focus, without which the typed keys would go
    // elsewhere. The text has two spaces at each end so that trimming shows in the result.
    harness.click(in(u"partialDoneDialog"_s, u"note"_s));
    for (const QChar ch : u"  Call Ann  "_s)
        QTest::keyClick(harness.window(), ch.toLatin1());
    harness.click(in(u"partialDoneDialog"_s, u"primary"_s));

    ASSERT_TRUE(answer.done);
    ASSERT_TRUE(answer.value.has_value());
    EXPECT_EQ(answer.value->workedMin, 45);
    EXPECT_EQ(answer.value->remainingMin, 60);
    EXPECT_EQ(answer.value->note, u"Call Ann"_s);
    // The "next week" chip means seven days from today, handed back as local midnight rather than
    // the current time of day.
    EXPECT_EQ(answer.value->nextDate, localMidnight(today().addDays(7)));
}

TEST_F(DialogView, PartialDoneCancelledSendsNothing)
{
    // Both ways out are tried on the same host, so the second round also shows that the dialog can
    // be opened again after a cancel.
    for (const QString &how : {u"cancel"_s, u"close"_s}) {
        Answer<std::optional<PartialDoneResult>> answer;
        auto asking = collect(host->askPartialDone(taskNode(u"Write report"_s)), &answer);
        harness.settle();
        harness.click(in(u"partialDoneDialog"_s, how));
        ASSERT_TRUE(answer.done) << how.toStdString();
        EXPECT_EQ(answer.value, std::nullopt) << how.toStdString();
    }
}

// Tomorrow can be reached by its own chip or through the picker. The date is the same either way,
// so the model has to remember which way was used in order to mark the right chip.
TEST_F(DialogView, APickedDayThatIsTomorrowLabelsThePickChipNotTomorrow)
{
    Node node = taskNode(u"Write report"_s);
    // The deadline limits the picker: with one three days ahead it offers today up to today plus
    // three and starts on tomorrow.
    node.deadline = QDateTime(today().addDays(3), QTime(17, 0));
    Answer<std::optional<PartialDoneResult>> answer;
    auto asking = collect(host->askPartialDone(node), &answer);
    harness.settle();

    harness.click(in(u"partialDoneDialog"_s, u"nextPick"_s));
    harness.settle();
    ASSERT_TRUE(opened(u"nextPicker"_s));
    auto *picker = harness.findObject(u"nextPicker"_s)->property("model").value<DatePickerModel *>();
    EXPECT_EQ(picker->firstDate(), today());
    EXPECT_EQ(picker->lastDate(), today().addDays(3));
    EXPECT_EQ(picker->selectedDate(), today().addDays(1));
    // Return accepts the preselected day, tomorrow. It has to close the picker alone and leave the
    // partial-done dialog under it open.
    harness.press(Qt::Key_Return);
    harness.settle();
    EXPECT_FALSE(opened(u"nextPicker"_s));
    EXPECT_TRUE(opened(u"partialDoneDialog"_s));

    EXPECT_FALSE(in(u"partialDoneDialog"_s, u"nextTomorrow"_s)->property("selected").toBool());
    EXPECT_TRUE(in(u"partialDoneDialog"_s, u"nextPick"_s)->property("selected").toBool());
    EXPECT_EQ(host->partialDone()->pickLabel(), formatDateLabel(localMidnight(today().addDays(1)), false));

    // Choosing the chip drops the picked day, so the pick chip goes back to its general text
    // although the resulting date stays tomorrow.
    harness.click(in(u"partialDoneDialog"_s, u"nextTomorrow"_s));
    EXPECT_TRUE(in(u"partialDoneDialog"_s, u"nextTomorrow"_s)->property("selected").toBool());
    EXPECT_EQ(host->partialDone()->pickLabel(), AppTranslations::t(u"progress_next_pick"_s, false));
    harness.click(in(u"partialDoneDialog"_s, u"primary"_s));
    EXPECT_EQ(answer.value->nextDate, localMidnight(today().addDays(1)));
}

TEST_F(DialogView, PostponeOffersThreeChoices)
{
    // In the order of PostponeChoice, because the index is compared with the enum value: 0 is
    // OneDay, 1 is TwoDays and 2 is PickDate.
    const QStringList names {u"oneDay"_s, u"twoDays"_s, u"pickDate"_s};
    for (int i = 0; i < names.size(); ++i) {
        Answer<std::optional<PostponeChoice>> answer;
        auto asking = collect(host->askPostpone(taskNode(u"Task"_s)), &answer);
        harness.settle();
        harness.click(in(u"postponeDialog"_s, names[i]));
        ASSERT_TRUE(answer.done);
        EXPECT_EQ(answer.value, PostponeChoice(i));
    }
    Answer<std::optional<PostponeChoice>> dismissed;
    auto asking = collect(host->askPostpone(taskNode(u"Task"_s)), &dismissed);
    harness.settle();
    clickBeside();
    EXPECT_EQ(dismissed.value, std::nullopt);
}

TEST_F(DialogView, DatePickerOffersOnlyItsRangeAndMovesByKeys)
{
    const QDate day = today();
    // Four days can be chosen, today to today plus three, with tomorrow selected at the start.
    WorkOnPickRange range {.first = day, .start = day.addDays(1), .last = day.addDays(3), .help = u"Help"_s};
    Answer<std::optional<QDate>> answer;
    auto asking = collect(host->pickDate(range), &answer);
    harness.settle();
    ASSERT_TRUE(opened(u"datePickerDialog"_s));
    EXPECT_EQ(in(u"datePickerDialog"_s, u"help"_s)->property("text").toString(), u"Help"_s);

    // A day before the range cannot be chosen by the mouse; the keys stop at the range's end.
    if (day.day() > 1) {
        harness.click(in(u"datePickerDialog"_s, u"day"_s + QString::number(day.addDays(-1).day())));
        EXPECT_EQ(host->datePicker()->selectedDate(), day.addDays(1));
    }
    // Starting from tomorrow, the three steps lead to day plus two, day plus three, and then
    // nowhere. One step back gives day plus two, which Return confirms as the answer.
    harness.press(Qt::Key_Right);
    harness.press(Qt::Key_Right);
    harness.press(Qt::Key_Right);
    EXPECT_EQ(host->datePicker()->selectedDate(), day.addDays(3));
    harness.press(Qt::Key_Left);
    // The cells are named by day number within the shown month, so both days can be looked up just
    // when they fall in the same month.
    if (day.addDays(2).month() == day.month()) {
        const QString chosen = u"day"_s + QString::number(day.addDays(2).day());
        EXPECT_TRUE(in(u"datePickerDialog"_s, chosen)->property("chosen").toBool());
        EXPECT_FALSE(in(u"datePickerDialog"_s, u"day"_s + QString::number(day.day()))->property("chosen").toBool());
    }
    harness.press(Qt::Key_Return);

    ASSERT_TRUE(answer.done);
    EXPECT_EQ(answer.value, day.addDays(2));
}

TEST_F(DialogView, DatePickerTakesAClickedDayAndBrowsesMonthsWithinTheRange)
{
    const QDate first(today().year(), today().month(), 1);
    // Runs from the first of this month to the fifth of the next: adding a month gives its first
    // day, and four more days give the fifth. Both months can be browsed, and nothing before or
    // after them.
    WorkOnPickRange range {.first = first, .start = first, .last = first.addMonths(1).addDays(4), .help = u"Help"_s};
    Answer<std::optional<QDate>> answer;
    auto asking = collect(host->pickDate(range), &answer);
    harness.settle();
    DatePickerModel *picker = host->datePicker();
    EXPECT_FALSE(picker->canShowPrevious());
    harness.click(in(u"datePickerDialog"_s, u"nextMonth"_s));
    // The shown month counts from zero, so February is 1. Taking the month from the date after
    // adding keeps this right in December, where the next month is January and the value 0.
    EXPECT_EQ(picker->shownMonth(), first.addMonths(1).month() - 1);
    EXPECT_FALSE(picker->canShowNext());
    harness.click(in(u"datePickerDialog"_s, u"day3"_s));
    // The third is the first plus two days and lies within the range; the twentieth, clicked next,
    // lies after the fifth and leaves the selection alone.
    EXPECT_EQ(picker->selectedDate(), first.addMonths(1).addDays(2));
    harness.click(in(u"datePickerDialog"_s, u"day20"_s));
    EXPECT_EQ(picker->selectedDate(), first.addMonths(1).addDays(2)) << "after the range";
    harness.click(in(u"datePickerDialog"_s, u"primary"_s));
    EXPECT_EQ(answer.value, first.addMonths(1).addDays(2));
}

TEST(DialogHostLifetime, AHostThatGoesAwayAnswersTheWaitingFlowAsDismissed)
{
    auto *host = new CompletionDialogHostModel;
    // There is no QML engine here to complete the component, so the test does it, which registers
    // the host as the current asker.
    host->componentComplete();
    ASSERT_EQ(CompletionAsker::current(), host);
    Answer<std::optional<bool>> answer;
    auto asking = collect(host->ask(YesNoQuestion {}), &answer);
    EXPECT_EQ(host->dialog(), u"question"_s);

    // The destructor resumes the waiting ask itself, so the answer is there as soon as delete
    // returns, with no event loop run in between.
    delete host;

    EXPECT_TRUE(answer.done);
    EXPECT_EQ(answer.value, std::nullopt);
    EXPECT_EQ(CompletionAsker::current(), nullptr);
}

// Works on the model alone, with a fixed day, so it depends on neither the clock nor a window.
TEST(PartialDoneChoices, StartAfreshAndKeepTheNoteWithinItsLimit)
{
    const QDate day(2026, 12, 14);
    Node node = taskNode(u"Task"_s);
    PartialDoneModel model;
    model.start(node, false, day);
    model.setWorked(90);
    model.setRemaining(15);
    model.setInDays(7);
    // Longer than the limit, so the model has to cut the note; the field in the dialog plays no
    // part here.
    model.setNote(QString(600, u'x'));
    EXPECT_EQ(model.note().size(), PartialDoneModel::noteLimit);
    EXPECT_EQ(model.nextChoice(), u"week"_s);

    // The second start on the same model has to forget all four choices made above, as the host
    // reuses one model for each opening.
    model.start(node, false, day);
    EXPECT_EQ(model.result(), PartialDoneResult {}) << "every opening starts with 30 minutes and nothing else";
    // A note of nothing but spaces counts as no note, so the result is empty rather than an empty
    // string.
    model.setNote(u"   "_s);
    EXPECT_EQ(model.result().note, std::nullopt);
}

TEST(PartialDoneChoices, APassedDeadlineOffersNoDayToPick)
{
    const QDate day(2026, 12, 14);
    Node node = taskNode(u"Task"_s);
    // The deadline was yesterday, so the range from today to the deadline holds no day. Preparing
    // the picker reports false and the choice stays on "none".
    node.deadline = QDateTime(day.addDays(-1), QTime(17, 0));
    PartialDoneModel model;
    model.start(node, false, day);
    DatePickerModel picker;
    EXPECT_FALSE(model.preparePicker(&picker));
    EXPECT_EQ(model.nextChoice(), u"none"_s);

    // A deadline later today still leaves one day, so the range begins and ends on the 14th.
    node.deadline = QDateTime(day, QTime(17, 0));
    model.start(node, false, day);
    ASSERT_TRUE(model.preparePicker(&picker));
    EXPECT_EQ(picker.firstDate(), day);
    EXPECT_EQ(picker.lastDate(), day);
    EXPECT_EQ(picker.selectedDate(), day) << "tomorrow is pulled back onto the deadline";
}

// Every dialog in both themes and both languages, kept for review with KIRT_SCREENSHOT_DIR set.
using testing::Look;

class DialogScreenshots : public DialogView, public ::testing::WithParamInterface<Look> {};

// Shows the dialogs one after another on one host. The asks are made directly, without collect(),
// as their answers do not matter here.
TEST_P(DialogScreenshots, RenderEveryDialog)
{
    const Look look = GetParam();
    // Waits for the font first, so the pictures are not taken with a substitute.
    testing::runTask(FontManager::ensureFontLoaded(QStringLiteral("Onest")));
    ThemeTokens::instance()->setDarkMode(look.dark);
    TextLookup::instance()->setGerman(look.german);
    // Gives endings such as "dark-de", so the question dialog is kept as
    // "completion-question-dark-de" and the looks do not overwrite each other.
    const QString name = QString::fromLatin1(look.dark ? "dark-" : "light-") + QString::fromLatin1(look.german ? "de" : "en");
    // Takes the picture once a frame has really been drawn, then dismisses the dialog. The
    // dismissal ends the ask that opened it and leaves the host free for the next one.
    const auto shoot = [&](const QString &what) {
        harness.settle();
        EXPECT_TRUE(harness.waitFor([&] { return !harness.grab().isNull(); }));
        harness.screenshot(what + u'-' + name);
        host->dismiss();
        harness.settle();
    };

    YesNoQuestion cascade = question();
    cascade.title = AppTranslations::t(u"prompt_complete_parent_title"_s, look.german);
    cascade.body = AppTranslations::t(u"prompt_complete_parent_desc"_s, look.german, {{u"title"_s, u"Release notes"_s}});
    cascade.noLabel = AppTranslations::t(u"prompt_complete_parent_keep"_s, look.german);
    cascade.yesLabel = AppTranslations::t(u"prompt_complete_parent_confirm"_s, look.german);
    auto a = host->ask(cascade);
    shoot(u"completion-question"_s);

    YesNoQuestion relevance;
    relevance.icon = QString(QChar(0xe082));
    relevance.iconColor = ThemeTokens::instance()->warning();
    relevance.title = AppTranslations::t(u"postpone_relevance_title"_s, look.german);
    relevance.body = AppTranslations::t(u"postpone_relevance_desc"_s, look.german);
    relevance.noLabel = AppTranslations::t(u"postpone_relevance_delete"_s, look.german);
    relevance.yesLabel = AppTranslations::t(u"postpone_relevance_keep"_s, look.german);
    // Draws the "no" button in the danger colour, since here it deletes the task.
    relevance.noIsDanger = true;
    auto b = host->ask(relevance);
    shoot(u"completion-relevance"_s);

    Node node = taskNode(u"Quarterly report for the board with appendix and figures"_s);
    node.estimateMin = 90;
    node.deadline = QDateTime(today().addDays(10), QTime(17, 0));
    auto c = host->askPartialDone(node);
    // The chips can be clicked only after the dialog has opened, so this ask settles before
    // shoot() does so again.
    harness.settle();
    harness.click(in(u"partialDoneDialog"_s, u"worked45"_s));
    harness.click(in(u"partialDoneDialog"_s, u"nextTomorrow"_s));
    shoot(u"completion-partial-done"_s);

    auto d = host->askPostpone(node);
    shoot(u"completion-postpone"_s);

    auto e = host->pickDate(*workOnPickRange(node.deadline, look.german, today().addDays(2), today(), today()));
    shoot(u"completion-date-picker"_s);
}

INSTANTIATE_TEST_SUITE_P(Completion, DialogScreenshots, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt
