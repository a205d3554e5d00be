// Arbitrary text through the OBJ reader that packaged meshes go through, the
// part after the first NUL byte (if any) as the MTL file every mtllib line
// names: reading must never crash or read out of bounds; a mesh it gives is
// Valid, within the limits, with a sub-mesh colour in 0..1 for each material.

#include "platform/render/ObjLoader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    const std::string obj = input.substr(0, nul);
    const std::string mtl = nul == std::string::npos ? std::string() : input.substr(nul + 1);
    // Small limits keep each run fast; the checks are the same.
    Engine::ObjLoader::SetLimits({4096, 4096, 16});
    const Engine::ObjLoader::MtlSource source = [&mtl](const std::string&, std::string& file,
                                                       std::string&) -> std::optional<std::string> {
        file = "fuzz.mtl";
        return mtl;
    };
    Engine::ObjLoader::Error error;
    const auto mesh = Engine::ObjLoader::Read(obj, "Fuzz", "fuzz.obj", source, error);
    if (!mesh) {
        if (error.message.empty()) std::abort();
        return 0;
    }
    if (!mesh->Valid() || mesh->vertices.size() > 4096 || mesh->triangleCount() > 4096 ||
        mesh->subMeshes.size() > 16 || mesh->normals.size() != mesh->vertices.size())
        std::abort();
    for (const auto& sub : mesh->subMeshes) {
        const Engine::Color& c = sub.color;
        if (!(c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1 && c.a >= 0 &&
              c.a <= 1))
            std::abort();
    }
    return 0;
}
