// The account store against the real local backend: sign-up through the mailed link, guests,
// the codes the sign-in screen maps, the profile, the avatar and the deletion of an account.

#include "integrations/backend_errors.h"
#include "integrations/supabase_account_store.h"
#include "testing/auth_mail.h"
#include "testing/signed_in_backend.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::BackendUser;
using kirt::testing::mailedLink;
using kirt::testing::redirectOf;
using kirt::testing::SignedInBackend;

namespace kirt {
namespace {

const QString password = u"correct horse 7"_s;

// A missing body or one that is no JSON object gives an empty object, so a lookup in it yields
// undefined and the comparison fails without a crash.
QJsonObject bodyOf(const HttpRequest &request)
{
    return QJsonDocument::fromJson(request.body.value_or(QByteArray())).object();
}

class AccountStoreTest : public ::testing::Test {
protected:
    // Reads the session the client holds, without a request, so it shows what the client took over
    // from the auth service's answers. It needs a signed-in user, because session() is
    // dereferenced.
    QJsonObject metadata() const { return backend.client.session()->user.value(u"user_metadata"_s).toObject(); }
    QJsonObject preferencesRow()
    {
        // Asks the backend itself, so the tests see what was really stored. The query has no
        // filter and expects a single row.
        return backend.run(backend.client.from(u"user_preferences"_s).select(u"*"_s).fetchSingle());
    }
    // Follows the newest link mailed to the address back into the app.
    void openMailedLink(const QString &address)
    {
        // The mailed link leads to the backend, which redirects to the app's own link with a code;
        // the client then turns that code into a session.
        const QUrl deepLink = redirectOf(mailedLink(backend.server(), address));
        ASSERT_TRUE(deepLink.toString().startsWith(u"kirt://login-callback?code="_s))
            << qPrintable(deepLink.toString());
        ASSERT_TRUE(backend.run(backend.client.handleIncomingLink(deepLink)));
    }

    // Declared before the store, which is built from its client and coordinator and must be
    // destroyed before them.
    SignedInBackend backend;
    SupabaseAccountStore store {&backend.client, backend.sync.get()};
};

TEST_F(AccountStoreTest, ASignUpIsConfirmedThroughTheMailedLink)
{
    // The fixture starts signed in; without this, the checks below for a missing session would
    // meet the old one.
    backend.run(store.signOut());
    const QString address = u"new.user@example.com"_s;
    const AuthResponse answer = backend.run(store.signUp(address, password, u"de"_s, true));
    EXPECT_FALSE(answer.session.has_value());
    EXPECT_FALSE(backend.client.hasSession());
    const QList<HttpRequest> sent = backend.takeRequests("POST", u"/auth/v1/signup"_s);
    ASSERT_EQ(sent.size(), 1);
    // The redirect address is percent-encoded inside the query: ":" becomes %3A and each "/"
    // becomes %2F.
    EXPECT_EQ(sent.first().query, u"redirect_to=kirt%3A%2F%2Flogin-callback"_s);
    EXPECT_EQ(
        bodyOf(sent.first()).value(u"data"_s), (QJsonObject {{u"language"_s, u"de"_s}, {u"update_mails"_s, true}}));

    // Even with the right password an unconfirmed address is refused, with a code of its own that
    // differs from the one for wrong credentials.
    EXPECT_EQ(backend.authErrorCode(store.signIn(address, password)), u"email_not_confirmed"_s);
    openMailedLink(address);
    ASSERT_TRUE(backend.client.hasSession());
    EXPECT_EQ(backend.client.session()->email(), address);
    // The language sent as sign-up data has become part of the user's metadata.
    EXPECT_EQ(metadata().value(u"language"_s), u"de"_s);

    // The link alone opened the first session, so signing in again is what proves that the
    // password from the sign-up was kept.
    backend.run(store.signOut());
    EXPECT_FALSE(backend.client.hasSession());
    EXPECT_TRUE(backend.run(store.signIn(address, password)).session.has_value());
}

// The subject of the newest mail to the address, as the backend's outbox holds it.
QString mailedSubject(testing::LocalBackend &server, const QString &address)
{
    const QJsonArray mails = server.outbox();
    // New mails are at the end of the outbox, so the search runs backwards and the first match is
    // the newest. Without a match the subject is empty, which fails the comparisons below.
    for (qsizetype i = mails.size() - 1; i >= 0; --i) {
        const QJsonObject mail = mails[i].toObject();
        if (mail.value(u"to"_s).toString().compare(address, Qt::CaseInsensitive) == 0)
            return mail.value(u"subject"_s).toString();
    }
    return {};
}

// Sign-up and reset mails speak the language the app shows; a reset sent without one falls
// back to the language stored with the account.
TEST_F(AccountStoreTest, MailsAreWrittenInTheLanguageOfTheApp)
{
    backend.run(store.signOut());
    const QString germanSignUp = u"neu@example.com"_s;
    const QString englishSignUp = u"new@example.com"_s;
    backend.run(store.signUp(germanSignUp, password, u"de"_s, false));
    backend.run(store.signUp(englishSignUp, password, u"en"_s, false));
    EXPECT_EQ(mailedSubject(backend.server(), germanSignUp), u"Bestätige dein Kirt-Konto"_s);
    EXPECT_EQ(mailedSubject(backend.server(), englishSignUp), u"Confirm your Kirt account"_s);

    const QString storedEnglish = u"stored.english@example.com"_s;
    const QString storedGerman = u"stored.german@example.com"_s;
    // These accounts are created directly on the server, so their language comes from the metadata
    // given here and not from a sign-up.
    backend.server().createUser(storedEnglish, {{u"user_metadata"_s, QJsonObject {{u"language"_s, u"en"_s}}}});
    backend.server().createUser(storedGerman, {{u"user_metadata"_s, QJsonObject {{u"language"_s, u"de"_s}}}});
    backend.requests.clear();
    // The account has English stored and the call asks for German, so a German subject can only
    // come from the request.
    backend.run(store.resetPasswordForEmail(storedEnglish, u"de"_s));
    const QList<HttpRequest> sent = backend.takeRequests("POST", u"/auth/v1/recover"_s);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(bodyOf(sent.first()).value(u"data"_s), (QJsonObject {{u"language"_s, u"de"_s}}));
    EXPECT_EQ(mailedSubject(backend.server(), storedEnglish), u"Dein Kirt-Passwort zurücksetzen"_s);
    // No language is passed this time, so the German subject can only come from the account's
    // metadata.
    backend.run(store.resetPasswordForEmail(storedGerman));
    EXPECT_EQ(mailedSubject(backend.server(), storedGerman), u"Dein Kirt-Passwort zurücksetzen"_s);
    // The newest mail is the reset just sent, so this checks that the body is in German like the
    // subject.
    const QJsonArray mails = backend.server().outbox();
    EXPECT_TRUE(mails.last().toObject().value(u"body"_s).toString().contains(u"wählst du ein neues Passwort"_s));
}

TEST_F(AccountStoreTest, FailuresCarryTheCodesTheSignInScreenMaps)
{
    // Starting signed out lets the last check show that none of these calls opened a session.
    backend.run(store.signOut());
    EXPECT_EQ(backend.authErrorCode(store.signIn(backend.user.email, u"wrong password"_s)), u"invalid_credentials"_s);
    EXPECT_EQ(
        backend.authErrorCode(store.signUp(u"short@example.com"_s, u"short"_s, u"en"_s, false)), u"weak_password"_s);
    EXPECT_EQ(
        backend.authErrorCode(store.signUp(u"not an address"_s, password, u"en"_s, false)), u"email_address_invalid"_s);
    // The local backend has this provider switched off, so the placeholder token is enough to get
    // the code.
    EXPECT_EQ(backend.authErrorCode(store.signInWithGoogleIdToken(u"token"_s, u"nonce"_s)), u"provider_disabled"_s);
    // Mails about unknown addresses are sent without telling so.
    EXPECT_EQ(backend.authErrorCode(store.resetPasswordForEmail(u"nobody@example.com"_s)), QString());
    EXPECT_FALSE(backend.client.hasSession());
}

TEST_F(AccountStoreTest, AGuestKeepsItsAccountWhenItAddsAnAddress)
{
    backend.run(store.signOut());
    backend.run(store.signInAsGuest());
    ASSERT_TRUE(backend.client.isAnonymousSession());
    // Kept for comparison: the same id after the link and after a fresh sign-in proves that the
    // guest account was converted, not replaced.
    const QString guestId = backend.client.userId();

    const QString address = u"former.guest@example.com"_s;
    backend.run(store.linkGuestEmail(address, u"en"_s));
    // The flag is set as soon as the link is requested, before the address is confirmed.
    EXPECT_EQ(metadata().value(u"needs_password"_s), true);
    openMailedLink(address);
    EXPECT_EQ(backend.client.userId(), guestId);
    EXPECT_FALSE(backend.client.isAnonymousSession());

    // Comes after the link has been opened, when the account has its address; the request clears
    // needs_password and sets has_password.
    backend.run(store.setPasswordAfterGuestLink(password));
    EXPECT_EQ(metadata().value(u"needs_password"_s), false);
    EXPECT_EQ(metadata().value(u"has_password"_s), true);
    backend.run(store.signOut());
    // Signing in with address and password reaches the former guest's account, so both now belong
    // to it.
    EXPECT_EQ(backend.run(store.signIn(address, password)).session->userId(), guestId);
}

TEST_F(AccountStoreTest, TheProfileNameGoesToTheMetadataAndThePreferences)
{
    // The three cases that must not send an address: none given, an empty one, and the one the
    // account already has.
    for (const std::optional<QString> &address :
        {std::optional<QString>(), std::optional<QString>(u""_s), std::optional<QString>(backend.user.email)}) {
        // Clears the requests of the previous round, so that exactly one update is counted in
        // each.
        backend.requests.clear();
        backend.run(store.updateAccountData(u"Ada"_s, address));
        const QList<HttpRequest> sent = backend.takeRequests("PUT", u"/auth/v1/user"_s);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_FALSE(bodyOf(sent.first()).contains(u"email"_s));
    }
    for (const QString &key : {u"display_name"_s, u"name"_s, u"full_name"_s})
        EXPECT_EQ(metadata().value(key), u"Ada"_s);
    EXPECT_EQ(preferencesRow().value(u"display_name"_s), u"Ada"_s);
    // A new address waits for its confirmation mail.
    const QJsonObject user = backend.run(store.updateAccountData(u"Ada"_s, u"ada.new@example.com"_s));
    // value(0) gives an empty request when none was recorded, so a missing request fails the
    // comparison without reading past the list.
    EXPECT_EQ(bodyOf(backend.takeRequests("PUT", u"/auth/v1/user"_s).value(0)).value(u"email"_s),
        u"ada.new@example.com"_s);
    // Until the confirmation the new address stands in new_email, while email keeps the old one.
    EXPECT_EQ(user.value(u"new_email"_s), u"ada.new@example.com"_s);
    EXPECT_EQ(user.value(u"email"_s), backend.user.email);

    backend.run(store.updatePassword(u"another horse 8"_s));
    EXPECT_EQ(metadata().value(u"has_password"_s), true);
    EXPECT_EQ(backend.authErrorCode(store.updatePassword(u"tiny"_s)), u"weak_password"_s);

    backend.run(store.signOut());
    // Both calls look for the user before their first request, so they fail with the store's own
    // code and nothing is sent.
    EXPECT_EQ(backend.authErrorCode(store.updateAccountData(u"Ada"_s, std::nullopt)), u"not_signed_in"_s);
    EXPECT_EQ(backend.authErrorCode(store.uploadAvatar("x", u"me.png"_s, {})), u"not_signed_in"_s);
}

struct AvatarNameCase {
    const char16_t *fileName;
    const char16_t *extension;
    const char16_t *contentType;
};

// Needs no backend, because both methods are static. "a.b.WebP" shows that the last dot counts,
// "odd." that an empty extension is kept, and "y.heic" that an unknown extension stays in the name
// while its type falls back to JPEG.
TEST(AvatarNames, ExtensionAndTypeComeFromTheFileName)
{
    for (const AvatarNameCase &c :
        {AvatarNameCase {u"Me.PNG", u"png", u"image/png"}, AvatarNameCase {u"photo", u"jpg", u"image/jpeg"},
            AvatarNameCase {u"odd.", u"", u"image/jpeg"}, AvatarNameCase {u"a.b.WebP", u"webp", u"image/webp"},
            AvatarNameCase {u"x.gif", u"gif", u"image/gif"}, AvatarNameCase {u"y.heic", u"heic", u"image/jpeg"}}) {
        const QString extension = SupabaseAccountStore::avatarExtension(QString::fromUtf16(c.fileName));
        EXPECT_EQ(extension, QString::fromUtf16(c.extension));
        EXPECT_EQ(SupabaseAccountStore::avatarContentType(extension), QString::fromUtf16(c.contentType));
    }
}

TEST_F(AccountStoreTest, AnAvatarIsStoredSignedAndRemoved)
{
    // The first byte is not valid UTF-8 on its own, so a transfer that treated the picture as text
    // would change it and fail the comparisons.
    const QByteArray picture("\x89PNG picture bytes");
    // With no content type given, the store derives it from the extension, here "png" after
    // lower-casing.
    const QString address = backend.run(store.uploadAvatar(picture, u"Me.PNG"_s, {}));
    const QString path = preferencesRow().value(u"avatar_path"_s).toString();
    // The path starts with the user's id as its folder; the number after "avatar_" is the upload
    // time and is not checked.
    EXPECT_TRUE(path.startsWith(backend.user.id + u"/avatar_"_s));
    EXPECT_TRUE(path.endsWith(u".png"_s));
    EXPECT_EQ(metadata().value(u"avatar_path"_s), path);
    EXPECT_EQ(backend.run(backend.client.downloadSigned(QUrl(address))), picture);

    const std::optional<QString> renewed = backend.run(store.getAvatarSignedUrl(path));
    ASSERT_TRUE(renewed.has_value());
    EXPECT_EQ(backend.run(backend.client.downloadSigned(QUrl(*renewed))), picture);
    // The address lives an hour, not a year.
    const QJsonObject signRequest
        = bodyOf(backend.takeRequests("POST", u"/storage/v1/object/sign/avatars/"_s + path).value(0));
    // The same number as avatarUrlSeconds, written out so that a change of the constant shows up
    // here.
    EXPECT_EQ(signRequest.value(u"expiresIn"_s), QJsonValue(3600));

    // Emptied so that the last check of this block proves that neither a web address nor an empty
    // reference causes a request.
    backend.requests.clear();
    EXPECT_EQ(backend.run(store.getAvatarSignedUrl(u"https://example.com/me.png"_s)), u"https://example.com/me.png"_s);
    EXPECT_EQ(backend.run(store.getAvatarSignedUrl({})), std::nullopt);
    EXPECT_TRUE(backend.requests.isEmpty());

    backend.run(store.removeAvatar(path));
    EXPECT_EQ(backend.run(store.getAvatarSignedUrl(path)), std::nullopt); // the object is gone
    EXPECT_TRUE(preferencesRow().value(u"avatar_path"_s).isNull());
    // The key has to stay with an explicit null: the store clears the path by writing null, not by
    // leaving the key out.
    EXPECT_TRUE(metadata().contains(u"avatar_path"_s));
    EXPECT_TRUE(metadata().value(u"avatar_path"_s).isNull());

    // A web address is never removed from storage, but the reference still goes.
    backend.run(store.uploadAvatar(picture, u"again.jpg"_s, u"image/jpeg"_s));
    // Drops the DELETE recorded by the first removal, which the check below would otherwise find.
    backend.requests.clear();
    backend.run(store.removeAvatar(u"https://example.com/me.png"_s));
    EXPECT_TRUE(backend.takeRequests("DELETE", u"/storage/v1/object/avatars"_s).isEmpty());
    EXPECT_TRUE(preferencesRow().value(u"avatar_path"_s).isNull());
}

TEST_F(AccountStoreTest, TheAdminRightIsTheBackendsAnswer)
{
    // The user of the fixture has no such right, so the first answer is false; the same store
    // answers true once another user is signed in.
    EXPECT_FALSE(backend.run(store.isAdmin()));
    const BackendUser admin = backend.server().createUser({}, {{u"admin"_s, true}});
    backend.run(store.signIn(admin.email, admin.password));
    EXPECT_TRUE(backend.run(store.isAdmin()));
}

TEST_F(AccountStoreTest, AFailedDeletionKeepsTheAccountItsPictureAndTheSession)
{
    const QByteArray picture("picture");
    backend.run(store.uploadAvatar(picture, u"me.png"_s, {}));
    const QString path = preferencesRow().value(u"avatar_path"_s).toString();

    // With the server stopped, the deletion request cannot reach the backend, which stands for a
    // deletion that fails before anything is removed.
    backend.server().stop();
    EXPECT_THROW(backend.run(store.deleteAccount()), BackendFailure);
    ASSERT_TRUE(backend.server().start());
    EXPECT_TRUE(backend.client.hasSession());
    // A new address can be signed and the picture loaded, so the account, its session and the
    // stored object all outlived the failure and the restart.
    const std::optional<QString> address = backend.run(store.getAvatarSignedUrl(path));
    ASSERT_TRUE(address.has_value());
    EXPECT_EQ(backend.run(backend.client.downloadSigned(QUrl(*address))), picture);

    backend.run(store.deleteAccount());
    EXPECT_FALSE(backend.client.hasSession());
    // The address was signed just before and is still within its hour, so the failure means that
    // the picture is gone, not that the address ran out.
    EXPECT_THROW(backend.run(backend.client.downloadSigned(QUrl(*address))), BackendFailure);
    // A deleted account gets the same code as a wrong password.
    EXPECT_EQ(backend.authErrorCode(store.signIn(backend.user.email, backend.user.password)), u"invalid_credentials"_s);
}

} // namespace
} // namespace kirt
