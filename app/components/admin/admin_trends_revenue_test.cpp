// The trends card, the line chart and the revenue tab in a real window, and the console's
// payment sync: with a handed-in reply for the outcomes the local backend cannot give, and
// against the local backend, which has no payment provider to reach.

#include "admin_dashboard_model.h"
#include "admin_revenue_section_model.h"
#include "admin_trends_card_model.h"

#include "app_translations.h"
#include "font_manager.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "integrations/admin_service.h"
#include "integrations/backend_client.h"
#include "integrations/secret_store.h"
#include "integrations/supabase_service.h"
#include "support/device_store.h"
#include "testing/backend_fixture.h"
#include "testing/looks.h"
#include "testing/run_task.h"
#include "testing/view_harness.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::BackendUser;
using testing::ViewHarness;

// Counts days from 1 September 2026, so day(5) is Sunday, 6 September, the title the hover test
// expects for index 5.
QDateTime day(int n)
{
    return QDateTime(QDate(2026, 9, 1).addDays(n), QTime(0, 0));
}

// Two months of a young product: sign-ups from the tenth day on, growing activity.
AdminDashboardMetrics fixtureMetrics(int days = 60)
{
    AdminDashboardMetrics metrics;
    qint64 registered = 0;
    for (int i = 0; i < days; ++i) {
        AdminDailyPoint point;
        point.day = day(i);
        // A running total: 0 for indices 0 to 9, then it grows by 3, 4, 1 and 2 in turn, giving 3,
        // 7, 8, 10. The range "all" starts at the first day with sign-ups, so the default 60 days
        // show as 50 there.
        registered += i < 10 ? 0 : 1 + (i % 4);
        point.registered = registered;
        // A share of 40 to 69 percent, rounded down, which keeps the active users below the
        // registered ones once there are any: index 10 gives 3 * 50 / 100 = 1.
        point.activeUsers = registered * (40 + (i * 7) % 30) / 100;
        point.itemsCreated = 3 + (i * 5) % 11;
        point.itemsChanged = 4 + (i * 3) % 13;
        metrics.series << point;
    }
    // The formulas give 12 and 16 for this day. The fixed 3 and 4 are what the hover test reads as
    // a total of 7, and they need a series of at least five days.
    metrics.series[4].itemsCreated = 3;
    metrics.series[4].itemsChanged = 4;
    return metrics;
}

// A year and a half of subscriptions and a lifetime pass, with the provider's payments.
AdminRevenueSummary fixtureRevenue(bool actual)
{
    // A fixed present keeps the sums independent of the day the tests run on. The last
    // subscription below starts on 29 June 2026, so it lies before this moment too.
    const QDateTime now(QDate(2026, 9, 30), QTime(12, 0));
    QList<AdminBillingFact> facts;
    QList<AdminBillingTransaction> transactions;
    for (int i = 0; i < 14; ++i) {
        AdminBillingFact fact;
        fact.kind = u"subscription"_s;
        // Indices 0, 3, 6, 9 and 12 become yearly subscriptions at 7900 cents, the other nine
        // monthly ones at 799.
        fact.amountCents = i % 3 == 0 ? 7900 : 799;
        fact.cycle = i % 3 == 0 ? u"year"_s : u"month"_s;
        fact.startedAt = QDateTime(QDate(2025, 3, 5).addDays(i * 37), QTime(10, 0));
        // One monthly subscription, started on 6 September 2025, has ended before the present, so
        // the data is not made of running ones alone.
        if (i == 5)
            fact.endedAt = QDateTime(QDate(2026, 2, 1), QTime(10, 0));
        fact.refId = u"sub-"_s + QString::number(i);
        facts << fact;
        // The dates come from the summary's own schedule, so the provider's payments fall on the
        // days that the facts themselves lead to.
        for (const QDateTime &paid : AdminRevenueSummary::paymentDates(fact, now)) {
            AdminBillingTransaction payment;
            payment.billedAt = paid;
            payment.grossCents = fact.amountCents;
            // The tax is contained in the gross amount, hence 19 / 119 and not 19 / 100. For 799
            // cents that is 127 tax, 89 fee and 583 net. Net is taken as the remainder, so the
            // three parts add up to the gross amount despite the rounding.
            payment.taxCents = fact.amountCents * 19 / 119;
            payment.feeCents = 50 + fact.amountCents * 5 / 100;
            payment.netCents = payment.grossCents - payment.taxCents - payment.feeCents;
            payment.subscriptionId = fact.refId;
            transactions << payment;
        }
    }
    AdminBillingFact pass;
    pass.kind = u"lifetime"_s;
    pass.amountCents = 14900;
    pass.startedAt = QDateTime(QDate(2026, 6, 12), QTime(9, 0));
    facts << pass;
    // The pass is split the same way: 14900 - 2379 - 795 = 11726. It belongs to no subscription,
    // so that id stays empty.
    transactions << AdminBillingTransaction {pass.startedAt, 14900, 2379, 795, 11726, u"payment"_s, QString(), true};
    // Without transactions the summary has nothing but the facts to go by, which is the derived
    // source; with them it is the actual one.
    return AdminRevenueSummary::compute(facts, now, actual ? transactions : QList<AdminBillingTransaction> {});
}

// Shares one backend and one admin account across its tests, while the stores, spies, models and
// window are new for each test. Tests that need a console call signIn first, then build the
// console, then load the view that binds to it. The language, the theme, the messenger and the
// client are process-wide, so the constructor and destructor set them up and put them back.
class AdminCharts : public testing::BackendSuite {
protected:
    static void SetUpTestSuite()
    {
        // The base class comes first because the account is created on the backend it provides.
        BackendSuite::SetUpTestSuite();
        admin = backend->createUser(u"operator@example.com"_s, {{u"admin"_s, true}, {u"personal_workspace"_s, true}});
    }

    AdminCharts()
    {
        TextLookup::instance()->setGerman(false);
        setSharedPrefs(&prefs);
        AppMessenger::instance().mount(&snackBarHost);
    }
    ~AdminCharts() override
    {
        // Read before the scene is replaced, so a QML warning raised during a test fails that test
        // even if its own checks passed.
        EXPECT_EQ(harness.warnings(), QStringList());
        // An empty scene takes the place of the test's view before the models and the state it is
        // bound to are destroyed. After that the order runs from user to used: models, state,
        // client, preferences.
        harness.load(QByteArrayLiteral("import QtQuick\nItem {}\n"));
        ThemeTokens::instance()->setDarkMode(false);
        TextLookup::instance()->setGerman(false);
        AppMessenger::instance().unmount(&snackBarHost);
        models.clear();
        state.reset();
        SupabaseService::shutdown();
        setSharedPrefs(nullptr);
    }

    void signIn()
    {
        // The state keeps a pointer to the client, so it has to go before the client is shut down
        // and built anew.
        state.reset();
        SupabaseService::shutdown();
        testing::runTask(SupabaseService::instance().initialize({QUrl(backend->baseUrl()), backend->anonKey()}, &secrets));
        signIns += 1;
        // The counter is static, so the offset keeps growing over the whole suite: 301 at the
        // first sign-in, 602 at the second. It is set before the password is sent, so the sign-in
        // already runs under the new clock.
        backend->setClockOffset(signIns * 301);
        testing::runTask(SupabaseService::requireClient().signInWithPassword(admin.email, admin.password));
        state = std::make_unique<AppState>(AppState::Services {.client = &SupabaseService::requireClient()});
        // Awaited here so that the state knows the account's admin status before a console is
        // handed the state.
        testing::runTask(state->refreshAdminStatus());
    }
    // A console whose loads answer at once with nothing, and whose sync answers `reply`.
    AdminDashboardModel *scriptedConsole(QJsonObject reply)
    {
        // The fixture owns the console, and the returned pointer stays valid until the destructor
        // clears the list. The state must exist by now, as the console gets whatever pointer
        // signIn left.
        models.push_back(std::make_unique<AdminDashboardModel>());
        AdminDashboardModel *made = models.back().get();
        made->setState(state.get());
        AdminDashboardLoaders loaders;
        loaders.mailLog = [] { return ready(std::optional<QList<AdminMail>>(QList<AdminMail> {})); };
        loaders.adminIds = [] { return ready(QSet<QString> {}); };
        loaders.metrics = [] { return ready(std::optional<AdminDashboardMetrics>(fixtureMetrics())); };
        // The one loader that counts, so that a test can tell how often the console loaded its
        // data.
        loaders.users = [this] {
            ++loads;
            return ready(QList<AdminUser> {});
        };
        loaders.revenue = [] { return ready(AdminRevenueSummary {}); };
        loaders.announcements = [] { return ready(QList<AppAnnouncement> {}); };
        loaders.appVersion = [] { return ready(QString()); };
        // The gate is read when the sync starts, not when the console is built. The reply is
        // captured by value because the sync runs long after this function has returned.
        loaders.syncPaddle = [this, reply] { return held(gate, reply); };
        made->setLoaders(loaders);
        return made;
    }
    // Never suspends, so the result is there as soon as the call returns. The value is a parameter
    // and therefore lives in the coroutine's own frame.
    template<typename T> static QCoro::Task<T> ready(T value) { co_return value; }
    // Takes what it needs as parameters, which the coroutine's frame keeps across the wait; the
    // captures of a lambda would not be kept that way. With no gate set it answers at once.
    static QCoro::Task<QJsonObject> held(QPointer<AdminDashboardModel> gate, QJsonObject reply)
    {
        if (gate)
            co_await qCoro(gate.data(), &AdminDashboardModel::changed);
        co_return reply;
    }

    QQuickItem *load(const QByteArray &qml, QSize size, const QVariantMap &properties = {})
    {
        // A failed load is reported together with the QML warnings that explain it. The function
        // returns a value and so cannot abort the test; callers assert on the result before they
        // use it.
        QQuickItem *root = harness.load(qml, size, properties);
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
        return root;
    }
    bool shown(const QString &name) const
    {
        // Visibility here includes that of the parents, so an item inside a hidden panel does not
        // count as shown. Neither does a name that is not found.
        QQuickItem *item = harness.find(name);
        return item && item->isVisible();
    }
    // The chart `name` under the window's item `under`.
    QQuickItem *chartIn(const QString &panel) const
    {
        // Both panels give their chart the same object name, so the search has to start from the
        // panel to reach the right one.
        QQuickItem *holder = harness.find(panel);
        return holder ? ViewHarness::findItem(holder, u"panelChart"_s) : nullptr;
    }
    QQuickItem *readoutOf(QQuickItem *chart) const { return ViewHarness::findItem(chart, u"chartReadout"_s); }
    void letFramesPass()
    {
        // Several rounds, because one frame's update may ask for another. Paint counts and
        // pictures are taken after this, when the view has come to rest.
        for (int i = 0; i < 4; ++i) {
            harness.settle();
            harness.grab();
        }
    }
    void look(const testing::Look &look)
    {
        // The font is awaited before anything is drawn, as a font arriving later would change the
        // text widths between pictures. The name built below, such as "dark-de", ends the file
        // name of each picture.
        testing::runTask(FontManager::ensureFontLoaded(u"Onest"_s));
        ThemeTokens::instance()->setDarkMode(look.dark);
        TextLookup::instance()->setGerman(look.german);
        lookName = QString::fromLatin1(look.dark ? "dark-" : "light-") + QString::fromLatin1(look.german ? "de" : "en");
    }

    static inline BackendUser admin;
    static inline qint64 signIns = 0;
    // Declared before the two stores that keep their files in it, so it is created before them and
    // removed after them.
    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    SecretStore secrets {u"kirt-test"_s, dir.filePath(u"secrets"_s), SecretStore::Mode::FileOnly};
    QObject snackBarHost;
    // Successful syncs are reported on this signal, with the text as argument 0 and the display
    // time as argument 3. Failures arrive on the plain one below, with the text and then the
    // colour.
    QSignalSpy snackBars {&AppMessenger::instance(), &AppMessenger::iconSnackBarRequested};
    QSignalSpy plainSnackBars {&AppMessenger::instance(), &AppMessenger::snackBarRequested};
    // Holds the sync's reply back until it reports a change.
    QPointer<AdminDashboardModel> gate;
    std::unique_ptr<AppState> state;
    std::vector<std::unique_ptr<AdminDashboardModel>> models;
    int loads = 0;
    QString lookName;
    ViewHarness harness;
};

// Drives the card with a real pointer and checks that the model's single hover index opens both
// charts' read-outs. The metrics are handed in directly, without a console.
TEST_F(AdminCharts, HoveringADayOfOneChartOpensTheReadOutOfThatDayInBoth)
{
    QQuickItem *root = load(QByteArrayLiteral("import Kirt\nAdminTrendsCard { width: 940 }\n"), QSize(980, 900));
    ASSERT_NE(root, nullptr);
    auto *trends = harness.find<AdminTrendsCardModel>(u"trendsModel"_s);
    ASSERT_NE(trends, nullptr);
    EXPECT_TRUE(shown(u"trendsEmpty"_s));
    EXPECT_FALSE(shown(u"trendsPanels"_s));
    trends->setMetrics(fixtureMetrics(30));
    harness.settle();
    EXPECT_FALSE(shown(u"trendsEmpty"_s));

    // 900 pixels inside the card: the panels stand side by side.
    QQuickItem *users = harness.find(u"usersPanel"_s);
    QQuickItem *items = harness.find(u"itemsPanel"_s);
    EXPECT_EQ(items->y(), users->y());
    EXPECT_EQ(items->x(), users->width() + 16);
    root->setWidth(939);
    harness.settle();
    EXPECT_EQ(items->x(), 0) << "899 pixels stack them";
    root->setWidth(940);
    harness.settle();

    QQuickItem *usersChart = chartIn(u"usersPanel"_s);
    QQuickItem *itemsChart = chartIn(u"itemsPanel"_s);
    ASSERT_NE(usersChart, nullptr);
    // The position is computed for 30 points because the default range of 30 days shows the whole
    // 30-day series. The pointer then goes one pixel beside it, which must still count as day 5.
    const double x5 = adminChartPointX(5, 30, usersChart->width());
    harness.moveMouse(usersChart, QPointF(x5 + 1, 100));
    harness.settle();
    EXPECT_EQ(trends->hoverIndex(), 5);
    EXPECT_TRUE(readoutOf(usersChart)->isVisible());
    ASSERT_TRUE(readoutOf(itemsChart)->isVisible()) << "the same day in the other chart";
    const QVariantMap itemsReadout
        = ViewHarness::findItem(itemsChart, u"chartPainter"_s)->property("readout").toMap();
    EXPECT_EQ(itemsReadout.value(u"title"_s).toString(), u"Sunday, 6.9.2026"_s);

    // Day 4 had 3 new and 4 changed items.
    harness.moveMouse(itemsChart, QPointF(adminChartPointX(4, 30, itemsChart->width()), 60));
    harness.settle();
    EXPECT_EQ(trends->hoverIndex(), 4);
    QQuickItem *value = ViewHarness::findItem(readoutOf(itemsChart), u"readoutValue"_s);
    QQuickItem *detail = ViewHarness::findItem(readoutOf(itemsChart), u"readoutDetail"_s);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->property("text").toString(), u"7"_s);
    EXPECT_EQ(detail->property("text").toString(), u"3 new, 4 changed"_s);

    // Near the right edge the read-out opens to the left of the hover line.
    harness.moveMouse(itemsChart, QPointF(itemsChart->width() - 2, 60));
    harness.settle();
    EXPECT_EQ(trends->hoverIndex(), 29);
    EXPECT_LT(readoutOf(itemsChart)->x() + readoutOf(itemsChart)->width(), itemsChart->width());

    // The pointer has not left the chart's day by itself, so the closed read-outs are the effect
    // of choosing a range.
    harness.click(harness.find(u"segment_90d"_s));
    EXPECT_EQ(trends->range(), u"90d"_s);
    EXPECT_EQ(trends->hoverIndex(), -1) << "a new range closes both read-outs";
    EXPECT_FALSE(readoutOf(usersChart)->isVisible());
}

TEST_F(AdminCharts, TheChartPaintsAgainOnlyWhenItsInputsChange)
{
    QQuickItem *root = load(QByteArrayLiteral("import Kirt\nAdminTrendsCard { width: 940 }\n"), QSize(980, 900));
    ASSERT_NE(root, nullptr);
    auto *trends = harness.find<AdminTrendsCardModel>(u"trendsModel"_s);
    trends->setMetrics(fixtureMetrics(30));
    letFramesPass();
    auto *painter = qobject_cast<AdminLineChartPainter *>(ViewHarness::findItem(chartIn(u"itemsPanel"_s), u"chartPainter"_s));
    ASSERT_NE(painter, nullptr);
    const int painted = painter->paintCount();
    EXPECT_GT(painted, 0);
    // A new object with the same values, to show that the comparison goes by content.
    trends->setMetrics(fixtureMetrics(30));
    harness.moveMouseTo(QPointF(5, 5));
    letFramesPass();
    EXPECT_EQ(painter->paintCount(), painted) << "equal metrics and a pointer outside change nothing";
    // Sets the day without the pointer. The read-out is part of what the painter draws from, so
    // this must raise the count.
    trends->hover(3);
    letFramesPass();
    EXPECT_GT(painter->paintCount(), painted);
}

TEST_F(AdminCharts, TheEmptyRevenueTabShowsTheDerivedSourceAndZeroEverywhere)
{
    for (const bool german : {false, true}) {
        // Set before the view is loaded, so that its texts are built in the language under test
        // from the start.
        TextLookup::instance()->setGerman(german);
        QQuickItem *root = load(QByteArrayLiteral("import Kirt\nAdminRevenueSection { width: 1000 }\n"), QSize(1040, 1200));
        ASSERT_NE(root, nullptr);
        const QString zero = german ? u"0,00 €"_s : u"€0.00"_s;
        for (const char *card : {"revenueCard_monthly", "revenueCard_yearly", "revenueCard_total"}) {
            QQuickItem *value = ViewHarness::findItem(harness.find(QString::fromLatin1(card)), u"cardValue"_s);
            ASSERT_NE(value, nullptr) << card;
            EXPECT_EQ(value->property("text").toString(), zero) << card;
        }
        // The customers card shows a count and not an amount, so its zero reads the same in both
        // languages.
        EXPECT_EQ(ViewHarness::findItem(harness.find(u"revenueCard_customers"_s), u"cardValue"_s)->property("text").toString(),
            u"0"_s);
        EXPECT_EQ(harness.find(u"sourceText"_s)->property("text").toString(),
            AppTranslations::t(u"admin_revenue_source_derived"_s, german));
        EXPECT_EQ(harness.find(u"sourceIcon"_s)->property("color").value<QColor>(), ThemeTokens::instance()->warning());
        EXPECT_TRUE(shown(u"chartEmpty"_s));
        EXPECT_TRUE(shown(u"monthsEmpty"_s));
        EXPECT_FALSE(shown(u"revenueChart"_s));
        EXPECT_FALSE(shown(u"revenueLegend"_s));
        EXPECT_EQ(harness.find(u"revenueFootnote"_s)->property("text").toString(),
            AppTranslations::t(u"admin_revenue_footnote"_s, german));
        EXPECT_TRUE(harness.find(u"syncButton"_s)->isEnabled());
    }
}

// Checks the breakpoint of the revenue tab. Here the section's own width counts, 900 against 899,
// while the trends card needs 940 outside for 900 inside.
TEST_F(AdminCharts, TheCardsAndChartsStandSideBySideFrom900Pixels)
{
    QQuickItem *root = load(QByteArrayLiteral("import Kirt\nAdminRevenueSection { width: 900 }\n"), QSize(940, 1400));
    ASSERT_NE(root, nullptr);
    harness.find<AdminRevenueSectionModel>(u"revenueModel"_s)->setSummary(fixtureRevenue(true));
    harness.settle();
    QQuickItem *monthly = harness.find(u"revenueCard_monthly"_s);
    QQuickItem *customers = harness.find(u"revenueCard_customers"_s);
    EXPECT_EQ(customers->y(), monthly->y());
    EXPECT_EQ(customers->height(), monthly->height());
    QQuickItem *overTime = harness.find(u"overTimeCard"_s);
    QQuickItem *months = harness.find(u"monthsCard"_s);
    EXPECT_EQ(months->y(), overTime->y());
    // The two cards share the row in the ratio 3 to 2.
    EXPECT_DOUBLE_EQ(overTime->width() / months->width(), 1.5);
    EXPECT_TRUE(shown(u"revenueLegend"_s)) << "net and gross in the actual source";
    root->setWidth(899);
    // The new layout may take a few frames, so the test waits until the cards have wrapped before
    // it looks at the charts below them.
    EXPECT_TRUE(ViewHarness::waitFor([&] { return customers->y() > monthly->y(); }));
    EXPECT_GT(months->y(), overTime->y());
}

TEST_F(AdminCharts, ASyncReportsItsPaymentsReloadsAndHoldsItsButtonMeanwhile)
{
    signIn();
    // This second model serves as a signal source alone. Its signal fires when the test emits it,
    // so the sync cannot go on by accident when the console under test reports a change of its
    // own.
    auto *held = new AdminDashboardModel(&snackBarHost);
    gate = held;
    AdminDashboardModel *dashboard = scriptedConsole(QJsonObject {{u"payments"_s, 3}});
    QQuickItem *root = load(QByteArrayLiteral("import Kirt\nAdminRevenueSection { width: 1000 }\n"), QSize(1040, 1200),
        {{u"dashboard"_s, QVariant::fromValue<QObject *>(dashboard)}});
    ASSERT_NE(root, nullptr);
    harness.click(harness.find(u"syncButton"_s));
    harness.settle();
    EXPECT_TRUE(dashboard->syncing());
    QQuickItem *button = harness.find(u"syncButton"_s);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(shown(u"outlinedSpinner"_s));
    // The second press hits the disabled button. The direct call after it bypasses the button and
    // so checks the model's own guard against a second sync.
    harness.click(button);
    dashboard->syncPayments();
    // Releases the waiting reply; until here the console has to stay in its syncing state.
    emit held->changed();
    ASSERT_TRUE(ViewHarness::waitFor([&] { return !dashboard->syncing(); }));
    harness.settle();
    ASSERT_EQ(snackBars.size(), 1) << "one sync for three presses";
    EXPECT_EQ(snackBars.first().at(0).toString(), u"Synced: 3 payments from Paddle."_s);
    EXPECT_EQ(snackBars.first().at(3).toInt(), 4000);
    EXPECT_EQ(loads, 1) << "everything loads again";
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(shown(u"outlinedSpinner"_s));
}

TEST_F(AdminCharts, ASyncWithoutRefundsSaysSoLongerAndABadReplyIsAFailure)
{
    signIn();
    AdminDashboardModel *refundless
        = scriptedConsole(QJsonObject {{u"payments"_s, 1}, {u"adjustments_error"_s, u"forbidden"_s}});
    testing::runTask(refundless->syncPaymentsTask());
    ASSERT_EQ(snackBars.size(), 1);
    EXPECT_EQ(snackBars.first().at(0).toString(),
        u"Synced: 1 payment. Paddle would not return refunds: the API key lacks read access to adjustments."_s);
    EXPECT_EQ(snackBars.first().at(3).toInt(), 10000);
    EXPECT_EQ(loads, 1);

    TextLookup::instance()->setGerman(true);
    // A fractional count is cut and not rounded, so 12.7 is reported as 12.
    AdminDashboardModel *many = scriptedConsole(QJsonObject {{u"payments"_s, 12.7}});
    testing::runTask(many->syncPaymentsTask());
    EXPECT_EQ(snackBars.last().at(0).toString(), u"Abgeglichen: 12 Zahlungen aus Paddle."_s);

    AdminDashboardModel *bad = scriptedConsole(QJsonObject {{u"payments"_s, u"lots"_s}});
    testing::runTask(bad->syncPaymentsTask());
    ASSERT_EQ(plainSnackBars.size(), 1);
    EXPECT_EQ(plainSnackBars.first().at(1).value<QColor>(), ThemeTokens::instance()->danger());
    // Two is the sum of the two successful syncs above, as the counter is shared by all consoles
    // of the test.
    EXPECT_EQ(loads, 2) << "no reload after a failure";
    EXPECT_FALSE(bad->syncing());
}

TEST_F(AdminCharts, AgainstTheLocalBackendTheSyncReportsTheMissingProvider)
{
    signIn();
    models.push_back(std::make_unique<AdminDashboardModel>());
    AdminDashboardModel *dashboard = models.back().get();
    // No loaders are set, so the sync goes through to the backend. The backend's error code itself
    // is the text shown.
    dashboard->setState(state.get());
    testing::runTask(dashboard->syncPaymentsTask());
    ASSERT_EQ(plainSnackBars.size(), 1);
    EXPECT_EQ(plainSnackBars.first().at(0).toString(), u"payment_provider_not_configured"_s);
    EXPECT_EQ(plainSnackBars.first().at(1).value<QColor>(), ThemeTokens::instance()->danger());
    EXPECT_FALSE(dashboard->syncing());
    EXPECT_TRUE(snackBars.isEmpty());
}

TEST_F(AdminCharts, TheConsoleShowsTheTrendsOnTheOverviewAndTheRevenueTab)
{
    signIn();
    // The reply is empty because this test starts no sync. The data is loaded before the view
    // exists, so the trends card must pick up metrics that are already there.
    AdminDashboardModel *dashboard = scriptedConsole({});
    testing::runTask(dashboard->loadData());
    QQuickItem *root = load(QByteArrayLiteral("import Kirt\nAdminDashboardSection {}\n"), QSize(1280, 900),
        {{u"dashboard"_s, QVariant::fromValue<QObject *>(dashboard)}});
    ASSERT_NE(root, nullptr);
    auto *trends = harness.find<AdminTrendsCardModel>(u"trendsModel"_s);
    ASSERT_NE(trends, nullptr);
    EXPECT_FALSE(trends->empty()) << "the console's metrics";
    harness.click(harness.find(u"adminTab_revenue"_s));
    harness.settle();
    EXPECT_TRUE(shown(u"revenueSection"_s));
    EXPECT_NE(harness.find<AdminRevenueSectionModel>(u"revenueModel"_s), nullptr);
}

// The trends card and the revenue tab in both themes and languages: with data, empty, and
// with a read-out open.
class AdminChartPictures : public AdminCharts, public ::testing::WithParamInterface<testing::Look> {};

TEST_P(AdminChartPictures, TrendsAndRevenue)
{
    look(GetParam());
    QQuickItem *root = load(QByteArrayLiteral("import QtQuick\nimport Kirt\nRectangle { color: Theme.page\n"
                                              "AdminTrendsCard { objectName: \"card\"; x: 20; y: 20; width: 1000 } }\n"),
        QSize(1040, 560));
    ASSERT_NE(root, nullptr);
    letFramesPass();
    harness.screenshot(u"admin-trends-empty-"_s + lookName);
    auto *trends = harness.find<AdminTrendsCardModel>(u"trendsModel"_s);
    trends->setMetrics(fixtureMetrics());
    trends->chooseRange(u"all"_s);
    letFramesPass();
    harness.screenshot(u"admin-trends-"_s + lookName);
    QQuickItem *usersChart = chartIn(u"usersPanel"_s);
    // With "all" the 60-day series is shown from index 10 on, which leaves 50 points. Point 20 of
    // those is index 30 of the series, 1 October 2026.
    harness.moveMouse(usersChart, QPointF(adminChartPointX(20, 50, usersChart->width()), 120));
    letFramesPass();
    EXPECT_TRUE(readoutOf(usersChart)->isVisible());
    harness.screenshot(u"admin-trends-readout-"_s + lookName);

    root = load(QByteArrayLiteral("import QtQuick\nimport Kirt\nRectangle { color: Theme.page\n"
                                  "AdminTrendsCard { x: 20; y: 20; width: 700 } }\n"),
        QSize(740, 1000));
    // The load replaced the scene and its model, so the model is looked up again and needs its
    // metrics anew. At a width of 700 the panels stack.
    harness.find<AdminTrendsCardModel>(u"trendsModel"_s)->setMetrics(fixtureMetrics());
    letFramesPass();
    harness.screenshot(u"admin-trends-narrow-"_s + lookName);

    const QByteArray revenue = QByteArrayLiteral("import QtQuick\nimport Kirt\nRectangle { color: Theme.page\n"
                                                 "AdminRevenueSection { x: 20; y: 20; width: 1240 } }\n");
    ASSERT_NE(load(revenue, QSize(1280, 860)), nullptr);
    letFramesPass();
    harness.screenshot(u"admin-revenue-empty-"_s + lookName);
    for (const bool actual : {false, true}) {
        // Loaded afresh for each source, so that no read-out from the round before is left open in
        // the next picture.
        ASSERT_NE(load(revenue, QSize(1280, 860)), nullptr);
        harness.find<AdminRevenueSectionModel>(u"revenueModel"_s)->setSummary(fixtureRevenue(actual));
        letFramesPass();
        QQuickItem *chart = harness.find(u"revenueChart"_s);
        harness.moveMouse(chart, QPointF(chart->width() - 30, 100));
        letFramesPass();
        EXPECT_TRUE(readoutOf(chart)->isVisible());
        harness.screenshot(u"admin-revenue-"_s + (actual ? u"actual-"_s : u"derived-"_s) + lookName);
    }
}

// Runs the pictures once per look, with the look's name as part of the test's name.
INSTANTIATE_TEST_SUITE_P(Admin, AdminChartPictures, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt
