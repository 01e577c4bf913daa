/*
 * Checks that software rasterisers are recognised by a part of the OpenGL renderer name, whatever
 * its case.
 */
#include "support/scene_renderer.h"

#include <gtest/gtest.h>

namespace kirt {
namespace {

struct RendererCase {
    const char *name;
    bool software;
};

TEST(SceneRenderer, KnowsTheSoftwareRasterisersByTheirOpenGlNames)
{
    // The Radeon name mentions LLVM and must still count as hardware: only the full "llvmpipe"
    // matches. An empty name is no rasteriser either.
    const RendererCase cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"LLVMPIPE", true},
        {"softpipe", true},
        {"Mesa DRI swrast", true},
        {"Software Rasterizer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"virgl (Apple M1)", false},
        {"", false},
    };
    for (const RendererCase &c : cases)
        EXPECT_EQ(isSoftwareRasteriser(c.name), c.software) << c.name;
}

} // namespace
} // namespace kirt
