/*
 * Gathers an account's sign-in methods from loosely typed JSON and decides from them whether it
 * has a password. The list from the first function is meant to feed the second.
 */
#include "functions/sign_in_providers.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace kirt {

QStringList signInProvidersFrom(const QJsonObject &appMetadata, const QStringList &identityProviders)
{
    QStringList providers;
    // Skips values that are not text, empty or already listed: "email", 7, "" and "email" leave
    // one entry.
    const auto add = [&providers](const QJsonValue &value) {
        if (value.isString() && !value.toString().isEmpty() && !providers.contains(value.toString()))
            providers << value.toString();
    };
    const QJsonValue listed = appMetadata.value(u"providers"_s);
    if (listed.isArray()) {
        for (const QJsonValue &entry : listed.toArray())
            add(entry);
    }
    add(appMetadata.value(u"provider"_s));
    for (const QString &name : identityProviders)
        add(name);
    return providers;
}

bool accountHasPassword(const QStringList &providers, const std::optional<QJsonObject> &userMetadata)
{
    if (providers.contains(u"email"_s))
        return true;
    if (!userMetadata)
        return false;
    // Only a real boolean counts, so the text "true" or the number 1 gives false.
    const QJsonValue flag = userMetadata->value(u"has_password"_s);
    return flag.isBool() && flag.toBool();
}

} // namespace kirt
