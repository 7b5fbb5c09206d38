/*
 * Puts a live session on the web: handlers turn HTTP requests into calls on LiveSession and answer
 * with JSON, pictures or page files. Anyone may read the state and the picture, but keys, controls
 * and changes pass through PlayerRoute, which lets in only the holder of the current player token.
 * That token is given out by joining, and each request that carries it renews the player's place.
 * Handlers report bad input by throwing std::invalid_argument, which PlayerRoute turns into a 400
 * answer. Routes are set up on construction, then come Bind and Serve.
 */
#include "sim/play/PlayServer.h"

#include <httplib.h>

#include <chrono>
#include <cmath>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>

#include "sim/play/LivePictures.h"
#include "sim/trace/WholeNumber.h"
#include "sim/view/PageFiles.h"
#include "sim/view/ServerRules.h"
#include "sim/view/ServingLife.h"
#include "sim/world/ScenarioKeys.h"

namespace sim {

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;
using view::Refuse;
using view::SendJson;

// A player who has asked for nothing this long has left: the next page may play.
constexpr auto playerGone = std::chrono::seconds(5);
// How long a request for the next picture waits for its frame.
constexpr auto pictureWait = std::chrono::milliseconds(500);
// The latest frame's calls the page lists, at most.
constexpr std::size_t callsShown = 40;

// Four random 32-bit values, each written as eight hex digits with leading zeros, give 32
// characters. The ninth char of part is for the terminator.
std::string NewToken() {
  std::random_device device;
  std::string token;
  for (int i = 0; i < 4; ++i) {
    char part[9];
    std::snprintf(part, sizeof part, "%08x", device());
    token += part;
  }
  return token;
}

std::optional<int> KeyCode(const std::string& name) {
  for (const ScenarioKey& key : scenarioKeys) {
    if (key.name == name) {
      return key.code;
    }
  }
  return std::nullopt;
}

// A whole number within the bounds, or nothing.
std::optional<std::int32_t> Integer(const std::string& text, std::int64_t low, std::int64_t high) {
  const bool negative = text.starts_with('-');
  // The sign is taken off first because the number is read as unsigned: "-15" gives 15 here and
  // -15 below.
  std::optional<std::uint64_t> magnitude =
      WholeNumber<std::uint64_t>(negative ? text.substr(1) : text);
  // Checked before the cast, so the value fits a signed 64-bit number and can be negated. It also
  // caps what the wider bounds of a caller let through at 1'000'000'000 either way.
  if (!magnitude || *magnitude > 1'000'000'000) {
    return std::nullopt;
  }
  const std::int64_t value =
      negative ? -static_cast<std::int64_t>(*magnitude) : static_cast<std::int64_t>(*magnitude);
  return value >= low && value <= high ? std::optional<std::int32_t>(value) : std::nullopt;
}

std::optional<float> Decimal(const std::string& text, double low, double high) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it cannot use, so comparing end with the end of the text
  // refuses "1.5x". It also reads "inf" and "nan", which isfinite refuses.
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value) || value < low ||
      value > high) {
    return std::nullopt;
  }
  return static_cast<float>(value);
}

}  // namespace

// The server's handlers hold a pointer to this object, so it must stay in place while they can
// run. Requests may be answered on several threads at once: mutex guards playerToken and
// playerSeen, while the session does its own locking.
struct PlayServer::Impl {
  LiveSession& session;
  view::ConnectionServer server;
  view::ServingLife life;
  std::optional<view::ListeningNames> names;

  std::mutex mutex;  // the player
  // Empty until the first page joins.
  std::string playerToken;
  Clock::time_point playerSeen;
  LivePictures pictures;

  explicit Impl(LiveSession& live) : session(live), pictures(live) {}

  using Request = httplib::Request;
  using Response = httplib::Response;

  void Routes() {
    // This runs from the constructor, when names is still empty; Bind fills it in.
    view::KeepToServerRules(server, names);
    // Each handler keeps a reference to its page file, so the list must outlive the server.
    for (const view::PageFile& file : view::PlayPageFiles()) {
      server.Get(file.path == "/play.html" ? "/" : std::string(file.path),
                 [&file](const Request&, Response& response) {
                   response.set_content(file.bytes.data(), file.bytes.size(),
                                        std::string(file.contentType).c_str());
                 });
    }
    server.Post("/api/play/join",
                [this](const Request& request, Response& response) { Join(request, response); });
    server.Get("/api/play/state",
               [this](const Request& request, Response& response) { State(request, response); });
    server.Get("/api/play/picture.png",
               [this](const Request& request, Response& response) { Picture(request, response); });
    PlayerRoute("/api/play/key", &Impl::Key);
    PlayerRoute("/api/play/control", &Impl::Control);
    PlayerRoute("/api/play/change", &Impl::Change);
  }

  // Whether the request carries the player's token; a player's request keeps its place.
  bool FromPlayer(const Request& request) {
    std::lock_guard lock(mutex);
    // A missing header reads as an empty string, which would equal the token before anyone has
    // joined; hence the check for an empty token.
    const bool player = !playerToken.empty() && request.get_header_value("X-Player") == playerToken;
    if (player) {
      playerSeen = Clock::now();
    }
    return player;
  }

  void Join(const Request& request, Response& response) {
    // The token check is repeated here instead of calling FromPlayer, which would lock the same
    // non-recursive mutex again. Holding the lock throughout also keeps two pages that join
    // together from both becoming the player.
    std::lock_guard lock(mutex);
    const bool mine = !playerToken.empty() && request.get_header_value("X-Player") == playerToken;
    // If the player was last heard at second 10, a page joining at second 14 watches, and one
    // joining at second 16 gets a new token. From then on the old token no longer matches. The
    // player joining again gets the same token back.
    if (!mine && (playerToken.empty() || Clock::now() - playerSeen > playerGone)) {
      playerToken = NewToken();
    } else if (!mine) {
      SendJson(response, Json{{"player", false}});
      return;
    }
    playerSeen = Clock::now();
    SendJson(response, Json{{"player", true}, {"token", playerToken}});
  }

  // The token is checked before the handler runs, so a watching page can't change the session even
  // with a valid request. The catch also covers what LiveSession itself throws for a bad key or
  // clock.
  void PlayerRoute(const char* path, void (Impl::*answer)(const Request&, Response&)) {
    server.Post(path, [this, answer](const Request& request, Response& response) {
      if (!FromPlayer(request)) {
        Refuse(response, 403, "another page is the player: this one watches");
        return;
      }
      try {
        (this->*answer)(request, response);
      } catch (const std::invalid_argument& error) {
        Refuse(response, 400, error.what());
      }
    });
  }

  void State(const Request& request, Response& response) {
    // Asking for the state is enough to keep the player's place, even when no key is pressed.
    const bool player = FromPlayer(request);
    const LiveState state = session.State();
    // State and Latest lock separately, so a frame may be published between them and the two can
    // be one frame apart.
    std::shared_ptr<const LiveFrame> latest = session.Latest();
    Json calls = Json::array();
    if (latest) {
      // Keeps the newest calls: of 55, the list starts at index 15 and shows 40.
      const std::size_t from =
          latest->calls.size() > callsShown ? latest->calls.size() - callsShown : 0;
      for (std::size_t i = from; i < latest->calls.size(); ++i) {
        calls.push_back(latest->calls[i]);
      }
    }
    // Before the first frame, frame is null and time_scale is 1.
    SendJson(response, Json{{"frame", latest ? Json(latest->snapshot.frame) : Json(nullptr)},
                            {"time_scale", latest ? latest->snapshot.timeScale : 1.0f},
                            {"paused", state.paused},
                            {"clock", state.clock},
                            {"stopped", state.stopped},
                            {"player", player},
                            {"calls", calls}});
  }

  // The newest frame's picture, once there is one after `after`: drawn once for every page.
  void Picture(const Request& request, Response& response) {
    // Without the parameter this stays empty, which asks for whatever frame there is; a parameter
    // that is no number is refused instead of being taken as absent.
    std::optional<std::uint64_t> after;
    if (request.has_param("after")) {
      after = WholeNumber<std::uint64_t>(request.get_param_value("after"));
      if (!after) {
        Refuse(response, 400, "after must be a frame number");
        return;
      }
    }
    std::shared_ptr<const LivePicture> picture = pictures.After(after, pictureWait);
    if (!picture) {
      Refuse(response, 503, "no frame played yet");
      return;
    }
    // Names the frame that was drawn, which the page can send as its next `after`.
    response.set_header("X-Frame", std::to_string(picture->frame));
    response.set_header("Cache-Control", "no-store");
    response.set_content(picture->png, "image/png");
  }

  void Key(const Request& request, Response& response) {
    const std::optional<int> code = KeyCode(request.get_param_value("key"));
    const std::string down = request.get_param_value("down");
    // A missing parameter reads as an empty string and is refused here like a wrong one.
    if (!code || (down != "0" && down != "1")) {
      throw std::invalid_argument("key must be F3, F4, TAB or RIGHT_MOUSE, and down 0 or 1");
    }
    session.SetKey(*code, down == "1");
    SendJson(response, Json{{"ok", true}});
  }

  void Control(const Request& request, Response& response) {
    const std::string action = request.get_param_value("action");
    if (action == "pause" || action == "resume") {
      session.SetPaused(action == "pause");
    } else if (action == "step") {
      session.Step();
    } else if (action == "clock") {
      const std::optional<float> clock = Decimal(
          request.get_param_value("clock"), LiveSession::slowestClock, LiveSession::fastestClock);
      if (!clock) {
        throw std::invalid_argument("the clock runs from 0.1 to 8 times real time");
      }
      // The float is widened to double and checked again by SetClock. The float nearest to 0.1
      // lies just above it, so the slowest clock still passes.
      session.SetClock(*clock);
    } else if (action == "stop") {
      session.Stop();
    } else {
      throw std::invalid_argument("action must be pause, resume, step, clock or stop");
    }
    SendJson(response, Json{{"ok", true}});
  }

  // Whatever a scenario's [[change]] can say, as its keys name it.
  void Change(const Request& request, Response& response) {
    WorldChange change;
    std::string said;
    // Reads one optional parameter into its field and adds it to the text kept as the change's
    // comment, such as "health = 50, wanted = 2". An absent parameter leaves the field alone. A
    // bad one throws before session.Change is reached, so no part of the request is applied.
    auto take = [&](const char* key, auto& field, auto read) {
      if (!request.has_param(key)) {
        return;
      }
      const std::string text = request.get_param_value(key);
      field = read(text);
      if (!field) {
        throw std::invalid_argument(std::string(key) +
                                    ": not a value a scenario takes: " + text.substr(0, 40));
      }
      said += (said.empty() ? "" : ", ") + std::string(key) + " = " + text;
    };
    auto integer = [](const std::string& text) { return Integer(text, INT32_MIN, INT32_MAX); };
    auto wanted = [](const std::string& text) { return Integer(text, 0, INT32_MAX); };
    // Just inside the largest float, about 3.403e38, so that the cast in Decimal stays finite.
    auto any = [](const std::string& text) { return Decimal(text, -3.4e38, 3.4e38); };
    auto pitch = [](const std::string& text) { return Decimal(text, -90.0, 90.0); };
    auto flag = [](const std::string& text) {
      return text == "true" || text == "false" ? std::optional<bool>(text == "true") : std::nullopt;
    };
    take("health", change.health, integer);
    take("armour", change.armour, integer);
    take("wanted", change.wanted, wanted);
    take("in_car", change.inCar, flag);
    take("camera_heading", change.cameraHeading, any);
    take("camera_pitch", change.cameraPitch, pitch);
    take("camera_heading_rate", change.cameraHeadingRate, any);
    take("camera_pitch_rate", change.cameraPitchRate, any);
    // Nothing was said, so no known parameter came; names outside the list above are not looked
    // at.
    if (said.empty()) {
      throw std::invalid_argument(
          "a change names at least one of health, armour, wanted, in_car, camera_heading, "
          "camera_pitch, camera_heading_rate, camera_pitch_rate");
    }
    // The frame is left unset, as the session fills it in when it takes the change.
    session.Change(change, said);
    SendJson(response, Json{{"ok", true}});
  }
};

PlayServer::PlayServer(LiveSession& session) : impl_(std::make_unique<Impl>(session)) {
  impl_->Routes();
}

// Defined here because unique_ptr needs the complete Impl to delete it.
PlayServer::~PlayServer() = default;

// BindServer reports the real port through bound, which matters when port is 0, and its result
// becomes the names that Routes handed to the server rules.
int PlayServer::Bind(const std::string& host, int port) {
  int bound = 0;
  impl_->names.emplace(view::BindServer(impl_->server, host, port, bound));
  return bound;
}

void PlayServer::Serve() {
  impl_->life.Serve(impl_->server);
}

void PlayServer::Stop() {
  impl_->life.Stop(impl_->server);
}

}  // namespace sim
