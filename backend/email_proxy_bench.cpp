// One inbox fetch of the mail proxy: a window of 100 messages out of a mailbox of 5,000, from
// Dovecot on loopback through the real backend over HTTP. Each run sends no known ids, so all
// 100 messages are downloaded and read.

#include "testing/backend_fixture.h"
#include "testing/imap_server.h"
#include "testing/mail_samples.h"

#include <QJsonArray>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

void BM_FetchInboxWindowOf100From5000(benchmark::State &state)
{
    namespace mail = kirt::testing::mail;
    kirt::testing::ImapServer imap;
    if (!imap.start()) {
        state.SkipWithError("the IMAP server did not start");
        return;
    }
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1767225600);
    for (int i = 0; i < 5000; ++i) {
        mail::Sample sample;
        sample.subject = "=?UTF-8?Q?Nachricht_=C3=BC_" + QByteArray::number(i) + "?=";
        sample.plain = u"Guten Tag,\nhier ist Nachricht %1 mit etwas Text, damit der Ausschnitt etwas zu tun hat.\n"_s.arg(i).repeated(4);
        sample.quotedPrintable = i % 2 == 0;
        imap.deliver(mail::compose(sample), start.addSecs(i * 60));
    }
    kirt::testing::LocalBackend backend(QJsonObject {{u"proxy.extra_ca_file"_s, imap.certificateFile()}});
    if (!backend.start()) {
        state.SkipWithError("the backend did not start");
        return;
    }
    const kirt::testing::BackendUser user = backend.createUser();
    backend.post(u"/rest/v1/email_accounts"_s,
        QJsonObject {{u"id"_s, u"bench"_s}, {u"workspace_id"_s, backend.personalWorkspace(user)}, {u"name"_s, u"Bench"_s},
            {u"email_address"_s, u"alice@example.org"_s}, {u"server_host"_s, u"localhost"_s},
            {u"server_port"_s, imap.tlsPort()}, {u"use_ssl"_s, true}, {u"username"_s, imap.user()}},
        user.accessToken);
    backend.rpc(u"set_account_secret"_s,
        {{u"p_kind"_s, u"email"_s}, {u"p_account_id"_s, u"bench"_s}, {u"p_secret"_s, imap.password()}}, user.accessToken);
    const QJsonObject body {{u"action"_s, u"fetch_inbox"_s}, {u"accountId"_s, u"bench"_s}, {u"limit"_s, 100},
        {u"knownIds"_s, QJsonArray {}}};
    // The server indexes a fresh mailbox on first sight; that is not the fetch being measured.
    backend.post(u"/functions/v1/email-proxy"_s, body, user.accessToken);
    for (auto _ : state) {
        const kirt::testing::BackendReply reply = backend.post(u"/functions/v1/email-proxy"_s, body, user.accessToken);
        if (reply.object()[u"messages"_s].toArray().size() != 100) {
            state.SkipWithError("the window did not hold 100 messages");
            return;
        }
    }
}
BENCHMARK(BM_FetchInboxWindowOf100From5000)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
