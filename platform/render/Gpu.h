#pragma once

// What the frame drawer keeps on the GPU for one GL context (internal to
// the render layer): its two programs, the textures and meshes it has
// uploaded, and the buffers it streams each frame's UI and lines through.

#include "platform/engine/Color.h"
#include "platform/engine/Texture.h"
#include "platform/render/Mesh.h"
#include "platform/render/WorldDrawList.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace Engine::detail {

// A variant of the world's program: each leaves out the pixel work its draws
// do not need (WorldProgramFor).
struct WorldVariant {
    bool textured = false;  // samples the surface's texture
    bool cutout = false;    // drops pixels of alpha 0 (solid draws that may have them)
    int fog = 0;            // 0 none, else RenderSettings::FogMode

    int key() const { return (textured ? 1 : 0) | (cutout ? 2 : 0) | (fog & 3) << 2; }
    static constexpr int COUNT = 16;
};

// The lit, fogged program of the world, in one of its variants.
struct WorldProgram {
    GLuint id = 0;
    GLint viewProjection = -1, cameraPosition = -1, rangeColor = -1;
    GLint texture = -1, flipV = -1, unlit = -1;
    GLint sunDirection = -1, sunColor = -1, hasSun = -1;
    GLint ambientSky = -1, ambientEquator = -1, ambientGround = -1, ambientGradient = -1;
    GLint fogColor = -1, fogStart = -1, fogEnd = -1, fogDensity = -1;
    // The camera pass whose uniforms it holds now (WorldPass.cpp).
    std::uint64_t pass = 0;
};

// One instance of a world draw as the vertex shader reads it: its placement
// and the inverse transpose for normals (both column by column), its colour
// and emission.
struct WorldInstance {
    float model[16];
    float normal[9];
    float tint[4];
    float emission[3];
};

// The flat program of the UI: screen-pixel triangles, a texture, vertex colours.
struct UIProgram {
    GLuint id = 0;
    GLint screen = -1, texture = -1;
};

// One vertex of a world mesh as uploaded: position, normal, uv, colour.
using WorldVertex = WorldDrawVertex;

// A mesh on the GPU: its vertices and indices, and a range of indices per
// sub-mesh with that sub-mesh's colour.
struct GpuMesh {
    struct Range {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
        Color color = Color::white();
    };
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ibo = 0;
    std::vector<Range> ranges;
    std::size_t triangles = 0;
    // The lowest alpha of its vertex colours (1 without them).
    float lowestVertexAlpha = 1.0f;
};

class Gpu {
public:
    // Those not used for this many frames are released.
    static constexpr std::uint64_t KEEP_FRAMES = 3;

    // The resources of the current context, made on first use. Null when
    // the programs cannot be built (logged).
    static Gpu* ForCurrentContext();
    // Releases what was made for that context (it must be current).
    static void Release(std::uint64_t context);

    ~Gpu();
    Gpu(const Gpu&) = delete;
    Gpu& operator=(const Gpu&) = delete;

    // The world program's variant, built on first use; null when it cannot be.
    WorldProgram* WorldProgramFor(const WorldVariant& variant);
    const UIProgram& ui() const { return m_ui; }
    // The UI's program for triangles that show their pictures at full size or larger.
    const UIProgram& uiFullSize() const { return m_uiFullSize; }

    // The texture's GL name, uploaded again when its version moved on.
    GLuint TextureFor(const Texture& texture);
    // A 1 x 1 white texture, for shapes without a picture.
    GLuint white() const { return m_white; }
    // The mesh on the GPU, uploaded again when its version moved on; null
    // for an empty mesh.
    const GpuMesh* MeshFor(const Mesh& mesh);

    // A vertex array with a buffer of world vertices and one of indices,
    // filled anew each time (lines, sprites); its instance comes from the
    // attributes' current values (SetInstance).
    void StreamWorld(std::span<const WorldVertex> vertices, std::span<const std::uint32_t> indices);
    // The instances of a camera's meshes, filled anew for each camera.
    void StreamInstances(std::span<const WorldInstance> instances);
    // Binds the mesh's vertex array with its instances starting at that one of the last stream.
    void BindMesh(const GpuMesh& mesh, std::size_t firstInstance);
    // The one instance streamed triangles are drawn as (their vertex array is bound).
    static void SetInstance(const WorldInstance& instance);
    // The UI's vertex array, its buffers filled from a draw list's arrays.
    void StreamUI(const void* vertices, std::size_t vertexBytes, const std::uint32_t* indices,
                  std::size_t indexCount);

    // A framebuffer with a depth buffer of that size for a world drawn
    // smaller than its target (FrameDrawer::Options::worldScale), made again
    // when the size changes; 0 when none can be made.
    GLuint WorldFramebuffer(int width, int height);

    // After each frame: forgets what was not used for KEEP_FRAMES frames.
    void EndFrame();
    std::size_t textureCount() const { return m_textures.size(); }
    // Whole texture uploads (a new texture, size, filter or wrap) and pixel
    // updates of a texture kept in place, since the context was made.
    std::uint64_t textureAllocations() const { return m_textureAllocations; }
    std::uint64_t textureUpdates() const { return m_textureUpdates; }
    std::size_t meshCount() const { return m_meshes.size(); }

private:
    Gpu() = default;
    bool Build();

    struct HeldTexture {
        GLuint name = 0;
        std::uint64_t version = 0;
        std::uint64_t lastUsed = 0;
        int width = 0, height = 0;
        Texture::FilterMode filter = Texture::FilterMode::Point;
        Texture::WrapMode wrap = Texture::WrapMode::Clamp;
        bool streaming = false;  // refilled in place since it was made: no mipmaps
    };
    struct HeldMesh {
        GpuMesh mesh;
        std::uint64_t version = 0;
        std::uint64_t lastUsed = 0;
    };

    WorldProgram m_world[WorldVariant::COUNT];
    bool m_worldTried[WorldVariant::COUNT] = {};
    UIProgram m_ui;
    UIProgram m_uiFullSize;
    GLuint m_white = 0;
    GLuint m_streamVao = 0, m_streamVbo = 0, m_streamIbo = 0;
    GLuint m_uiVao = 0, m_uiVbo = 0, m_uiIbo = 0;
    GLuint m_instanceVbo = 0;
    GLuint m_worldFramebuffer = 0, m_worldColor = 0, m_worldDepth = 0;
    int m_worldWidth = 0, m_worldHeight = 0;
    std::unordered_map<std::uint64_t, HeldTexture> m_textures;
    std::unordered_map<std::uint64_t, HeldMesh> m_meshes;
    std::uint64_t m_frame = 0;
    std::uint64_t m_textureAllocations = 0;
    std::uint64_t m_textureUpdates = 0;
};

}  // namespace Engine::detail
