// Feeds arbitrary JSON to the record readers other than the node's. The first byte picks the
// reader, the rest is the row (or an array of rows). A record that reads must write a row
// that reads back and writes the same row again (rows written for inserts carry fewer fields
// than they read), and the ordered export text must be JSON that reads back to the same value.
#include "models/app_announcement.h"
#include "models/calendar_account.h"
#include "models/calendar_event_item.h"
#include "models/calendar_series_rule.h"
#include "models/edge.h"
#include "models/email_account.h"
#include "models/email_attachment.h"
#include "models/email_link.h"
#include "models/email_message.h"
#include "models/google_connection.h"
#include "models/inbound_phone_link.h"
#include "models/inbound_token.h"
#include "models/m365_connection.h"
#include "models/maintenance_notice.h"
#include "models/meeting.h"
#include "models/node_comment.h"
#include "models/project.h"
#include "models/row_codec.h"
#include "models/tag.h"
#include "models/text_override.h"
#include "models/workspace.h"
#include "models/workspace_account_link.h"
#include "support/clock.h"
#include "support/ordered_json.h"
#include "testing/fuzz_check.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdlib>
#include <optional>

using kirt::testing::check;

namespace {

template<typename T> std::optional<T> read(const QJsonObject &row)
{
    try {
        return T::fromJson(row);
    } catch (const kirt::RowTypeError &) {
        return std::nullopt;
    }
}

// Readers that fall back to the moment of reading see one fixed moment, so that two reads of
// one row can be compared.
class FixedClock final : public kirt::Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2025, 3, 5), QTime(9, 30)); }
    qint64 epochMicros() const override { return now().toMSecsSinceEpoch() * 1000; }
    kirt::ClockTimer *createTimer(QObject *) override { std::abort(); }
};

// The readers of connection and calendar maps: a map that reads must read the same again.
template<typename T> void readMap(const QJsonObject &row)
{
    static FixedClock clock;
    kirt::Clock::setCurrent(&clock);
    try {
        const T first = T::fromMap(row);
        check(T::fromMap(row) == first);
    } catch (const kirt::RowTypeError &) { }
}

// The export text is written by our own writer: it must be JSON that Qt reads to the value.
void checkOrderedText(const kirt::OrderedJson &json)
{
    const QString text = json.toJsonText(2);
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    check(doc.isObject());
    const QJsonDocument expected(json.toJsonValue().toObject());
    check(QJsonDocument::fromJson(expected.toJson()).object() == doc.object());
}

template<typename T> void readBack(const QJsonObject &row)
{
    const auto record = read<T>(row);
    if (!record)
        return;
    const QJsonObject written = record->toJson();
    const auto again = read<T>(written);
    check(again.has_value() && again->toJson() == written);
}

template<typename T> void readBackOrdered(const QJsonObject &row)
{
    readBack<T>(row);
    if (const auto record = read<T>(row))
        checkOrderedText(record->toOrderedJson());
}

void readRow(uint8_t reader, const QJsonObject &row)
{
    switch (reader % 22) {
    case 0:
        if (const auto a = read<kirt::AppAnnouncement>(row)) {
            a->titleFor(true);
            a->bodyFor(false);
            a->linkLabelFor(false);
            a->toSaveJson(true);
        }
        break;
    case 1:
        readBackOrdered<kirt::Edge>(row);
        break;
    case 2:
        if (const auto link = read<kirt::InboundPhoneLink>(row))
            link->displayPhone();
        break;
    case 3:
        read<kirt::InboundToken>(row);
        break;
    case 4:
        readBack<kirt::MaintenanceNotice>(row);
        break;
    case 5:
        readBackOrdered<kirt::NodeComment>(row);
        break;
    case 6:
        readBackOrdered<kirt::Project>(row);
        break;
    case 7:
        readBackOrdered<kirt::Tag>(row);
        break;
    case 8:
        readBack<kirt::TextOverride>(row);
        break;
    case 9:
        readBack<kirt::Workspace>(row);
        break;
    case 10:
        readBack<kirt::CalendarAccount>(row);
        break;
    case 11:
        readBack<kirt::CalendarSeriesRule>(row);
        break;
    case 12:
        readBack<kirt::EmailAccount>(row);
        break;
    case 13:
        readBack<kirt::EmailAttachment>(row);
        break;
    case 14:
        readBack<kirt::EmailMessage>(row);
        break;
    case 15:
        readBack<kirt::Meeting>(row);
        break;
    case 16:
        readBack<kirt::WorkspaceAccountLink>(row);
        break;
    case 17:
        readMap<kirt::GoogleConnection>(row);
        break;
    case 18:
        readMap<kirt::M365Connection>(row);
        break;
    case 19:
        readMap<kirt::CalendarEventItem>(row);
        break;
    case 20:
        if (const auto links = kirt::EmailLink::listFromJson(row.value(QStringLiteral("links")))) {
            QJsonArray written;
            for (const kirt::EmailLink &link : *links)
                written.append(link.toJson());
            check(kirt::EmailLink::listFromJson(written) == links);
        }
        break;
    case 21:
        kirt::calendarEventTime(row.value(QStringLiteral("start")));
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QJsonDocument doc = QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
    if (doc.isObject()) {
        readRow(data[0], doc.object());
    } else if (doc.isArray()) {
        for (const QJsonValue &item : doc.array())
            readRow(data[0], item.toObject());
    }
    return 0;
}
