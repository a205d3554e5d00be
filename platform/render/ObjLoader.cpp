/*
 * Turns OBJ text and the MTL files it names into a Mesh, or into an error with a file and, where
 * known, a line. The text is scanned first, so that malformed numbers, oversized files and bad
 * faces are refused before tinyobjloader sees them. The library then parses it, fetching materials
 * through a caller-supplied source, and its result is checked again before any index is followed.
 * Last, distinct corners become vertices and faces become triangles grouped by material.
 * LoadPackaged supplies the text and the MTL source from the packaged resources; Read does the
 * rest.
 */
#include "platform/render/ObjLoader.h"

#include "platform/device/Resources.h"

#include <fmt/format.h>
#include <tiny_obj_loader.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <sstream>
#include <unordered_map>
#include <vector>

namespace Engine {

namespace {

// Guards s_limits, which may be changed while another thread loads.
std::mutex s_limitsMutex;
ObjLoader::Limits s_limits;

// The text's lines as tinyobjloader splits them: at "\n", "\r\n" or a lone
// "\r", so that line numbers agree with the library's.
class Lines {
public:
    explicit Lines(std::string_view text) : m_text(text) {}

    // For "a\r\nb\rc" the lines are "a", "b" and "c", numbered 1 to 3: the pair counts as one
    // ending, the lone '\r' as another. A last line without an ending is still returned, and an
    // ending at the very end adds no empty line.
    bool Next(std::string_view& line) {
        if (m_pos >= m_text.size()) return false;
        const char* begin = m_text.data() + m_pos;
        const char* end = m_text.data() + m_text.size();
        const auto* newline = static_cast<const char*>(
            std::memchr(begin, '\n', static_cast<std::size_t>(end - begin)));
        const char* stop = newline ? newline : end;
        // A '\r' ends the line too: before a '\n' or alone.
        const auto* cr = static_cast<const char*>(
            std::memchr(begin, '\r', static_cast<std::size_t>(stop - begin)));
        const char* next = stop + 1;
        if (cr) {
            next = cr + 1 == newline ? newline + 1 : cr + 1;
            stop = cr;
        }
        line = std::string_view(begin, static_cast<std::size_t>(stop - begin));
        m_pos = static_cast<std::size_t>(next - m_text.data());
        ++m_number;
        return true;
    }
    std::size_t number() const { return m_number; }

private:
    // A view, not a copy: the text must outlive this object and the lines it hands out.
    std::string_view m_text;
    std::size_t m_pos = 0;
    std::size_t m_number = 0;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The next word of `rest` (words part at spaces and tabs); false when none is left.
bool NextWord(std::string_view& rest, std::string_view& word) {
    // On success `rest` starts right after the word, so calls can be chained. When nothing is
    // left, `rest` becomes empty and `word` keeps its old value.
    std::size_t i = 0;
    while (i < rest.size() && IsBlank(rest[i]))
        ++i;
    if (i == rest.size()) {
        rest = {};
        return false;
    }
    std::size_t j = i;
    while (j < rest.size() && !IsBlank(rest[j]))
        ++j;
    word = rest.substr(i, j - i);
    rest.remove_prefix(j);
    return true;
}

// A word as an error message shows it: quoted, and short.
std::string Quote(std::string_view word) {
    constexpr std::size_t MAX = 24;
    if (word.size() <= MAX) return fmt::format("'{}'", word);
    return fmt::format("'{}...'", word.substr(0, MAX));
}

// Checks a number the library will read: it reads "nan", "inf" and other
// words as 0 and stops quietly at a stray character, so those are refused
// here; as must be anything past a float's range.
bool CheckNumber(std::string_view word, std::string& why) {
    std::string_view digits = word;
    // std::from_chars does not take a leading '+', so it is removed first.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character that does not fit, so the end has to be compared:
    // "1.5x" stops at the x and is refused.
    if (ec == std::errc::invalid_argument || end != digits.data() + digits.size() ||
        digits.empty()) {
        why = fmt::format("{} is not a number", Quote(word));
        return false;
    }
    if (ec == std::errc::result_out_of_range) {
        // Too small reads as 0, as the library has it; too large is infinite.
        const std::size_t e = digits.find_first_of("eE");
        if (e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-')
            return true;
        why = fmt::format("{} is not a finite number", Quote(word));
        return false;
    }
    // from_chars accepts "inf" and "nan" as numbers, and a double holds values a float cannot:
    // 1e39 is finite here but above the float maximum of about 3.4e38.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) {
        why = fmt::format("{} is not a finite number", Quote(word));
        return false;
    }
    return true;
}

// The numbers after a statement's keyword: between `least` and `most` of
// them (a '#' ends the line).
bool CheckNumbers(std::string_view rest, int least, int most, const char* what, std::string& why) {
    int count = 0;
    std::string_view word;
    while (NextWord(rest, word)) {
        // A comment has to start a word: "1 2 3 # note" counts three numbers, while "3#" is
        // checked as a number and refused.
        if (word.front() == '#') break;
        if (!CheckNumber(word, why)) return false;
        ++count;
    }
    if (count < least || count > most) {
        why = least == most
                  ? fmt::format("{} needs {} numbers, found {}", what, least, count)
                  : fmt::format("{} needs {} to {} numbers, found {}", what, least, most, count);
        return false;
    }
    return true;
}

// One index of a face corner: a whole number other than 0 (negative counts
// back from the last one declared). The library reads them with atoi, whose
// overflow is undefined, so the range is checked here first.
bool CheckIndex(std::string_view part, std::string_view corner, std::string& why) {
    if (!part.empty() && part.front() == '+') part.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    // When a value overflows, from_chars still moves `end` past its digits, so 99999999999 gets
    // through this test and is reported below as out of range, while "1.5" stops at the dot and is
    // refused here.
    if (part.empty() || ec == std::errc::invalid_argument || end != part.data() + part.size()) {
        why = fmt::format("face corner {} is not a list of indices", Quote(corner));
        return false;
    }
    if (ec == std::errc::result_out_of_range) {
        why = fmt::format("face corner {} has an index out of range", Quote(corner));
        return false;
    }
    // Whether the index points at something declared is not known yet; Read checks that on the
    // parsed result.
    if (value == 0) {
        why = fmt::format("face corner {} has index 0 (indices start at 1)", Quote(corner));
        return false;
    }
    return true;
}

// "v", "v/t", "v//n" or "v/t/n".
bool CheckCorner(std::string_view corner, std::string& why) {
    std::string_view parts[3];
    std::size_t count = 0;
    std::string_view rest = corner;
    while (true) {
        const std::size_t slash = rest.find('/');
        // Tested before storing, so a fourth part, as in "1/2/3/4", is refused and not written
        // past the array.
        if (count == 3) {
            why = fmt::format("face corner {} is not a list of indices", Quote(corner));
            return false;
        }
        parts[count++] = rest.substr(0, slash);
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    for (std::size_t i = 0; i < count; ++i) {
        // "5//7" splits into "5", "" and "7", and the empty middle is allowed. "5/" gives two
        // parts, the second empty, and is refused by CheckIndex.
        if (i == 1 && count == 3 && parts[1].empty()) continue;  // "v//n"
        if (!CheckIndex(parts[i], corner, why)) return false;
    }
    return true;
}

// What the first look through the text found.
struct Scan {
    std::vector<std::uint32_t> faceLines;  // line of each face, in file order
    // Total over the faces; Read compares it with what the library returns.
    std::size_t corners = 0;
};

// The first look through the OBJ text, before the library parses it: every
// number and index well formed, the declared counts within the limits, and
// where each face is, for the errors found after parsing.
bool ScanObj(std::string_view text, const ObjLoader::Limits& limits, Scan& scan,
             ObjLoader::Error& error) {
    std::size_t positions = 0, normals = 0, uvs = 0, triangles = 0;
    Lines lines(text);
    std::string_view line;
    std::string why;
    // Takes the line number from `lines`, so it must be called while the faulty line is the last
    // one read.
    auto fail = [&](std::string message) {
        error.line = lines.number();
        error.message = std::move(message);
        return false;
    };
    while (lines.Next(line)) {
        // Comes before comments are skipped, so a NUL inside a comment is refused too.
        if (line.find('\0') != std::string_view::npos) return fail("a NUL character");
        std::string_view rest = line;
        std::string_view keyword;
        // Statements other than those below, such as usemtl and mtllib, pass unchecked; Read deals
        // with their errors after parsing.
        if (!NextWord(rest, keyword) || keyword.front() == '#') continue;
        if (keyword == "v") {
            if (!CheckNumbers(rest, 3, 7, "a vertex position", why)) return fail(why);
            // Counted before comparing, so exactly the limit is allowed and the next one is
            // refused on its own line. Stopping here keeps an oversized file from being parsed at
            // all.
            if (++positions > limits.vertices)
                return fail(fmt::format("more than {} vertex positions", limits.vertices));
        } else if (keyword == "vn") {
            if (!CheckNumbers(rest, 3, 3, "a normal", why)) return fail(why);
            if (++normals > limits.vertices)
                return fail(fmt::format("more than {} normals", limits.vertices));
        } else if (keyword == "vt") {
            if (!CheckNumbers(rest, 1, 3, "a texture coordinate", why)) return fail(why);
            if (++uvs > limits.vertices)
                return fail(fmt::format("more than {} texture coordinates", limits.vertices));
        } else if (keyword == "f" || keyword == "l" || keyword == "p") {
            // Lines and points add no triangles, but the library reads their indices too, so those
            // get the same check before the loop moves on.
            std::size_t corners = 0;
            std::string_view corner;
            while (NextWord(rest, corner)) {
                if (!CheckCorner(corner, why)) return fail(why);
                ++corners;
            }
            if (keyword != "f") continue;
            if (corners < 3) return fail(fmt::format("a face needs 3 corners, found {}", corners));
            // The library keeps a face's corner count in a byte.
            if (corners > 255)
                return fail(fmt::format("a face has {} corners, more than 255", corners));
            // A face of n corners is later cut into a fan of n - 2 triangles: 5 corners make 3.
            // Faces under 3 corners have been refused, so the subtraction cannot wrap.
            triangles += corners - 2;
            if (triangles > limits.triangles)
                return fail(fmt::format("more than {} triangles", limits.triangles));
            scan.faceLines.push_back(static_cast<std::uint32_t>(lines.number()));
            scan.corners += corners;
        }
    }
    if (scan.faceLines.empty()) {
        error.line = 0;
        error.message = "no faces";
        return false;
    }
    return true;
}

// The line of the statement `keyword`, found again for an error: the
// `ordinal`-th such line (from 0), or the first whose words include `word`.
std::size_t FindLine(std::string_view text, std::string_view keyword, std::size_t ordinal,
                     std::string_view word = {}) {
    Lines lines(text);
    std::string_view line;
    std::size_t seen = 0;
    while (lines.Next(line)) {
        std::string_view rest = line;
        std::string_view first;
        if (!NextWord(rest, first) || first != keyword) continue;
        // Without a word the matching statements are counted, so ordinal 2 finds the third one.
        // With a word the ordinal is not used.
        if (word.empty()) {
            if (seen++ == ordinal) return lines.number();
            continue;
        }
        std::string_view w;
        while (NextWord(rest, w))
            if (w == word) return lines.number();
    }
    // Not found; the error is then shown without a line.
    return 0;
}

// The MTL statements whose numbers are used: the diffuse colour and the
// opacity (given as "d", or as its inverse "Tr").
bool CheckMtl(std::string_view text, ObjLoader::Error& error) {
    Lines lines(text);
    std::string_view line;
    std::string why;
    while (lines.Next(line)) {
        std::string_view rest = line;
        std::string_view keyword;
        if (!NextWord(rest, keyword)) continue;
        bool ok = true;
        if (keyword == "Kd") {
            ok = CheckNumbers(rest, 1, 3, "a diffuse colour", why);
        } else if (keyword == "d" || keyword == "Tr") {
            // "d -halo 0.5" carries an option before its number. It is stepped over on a copy, so
            // that plain "d 0.5" keeps its number in `rest`.
            std::string_view probe = rest, option;
            if (NextWord(probe, option) && option == "-halo") rest = probe;
            ok = CheckNumbers(rest, 1, 1, "an opacity", why);
        }
        if (!ok) {
            // The file's name is left to the caller, since this function sees only the text.
            error.line = lines.number();
            error.message = why;
            return false;
        }
    }
    return true;
}

// Gives the library each MTL file's text through the caller's source; the
// first that cannot be read, or whose numbers are damaged, is kept as the
// error (the library itself would only warn and go on without it).
class MtlReader final : public tinyobj::MaterialReader {
public:
    explicit MtlReader(const ObjLoader::MtlSource& source) : m_source(source) {}

    bool operator()(const std::string& name, std::vector<tinyobj::material_t>* materials,
                    std::map<std::string, int>* map, std::string* warn, std::string* err) override {
        // After the first failure further libraries are turned away, so the error kept is the one
        // that came first.
        if (m_failed) return false;
        std::string file = name;
        std::string why;
        std::optional<std::string> text;
        // The source may replace `file` with the full path it read, which later errors then show,
        // and may put its reason in `why`.
        if (m_source) text = m_source(name, file, why);
        if (!text) {
            m_failed = true;
            // Setting this tells Read that the fault belongs to the OBJ's mtllib line. A damaged
            // MTL leaves it empty, and the error then keeps the MTL's own file and line.
            m_missing = name;
            m_error.message = fmt::format("material library {} cannot be read: {}", Quote(name),
                                          why.empty() ? "not found" : why);
            return false;
        }
        if (!CheckMtl(*text, m_error)) {
            m_failed = true;
            m_error.file = file;
            return false;
        }
        std::istringstream in(*text);
        tinyobj::LoadMtl(map, materials, &in, warn, err);
        // The new entries take this file's name and the older ones keep theirs: after 2 materials
        // from one file and 3 from a second, entries 2 to 4 name the second.
        m_files.resize(materials->size(), file);
        return true;
    }

    bool failed() const { return m_failed; }
    // The mtllib name that could not be read ("" when a file was damaged).
    const std::string& missing() const { return m_missing; }
    ObjLoader::Error& error() { return m_error; }
    // The MTL file each material came from.
    const std::string& FileOf(std::size_t material) const { return m_files.at(material); }

private:
    // A reference, so the source must outlive the reader; Read keeps the reader as a local, within
    // its caller's source.
    const ObjLoader::MtlSource& m_source;
    bool m_failed = false;
    std::string m_missing;
    ObjLoader::Error m_error;
    std::vector<std::string> m_files;
};

// The material name of the library's warning "material [ 'X' ] not found in .mtl".
bool UnknownMaterial(const std::string& warnings, std::string& name) {
    // Relies on the exact wording of the library's warning. If that wording changes, this returns
    // false and the missing material is no longer reported, so check it when the library is
    // updated.
    static constexpr std::string_view START = "material [ '";
    static constexpr std::string_view END = "' ] not found";
    const std::size_t at = warnings.find(START);
    if (at == std::string::npos) return false;
    const std::size_t from = at + START.size();
    const std::size_t to = warnings.find(END, from);
    if (to == std::string::npos) return false;
    name = warnings.substr(from, to - from);
    return true;
}

// The line number in one of the library's messages ("... line 12.)"), or 0.
std::size_t LineIn(const std::string& message) {
    const std::size_t at = message.find("line ");
    if (at == std::string::npos) return 0;
    std::size_t line = 0;
    const char* begin = message.data() + at + 5;
    std::from_chars(begin, message.data() + message.size(), line);
    return line;
}

std::string FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    // Gives the error some text even when the library failed without a message.
    return line.empty() ? std::string("cannot be parsed") : line;
}

Color Clamped(float r, float g, float b, float a) {
    // Read refuses non-finite colours before this is used; std::clamp would pass a NaN through
    // unchanged.
    auto c01 = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    return {c01(r), c01(g), c01(b), c01(a)};
}

bool NameLeavesFolder(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find(':') != std::string::npos)
        return true;
    // Whole parts between slashes are compared: "mats/red.mtl" stays in the folder,
    // "mats/../red.mtl" is refused, and a name such as "..red.mtl" is allowed.
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string_view part(name.data() + start, end - start);
        if (part == "." || part == "..") return true;
        start = end + 1;
    }
    return false;
}

bool EndsWithObj(std::string_view path) {
    if (path.size() < 4) return false;
    const std::string_view ext = path.substr(path.size() - 4);
    // Setting bit 0x20 turns an ASCII capital into its small letter, so ".OBJ" matches as well.
    return ext[0] == '.' && (ext[1] | 0x20) == 'o' && (ext[2] | 0x20) == 'b' &&
           (ext[3] | 0x20) == 'j';
}

}  // namespace

std::string ObjLoader::Error::Describe() const {
    // With a line it reads like "Meshes/Cube.obj:12: no faces", without one the number and its
    // colon are dropped.
    if (line == 0) return fmt::format("{}: {}", file, message);
    return fmt::format("{}:{}: {}", file, line, message);
}

ObjLoader::Limits ObjLoader::limits() {
    std::lock_guard lock(s_limitsMutex);
    // Returns a copy, so a load that has begun keeps the same limits to its end even if SetLimits
    // is called meanwhile.
    return s_limits;
}

void ObjLoader::SetLimits(const Limits& limits) {
    std::lock_guard lock(s_limitsMutex);
    // The mesh's own maximum stays the ceiling, so limits can be tightened but not raised past it.
    // The vertex keys in Read depend on this, as they leave 20 bits for a position index.
    s_limits.vertices = std::min(limits.vertices, Mesh::MAX_VERTICES);
    s_limits.triangles = std::min(limits.triangles, Mesh::MAX_TRIANGLES);
    s_limits.subMeshes = std::min(limits.subMeshes, Mesh::MAX_SUB_MESHES);
}

std::shared_ptr<Mesh> ObjLoader::Read(const std::string& text, std::string name,
                                      const std::string& file, const MtlSource& mtl, Error& error) {
    // Names the OBJ file at once, so the failures below need to fill in only a line and a message.
    error = Error{file, 0, {}};
    const Limits lim = limits();
    Scan scan;
    if (!ScanObj(text, lim, scan, error)) return nullptr;

    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warnings, errors;
    MtlReader reader(mtl);
    std::istringstream in(text);
    // Not triangulated by the library: its triangulation reads positions
    // through indices not yet checked.
    const bool parsed = tinyobj::LoadObj(&attrib, &shapes, &materials, &warnings, &errors, &in,
                                         &reader, /*triangulate=*/false,
                                         /*default_vcols_fallback=*/false);
    // Asked before `parsed`, because the library may go on without a material file and still
    // report success.
    if (reader.failed()) {
        error = reader.error();
        if (!reader.missing().empty()) {
            error.file = file;
            // One mtllib statement can name several files, so the line is found by the file's name
            // and not by counting statements.
            error.line = FindLine(text, "mtllib", 0, reader.missing());
        }
        return nullptr;
    }
    if (!parsed) {
        error.line = LineIn(errors);
        error.message = FirstLine(errors);
        return nullptr;
    }
    // An unknown material is just a warning to the library, so it has to be looked for even after
    // a successful parse.
    if (std::string unknown; UnknownMaterial(warnings, unknown)) {
        error.line = FindLine(text, "usemtl", 0, unknown);
        error.message =
            fmt::format("material {} is in no material library the file names", Quote(unknown));
        return nullptr;
    }

    // What the scan let through and the library still made non-finite ("1e-9e9").
    auto firstBad = [](const std::vector<tinyobj::real_t>& values) {
        for (std::size_t i = 0; i < values.size(); ++i)
            if (!std::isfinite(values[i])) return i;
        return values.size();
    };
    // The library keeps its numbers in flat arrays, and `width` leads back to the statement: value
    // 7 of the positions belongs to 7 / 3 = 2, the third "v" line. Colours are looked up on "v"
    // lines too, where they are written.
    struct Array {
        const std::vector<tinyobj::real_t>& values;
        std::size_t width;
        const char* keyword;
    };
    for (const Array& a : {Array{attrib.vertices, 3, "v"}, Array{attrib.normals, 3, "vn"},
                           Array{attrib.texcoords, 2, "vt"}, Array{attrib.colors, 3, "v"}}) {
        const std::size_t bad = firstBad(a.values);
        if (bad == a.values.size()) continue;
        error.line = FindLine(text, a.keyword, bad / a.width);
        error.message = "a number is not finite";
        return nullptr;
    }
    for (std::size_t m = 0; m < materials.size(); ++m) {
        const tinyobj::material_t& mat = materials[m];
        if (std::isfinite(mat.diffuse[0]) && std::isfinite(mat.diffuse[1]) &&
            std::isfinite(mat.diffuse[2]) && std::isfinite(mat.dissolve))
            continue;
        // The whole error is replaced, because the fault lies in an MTL file and not in the OBJ
        // named at the start.
        error = Error{reader.FileOf(m), 0,
                      fmt::format("material {} has a colour that is not finite", Quote(mat.name))};
        return nullptr;
    }

    const std::size_t positions = attrib.vertices.size() / 3;
    const std::size_t normalCount = attrib.normals.size() / 3;
    const std::size_t uvCount = attrib.texcoords.size() / 2;
    std::size_t corners = 0;
    for (const auto& shape : shapes)
        for (unsigned char n : shape.mesh.num_face_vertices)
            corners += n;
    // The faces must be the scan's, one for one, for its lines to be theirs.
    std::size_t faces = 0;
    bool consistent = true;
    for (const auto& shape : shapes) {
        faces += shape.mesh.num_face_vertices.size();
        consistent =
            consistent && shape.mesh.material_ids.size() == shape.mesh.num_face_vertices.size();
    }
    std::size_t indexCount = 0;
    for (const auto& shape : shapes)
        indexCount += shape.mesh.indices.size();
    // The loops below index material_ids, indices and faceLines by running counters without
    // testing their ends. These equal totals are what keeps them within the arrays and makes each
    // reported line the right one.
    if (!consistent || corners != scan.corners || indexCount != corners ||
        faces != scan.faceLines.size()) {
        error.message = "its faces could not be read";
        return nullptr;
    }

    // Every index checked, and whether every corner has a normal and any a uv.
    bool allNormals = true;
    bool anyUv = false;
    {
        // `face` runs on across the shapes, to match the scan's list, while `at` starts again in
        // each shape's own index array.
        std::size_t face = 0;
        for (const auto& shape : shapes) {
            std::size_t at = 0;
            for (std::size_t f = 0; f < shape.mesh.num_face_vertices.size(); ++f, ++face) {
                const int material = shape.mesh.material_ids[f];
                // -1 stands for a face without a material; anything lower, or past the list, would
                // index outside the arrays used below.
                if (material < -1 || material >= static_cast<int>(materials.size())) {
                    error.line = scan.faceLines[face];
                    error.message = "a face has a material that is not there";
                    return nullptr;
                }
                for (unsigned char c = 0; c < shape.mesh.num_face_vertices[f]; ++c, ++at) {
                    const tinyobj::index_t& i = shape.mesh.indices[at];
                    const char* what = nullptr;
                    std::size_t count = 0;
                    // Indices count from 0 here, so with 8 positions 7 is the last good one. A
                    // position is required, whereas -1 for a normal or uv means the corner has
                    // none.
                    if (i.vertex_index < 0 ||
                        static_cast<std::size_t>(i.vertex_index) >= positions) {
                        what = "vertex position";
                        count = positions;
                    } else if (i.normal_index >= 0 &&
                               static_cast<std::size_t>(i.normal_index) >= normalCount) {
                        what = "normal";
                        count = normalCount;
                    } else if (i.texcoord_index >= 0 &&
                               static_cast<std::size_t>(i.texcoord_index) >= uvCount) {
                        what = "texture coordinate";
                        count = uvCount;
                    } else if (i.normal_index < -1 || i.texcoord_index < -1) {
                        what = i.normal_index < -1 ? "normal" : "texture coordinate";
                        count = i.normal_index < -1 ? normalCount : uvCount;
                    }
                    if (what) {
                        error.line = scan.faceLines[face];
                        error.message =
                            fmt::format("a face refers to a {} that is not there (the file has {})",
                                        what, count);
                        return nullptr;
                    }
                    // One corner without a normal is enough to drop the file's normals for the
                    // whole mesh, while a single uv is enough to keep uvs, with (0, 0) filling the
                    // gaps.
                    allNormals = allNormals && i.normal_index >= 0;
                    anyUv = anyUv || i.texcoord_index >= 0;
                }
            }
        }
    }

    std::shared_ptr<Mesh> mesh = Mesh::Create(std::move(name));
    const bool colored = !attrib.colors.empty() && attrib.colors.size() == attrib.vertices.size();
    // A vertex per distinct corner: its position, uv and (when used) normal
    // indices, packed 20, 21 and 21 bits.
    static_assert(Mesh::MAX_VERTICES <= (1u << 20), "vertex keys hold 20-bit indices");
    // Corners with the same key share a vertex. Position 5 with uv index 2 and no normals gives 5
    // | (3 << 20) = 3145733. Uv and normal indices are stored plus one, so that 0 can mean none;
    // that makes 2^20 possible, hence their 21 bits.
    std::unordered_map<std::uint64_t, std::uint32_t> made;
    // There can be no more vertices than corners, nor more than the limit.
    made.reserve(std::min(scan.corners, lim.vertices));
    // Slot 0 is for faces without a material, and -1 marks a material no face has used yet.
    // Sub-meshes are made on first use, so unused materials leave no empty ones.
    std::vector<int> subMeshOf(materials.size() + 1, -1);  // by material id + 1
    std::vector<std::uint32_t> cornerIndex;
    std::size_t face = 0;
    for (const auto& shape : shapes) {
        std::size_t at = 0;
        for (std::size_t f = 0; f < shape.mesh.num_face_vertices.size(); ++f, ++face) {
            const int material = shape.mesh.material_ids[f];
            int& sub = subMeshOf[static_cast<std::size_t>(material + 1)];
            if (sub < 0) {
                if (mesh->subMeshes.size() >= lim.subMeshes) {
                    error.line = scan.faceLines[face];
                    error.message = fmt::format("more than {} materials", lim.subMeshes);
                    return nullptr;
                }
                sub = static_cast<int>(mesh->subMeshes.size());
                Mesh::SubMesh& s = mesh->subMeshes.emplace_back();
                if (material >= 0) {
                    const tinyobj::material_t& m = materials[static_cast<std::size_t>(material)];
                    s.color = Clamped(m.diffuse[0], m.diffuse[1], m.diffuse[2], m.dissolve);
                    s.material = m.name;
                }
            }
            const unsigned char n = shape.mesh.num_face_vertices[f];
            cornerIndex.clear();
            for (unsigned char c = 0; c < n; ++c, ++at) {
                const tinyobj::index_t& i = shape.mesh.indices[at];
                const auto v = static_cast<std::uint64_t>(i.vertex_index);
                const auto t = static_cast<std::uint64_t>(i.texcoord_index + 1);
                // When the file's normals are dropped they stay out of the key as well. Corners
                // that differ only in normal then merge, and the recalculated normals are smooth
                // across them.
                const auto nn = allNormals ? static_cast<std::uint64_t>(i.normal_index + 1) : 0u;
                const std::uint64_t key = v | (t << 20) | (nn << 41);
                // The value offered is the index the next vertex will have, so a newly added key
                // must be followed by exactly one new position.
                auto [it, added] =
                    made.try_emplace(key, static_cast<std::uint32_t>(mesh->vertices.size()));
                if (added) {
                    if (mesh->vertices.size() >= lim.vertices) {
                        error.line = scan.faceLines[face];
                        error.message = fmt::format("more than {} vertices", lim.vertices);
                        return nullptr;
                    }
                    const tinyobj::real_t* p = &attrib.vertices[3 * v];
                    // Mirrored on X into the engine's left-handed space.
                    mesh->vertices.emplace_back(-p[0], p[1], p[2]);
                    // Normals, uvs and colours are each decided once for the whole mesh, so every
                    // new vertex adds to the same arrays and they stay as long as `vertices`.
                    if (allNormals) {
                        const tinyobj::real_t* q =
                            &attrib.normals[3 * static_cast<std::size_t>(i.normal_index)];
                        mesh->normals.emplace_back(-q[0], q[1], q[2]);
                    }
                    if (anyUv) {
                        if (i.texcoord_index >= 0) {
                            const tinyobj::real_t* q =
                                &attrib.texcoords[2 * static_cast<std::size_t>(i.texcoord_index)];
                            mesh->uv.emplace_back(q[0], q[1]);
                        } else {
                            mesh->uv.emplace_back(0.0f, 0.0f);
                        }
                    }
                    if (colored) {
                        const tinyobj::real_t* q = &attrib.colors[3 * v];
                        mesh->colors.push_back(Clamped(q[0], q[1], q[2], 1.0f));
                    }
                }
                cornerIndex.push_back(it->second);
            }
            // A fan from the first corner, each triangle turned round: the
            // mirror above turned its front to the back.
            auto& indices = mesh->subMeshes[static_cast<std::size_t>(sub)].indices;
            // A face with corners 0 1 2 3 becomes (0, 2, 1) and (0, 3, 2). The sum c + 1 is
            // computed as an int, so a face of 255 corners does not wrap round.
            for (unsigned char c = 1; c + 1 < n; ++c) {
                indices.push_back(cornerIndex[0]);
                indices.push_back(cornerIndex[c + 1u]);
                indices.push_back(cornerIndex[c]);
            }
        }
    }

    // Has to wait until the triangles are in place and already turned round, because it takes the
    // normals' direction from their winding.
    if (!allNormals) mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    // A last check of the finished mesh. Its message speaks of the mesh's own indices, not the
    // file's, so no line is given.
    if (std::string why; !mesh->Valid(&why)) {
        error.message = why;
        return nullptr;
    }
    return mesh;
}

std::shared_ptr<Mesh> ObjLoader::LoadPackaged(std::string_view path, Error& error) {
    std::string obj(path);
    // Both "Meshes/Cube" and "Meshes/Cube.obj" are accepted and lead to the same file.
    if (!EndsWithObj(obj)) obj += ".obj";
    error = Error{obj, 0, {}};
    if (!Platform::Resources::Resolve(obj)) {
        error.message = "no such packaged file";
        return nullptr;
    }
    std::optional<std::string> text = Platform::Resources::LoadText(obj);
    if (!text) {
        error.message = "cannot be read";
        return nullptr;
    }
    const std::size_t slash = obj.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : obj.substr(0, slash);
    std::string name = obj.substr(slash == std::string::npos ? 0 : slash + 1);
    // The path is known to end in the four characters of the extension, so the name is at least
    // that long: "Cube.obj" becomes "Cube".
    name.resize(name.size() - 4);
    // Captures `folder` by reference, which is enough because Read uses the source only until it
    // returns.
    const MtlSource source = [&folder](const std::string& mtlName, std::string& file,
                                       std::string& why) -> std::optional<std::string> {
        file = mtlName;
        if (NameLeavesFolder(mtlName)) {
            why = "a material library must be a file beside the OBJ or below it";
            return std::nullopt;
        }
        // MTL names are relative to the OBJ's folder: "red.mtl" named by "Meshes/Cube.obj" is
        // looked for as "Meshes/red.mtl". An OBJ at the top level has no folder, and a slash put
        // in front would change the path.
        file = folder.empty() ? mtlName : folder + "/" + mtlName;
        if (!Platform::Resources::Resolve(file)) {
            why = "not found";
            return std::nullopt;
        }
        std::optional<std::string> mtlText = Platform::Resources::LoadText(file);
        if (!mtlText) why = "cannot be opened";
        return mtlText;
    };
    return Read(*text, std::move(name), obj, source, error);
}

}  // namespace Engine
