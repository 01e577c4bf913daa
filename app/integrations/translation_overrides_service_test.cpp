// The operators' text overrides against the real local backend and the real text table.

#include "app_translations.h"
#include "integrations/backend_errors.h"
#include "integrations/translation_overrides_service.h"
#include "testing/signed_in_backend.h"
#include "testing/unreachable_backend.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::BackendReply;
using kirt::testing::SignedInBackend;

namespace kirt {
namespace {

// Built-in texts the cases lean on: "Today, {time}" / "Heute, {time}" and
// "Every {interval} {unit}".
const QString todayKey = u"stamp_today"_s;
const QString everyKey = u"recurrence_utils_every"_s;

QJsonObject row(const QString &key, const QString &lang, const QString &value, const QString &base = {})
{
    return {{u"key"_s, key}, {u"lang"_s, lang}, {u"value"_s, value}, {u"base_value"_s, base}};
}

QString listText(const QJsonArray &rows)
{
    return QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact));
}

class TranslationOverridesServiceTest : public ::testing::Test {
protected:
    ~TranslationOverridesServiceTest() override { AppTranslations::overrides = {}; }

    QJsonArray backendRows() { return backend.rows(u"translation_overrides?select=key,lang,value,base_value"_s); }

    SignedInBackend backend;
};

TEST_F(TranslationOverridesServiceTest, KeptRowsAreListedButShownOnlyWhenTheyKeepThePlaceholders)
{
    backend.prefs.setString(TranslationOverridesService::cacheKey,
        listText({row(todayKey, u"en"_s, u"Now, {time} at {place}"_s),        // adds a placeholder
            row(everyKey, u"en"_s, u"{unit}: each {interval}, {interval}"_s), // reordered and repeated
            row(u"no_such_key"_s, u"en"_s, u"Ghost"_s), row(todayKey, u"de"_s, u"Erst {time}"_s),
            row(todayKey, u"de"_s, u"Zuletzt {time}"_s), u"not a row"_s}));
    BackendClient offline(BackendClient::Options {{kirt::testing::unreachableBackendAddress(), u"key"_s}});
    TranslationOverridesService service(&offline);
    service.start(backend.prefs);

    EXPECT_EQ(service.revision(), 1);
    EXPECT_EQ(service.rows().size(), 5);
    EXPECT_EQ(AppTranslations::get(todayKey, u"en"_s), u"Today, {time}"_s);
    EXPECT_EQ(AppTranslations::get(everyKey, u"en"_s), u"{unit}: each {interval}, {interval}"_s);
    EXPECT_EQ(AppTranslations::get(u"no_such_key"_s, u"en"_s), u"no_such_key"_s);
    EXPECT_EQ(AppTranslations::get(todayKey, u"de"_s), u"Zuletzt {time}"_s); // the later row wins
    EXPECT_EQ(service.find(todayKey, u"de"_s)->value, u"Erst {time}"_s);     // find gives the first

    // The backend cannot be reached: the kept rows stay in force.
    backend.run(service.refresh());
    EXPECT_EQ(service.rows().size(), 5);
    EXPECT_EQ(AppTranslations::get(todayKey, u"de"_s), u"Zuletzt {time}"_s);
}

TEST_F(TranslationOverridesServiceTest, UnreadableKeptRowsInstallNothing)
{
    BackendClient offline(BackendClient::Options {{kirt::testing::unreachableBackendAddress(), u"key"_s}});
    for (const QString &kept : {u"[{"_s, u"{\"key\":\"stamp_today\"}"_s, QString()}) {
        backend.prefs.setString(TranslationOverridesService::cacheKey, kept);
        TranslationOverridesService service(&offline);
        service.start(backend.prefs);
        EXPECT_TRUE(service.rows().isEmpty());
        EXPECT_TRUE(AppTranslations::overrides.isEmpty());
        backend.run(service.refresh());
    }
}

TEST_F(TranslationOverridesServiceTest, AdminSavesAndResetsTexts)
{
    const auto adminClient = backend.signInAdmin();
    TranslationOverridesService service(adminClient.get());
    service.start(backend.prefs);
    backend.run(service.refresh());
    // The refresh that start began may land later still; the saves are counted after it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.revision() == 2; }, 10000));
    QSignalSpy revisions(&service, &TranslationOverridesService::revisionChanged);

    backend.run(service.save(todayKey, u"en"_s, u"Right now, {time}"_s));
    EXPECT_EQ(AppTranslations::get(todayKey, u"en"_s), u"Right now, {time}"_s);
    EXPECT_EQ(backendRows(), (QJsonArray {row(todayKey, u"en"_s, u"Right now, {time}"_s, u"Today, {time}"_s)}));
    // A second save replaces the row; the kept copy follows.
    backend.run(service.save(todayKey, u"en"_s, u"Just now, {time}"_s));
    EXPECT_EQ(service.rows(), (QList<TextOverride> {{todayKey, u"en"_s, u"Just now, {time}"_s, u"Today, {time}"_s}}));
    EXPECT_EQ(
        TranslationOverridesService::parse(
            QJsonDocument::fromJson(backend.prefs.getString(TranslationOverridesService::cacheKey)->toUtf8()).array()),
        service.rows());

    // Saving the built-in text deletes the row instead of storing it.
    backend.run(service.save(todayKey, u"en"_s, u"Today, {time}"_s));
    EXPECT_TRUE(backendRows().isEmpty());
    EXPECT_TRUE(service.rows().isEmpty());
    EXPECT_EQ(AppTranslations::get(todayKey, u"en"_s), u"Today, {time}"_s);
    EXPECT_EQ(revisions.size(), 3);
}

TEST_F(TranslationOverridesServiceTest, NonAdminWritesAreRefusedAndChangeNothing)
{
    TranslationOverridesService service(&backend.client);
    service.start(backend.prefs);
    backend.run(service.refresh());
    // The refresh that start began applies too, whenever it lands; the refused writes are
    // judged after both.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.revision() == 2; }, 10000));
    const int revision = service.revision();
    try {
        backend.run(service.save(todayKey, u"en"_s, u"Hijacked, {time}"_s));
        ADD_FAILURE() << "the save was not refused";
    } catch (const BackendError &error) {
        EXPECT_EQ(error.code(), u"42501"_s);
        EXPECT_EQ(error.message(), u"admin_required"_s);
    }
    EXPECT_THROW(backend.run(service.remove(todayKey, u"en"_s)), BackendError);
    EXPECT_EQ(service.revision(), revision);
    EXPECT_TRUE(service.rows().isEmpty());
    EXPECT_EQ(AppTranslations::get(todayKey, u"en"_s), u"Today, {time}"_s);
    EXPECT_TRUE(backendRows().isEmpty());
}

TEST_F(TranslationOverridesServiceTest, RemoveRedundantDeletesOnlyOverridesEqualToTheBuiltInText)
{
    const auto adminClient = backend.signInAdmin();
    // Written as another admin's console would have: one now equal to the built-in text, one
    // whose base is out of date, one for a key that no longer exists, one that still applies.
    const BackendReply seeded = backend.server().post(u"/rest/v1/translation_overrides"_s,
        QJsonArray {row(todayKey, u"en"_s, u"Today, {time}"_s, u"Today at {time}"_s),
            row(todayKey, u"de"_s, u"Heute um {time}"_s, u"Heute {time}"_s), row(u"gone_key"_s, u"en"_s, u"Gone"_s),
            row(everyKey, u"en"_s, u"Each {interval} {unit}"_s, u"Every {interval} {unit}"_s)},
        adminClient->session()->accessToken);
    ASSERT_EQ(seeded.status, 201) << seeded.body.toStdString();

    TranslationOverridesService service(adminClient.get());
    backend.run(service.refresh());
    ASSERT_EQ(service.rows().size(), 4);
    EXPECT_EQ(backend.run(service.removeRedundant()), 1);
    EXPECT_EQ(service.rows().size(), 3);
    EXPECT_FALSE(service.find(todayKey, u"en"_s));
    EXPECT_EQ(backendRows().size(), 3);
    EXPECT_EQ(backend.run(service.removeRedundant()), 0);
}

TEST_F(TranslationOverridesServiceTest, RevisionRisesOnEveryApplyAndRebuild)
{
    TranslationOverridesService service(&backend.client);
    QSignalSpy revisions(&service, &TranslationOverridesService::revisionChanged);
    service.start(backend.prefs); // nothing kept: nothing applied yet
    EXPECT_EQ(service.revision(), 0);
    backend.run(service.refresh());
    backend.run(service.refresh());
    service.requestRebuild();
    backend.run(service.refresh());
    // The refresh that start began applies too, whenever it lands: on a busy machine that may
    // be after the others.
    EXPECT_TRUE(backend.waitUntil([&] { return service.revision() >= 5; }));
    EXPECT_EQ(service.revision(), 5);
    EXPECT_EQ(revisions.size(), service.revision());
    EXPECT_EQ(revisions.last().first().toInt(), service.revision());

    QSignalSpy editModes(&service, &TranslationOverridesService::editModeChanged);
    service.setEditMode(true);
    service.setEditMode(true);
    EXPECT_TRUE(service.editMode());
    EXPECT_EQ(editModes.size(), 1);
}

} // namespace
} // namespace kirt
