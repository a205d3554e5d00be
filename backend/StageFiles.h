#pragma once

#include "backend/RequestHandler.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace Backend {

// The promotion creatives' stage files: GET files/<path> answers the regular file at
// <content>/files/<path>, unsigned, as it is on the disk. Only a plain relative path inside
// that folder is served: a "." or ".." segment (also percent-encoded), an empty segment (an
// absolute path), a hidden name, a backslash or control character, a symbolic link anywhere on
// the way, or anything not a regular file gets 404, as does a file over the size limit.
// Fault switches reach the files only when named for them ("files", "files/<folder>").
class StageFiles {
public:
    static constexpr const char* ENDPOINT = "files";
    static constexpr const char* PREFIX = "/files/";
    static constexpr std::uintmax_t MAX_FILE_BYTES = 16u * 1024u * 1024u;

    explicit StageFiles(std::filesystem::path root) : m_root(std::move(root)) {}

    static bool IsFilesCall(const HttpCall& call);
    // "files/" and the first folder of the path, the name a switch for one folder uses.
    static std::string FolderEndpoint(const HttpCall& call);
    // The answer to a GET of a files path (404 for a path that is not served).
    HttpAnswer Serve(const HttpCall& call) const;

    // The file a call names, or none when it is not served.
    std::optional<std::filesystem::path> Resolve(const HttpCall& call) const;

private:
    std::filesystem::path m_root;
};

}  // namespace Backend
