// The account table must keep up with typing over a large user base: one keystroke filters
// the accounts by name and address and sorts what is left (goal: under 10 ms over 10,000
// accounts), for the costliest column (names) and a date column.

#include "components/admin/admin_user_table_values.h"
#include "models/admin_user.h"

#include <benchmark/benchmark.h>

#include <QStringList>

namespace kirt {
namespace {

using namespace Qt::StringLiterals;

QList<AdminUser> accounts(int count)
{
    const QStringList first {u"Anna"_s, u"Bert"_s, u"Carla"_s, u"Dieter"_s, u"Emma"_s, u"Felix"_s, u"Greta"_s,
        u"Hannes"_s, u"Ida"_s, u"Jonas"_s, u"Klara"_s, u"Lukas"_s};
    const QStringList last {u"Berg"_s, u"Sommer"_s, u"Falk"_s, u"Winter"_s, u"Krüger"_s, u"Lang"_s, u"Meier"_s};
    const QDateTime start(QDate(2024, 1, 1), QTime(8, 0));
    QList<AdminUser> users;
    users.reserve(count);
    for (int i = 0; i < count; ++i) {
        AdminUser user;
        user.id = u"user-"_s + QString::number(i);
        // Every seventh account has no name and is sorted by its address.
        if (i % 7 != 0)
            user.name = first[(i * 5) % first.size()] + u' ' + last[(i * 3) % last.size()];
        user.email = first[i % first.size()].toLower() + u'.' + QString::number(i) + u"@example.com"_s;
        user.emailConfirmed = i % 4 != 0;
        user.createdAt = start.addSecs(qint64(i) * 3571);
        if (i % 5 != 0)
            user.lastActiveAt = start.addSecs(qint64((i * 7919) % count) * 3600);
        user.totalNodes = (i * 37) % 900;
        users.append(user);
    }
    return users;
}

// One operator typing a name, one query per keystroke, then clearing the field.
const QStringList typed {u"k"_s, u"kl"_s, u"kla"_s, u"klar"_s, u"klara"_s, u"klara "_s, u"klara b"_s, u""_s};

void keystrokes(benchmark::State &state, const QString &column)
{
    const QList<AdminUser> users = accounts(int(state.range(0)));
    qsizetype shown = 0;
    qsizetype i = 0;
    for (auto _ : state) {
        const QList<AdminUser> visible = adminVisibleUsers(users, typed[i++ % typed.size()], column, true);
        shown += visible.size();
        benchmark::DoNotOptimize(visible);
    }
    state.counters["accounts"] = double(state.range(0));
    state.counters["shown_per_keystroke"] = benchmark::Counter(double(shown), benchmark::Counter::kAvgIterations);
}

void BM_AdminUserSearchSortedByName(benchmark::State &state)
{
    keystrokes(state, u"name"_s);
}
BENCHMARK(BM_AdminUserSearchSortedByName)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_AdminUserSearchSortedByLastActive(benchmark::State &state)
{
    keystrokes(state, u"last_active"_s);
}
BENCHMARK(BM_AdminUserSearchSortedByLastActive)->Arg(10000)->Unit(benchmark::kMillisecond);

// Clearing the field shows everyone: the whole list sorted.
void BM_AdminUserSortAllByName(benchmark::State &state)
{
    const QList<AdminUser> users = accounts(int(state.range(0)));
    for (auto _ : state) {
        const QList<AdminUser> visible = adminVisibleUsers(users, {}, u"name"_s, false);
        benchmark::DoNotOptimize(visible);
    }
}
BENCHMARK(BM_AdminUserSortAllByName)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kirt
