/*
 * Keeps the install's identity in two places, the preferences store and a JSON file beside it, and
 * repairs one from the other. Loading fills the fields from the store, then compares them with the
 * file and settles which side wins; saving writes the file first and the store second. The text
 * last read from or written to the file is remembered, so a save that leaves the identity
 * unchanged skips the file. Loading has to come before saving, because a save writes out whatever
 * the fields hold at that moment, empty ones included.
 */
#include "server/AuthDetails.h"

#include "core/Debugger.h"
#include "core/Utils/Crypto.h"
#include "core/Utils/TimeUtils.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "server/JSON.h"
#include "server/ResponseObjectHandler.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include <unistd.h>

namespace ZBServer {

namespace {

// A few short texts and the creation's request text.
constexpr Platform::FileCap IDENTITY_CAP{"install identity file", 1 * Platform::FileCaps::MiB};

std::filesystem::path IdentityPath() {
    return Platform::Paths::PersistentDataPath() / AuthDetails::IDENTITY_FILE;
}

// The four texts the file holds. The other details live in the store alone and do not come back
// from the file.
struct Identity {
    std::string installId;
    std::string playerId;
    std::string creationKey;
    std::string creationRequest;
};

// The result is compared with m_identityKept as plain text, so equal identities have to encode to
// equal texts for the write to be skipped.
std::optional<std::string> Encode(const Identity& identity) {
    return JSON::JsonEncode(JsonValue(JsonTable{
        {AuthDetails::AUTH_INSTALL_ID, identity.installId},
        {AuthDetails::AUTH_PLAYER_ID, identity.playerId},
        {AuthDetails::AUTH_CREATION_KEY, identity.creationKey},
        {AuthDetails::AUTH_CREATION_REQUEST, identity.creationRequest},
    }));
}

// Nothing when the text is not a whole identity (a damaged file).
std::optional<Identity> Decode(const std::string& text) {
    bool success = false;
    const JsonValue value = JSON::JsonDecode(std::string_view(text), success);
    // A text that parses but is not a table, such as a bare list, is refused just like one that
    // does not parse.
    const JsonTable* table = success ? value.AsTable() : nullptr;
    if (!table) return std::nullopt;
    Identity identity;
    // All four keys have to be there as texts. An empty text passes, so an install that has no
    // player yet still decodes.
    for (auto [key, out] :
         {std::pair{AuthDetails::AUTH_INSTALL_ID, &identity.installId},
          std::pair{AuthDetails::AUTH_PLAYER_ID, &identity.playerId},
          std::pair{AuthDetails::AUTH_CREATION_KEY, &identity.creationKey},
          std::pair{AuthDetails::AUTH_CREATION_REQUEST, &identity.creationRequest}}) {
        const JsonValue* field = table->Find(key);
        if (!field || !field->IsString()) return std::nullopt;
        *out = std::string(field->AsString());
    }
    // Without an install id the identity could not be matched against the store, so it counts as
    // damaged.
    if (identity.installId.empty()) return std::nullopt;
    return identity;
}

}  // namespace

void AuthDetails::LoadFromPlayerPreferences() {
    using Platform::Prefs;
    authCreationKey = Prefs::GetString(AUTH_CREATION_KEY);
    authPlayerId = Prefs::GetString(AUTH_PLAYER_ID);
    authInstallId = Prefs::GetString(AUTH_INSTALL_ID);
    authGameEditionId = Prefs::GetString(AUTH_GAME_EDITION_ID);
    authGameEditionVersion = Prefs::GetString(AUTH_GAME_EDITION_VERSION);
    facebookAccessToken = Prefs::GetString(FACEBOOK_ACCESS_TOKEN);
    authResourceVariant = Prefs::GetString(AUTH_RESOURCE_VARIANT);
    freezeRequests = Prefs::GetInt(FREEZE_REQUESTS, 0) == 1;
    authCreationRequest = Prefs::GetString(AUTH_CREATION_REQUEST);
    // Runs last, since it judges the file against the install id, player id and creation text just
    // read from the store.
    TakeBackIdentity();
}

// Example: the store is empty and the file holds install A with player 7. Then sameInstall and
// lostPlayer are both true, and id, player and key come from the file. If the store holds install
// B instead, sameInstall is false, the fields stay and the file is rewritten for B.
void AuthDetails::TakeBackIdentity() {
    const std::filesystem::path path = IdentityPath();
    // Cleared first, so that after a missing or damaged file KeepIdentity cannot take an old text
    // for the file's present content.
    m_identityKept.clear();
    std::optional<Identity> kept;
    if (const std::optional<std::string> text = Platform::AtomicFile::Read(path, IDENTITY_CAP)) {
        kept = Decode(*text);
        if (kept) {
            m_identityKept = *text;
        } else {
            ZBCore::Debugger::Warning(
                fmt::format("Auth: {} is damaged; written again from the preferences store",
                            path.string()),
                SharedSystems::SERVER);
        }
    }
    // Another installation's identity in the store stands; so does one the store holds whole.
    const bool sameInstall = kept && (authInstallId.empty() || authInstallId == kept->installId);
    // For the same install, a player id already in the store wins even when the file names
    // another.
    const bool lostPlayer = sameInstall && authPlayerId.empty() && !kept->playerId.empty();
    // The creation was still unanswered: neither side knows a player, and the file alone has the
    // request text.
    const bool lostCreation = sameInstall && authPlayerId.empty() && kept->playerId.empty() &&
                              authCreationRequest.empty() && !kept->creationRequest.empty();
    // The first case also covers a store that lost nothing but the install id; then the id alone
    // is restored.
    if (sameInstall && (authInstallId.empty() || lostPlayer || lostCreation)) {
        authInstallId = kept->installId;
        if (lostPlayer) {
            // SaveAuth stores player id and key as a pair, so they are taken back as a pair. With
            // a player known the creation is answered, and its text goes.
            authPlayerId = kept->playerId;
            authCreationKey = kept->creationKey;
            authCreationRequest.clear();
        } else if (lostCreation) {
            authCreationRequest = kept->creationRequest;
        }
        ZBCore::Debugger::Warning(
            fmt::format("Auth: the preferences store had lost this install's identity; taken "
                        "back from {}{}",
                        path.string(),
                        authPlayerId.empty() ? std::string() : " (player " + authPlayerId + ")"),
            SharedSystems::SERVER);
        // Repairs the store at once. The file is written again only if the restored fields encode
        // differently from what it holds.
        SaveToPlayerPreferences();
        return;
    }
    // An install from before the file, or a damaged file: written now, not at the next save.
    if (!authInstallId.empty()) KeepIdentity();
}

bool AuthDetails::KeepIdentity() const {
    // No identity to keep. An existing file is left alone, so it can still restore the identity at
    // a later load.
    if (authInstallId.empty()) return true;
    const std::optional<std::string> text =
        Encode({authInstallId, authPlayerId, authCreationKey, authCreationRequest});
    if (!text) return false;
    if (*text == m_identityKept) return true;
    if (!Platform::AtomicFile::Write(IdentityPath(), *text, Platform::AtomicFile::Mode::OwnerOnly))
        return false;
    // Set after the write has succeeded, so a failed write is tried again at the next save.
    m_identityKept = *text;
    return true;
}

bool AuthDetails::SaveToPlayerPreferences() const {
    using Platform::Prefs;
    // First: a store lost after this still finds the identity beside it.
    if (!KeepIdentity()) {
        // A failed file does not stop the save; the return value speaks for the store alone.
        ZBCore::Debugger::Warning(
            "Auth: the install's identity could not be kept beside the "
            "preferences store",
            SharedSystems::SERVER);
    }
    Prefs::SetString(AUTH_CREATION_KEY, authCreationKey);
    Prefs::SetString(AUTH_PLAYER_ID, authPlayerId);
    Prefs::SetString(AUTH_INSTALL_ID, authInstallId);
    Prefs::SetString(AUTH_GAME_EDITION_ID, authGameEditionId);
    Prefs::SetString(AUTH_GAME_EDITION_VERSION, authGameEditionVersion);
    Prefs::SetString(FACEBOOK_ACCESS_TOKEN, facebookAccessToken);
    Prefs::SetInt(FREEZE_REQUESTS, freezeRequests ? 1 : 0);
    if (authCreationRequest.empty()) {
        Prefs::DeleteKey(AUTH_CREATION_REQUEST);
    } else {
        Prefs::SetString(AUTH_CREATION_REQUEST, authCreationRequest);
    }
    return Prefs::Save();
}

// Changes the field alone; the id reaches the file and the store with the next save. The time goes
// into it, so the same seed gives a different id later.
void AuthDetails::initAuthInstallId(std::string_view seed) {
    authInstallId = ZBCore::Utils::Crypto::GetHMAC(
        std::to_string(ZBCore::Utils::TimeUtils::GetEpochTimeMills()), seed);
}

bool AuthDetails::SaveAuth(ResponseObjectHandler& answer) {
    const std::optional<std::string> playerId = answer.GetObjectId();
    const std::optional<std::string>& creationKey = answer.GetCreationKey();
    if (!playerId || playerId->empty() || !creationKey || creationKey->empty()) {
        ZBCore::Debugger::Warning(
            "Auth: the creation answer has no player id or creation key; "
            "nothing stored",
            SharedSystems::SERVER);
        return false;
    }
    authPlayerId = *playerId;
    authCreationKey = *creationKey;
    // Cleared before the save, so that file and store drop the text in the same step that gives
    // them the player.
    authCreationRequest.clear();
    authResourceVariant = Platform::Prefs::GetString(AUTH_RESOURCE_VARIANT);
    SaveToPlayerPreferences();
    ZBCore::Debugger::Log("Auth: player " + authPlayerId + " stored", SharedSystems::SERVER);
    return true;
}

void AuthDetails::Logout() {
    // A preference missing from this list would outlive a logout.
    for (std::string_view key : PREFERENCE_KEYS)
        Platform::Prefs::DeleteKey(key);
    *this = AuthDetails();
    // The file has to go too: with the store emptied, the next load would take the old identity
    // back from it.
    const std::filesystem::path path = IdentityPath();
    // A file that was not there counts as deleted. Another error is logged, and the store is still
    // saved.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        ZBCore::Debugger::Warning(
            fmt::format("Auth: {} could not be deleted: {}", path.string(), std::strerror(errno)),
            SharedSystems::SERVER);
    }
    Platform::Prefs::Save();
}

}  // namespace ZBServer
