// What every web server of the simulator's (view, play) does before and
// around its routes: no request bodies, only plain targets, only requests
// addressed to it by a name of its listening address, answers uncompressed,
// refusals in a short line, and no second server sharing its port.
#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "sim/view/ConnectionServer.h"
#include "sim/view/ListeningNames.h"

namespace sim::view {

// The rules, set before the server is bound; `names` is set once it is.
void KeepToServerRules(ConnectionServer& server, const std::optional<ListeningNames>& names);

// Binds as host:port (0 picks a free port) and returns the names it answers
// to and, in `bound`, the port. Throws std::runtime_error "cannot listen on
// HOST:PORT: reason" when it cannot.
ListeningNames BindServer(ConnectionServer& server, const std::string& host, int port, int& bound);

void Refuse(httplib::Response& response, int status, const std::string& message);
void SendJson(httplib::Response& response, const nlohmann::json& body);

}  // namespace sim::view
