/*
 * Runs materials through the shader traits and checks the blend factors, depth writing, cut-out
 * and alpha flags, then the render queue that come out. Each table row gets a fresh material,
 * changes it through its set-up function, and compares the mode computed from it with the row's
 * expected values. Traits are taken from the shader alone, while the mode is computed from a
 * material's current properties and keywords, so it has to be asked for again after a change. The
 * queue in turn depends on both the material and that mode.
 */
#include "platform/render/gl/GlShaderTraits.h"

#include "platform/render/Material.h"
#include "platform/render/ShaderRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace pf = rcsim::platform;

namespace {

using F = pf::GlBlendFactor;

// One case: a label for failure traces, the shader name, the changes to make, and the expected
// mode. Rows are filled by position, so two swapped flags would still compile.
struct ModeRow {
    const char* what;
    const char* shader;
    std::function<void(pf::Material&)> setUp;
    pf::GlBlend blend;
    bool depthWrite, cutout, alphaOut, premultiplied;
};

/// The transparency set-up model materials get: premultiplied, factors 1 and 10, no depth writes.
void modelTransparency(pf::Material& m) {
    m.setFloat("_Mode", 3);
    m.setInt("_SrcBlend", 1);
    m.setInt("_DstBlend", 10);
    m.setInt("_ZWrite", 0);
    m.enableKeyword("_ALPHAPREMULTIPLY_ON");
}

/// The fade set-up of materials with a dissolve value: straight alpha, factors 5 and 10.
void fadeTransparency(pf::Material& m) {
    m.setFloat("_Mode", 3);
    m.setInt("_SrcBlend", 5);
    m.setInt("_DstBlend", 10);
    m.setInt("_ZWrite", 0);
    // Mode and depth write equal those of modelTransparency; only the source factor (5 instead of
    // 1) and this keyword tell the two apart.
    m.enableKeyword("_ALPHABLEND_ON");
}

TEST(GlShaderTraits, MaterialsBlendAndWriteDepthAsTheirPropertiesAndKeywordsSay) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<ModeRow> rows = {
        {"standard default: opaque", "Standard", [](pf::Material&) {}, pf::GlBlend::off(), true, false, false, false},
        {"mode 1: cut-out", "Standard", [](pf::Material& m) { m.setFloat("_Mode", 1); }, pf::GlBlend::off(), true, true,
         false, false},
        {"mode 2: straight alpha", "Standard", [](pf::Material& m) { m.setFloat("_Mode", 2); }, pf::GlBlend::alpha(),
         false, false, true, false},
        {"mode 3 alone: premultiplied", "Standard", [](pf::Material& m) { m.setFloat("_Mode", 3); },
         pf::GlBlend::premultiplied(), false, false, true, true},
        {"model transparency", "Custom/Standard2SidedSpec", modelTransparency, pf::GlBlend::premultiplied(), false,
         false, true, true},
        // The keyword and the factors say straight alpha although the mode says premultiplied.
        {"fade transparency", "Standard", fadeTransparency, pf::GlBlend::alpha(), false, false, true, false},
        {"back to opaque", "Standard",
         [](pf::Material& m) {
             // Starting from a blended material shows that the settings can be undone: factors 1
             // and 0 with depth writes on must end equal to the untouched default.
             fadeTransparency(m);
             m.setFloat("_Mode", 0);
             m.setInt("_SrcBlend", 1);
             m.setInt("_DstBlend", 0);
             m.setInt("_ZWrite", 1);
             m.disableKeyword("_ALPHABLEND_ON");
         },
         pf::GlBlend::off(), true, false, false, false},
        {"factors alone: additive, still writing depth",
         "Standard",
         [](pf::Material& m) {
             // Neither mode nor keyword is set, so the factors alone switch blending on, while
             // depth writes and the alpha flag stay as for an opaque material.
             m.setInt("_SrcBlend", 1);
             m.setInt("_DstBlend", 1);
         },
         {F::One, F::One},
         true,
         false,
         false,
         false},
        {"depth write kept on while blending", "Standard",
         [](pf::Material& m) {
             // Mode 2 alone turns depth writes off, so the explicit 1 has to win over the mode.
             m.setFloat("_Mode", 2);
             m.setInt("_ZWrite", 1);
         },
         pf::GlBlend::alpha(), true, false, true, false},
        {"cut-out by keyword", "Standard", [](pf::Material& m) { m.enableKeyword("_ALPHATEST_ON"); },
         pf::GlBlend::off(), true, true, false, false},
        // Factor numbers outside 0..10 (or not numbers) leave the mode's factors.
        {"bad factors ignored", "Standard",
         [nan](pf::Material& m) {
             // The expected result is that of mode 2 alone. 11 is the first number past the valid
             // range, and NaN needs setFloat because an int cannot hold it.
             m.setFloat("_Mode", 2);
             m.setInt("_SrcBlend", 11);
             m.setFloat("_DstBlend", nan);
             m.setFloat("_ZWrite", nan);
         },
         pf::GlBlend::alpha(), false, false, true, false},
        {"negative factor ignored", "Standard", [](pf::Material& m) { m.setInt("_SrcBlend", -1); }, pf::GlBlend::off(),
         true, false, false, false},
        // Shaders with fixed blending do not read the properties.
        {"fixed shader", "Unlit/Transparent",
         [](pf::Material& m) {
             // On "Standard" these same three values describe an opaque material, as in the "back
             // to opaque" row.
             m.setInt("_SrcBlend", 1);
             m.setInt("_DstBlend", 0);
             m.setInt("_ZWrite", 1);
         },
         pf::GlBlend::alpha(), false, false, true, false},
        {"fixed additive", "Particles/Additive", [](pf::Material&) {}, pf::GlBlend::additive(), false, false, true,
         false},
    };
    pf::ShaderRegistry shaders;
    for (const ModeRow& row : rows) {
        SCOPED_TRACE(row.what);
        pf::Material material(shaders.find(row.shader));
        row.setUp(material);
        const pf::GlShaderTraits traits = pf::GlShaderTraits::of(*material.shader());
        const pf::GlShaderTraits::Mode mode = traits.mode(material);
        // Compared as ints so that a failure prints the factor numbers.
        EXPECT_EQ(static_cast<int>(mode.blend.src), static_cast<int>(row.blend.src));
        EXPECT_EQ(static_cast<int>(mode.blend.dst), static_cast<int>(row.blend.dst));
        EXPECT_EQ(mode.depthWrite, row.depthWrite);
        EXPECT_EQ(mode.cutout, row.cutout);
        EXPECT_EQ(mode.alphaOut, row.alphaOut);
        EXPECT_EQ(mode.premultiplied, row.premultiplied);
    }
}

TEST(GlShaderTraits, BlendingMaterialsDrawInTheTransparentQueue) {
    pf::ShaderRegistry shaders;
    pf::Material material(shaders.find("Standard"));
    const pf::GlShaderTraits traits = pf::GlShaderTraits::of(*material.shader());
    EXPECT_EQ(traits.queue(material, traits.mode(material)), pf::renderqueue::kGeometry);
    // Blending set by factors alone, with the geometry queue: moved behind the opaque draws.
    material.setInt("_SrcBlend", 5);
    material.setInt("_DstBlend", 10);
    EXPECT_EQ(traits.queue(material, traits.mode(material)), pf::renderqueue::kTransparent);
    // A queue set explicitly is kept as it is, not pulled back to kTransparent, although the
    // material still blends.
    material.setRenderQueue(3100);
    EXPECT_EQ(traits.queue(material, traits.mode(material)), 3100);
}

}  // namespace
