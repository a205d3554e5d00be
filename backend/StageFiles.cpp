/*
 * Maps a request path under a folder's prefix to a regular file below that folder's root, and
 * builds the answer that sends it. Serve checks the method, has Resolve find the file, then opens
 * it. Resolve goes from text to disk: it vets the address as received, then the decoded segments,
 * and only then looks at the file system. The prefix, root, size limit, accepted types and 404
 * text come from m_folder, so one set of rules can serve different folders.
 */
#include "backend/StageFiles.h"

#include "backend/Envelope.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace Backend {

namespace {

// Also matches encoded slashes, backslashes and NUL. The text is taken by value and lowercased, so
// "%2E" and "%2e" are both caught.
bool ContainsEncodedDot(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text.find("%2e") != std::string::npos || text.find("%2f") != std::string::npos ||
           text.find("%5c") != std::string::npos || text.find("%00") != std::string::npos;
}

}  // namespace

// Goes by the extension alone, in any case: "Intro.MP4" gives video/mp4. Resolve compares this
// result with the folder's accepted types, so a changed mapping also changes which files are
// served.
std::string StageFiles::ContentTypeOf(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".gif") return "image/gif";
    if (ext == ".mp4") return "video/mp4";
    if (ext == ".html" || ext == ".htm") return "text/html";
    return "application/octet-stream";
}

bool StageFiles::IsFilesCall(const HttpCall& call) {
    return call.path.rfind(PREFIX, 0) == 0;
}

std::string StageFiles::FolderEndpoint(const HttpCall& call) {
    // The min keeps substr from throwing on a path shorter than the prefix. If "maps/1.png"
    // follows the prefix, the result ends in "/maps"; with no further slash the whole rest is
    // used.
    const std::string rest = call.path.substr(std::min(call.path.size(), std::strlen(PREFIX)));
    return std::string(ENDPOINT) + "/" + rest.substr(0, rest.find('/'));
}

bool StageFiles::Serves(const HttpCall& call) const {
    return call.path.rfind(m_folder.prefix, 0) == 0;
}

std::optional<std::filesystem::path> StageFiles::Resolve(const HttpCall& call) const {
    namespace fs = std::filesystem;
    if (!Serves(call)) return std::nullopt;
    // The address as sent: an encoded dot or separator is refused before decoding hides it.
    const std::string rawPath = call.target.substr(0, call.target.find('?'));
    if (ContainsEncodedDot(rawPath)) return std::nullopt;
    const std::string rest = call.path.substr(m_folder.prefix.size());
    if (rest.empty()) return std::nullopt;
    std::vector<std::string> segments;
    std::size_t start = 0;
    // Running while start equals the size keeps a trailing slash visible: "a/" splits into "a" and
    // "", and the empty segment is refused below, as is the one in "a//b".
    while (start <= rest.size()) {
        const std::size_t end = std::min(rest.find('/', start), rest.size());
        segments.push_back(rest.substr(start, end - start));
        start = end + 1;
    }
    for (const std::string& segment : segments) {
        // A leading dot rules out "." and "..", and hidden files with them.
        if (segment.empty() || segment.front() == '.') return std::nullopt;
        for (unsigned char c : segment) {
            if (c < 0x20 || c == 0x7f || c == '\\' || c == ':') return std::nullopt;
        }
    }
    std::error_code error;
    fs::path current = m_folder.root;
    if (fs::is_symlink(fs::symlink_status(current, error))) return std::nullopt;
    // Each level is checked without following links, so a link anywhere along the path is refused,
    // not just one at its end.
    for (const std::string& segment : segments) {
        current /= segment;
        const fs::file_status status = fs::symlink_status(current, error);
        if (error || fs::is_symlink(status) || !fs::exists(status)) return std::nullopt;
    }
    // A path that names a folder gets through the loop and is turned away here.
    if (!fs::is_regular_file(fs::symlink_status(current, error)) || error) return std::nullopt;
    const auto size = fs::file_size(current, error);
    if (error || size > m_folder.maxFileBytes) return std::nullopt;
    // An empty type list accepts every type.
    if (!m_folder.types.empty() && std::find(m_folder.types.begin(), m_folder.types.end(),
                                             ContentTypeOf(current)) == m_folder.types.end()) {
        return std::nullopt;
    }
    return current;
}

HttpAnswer StageFiles::Serve(const HttpCall& call) const {
    if (call.method != "GET") {
        HttpAnswer refused{405, Envelope::OuterError(405, "method not allowed")};
        refused.headers.emplace_back("Allow", "GET, HEAD");
        return refused;
    }
    // One answer for every failed look-up, so a caller cannot tell a refused path from an absent
    // file.
    const HttpAnswer missing{404, Envelope::OuterError(404, m_folder.missing)};
    const auto file = Resolve(call);
    if (!file) return missing;
    // Sent from the disk: a peer that reads slowly, or never, holds no copy of it here.
    HttpAnswer answer{200, std::string()};
    answer.file = OpenFile::Open(*file, m_folder.maxFileBytes);
    // The file can vanish or change after Resolve looked at it, so a failed open is a 404 too.
    if (!answer.file) return missing;
    answer.headers.emplace_back("Content-Type", ContentTypeOf(*file));
    return answer;
}

}  // namespace Backend
