#pragma once

class QQmlEngine;

namespace kirt {

// Makes the app's QML module "Kirt" importable in `engine`: registers its C++ types once per
// process, adds the module's resource folder to the import path and registers the common icon
// font, which every control draws from, and the image provider of the kit's shadows.
void registerQmlModule(QQmlEngine &engine);

} // namespace kirt
