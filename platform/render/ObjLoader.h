#pragma once

// Internal to the render layer: Mesh::Load's reader. Other code loads
// meshes through Mesh::Load.

#include "platform/render/Mesh.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// Turns Wavefront OBJ text (and the MTL files it names) into a Mesh. The
// parsing is tinyobjloader's; around it, what that library lets through is
// refused here, each with the file and line: numbers it would read as 0
// ("nan", "1.5e") or that do not fit a float, face indices of 0, out of int
// range or past the arrays, faces of fewer than 3 or more than 255 corners,
// counts past the limits, MTL files that cannot be read, materials no MTL
// file has.
// Faces are cut into triangles as fans from their first corner, here, so
// that a bad index never reaches the library's own triangulation.
class ObjLoader {
public:
    // What a file may hold at most; past any of them it is refused.
    struct Limits {
        std::size_t vertices = Mesh::MAX_VERTICES;  // each of positions, normals,
                                                    // uvs, and vertices made
        std::size_t triangles = Mesh::MAX_TRIANGLES;
        std::size_t subMeshes = Mesh::MAX_SUB_MESHES;
    };

    // Where it went wrong: the file ("Meshes/Cube.obj"), its line (0 when
    // not known) and what is wrong there.
    struct Error {
        std::string file;
        std::size_t line = 0;
        std::string message;

        // "Meshes/Cube.obj:12: ..." (without the line when not known).
        std::string Describe() const;
    };

    // The text of the MTL file an OBJ's mtllib line names (`name` as the
    // line gives it), or nothing with `error` saying why; `file` is what
    // error messages call it.
    using MtlSource = std::function<std::optional<std::string>(
        const std::string& name, std::string& file, std::string& error)>;

    // The mesh the text describes, named `name`, or null with `error` set.
    // `file` is what error messages call the text.
    static std::shared_ptr<Mesh> Read(const std::string& text, std::string name,
                                      const std::string& file, const MtlSource& mtl, Error& error);

    // A packaged OBJ ("Meshes/Cube" or "Meshes/Cube.obj") read through
    // Platform::Resources, its MTL files looked up beside it; MTL names that
    // are absolute or climb out with ".." are refused.
    static std::shared_ptr<Mesh> LoadPackaged(std::string_view path, Error& error);

    // The limits files are read with; tests lower them (never above the
    // Mesh constants) to try them on small files.
    static Limits limits();
    static void SetLimits(const Limits& limits);
};

}  // namespace Engine
