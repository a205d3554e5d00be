#include "backend/StageFiles.h"

#include "backend/Envelope.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace Backend {

namespace {

bool ContainsEncodedDot(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text.find("%2e") != std::string::npos || text.find("%2f") != std::string::npos ||
           text.find("%5c") != std::string::npos || text.find("%00") != std::string::npos;
}

std::string ContentTypeOf(const std::filesystem::path& file) {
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

HttpAnswer NotFound() {
    return {404, Envelope::OuterError(404, "no such file")};
}

}  // namespace

bool StageFiles::IsFilesCall(const HttpCall& call) {
    return call.path.rfind(PREFIX, 0) == 0;
}

std::string StageFiles::FolderEndpoint(const HttpCall& call) {
    const std::string rest = call.path.substr(std::min(call.path.size(), std::strlen(PREFIX)));
    return std::string(ENDPOINT) + "/" + rest.substr(0, rest.find('/'));
}

std::optional<std::filesystem::path> StageFiles::Resolve(const HttpCall& call) const {
    namespace fs = std::filesystem;
    if (!IsFilesCall(call)) return std::nullopt;
    // The address as sent: an encoded dot or separator is refused before decoding hides it.
    const std::string rawPath = call.target.substr(0, call.target.find('?'));
    if (ContainsEncodedDot(rawPath)) return std::nullopt;
    const std::string rest = call.path.substr(std::string_view(PREFIX).size());
    if (rest.empty()) return std::nullopt;
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= rest.size()) {
        const std::size_t end = std::min(rest.find('/', start), rest.size());
        segments.push_back(rest.substr(start, end - start));
        start = end + 1;
    }
    for (const std::string& segment : segments) {
        if (segment.empty() || segment.front() == '.') return std::nullopt;
        for (unsigned char c : segment) {
            if (c < 0x20 || c == 0x7f || c == '\\' || c == ':') return std::nullopt;
        }
    }
    std::error_code error;
    fs::path current = m_root;
    if (fs::is_symlink(fs::symlink_status(current, error))) return std::nullopt;
    for (const std::string& segment : segments) {
        current /= segment;
        const fs::file_status status = fs::symlink_status(current, error);
        if (error || fs::is_symlink(status) || !fs::exists(status)) return std::nullopt;
    }
    if (!fs::is_regular_file(fs::symlink_status(current, error)) || error) return std::nullopt;
    const auto size = fs::file_size(current, error);
    if (error || size > MAX_FILE_BYTES) return std::nullopt;
    return current;
}

HttpAnswer StageFiles::Serve(const HttpCall& call) const {
    if (call.method != "GET") return {405, Envelope::OuterError(405, "method not allowed")};
    const auto file = Resolve(call);
    if (!file) return NotFound();
    std::ifstream in(*file, std::ios::binary);
    if (!in) return NotFound();
    std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    HttpAnswer answer{200, std::move(body)};
    answer.headers.emplace_back("Content-Type", ContentTypeOf(*file));
    return answer;
}

}  // namespace Backend
