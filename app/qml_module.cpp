#include "qml_module.h"

#include "components/kit/shadow_image_provider.h"
#include "font_manager.h"

#include <QQmlEngine>

void qml_register_types_Kirt();

namespace kirt {

void registerQmlModule(QQmlEngine &engine)
{
    static const bool registered = [] {
        qml_register_types_Kirt();
        FontManager::registerCommonIconFont();
        return true;
    }();
    Q_UNUSED(registered);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The kit's shadows are pictures from this provider; the engine owns it.
    const QString shadows = QString::fromLatin1(ShadowImageProvider::id);
    if (!engine.imageProvider(shadows))
        engine.addImageProvider(shadows, new ShadowImageProvider);
}

} // namespace kirt
