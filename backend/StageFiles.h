#pragma once

#include "backend/RequestHandler.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Backend {

// Folders of raw files served as they are on the disk, unsigned: the promotion creatives'
// stage files (GET files/<path> answers the regular file at <content>/files/<path>) and the
// special offers' pictures (offer-images/<path>, PNG and JPEG only). Both take one path
// check: only a plain relative path inside the folder is served; a "." or ".." segment (also
// percent-encoded), an empty segment (an absolute path), a hidden name, a backslash or control
// character, a symbolic link anywhere on the way, or anything not a regular file gets 404, as
// does a file over the folder's size limit or of a type the folder does not serve. Fault
// switches reach the stage files only when named for them ("files", "files/<folder>").
class StageFiles {
public:
    static constexpr const char* ENDPOINT = "files";
    static constexpr const char* PREFIX = "/files/";
    static constexpr std::uintmax_t MAX_FILE_BYTES = 16u * 1024u * 1024u;

    // One served folder: where it is, the address it is served under, what it serves.
    struct Folder {
        std::filesystem::path root;
        std::string prefix = PREFIX;  // begins and ends with "/"
        std::uintmax_t maxFileBytes = MAX_FILE_BYTES;
        // Content types served ("image/png"); empty: any file.
        std::vector<std::string> types{};
        std::string missing = "no such file";  // the 404's message
    };

    // The stage files folder.
    explicit StageFiles(std::filesystem::path root) : m_folder{std::move(root)} {}
    explicit StageFiles(Folder folder) : m_folder(std::move(folder)) {}

    static bool IsFilesCall(const HttpCall& call);
    // "files/" and the first folder of the path, the name a switch for one folder uses.
    static std::string FolderEndpoint(const HttpCall& call);
    // The content type answered for a file, by its extension.
    static std::string ContentTypeOf(const std::filesystem::path& file);

    // Whether the call's path is under this folder's prefix.
    bool Serves(const HttpCall& call) const;
    // The answer to a GET of a path under the prefix (404 for a path that is not served).
    HttpAnswer Serve(const HttpCall& call) const;

    // The file a call names, or none when it is not served.
    std::optional<std::filesystem::path> Resolve(const HttpCall& call) const;

private:
    Folder m_folder;
};

}  // namespace Backend
