#pragma once

#include <QJsonObject>
#include <QStringList>

#include <optional>

namespace kirt {

// The sign-in methods of an account, from the auth user's application metadata ("providers",
// then "provider") and the provider names of its linked identities: distinct, non-empty, in
// that order.
QStringList signInProvidersFrom(const QJsonObject &appMetadata, const QStringList &identityProviders);

// Whether the account can sign in with a password: it has the "email" provider, or its user
// metadata says "has_password" true (a guest who linked an address and then chose one).
bool accountHasPassword(const QStringList &providers, const std::optional<QJsonObject> &userMetadata);

} // namespace kirt
