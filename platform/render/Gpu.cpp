/*
 * Owns what drawing keeps on the GPU for one context: shader programs, copies of textures and
 * meshes, buffers refilled while drawing, and the smaller framebuffer for the world.
 * ForCurrentContext finds or builds the set for the current context. The passes then ask for
 * programs, textures and meshes, which are made on first use and refreshed when their version
 * changes, and stream in the data that changes. EndFrame closes the frame and drops copies not
 * used lately. All of it, the destructor included, issues GL calls and needs the owning context
 * current.
 */
#include "platform/render/Gpu.h"

#include "platform/device/Log.h"
#include "platform/render/GLContext.h"
#include "platform/ui/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <string>

namespace Engine::detail {

namespace {

// The world's light is worked out at the corners: the game's models are
// low-poly with one normal per face, so each corner of a face gets the light
// its pixels would, and the pixels take the lit colour as it comes. Ambient
// by the normal's up component (three colours, or the sky colour alone), the
// sun by its angle, the material's emission on top. Each instance brings its
// placement, colour and emission as attributes, so copies of a mesh go in
// one draw.
constexpr const char* WORLD_VERTEX = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 aModel;
layout(location = 8) in mat3 aNormalMatrix;
layout(location = 11) in vec4 aTint;
layout(location = 12) in vec3 aEmission;
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
uniform vec4 uRangeColor;
uniform bool uFlipV;
uniform bool uUnlit;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform bool uHasSun;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientEquator;
uniform vec3 uAmbientGround;
uniform bool uAmbientGradient;
// The lit colour and alpha; a texture's colour multiplies the lit part only,
// so textured draws add the emission per pixel.
out vec4 vLit;
#ifdef TEXTURED
flat out vec3 vEmission;
out vec2 vUv;
#endif
#if FOG != 0
out vec3 vView;
#endif
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vec4 color = aTint * uRangeColor * aColor;
    vec3 light = vec3(1.0);
    vec3 emission = vec3(0.0);
    if (!uUnlit) {
        vec3 n = normalize(aNormalMatrix * aNormal);
        vec3 ambient = uAmbientSky;
        if (uAmbientGradient) {
            float up = clamp(n.y, -1.0, 1.0);
            ambient = up >= 0.0 ? mix(uAmbientEquator, uAmbientSky, up)
                                : mix(uAmbientEquator, uAmbientGround, -up);
        }
        light = ambient;
        if (uHasSun) light += uSunColor * max(0.0, dot(n, uSunDirection));
        emission = aEmission;
    }
#ifdef TEXTURED
    vLit = vec4(color.rgb * light, color.a);
    vEmission = emission;
    // Meshes count v up from the picture's bottom; textures are uploaded top row first.
    vUv = uFlipV ? vec2(aUv.x, 1.0 - aUv.y) : aUv;
#else
    vLit = vec4(color.rgb * light + emission, color.a);
#endif
#if FOG != 0
    vView = world.xyz - uCameraPosition;
#endif
    gl_Position = uViewProjection * world;
}
)";

// Per pixel only what a draw uses: the texture when it has one, the cut-out
// test when a pixel could be see-through, the fog of the scene's mode by the
// distance to the camera.
constexpr const char* WORLD_FRAGMENT = R"(
precision highp float;
in vec4 vLit;
#ifdef TEXTURED
flat in vec3 vEmission;
in vec2 vUv;
uniform sampler2D uTexture;
#endif
#if FOG != 0
in vec3 vView;
uniform vec3 uFogColor;
uniform float uFogStart;
uniform float uFogEnd;
uniform float uFogDensity;
#endif
out vec4 fragColor;

void main() {
#ifdef TEXTURED
    vec4 picture = texture(uTexture, vUv);
    float alpha = vLit.a * picture.a;
    vec3 c = vLit.rgb * picture.rgb + vEmission;
#else
    float alpha = vLit.a;
    vec3 c = vLit.rgb;
#endif
#ifdef CUTOUT
    if (alpha <= 0.0) discard;
#endif
#if FOG != 0
    float d = length(vView);
#if FOG == 1
    float f = uFogEnd > uFogStart ? (uFogEnd - d) / (uFogEnd - uFogStart) : (d < uFogStart ? 1.0 : 0.0);
#elif FOG == 2
    float f = exp(-uFogDensity * d);
#else
    float x = uFogDensity * d;
    float f = exp(-x * x);
#endif
    c = mix(uFogColor, c, clamp(f, 0.0, 1.0));
#endif
    fragColor = vec4(c, alpha);
}
)";

// Positions are screen pixels from the lower left, which is how GL's clip space runs too, so no
// axis is flipped. On a screen 1920 wide, x = 480 becomes 480 / 1920 * 2 - 1 = -0.5.
constexpr const char* UI_VERTEX = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A picture shrunk 4 times along one axis and 8 times along the other is read from level log2(4) =
// 2. Shrunk 4 times along one axis but stretched along the other, the smaller length is below 1
// and level 0 is used.
constexpr const char* UI_FRAGMENT = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    // The picture level follows the less shrunk of the two axes: a sliced edge
    // stretched one way and shrunk the other would otherwise be sampled from a
    // level blurred for its stretched axis, and its stroke drawn faint.
    highp vec2 texels = vUv * vec2(textureSize(uTexture, 0));
    highp vec2 dx = dFdx(texels);
    highp vec2 dy = dFdy(texels);
    highp float shrink = min(length(dx), length(dy));
    float lod = shrink > 1.0 ? log2(shrink) : 0.0;
    fragColor = vColor * textureLod(uTexture, vUv, lod);
}
)";

// The same for triangles whose pictures are nowhere shrunk (UIPass.cpp
// knows): the level the program above would pick is the full-size one.
constexpr const char* UI_FULL_SIZE_FRAGMENT = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = vColor * textureLod(uTexture, vUv, 0.0);
}
)";

// A shader's or program's status; when it failed, its log in one line.
template <class Get, class Log>
bool Succeeded(GLuint object, GLenum status, Get get, Log readLog, const char* what,
               const char* failure) {
    GLint ok = 0;
    get(object, status, &ok);
    if (ok) return true;
    // A longer log is cut to fit; GL ends what it writes with a zero byte.
    char log[1024] = {};
    readLog(object, sizeof log, nullptr, log);
    Platform::Log::Error("render", "the {} {}: {}", what, failure, log);
    return false;
}

// Gives 0 on failure, with the reason logged and the shader deleted; the caller owns the shader
// otherwise.
GLuint Compile(GLenum kind, const std::string& source, const char* what) {
    const GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    if (!Succeeded(shader, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, what,
                   "shader does not compile")) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Both shaders are compiled before either is checked, so one run logs the errors of both. Gives 0
// on failure with nothing left behind; otherwise the caller owns the program.
GLuint Link(const std::string& vertex, const std::string& fragment, const char* what) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex, what);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, what);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here; GL frees them along with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (!Succeeded(program, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, what,
                   "program does not link")) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// A world shader's source with the variant's switches in front.
std::string WorldSource(const WorldVariant& v, const char* body) {
    // GLSL wants the version line ahead of everything else, which is why the shader bodies have
    // none and the switches go in between.
    std::string s = "#version 300 es\n";
    if (v.textured) s += "#define TEXTURED\n";
    if (v.cutout) s += "#define CUTOUT\n";
    // The mask keeps the mode within 0 to 3, the values the shaders' FOG tests tell apart; 0
    // leaves fog out.
    s += "#define FOG " + std::to_string(v.fog & 3) + "\n";
    return s + body;
}

// The map is allocated and not freed, so the end of the process runs no Gpu destructor after its
// context has gone. Release is what destroys an entry.
std::map<std::uint64_t, std::unique_ptr<Gpu>>& sets() {
    static auto* s = new std::map<std::uint64_t, std::unique_ptr<Gpu>>;
    return *s;
}

// Attribute `index`: `floats` floats at `offset` in vertices of `stride` bytes.
void Attribute(GLuint index, GLint floats, std::size_t stride, std::size_t offset) {
    // GL records the buffer bound to GL_ARRAY_BUFFER at this moment in the bound vertex array, so
    // both must be bound beforehand. With a buffer bound, the pointer argument is a byte offset.
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, floats, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<const void*>(offset));
}

// The numbers are WORLD_VERTEX's locations 0 to 3 and must change together with them.
void WorldAttributes() {
    constexpr std::size_t stride = sizeof(WorldVertex);
    Attribute(0, 3, stride, offsetof(WorldVertex, position));
    Attribute(1, 3, stride, offsetof(WorldVertex, normal));
    Attribute(2, 2, stride, offsetof(WorldVertex, uv));
    Attribute(3, 4, stride, offsetof(WorldVertex, color));
}

// Where the vertex shader reads an instance (WORLD_VERTEX's locations).
constexpr GLuint MODEL_AT = 4, NORMAL_AT = 8, TINT_AT = 11, EMISSION_AT = 12;

// The instance attributes of the bound vertex array, from the instance
// buffer bound now, starting at instance `first`.
void InstanceAttributes(std::size_t first) {
    // OpenGL ES 3.0 draws have no first-instance argument, so the start is moved by shifting every
    // offset by whole instances.
    constexpr std::size_t stride = sizeof(WorldInstance);
    const std::size_t at = first * stride;
    // A matrix attribute takes one location per column. Column 2 of the model matrix goes to
    // location 6, 2 * 4 * 4 = 32 bytes into the matrix; column 2 of the normal matrix goes to
    // location 10, 24 bytes in.
    for (GLuint c = 0; c < 4; ++c)
        Attribute(MODEL_AT + c, 4, stride,
                  at + offsetof(WorldInstance, model) + c * 4 * sizeof(float));
    for (GLuint c = 0; c < 3; ++c)
        Attribute(NORMAL_AT + c, 3, stride,
                  at + offsetof(WorldInstance, normal) + c * 3 * sizeof(float));
    Attribute(TINT_AT, 4, stride, at + offsetof(WorldInstance, tint));
    Attribute(EMISSION_AT, 3, stride, at + offsetof(WorldInstance, emission));
}

// A vertex array with its vertex and index buffers, made and bound.
void MakeVertexArray(GLuint& vao, GLuint& vbo, GLuint& ibo) {
    // The vertex array must be bound before the index buffer, because it remembers that binding.
    // It does not remember the GL_ARRAY_BUFFER binding, so code that refills vertices binds that
    // buffer again.
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
}

void DeleteMesh(GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
}

// Faces wind one way seen from the side their normals point to, whatever
// the file did, so that back faces can be culled by the GPU.
void Orient(const Mesh& mesh, std::uint32_t& a, std::uint32_t& b, std::uint32_t& c) {
    // Needs a normal for each vertex, otherwise the order stays as the mesh has it. The indices
    // must already be checked, since they are used here unguarded.
    if (mesh.normals.size() != mesh.vertices.size()) return;
    const Vector3& pa = mesh.vertices[a];
    // The corners' order gives the face a direction, and swapping two corners reverses it. Corners
    // (0,0,0), (1,0,0), (0,1,0) give (0,0,1); with three normals of (0,0,-1) the dot product is
    // -3, so b and c change places.
    const Vector3 face = Vector3::Cross(mesh.vertices[b] - pa, mesh.vertices[c] - pa);
    const Vector3 n = mesh.normals[a] + mesh.normals[b] + mesh.normals[c];
    if (Vector3::Dot(face, n) < 0.0f) std::swap(b, c);
}

}  // namespace

// Gives null when no context is current or the programs cannot be built. A failed set is not
// stored, so the next call builds anew. The pointer holds until Release is called for that
// context.
Gpu* Gpu::ForCurrentContext() {
    const std::uint64_t context = GLContext::current();
    if (context == 0) return nullptr;
    auto& all = sets();
    auto it = all.find(context);
    if (it != all.end()) return it->second.get();
    std::unique_ptr<Gpu> gpu(new Gpu);
    if (!gpu->Build()) return nullptr;
    return all.emplace(context, std::move(gpu)).first->second.get();
}

// Erasing the entry runs the destructor, whose GL calls act on whichever context is current, so
// this one must be. A number with no entry does nothing.
void Gpu::Release(std::uint64_t context) {
    sets().erase(context);
}

// Links a variant the first time it is asked for. A failure is remembered in m_worldTried, so a
// broken variant costs one attempt and one log message, not one per draw.
WorldProgram* Gpu::WorldProgramFor(const WorldVariant& variant) {
    const int key = variant.key();
    WorldProgram& p = m_world[key];
    if (p.id || m_worldTried[key]) return p.id ? &p : nullptr;
    m_worldTried[key] = true;
    p.id = Link(WorldSource(variant, WORLD_VERTEX), WorldSource(variant, WORLD_FRAGMENT), "world");
    if (!p.id) return nullptr;
    // Uniforms that the variant leaves out, such as the fog's when FOG is 0, get location -1,
    // which GL ignores when a value is set. Callers can therefore set them without checking the
    // variant.
    const GLuint w = p.id;
    p.viewProjection = glGetUniformLocation(w, "uViewProjection");
    p.cameraPosition = glGetUniformLocation(w, "uCameraPosition");
    p.rangeColor = glGetUniformLocation(w, "uRangeColor");
    p.texture = glGetUniformLocation(w, "uTexture");
    p.unlit = glGetUniformLocation(w, "uUnlit");
    p.flipV = glGetUniformLocation(w, "uFlipV");
    p.sunDirection = glGetUniformLocation(w, "uSunDirection");
    p.sunColor = glGetUniformLocation(w, "uSunColor");
    p.hasSun = glGetUniformLocation(w, "uHasSun");
    p.ambientSky = glGetUniformLocation(w, "uAmbientSky");
    p.ambientEquator = glGetUniformLocation(w, "uAmbientEquator");
    p.ambientGround = glGetUniformLocation(w, "uAmbientGround");
    p.ambientGradient = glGetUniformLocation(w, "uAmbientGradient");
    p.fogColor = glGetUniformLocation(w, "uFogColor");
    p.fogStart = glGetUniformLocation(w, "uFogStart");
    p.fogEnd = glGetUniformLocation(w, "uFogEnd");
    p.fogDensity = glGetUniformLocation(w, "uFogDensity");
    return &p;
}

// On false the caller destroys the half-made set, and the destructor deletes what was made so far.
bool Gpu::Build() {
    m_ui.id = Link(std::string(UI_VERTEX), std::string(UI_FRAGMENT), "UI");
    m_uiFullSize.id = Link(std::string(UI_VERTEX), std::string(UI_FULL_SIZE_FRAGMENT), "UI");
    // The fullest variant stands for all: the others are the same code with parts left out.
    WorldVariant fullest;
    fullest.textured = fullest.cutout = true;
    fullest.fog = 3;
    if (!m_ui.id || !m_uiFullSize.id || !WorldProgramFor(fullest)) return false;
    // Both UI programs have the same two uniforms but may place them differently, so each is asked
    // for its own.
    for (UIProgram* p : {&m_ui, &m_uiFullSize}) {
        p->screen = glGetUniformLocation(p->id, "uScreen");
        p->texture = glGetUniformLocation(p->id, "uTexture");
    }

    // One white pixel samples as 1 in every channel, so multiplying by it leaves a colour as it
    // was.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_white);
    glBindTexture(GL_TEXTURE_2D, m_white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // GL's default minifying filter expects mipmaps, and without them this texture would be
    // incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // The attribute layout is set once and outlives every refill, because glBufferData gives the
    // same buffer name new contents. Locations 4 to 12 stay disabled in this vertex array, so the
    // shader takes the constants from SetInstance there.
    MakeVertexArray(m_streamVao, m_streamVbo, m_streamIbo);
    WorldAttributes();
    // Has to exist before the first MeshFor, which ties each mesh's instance attributes to it.
    glGenBuffers(1, &m_instanceVbo);

    // Locations 0 to 2 here are UI_VERTEX's, with a vertex layout of their own, hence a second
    // vertex array.
    MakeVertexArray(m_uiVao, m_uiVbo, m_uiIbo);
    constexpr std::size_t stride = sizeof(UI::DrawVertex);
    Attribute(0, 2, stride, offsetof(UI::DrawVertex, position));
    Attribute(1, 2, stride, offsetof(UI::DrawVertex, uv));
    Attribute(2, 4, stride, offsetof(UI::DrawVertex, color));
    glBindVertexArray(0);
    return true;
}

// Names that are 0 are ignored by the glDelete calls for textures, buffers and vertex arrays.
Gpu::~Gpu() {
    for (auto& [id, t] : m_textures)
        glDeleteTextures(1, &t.name);
    for (auto& [id, m] : m_meshes)
        DeleteMesh(m.mesh);
    const GLuint vaos[] = {m_streamVao, m_uiVao};
    const GLuint buffers[] = {m_streamVbo, m_streamIbo, m_uiVbo, m_uiIbo, m_instanceVbo};
    glDeleteVertexArrays(2, vaos);
    glDeleteBuffers(5, buffers);
    glDeleteTextures(1, &m_white);
    for (const WorldProgram& p : m_world)
        if (p.id) glDeleteProgram(p.id);
    // An empty size frees the framebuffer and its renderbuffers without making new ones.
    WorldFramebuffer(0, 0);
    if (m_ui.id) glDeleteProgram(m_ui.id);
    if (m_uiFullSize.id) glDeleteProgram(m_uiFullSize.id);
}

// Looks the copy up by the texture's id and marks it as used in this frame. When the version
// matches, it returns without binding anything, while the upload paths leave the texture bound, so
// callers have to bind the name themselves.
GLuint Gpu::TextureFor(const Texture& texture) {
    HeldTexture& held = m_textures[texture.id()];
    held.lastUsed = m_frame;
    if (held.name && held.version == texture.version()) return held.name;
    const bool linear = texture.filterMode() == Texture::FilterMode::Bilinear;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A texture whose pixels change every frame (a video) keeps its storage:
    // only the pixels go up again.
    if (held.name && held.width == texture.width() && held.height == texture.height() &&
        held.filter == texture.filterMode() && held.wrap == texture.wrapMode()) {
        glBindTexture(GL_TEXTURE_2D, held.name);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture.width(), texture.height(), GL_RGBA,
                        GL_UNSIGNED_BYTE, texture.pixels().data());
        // Mipmaps again for every new frame cost more than the frame (on
        // Mesa's CPU driver many times more): a changing texture is sampled
        // from its full-size level only.
        if (linear && !held.streaming)
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        // Levels above the first still hold the old pixels, so they must stay unused from now on.
        // A bilinear video has mipmaps at its first frame, switches to GL_LINEAR at the second,
        // and from the third on only sends pixels. A full allocation clears the flag.
        held.streaming = true;
        held.version = texture.version();
        ++m_textureUpdates;
        return held.name;
    }
    // Reached on first use or when the size, filter or wrap mode changed; an existing name is kept
    // and its storage replaced.
    if (!held.name) glGenTextures(1, &held.name);
    glBindTexture(GL_TEXTURE_2D, held.name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width(), texture.height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, texture.pixels().data());
    // The trilinear filter set next reads the smaller levels, so they have to be built from the
    // new pixels.
    if (linear) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    const GLint wrap =
        texture.wrapMode() == Texture::WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // These fields decide whether the next change of pixels can reuse the storage.
    held.version = texture.version();
    held.width = texture.width();
    held.height = texture.height();
    held.filter = texture.filterMode();
    held.wrap = texture.wrapMode();
    held.streaming = false;
    ++m_textureAllocations;
    return held.name;
}

// Copies the mesh to the GPU when it is new or its version has moved on, and otherwise hands back
// the held copy. The vertices are interleaved, the submeshes' triangles joined into one index
// buffer, and the mesh's vertex array set up for instanced draws. A changed mesh reuses its GL
// names.
const GpuMesh* Gpu::MeshFor(const Mesh& mesh) {
    HeldMesh& held = m_meshes[mesh.id()];
    held.lastUsed = m_frame;
    if (held.mesh.vao && held.version == mesh.version()) return &held.mesh;
    const std::size_t n = mesh.vertices.size();
    std::vector<WorldVertex> vertices(n);
    // Normals, texture coordinates and colours may be shorter than the positions; the vertices
    // beyond them get an upward normal, a default coordinate and white.
    for (std::size_t i = 0; i < n; ++i) {
        WorldVertex& v = vertices[i];
        const Vector3& p = mesh.vertices[i];
        v.position[0] = p.x;
        v.position[1] = p.y;
        v.position[2] = p.z;
        const Vector3 nm = i < mesh.normals.size() ? mesh.normals[i] : Vector3::up();
        v.normal[0] = nm.x;
        v.normal[1] = nm.y;
        v.normal[2] = nm.z;
        const Vector2 uv = i < mesh.uv.size() ? mesh.uv[i] : Vector2();
        v.uv[0] = uv.x;
        v.uv[1] = uv.y;
        const Color c = i < mesh.colors.size() ? mesh.colors[i] : Color::white();
        v.color[0] = c.r;
        v.color[1] = c.g;
        v.color[2] = c.b;
        v.color[3] = c.a;
    }
    std::vector<std::uint32_t> indices;
    GpuMesh& g = held.mesh;
    g.ranges.clear();
    g.triangles = 0;
    // Starts at 1 because vertices without a colour are white; colours beyond the last vertex do
    // not count.
    g.lowestVertexAlpha = 1.0f;
    for (std::size_t i = 0; i < n && i < mesh.colors.size(); ++i)
        g.lowestVertexAlpha = std::min(g.lowestVertexAlpha, mesh.colors[i].a);
    // Each submesh becomes a range counted in indices, not bytes. Submeshes of 12 and 6 valid
    // indices give ranges (first 0, count 12) and (first 12, count 6), and 6 triangles in total.
    for (const Mesh::SubMesh& sub : mesh.subMeshes) {
        GpuMesh::Range range;
        range.first = static_cast<std::uint32_t>(indices.size());
        range.color = sub.color;
        // Indices left over after the last full triple are dropped: 7 indices make 2 triangles.
        for (std::size_t i = 0; i + 2 < sub.indices.size(); i += 3) {
            std::uint32_t a = sub.indices[i], b = sub.indices[i + 1], c = sub.indices[i + 2];
            if (a >= n || b >= n || c >= n) continue;  // a damaged mesh made at run time
            Orient(mesh, a, b, c);
            indices.insert(indices.end(), {a, b, c});
        }
        // Counted from what was added, since skipped triangles make the range shorter than the
        // submesh.
        range.count = static_cast<std::uint32_t>(indices.size()) - range.first;
        g.triangles += range.count / 3;
        if (range.count > 0) g.ranges.push_back(range);
    }
    if (!g.vao) {
        MakeVertexArray(g.vao, g.vbo, g.ibo);
    } else {
        glBindVertexArray(g.vao);
    }
    // Needed on both paths above: binding an existing vertex array does not bring its vertex
    // buffer back to GL_ARRAY_BUFFER.
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(WorldVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    WorldAttributes();
    // Switches the source for the attributes that follow; those set just above keep pointing at
    // the mesh's own vertices.
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
    InstanceAttributes(0);
    // A divisor of 1 moves these attributes on once per instance and not per vertex. The loop
    // relies on locations 4 to 12 being contiguous: four model columns, three normal columns, the
    // tint and the emission.
    for (GLuint at = MODEL_AT; at <= EMISSION_AT; ++at)
        glVertexAttribDivisor(at, 1);
    // Unbound so that a later index buffer binding does not end up in this mesh's vertex array.
    glBindVertexArray(0);
    held.version = mesh.version();
    return g.ranges.empty() ? nullptr : &g;
}

// Replaces the whole stream buffers and leaves their vertex array bound for the draw. The index
// data needs no binding of its own, as the vertex array brings its index buffer along. Each call
// discards the previous geometry, so that must have been drawn already.
void Gpu::StreamWorld(std::span<const WorldVertex> vertices,
                      std::span<const std::uint32_t> indices) {
    glBindVertexArray(m_streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_streamVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(WorldVertex)),
                 vertices.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STREAM_DRAW);
}

// Replaces all instances at once. The meshes' vertex arrays refer to the buffer by name and so
// read the new contents; BindMesh's firstInstance counts within the latest upload.
void Gpu::StreamInstances(std::span<const WorldInstance> instances) {
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size_bytes()), instances.data(),
                 GL_STREAM_DRAW);
}

// Leaves the mesh's vertex array bound, with its instance attributes starting at `firstInstance`.
// They stay shifted afterwards, so each run of instances needs its own call.
void Gpu::BindMesh(const GpuMesh& mesh, std::size_t firstInstance) {
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
    InstanceAttributes(firstInstance);
}

// Sets constant values, which GL uses where an attribute's array is disabled, as in the stream
// vertex array. Meshes from MeshFor have those arrays enabled and read the instance buffer
// instead. The constants belong to the context and last until set again.
void Gpu::SetInstance(const WorldInstance& i) {
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttrib4fv(MODEL_AT + c, i.model + 4 * c);
    for (GLuint c = 0; c < 3; ++c)
        glVertexAttrib3fv(NORMAL_AT + c, i.normal + 3 * c);
    glVertexAttrib4fv(TINT_AT, i.tint);
    glVertexAttrib3fv(EMISSION_AT, i.emission);
}

// The vertices must be laid out as UI::DrawVertex, which Build described to the vertex array. The
// first size is in bytes, the second a number of indices. Leaves the UI's vertex array bound.
void Gpu::StreamUI(const void* vertices, std::size_t vertexBytes, const std::uint32_t* indices,
                   std::size_t indexCount) {
    glBindVertexArray(m_uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_uiVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), vertices, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indexCount * sizeof(std::uint32_t)), indices,
                 GL_STREAM_DRAW);
}

// Keeps one framebuffer and remakes it when the size changes. Gives 0 for an empty size or when
// the driver refuses, which Draw takes as a sign to draw at full size.
GLuint Gpu::WorldFramebuffer(int width, int height) {
    // A size that failed once is not tried again every frame.
    if (width == m_worldWidth && height == m_worldHeight) return m_worldFramebuffer;
    if (m_worldFramebuffer) {
        glDeleteFramebuffers(1, &m_worldFramebuffer);
        const GLuint renderbuffers[] = {m_worldColor, m_worldDepth};
        glDeleteRenderbuffers(2, renderbuffers);
        m_worldFramebuffer = m_worldColor = m_worldDepth = 0;
    }
    // Noted before anything can fail, so that the check at the top recognises a refused size and
    // returns 0 at once.
    m_worldWidth = width;
    m_worldHeight = height;
    if (width < 1 || height < 1) return 0;
    // Attaching needs the new framebuffer bound, so the caller's binding is noted here and put
    // back below.
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    GLuint renderbuffers[2] = {};
    glGenRenderbuffers(2, renderbuffers);
    m_worldColor = renderbuffers[0];
    m_worldDepth = renderbuffers[1];
    glBindRenderbuffer(GL_RENDERBUFFER, m_worldColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, m_worldDepth);
    // Depth and stencil share one renderbuffer, attached below at the combined attachment point.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glGenFramebuffers(1, &m_worldFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_worldFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_worldColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              m_worldDepth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    if (!complete) {
        Platform::Log::Error("render", "no {}x{} framebuffer for the world", width, height);
        glDeleteFramebuffers(1, &m_worldFramebuffer);
        glDeleteRenderbuffers(2, renderbuffers);
        // Zeroed so that neither a later call nor the destructor deletes or returns names already
        // freed.
        m_worldFramebuffer = m_worldColor = m_worldDepth = 0;
    }
    return m_worldFramebuffer;
}

// Call once per drawn frame, after the last use of its textures and meshes, because names and
// pointers handed out for a dropped copy are no longer valid.
void Gpu::EndFrame() {
    // Counted up before the comparison, so something used in the frame just ended has an age of 1.
    // A copy goes once its age exceeds KEEP_FRAMES; needed again later, it is uploaded anew.
    ++m_frame;
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (m_frame - it->second.lastUsed > KEEP_FRAMES) {
            glDeleteTextures(1, &it->second.name);
            // erase returns the following entry, so the loop steps forward itself only when it
            // keeps one.
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_meshes.begin(); it != m_meshes.end();) {
        if (m_frame - it->second.lastUsed > KEEP_FRAMES) {
            DeleteMesh(it->second.mesh);
            it = m_meshes.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace Engine::detail
