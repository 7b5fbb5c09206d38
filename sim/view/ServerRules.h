// What every web server of the simulator's (view, play) does before and
// around its routes: only plain targets, only requests addressed to it by
// name on loopback, answers uncompressed, refusals in a short line, and no
// second server sharing its port.
#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

namespace sim::view {

// Binds as host:port (0 picks a free port) and returns the port. Throws
// std::runtime_error "cannot listen on HOST:PORT: reason" when it cannot.
int BindServer(httplib::Server& server, const std::string& host, int port);

// The rules, once the server is bound to host:port.
void KeepToServerRules(httplib::Server& server, const std::string& host, const int& port);

void Refuse(httplib::Response& response, int status, const std::string& message);
void SendJson(httplib::Response& response, const nlohmann::json& body);

}  // namespace sim::view
