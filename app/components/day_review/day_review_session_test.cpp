/*
 * Runs the day review between two devices of one user over a local backend: a note written on one
 * must be loaded by the other, and a note typed on one must be uploaded before the other can read
 * it. The fixture holds the card's model over the first device. The second is started inside a
 * test, once the first has loaded, so that the two meet only through the backend. Steps that go
 * through the backend are awaited with waitUntil() or run().
 */
#include "day_review_model.h"
#include "day_review_note_model.h"

#include "globals/daily_band_controller.h"
#include "globals/text_lookup.h"
#include "testing/two_devices.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Two devices of one user against the local backend, on the 1st of this month at noon; the
// first device reviews, the second writes days the first then loads.
class DayReviewSession : public testing::TwoDevices {
protected:
    DayReviewSession()
    {
        const QDate now = QDate::currentDate();
        // The first of the month puts yesterday into another month: run on 17 May, the clock shows
        // 1 May 12:00 and the day before is 30 April.
        backend.clock->setNow(QDateTime(QDate(now.year(), now.month(), 1), QTime(12, 0)));
        // The title is compared with English text below. The lookup is shared by the process, so
        // the destructor sets German again.
        TextLookup::instance()->setGerman(false);
        model.setState(&first);
    }
    ~DayReviewSession() override { TextLookup::instance()->setGerman(true); }

    QDate today() const { return backend.clock->now().date(); }
    void startFirst()
    {
        first.startSession();
        ASSERT_TRUE(backend.waitUntil([&] { return !first.isLoadingUserData(); }));
    }
    // The second device, signed in as the same user with a device store of its own.
    AppState &startSecond()
    {
        makeSecond().startSession();
        EXPECT_TRUE(backend.waitUntil([&] { return !second->isLoadingUserData(); }));
        return *second;
    }

    DayReviewModel model;
};

TEST_F(DayReviewSession, ThePreviousDayOfTheFirstIsTheLastOfTheMonthBeforeOnceLoaded)
{
    startFirst();
    const QDate lastOfBefore = today().addDays(-1);
    // Both sides are taken modulo 12 for the turn of the year: in January (1 + 11) % 12 is 0, and
    // December gives 12 % 12 = 0.
    ASSERT_EQ(lastOfBefore.month() % 12, (today().month() + 11) % 12);
    AppState &other = startSecond();
    backend.run(other.setDayNote(lastOfBefore, u"Written elsewhere"_s));
    setSharedPrefs(&backend.prefs);

    model.openToday();
    model.previousDay();
    ASSERT_TRUE(backend.waitUntil([&] { return model.day() == lastOfBefore; }));
    EXPECT_EQ(model.title(), u"Yesterday"_s);
    EXPECT_EQ(first.dayNoteOf(lastOfBefore), u"Written elsewhere"_s) << "the day was loaded before the card moved";
    EXPECT_EQ(first.lastError(), std::nullopt);
}

TEST_F(DayReviewSession, AStepOvertakenByANewerOneChangesNothing)
{
    startFirst();
    const QDate yesterday = today().addDays(-1);
    AppState &other = startSecond();
    backend.run(other.setDayNote(yesterday, u"From the other device"_s));
    setSharedPrefs(&backend.prefs);

    model.openToday();
    model.previousDay();
    // Nothing runs the event loop between the step and the hide, so the hide meets a step that is
    // still loading. Waiting for the note shows that the load has ended; only then does an absent
    // day prove that the late step was dropped.
    model.hide();
    ASSERT_TRUE(backend.waitUntil([&] { return first.dayNoteOf(yesterday) == u"From the other device"_s; }));
    EXPECT_FALSE(model.hasDay()) << "the hide came after the step";
}

TEST_F(DayReviewSession, HidingTheCardWhileTypingKeepsTheNote)
{
    startFirst();
    model.openToday();
    {
        // The card is never given this field, so hiding it cannot save the text. The save comes
        // from the field's destructor at the closing brace, with the focus still in it.
        DayReviewNoteModel field;
        field.setState(&first);
        field.setDay(model.day());
        field.takeFromState();
        field.setFocused(true);
        field.setText(u"Typed, never left"_s);
        model.hide();
    }
    // Without this wait the second device could load the day before the note has reached the
    // backend.
    ASSERT_TRUE(backend.waitUntil([&] { return !first.dailyBand().uploadsPending(); }));

    AppState &other = startSecond();
    EXPECT_TRUE(backend.run(other.loadReviewDay(today())));
    EXPECT_EQ(other.dayNoteOf(today()), u"Typed, never left"_s);
}

TEST_F(DayReviewSession, ClosingTheDaySavesTheNoteFirst)
{
    startFirst();
    model.openToday();
    DayReviewNoteModel field;
    field.setState(&first);
    field.setDay(model.day());
    field.takeFromState();
    field.setFocused(true);
    field.setText(u"Closing words"_s);
    // Closing the day can reach the typed text only through this link, as the field keeps its
    // focus and has not saved by itself.
    model.setNoteModel(&field);
    model.closeDay();
    EXPECT_EQ(first.dayNoteOf(today()), u"Closing words"_s);
    ASSERT_TRUE(backend.waitUntil([&] { return !first.dailyBand().uploadsPending(); }));

    AppState &other = startSecond();
    EXPECT_TRUE(backend.run(other.loadReviewDay(today())));
    EXPECT_EQ(other.dayNoteOf(today()), u"Closing words"_s);
    EXPECT_TRUE(other.dayReviewedAt(today()).has_value());
}

} // namespace
} // namespace kirt
