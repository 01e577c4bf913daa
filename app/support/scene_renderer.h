#pragma once

#include <QByteArrayView>

namespace kirt {

// Whether an OpenGL renderer's name (GL_RENDERER) is one of the software rasterisers that stand
// in for a missing GPU: llvmpipe, softpipe, swrast or the older "Software Rasterizer".
bool isSoftwareRasteriser(QByteArrayView rendererName);

// Qt Quick's choice of renderer for this process, made once after the application object and
// before the first window. Where its windows would draw through OpenGL and that OpenGL is a
// software rasteriser, they draw with Qt Quick's own raster renderer instead: it paints the same
// scene on the processor without emulating a GPU, so a window comes up sooner, takes far less
// memory and repaints only what changed. A renderer the user chose (QT_QUICK_BACKEND,
// QSG_RHI_BACKEND) and every other graphics interface stay as they are. Returns whether the raster
// renderer was chosen.
bool preferRasterOverEmulatedOpenGl();

// Whether this process's windows draw with Qt Quick's raster renderer: chosen above, or asked for
// through the environment, which Qt itself reads only as the first window is made.
bool drawsWithRasterRenderer();

} // namespace kirt
