#include "qml_module.h"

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
}

} // namespace kirt
