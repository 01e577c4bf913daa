#pragma once

#include "app_translations.h"

#include <QString>

namespace kirt {

// The text of a key in the language the views show, so a model's texts change with theirs.
QString chromeText(const QString &key, const TextParams &params = {});
bool chromeIsGerman();

} // namespace kirt
