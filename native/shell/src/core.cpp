#include "core.hpp"

#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>

namespace shell {

// ---- Runtime ---------------------------------------------------------------

struct Runtime::Workers {
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard;
  std::vector<std::thread> threads;
};

namespace {
// The work is one event websocket, a few requests at a time and the page's
// commands, all asynchronous and light: two workers, so that one long
// handshake or parse never holds up an event. The one blocking job is the
// search for the client, which runs alone.
constexpr int kWorkers = 2;
constexpr int kBlockingWorkers = 1;
}  // namespace

Runtime::Runtime()
    : io_(kWorkers),
      blocking_(kBlockingWorkers),
      workers_(std::make_unique<Workers>(Workers{boost::asio::make_work_guard(io_), {}})) {
  for (int i = 0; i < kWorkers; ++i) {
    workers_->threads.emplace_back([this] {
      for (;;) {
        try {
          io_.run();
          return;
        } catch (...) {
          // A task that lets an exception escape must not end the worker.
        }
      }
    });
  }
}

Runtime::~Runtime() {
  stop();
}

void Runtime::stop() {
  workers_->guard.reset();
  io_.stop();
  for (auto& thread : workers_->threads) {
    if (thread.joinable()) thread.join();
  }
  blocking_.stop();
  blocking_.join();
}

// ---- AppCore -----------------------------------------------------------------

AppCore::AppCore(EmitSink sink) : sink_(std::move(sink)), runtime_(std::make_unique<Runtime>()) {}

AppCore::~AppCore() = default;

bool AppCore::emit(std::string_view name, std::string payload_json) {
  if (!is_json_text(payload_json)) return false;
  std::lock_guard lock(emit_mutex_);
  if (closed_ || !sink_) return false;
  return sink_(name, std::move(payload_json));
}

void AppCore::close_emits() {
  std::lock_guard lock(emit_mutex_);
  closed_ = true;
}

void AppCore::put_state(std::type_index type, std::shared_ptr<void> state) {
  std::lock_guard lock(state_mutex_);
  states_.insert_or_assign(type, std::move(state));
}

std::shared_ptr<void> AppCore::get_state(std::type_index type) {
  std::lock_guard lock(state_mutex_);
  auto found = states_.find(type);
  return found == states_.end() ? nullptr : found->second;
}

void AppCore::shutdown_runtime() {
  close_emits();
  // The workers stop while the runtime can still be reached: a task that
  // resumes meanwhile may still ask this core for it.
  if (runtime_) runtime_->stop();
  // Destroying the runtime drops pending tasks, which may hold handles on
  // this core; the caller keeps its own reference alive meanwhile.
  runtime_.reset();
  std::lock_guard lock(state_mutex_);
  states_.clear();
}

bool is_json_text(std::string_view text) {
  // The parser takes a NUL byte for the end of the input; JSON text never
  // holds one (a string escapes it), so a NUL anywhere is not JSON.
  return text.find('\0') == std::string_view::npos &&
         nlohmann::json::accept(text.begin(), text.end());
}

// ---- AppHandle ---------------------------------------------------------------

bool AppHandle::emit(std::string_view name, std::string payload_json) const {
  return core_ && core_->emit(name, std::move(payload_json));
}

Runtime& AppHandle::runtime() const {
  return core_->runtime();
}

void AppHandle::put_state(std::type_index type, std::shared_ptr<void> state) const {
  core_->put_state(type, std::move(state));
}

std::shared_ptr<void> AppHandle::get_state(std::type_index type) const {
  return core_->get_state(type);
}

// ---- Responder ---------------------------------------------------------------

namespace {
void answer(const std::shared_ptr<Responder::Target>& target, bool resolved, std::string text) {
  if (!target) return;
  target->attempts.fetch_add(1);
  if (target->answered.exchange(true)) return;
  if (target->deliver) target->deliver(resolved, std::move(text));
}
}  // namespace

void Responder::resolve(std::string json_text) const {
  answer(target_, true, std::move(json_text));
}

void Responder::reject(std::string json_text) const {
  answer(target_, false, std::move(json_text));
}

void Responder::reject_message(std::string_view message) const {
  reject(nlohmann::json(std::string(message)).dump());
}

// ---- texts -------------------------------------------------------------------

namespace texts {
std::string command_not_found(std::string_view command) {
  return "commande " + std::string(command) + " introuvable";
}
std::string state_not_registered(std::string_view key, std::string_view command) {
  return "état " + std::string(key) + " non enregistré pour la commande " + std::string(command);
}
std::string invalid_args(std::string_view key, std::string_view command, std::string_view message) {
  return "arguments invalides pour la commande " + std::string(command) + ", clé " +
         std::string(key) + " : " + std::string(message);
}
std::string missing_key(std::string_view key) {
  return "aucune valeur pour la clé " + std::string(key);
}
std::string raw_payload() {
  return "arguments reçus en octets bruts au lieu de JSON";
}
std::string not_allowed(std::string_view command) {
  return "commande " + std::string(command) + " non autorisée";
}
}  // namespace texts

}  // namespace shell
