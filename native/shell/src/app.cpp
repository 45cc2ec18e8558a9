// The window shell: GTK main loop, one window with a WebKitGTK view, the
// embedded page's scheme, the bridge's native side and the shell commands.
#include <utility>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "call_message.hpp"
#include "core.hpp"
#include "serve.hpp"

namespace shell {
namespace detail {
std::vector<std::string_view> injected_scripts();  // generated from the bridge scripts
}

namespace {

constexpr const char* kScheme = "corvane";
constexpr std::string_view kPageOrigin = "corvane://localhost";  // the embedded page's
constexpr const char* kChannel = "corvane";
constexpr std::string_view kShellPrefix = "shell:";

// Owns one GObject reference.
template <class T>
struct GObjectRef {
  T* ptr = nullptr;
  GObjectRef() = default;
  explicit GObjectRef(T* p) : ptr(p) {}
  GObjectRef(const GObjectRef&) = delete;
  GObjectRef& operator=(const GObjectRef&) = delete;
  GObjectRef(GObjectRef&& o) noexcept : ptr(std::exchange(o.ptr, nullptr)) {}
  GObjectRef& operator=(GObjectRef&& o) noexcept {
    std::swap(ptr, o.ptr);
    return *this;
  }
  ~GObjectRef() {
    if (ptr) g_object_unref(ptr);
  }
  T* get() const { return ptr; }
};

// Owns one user script reference.
struct UserScriptUnref {
  void operator()(WebKitUserScript* script) const { webkit_user_script_unref(script); }
};
using UserScriptRef = std::unique_ptr<WebKitUserScript, UserScriptUnref>;

// The view's settings: no accelerated compositing. Without a GPU WebKit
// composites in software, which makes every start and every redraw dearer
// than drawing the page directly, and the page asks for no layers of its own
// (the figures are in the README).
GObjectRef<WebKitSettings> view_settings() {
  return GObjectRef<WebKitSettings>(webkit_settings_new_with_settings(
      "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, nullptr));
}

// Runs `fn` once on the main loop.
template <class Fn>
void on_main_loop(Fn fn) {
  auto* boxed = new Fn(std::move(fn));  // owned by the idle source until it runs
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<Fn*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<Fn*>(data); });
}

std::string js_string(std::string_view text) {
  try {
    return nlohmann::json(std::string(text)).dump(-1, ' ', true);
  } catch (const nlohmann::json::exception&) {
    return "\"\"";
  }
}

// Whether `uri`, as the view reports it, is on the embedded page's origin:
// "corvane://localhost" followed by "/", "?", "#" or nothing. The text is
// compared as it stands, never decoded: the view takes an escaped host, a
// port, a user or another case for another origin, without the bridge.
bool is_embedded_page(const char* uri) {
  if (!uri) return false;
  const std::string_view text(uri);
  if (!text.starts_with(kPageOrigin)) return false;
  const auto rest = text.substr(kPageOrigin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

// The answer envelope that the page's bridge reads: {"ok":…,"value":…}.
std::string envelope(bool ok, const std::string& json_text) {
  if (!is_json_text(json_text)) {
    return std::string(R"({"ok":false,"value":)") +
           js_string("la réponse de la commande n'est pas du JSON valide") + "}";
  }
  return std::string(R"({"ok":)") + (ok ? "true" : "false") + R"(,"value":)" + json_text + "}";
}

// One pending reply to the page. Whatever thread drops it, the reference
// goes back on the main loop; an unanswered call is rejected so that the
// page's promise never hangs.
class ReplyBox {
 public:
  ReplyBox(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}
  ReplyBox(const ReplyBox&) = delete;
  ReplyBox& operator=(const ReplyBox&) = delete;
  ~ReplyBox() {
    if (reply_) send(false, js_string("la commande n'a pas répondu"));
  }

  void send(bool ok, std::string json_text) {
    auto* reply = std::exchange(reply_, nullptr);
    auto* context = std::exchange(context_, nullptr);
    if (!reply) return;
    on_main_loop([reply, context, text = envelope(ok, json_text)] {
      JSCValue* value = jsc_value_new_string(context, text.c_str());
      webkit_script_message_reply_return_value(reply, value);
      g_object_unref(value);
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

struct Listener {
  std::string event;
  std::int64_t handler = 0;
};

class GtkHost final : public Host {
 public:
  GtkHost(Context context, SetupHook setup, CommandHandler handler)
      : context_(std::move(context)), setup_(std::move(setup)), handler_(std::move(handler)) {}

  void attach(const std::shared_ptr<AppCore>& core) { core_ = core; }

  void run() override {
    on_main_loop([this] { start(); });
    gtk_main();
  }

  // For tests: loads `uri` once past the navigation rule.
  void load_foreign_page(std::string uri) override {
    on_main_loop([this, uri = std::move(uri)] {
      if (!view_) return;
      foreign_page_ = uri;
      webkit_web_view_load_uri(view_, uri.c_str());
    });
  }

  // On the main loop: hands the event to every listener of the page.
  void deliver(const std::string& name, const std::string& payload) {
    if (!view_) return;
    std::string script;
    const std::string payload_literal = js_string(payload);
    for (const auto& [id, listener] : listeners_) {
      if (listener.event != name) continue;
      script += "s.__dispatch(" + std::to_string(listener.handler) + ",{event:" + js_string(name) +
                ",id:" + std::to_string(id) + ",payload:JSON.parse(" + payload_literal + ")});";
    }
    if (script.empty()) return;
    script = "(function(){var s=window.__CORVANE_SHELL__;if(!s)return;" + script + "})();";
    webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
  }

 private:
  AppHandle handle() const { return AppHandle(core_.lock()); }

  void start() {
    create_window();
    if (setup_) {
      auto app = handle();
      try {
        setup_(app);
      } catch (...) {
        // The setup hook reports nothing to the shell.
      }
    }
  }

  void create_window() {
    const std::string data_dir = std::string(g_get_user_data_dir()) + "/" + package_dir();
    const std::string cache_dir = std::string(g_get_user_cache_dir()) + "/" + package_dir();
    GObjectRef<WebKitWebsiteDataManager> data(
        webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                        "base-cache-directory", cache_dir.c_str(), nullptr));
    web_context_ =
        GObjectRef<WebKitWebContext>(webkit_web_context_new_with_website_data_manager(data.get()));
    webkit_web_context_register_uri_scheme(web_context_.get(), kScheme, &GtkHost::on_scheme_request,
                                           this, nullptr);
    auto* security = webkit_web_context_get_security_manager(web_context_.get());
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

    content_ = GObjectRef<WebKitUserContentManager>(webkit_user_content_manager_new());
    // The engine's own filter, as a second guard: top frames of the page's
    // origin only. What decides is the navigation rule (`offer_bridge`).
    const std::string embedded_pages = std::string(kPageOrigin) + "/*";
    const gchar* const inject_into[] = {embedded_pages.c_str(), nullptr};
    for (auto script_text : detail::injected_scripts()) {
      const std::string source(script_text);
      bridge_scripts_.emplace_back(webkit_user_script_new(
          source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, inject_into, nullptr));
    }
    g_signal_connect(content_.get(), "script-message-with-reply-received::corvane",
                     G_CALLBACK(&GtkHost::on_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(content_.get(), kChannel,
                                                                           nullptr);

    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_.get(),
                                         "user-content-manager", content_.get(), "settings",
                                         view_settings().get(), nullptr));
    g_signal_connect(view_, "load-changed", G_CALLBACK(&GtkHost::on_load_changed), this);
    keep_on_embedded_page();

    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), context_.window.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window_), context_.window.width, context_.window.height);
    GdkGeometry hints{};
    hints.min_width = context_.window.min_width;
    hints.min_height = context_.window.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
    set_icon();
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    g_signal_connect(window_, "destroy", G_CALLBACK(&GtkHost::on_destroy), this);
    g_signal_connect(window_, "configure-event", G_CALLBACK(&GtkHost::on_configure), this);
    gtk_widget_show_all(window_);
    gtk_widget_grab_focus(GTK_WIDGET(view_));

    const std::string uri = std::string(kPageOrigin) + "/" + context_.window.url;
    webkit_web_view_load_uri(view_, uri.c_str());
  }

  std::string package_dir() const {
    return context_.identity.package_name.empty() ? "corvane" : context_.identity.package_name;
  }

  void set_icon() {
    const auto& png = context_.window_icon_png;
    if (png.empty()) return;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    if (gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
      if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader)) {
        gtk_window_set_icon(GTK_WINDOW(window_), icon);
      }
    } else {
      gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
  }

  static void on_destroy(GtkWidget*, gpointer self_ptr) {
    auto* self = static_cast<GtkHost*>(self_ptr);
    if (auto core = self->core_.lock()) core->close_emits();
    self->view_ = nullptr;
    self->window_ = nullptr;
    gtk_main_quit();
  }

  // The window manager keeps the minimum size from the hints; without one
  // (or with one that ignores them) the window grows back to it.
  static gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer self_ptr) {
    const auto& config = static_cast<GtkHost*>(self_ptr)->context_.window;
    if (event->width < config.min_width || event->height < config.min_height) {
      const int width = std::max(event->width, config.min_width);
      const int height = std::max(event->height, config.min_height);
      // Straight to the window system: a size asked of GTK would stay pending
      // and could undo a later resize that arrives before GTK applies it.
      if (GdkWindow* native = gtk_widget_get_window(widget))
        gdk_window_resize(native, width, height);
    }
    return FALSE;
  }

  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self_ptr) {
    // A new document has none of the old one's listeners.
    if (event == WEBKIT_LOAD_COMMITTED) static_cast<GtkHost*>(self_ptr)->listeners_.clear();
  }

  // ---- where the window may go ------------------------------------------------

  // The window shows the embedded page and nothing else: every navigation
  // elsewhere is refused, whatever starts it, and so is every new window. A
  // drop is taken by the shell, as the view would otherwise open what was
  // dropped.
  void keep_on_embedded_page() {
    g_signal_connect(view_, "decide-policy", G_CALLBACK(&GtkHost::on_decide_policy), this);
    g_signal_connect(view_, "drag-motion", G_CALLBACK(&GtkHost::on_drag_motion), nullptr);
    g_signal_connect(view_, "drag-drop", G_CALLBACK(&GtkHost::on_drag_drop), nullptr);
  }

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self_ptr) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (static_cast<GtkHost*>(self_ptr)->may_navigate_to(uri)) {
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
    return TRUE;
  }

  bool may_navigate_to(const char* uri) {
    const bool embedded = is_embedded_page(uri);
    if (!embedded) {
      if (foreign_page_.empty() || !uri || foreign_page_ != uri) return false;
      foreign_page_.clear();
    }
    offer_bridge(embedded);
    return true;
  }

  // The bridge scripts go with the navigation that the shell lets through:
  // they are in the view's content while it is headed for the embedded page,
  // and out of it otherwise, so that only documents of that page get them.
  void offer_bridge(bool embedded) {
    if (embedded == bridge_offered_) return;
    bridge_offered_ = embedded;
    if (!embedded) {
      webkit_user_content_manager_remove_all_scripts(content_.get());
      return;
    }
    for (const auto& script : bridge_scripts_) {
      webkit_user_content_manager_add_script(content_.get(), script.get());
    }
  }

  // Over the view the shell takes the drag as a copy (when the source offers
  // one), so the view never sees it, and the drop ends there: its data is
  // never asked for and the source keeps what it dragged.
  static gboolean on_drag_motion(GtkWidget*, GdkDragContext* drag, gint, gint, guint time,
                                 gpointer) {
    const bool copy = gdk_drag_context_get_actions(drag) & GDK_ACTION_COPY;
    gdk_drag_status(drag, copy ? GDK_ACTION_COPY : GdkDragAction(0), time);
    return TRUE;
  }

  static gboolean on_drag_drop(GtkWidget*, GdkDragContext* drag, gint, gint, guint time, gpointer) {
    gtk_drag_finish(drag, TRUE, FALSE, time);
    return TRUE;
  }

  // ---- the page's scheme -----------------------------------------------------

  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self_ptr) {
    auto* self = static_cast<GtkHost*>(self_ptr);
    const char* path = webkit_uri_scheme_request_get_path(request);
    auto served = detail::serve(self->context_.files, self->context_.content_security_policy,
                                path ? path : "/");
    if (!served) {
      GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such file");
      webkit_uri_scheme_request_finish_error(request, error);
      g_error_free(error);
      return;
    }
    const auto size = static_cast<gssize>(served->body.size());
    auto* body = new std::string(std::move(served->body));
    GBytes* bytes = g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
    g_object_unref(stream);
    webkit_uri_scheme_response_set_content_type(response, served->media_type.c_str());
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    if (served->content_security_policy) {
      SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
      soup_message_headers_append(headers, "Content-Security-Policy",
                                  served->content_security_policy->c_str());
      webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    }
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
  }

  // ---- calls from the page -----------------------------------------------------

  // Whether the document now shown is the embedded page of an admitted window.
  bool caller_admitted() const {
    const auto& windows = context_.capability.windows;
    if (std::find(windows.begin(), windows.end(), context_.window.label) == windows.end()) {
      return false;
    }
    if (!context_.capability.local_only) return true;
    return view_ && is_embedded_page(webkit_web_view_get_uri(view_));
  }

  static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer self_ptr) {
    auto* self = static_cast<GtkHost*>(self_ptr);
    auto box = std::make_shared<ReplyBox>(reply, jsc_value_get_context(value));
    auto target = std::make_shared<Responder::Target>(
        [box](bool ok, std::string text) { box->send(ok, std::move(text)); });
    Responder responder(std::move(target));

    // The message is taken with its length, so that a NUL byte inside it
    // stays part of it, and with the length of the page's own text, so that
    // a conversion that stopped early (at a lone surrogate) shows.
    std::optional<detail::Call> call;
    if (jsc_value_is_string(value)) {
      GBytes* bytes = jsc_value_to_string_as_bytes(value);
      JSCValue* length = jsc_value_object_get_property(value, "length");
      gsize size = 0;
      const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
      if (length && jsc_value_is_number(length)) {
        call = detail::read_call(std::string_view(data ? data : "", size),
                                 static_cast<std::size_t>(jsc_value_to_double(length)));
      }
      if (length) g_object_unref(length);
      g_bytes_unref(bytes);
    }
    if (!call) {
      responder.reject_message("appel illisible");
      return TRUE;
    }
    self->dispatch(std::move(call->command), std::move(call->payload), responder);
    return TRUE;
  }

  void dispatch(std::string command, Payload payload, const Responder& responder) {
    if (!caller_admitted()) {
      responder.reject_message(texts::not_allowed(command));
      return;
    }
    if (std::string_view(command).starts_with(kShellPrefix)) {
      const auto& allowed = context_.capability.permissions;
      if (std::find(allowed.begin(), allowed.end(), command) == allowed.end() ||
          !run_shell_command(command, payload, responder)) {
        responder.reject_message(texts::not_allowed(command));
      }
      return;
    }
    Invocation call{command, std::move(payload), responder, handle()};
    bool handled = false;
    try {
      handled = handler_ && handler_(call);
    } catch (...) {
      responder.reject_message("la commande " + command + " a échoué");
      return;
    }
    if (!handled) responder.reject_message(texts::command_not_found(command));
  }

  // The shell's own commands; false when there is no such command.
  bool run_shell_command(const std::string& command, const Payload& payload,
                         const Responder& responder) {
    static const nlohmann::json no_keys = nlohmann::json::object();
    const auto* args = std::get_if<nlohmann::json>(&payload);
    const bool raw = args == nullptr;
    if (!args || !args->is_object()) args = &no_keys;

    // Reads one argument; rejects the call and gives nothing when it fails.
    auto arg = [&](const char* key, auto check, const char* expected) -> const nlohmann::json* {
      if (raw) {
        responder.reject_message(texts::invalid_args(key, command, texts::raw_payload()));
        return nullptr;
      }
      auto found = args->find(key);
      if (found == args->end()) {
        responder.reject_message(texts::invalid_args(key, command, texts::missing_key(key)));
        return nullptr;
      }
      if (!check(*found)) {
        responder.reject_message(texts::invalid_args(key, command, expected));
        return nullptr;
      }
      return &*found;
    };
    auto is_string = [](const nlohmann::json& v) { return v.is_string(); };
    auto is_id = [](const nlohmann::json& v) { return v.is_number_integer(); };

    if (command == "shell:event|listen") {
      const auto* event = arg("event", is_string, "texte attendu");
      if (!event) return true;
      const auto* callback = arg("handler", is_id, "entier attendu");
      if (!callback) return true;
      const std::int64_t id = next_event_id_++;
      listeners_[id] = Listener{event->get<std::string>(), callback->get<std::int64_t>()};
      responder.resolve(std::to_string(id));
      return true;
    }
    if (command == "shell:event|unlisten") {
      const auto* event = arg("event", is_string, "texte attendu");
      if (!event) return true;
      const auto* id = arg("eventId", is_id, "entier attendu");
      if (!id) return true;
      auto found = listeners_.find(id->get<std::int64_t>());
      if (found != listeners_.end() && found->second.event == event->get<std::string>()) {
        listeners_.erase(found);
      }
      responder.resolve("null");
      return true;
    }
    if (command == "shell:event|emit") {
      const auto* event = arg("event", is_string, "texte attendu");
      if (!event) return true;
      auto payload_value = args->find("payload");
      const std::string text =
          payload_value == args->end()
              ? "null"
              : payload_value->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      handle().emit(event->get<std::string>(), text);
      responder.resolve("null");
      return true;
    }
    if (command == "shell:window|set_title") {
      const auto* title = arg("title", is_string, "texte attendu");
      if (!title) return true;
      if (window_) gtk_window_set_title(GTK_WINDOW(window_), title->get<std::string>().c_str());
      responder.resolve("null");
      return true;
    }
    return false;
  }

  Context context_;
  SetupHook setup_;
  CommandHandler handler_;
  std::weak_ptr<AppCore> core_;

  GObjectRef<WebKitWebContext> web_context_;
  GObjectRef<WebKitUserContentManager> content_;
  std::vector<UserScriptRef> bridge_scripts_;
  bool bridge_offered_ = false;
  GtkWidget* window_ = nullptr;    // owned by GTK
  WebKitWebView* view_ = nullptr;  // owned by the window
  std::map<std::int64_t, Listener> listeners_;
  std::int64_t next_event_id_ = 1;
  std::string foreign_page_;  // a test's page that may be loaded once
};

}  // namespace

// ---- Builder and App -----------------------------------------------------------

Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

Builder& Builder::invoke_handler(CommandHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

std::variant<App, std::string> Builder::build(Context context) {
  if (context.window.label.empty()) return std::string("la fenêtre n'a pas de nom");
  if (!gtk_init_check(nullptr, nullptr)) {
    return std::string("impossible d'ouvrir l'affichage graphique");
  }
  g_set_prgname(context.identity.package_name.empty() ? "corvane"
                                                      : context.identity.package_name.c_str());
  if (!context.identity.app_name.empty()) g_set_application_name(context.identity.app_name.c_str());

  auto host = std::make_unique<GtkHost>(std::move(context), std::move(setup_), std::move(handler_));
  GtkHost* host_ptr = host.get();
  auto core = std::make_shared<AppCore>(nullptr);
  host->attach(core);
  core->host = std::move(host);
  std::weak_ptr<AppCore> weak = core;
  core->set_sink([weak, host_ptr](std::string_view name, std::string payload) {
    on_main_loop([weak, host_ptr, name = std::string(name), payload = std::move(payload)] {
      if (auto alive = weak.lock()) host_ptr->deliver(name, payload);
    });
    return true;
  });
  return App(std::move(core));
}

void App::run() {
  if (core_ && core_->host) core_->host->run();
  // The window is gone: end the process without tearing down the workers.
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace shell
