#include "support/scene_renderer.h"

#include <QByteArray>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>

namespace kirt {

bool isSoftwareRasteriser(QByteArrayView rendererName)
{
    const QByteArray name = rendererName.toByteArray().toLower();
    for (const char *rasteriser : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
        if (name.contains(rasteriser))
            return true;
    }
    return false;
}

namespace {

// The name of the OpenGL renderer a context of the default format gets, empty where none can be
// made current. The context is a short-lived one of its own: the windows make theirs later.
QByteArray openGlRendererName()
{
    QOpenGLContext context;
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {};
    const auto *name = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    QByteArray copy(name ? name : "");
    context.doneCurrent();
    return copy;
}

} // namespace

bool preferRasterOverEmulatedOpenGl()
{
    // Both already answer with an interface or a backend the user chose through the environment.
    if (QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL || !QQuickWindow::sceneGraphBackend().isEmpty())
        return false;
    if (!qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND") || !qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        return false;
    if (!isSoftwareRasteriser(openGlRendererName()))
        return false;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return true;
}

} // namespace kirt
