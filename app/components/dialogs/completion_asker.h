#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

struct Node;

// A yes/no question in the app's question form: icon and title, body, then the "no" button and
// the filled "yes" button at the bottom right.
struct YesNoQuestion {
    QString icon;
    QColor iconColor;
    QString title;
    QString body;
    QString noLabel;
    QString yesLabel;
    // The "no" button deletes something and is drawn in the danger colour.
    bool noIsDanger = false;
};

// What the partial-done dialog answers: minutes worked, the effort left (none: unchanged), the
// note (none when blank) and the day to continue on (local midnight).
struct PartialDoneResult {
    qint64 workedMin = 30;
    std::optional<qint64> remainingMin;
    std::optional<QString> note;
    std::optional<QDateTime> nextDate;

    friend bool operator==(const PartialDoneResult &, const PartialDoneResult &) = default;
};

// The three ways the postpone dialog offers.
enum class PostponeChoice { OneDay, TwoDays, PickDate };

// The days a work-on date picker offers, the day it starts on and its help line.
struct WorkOnPickRange {
    QDate first;
    QDate start;
    QDate last;
    QString help;

    friend bool operator==(const WorkOnPickRange &, const WorkOnPickRange &) = default;
};

// Shows the completion dialogs and hands back the user's answers. The dialog host on the home
// page is the app's one; tests script the answers. Every answer is empty when the dialog was
// dismissed (a tap outside, Escape, the close button).
class CompletionAsker {
public:
    virtual ~CompletionAsker();

    virtual QCoro::Task<std::optional<bool>> ask(YesNoQuestion question) = 0;
    virtual QCoro::Task<std::optional<PartialDoneResult>> askPartialDone(Node node) = 0;
    virtual QCoro::Task<std::optional<PostponeChoice>> askPostpone(Node node) = 0;
    virtual QCoro::Task<std::optional<QDate>> pickDate(WorkOnPickRange range) = 0;

    // The asker the flows use when they are given none: the mounted dialog host, or null.
    static CompletionAsker *current();
    static void setCurrent(CompletionAsker *asker);
    static void clearCurrent(CompletionAsker *asker);
};

} // namespace kirt
