/*
 * Loads the product funnel once through a replaceable loader and turns it into display rows in the
 * current language. A load ends in one changed signal, and a language switch emits the same
 * signal, so views read the rows again in both cases.
 */
#include "admin_funnel_card_model.h"

#include "admin_overview_values.h"

#include "globals/text_lookup.h"
#include "integrations/admin_service.h"

#include <QCoroTask>
#include <QPointer>

namespace kirt {

AdminFunnelCardModel::AdminFunnelCardModel(QObject *parent)
    : QObject(parent)
    , _loader(&AdminService::fetchProductFunnel)
{
    connect(TextLookup::instance(), &TextLookup::changed, this, &AdminFunnelCardModel::changed);
}

AdminFunnelCardModel::~AdminFunnelCardModel() = default;

void AdminFunnelCardModel::setLoader(Loader loader)
{
    // Has to be set before load(), which copies the loader as it starts.
    _loader = std::move(loader);
}

QVariantList AdminFunnelCardModel::rows() const
{
    QVariantList rows;
    if (!_funnel)
        return rows;
    const bool german = TextLookup::instance()->isGerman();
    for (const AdminFunnelRow &row : adminFunnelRows(*_funnel))
        rows.append(adminFunnelRowVariant(row, german));
    return rows;
}

void AdminFunnelCardModel::load()
{
    if (_started)
        return;
    // Set before the request starts, so a second call while it is still running does nothing; a
    // failed load isn't repeated either.
    _started = true;
    QCoro::connect(_load(), this, [] {});
}

QCoro::Task<void> AdminFunnelCardModel::_load()
{
    // The model may be destroyed while the request runs, so members are touched after the await
    // only once this pointer has been checked.
    const QPointer<AdminFunnelCardModel> self(this);
    const Loader loader = _loader;
    std::optional<AdminFunnel> funnel;
    // The service answers none for any failure of its own; anything else thrown counts the same.
    try {
        QCoro::Task<std::optional<AdminFunnel>> loading = loader();
        funnel = co_await std::move(loading);
    } catch (const std::exception &) {
        funnel.reset();
    }
    if (!self)
        co_return;
    self->_funnel = std::move(funnel);
    self->_loaded = true;
    emit self->changed();
}

} // namespace kirt
