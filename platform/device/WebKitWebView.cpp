/*
 * Shows a local page in a borderless GTK window over the game, drawn by a WebKitGTK that is loaded
 * at run time. Start opens the library, GTK and the request rules once for all views; each view
 * then owns an Impl with its window, web view and context. Load events and page messages arrive
 * while the GLib main loop turns and are queued on the Impl. PumpEvents, run by Update, turns that
 * loop and then hands the queued notices to the owner's callbacks. Everything shared is plain
 * static state without locks, so it all belongs on one thread.
 */
#include "platform/device/WebKitWebView.h"

#include "platform/device/AtomicFile.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/device/Screen.h"
#include "platform/device/UrlOpener.h"

#include <dlfcn.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iterator>
#include <memory>
#include <utility>

// WebKit's C view type shares its name with our class: inside namespace Platform the
// unqualified name is ours, so the C one is used through this alias.
using WkView = WebKitWebView;

// GTK and WebKit are opened only when the first view starts (dlopen), so the programs that
// never show a page do not pay for loading them: their calls, GLib's among them, go through
// this table.
#define POLICE_WEBKIT_CALLS(X)                                              \
    X(g_bytes_new)                                                          \
    X(g_bytes_new_static)                                                   \
    X(g_bytes_unref)                                                        \
    X(g_cancellable_cancel)                                                 \
    X(g_cancellable_new)                                                    \
    X(g_error_free)                                                         \
    X(g_error_matches)                                                      \
    X(g_error_new_literal)                                                  \
    X(g_filename_from_uri)                                                  \
    X(g_free)                                                               \
    X(g_io_error_quark)                                                     \
    X(g_main_context_iteration)                                             \
    X(g_memory_input_stream_new)                                            \
    X(g_memory_input_stream_new_from_bytes)                                 \
    X(g_object_new)                                                         \
    X(g_object_ref_sink)                                                    \
    X(g_object_unref)                                                       \
    X(g_signal_connect_data)                                                \
    X(g_signal_handlers_disconnect_matched)                                 \
    X(g_uri_escape_string)                                                  \
    X(g_uri_get_host)                                                       \
    X(g_uri_get_path)                                                       \
    X(g_uri_parse)                                                          \
    X(g_uri_unref)                                                          \
    X(g_usleep)                                                             \
    X(gdk_set_allowed_backends)                                             \
    X(gtk_container_add)                                                    \
    X(gtk_disable_setlocale)                                                \
    X(gtk_init_check)                                                       \
    X(gtk_true)                                                             \
    X(gtk_widget_destroy)                                                   \
    X(gtk_widget_hide)                                                      \
    X(gtk_widget_show)                                                      \
    X(gtk_widget_show_all)                                                  \
    X(gtk_window_move)                                                      \
    X(gtk_window_new)                                                       \
    X(gtk_window_present)                                                   \
    X(gtk_window_resize)                                                    \
    X(gtk_window_set_decorated)                                             \
    X(gtk_window_set_default_size)                                          \
    X(gtk_window_set_keep_above)                                            \
    X(gtk_window_set_skip_taskbar_hint)                                     \
    X(gtk_window_set_title)                                                 \
    X(jsc_value_to_string)                                                  \
    X(soup_message_headers_append)                                          \
    X(soup_message_headers_new)                                             \
    X(webkit_get_major_version)                                             \
    X(webkit_get_micro_version)                                             \
    X(webkit_get_minor_version)                                             \
    X(webkit_javascript_result_get_js_value)                                \
    X(webkit_navigation_action_get_request)                                 \
    X(webkit_navigation_policy_decision_get_navigation_action)              \
    X(webkit_network_error_quark)                                           \
    X(webkit_policy_decision_ignore)                                        \
    X(webkit_policy_decision_use)                                           \
    X(webkit_policy_error_quark)                                            \
    X(webkit_settings_set_allow_file_access_from_file_urls)                 \
    X(webkit_settings_set_allow_universal_access_from_file_urls)            \
    X(webkit_settings_set_enable_back_forward_navigation_gestures)          \
    X(webkit_settings_set_enable_developer_extras)                          \
    X(webkit_settings_set_hardware_acceleration_policy)                     \
    X(webkit_settings_set_javascript_can_open_windows_automatically)        \
    X(webkit_settings_set_media_playback_allows_inline)                     \
    X(webkit_settings_set_media_playback_requires_user_gesture)             \
    X(webkit_uri_request_get_uri)                                           \
    X(webkit_uri_scheme_request_finish_error)                               \
    X(webkit_uri_scheme_request_finish_with_response)                       \
    X(webkit_uri_scheme_request_get_uri)                                    \
    X(webkit_uri_scheme_response_new)                                       \
    X(webkit_uri_scheme_response_set_content_type)                          \
    X(webkit_uri_scheme_response_set_http_headers)                          \
    X(webkit_uri_scheme_response_set_status)                                \
    X(webkit_user_content_filter_store_new)                                 \
    X(webkit_user_content_filter_store_save)                                \
    X(webkit_user_content_filter_store_save_finish)                         \
    X(webkit_user_content_filter_unref)                                     \
    X(webkit_user_content_manager_add_filter)                               \
    X(webkit_user_content_manager_add_script)                               \
    X(webkit_user_content_manager_new)                                      \
    X(webkit_user_content_manager_register_script_message_handler_in_world) \
    X(webkit_user_script_new)                                               \
    X(webkit_user_script_new_for_world)                                     \
    X(webkit_user_script_unref)                                             \
    X(webkit_web_context_new_ephemeral)                                     \
    X(webkit_web_context_register_uri_scheme)                               \
    X(webkit_web_view_evaluate_javascript)                                  \
    X(webkit_web_view_evaluate_javascript_finish)                           \
    X(webkit_web_view_get_settings)                                         \
    X(webkit_web_view_get_type)                                             \
    X(webkit_web_view_load_uri)                                             \
    X(webkit_web_view_set_zoom_level)                                       \
    X(webkit_web_view_stop_loading)

// Holds one pointer for each name in the list, typed from the header's own declaration, so calls
// through the table are still checked by the compiler. A new library call needs its name in the
// list first.
struct WebKitCalls {
#define POLICE_WEBKIT_CALL(name) decltype(&::name) name = nullptr;
    POLICE_WEBKIT_CALLS(POLICE_WEBKIT_CALL)
#undef POLICE_WEBKIT_CALL
};

namespace {

// All null until OpenWebKit has filled it; nothing may be called through it before that.
WebKitCalls s_wk;

// Empty when every call is there, else the first one missing (or dlopen's reason).
std::string OpenWebKit() {
    // The handle is never closed, so the pointers stay valid until the program ends. dlsym on it
    // also searches the library's dependencies, which is how the GTK, GLib, JSC and soup names are
    // found.
    void* library = dlopen("libwebkit2gtk-4.1.so.0", RTLD_NOW | RTLD_GLOBAL);
    if (!library) {
        const char* why = dlerror();
        return why ? why : "libwebkit2gtk-4.1.so.0 cannot be opened";
    }
#define POLICE_WEBKIT_CALL(name)                                            \
    s_wk.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
    if (!s_wk.name) return "WebKitGTK lacks " #name;
    POLICE_WEBKIT_CALLS(POLICE_WEBKIT_CALL)
#undef POLICE_WEBKIT_CALL
    return {};
}

// g_signal_connect and g_signal_handlers_disconnect_by_data, through the table.
gulong SignalConnect(gpointer instance, const char* signal, GCallback handler, gpointer data) {
    // The null is the destroy notice: a connection does not own its data, so whoever connects must
    // disconnect before that data goes.
    return s_wk.g_signal_connect_data(instance, signal, handler, data, nullptr, GConnectFlags(0));
}

// Matches on the data pointer alone, so one call removes every handler that was connected to this
// instance for the same Impl.
void DisconnectAll(gpointer instance, gpointer data) {
    s_wk.g_signal_handlers_disconnect_matched(instance, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                              data);
}

}  // namespace

namespace Platform {

namespace {

constexpr const char* LOG = "WebView";
// The host of every served address. The rule list below spells it out again, so the two must
// change together.
constexpr const char* PAGE_HOST = "creative";

// WebKit itself refuses every request of a page but its own folder's files and the two message
// schemes, before anything leaves: a content rule list (all loads, sockets included) and a
// content security policy on every served file (which also covers data: scripts, which
// content rules never see).
constexpr const char* REQUEST_RULES = R"([
  {"trigger": {"url-filter": ".*"}, "action": {"type": "block"}},
  {"trigger": {"url-filter": "^zembra-page://creative/"}, "action": {"type": "ignore-previous-rules"}},
  {"trigger": {"url-filter": "^zembra:"}, "action": {"type": "ignore-previous-rules"}},
  {"trigger": {"url-filter": "^mraid:"}, "action": {"type": "ignore-previous-rules"}},
  {"trigger": {"url-filter": "^about:blank"}, "action": {"type": "ignore-previous-rules"}}
])";
// Sent by ServePage with each file. Under 'none' as the default, a kind of load that is not named
// here is refused; data: and blob: entries let a page use media it carries or builds itself.
constexpr const char* PAGE_POLICY =
    "default-src 'none'; "
    "script-src zembra-page: 'unsafe-inline' 'unsafe-eval'; "
    "style-src zembra-page: 'unsafe-inline'; "
    "img-src zembra-page: data: blob:; "
    "media-src zembra-page: data: blob:; "
    "font-src zembra-page: data:; "
    "connect-src zembra-page: zembra: mraid:; "
    "frame-src zembra-page: zembra: mraid:; "
    "worker-src 'none'; object-src 'none'; manifest-src 'none'; "
    "form-action 'none'; base-uri 'none'";
// The page's refusals come back from a world of the view's own, out of the page's reach.
constexpr const char* GUARD_WORLD = "police-guard";
// The same name stands in the listener script and in the signal name that Create connects; all
// three must agree or refusals go unheard.
constexpr const char* REFUSAL_HANDLER = "pageRefusal";
// Posts the directive and the blocked address with one space between them, the form OnPageRefusal
// takes apart. It listens in the capture phase.
constexpr const char* REFUSAL_LISTENER =
    "document.addEventListener('securitypolicyviolation', function (e) {"
    "  try { window.webkit.messageHandlers.pageRefusal.postMessage("
    "    String(e.effectiveDirective) + ' ' + String(e.blockedURI)); } catch (x) {}"
    "}, true);";

// Compiled once and shared by every view; null until CompileRequestRules has succeeded.
WebKitUserContentFilter* s_requestRules = nullptr;

bool s_started = false;
// The first failure is kept, and Start repeats it instead of trying again.
std::string s_startError;
// Set while PumpEvents runs, so a callback that calls Update does not pump a second time inside
// the first.
bool s_pumping = false;
// A real path, with links resolved. While it is empty, Inside is false for every file and no page
// loads.
std::string s_allowedFolder;
// The views that exist now, not owned here. An Impl is entered by the constructor and removed by
// the destructor, so finding a pointer here is the proof that it may still be used.
std::vector<WebKitWebView::Impl*> s_live;
std::function<void()> s_windowClosed;

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool IsWebAddress(std::string_view url) {
    return StartsWith(url, "http://") || StartsWith(url, "https://");
}

// The real path of an existing file, or empty.
std::string RealPath(const std::string& path) {
    std::error_code error;
    // canonical resolves links and ".." parts and fails for a missing file, so a path that comes
    // back can be compared by its text.
    const auto real = std::filesystem::canonical(path, error);
    return error ? std::string() : real.string();
}

// Both must be real paths. With folder "/a/b", "/a/b/c" is inside; "/a/bcd" is not, as its fifth
// character is no slash, and neither is the folder itself. An empty folder contains nothing.
bool Inside(const std::string& path, const std::string& folder) {
    return !folder.empty() && path.size() > folder.size() + 1 && StartsWith(path, folder) &&
           path[folder.size()] == '/';
}

// Text a page chose, kept short and on one line for the log.
std::string Shown(std::string_view url) {
    std::string out;
    for (char c : url.substr(0, 160))
        out.push_back(static_cast<unsigned char>(c) < 0x20 ? '?' : c);
    if (url.size() > 160) out += "...";
    return out;
}

// Goes by the extension in any letter case: "Photo.JPG" gives image/jpeg. An unlisted one is
// served as plain bytes.
const char* MimeTypeOf(const std::string& path) {
    static const std::pair<const char*, const char*> TYPES[] = {
        {".html", "text/html"},   {".htm", "text/html"},         {".js", "text/javascript"},
        {".css", "text/css"},     {".json", "application/json"}, {".png", "image/png"},
        {".jpg", "image/jpeg"},   {".jpeg", "image/jpeg"},       {".gif", "image/gif"},
        {".webp", "image/webp"},  {".svg", "image/svg+xml"},     {".mp4", "video/mp4"},
        {".mp3", "audio/mpeg"},   {".wav", "audio/wav"},         {".woff", "font/woff"},
        {".woff2", "font/woff2"}, {".ttf", "font/ttf"},          {".txt", "text/plain"},
    };
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [suffix, type] : TYPES) {
        if (ext == suffix) return type;
    }
    return "application/octet-stream";
}

// A scheme request has to be finished, or the page keeps waiting for it. The error remains ours
// after the call and is freed here.
void FinishNotFound(WebKitURISchemeRequest* request, const char* why) {
    GError* error = s_wk.g_error_new_literal(s_wk.g_io_error_quark(), G_IO_ERROR_NOT_FOUND, why);
    s_wk.webkit_uri_scheme_request_finish_error(request, error);
    s_wk.g_error_free(error);
}

// Answers 204, No Content: the page's fetch() succeeds with an empty body. Our references to the
// response and stream are dropped at the end, as WebKit holds what it still needs.
void FinishEmpty(WebKitURISchemeRequest* request) {
    GInputStream* stream = s_wk.g_memory_input_stream_new();
    WebKitURISchemeResponse* response = s_wk.webkit_uri_scheme_response_new(stream, 0);
    s_wk.webkit_uri_scheme_response_set_status(response, 204, nullptr);
    s_wk.webkit_uri_scheme_request_finish_with_response(request, response);
    s_wk.g_object_unref(response);
    s_wk.g_object_unref(stream);
}

}  // namespace

// The state behind one view. It lives in a shared_ptr so that the scheme handlers can hold weak
// pointers to it, while the signal handlers get the raw pointer and must be disconnected in
// Destroy.
struct WebKitWebView::Impl : std::enable_shared_from_this<WebKitWebView::Impl> {
    // Something to tell the owner later. Started, Finished and Error carry the url, Error also the
    // text, Message and Mraid the parsed message; Close carries nothing.
    struct Notice {
        enum class Kind { Started, Finished, Error, Message, Mraid, Close } kind;
        std::string url;
        std::string text;
        Message message;
    };

    WebKitWebView* owner = nullptr;
    // Asked for the offset and scale that Place applies; may be empty, and then `placement` keeps
    // its value.
    PlacementSource placementSource;
    // The one last applied; PumpEvents compares it with a fresh one to see whether the window has
    // to follow.
    Placement placement;
    // Before scaling and offset, which Place adds.
    Frame frame;

    GtkWidget* window = nullptr;
    // Held by a reference of our own, so it outlives the window when GTK destroys that from
    // outside.
    WkView* view = nullptr;
    WebKitWebContext* context = nullptr;
    WebKitUserContentManager* content = nullptr;
    // Passed to the scripts RunScript starts and cancelled in Destroy, so that none of them stays
    // pending for a view that is gone.
    GCancellable* cancellable = nullptr;

    // The page as the owner named it, its real path and folder, and the address it is served at.
    std::string pageUrl;
    std::string pagePath;
    // The page's own folder; ServePage puts the path of a request behind it.
    std::string root;
    // Empty until a load has been accepted. Navigation compares targets with it, and Reload loads
    // it again.
    std::string served;
    // Set just before we ask WebKit to load and cleared by the navigation that follows, so the
    // owner is asked only about loads the page starts.
    bool ownLoadPending = false;
    // WebKit reports a load as finished after a failure too; this keeps Finished from being queued
    // behind the Error.
    bool loadFailed = false;
    // True only between a successful finish and the next load, failure or process end. Scripts run
    // only while it is set.
    bool finished = false;
    bool shown = false;
    // One line a page for what it was refused: a hostile page may try thousands.
    bool refusalLogged = false;
    // Delivered in the order of arrival, by PumpEvents only.
    std::deque<Notice> notices;

    // Logs the first refusal and swallows the rest until Load or Reload clears the flag for the
    // next page.
    void Refused(std::string_view what, std::string_view url) {
        if (refusalLogged) return;
        refusalLogged = true;
        Log::Warning(LOG,
                     "refused the page's requests outside its folder (first: {} {}); no more "
                     "are logged for this page",
                     what, Shown(url));
    }

    void Queue(Notice::Kind kind, std::string url = {}, std::string text = {},
               Message message = {}) {
        notices.push_back({kind, std::move(url), std::move(text), std::move(message)});
    }

    void Create();
    void Destroy();
    void Place();
    // True lets WebKit go on to the target; false stops it there.
    bool Navigation(const std::string& uri);
    void ServePage(WebKitURISchemeRequest* request);
    // False when the handler destroyed the view: the Impl must not be touched after that.
    bool Deliver(Notice notice);
};

namespace {

// Only compares addresses and never reads through the pointer, so it may be asked about an Impl
// that has been destroyed.
bool IsLive(const WebKitWebView::Impl* impl) {
    return std::find(s_live.begin(), s_live.end(), impl) != s_live.end();
}

// The scheme handlers outlive no view, but WebKit holds their data: a weak token.
using Token = std::weak_ptr<WebKitWebView::Impl>;

// WebKit calls this when it drops the scheme registration, which can be after the view is gone.
void DeleteToken(gpointer data) {
    delete static_cast<Token*>(data);
}

// Queues what the address says and answers with an empty success in every case, even when it
// parses as neither kind of message or the view is gone.
void OnMessageScheme(WebKitURISchemeRequest* request, gpointer data) {
    // Navigations to the message schemes stop in decide-policy; a fetch() comes here.
    if (auto impl = static_cast<Token*>(data)->lock()) {
        const std::string uri = s_wk.webkit_uri_scheme_request_get_uri(request);
        if (auto message = WebView::ParseMessage(uri, WebView::MESSAGE_SCHEME))
            impl->Queue(WebKitWebView::Impl::Notice::Kind::Message, {}, {}, std::move(*message));
        else if (auto mraid = WebView::ParseMessage(uri, WebView::MRAID_SCHEME))
            impl->Queue(WebKitWebView::Impl::Notice::Kind::Mraid, {}, {}, std::move(*mraid));
    }
    FinishEmpty(request);
}

void OnPageScheme(WebKitURISchemeRequest* request, gpointer data) {
    // The locked pointer keeps the Impl alive for the length of this call.
    if (auto impl = static_cast<Token*>(data)->lock()) {
        impl->ServePage(request);
        return;
    }
    FinishNotFound(request, "the view is gone");
}

// Decides each navigation before WebKit acts on it. TRUE on every path means the decision has been
// made here and WebKit's default must not run.
gboolean OnDecidePolicy(WkView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer data) {
    auto* impl = static_cast<WebKitWebView::Impl*>(data);
    // A response belongs to a request that has already got through, so it is taken as it comes.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        s_wk.webkit_policy_decision_use(decision);
        return TRUE;
    }
    WebKitNavigationAction* action = s_wk.webkit_navigation_policy_decision_get_navigation_action(
        reinterpret_cast<WebKitNavigationPolicyDecision*>(decision));
    const char* uri =
        s_wk.webkit_uri_request_get_uri(s_wk.webkit_navigation_action_get_request(action));
    const std::string target = uri ? uri : "";
    // A link or script that wants another window gets none, and the current page stays as it is.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        impl->Refused("new window", target);
        s_wk.webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (impl->Navigation(target))
        s_wk.webkit_policy_decision_use(decision);
    else
        s_wk.webkit_policy_decision_ignore(decision);
    return TRUE;
}

// Uses the start and the end of a load; the redirect and commit events in between are ignored. The
// owner hears the address it passed to Load, not the one the page is served at.
void OnLoadChanged(WkView*, WebKitLoadEvent event, gpointer data) {
    auto* impl = static_cast<WebKitWebView::Impl*>(data);
    using Kind = WebKitWebView::Impl::Notice::Kind;
    if (event == WEBKIT_LOAD_STARTED) {
        // A new load starts with a clean slate: an earlier failure must not suppress its Finished,
        // and no statement may run before it is done.
        impl->loadFailed = false;
        impl->finished = false;
        impl->Queue(Kind::Started, impl->pageUrl);
    } else if (event == WEBKIT_LOAD_FINISHED && !impl->loadFailed) {
        impl->finished = true;
        impl->Queue(Kind::Finished, impl->pageUrl);
    }
}

gboolean OnLoadFailed(WkView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
    auto* impl = static_cast<WebKitWebView::Impl*>(data);
    // A navigation the view refused or replaced is not the page failing.
    if (s_wk.g_error_matches(error, s_wk.webkit_policy_error_quark(),
                             WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
        s_wk.g_error_matches(error, s_wk.webkit_network_error_quark(),
                             WEBKIT_NETWORK_ERROR_CANCELLED)) {
        return TRUE;
    }
    // WebKit emits this signal before the load's finished event, so OnLoadChanged sees the flag in
    // time.
    impl->loadFailed = true;
    impl->finished = false;
    impl->Queue(WebKitWebView::Impl::Notice::Kind::Error, impl->pageUrl,
                error ? error->message : "the page could not be loaded");
    // True: no error page of WebKit's own.
    return TRUE;
}

void OnProcessGone(WkView*, WebKitWebProcessTerminationReason, gpointer data) {
    auto* impl = static_cast<WebKitWebView::Impl*>(data);
    // There is no page left to run statements in until another load finishes.
    impl->finished = false;
    impl->Queue(WebKitWebView::Impl::Notice::Kind::Error, impl->pageUrl,
                "the page's web process ended");
}

gboolean OnContextMenu(WkView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
    return TRUE;  // a phone's view has none
}

// The page lies over the game: to the player its window is the game's, and closing it
// closes the game.
void TellWindowClosed() {
    // A copy runs, so the handler may replace itself through SetWindowClosedHandler while it is
    // being called.
    if (auto handler = s_windowClosed) handler();
}

gboolean OnWindowDeleteAsked(GtkWidget*, GdkEvent*, gpointer) {
    Log::Info(LOG, "the page's window was asked to close");
    TellWindowClosed();
    // TRUE stops GTK's default answer to this event, which is to destroy the window.
    return TRUE;  // the view stays until its owner drops it
}

// Destroyed from outside (GTK destroys a toplevel whose X window went): the view is gone.
void OnWindowDestroyed(GtkWidget*, gpointer data) {
    auto* impl = static_cast<WebKitWebView::Impl*>(data);
    Log::Info(LOG, "the page's window was destroyed");
    // Place, Show, Hide and Destroy test this pointer, so from here on they leave the dead window
    // alone.
    impl->window = nullptr;
    impl->shown = false;
    TellWindowClosed();
}

void OnPageRefusal(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* impl = static_cast<WebKitWebView::Impl*>(data);
    std::string text;
    if (JSCValue* value = result ? s_wk.webkit_javascript_result_get_js_value(result) : nullptr) {
        if (gchar* chars = s_wk.jsc_value_to_string(value)) {
            text = chars;
            s_wk.g_free(chars);
        }
    }
    const auto space = text.find(' ');
    // Split at the first space: "img-src ADDRESS" is logged as the directive and the address.
    // Without a space the whole text is the directive and the address is empty.
    impl->Refused(text.substr(0, space), space == std::string::npos ? "" : text.substr(space + 1));
}

// Compiles the request rules once for every view; false with the reason when WebKit cannot.
bool CompileRequestRules(std::string* error) {
    if (s_requestRules) return true;
    // WebKit writes the compiled rules to a folder, so one has to exist before the store is
    // opened.
    const std::string folder = (Paths::TemporaryCachePath() / "webkit-request-rules").string();
    Paths::CreateFolders(folder);
    WebKitUserContentFilterStore* store = s_wk.webkit_user_content_filter_store_new(folder.c_str());
    // Shared between the waiting code and the callback, since the callback may run after the wait
    // has given up. The destructor then releases a filter that came too late for anyone to take.
    struct Result {
        bool done = false;
        WebKitUserContentFilter* filter = nullptr;
        std::string error;
        ~Result() {
            if (filter) s_wk.webkit_user_content_filter_unref(filter);
        }
    };
    auto result = std::make_shared<Result>();
    GBytes* source = s_wk.g_bytes_new_static(REQUEST_RULES, std::strlen(REQUEST_RULES));
    s_wk.webkit_user_content_filter_store_save(
        store, "page-folder-only", source, nullptr,
        [](GObject* object, GAsyncResult* async, gpointer data) {
            // Takes over the heap-held shared_ptr passed as data, so it is freed on every way out
            // of the callback.
            std::unique_ptr<std::shared_ptr<Result>> held(
                static_cast<std::shared_ptr<Result>*>(data));
            Result& r = **held;
            GError* failure = nullptr;
            r.filter = s_wk.webkit_user_content_filter_store_save_finish(
                reinterpret_cast<WebKitUserContentFilterStore*>(object), async, &failure);
            if (failure) {
                r.error = failure->message;
                s_wk.g_error_free(failure);
            }
            r.done = true;
        },
        new std::shared_ptr<Result>(result));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The save completes through the main loop, so the loop is turned here until the callback has
    // run or 30 seconds have passed. The sleep of 1000 microseconds between rounds keeps the wait
    // from using a whole core.
    while (!result->done && std::chrono::steady_clock::now() < deadline) {
        while (s_wk.g_main_context_iteration(nullptr, FALSE)) {
        }
        if (!result->done) s_wk.g_usleep(1000);
    }
    s_wk.g_bytes_unref(source);
    s_wk.g_object_unref(store);
    if (!result->filter) {
        if (error)
            *error = "the request rules could not be compiled: " +
                     (result->done ? result->error : std::string("it took too long"));
        return false;
    }
    // Moves the reference into the static; left in the result, it would be released by the
    // destructor.
    s_requestRules = std::exchange(result->filter, nullptr);
    return true;
}

}  // namespace

// Builds the view from the inside out: context and content manager first, as the web view takes
// both at construction, then the window around it. Needs s_requestRules, which a successful Start
// guarantees, and an Impl already owned by a shared_ptr, or the weak pointers would be empty.
void WebKitWebView::Impl::Create() {
    // The whole screen until the owner calls SetFrame.
    frame = {0, 0, Screen::width(), Screen::height()};
    cancellable = s_wk.g_cancellable_new();
    // An ephemeral context keeps cookies, caches and other site data in memory only, so nothing
    // passes from one view to the next.
    context = s_wk.webkit_web_context_new_ephemeral();
    const auto weak = weak_from_this();
    // Each registration gets a Token of its own, because WebKit deletes each one separately.
    s_wk.webkit_web_context_register_uri_scheme(context, MESSAGE_SCHEME, OnMessageScheme,
                                                new Token(weak), DeleteToken);
    s_wk.webkit_web_context_register_uri_scheme(context, MRAID_SCHEME, OnMessageScheme,
                                                new Token(weak), DeleteToken);
    s_wk.webkit_web_context_register_uri_scheme(context, PAGE_SCHEME, OnPageScheme, new Token(weak),
                                                DeleteToken);
    content = s_wk.webkit_user_content_manager_new();
    s_wk.webkit_user_content_manager_add_filter(content, s_requestRules);
    // Connected before the handler is registered, so no message can arrive while nobody listens.
    SignalConnect(content, "script-message-received::pageRefusal", G_CALLBACK(OnPageRefusal), this);
    s_wk.webkit_user_content_manager_register_script_message_handler_in_world(
        content, REFUSAL_HANDLER, GUARD_WORLD);
    // Goes into every frame, before the page's own scripts run, so that early refusals and those
    // of inner frames are reported too. The world name keeps its variables apart from the page's.
    WebKitUserScript* listener = s_wk.webkit_user_script_new_for_world(
        REFUSAL_LISTENER, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, GUARD_WORLD, nullptr, nullptr);
    s_wk.webkit_user_content_manager_add_script(content, listener);
    s_wk.webkit_user_script_unref(listener);
    // Context and content manager can be set only while the object is built, hence g_object_new
    // with properties.
    view = reinterpret_cast<WkView*>(s_wk.g_object_new(s_wk.webkit_web_view_get_type(),
                                                       "web-context", context,
                                                       "user-content-manager", content, nullptr));
    (s_wk.g_object_ref_sink)(view);  // parenthesised: GLib makes the name a macro too

    WebKitSettings* settings = s_wk.webkit_web_view_get_settings(view);
    s_wk.webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    s_wk.webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
    s_wk.webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    s_wk.webkit_settings_set_enable_developer_extras(settings, FALSE);
    s_wk.webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    // Sound and video may start without a touch, and the next setting lets them play within the
    // page.
    s_wk.webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
    s_wk.webkit_settings_set_media_playback_allows_inline(settings, TRUE);
    // No GPU here: drawing on the CPU loads pages in half the time and memory.
    s_wk.webkit_settings_set_hardware_acceleration_policy(
        settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

    // These handlers get a plain pointer that keeps nothing alive; Destroy has to remove them
    // before the Impl goes.
    SignalConnect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
    SignalConnect(view, "load-changed", G_CALLBACK(OnLoadChanged), this);
    SignalConnect(view, "load-failed", G_CALLBACK(OnLoadFailed), this);
    SignalConnect(view, "web-process-terminated", G_CALLBACK(OnProcessGone), this);
    SignalConnect(view, "context-menu", G_CALLBACK(OnContextMenu), this);

    window = s_wk.gtk_window_new(GTK_WINDOW_TOPLEVEL);
    s_wk.gtk_window_set_title(reinterpret_cast<GtkWindow*>(window), "Police page");
    s_wk.gtk_window_set_decorated(reinterpret_cast<GtkWindow*>(window), FALSE);
    s_wk.gtk_window_set_skip_taskbar_hint(reinterpret_cast<GtkWindow*>(window), TRUE);
    s_wk.gtk_window_set_keep_above(reinterpret_cast<GtkWindow*>(window), TRUE);
    SignalConnect(window, "delete-event", G_CALLBACK(OnWindowDeleteAsked), this);
    SignalConnect(window, "destroy", G_CALLBACK(OnWindowDestroyed), this);
    s_wk.gtk_container_add(reinterpret_cast<GtkContainer*>(window),
                           reinterpret_cast<GtkWidget*>(view));
    // Marks the view itself as visible; nothing appears until Show maps the window around it.
    s_wk.gtk_widget_show(reinterpret_cast<GtkWidget*>(view));
    Place();
}

// The order matters. Running scripts are cancelled first; then each object's handlers are removed
// before it is stopped or destroyed, because stopping and destroying emit signals that would reach
// this Impl and, for the window, report a close the player never asked for. Our own references go
// last.
void WebKitWebView::Impl::Destroy() {
    if (cancellable) s_wk.g_cancellable_cancel(cancellable);
    if (view) {
        DisconnectAll(view, this);
        s_wk.webkit_web_view_stop_loading(view);
    }
    if (window) {
        DisconnectAll(window, this);
        s_wk.gtk_widget_destroy(window);
    }
    // Releases the reference taken by g_object_ref_sink in Create; the window held another and
    // gave it up when it was destroyed.
    if (view) s_wk.g_object_unref(view);
    if (content) {
        DisconnectAll(content, this);
        s_wk.g_object_unref(content);
    }
    if (context) s_wk.g_object_unref(context);
    if (cancellable) s_wk.g_object_unref(cancellable);
    window = nullptr;
    view = nullptr;
    content = nullptr;
    context = nullptr;
    cancellable = nullptr;
}

// Turns the owner's frame into a window rectangle. With placement x 100, scale 0.5 and a frame at
// x 20 that is 300 wide, the window stands at 100 + 10 = 110 and is 150 wide. Does nothing once
// the window is gone.
void WebKitWebView::Impl::Place() {
    if (!window) return;
    if (placementSource) placement = placementSource();
    // A scale of zero or less counts as 1.
    const float scale = placement.scale > 0.0f ? placement.scale : 1.0f;
    const int x = placement.x + static_cast<int>(std::lround(frame.x * scale));
    const int y = placement.y + static_cast<int>(std::lround(frame.y * scale));
    // Never below 1, since GTK does not take a window size of zero.
    const int width = std::max(1, static_cast<int>(std::lround(frame.width * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(frame.height * scale)));
    s_wk.gtk_window_move(reinterpret_cast<GtkWindow*>(window), x, y);
    // The default size serves a window that has not been shown yet, the resize one that is already
    // on the screen.
    s_wk.gtk_window_set_default_size(reinterpret_cast<GtkWindow*>(window), width, height);
    s_wk.gtk_window_resize(reinterpret_cast<GtkWindow*>(window), width, height);
    // A page pixel is a screen pixel, whatever the window's scale.
    s_wk.webkit_web_view_set_zoom_level(view, scale);
}

// Sorts a target the page wants to go to: a message address is queued and stopped, an empty frame
// passes, the page itself may load again if the owner agrees, and the rest is refused. The message
// schemes come first because they are no places to go to.
bool WebKitWebView::Impl::Navigation(const std::string& uri) {
    if (auto message = ParseMessage(uri, MESSAGE_SCHEME)) {
        Queue(Notice::Kind::Message, {}, {}, std::move(*message));
        return false;
    }
    if (auto message = ParseMessage(uri, MRAID_SCHEME)) {
        Queue(Notice::Kind::Mraid, {}, {}, std::move(*message));
        return false;
    }
    // Empty frames a page makes for itself hold nothing of anyone's.
    if (uri == "about:blank") return true;
    // A jump within the page, such as to "#top", still counts as the page.
    const std::string withoutFragment = uri.substr(0, uri.find('#'));
    if (!served.empty() && withoutFragment == served) {
        if (ownLoadPending) {
            ownLoadPending = false;
            return true;
        }
        // The owner is asked at once and not through the queue, since WebKit needs the answer now.
        // A copy runs, as in Deliver, and without a handler the page may load.
        auto ask = owner->onShouldStartLoad;
        return !ask || ask(pageUrl);
    }
    Refused("navigation", uri);
    return false;
}

// Answers one request for a file of the page: the address is parsed, its path is put behind the
// page's folder and resolved, and only a regular file that is still inside the folder is sent.
// Every way out finishes the request exactly once.
void WebKitWebView::Impl::ServePage(WebKitURISchemeRequest* request) {
    const char* uri = s_wk.webkit_uri_scheme_request_get_uri(request);
    // Parsing decodes the percent escapes in the path, so an escaped ".." is already plain when
    // the path is resolved, and a name that Load escaped gets its real form back.
    GUri* parsed = uri ? s_wk.g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr) : nullptr;
    std::string path;
    bool ours = false;
    if (parsed) {
        const char* host = s_wk.g_uri_get_host(parsed);
        ours = host && std::string_view(host) == PAGE_HOST;
        if (const char* p = s_wk.g_uri_get_path(parsed)) path = p;
        s_wk.g_uri_unref(parsed);
    }
    std::string real;
    if (ours && !root.empty() && !path.empty() && path.find('\0') == std::string::npos)
        real = RealPath(root + path);
    std::error_code error;
    // The test is made on the resolved path, so ".." parts and links that lead out of the folder
    // fail here, as does a missing file or a directory.
    if (real.empty() || !Inside(real, root) || !std::filesystem::is_regular_file(real, error)) {
        Refused("file", uri ? uri : "");
        FinishNotFound(request, "not in the page's folder");
        return;
    }
    const std::optional<std::string> read = AtomicFile::Read(real, FileCaps::WEB_PAGE_FILE);
    // The page was entitled to this file, so a failed read is answered as not found without being
    // logged as a refusal.
    if (!read) {
        FinishNotFound(request, "the file could not be read");
        return;
    }
    const std::string& bytes = *read;
    const auto size = static_cast<gint64>(bytes.size());
    // Copies the bytes: WebKit may read the stream after this method has returned and `read` is
    // gone.
    GBytes* data = s_wk.g_bytes_new(bytes.data(), bytes.size());
    GInputStream* stream = s_wk.g_memory_input_stream_new_from_bytes(data);
    WebKitURISchemeResponse* response = s_wk.webkit_uri_scheme_response_new(stream, size);
    s_wk.webkit_uri_scheme_response_set_content_type(response, MimeTypeOf(real));
    SoupMessageHeaders* headers = s_wk.soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // The policy goes with every file, not just the first, so a document loaded into an inner
    // frame is bound by it as well.
    s_wk.soup_message_headers_append(headers, "Content-Security-Policy", PAGE_POLICY);
    s_wk.webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    s_wk.webkit_uri_scheme_request_finish_with_response(request, response);
    s_wk.g_object_unref(response);
    s_wk.g_object_unref(stream);
    s_wk.g_bytes_unref(data);
}

// Hands one notice to the owner's matching callback, or drops it when none is set.
bool WebKitWebView::Impl::Deliver(Notice notice) {
    // Copies run: a handler may destroy the view.
    switch (notice.kind) {
        case Notice::Kind::Started:
            if (auto handler = owner->onPageStarted) handler(notice.url);
            break;
        case Notice::Kind::Finished:
            if (auto handler = owner->onPageFinished) handler(notice.url);
            break;
        case Notice::Kind::Error:
            Log::Warning(LOG, "the page did not load: {}", notice.text);
            if (auto handler = owner->onLoadError) handler(notice.url, notice.text);
            break;
        case Notice::Kind::Message:
            if (auto handler = owner->onMessage) handler(notice.message);
            break;
        case Notice::Kind::Mraid:
            if (auto handler = owner->onMraidMessage) handler(notice.message);
            break;
        case Notice::Kind::Close: {
            auto handler = owner->onShouldClose;
            // No handler counts as consent.
            const bool close = !handler || handler();
            // The handler may have destroyed the view, so `owner` is used only after a look at the
            // live list.
            if (close && IsLive(this)) owner->Hide(false, 0.0f);
            break;
        }
    }
    return IsLive(this);
}

// Gets GTK and WebKit ready once. Success is remembered by s_started and failure by s_startError,
// so later calls return at once with the same answer and reason.
bool WebKitWebView::Start(std::string* error) {
    if (s_started) return true;
    if (s_startError.empty()) s_startError = OpenWebKit();
    if (s_startError.empty()) {
        // The game reads and writes numbers in the C locale: GTK must not change it.
        s_wk.gtk_disable_setlocale();
        // X11 is tried first, then whatever else GTK offers: Place sets window positions, which
        // the Wayland protocol does not let a program do for its top-level windows.
        s_wk.gdk_set_allowed_backends("x11,*");
        if (!s_wk.gtk_init_check(nullptr, nullptr)) {
            s_startError = "GTK could not open the display";
        } else if (std::string why; !CompileRequestRules(&why)) {
            // No page is shown that could reach out.
            s_startError = why;
        } else {
            s_started = true;
            Log::Info(LOG, "GTK started for web pages (WebKitGTK {}.{}.{})",
                      s_wk.webkit_get_major_version(), s_wk.webkit_get_minor_version(),
                      s_wk.webkit_get_micro_version());
            return true;
        }
    }
    if (error) *error = s_startError;
    return false;
}

// Start runs when the first view is asked for, not here. If it fails, callers get a
// RecordedWebView instead of null, and the reason is logged once however many views follow.
void WebKitWebView::Install(PlacementSource source) {
    WebView::SetFactory([source]() -> std::unique_ptr<WebView> {
        std::string error;
        if (Start(&error)) return std::make_unique<WebKitWebView>(source);
        static bool s_told = false;
        if (!s_told) Log::Warning(LOG, "web pages are not shown ({})", error);
        s_told = true;
        return std::make_unique<RecordedWebView>();
    });
}

bool WebKitWebView::AnyShown() {
    return std::any_of(s_live.begin(), s_live.end(),
                       [](const Impl* impl) { return impl->shown && impl->window; });
}

void WebKitWebView::SetWindowClosedHandler(std::function<void()> handler) {
    s_windowClosed = std::move(handler);
}

// The folder is created first because RealPath fails for one that does not exist. The resolved
// form is kept, since Load compares it with resolved page paths.
void WebKitWebView::SetAllowedFolder(const std::string& folder) {
    Paths::CreateFolders(folder);
    s_allowedFolder = RealPath(folder);
    if (s_allowedFolder.empty())
        Log::Warning(LOG, "the page folder {} cannot be used: no page will load", folder);
}

// First lets GTK and WebKit work off what is waiting, which fills the queues, then moves windows
// and delivers notices for all views, not just the one whose Update was called.
void WebKitWebView::PumpEvents() {
    if (!s_started || s_pumping) return;
    s_pumping = true;
    // FALSE means never block: the loop stops as soon as nothing is ready.
    while (s_wk.g_main_context_iteration(nullptr, FALSE)) {
    }
    // A copy, because callbacks may create or destroy views while it is walked. A destroyed one is
    // skipped by the check below; a new one waits for the next pump.
    const auto live = s_live;
    for (Impl* impl : live) {
        if (!IsLive(impl)) continue;
        if (impl->placementSource) {
            const Placement now = impl->placementSource();
            // Follows the game's window only when its placement has changed, to spare GTK a move
            // and resize on every frame.
            if (!(now == impl->placement)) impl->Place();
        }
        while (!impl->notices.empty()) {
            // Taken out of the queue before it is delivered, since the handler may destroy the
            // view and the queue with it.
            Impl::Notice notice = std::move(impl->notices.front());
            impl->notices.pop_front();
            // Leaves this view's queue only; the loop goes on with the next view.
            if (!impl->Deliver(std::move(notice))) break;
        }
    }
    s_pumping = false;
}

WebKitWebView::WebKitWebView(PlacementSource source) : m_impl(std::make_shared<Impl>()) {
    m_impl->owner = this;
    // Owner and source are set before Create, which already calls Place and so asks for the
    // placement.
    m_impl->placementSource = std::move(source);
    s_live.push_back(m_impl.get());
    m_impl->Create();
}

WebKitWebView::~WebKitWebView() {
    // Off the list first, so that from here on IsLive answers false for this view.
    s_live.erase(std::remove(s_live.begin(), s_live.end(), m_impl.get()), s_live.end());
    m_impl->Destroy();
}

void WebKitWebView::SetFrame(const Frame& frame) {
    m_impl->frame = frame;
    m_impl->Place();
}

void WebKitWebView::SetLoadingSpinner(bool) {
    // WebKit paints nothing until the page does; the game's own screen stays under it.
}

// Opens a web address in the browser and loads a local file here, provided it lies in the allowed
// folder. Outcomes are queued, so the owner hears of them from a later pump and never from inside
// this call.
void WebKitWebView::Load(const std::string& url) {
    Impl& impl = *m_impl;
    using Kind = Impl::Notice::Kind;
    if (IsWebAddress(url)) {
        // A click-through: the browser shows it, never this view.
        UrlOpener::Open(url);
        // To the owner this looks like a page that started and then wants to close. No Finished
        // follows, and the page loaded before stays as it was.
        impl.Queue(Kind::Started, url);
        impl.Queue(Kind::Close);
        return;
    }
    std::string path;
    if (StartsWith(url, "file://")) {
        // Decodes the escapes of the file address; one that names no local file gives null, which
        // leaves the path empty and is refused below.
        if (gchar* file = s_wk.g_filename_from_uri(url.c_str(), nullptr, nullptr)) {
            path = file;
            s_wk.g_free(file);
        }
    } else if (!url.empty() && url.front() == '/') {
        path = url;
    }
    const std::string real = path.empty() ? std::string() : RealPath(path);
    std::error_code error;
    // Checked on the resolved path, so a link in the folder that points out of it is refused.
    // Without an allowed folder everything is.
    if (real.empty() || !Inside(real, s_allowedFolder) ||
        !std::filesystem::is_regular_file(real, error)) {
        Log::Warning(LOG, "refused to load a page that is not a file in the page folder: {}",
                     Shown(url));
        impl.Queue(Kind::Error, url, "refused: not a file in the page folder");
        return;
    }
    // Changed only after the checks, so a refused load leaves the current page and its state
    // untouched.
    impl.pageUrl = url;
    impl.pagePath = real;
    impl.root = std::filesystem::path(real).parent_path().string();
    // A name may hold characters that mean something in an address: "a#1.html" must become
    // "a%231.html", or the part after the # would be taken for a fragment.
    gchar* name =
        s_wk.g_uri_escape_string(std::filesystem::path(real).filename().c_str(), nullptr, FALSE);
    impl.served = fmt::format("{}://{}/{}", PAGE_SCHEME, PAGE_HOST, name);
    s_wk.g_free(name);
    impl.finished = false;
    impl.refusalLogged = false;
    // Must be set before the load is asked for, or Navigation would take it for the page's own and
    // ask the owner.
    impl.ownLoadPending = true;
    s_wk.webkit_web_view_load_uri(impl.view, impl.served.c_str());
}

// Loads the served address again as a load of our own, so the owner is not asked. Before the first
// accepted Load there is nothing to do.
void WebKitWebView::Reload() {
    Impl& impl = *m_impl;
    if (impl.served.empty()) return;
    impl.finished = false;
    impl.refusalLogged = false;
    impl.ownLoadPending = true;
    s_wk.webkit_web_view_load_uri(impl.view, impl.served.c_str());
}

void WebKitWebView::Show(bool, float) {
    // Fades need a compositing window manager; the page simply appears.
    if (!m_impl->window) return;
    m_impl->shown = true;
    s_wk.gtk_widget_show_all(m_impl->window);
    // Also raises a window that was visible already but lay behind others.
    s_wk.gtk_window_present(reinterpret_cast<GtkWindow*>(m_impl->window));
}

void WebKitWebView::Hide(bool, float) {
    m_impl->shown = false;
    // The page stays loaded and goes on running; only its window is taken off the screen.
    if (m_impl->window) s_wk.gtk_widget_hide(m_impl->window);
}

void WebKitWebView::ShowToolbar(ToolbarPosition, bool) {
    // Only the click-through view has one, and it never opens a page here.
}

void WebKitWebView::HideToolbar(bool) {}

// Applies to pages loaded from now on, not to the one already there. The script runs in the page's
// own world, so the page can see what it defines, and before the page's scripts, but only in the
// top frame.
void WebKitWebView::AddUserScript(const std::string& script) {
    WebKitUserScript* user =
        s_wk.webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    s_wk.webkit_user_content_manager_add_script(m_impl->content, user);
    s_wk.webkit_user_script_unref(user);
}

void WebKitWebView::EvaluateJavaScript(const std::string& statement) {
    if (!m_impl->finished) {
        Log::Info(LOG, "a statement was dropped: no page is there");
        return;
    }
    // Without a callback the statement's result and its errors are dropped; RunScript is the way
    // to get an answer.
    s_wk.webkit_web_view_evaluate_javascript(m_impl->view, statement.c_str(),
                                             static_cast<gssize>(statement.size()), nullptr,
                                             nullptr, nullptr, nullptr, nullptr);
}

void WebKitWebView::Update() {
    PumpEvents();
}

// Runs a script and waits for its value as text, turning the main loop meanwhile. Load events and
// messages that come in during the wait are queued as usual and delivered by the next PumpEvents.
// Returns nothing, with a reason in `error`, when no page is there, the script fails or the time
// runs out.
std::optional<std::string> WebKitWebView::RunScript(const std::string& script,
                                                    double timeoutSeconds, std::string* error) {
    struct Result {
        bool done = false;
        std::optional<std::string> value;
        std::string error;
    };
    if (!m_impl->finished) {
        if (error) *error = "no page is there";
        return std::nullopt;
    }
    auto result = std::make_shared<Result>();
    // The callback gets a shared_ptr of its own on the heap: it may run after a timeout, when this
    // call and its locals are gone.
    auto* hold = new std::shared_ptr<Result>(result);
    s_wk.webkit_web_view_evaluate_javascript(
        m_impl->view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
        m_impl->cancellable,
        [](GObject* source, GAsyncResult* async, gpointer data) {
            std::unique_ptr<std::shared_ptr<Result>> held(
                static_cast<std::shared_ptr<Result>*>(data));
            Result& r = **held;
            GError* failure = nullptr;
            JSCValue* value = s_wk.webkit_web_view_evaluate_javascript_finish(
                reinterpret_cast<WkView*>(source), async, &failure);
            if (value) {
                gchar* text = s_wk.jsc_value_to_string(value);
                // The value in JavaScript's own text form: 3 gives "3", and a script without a
                // result gives "undefined".
                r.value = text ? text : "";
                s_wk.g_free(text);
                s_wk.g_object_unref(value);
            }
            if (failure) {
                r.error = failure->message;
                s_wk.g_error_free(failure);
            }
            r.done = true;
        },
        hold);
    // A negative timeout counts as zero, and then the loop below is not entered and the answer is
    // a timeout.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration<double>(std::max(0.0, timeoutSeconds));
    while (!result->done && std::chrono::steady_clock::now() < deadline) {
        while (s_wk.g_main_context_iteration(nullptr, FALSE)) {
        }
        if (!result->done) s_wk.g_usleep(1000);
    }
    if (!result->done) {
        // The script is not stopped by this; a late result goes into the shared Result and is
        // freed with it.
        if (error) *error = "the page did not answer in time";
        return std::nullopt;
    }
    // Done without a value means that the script threw or was cancelled, and WebKit's message says
    // which.
    if (!result->value && error) *error = result->error;
    return result->value;
}

std::string WebKitWebView::servedUrl() const {
    return m_impl->served;
}

bool WebKitWebView::pageFinished() const {
    return m_impl->finished;
}

bool WebKitWebView::visible() const {
    return m_impl->shown;
}

}  // namespace Platform
