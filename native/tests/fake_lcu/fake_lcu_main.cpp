// The fake League client as a process, driven by JSON lines on stdin (see
// README.md next to this file).
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "fake_lcu.hpp"

namespace {

using corvane::fake::Answer;
using corvane::fake::CertificateAuthority;
using corvane::fake::FakeLcu;
using nlohmann::json;

// Flushes after every line so a process reading this pipe gets each reply as soon as it is
// written, not when the buffer fills.
void print_line(const json& value) {
  std::cout << value.dump() << '\n' << std::flush;
}

// An answer object: status, json | text, delay_ms, kind, sent_bytes.
Answer read_answer(const json& route) {
  std::string body;
  // "json" takes precedence over "text". A json value is re-serialized, so the string "Lobby"
  // arrives quoted as "\"Lobby\"". A text value is used raw. With neither key, the body stays
  // empty.
  if (route.contains("json")) {
    body = route.at("json").dump();
  } else if (route.contains("text")) {
    body = route.at("text").get<std::string>();
  }
  // Status defaults to 200. The kind chosen below then overwrites the Respond kind this starts
  // with.
  Answer answer = Answer::json(route.value("status", 200u), body);
  std::string kind = route.value("kind", std::string("respond"));
  std::size_t sent = route.value("sent_bytes", std::size_t{0});
  if (kind == "close") {
    answer.kind = Answer::Kind::Close;
  } else if (kind == "silent") {
    answer.kind = Answer::Kind::Silent;
  } else if (kind == "stall_body") {
    answer.kind = Answer::Kind::StallBody;
  } else if (kind == "cut_body") {
    answer.kind = Answer::Kind::CutBody;
  } else if (kind != "respond") {
    throw std::runtime_error("unknown kind: " + kind);
  }
  answer.sent_body_bytes = sent;
  answer.delay = std::chrono::milliseconds(route.value("delay_ms", 0));
  return answer;
}

// A route object: method, path, and either the members of one answer or
// "sequence", an array of answers given in turn (the last one repeats).
void apply_route(FakeLcu& lcu, const json& route) {
  std::string method = route.at("method").get<std::string>();
  std::string path = route.at("path").get<std::string>();
  // When "sequence" is present, any answer members on the route object itself are ignored.
  if (route.contains("sequence")) {
    std::vector<Answer> answers;
    for (const auto& item : route.at("sequence")) answers.push_back(read_answer(item));
    // Rejected because set_route_sequence repeats its last answer, and an empty list has none.
    if (answers.empty()) throw std::runtime_error("empty sequence");
    lcu.set_route_sequence(method, path, std::move(answers));
  } else {
    lcu.set_route(method, path, read_answer(route));
  }
}

json request_json(const corvane::fake::RecordedRequest& request) {
  json headers = json::object();
  // A JSON object holds one value per key, so repeated header names keep only the last value, and
  // output order follows key order, not arrival order.
  for (const auto& [name, value] : request.headers) headers[name] = value;
  return {{"method", request.method},
          {"path", request.target},
          {"headers", headers},
          {"body", request.body}};
}

// One command; false when it asks to quit.
bool run_command(FakeLcu& lcu, const json& command) {
  std::string cmd = command.at("cmd").get<std::string>();
  // Push commands replace ok with their own result; every other command that returns reports true.
  json answer = {{"ok", true}};
  if (cmd == "route") {
    apply_route(lcu, command);
  } else if (cmd == "unroute") {
    lcu.clear_route(command.at("method").get<std::string>(), command.at("path").get<std::string>());
  } else if (cmd == "push") {
    answer["ok"] = lcu.push_text(command.at("frame").get<std::string>());
  } else if (cmd == "event") {
    answer["ok"] = lcu.push_event(
        command.at("topic").get<std::string>(), command.at("uri").get<std::string>(),
        command.at("eventType").get<std::string>(), command.value("data", json()).dump());
  } else if (cmd == "close_websocket") {
    answer["ok"] = lcu.close_websocket();
  } else if (cmd == "drop_websocket") {
    answer["ok"] = lcu.drop_websocket();
  } else if (cmd == "refuse_upgrade") {
    // An absent or null status passes nullopt, which accepts upgrades again.
    const json& status = command.value("status", json());
    lcu.refuse_upgrade(status.is_null() ? std::nullopt
                                        : std::optional<unsigned>(status.get<unsigned>()));
  } else if (cmd == "requests") {
    // Prints one line per recorded request before the final ok line, so a reader must read until
    // that ok line.
    for (const auto& request : lcu.requests()) print_line(request_json(request));
  } else if (cmd == "subscriptions") {
    answer["subscriptions"] = lcu.subscriptions();
  } else if (cmd == "quit") {
    // Returns before print_line, so quit gets no reply.
    return false;
  } else {
    throw std::runtime_error("unknown command: " + cmd);
  }
  // Only the push, event and websocket close and drop commands can reach here with ok false.
  if (!answer["ok"].get<bool>()) answer["error"] = "no open websocket";
  print_line(answer);
  return true;
}

std::optional<std::string> option(std::string_view arg, std::string_view name) {
  // A prefix match: arg "--app-port=8080" with name "--app-port=" gives "8080". A bare
  // "--app-port=" gives an empty value.
  if (arg.substr(0, name.size()) == name) return std::string(arg.substr(name.size()));
  return std::nullopt;
}

int usage() {
  std::cerr << "usage: fake_lcu make-ca <dir>\n"
               "       fake_lcu --app-port=<port> --remoting-auth-token=<token> --ca-dir=<dir> "
               "[--script=<file.json>]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 3 && std::string_view(argv[1]) == "make-ca") {
      return CertificateAuthority::generate().save(argv[2]) ? 0 : 1;
    }
    std::optional<std::string> port, token, ca_dir, script;
    // Unrecognized arguments are skipped, and a repeated option keeps its last value.
    for (int i = 1; i < argc; ++i) {
      std::string_view arg = argv[i];
      if (auto v = option(arg, "--app-port="))
        port = v;
      else if (auto v2 = option(arg, "--remoting-auth-token="))
        token = v2;
      else if (auto v3 = option(arg, "--ca-dir="))
        ca_dir = v3;
      else if (auto v4 = option(arg, "--script="))
        script = v4;
    }
    if (!port || !token || !ca_dir) return usage();
    auto ca = CertificateAuthority::load(*ca_dir);
    if (!ca) {
      std::cerr << "fake_lcu: cannot read ca.pem and ca.key in " << *ca_dir << "\n";
      return 1;
    }
    FakeLcu::Options options;
    // stoul throws on non-numeric text, which the outer catch turns into exit code 1. Larger
    // values wrap in the cast: 65536 becomes 0, which requests a free port.
    options.port = static_cast<std::uint16_t>(std::stoul(*port));
    options.token = *token;
    options.ca = *ca;
    FakeLcu lcu(options);
    if (script) {
      std::ifstream in(*script);
      // Runs before the ready line, so a bad script ends the process without it ever announcing
      // ready.
      json routes = json::parse(in);
      for (const auto& route : routes) apply_route(lcu, route);
    }
    // Reports the bound port, which matters when the requested port was 0.
    print_line({{"ready", true}, {"port", lcu.port()}});
    std::string line;
    while (std::getline(std::cin, line)) {
      // Blank or whitespace-only lines are skipped silently.
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      try {
        if (!run_command(lcu, json::parse(line))) break;
      } catch (const std::exception& e) {
        print_line({{"ok", false}, {"error", e.what()}});
      }
    }
    // Reached on quit or when stdin reaches end of file.
    lcu.stop();
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "fake_lcu: " << e.what() << "\n";
    return 1;
  }
}
