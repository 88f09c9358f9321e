// OBJ text of any content gives a valid mesh or null.
#include "platform/io/Log.h"
#include "platform/render/Mesh.h"
#include "platform/res/ObjMeshReader.h"

#include <cstdlib>
#include <string_view>

// Parses the input as OBJ text and, when a mesh comes back, requires its triangle indices to name
// existing vertices in each submesh.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The comma expression yields true, so the call fits a static initialiser and runs once per
    // process.
    static const bool quiet = (pf::Log::setStderr(false), true);
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto mesh = pf::ObjMeshReader::read(text, "fuzz", "fuzz.obj");
    if (!mesh) return 0;
    const auto vertices = static_cast<std::uint32_t>(mesh->vertexCount());
    for (int sub = 0; sub < mesh->subMeshCount(); ++sub)
        for (std::uint32_t index : mesh->triangles(sub))
            if (index >= vertices) std::abort();
    return 0;
}
