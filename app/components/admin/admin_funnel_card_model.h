#pragma once

#include "admin_overview_values.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

// The funnel card's own data: the product funnel of the last 30 days, loaded once for as long
// as the card is shown, however often the console reloads its other parts. A failed load
// reads as no data.
class AdminFunnelCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(bool unavailable READ unavailable NOTIFY changed)
    // One row per funnel step: label, value text and the bar's ratio.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    using Loader = std::function<QCoro::Task<std::optional<AdminFunnel>>()>;

    explicit AdminFunnelCardModel(QObject *parent = nullptr);
    ~AdminFunnelCardModel() override;

    // The admin service's funnel, unless a test hands in its own.
    void setLoader(Loader loader);

    bool loaded() const { return _loaded; }
    bool unavailable() const { return _loaded && !_funnel; }
    QVariantList rows() const;
    const std::optional<AdminFunnel> &funnel() const { return _funnel; }

    // The card is shown: its one load starts; later calls do nothing.
    Q_INVOKABLE void load();

signals:
    void changed();

private:
    QCoro::Task<void> _load();

    Loader _loader;
    bool _started = false;
    bool _loaded = false;
    std::optional<AdminFunnel> _funnel;
};

} // namespace kirt
