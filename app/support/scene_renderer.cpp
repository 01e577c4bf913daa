#include "support/scene_renderer.h"

#include <QByteArray>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QString>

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

// The scene-graph backend set in code or through the environment; empty for Qt's default.
QString chosenBackend()
{
    const QString backend = QQuickWindow::sceneGraphBackend();
    if (!backend.isEmpty())
        return backend;
    return qEnvironmentVariable("QT_QUICK_BACKEND", qEnvironmentVariable("QMLSCENE_DEVICE"));
}

} // namespace

bool preferRasterOverEmulatedOpenGl()
{
    // A graphics interface or a backend the user chose stays.
    if (QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL || !chosenBackend().isEmpty()
        || !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND"))
        return false;
    if (!isSoftwareRasteriser(openGlRendererName()))
        return false;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return true;
}

bool drawsWithRasterRenderer()
{
    // The raster renderer is a backend of its own; the graphics interface still names OpenGL.
    return chosenBackend() == u"software";
}

} // namespace kirt
