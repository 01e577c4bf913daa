/*
 * Checks that drops on the band survive upload and reload, and that ticking the last open subtask
 * raises a question about its parent. Both tests drive state that changes asynchronously, so they
 * wait on the backend until a condition holds before they check what depends on it. The second
 * device learns of the plan only through the backend, which is why it starts after the first has
 * no uploads pending.
 */
#include "daily_band_drops.h"
#include "daily_band_rows_model.h"

#include "app_translations.h"
#include "components/dialogs/completion_asker.h"
#include "globals/daily_band_controller.h"
#include "testing/node_fixture.h"
#include "testing/two_devices.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using Kind = DailyBandDropTarget::Kind;

// One user on two devices against the local backend, each through a full session load.
using DropSession = testing::TwoDevices;

TEST_F(DropSession, APlanChangedByDropsIsTheSameAfterAReload)
{
    first.startSession();
    ASSERT_TRUE(backend.waitUntil([&] { return !first.isLoadingUserData(); }));
    for (const QString &id : {u"t1"_s, u"t2"_s, u"t3"_s})
        first.planOnDailyBand(id);
    // A task moved before another, a new break into a gap, a break before a task that no longer
    // fits, and a row dropped on itself.
    EXPECT_TRUE(dailyBandDrop(first, {Kind::Task, u"t1"_s, 480, 0}, u"t3"_s));
    EXPECT_TRUE(dailyBandDrop(first, {Kind::Air, QString(), 720, 735}, u"break:new:30"_s));
    EXPECT_TRUE(dailyBandDrop(first, {Kind::Task, u"t2"_s, std::nullopt, 0}, u"break:new:10"_s));
    // The refusal comes before any call into the plan, so this drop must not add or move an entry.
    EXPECT_FALSE(dailyBandDrop(first, {Kind::Task, u"t2"_s, 600, 0}, u"t2"_s));
    // The order goes from t1, t2, t3 to t3, t1, t2 with the first drop; the 30-minute break then
    // lands last, and the 10-minute break goes before t2. That leaves t3, t1, break, t2, break.
    const QList<DailyBandEntry> planned = first.dailyBandEntries();
    ASSERT_EQ(planned.size(), 5);
    EXPECT_EQ(planned[0].id, u"t3"_s);
    // Only the prefix is compared, so the test does not depend on the rest of the break's id.
    EXPECT_EQ(planned[2].id.left(6), u"break:"_s);
    EXPECT_EQ(planned[3].id, u"t2"_s);
    EXPECT_EQ(planned[4].notBeforeMin, 735);
    ASSERT_TRUE(backend.waitUntil([&] { return !first.dailyBand().uploadsPending(); }));

    makeSecond().startSession();
    // An equal count only shows that the entries have arrived; the comparison after it covers
    // their order and fields.
    ASSERT_TRUE(backend.waitUntil([&] { return second->dailyBandEntries().size() == planned.size(); }));
    EXPECT_EQ(second->dailyBandEntries(), planned);
    EXPECT_EQ(first.lastError(), std::nullopt);
    EXPECT_EQ(second->lastError(), std::nullopt);
}

// Takes each question and leaves it unanswered, as a dismissed dialog does.
class QuestionRecorder : public CompletionAsker {
public:
    QList<YesNoQuestion> questions;

    QCoro::Task<std::optional<bool>> ask(YesNoQuestion question) override
    {
        questions.append(question);
        // No value means no answer, which differs from an answered "no" (false).
        co_return std::nullopt;
    }
    // The other questions go unanswered too but are not recorded, so the count below covers yes/no
    // questions only.
    QCoro::Task<std::optional<PartialDoneResult>> askPartialDone(Node) override { co_return std::nullopt; }
    QCoro::Task<std::optional<PostponeChoice>> askPostpone(Node) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QDate>> pickDate(WorkOnPickRange) override { co_return std::nullopt; }
};

using BandSession = testing::TwoDevices;

TEST_F(BandSession, TickingTheLastOpenSubtaskOnTheBandAsksAboutItsParent)
{
    const QDateTime created = backend.clock->now().addDays(-3);
    QJsonArray rows;
    for (const auto &[id, title, parent] : {std::tuple {u"p"_s, u"Ship the release"_s, QString()},
             std::tuple {u"c1"_s, u"Write the notes"_s, u"p"_s}, std::tuple {u"c2"_s, u"Tag the build"_s, u"p"_s}}) {
        Node node = testing::openTask(id, created);
        node.title = title;
        if (!parent.isEmpty())
            node.parentId = parent;
        node.workspaceId = backend.workspace;
        rows.append(node.toJson());
    }
    backend.seed(u"nodes"_s, rows);
    first.startSession();
    // The later steps look up the seeded tasks, so the wait also asks for c2, the last row seeded.
    ASSERT_TRUE(backend.waitUntil([&] { return !first.isLoadingUserData() && first.findNodeById(u"c2"_s); }));
    first.planOnDailyBand(u"c1"_s);
    first.planOnDailyBand(u"c2"_s);
    QuestionRecorder recorder;
    CompletionAsker::setCurrent(&recorder);
    DailyBandRowsModel model(first);

    // A sibling still open: no question.
    model.tick(u"c1"_s);
    // c1 must be done before c2 is ticked; otherwise c2 would still have an open sibling and no
    // question would be due.
    ASSERT_TRUE(backend.waitUntil([&] { return first.findNodeById(u"c1"_s)->status == u"done"; }));
    model.tick(u"c2"_s);
    // A non-fatal check, so that a timeout here still reaches clearCurrent below.
    EXPECT_TRUE(backend.waitUntil([&] { return !recorder.questions.isEmpty(); }));
    CompletionAsker::clearCurrent(&recorder);
    // Exactly one question also shows that ticking c1 raised none.
    ASSERT_EQ(recorder.questions.size(), 1);
    EXPECT_EQ(recorder.questions[0].title, AppTranslations::t(u"prompt_complete_parent_title"_s, first.isGerman()));
    EXPECT_TRUE(recorder.questions[0].body.contains(u"Ship the release"_s));
    // Dismissed: the parent stays open.
    EXPECT_EQ(first.findNodeById(u"p"_s)->status, u"open"_s);
    EXPECT_TRUE(backend.waitUntil([&] { return !first.dailyBand().uploadsPending(); }));
    EXPECT_EQ(first.lastError(), std::nullopt);
}

} // namespace
} // namespace kirt
