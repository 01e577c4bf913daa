/*
 * Times filterInboxMessages over made-up messages, built once outside the timed loop, for a search
 * that finds few of them and one that finds many.
 */
#include "inbox_filter.h"

#include "models/email_message.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// The inbox narrowed by a search over 5,000 cached messages, as every keystroke does.
void BM_FilterInboxBySearch(benchmark::State &state)
{
    QList<EmailMessage> messages;
    for (int i = 0; i < 5000; ++i) {
        EmailMessage message;
        message.id = QString::number(i);
        message.accountId = i % 3 == 0 ? u"work"_s : u"home"_s;
        message.subject = u"Weekly status update number "_s + QString::number(i) + u" for the team"_s;
        message.senderName = u"Sender "_s + QString::number(i % 97);
        message.senderEmail = u"sender"_s + QString::number(i % 97) + u"@example.org"_s;
        message.snippet = u"Hello everyone, here are the figures of this week and the plans for the next one."_s;
        // Every 250th snippet holds the word, so "invoice" finds 20 messages, and the other 4,980
        // are searched through all four fields.
        if (i % 250 == 0)
            message.snippet += u" The Invoice is attached."_s;
        messages.append(message);
    }
    // "sender 4" matches the sender numbers 4 and 40 to 49, which makes 572 messages.
    const QString search = QString::fromStdString(state.range(0) == 0 ? "invoice" : "sender 4");
    qsizetype found = 0;
    for (auto _ : state) {
        const QList<EmailMessage> shown = filterInboxMessages(messages, QString(), search);
        found = shown.size();
        // Keeps the compiler from dropping work whose result the loop does not use.
        benchmark::DoNotOptimize(found);
    }
    // Reports the hits beside the time, so a change in what matches shows up too.
    state.counters["found"] = double(found);
}
BENCHMARK(BM_FilterInboxBySearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kirt
