// Feeds arbitrary stored texts to the day plan and day log readers; the first byte picks the
// codec. Whatever reads must encode to a text that decodes to the same list, and encoding is
// stable from then on (the device and the backend compare stored plans as text).
#include "models/daily_band_entry.h"
#include "models/day_log_entry.h"
#include "testing/fuzz_check.h"

#include <QJsonArray>

using kirt::testing::check;

namespace {

template<typename Decode, typename Encode, typename ToJson, typename FromJson>
void roundTrip(const QString &text, Decode decode, Encode encode, ToJson toJson, FromJson fromJson)
{
    const auto list = decode(text);
    const QString written = encode(list);
    check(decode(written) == list);
    check(encode(decode(written)) == written);
    check(fromJson(toJson(list)) == list);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (data[0] % 2 == 0)
        roundTrip(text, kirt::dailyBandDecode, kirt::dailyBandEncode, kirt::dailyBandToJson, kirt::dailyBandFromJson);
    else
        roundTrip(text, kirt::dayLogDecode, kirt::dayLogEncode, kirt::dayLogToJson, kirt::dayLogFromJson);
    return 0;
}
